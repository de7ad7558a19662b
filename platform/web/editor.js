// The level editor page: a level drawn on the game's own pictures, checked on every change by
// the level tool chain's rules (editor_core.wasm, the same code as level_compiler), answered by
// a worker running level_solver's search and measures, opened from and saved to level source
// text, kept in the browser across a reload, and shared as a link.
'use strict';

const COLOURS = ['#e8413c', '#3d7df2', '#a356e0', '#3dbb4f', '#f08a24', '#f2d230'];  // R B P G H Y
const LETTERS = 'RBPGHY';
const SIDE_WORDS = ['', 'top', 'right', 'bottom', 'left'];
const DIRECTION_WORDS = ['', 'up', 'right', 'down', 'left'];
const VERTICAL = 1, HORIZONTAL = 2;
const S = 64;  // a square on the editor's canvas
const STORE = 'quillor-editor-work';
// A slot's cutter cycles through the six colours, then the fifteen pairs.
const CUTTERS = [];
for (let c = 1; c <= 6; c++) CUTTERS.push([c, 0]);
for (let a = 1; a <= 6; a++) for (let b = a + 1; b <= 6; b++) CUTTERS.push([a, b]);

const $ = (id) => document.getElementById(id);
const canvas = $('board');
const ctx = canvas.getContext('2d');

let core = null;
let model = null;          // the level as the core reads it (blocks in the game's order)
let text = '';             // its source text
let checked = null;        // the core's check of `text`
let origin = null;         // {text, canonical}: the file or level opened, to save it unchanged
let history = [], at = -1; // undo: model snapshots
let selected = -1;         // picked block
let colour = 1;            // colour of the next block
let answers = {};          // what the worker said about `text`
let view = null;           // {states, plan, step, idea}: a plan on the board
let art = {};              // picture name -> ImageBitmap
const times = {};          // for the benchmark: change -> first answer

// ---- The core ----------------------------------------------------------------------------
const formatModel = (m) => JSON.parse(core.ccall('editor_format', 'string', ['string'], [JSON.stringify(m)]));
const checkText = (t, file) => JSON.parse(core.ccall('editor_check', 'string', ['string', 'string'], [t, file]));
const place = (c, r) => JSON.parse(core.ccall('editor_place', 'string', ['number', 'number'], [c, r]));
const fileName = (m) => `levels/level_${String(m.level).padStart(3, '0')}.txt`;

// ---- Geometry ----------------------------------------------------------------------------
function slotCell(j) {  // machine j (0-based) -> canvas cell and side
    const C = model.columns, R = model.rows;
    if (j < C) return { x: 1 + (C - 1 - j), y: 0, side: 1 };
    if (j < C + R) return { x: C + 1, y: 1 + (j - C), side: 2 };
    if (j < 2 * C + R) return { x: 1 + (C - 1 - (j - C - R)), y: R + 1, side: 3 };
    return { x: 0, y: 1 + (j - 2 * C - R), side: 4 };
}
function blockCells(b, pos) {  // [{c, r}] in game columns; pos overrides its place along its axis
    const cells = [];
    for (let k = 0; k < b.length; k++) {
        const c = b.axis === HORIZONTAL ? (pos ?? b.column) + k : b.column;
        const r = b.axis === VERTICAL ? (pos ?? b.row) + k : b.row;
        cells.push({ c, r });
    }
    return cells;
}
function blockRect(b, pos) {
    const C = model.columns;
    const cells = blockCells(b, pos);
    const xs = cells.map((q) => 1 + (C - 1 - q.c)), ys = cells.map((q) => 1 + q.r);
    return { x: Math.min(...xs) * S, y: Math.min(...ys) * S, w: (Math.max(...xs) - Math.min(...xs) + 1) * S,
             h: (Math.max(...ys) - Math.min(...ys) + 1) * S };
}
function blockAt(c, r) {
    return model.blocks.findIndex((b) => blockCells(b).some((q) => q.c === c && q.r === r));
}
function eventCell(e) {
    const box = canvas.getBoundingClientRect();
    const x = ((e.clientX - box.left) * canvas.width) / box.width, y = ((e.clientY - box.top) * canvas.height) / box.height;
    return { x: Math.floor(x / S), y: Math.floor(y / S) };
}

