// Puts the web site together in SITE_DIR, beside the quillor.js and quillor.wasm emscripten
// made there: the game's files packed in three (quillor.start.pack, what the splash shows;
// quillor.pack, the home screen's pictures and the data, which load while the splash runs;
// quillor.play.pack, the play scene's pictures, which the way into play waits for)
// with their list quillor.pack.json
// (each file's pack, place, size and CRC-32, so the page can tell a damaged pack and keep the
// files that are whole; the splash's part of it is written into the page, which the first frame
// then does not wait for the list); the page, its settings, its manifest and icons; and the service worker
// sw.js, which names the build by the content of every file it keeps. The sounds are not packed:
// the page makes them from the asset generator's recipes (sound_core.wasm, in sound_worker.js).
// The pictures are lossless WebP (the browser decodes them).
// Usage: node site.mjs ASSETS_DIR SITE_DIR
import { execFile, execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';

const here = path.dirname(new URL(import.meta.url).pathname);
// What the first frame needs: the splash's picture (the splash draws nothing else).
export const START_FILES = ['LaunchScreenBackground.png'];
export const PACKS = { start: 'quillor.start.pack', rest: 'quillor.pack', play: 'quillor.play.pack' };
// The pack a game file goes in; null for a sound, which the page makes itself. The play scene's
// pictures (PA_, but for the shop's PA_Shop_, which the home screen opens) come after the home
// screen's, so that it opens without them.
export function packOf(name) {
    if (isSound(name)) return null;
    if (START_FILES.includes(name)) return 'start';
    return /^PA_/.test(name) && !/^PA_Shop_/.test(name) ? 'play' : 'rest';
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
    const kept = path.join(cache, contentName(bytes) + '.png');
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
const contentName = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex').slice(0, 32);

// The game's pictures go to the browser as lossless WebP (a quarter smaller than the best PNG),
// which the browser decodes off the page's thread. -exact keeps the colour under transparent
// pixels: the game's textures are drawn filtered, so those colours bleed into the edges.
export const WEBP_OPTIONS = ['-quiet', '-lossless', '-z', '9', '-exact', '-metadata', 'none'];
// The splash's picture, the one file the first frame waits for beside the program, is packed
// near-lossless: cwebp moves a pixel by at most `most` of 255 where that packs smaller (at the
// edges; 52 dB), 21 KB less before the first frame. Every other picture keeps its exact pixels.
export const NEAR_LOSSLESS = { files: START_FILES, level: 40, most: 4 };
export const webpOptionsOf = (name) =>
    (NEAR_LOSSLESS.files.includes(name) ? [...WEBP_OPTIONS, '-near_lossless', String(NEAR_LOSSLESS.level)] : WEBP_OPTIONS);
// The WebP of each picture, made in `cache` by the content it came from and the options it is
// made with, a few at a time.
async function webpAll(files, cache) {
    const run = promisify(execFile);
    const optionsOf = (file) => webpOptionsOf(path.basename(file));
    const keyOf = (file) => (optionsOf(file) === WEBP_OPTIONS ? fs.readFileSync(file)
                             : Buffer.concat([fs.readFileSync(file), Buffer.from('\0' + optionsOf(file).join(' '))]));
    const keptOf = new Map(files.map((file) => [file, path.join(cache, contentName(keyOf(file)) + '.webp')]));
    // Pictures of the same content are encoded once.
    const byContent = new Map([...keptOf].map(([file, kept]) => [kept, file]));
    const todo = [...byContent].filter(([kept]) => !fs.existsSync(kept)).map(([kept, file]) => ({ file, kept }));
    let done = 0;
    const next = async () => {
        for (let t; (t = todo.shift());) {
            const work = t.kept + '.part';
            try {
                await run('cwebp', [...optionsOf(t.file), t.file, '-o', work]);
            } catch (e) {
                throw new Error(`${t.file}: cwebp failed: ${(e.stderr || e.message).trim()}`);
            }
            fs.renameSync(work, t.kept);
            if (++done % 50 === 0) console.log(`site: ${done} pictures in WebP (of ${done + todo.length})`);
        }
    };
    if (todo.length) console.log(`site: ${todo.length} pictures to encode as WebP`);
    await Promise.all(Array.from({ length: Math.min(4, os.cpus().length) }, next));
    return (file) => fs.readFileSync(keptOf.get(file));
}

// Width and height from a PNG's header chunk.
export function pngSize(bytes, name) {
    if (bytes.length < 24 || bytes.toString('latin1', 12, 16) !== 'IHDR') throw new Error(`${name}: not a PNG file`);
    return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

export async function buildSite(assets, site, cache = path.join(site, '..', 'png-cache')) {
    const names = fs.readdirSync(assets).filter((n) => fs.statSync(path.join(assets, n)).isFile()).sort();
    const icons = names.filter((n) => n.startsWith('Web_') && n.endsWith('.png'));
    const game = names.filter((n) => !n.startsWith('Web_'));
    fs.mkdirSync(cache, { recursive: true });
    const webpOf = await webpAll(game.filter((n) => n.endsWith('.png')).map((n) => path.join(assets, n)), cache);
    // A picture goes as WebP under the game's own name; the list says so and gives its size.
    const bytesOf = (name) => {
        const file = path.join(assets, name);
        return name.endsWith('.png') ? webpOf(file) : fs.readFileSync(file);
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
            const entry = { name, pack: packName, offset, size: bytes.length, crc32: crc32(bytes) };
            if (name.endsWith('.png')) {
                const [width, height] = pngSize(fs.readFileSync(path.join(assets, name)), path.join(assets, name));
                Object.assign(entry, { picture: 'webp', width, height });
            }
            files.push(entry);
            parts.push(bytes);
            offset += bytes.length;
        }
        fs.writeFileSync(path.join(site, packName), Buffer.concat(parts));
        packs[packName] = offset;
    }
    const wasm = fs.statSync(path.join(site, 'quillor.wasm')).size;
    fs.writeFileSync(path.join(site, 'quillor.pack.json'), JSON.stringify({ packs, wasm, files }) + '\n');
    for (const f of [...PAGE_FILES, 'sound_worker.js']) fs.copyFileSync(path.join(here, f), path.join(site, f));
    writeStartList(site, { packs, wasm, files: files.filter((f) => f.pack === PACKS.start) });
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

// What the first frame needs of the list, written into the page (its START): the splash's files,
// every pack's size and the program's.
const START_LINE = 'const START = null;';
function writeStartList(site, start) {
    const page = path.join(site, 'index.html'), text = fs.readFileSync(page, 'utf8');
    if (!text.includes(START_LINE)) throw new Error(`${page}: no "${START_LINE}" line to write the start list in`);
    fs.writeFileSync(page, text.replace(START_LINE, `const START = ${JSON.stringify(start)};`));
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
        const r = await buildSite(assets, site);
        console.log(`site: ${r.files} files in ${Object.entries(r.packs).map(([p, n]) => `${p} (${n} bytes)`).join(', ')}, ` +
                    `${r.icons} icons, build ${r.version}`);
    } catch (e) {
        console.error(`site.mjs: ${e.message}`);
        process.exit(1);
    }
}
