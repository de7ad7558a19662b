// Makes the game's sounds away from the page (sound_core.wasm: the asset generator's recipes),
// the effects first and the music, the longest, last; each is handed over as it is made.
'use strict';
// The site's address, when the page started this worker from a script of its own.
const base = self.quillorBase || '';
importScripts(base + 'sound_core.js');

(async () => {
    let r;
    try { r = await fetch(base + 'sound_core.wasm'); } catch (e) { throw new Error('sound_core.wasm: ' + e.message); }
    if (!r.ok) throw new Error('sound_core.wasm: HTTP ' + r.status + ' ' + r.statusText);
    const core = await QuillorSoundCore({ wasmBinary: await r.arrayBuffer() });
    const count = core._quillor_sound_count();
    const name = (i) => core.UTF8ToString(core._quillor_sound_name(i));
    const order = [...Array(count).keys()].sort((a, b) => (name(a) === 'main_bg.mp3') - (name(b) === 'main_bg.mp3'));
    for (const i of order) {
        const started = performance.now();
        const size = core._quillor_sound_make(i);
        const at = core._quillor_sound_bytes();
        const bytes = core.HEAPU8.slice(at, at + size);
        postMessage({ name: name(i), bytes, ms: performance.now() - started }, [bytes.buffer]);
    }
    postMessage({ done: count });
})().catch((e) => postMessage({ error: e && e.message ? e.message : String(e) }));
