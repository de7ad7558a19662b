// Puts the web site together in SITE_DIR, beside the quillor.js and quillor.wasm emscripten
// made there: the game's files packed in two (quillor.start.pack, what the splash shows;
// quillor.pack, the pictures and data, which load while the splash runs) with their list quillor.pack.json
// (each file's pack, place, size and CRC-32, so the page can tell a damaged pack and keep the
// files that are whole); the page, its settings, its manifest and icons; and the service worker
// sw.js, which names the build by the content of every file it keeps. The sounds are not packed:
// the page makes them from the asset generator's recipes (sound_core.wasm, in sound_worker.js).
// The pictures are recompressed without loss.
// Usage: node site.mjs ASSETS_DIR SITE_DIR
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';

const here = path.dirname(new URL(import.meta.url).pathname);
// What the first frame needs: the splash's picture (the splash draws nothing else).
export const START_FILES = ['LaunchScreenBackground.png'];
export const PACKS = { start: 'quillor.start.pack', rest: 'quillor.pack' };
// The pack a game file goes in; null for a sound, which the page makes itself.
export function packOf(name) {
    if (isSound(name)) return null;
    if (START_FILES.includes(name)) return 'start';
    return 'rest';
}
export const isSound = (name) => /\.(mp3|ogg|wav)$/i.test(name);
// The sounds' maker: its program (from emscripten, beside quillor.wasm) and its worker.
export const SOUND_FILES = ['sound_core.js', 'sound_core.wasm', 'sound_worker.js'];
// Files of the page itself; the icons come from the game's assets (Web_*), drawn by quillor-assets.
const PAGE_FILES = ['index.html', 'settings.json', 'manifest.webmanifest'];
// The level editor beside the game (its core, editor_core.js and .wasm, comes from emscripten)
// and the shipped level sources it opens by number. Not kept offline: it is a designer's tool.
const EDITOR_FILES = ['editor.html', 'editor.js', 'editor_worker.js'];

const table = new Uint32Array(256).map((_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
});
export function crc32(bytes) {
    let c = 0xffffffff;
    for (let i = 0; i < bytes.length; i++) c = table[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
}

// A picture's bytes recompressed without loss (optipng; the pixels stay as they are), kept in
// `cache` by the content they came from so that a build recompresses only what changed.
let recompressed = 0;
function smallerPng(file, cache) {
    const bytes = fs.readFileSync(file);
    const kept = path.join(cache, crypto.createHash('sha256').update(bytes).digest('hex').slice(0, 32) + '.png');
    if (!fs.existsSync(kept)) {
        if (++recompressed % 100 === 0) console.log(`site: ${recompressed} pictures recompressed`);
        const work = kept + '.part.png';
        fs.writeFileSync(work, bytes);
        execFileSync('optipng', ['-quiet', '-o2', '-strip', 'all', work]);
        const small = fs.readFileSync(work);
        fs.writeFileSync(kept, small.length < bytes.length ? small : bytes);
        fs.rmSync(work);
    }
    return fs.readFileSync(kept);
}

export function buildSite(assets, site, cache = path.join(site, '..', 'png-cache')) {
    const names = fs.readdirSync(assets).filter((n) => fs.statSync(path.join(assets, n)).isFile()).sort();
    const icons = names.filter((n) => n.startsWith('Web_') && n.endsWith('.png'));
    const game = names.filter((n) => !n.startsWith('Web_'));
    fs.mkdirSync(cache, { recursive: true });
    const bytesOf = (name) => {
        const file = path.join(assets, name);
        return name.endsWith('.png') ? smallerPng(file, cache) : fs.readFileSync(file);
    };
    for (const n of START_FILES) if (!game.includes(n)) throw new Error(`${assets}: ${n} is missing (the splash needs it)`);
    for (const n of ['quillor.js', 'quillor.wasm', 'sound_core.js', 'sound_core.wasm'])
        if (!fs.existsSync(path.join(site, n))) throw new Error(`${site}: no ${n} (the emscripten build makes it)`);

    const files = [];
    const packs = {};
    for (const [which, packName] of Object.entries(PACKS)) {
        const parts = [];
        let offset = 0;
        for (const name of game.filter((n) => packOf(n) === which)) {
            const bytes = bytesOf(name);
            files.push({ name, pack: packName, offset, size: bytes.length, crc32: crc32(bytes) });
            parts.push(bytes);
            offset += bytes.length;
        }
        fs.writeFileSync(path.join(site, packName), Buffer.concat(parts));
        packs[packName] = offset;
    }
    const wasm = fs.statSync(path.join(site, 'quillor.wasm')).size;
    fs.writeFileSync(path.join(site, 'quillor.pack.json'), JSON.stringify({ packs, wasm, files }) + '\n');
    for (const f of [...PAGE_FILES, 'sound_worker.js']) fs.copyFileSync(path.join(here, f), path.join(site, f));
    for (const f of icons) fs.writeFileSync(path.join(site, f), smallerPng(path.join(assets, f), cache));

    for (const f of EDITOR_FILES) fs.copyFileSync(path.join(here, f), path.join(site, f));
    const levelSources = path.join(here, '..', '..', 'levels');
    fs.mkdirSync(path.join(site, 'levels'), { recursive: true });
    for (const f of fs.readdirSync(levelSources).filter((n) => /^level_\d+\.txt$/.test(n)))
        fs.copyFileSync(path.join(levelSources, f), path.join(site, 'levels', f));

    const version = writeServiceWorker(site, [...PAGE_FILES, ...icons, 'quillor.js', 'quillor.wasm', 'quillor.pack.json',
                                              ...Object.values(PACKS), ...SOUND_FILES]);
    return { files: files.length, packs, icons: icons.length, version };
}

// The service worker keeps exactly `kept`; their content names the build. Returns the name.
export function writeServiceWorker(site, kept) {
    kept = [...kept].sort();
    const hash = crypto.createHash('sha256');
    for (const f of kept) hash.update(f + '\0').update(fs.readFileSync(path.join(site, f)));
    const build = { version: hash.digest('hex').slice(0, 16), files: kept };
    fs.writeFileSync(path.join(site, 'sw.js'), `const BUILD = ${JSON.stringify(build)};\n` + fs.readFileSync(path.join(here, 'sw.js'), 'utf8'));
    return build.version;
}

// The files the service worker of a built site keeps.
export function keptFiles(site) {
    const m = /^const BUILD = (.*);$/m.exec(fs.readFileSync(path.join(site, 'sw.js'), 'utf8'));
    return JSON.parse(m[1]).files;
}

if (process.argv[1] && path.resolve(process.argv[1]) === new URL(import.meta.url).pathname) {
    const [assets, site] = process.argv.slice(2);
    if (!assets || !site || process.argv.includes('--help')) {
        console.log('usage: node site.mjs ASSETS_DIR SITE_DIR   (packs the game files, writes the page, its icons and sw.js)');
        process.exit(assets && site ? 0 : 2);
    }
    try {
        const r = buildSite(assets, site);
        console.log(`site: ${r.files} files in ${Object.entries(r.packs).map(([p, n]) => `${p} (${n} bytes)`).join(', ')}, ` +
                    `${r.icons} icons, build ${r.version}`);
    } catch (e) {
        console.error(`site.mjs: ${e.message}`);
        process.exit(1);
    }
}