// ---- Art: the game's own pictures, from its packs --------------------------------------------
async function loadArt() {
    const list = await (await fetch('quillor.pack.json')).json();
    const packs = {};
    for (const p of Object.keys(list.packs)) packs[p] = await (await fetch(p)).arrayBuffer();
    const wanted = /^PA_(Box_1|Grid_(Single|Double|Triple)_[12]_[1-6]|MF_[1-6]_(Base|Emblem)_[1-4]|MH_[RL]_[1-6]_(Base|Emblem)_[1-4]|Key|Lock|Robot_[1-4])\.png$/;
    await Promise.all(list.files.filter((f) => wanted.test(f.name)).map(async (f) => {
        const bytes = new Uint8Array(packs[f.pack], f.offset, f.size);
        art[f.name.replace(/\.png$/, '')] = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    }));
}
function picture(name, x, y, w, h) {
    const p = art[name];
    if (p) ctx.drawImage(p, x, y, w, h);
    return !!p;
}

// ---- Drawing -----------------------------------------------------------------------------
let drag = null;  // {start: cell, end: cell} while laying a block

function placeOfRule(kind, index) {
    return (checked?.rules || []).filter((d) => d.at.kind === kind && (index === undefined || d.at.index === index));
}

function draw() {
    const C = model.columns, R = model.rows;
    canvas.width = (C + 2) * S;
    canvas.height = (R + 2) * S;
    ctx.clearRect(0, 0, canvas.width, canvas.height);
    for (let r = 0; r < R; r++)
        for (let p = 0; p < C; p++)
            if (!picture('PA_Box_1', (p + 1) * S, (r + 1) * S, S, S)) {
                ctx.fillStyle = '#dfe8f7';
                ctx.fillRect((p + 1) * S + 1, (r + 1) * S + 1, S - 2, S - 2);
            }
    model.machines.forEach(([c1, c2], j) => {
        const { x, y, side } = slotCell(j);
        if (c2) {
            picture(`PA_MH_R_${c1}_Base_${side}`, x * S, y * S, S, S);
            picture(`PA_MH_L_${c2}_Base_${side}`, x * S, y * S, S, S);
            picture(`PA_MH_R_${c1}_Emblem_${side}`, x * S, y * S, S, S);
        } else if (c1) {
            if (!picture(`PA_MF_${c1}_Base_${side}`, x * S, y * S, S, S)) {
                ctx.fillStyle = COLOURS[c1 - 1];
                ctx.fillRect(x * S + 8, y * S + 8, S - 16, S - 16);
            }
            picture(`PA_MF_${c1}_Emblem_${side}`, x * S, y * S, S, S);
        }
        ctx.fillStyle = '#fff';
        ctx.font = '11px sans-serif';
        ctx.fillText(String(j + 1), x * S + 3, y * S + 12);
        if (placeOfRule('machine', j).length) mark(x * S, y * S, S, S);
    });
    const states = view ? view.states[Math.min(view.step, view.states.length - 1)] : null;
    model.blocks.forEach((b, i) => {
        const pos = states ? states[i] : undefined;
        if (pos === -1) return;
        const rect = blockRect(b, pos);
        const names = ['Single', 'Double', 'Triple'];
        if (!picture(`PA_Grid_${names[b.length - 1]}_${b.axis}_${b.colour}`, rect.x, rect.y, rect.w, rect.h)) {
            ctx.fillStyle = COLOURS[b.colour - 1] || '#888';
            ctx.fillRect(rect.x + 4, rect.y + 4, rect.w - 8, rect.h - 8);
        }
        if (b.key) picture('PA_Key', rect.x + rect.w / 2 - S * 0.3, rect.y + rect.h / 2 - S * 0.3, S * 0.6, S * 0.6);
        if (b.chains) {
            picture('PA_Lock', rect.x + rect.w / 2 - 12, rect.y + rect.h / 2 - 14, 24, 28);
            ctx.fillStyle = '#fff';
            ctx.font = 'bold 14px sans-serif';
            ctx.fillText(`×${b.chains}`, rect.x + rect.w / 2 + 12, rect.y + rect.h / 2 + 5);
        }
        if (i === selected && !view) {
            ctx.strokeStyle = '#fff';
            ctx.lineWidth = 3;
            ctx.strokeRect(rect.x + 2, rect.y + 2, rect.w - 4, rect.h - 4);
        }
        if (placeOfRule('block', i).length) mark(rect.x, rect.y, rect.w, rect.h);
    });
    model.robots.forEach((rb, i) => {
        const a = slotCell(rb.start - 1), b = slotCell(rb.end - 1);
        if (rb.start < 1 || rb.start > model.machines.length || rb.end < 1 || rb.end > model.machines.length) return;
        ctx.strokeStyle = '#ffe14d';
        ctx.lineWidth = 4;
        ctx.beginPath();
        ctx.moveTo(a.x * S + S / 2, a.y * S + S / 2);
        ctx.lineTo(b.x * S + S / 2, b.y * S + S / 2);
        ctx.stroke();
        picture(`PA_Robot_${rb.side >= 1 && rb.side <= 4 ? rb.side : 1}`, a.x * S + S * 0.2, a.y * S, S * 0.6, S * 0.85);
        if (placeOfRule('robot', i).length) mark(a.x * S, a.y * S, S, S);
    });
    if (view && view.step < view.plan.length) arrow(view.plan[view.step], states, view.idea ? '#ff4df0' : '#fff');
    if (drag) {
        const cells = dragCells();
        ctx.strokeStyle = COLOURS[colour - 1];
        ctx.lineWidth = 4;
        for (const q of cells) ctx.strokeRect(q.x * S + 4, q.y * S + 4, S - 8, S - 8);
    }
}
function mark(x, y, w, h) {
    ctx.strokeStyle = '#ff2020';
    ctx.lineWidth = 4;
    ctx.setLineDash([7, 4]);
    ctx.strokeRect(x + 2, y + 2, w - 4, h - 4);
    ctx.setLineDash([]);
}
function arrow([block, direction], states, colourOfArrow) {
    const b = model.blocks[block - 1];
    if (!b) return;
    const rect = blockRect(b, states ? states[block - 1] : undefined);
    const cx = rect.x + rect.w / 2, cy = rect.y + rect.h / 2;
    const [dx, dy] = [[0, 0], [0, -1], [1, 0], [0, 1], [-1, 0]][direction];
    const len = S * 0.9;
    ctx.strokeStyle = colourOfArrow;
    ctx.fillStyle = colourOfArrow;
    ctx.lineWidth = 6;
    ctx.beginPath();
    ctx.moveTo(cx - dx * len * 0.3, cy - dy * len * 0.3);
    ctx.lineTo(cx + dx * len, cy + dy * len);
    ctx.stroke();
    ctx.beginPath();
    ctx.moveTo(cx + dx * (len + 14), cy + dy * (len + 14));
    ctx.lineTo(cx + dx * len - dy * 12, cy + dy * len + dx * 12);
    ctx.lineTo(cx + dx * len + dy * 12, cy + dy * len - dx * 12);
    ctx.fill();
}

