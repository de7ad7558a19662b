// One run of the web build's figures in the real browser: load time to the first frame (a
// fresh profile, served from 127.0.0.1), the size of what is downloaded (gzip, as served),
// the frame time of a board (each frame drawn to the end, software WebGL) and peak memory.
// Prints one JSON object. Usage: node tests/web/measure.mjs [--level N] [--frames N] [--site DIR]
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { launch, open, root, startServer, waitEvent } from './browser.mjs';

const args = process.argv.slice(2);
if (args.includes('--help')) {
    console.log('usage: node tests/web/measure.mjs [--level N] [--frames N] [--site DIR]   (prints JSON)');
    process.exit(0);
}
const flag = (name, fallback) => (args.includes(name) ? args[args.indexOf(name) + 1] : fallback);
const site = flag('--site', path.join(root, 'build-web/site'));
const level = Number(flag('--level', 1)), frames = Number(flag('--frames', 300));
const say = (t) => process.stderr.write(`measure: ${t}\n`);

const files = ['index.html', 'quillor.js', 'quillor.wasm', 'quillor.pack.json', 'quillor.start.pack', 'quillor.pack', 'quillor.play.pack', 'sound_core.js', 'sound_core.wasm', 'sound_worker.js', 'settings.json', 'manifest.webmanifest', 'sw.js', 'Web_Favicon_32.png'];
const download = {};
let gz = 0, raw = 0;
for (const f of files) {
    const body = fs.readFileSync(path.join(site, f));
    const z = zlib.gzipSync(body, { level: 6 }).length;
    download[f] = { bytes: body.length, gzip: z };
    gz += z;
    raw += body.length;
}

// Peak resident memory (VmHWM) of the browser's processes of one kind.
function peakOf(browser, type) {
    const profile = browser.process().spawnargs.find((a) => a.startsWith('--user-data-dir='));
    let peak = 0;
    for (const pid of fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
        try {
            const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
            if (!cmd.includes(profile) || !cmd.includes(`--type=${type}`)) continue;
            const m = /VmHWM:\s+(\d+) kB/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'));
            if (m) peak = Math.max(peak, Number(m[1]) / 1024);
        } catch { /* gone */ }
    }
    return peak;
}

const server = await startServer(site);
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await launch();
try {
    say('loading the page');
    const { page } = await open(browser, `${base}?seed=1&mute`);
    const load = await page.evaluate(() => ({ firstFrame: window.quillorTimes.firstFrame, pack: window.quillorTimes.packLoaded }));
    await page.close();
    say(`level ${level}: settling, then ${frames} frames`);
    const b = await open(browser, `${base}?seed=1&mute&offline&level=${level}`);
    await b.page.waitForFunction(() => window.quillor.state().scene === 'Play_Area_Demo' && window.quillor.state().time > 2, { timeout: 60000 });
    await b.page.evaluate((n) => window.quillor.bench(n), frames);
    const bench = await waitEvent(b.page, 'bench', 120000);
    const wasmMb = await b.page.evaluate(() => (Module.HEAP8 ? Module.HEAP8.length : 0) / 1048576);
    const metrics = await b.page.metrics();
    const result = {
        load_ms: load.firstFrame, pack_loaded_ms: load.pack,
        download_gzip_mb: gz / 1048576, download_raw_mb: raw / 1048576, download,
        level, frame_ms: bench.mean_ms, frame_waited_ms: bench.waited_ms, frame_worst_cpu_ms: bench.worst_cpu_ms, frames: bench.frames, quads: bench.quads, batches: bench.batches,
        wasm_memory_mb: wasmMb, js_heap_mb: metrics.JSHeapTotalSize / 1048576,
        renderer_peak_mb: peakOf(browser, 'renderer'), gpu_peak_mb: peakOf(browser, 'gpu-process'),
    };
    console.log(JSON.stringify(result));
} finally {
    await browser.close();
    server.close();
}
