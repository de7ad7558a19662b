// The level editor's answers, away from the page so that drawing never waits: the fewest
// swipes first (level_solver's search), then the quality measures one stage after another,
// each stage told to the page as it starts. The page ends a run it no longer wants by ending
// this worker and starting another.
'use strict';
importScripts('editor_core.js');

let core = null;
const pending = [];
let runId = 0;

// Called by the core as each measure starts, with what is known so far.
self.editorStage = (stage, sofar) => postMessage({ id: runId, kind: 'stage', stage, sofar: JSON.parse(sofar) });

function run({ id, text }) {
    runId = id;
    const started = performance.now();
    const solved = JSON.parse(core.ccall('editor_solve', 'string', ['string'], [text]));
    postMessage({ id, kind: 'solve', result: solved, ms: performance.now() - started });
    if (solved.error || !solved.solved) return;
    const quality = JSON.parse(core.ccall('editor_measure', 'string', ['string'], [text]));
    postMessage({ id, kind: 'quality', result: quality, ms: performance.now() - started });
}

self.onmessage = (e) => {
    if (!core) pending.push(e.data);
    else run(e.data);
};

QuillorEditorCore().then((m) => {
    core = m;
    postMessage({ kind: 'ready' });
    while (pending.length) run(pending.shift());
});