// ---- Changes and history -----------------------------------------------------------------
// Every change goes through here: the new model is written by the core (which numbers the
// blocks), checked, drawn, kept, and handed to the worker.
function commit(next, { record = true } = {}) {
    times.changed = performance.now();
    const written = formatModel(next);
    if (written.error) return showProblem(written.error);
    const result = checkText(written.text, fileName(next));
    if (!result.model) return showProblem(result.syntax.map((d) => d.text).join('\n'));
    const pickedCells = selected >= 0 && model ? blockCells(model.blocks[selected] || { length: 0 }) : [];
    model = result.model;
    // Links made for another text no longer say this level.
    if (written.text !== text) $('links').hidden = true;
    text = written.text;
    checked = result;
    if (pickedCells.length) selected = blockAt(pickedCells[0].c, pickedCells[0].r);
    if (selected >= model.blocks.length) selected = -1;
    if (record) {
        history = history.slice(0, at + 1);
        history.push(JSON.stringify(model));
        at = history.length - 1;
    }
    view = null;
    keep();
    showRules();
    showForm();
    ask();
    draw();
}
function change(edit) {
    const next = structuredClone(model);
    edit(next);
    commit(next);
}
function undo() {
    if (at <= 0) return;
    at--;
    selected = -1;
    commit(JSON.parse(history[at]), { record: false });
}
function redo() {
    if (at >= history.length - 1) return;
    at++;
    selected = -1;
    commit(JSON.parse(history[at]), { record: false });
}
function keep() {
    try {
        localStorage.setItem(STORE, JSON.stringify({ model, origin, address: location.search + location.hash }));
    } catch (e) {
        showProblem(`The browser would not keep the work (${e.message}); save it as a file.`);
    }
}

