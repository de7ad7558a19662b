// The sounds the web build makes in the browser are the game's: the site's sound_core.wasm
// (the worker's program) run under node makes every sound the game plays, with the samples the
// desktop's MP3s were encoded from (quillor-assets --wav), within one step of 16 bits (the two
// builds' maths libraries may round a sine differently), and the same length to the sample.
// Usage: node tests/web/sound_test.mjs [--site DIR] [--assets-tool FILE]
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { root } from './browser.mjs';

const args = process.argv.slice(2);
if (args.includes('--help')) {
    console.log('usage: node tests/web/sound_test.mjs [--site DIR] [--assets-tool FILE]');
    process.exit(0);
}
const flag = (name, fallback) => (args.includes(name) ? args[args.indexOf(name) + 1] : fallback);
const site = flag('--site', path.join(root, 'build-web/site'));
const tool = flag('--assets-tool', path.join(root, 'build/tools/quillor-assets'));

const pcmOf = (wav, what) => {
    const at = wav.indexOf('data');
    assert.ok(wav.subarray(0, 4).toString() === 'RIFF' && at > 0, `${what}: not a WAVE file`);
    return new Int16Array(wav.buffer.slice(wav.byteOffset + at + 8, wav.byteOffset + wav.length));
};

const QuillorSoundCore = createRequire(import.meta.url)(path.join(site, 'sound_core.js'));
const core = await QuillorSoundCore({ wasmBinary: fs.readFileSync(path.join(site, 'sound_core.wasm')) });
const made = {};
for (let i = 0; i < core._quillor_sound_count(); i++) {
    const name = core.UTF8ToString(core._quillor_sound_name(i));
    const size = core._quillor_sound_make(i);
    made[name] = Buffer.from(core.HEAPU8.slice(core._quillor_sound_bytes(), core._quillor_sound_bytes() + size));
}

// Every sound the game ships (its MP3s), and nothing else.
const shipped = fs.readdirSync(path.join(root, 'assets')).filter((n) => n.endsWith('.mp3')).sort();
assert.deepEqual(Object.keys(made).sort(), shipped, 'the web build makes the sounds the game ships');

const wavs = fs.mkdtempSync(path.join(os.tmpdir(), 'quillor-sound-test-'));
const run = spawnSync(tool, ['--out', path.join(wavs, 'files'), '--wav', wavs, ...shipped.flatMap((n) => ['--only', n])], { encoding: 'utf8' });
assert.equal(run.status, 0, `quillor-assets --wav failed: ${run.stderr}`);
let worst = 0;
for (const name of shipped) {
    const web = pcmOf(made[name], `${name} from sound_core.wasm`);
    const desktop = pcmOf(fs.readFileSync(path.join(wavs, name.replace(/\.mp3$/, '.wav'))), `${name} from quillor-assets`);
    assert.equal(web.length, desktop.length, `${name}: ${web.length} samples in the browser, ${desktop.length} on the desktop`);
    let most = 0;
    for (let i = 0; i < web.length; i++) most = Math.max(most, Math.abs(web[i] - desktop[i]));
    assert.ok(most <= 1, `${name}: a sample differs by ${most} steps`);
    worst = Math.max(worst, most);
    console.log(`${name}: ${web.length} samples, the same within ${most} step(s)`);
}
fs.rmSync(wavs, { recursive: true, force: true });
console.log(`web sound: ${shipped.length} sounds made as the desktop makes them (worst difference ${worst} step)`);