function blankLevel(columns, rows) {
    const m = { level: 150, columns, rows, moves: 10, title: 'A new level', machines: [], blocks: [], robots: [] };
    Object.assign(m, place(columns, rows));
    for (let j = 0; j < 2 * columns + 2 * rows; j++) m.machines.push([1, 0]);
    return m;
}
function resize(next, columns, rows) {
    const old = structuredClone(next);
    const fresh = blankLevel(columns, rows);
    Object.assign(next, { columns, rows, pitch: fresh.pitch, anchorX: fresh.anchorX, anchorY: fresh.anchorY, scale: fresh.scale });
    // Each side keeps its cutters from the right (top, bottom) or the top (left, right).
    const sides = (m) => [m.machines.slice(0, m.columns), m.machines.slice(m.columns, m.columns + m.rows),
                          m.machines.slice(m.columns + m.rows, 2 * m.columns + m.rows), m.machines.slice(2 * m.columns + m.rows)];
    const was = sides(old), now = sides(fresh);
    next.machines = now.flatMap((side, k) => side.map((d, i) => was[k][i] || d));
    next.blocks = old.blocks.filter((b) => blockCells(b).every((q) => q.c < columns && q.r < rows));
    // Robots keep their side and their places along it, while the side still has them.
    const first = (m) => [0, 0, m.columns, m.columns + m.rows, 2 * m.columns + m.rows];
    const length = (m, side) => (side % 2 ? m.columns : m.rows);
    next.robots = old.robots.flatMap((r) => {
        const a = r.start - 1 - first(old)[r.side], b = r.end - 1 - first(old)[r.side];
        if (!(r.side >= 1 && r.side <= 4) || a < 0 || b < 0 || a >= length(next, r.side) || b >= length(next, r.side)) return [];
        return [{ side: r.side, start: first(next)[r.side] + a + 1, end: first(next)[r.side] + b + 1 }];
    });
}

// ---- Pointer and keys --------------------------------------------------------------------
function dragCells() {
    const { start, end } = drag;
    const dx = end.x - start.x, dy = end.y - start.y;
    const horizontal = Math.abs(dx) >= Math.abs(dy);
    const n = Math.min(3, (horizontal ? Math.abs(dx) : Math.abs(dy)) + 1);
    const sx = horizontal ? Math.sign(dx) : 0, sy = horizontal ? 0 : Math.sign(dy);
    const cells = [];
    for (let k = 0; k < n; k++) cells.push({ x: start.x + sx * k, y: start.y + sy * k });
    return cells.filter((q) => q.x >= 1 && q.x <= model.columns && q.y >= 1 && q.y <= model.rows);
}
function cellOfCanvas(q) { return { c: model.columns - q.x, r: q.y - 1 }; }

canvas.addEventListener('pointerdown', (e) => {
    if (!model) return;
    view = null;
    showStep();
    // Keys belong to the board again (a field keeps them while it has the focus).
    if (document.activeElement && document.activeElement !== document.body) document.activeElement.blur();
    const q = eventCell(e);
    const inGrid = q.x >= 1 && q.x <= model.columns && q.y >= 1 && q.y <= model.rows;
    if (inGrid) {
        const { c, r } = cellOfCanvas(q);
        const hit = blockAt(c, r);
        if (hit >= 0) {
            selected = hit;
            showForm();
            draw();
            return;
        }
        drag = { start: q, end: q };
        canvas.setPointerCapture(e.pointerId);
        draw();
        return;
    }
    for (let j = 0; j < model.machines.length; j++) {
        const s = slotCell(j);
        if (s.x === q.x && s.y === q.y) {
            const [a, b] = model.machines[j];
            const k = CUTTERS.findIndex(([x, y]) => x === a && y === b);
            const n = CUTTERS[(k + (e.shiftKey ? CUTTERS.length - 1 : 1)) % CUTTERS.length];
            change((m) => { m.machines[j] = [...n]; });
            return;
        }
    }
});
canvas.addEventListener('pointermove', (e) => {
    if (!drag) return;
    drag.end = eventCell(e);
    draw();
});
canvas.addEventListener('pointerup', () => {
    if (!drag) return;
    const cells = dragCells().map(cellOfCanvas);
    drag = null;
    if (!cells.length || cells.some((q) => blockAt(q.c, q.r) >= 0)) return draw();
    const horizontal = cells.length > 1 && cells[0].r === cells[1].r;
    const block = { colour, length: cells.length, axis: horizontal ? HORIZONTAL : VERTICAL,
                    column: Math.min(...cells.map((q) => q.c)), row: Math.min(...cells.map((q) => q.r)), key: false, chains: 0 };
    selected = -1;
    change((m) => { m.blocks.push(block); });
    selected = blockAt(block.column, block.row);
    showForm();
    draw();
});

function editPicked(edit) {
    if (selected < 0) return;
    change((m) => edit(m.blocks[selected], m));
}
function turnPicked() {
    editPicked((b) => {
        // A block turns about its top-right square.
        b.axis = b.axis === VERTICAL ? HORIZONTAL : VERTICAL;
    });
}
function deletePicked() {
    if (selected < 0) return;
    const i = selected;
    selected = -1;
    change((m) => { m.blocks.splice(i, 1); });
}

document.addEventListener('keydown', (e) => {
    if (e.target.tagName === 'INPUT' || e.target.tagName === 'SELECT') return;
    const k = e.key.toLowerCase();
    if ((e.ctrlKey || e.metaKey) && k === 'z') { e.preventDefault(); return e.shiftKey ? redo() : undo(); }
    if ((e.ctrlKey || e.metaKey) && k === 'y') { e.preventDefault(); return redo(); }
    if (e.ctrlKey || e.metaKey || e.altKey) return;
    if (k === 'delete' || k === 'backspace') deletePicked();
    else if (k === 'r') turnPicked();
    else if (k === 'k') editPicked((b) => { b.key = !b.key; });
    else if (k === 'c') editPicked((b) => { b.chains = (b.chains + 1) % 5; });
    else if (/^[1-6]$/.test(k)) pickColour(Number(k));
    else if (k === 'escape') { if ($('game').style.display === 'flex') backToEditor(); selected = -1; showForm(); draw(); }
    else if (k === 'p') playNow();
});

function pickColour(c) {
    colour = c;
    if (selected >= 0) editPicked((b) => { b.colour = c; });
    showForm();
}

// ---- The form beside the board ------------------------------------------------------------
for (let c = 2; c <= 6; c++) $('columns').append(new Option(String(c), String(c)));
for (let r = 2; r <= 9; r++) $('rows').append(new Option(String(r), String(r)));
for (let c = 1; c <= 6; c++) {
    const b = document.createElement('button');
    b.className = 'swatch';
    b.style.background = COLOURS[c - 1];
    b.title = `${LETTERS[c - 1]} (${c})`;
    b.dataset.colour = String(c);
    b.addEventListener('click', () => pickColour(c));
    $('palette').append(b);
}
function showForm() {
    $('columns').value = String(model.columns);
    $('rows').value = String(model.rows);
    $('moves').value = String(model.moves);
    $('level').value = String(model.level);
    if (document.activeElement !== $('title')) $('title').value = model.title;
    for (const s of $('palette').children) s.classList.toggle('on', Number(s.dataset.colour) === colour);
    const b = model.blocks[selected];
    $('blockName').textContent = b ? `${selected + 1} ("${b.id}"), ${LETTERS[b.colour - 1]}, ${b.length} long` : '(none picked)';
    for (const id of ['turn', 'keyToggle', 'chains', 'delete']) $(id).disabled = !b;
    $('chains').textContent = `Chains: ${b ? b.chains : 0}`;
    $('keyToggle').textContent = b && b.key ? 'No key' : 'Key';
    $('play').disabled = !checked || checked.rules.length > 0;
    $('undo').disabled = at <= 0;
    $('redo').disabled = at >= history.length - 1;
    const list = $('robots');
    list.replaceChildren();
    model.robots.forEach((r, i) => {
        const li = document.createElement('li');
        li.textContent = `robot ${SIDE_WORDS[r.side]} ${r.start} ${r.end} `;
        const x = document.createElement('button');
        x.textContent = 'Remove';
        x.addEventListener('click', () => change((m) => { m.robots.splice(i, 1); }));
        li.append(x);
        list.append(li);
    });
}
$('columns').addEventListener('change', () => change((m) => resize(m, Number($('columns').value), model.rows)));
$('rows').addEventListener('change', () => change((m) => resize(m, model.columns, Number($('rows').value))));
$('moves').addEventListener('change', () => change((m) => { m.moves = Math.max(1, Number($('moves').value) || 1); }));
$('level').addEventListener('change', () => change((m) => { m.level = Number($('level').value) || 150; }));
$('title').addEventListener('change', () => change((m) => { m.title = $('title').value.replace(/[\r\n]/g, ' ').trim(); }));
$('turn').addEventListener('click', turnPicked);
$('keyToggle').addEventListener('click', () => editPicked((b) => { b.key = !b.key; }));
$('chains').addEventListener('click', () => editPicked((b) => { b.chains = (b.chains + 1) % 5; }));
$('delete').addEventListener('click', deletePicked);
$('undo').addEventListener('click', undo);
$('redo').addEventListener('click', redo);
$('new').addEventListener('click', () => { origin = null; selected = -1; commit(blankLevel(3, 3)); });
$('addRobot').addEventListener('click', () => change((m) => {
    m.robots.push({ side: Number($('robotSide').value), start: Number($('robotStart').value), end: Number($('robotEnd').value) });
}));

// A rule about a setting is marked at its field as well (size, budget, number).
const FIELDS = { size: ['columns', 'rows'], moves: ['moves'], level: ['level'] };
function showRules() {
    for (const ids of Object.values(FIELDS)) for (const id of ids) $(id).style.outline = '';
    for (const d of checked.rules)
        for (const id of FIELDS[d.at.field] || []) {
            $(id).style.outline = '3px dashed #ff2020';
            $(id).title = d.text;
        }
    const list = $('rules');
    list.replaceChildren();
    const rules = checked.rules;
    if (!rules.length) {
        const li = document.createElement('li');
        li.className = 'ok';
        li.textContent = 'Every rule of the level compiler holds.';
        list.append(li);
    }
    for (const d of rules) {
        const li = document.createElement('li');
        li.textContent = d.text;
        li.dataset.kind = d.at.kind;
        if (d.at.index !== undefined) li.dataset.index = String(d.at.index);
        if (d.at.field) li.dataset.field = d.at.field;
        list.append(li);
    }
}
function showProblem(message) {
    const p = $('problem');
    p.textContent = message;
    p.style.display = message ? 'block' : 'none';
}

// ---- Answers ------------------------------------------------------------------------------
let worker = null, spare = null, busy = false, asked = 0;
function startWorker() {
    const w = new Worker('editor_worker.js');
    w.onmessage = (e) => heard(w, e.data);
    return w;
}
function ask() {
    answers = {};
    showAnswers();
    const id = ++asked;
    if (checked.rules.length) {
        $('progress').textContent = 'Answers wait until every rule holds.';
        if (busy) replaceWorker();
        return;
    }
    // A run still going is for a board that is no more: end it.
    if (busy) replaceWorker();
    busy = true;
    $('progress').textContent = 'Looking for the fewest swipes…';
    worker.postMessage({ id, text });
}
function replaceWorker() {
    times.cancelled = (times.cancelled || 0) + 1;
    worker.terminate();
    worker = spare || startWorker();
    spare = startWorker();
    busy = false;
}
function heard(w, msg) {
    if (w !== worker || msg.kind === 'ready' || msg.id !== asked) return;
    if (msg.kind === 'solve') {
        answers.solve = msg.result;
        times.firstAnswer = performance.now() - times.changed;
        if (!msg.result.solved) busy = false;
        $('progress').textContent = msg.result.solved ? 'Measuring the first swipes…' : '';
    } else if (msg.kind === 'stage') {
        answers.sofar = msg.sofar;
        $('progress').textContent = `Measuring: ${msg.stage}…`;
    } else if (msg.kind === 'quality') {
        answers.quality = msg.result;
        busy = false;
        times.allAnswers = performance.now() - times.changed;
        $('progress').textContent = '';
    }
    showAnswers();
}
function answer(name, value) {
    document.querySelector(`[data-answer="${name}"]`).textContent = value;
}
const percent = (n, of) => (of ? `${Math.round((100 * n) / of)}% (${n} of ${of})` : '–');
function showAnswers() {
    const s = answers.solve, q = answers.quality, so = answers.sofar;
    const waiting = checked && checked.rules.length ? 'the rules first' : '…';
    if (!s) {
        for (const n of ['winnable', 'fewest', 'slack', 'first', 'traps', 'greedy', 'lookahead', 'idea']) answer(n, waiting);
        $('plan').textContent = '';
        showStep();
        return;
    }
    answer('winnable', s.solved ? (s.winnable ? `yes, within ${s.budget}` : `not within ${s.budget} (needs ${s.fewest})`)
                                : s.unsolvable ? 'no' : 'unknown (the search was cut off)');
    answer('fewest', s.solved ? String(s.fewest) + (s.optimal ? '' : ' (not proven fewest)') : '–');
    $('plan').textContent = s.solved ? 'plan: ' + s.plan.map(([b, d]) => `${b}:${DIRECTION_WORDS[d]}`).join(' ') : '';
    showStep();
    answer('slack', s.solved ? String(s.budget - s.fewest) : '–');
    const have = q || so;
    const first = have && (q || so.firstMoves) ? percent(have.winningFirstMoves, have.firstMoves) : s.solved ? '…' : '–';
    answer('first', first);
    answer('traps', q ? `${q.fatalFirst + q.fatalCuts} (${q.deepFirst + q.deepCuts} deep): ${q.fatalFirst} first swipes, ${q.fatalCuts} cuts` : s.solved ? '…' : '–');
    answer('greedy', q ? percent(q.greedyWins, q.playouts) : s.solved ? '…' : '–');
    answer('lookahead', q ? percent(q.lookAheadWins, q.playouts) : s.solved ? '…' : '–');
    const swipeText = ([b, d]) => `${b}:${DIRECTION_WORDS[d]}`;
    const ideaWhere = q && q.ideaSteps.length
        ? ` (swipe${q.ideaSteps.length > 1 ? 's' : ''} ${q.ideaSteps.map((k) => `${k + 1}, ${swipeText(q.ideaPlan[k])}`).join('; ')} of a plan of ${q.ideaPlan.length})`
        : '';
    answer('idea', q ? (q.ideaKnown ? `${q.ideas}${ideaWhere}${q.naturalWins ? ', natural swipes alone win too' : ''}` : `at least ${q.ideas}`)
                     : s.solved ? '…' : '–');
    $('showIdea').disabled = !(q && q.ideaSteps.length);
}

// Plans on the board: step through the fewest plan, play it, or see the idea's swipe.
let playing = null;
function showStep() {
    let t = '';
    if (view && view.idea) t = `The idea: swipe ${view.step + 1} of its plan, ${view.plan[view.step][0]}:${DIRECTION_WORDS[view.plan[view.step][1]]}, drawn on the board`;
    else if (view) t = view.step < view.plan.length
        ? `Step ${view.step + 1} of ${view.plan.length}: ${view.plan[view.step][0]}:${DIRECTION_WORDS[view.plan[view.step][1]]}`
        : `All ${view.plan.length} swipes made: the board is clear`;
    $('step').textContent = t;
}
function showPlan(step, idea = false) {
    const s = answers.solve, q = answers.quality;
    if (idea && q) view = { states: q.ideaStates, plan: q.ideaPlan, step: q.ideaSteps[0], idea: true };
    else if (s && s.solved) view = { states: s.states, plan: s.plan, step: Math.max(0, Math.min(step, s.plan.length)), idea: false };
    showStep();
    draw();
}
$('planNext').addEventListener('click', () => showPlan(view && !view.idea ? view.step + 1 : 1));
$('planBack').addEventListener('click', () => showPlan(view && !view.idea ? view.step - 1 : 0));
$('showIdea').addEventListener('click', () => showPlan(0, true));
$('planOff').addEventListener('click', () => { view = null; clearInterval(playing); showStep(); draw(); });
$('planPlay').addEventListener('click', () => {
    clearInterval(playing);
    showPlan(0);
    playing = setInterval(() => {
        if (!view || view.idea || view.step >= view.plan.length) return clearInterval(playing);
        showPlan(view.step + 1);
    }, 600);
});

// ---- In and out ---------------------------------------------------------------------------
// Opens source text: on an error the page names it in the compiler's words and the work stays.
function openText(source, file) {
    const result = checkText(source, file);
    if (!result.model) {
        showProblem(`${file} cannot be opened:\n` + result.syntax.map((d) => d.text).join('\n'));
        return false;
    }
    showProblem('');
    origin = { text: source, canonical: result.canonical };
    selected = -1;
    history = [];
    at = -1;
    model = null;
    commit(result.model);
    return true;
}
// The text to save: the opened file itself while the level is as it was opened, so a shipped
// level saves byte for byte; else the source as the level tools write it.
function savedText() {
    return origin && origin.canonical === text ? origin.text : text;
}
async function openLevel(n) {
    const file = fileName({ level: n });
    const r = await fetch(file);
    if (!r.ok) return showProblem(`There is no shipped level ${n} (${file}: ${r.status}).`);
    openText(await r.text(), file);
}
$('openLevel').addEventListener('click', () => openLevel(Number($('openNumber').value)));
$('openFileButton').addEventListener('click', () => $('openFile').click());
$('openFile').addEventListener('change', async () => {
    const f = $('openFile').files[0];
    if (f) openText(await f.text(), f.name);
    $('openFile').value = '';
});
canvas.addEventListener('dragover', (e) => e.preventDefault());
canvas.addEventListener('drop', async (e) => {
    e.preventDefault();
    const f = e.dataTransfer.files[0];
    if (f) openText(await f.text(), f.name);
});
$('save').addEventListener('click', () => {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([savedText()], { type: 'text/plain' }));
    a.download = fileName(model).replace(/^levels\//, '');
    document.body.append(a);
    a.click();
    a.remove();
});

// ---- Share: the source, compressed, in the address ----------------------------------------
async function pack(source) {
    const stream = new Blob([source]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    const bytes = new Uint8Array(await new Response(stream).arrayBuffer());
    let s = '';
    for (const b of bytes) s += String.fromCharCode(b);
    return btoa(s).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}
async function unpack(code) {
    const b64 = code.replace(/-/g, '+').replace(/_/g, '/');
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
    return new Response(stream).text();
}
async function shareLink() {
    return new URL(`editor.html#source=${await pack(savedText())}`, location.href).href;
}
// The game page plays the same packed source (a link to the level in the game).
async function gameLink() {
    return new URL(`index.html?source=${await pack(savedText())}`, location.href).href;
}
$('share').addEventListener('click', async () => {
    const link = await shareLink();
    window.history.replaceState(null, '', link);
    keep();
    $('editorLink').href = link;
    $('gameLink').href = await gameLink();
    $('links').hidden = false;
    try { await navigator.clipboard.writeText(link); } catch { /* the address bar holds it too */ }
    showProblem('');
});

// ---- Play it now: the real game in the same page, over the editor -------------------------
async function playNow() {
    if (!checked || checked.rules.length) return;
    const frame = document.createElement('iframe');
    frame.title = 'The game';
    // Without the desktop host's ads and banner: a designer's try, not a player's session.
    frame.src = (await gameLink()) + '&offline';
    const box = $('game');
    box.querySelector('iframe')?.remove();
    box.append(frame);
    box.style.display = 'flex';
    $('gameNote').textContent = `Level ${model.level}, ${model.moves} moves`;
    frame.focus();
}
function backToEditor() {
    const box = $('game');
    box.querySelector('iframe')?.remove();
    box.style.display = 'none';
}
$('play').addEventListener('click', playNow);
$('backToEditor').addEventListener('click', backToEditor);

// ---- Start --------------------------------------------------------------------------------
async function start() {
    await new Promise((resolve, reject) => {
        const s = document.createElement('script');
        s.src = 'editor_core.js';
        s.onload = resolve;
        s.onerror = () => reject(new Error('editor_core.js did not load'));
        document.head.append(s);
    });
    core = await QuillorEditorCore();
    worker = startWorker();
    spare = startWorker();
    try {
        await loadArt();
        // The palette shows the game's own blocks.
        for (const s of $('palette').children) {
            const p = art[`PA_Grid_Single_1_${s.dataset.colour}`];
            if (!p) continue;
            const c = document.createElement('canvas');
            c.width = p.width;
            c.height = p.height;
            c.getContext('2d').drawImage(p, 0, 0);
            s.style.background = `center / cover url(${c.toDataURL()})`;
        }
    } catch (e) {
        showProblem(`The game's pictures did not load (${e.message}); the board is drawn plain.`);
    }
    const address = location.search + location.hash;
    let stored = null;
    try { stored = JSON.parse(localStorage.getItem(STORE) || 'null'); } catch { stored = null; }
    const params = new URLSearchParams(location.search);
    const shared = /^#source=(.+)$/.exec(location.hash);
    // The work in progress comes back first; an address it was not made under then opens its
    // level over it (a damaged one is named and leaves the work as it was).
    if (stored && stored.model) {
        origin = stored.origin;
        commit(stored.model);
    } else {
        commit(blankLevel(3, 3));
    }
    if (!stored || stored.address !== address) {
        if (shared) {
            let source = null;
            try { source = await unpack(shared[1]); } catch (e) { showProblem(`The link's level cannot be read: ${e.message}`); }
            if (source !== null) openText(source, 'the link');
        } else if (params.has('level')) {
            await openLevel(Number(params.get('level')));
        }
    }
    window.quillorEditor.ready = true;
}
window.quillorEditor = { ready: false, times, savedText: () => savedText(), text: () => text, model: () => model,
                         answers: () => answers, shareLink, gameLink, openText };
start().catch((e) => showProblem(`The editor did not start: ${e.message}`));
