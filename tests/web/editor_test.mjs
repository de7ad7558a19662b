// The level editor (editor.html) in the real browser, driven by pointer events and keys: one
// headless Chromium for every case, the built site served on 127.0.0.1, the native level tools
// asked the same questions to check the page's answers.
//   a small level drawn from nothing, answered with level_solver's fewest plan, saved as the
//   source a designer would write and compiled by level_compiler to the same board, and won in
//   the real game opened over the editor; a broken rule
//   named at its block in the compiler's words; undo and redo; the work kept across a reload;
//   shipped levels opened by number and saved byte for byte; a shared link opened elsewhere; a
//   damaged file and a damaged link named without losing the work.
//   answers in a worker with a progress line, a change ending the old run; pictures of the page.
// Usage: node tests/web/editor_test.mjs [--site DIR] [--tools DIR] [--keep DIR] [--pictures DIR]
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import zlib from 'node:zlib';
import path from 'node:path';
import { createRequire } from 'node:module';
import { launch, root, startServer } from './browser.mjs';

const require = createRequire(path.join(root, 'platform/web/package.json'));
const { PNG } = require('pngjs');

const args = process.argv.slice(2);
const flag = (name, fallback) => (args.includes(name) ? args[args.indexOf(name) + 1] : fallback);
const site = flag('--site', path.join(root, 'build-web/site'));
const tools = flag('--tools', path.join(root, 'build/tools'));
const keep = flag('--keep', fs.mkdtempSync(path.join(os.tmpdir(), 'quillor-editor-test-')));
fs.mkdirSync(keep, { recursive: true });
const S = 64;  // a square on the editor's canvas

// The board the first case draws: a red bar that waits for the blue column beside it to leave
// upwards, and a green square cut below. Written here as a designer would write it.
const DRAWN = `# A new level
level 150
size 3 x 2
anchor 420 662
pitch 100
scale 1
moves 5

board
     R  R  B
  G  b  b  a  R
  R  c  .  a  R
     G  R  R

block a B
block b R
block c G vertical
`;

// ---- Native tools ---------------------------------------------------------------------------
function levelDir(name, files) {
    const dir = path.join(keep, name);
    fs.rmSync(dir, { recursive: true, force: true });
    fs.mkdirSync(dir, { recursive: true });
    for (const [file, text] of Object.entries(files)) fs.writeFileSync(path.join(dir, file), text);
    return dir;
}
function compile(dir) {
    const r = spawnSync(path.join(tools, 'level_compiler'),
                        ['--levels', dir, '--plist', path.join(dir, 'out.plist'), '--table', path.join(dir, 'out_table.cpp')],
                        { encoding: 'utf8', timeout: 60000 });
    return { status: r.status, errors: r.stderr, plist: r.status === 0 ? fs.readFileSync(path.join(dir, 'out.plist'), 'utf8') : null };
}
function solverPlan(dir, level) {
    const r = spawnSync(path.join(tools, 'level_solver'), ['--levels', dir, '--plan', String(level)], { encoding: 'utf8', timeout: 120000 });
    assert.equal(r.status, 0, `level_solver: ${r.stderr}`);
    const row = r.stdout.split('\n').find((l) => new RegExp(`^\\s*${level}\\s`).test(l)).trim().split(/\s+/);
    return { fewest: Number(row[4]), plan: /plan: (.*)/.exec(r.stdout)[1].trim() };
}

// ---- The page ---------------------------------------------------------------------------------
const editor = (page, what) => page.evaluate((w) => window.quillorEditor[w](), what);
async function openEditor(context, url) {
    const page = await context.newPage();
    page.errors = [];
    page.on('pageerror', (e) => page.errors.push(e.message));
    page.on('console', (m) => { if (m.type() === 'error') page.errors.push(m.text()); });
    await page.setViewport({ width: 1280, height: 800 });
    await page.goto(url, { waitUntil: 'load' });
    await page.waitForFunction(() => window.quillorEditor && window.quillorEditor.ready, { timeout: 60000 });
    return page;
}
// The page point of a canvas cell (x, y counted in squares, the ring included).
async function cellPoint(page, x, y) {
    const box = await (await page.$('#board')).boundingBox();
    const size = await page.evaluate(() => [document.getElementById('board').width, document.getElementById('board').height]);
    return { x: box.x + ((x + 0.5) * S * box.width) / size[0], y: box.y + ((y + 0.5) * S * box.height) / size[1] };
}
async function dragCells(page, from, to) {
    const a = await cellPoint(page, ...from), b = await cellPoint(page, ...to);
    await page.mouse.move(a.x, a.y);
    await page.mouse.down();
    await page.mouse.move(b.x, b.y, { steps: 6 });
    await page.mouse.up();
}
async function clickCell(page, x, y, times = 1) {
    const p = await cellPoint(page, x, y);
    for (let k = 0; k < times; k++) await page.mouse.click(p.x, p.y);
}
async function answersFor(page, text) {
    await page.waitForFunction((t) => window.quillorEditor.text() === t && window.quillorEditor.answers().quality,
                               { timeout: 60000 }, text);
    return page.evaluate(() => Object.fromEntries([...document.querySelectorAll('[data-answer]')]
        .map((e) => [e.dataset.answer, e.textContent]).concat([['plan', document.getElementById('plan').textContent]])));
}
async function saveFile(page, cdp, name) {
    const file = path.join(keep, 'downloads', name);
    fs.rmSync(file, { force: true });
    await page.click('#save');
    for (let t = 0; t < 100 && !fs.existsSync(file); t++) await new Promise((r) => setTimeout(r, 100));
    assert.ok(fs.existsSync(file), `Save wrote no ${name}`);
    await new Promise((r) => setTimeout(r, 100));
    return fs.readFileSync(file, 'utf8');
}
async function openLevel(page, n) {
    await page.click('#openNumber', { clickCount: 3 });
    await page.type('#openNumber', String(n));
    await page.click('#openLevel');
    const want = fs.readFileSync(path.join(root, 'levels', `level_${String(n).padStart(3, '0')}.txt`), 'utf8');
    await page.waitForFunction((t) => window.quillorEditor.savedText() === t, { timeout: 20000 }, want).catch(() => {});
    return want;
}
function pixel(file, x, y) {
    const png = PNG.sync.read(fs.readFileSync(file));
    const i = (y * png.width + x) * 4;
    return [png.data[i], png.data[i + 1], png.data[i + 2]];
}

// ---- The cases ------------------------------------------------------------------------------------
const cases = [];
const test = (name, run) => cases.push({ name, run });
let page, cdp, base, browser;

test('a level drawn from nothing is answered, saved as its source and compiles to the same board', async () => {
    await page.click('#new');
    await page.select('#rows', '2');
    // 3 x 2: the ring is the outer cells; squares are x 1..3, y 1..2 (x 3 the game's column 0).
    await dragCells(page, [1, 1], [2, 1]);   // a red bar across the top row's two left squares
    await dragCells(page, [3, 1], [3, 2]);   // a column on the right...
    await page.keyboard.press('2');          // ...made blue
    await clickCell(page, 1, 2);             // a square at the bottom left...
    await page.click('.swatch[data-colour="4"]');  // ...made green
    await clickCell(page, 3, 0);             // top cutter over the column: R -> B
    await clickCell(page, 0, 1, 3);          // left of the top row: R -> B -> P -> G
    await clickCell(page, 1, 3, 3);          // under the green square: -> G
    await page.click('#moves', { clickCount: 3 });
    await page.type('#moves', '5');
    await page.keyboard.press('Tab');
    await page.waitForFunction((t) => window.quillorEditor.text() === t, { timeout: 10000 }, DRAWN)
        .catch(async () => assert.equal(await editor(page, 'text'), DRAWN, 'the drawn level is not the intended source'));

    const dir = levelDir('drawn', { 'level_150.txt': DRAWN });
    const native = solverPlan(dir, 150);
    const shown = await answersFor(page, DRAWN);
    assert.equal(shown.fewest, String(native.fewest), 'fewest swipes, the page against level_solver');
    assert.equal(shown.plan, `plan: ${native.plan}`);
    assert.equal(shown.winnable, 'yes, within 5');
    assert.equal(shown.slack, String(5 - native.fewest));
    for (const name of ['first', 'traps', 'greedy', 'lookahead', 'idea']) assert.ok(!/…|–/.test(shown[name]), `${name}: ${shown[name]}`);

    const saved = await saveFile(page, cdp, 'level_150.txt');
    assert.equal(saved, DRAWN, 'the saved file is the source a designer would write');
    const fromSaved = compile(levelDir('saved', { 'level_150.txt': saved }));
    const fromHand = compile(dir);
    assert.equal(fromSaved.status, 0, fromSaved.errors);
    assert.equal(fromSaved.plist, fromHand.plist, 'level_compiler makes the same board of the saved file');

    // The plan on the board: one step on, the blue column (block 1) has gone up and away.
    await page.click('#planNext');
    assert.deepEqual(await page.evaluate(() => window.quillorEditor.answers().solve.states[1]), [-1, 1, 1]);
});

test('play it now: the drawn level is won in the real game over the editor, then back', async () => {
    assert.equal(await editor(page, 'text'), DRAWN);
    const plan = (await page.evaluate(() => window.quillorEditor.answers().solve.plan));
    await page.click('#play');
    const frame = await (await page.waitForSelector('#game iframe')).contentFrame();
    const inGame = (f, ...a) => frame.evaluate(f, ...a);
    await frame.waitForFunction(() => window.quillor && window.quillorTimes && window.quillorTimes.firstFrame, { timeout: 60000 });
    await frame.waitForFunction(() => { const s = window.quillor.state(); return s.scene === 'Play_Area_Demo' && s.play && s.time > 2; },
                                { timeout: 60000 });
    const box = await (await page.$('#game iframe')).boundingBox();
    const width = await inGame(() => window.innerWidth);
    // The game may show a board mirrored: then its left is the model's right. Block 1 is the
    // model's rightmost column, block 2 lies left of it.
    const [one, two] = [await inGame(() => window.quillor.locate('block 1')), await inGame(() => window.quillor.locate('block 2'))];
    const mirrored = one.x < two.x;
    for (const [block, model] of plan) {
        const direction = mirrored && (model === 2 || model === 4) ? 6 - model : model;
        const at = await inGame((n) => window.quillor.locate(`block ${n}`), block);
        assert.ok(at, `no block ${block} in the game`);
        const d = 40 * (width / 640), by = [[0, 0], [0, -d], [d, 0], [0, d], [-d, 0]][direction];
        const x = box.x + at.x, y = box.y + at.y;
        await page.mouse.move(x, y);
        await page.mouse.down();
        await page.mouse.move(x + by[0], y + by[1], { steps: 4 });
        await page.mouse.up();
        const t = await inGame(() => window.quillor.state().time);
        await frame.waitForFunction((t0) => window.quillor.state().time > t0 + 1.2, { timeout: 30000 }, t);
    }
    await frame.waitForFunction(() => window.quillor.state().popups.includes(6471), { timeout: 30000 });
    const s = await inGame(() => window.quillor.state());
    assert.equal(s.scene, 'Play_Area_Demo');
    await page.screenshot({ path: path.join(keep, 'played.png') });
    await page.click('#backToEditor');
    assert.equal(await page.$('#game iframe'), null, 'the game is gone');
    assert.equal(await editor(page, 'text'), DRAWN, 'the work is as it was');
});

test('undo and redo every change, by button and by key', async () => {
    await page.click('h1');  // keys go to the page, not to the budget's field
    const before = await editor(page, 'text');
    await page.keyboard.down('Control');
    await page.keyboard.press('z');
    await page.keyboard.up('Control');
    const undone = await editor(page, 'text');
    assert.match(undone, /^moves 10$/m, 'the budget change is undone first');
    await page.click('#undo');
    assert.match(await editor(page, 'text'), /^     P  R  R$/m, 'the last cutter click is undone');
    await page.click('#redo');
    await page.keyboard.down('Control');
    await page.keyboard.press('y');
    await page.keyboard.up('Control');
    assert.equal(await editor(page, 'text'), before, 'redo brings back both changes');
});

test('a broken rule is named at its block in the compiler\'s words', async () => {
    await clickCell(page, 1, 3);   // under the green square: G -> H, no cutter takes it now
    const rules = await page.$$eval('#rules li', (l) => l.map((e) => ({ text: e.textContent, kind: e.dataset.kind, index: e.dataset.index })));
    const broken = compile(levelDir('broken', { 'level_150.txt': await editor(page, 'text') }));
    assert.equal(broken.status, 1, 'level_compiler refuses it too');
    const reason = (line) => /:(\d+: .*)$/.exec(line)[1];
    const compilerSays = broken.errors.split('\n').filter((l) => /level_150\.txt:\d+:/.test(l)).map(reason);
    assert.deepEqual(rules.map((r) => reason(r.text)), compilerSays);
    assert.equal(rules.length, 1);
    assert.match(rules[0].text, /block 3 \("c"\)/);
    assert.deepEqual([rules[0].kind, rules[0].index], ['block', '2']);
    assert.equal(await page.$eval('[data-answer="fewest"]', (e) => e.textContent), 'the rules first');
    // The mark is drawn on the block's square (bottom left), not elsewhere.
    const shot = path.join(keep, 'broken_rule.png');
    await (await page.$('#board')).screenshot({ path: shot });
    const [r, g, b] = pixel(shot, Math.round(S + 3), Math.round(2 * S + 3));
    assert.ok(r > 200 && g < 80 && b < 80, `the block's mark is red, got ${r},${g},${b}`);
    const [r2, g2, b2] = pixel(shot, Math.round(3 * S + 3), Math.round(S + 3));
    assert.ok(!(r2 > 200 && g2 < 80 && b2 < 80), 'a sound block carries no mark');
    await page.keyboard.down('Control');
    await page.keyboard.press('z');
    await page.keyboard.up('Control');
    assert.equal(await editor(page, 'text'), DRAWN);
});

test('robots: one added by side, start and end; a second on its side named at it', async () => {
    await page.select('#robotSide', '1');
    for (const [id, v] of [['#robotStart', '1'], ['#robotEnd', '3']]) {
        await page.click(id, { clickCount: 3 });
        await page.type(id, v);
    }
    await page.click('#addRobot');
    assert.match(await editor(page, 'text'), /^robot top 1 3$/m);
    assert.equal(await page.$$eval('#rules li', (l) => l.map((e) => e.dataset.kind ?? 'ok').join()), 'ok');
    await page.click('#addRobot');
    const rules = await page.$$eval('#rules li', (l) => l.map((e) => [e.textContent, e.dataset.kind, e.dataset.index]));
    assert.equal(rules.length, 1);
    assert.match(rules[0][0], /robot 2 shares the top side with robot 1/);
    assert.deepEqual(rules[0].slice(1), ['robot', '1']);
    await page.click('#robots li:nth-child(2) button');
    assert.equal((await editor(page, 'text')).match(/^robot /gm).length, 1, 'Remove takes the second away');
    await page.click('#robots li button');
    assert.equal(await editor(page, 'text'), DRAWN);
    // A taller board numbers the bottom cutters anew: the robot there keeps its places.
    await page.select('#robotSide', '3');
    for (const [id, v] of [['#robotStart', '8'], ['#robotEnd', '6']]) {
        await page.click(id, { clickCount: 3 });
        await page.type(id, v);
    }
    await page.click('#addRobot');
    assert.match(await editor(page, 'text'), /^robot bottom 8 6$/m);
    await page.select('#rows', '3');
    assert.match(await editor(page, 'text'), /^robot bottom 9 7$/m);
    assert.equal(await page.$$eval('#rules li', (l) => l.map((e) => e.dataset.kind ?? 'ok').join()), 'ok');
    await page.click('#undo');
    await page.click('#undo');
    assert.equal(await editor(page, 'text'), DRAWN);
});

test('the work is kept across a reload', async () => {
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => window.quillorEditor && window.quillorEditor.ready, { timeout: 60000 });
    assert.equal(await editor(page, 'text'), DRAWN);
});

test('shipped levels open by number and save byte for byte; their answers are level_solver\'s', async () => {
    // A hand-written one with comments, a chained one, a robot one and the last.
    const chained = fs.readdirSync(path.join(root, 'levels')).filter((f) => /^level_\d+\.txt$/.test(f))
        .map((f) => fs.readFileSync(path.join(root, 'levels', f), 'utf8')).find((t) => / chains \d/.test(t));
    const numbers = [2, Number(/^level (\d+)$/m.exec(chained)[1]), 40, 150];
    for (const n of numbers) {
        const want = await openLevel(page, n);
        const name = `level_${String(n).padStart(3, '0')}.txt`;
        assert.equal(await saveFile(page, cdp, name), want, `${name} saved unchanged`);
    }
    const native = solverPlan(path.join(root, 'levels'), 40);
    await openLevel(page, 40);
    const shown = await answersFor(page, await editor(page, 'text'));
    assert.equal(shown.fewest, String(native.fewest));
    // From the address too.
    const other = await openEditor(browser.defaultBrowserContext(), `${base}/editor.html?level=2`);
    assert.equal(await editor(other, 'savedText'), fs.readFileSync(path.join(root, 'levels/level_002.txt'), 'utf8'));
    await other.close();
});

test('a shared link opens the same level in a browser that never saw it', async () => {
    await openLevel(page, 40);
    await page.click('#share');
    await page.waitForFunction(() => location.hash.startsWith('#source='), { timeout: 10000 });
    const link = await page.evaluate(() => location.href);
    assert.ok(link.length < 2000, `the link is short enough for an address (${link.length})`);
    const fresh = await (browser.createBrowserContext ? browser.createBrowserContext() : browser.createIncognitoBrowserContext());
    const other = await openEditor(fresh, link);
    assert.equal(await editor(other, 'savedText'), fs.readFileSync(path.join(root, 'levels/level_040.txt'), 'utf8'));
    // The same level in the game page: its blocks and cutters as the editor has them.
    const model = await editor(page, 'model');
    const game = await fresh.newPage();
    await game.goto(await page.evaluate(() => window.quillorEditor.gameLink()), { waitUntil: 'load' });
    await game.waitForFunction(() => window.quillor && window.quillorTimes && window.quillorTimes.firstFrame &&
                                     window.quillor.state().scene === 'Play_Area_Demo' && window.quillor.state().play, { timeout: 60000 });
    const play = await game.evaluate(() => window.quillor.state().play);
    assert.deepEqual(play.blocks.map((b) => b.color), model.blocks.map((b) => b.colour), 'the game has the level\'s blocks');
    assert.deepEqual(play.machines.map((m) => m.colors), model.machines, 'and its cutters');
    await fresh.close();
});

test('a damaged file or link is named in the compiler\'s words and the work stays', async () => {
    await openLevel(page, 40);
    const work = await editor(page, 'text');
    const damaged = fs.readFileSync(path.join(root, 'levels/level_040.txt'), 'utf8').replace('block e G horizontal', 'block e G sideways');
    const file = path.join(keep, 'level_040.txt');
    fs.writeFileSync(file, damaged);
    await (await page.$('#openFile')).uploadFile(file);
    await page.waitForFunction(() => document.getElementById('problem').style.display === 'block', { timeout: 10000 });
    const problem = await page.$eval('#problem', (e) => e.textContent);
    const compiled = compile(levelDir('damaged', { 'level_040.txt': damaged }));
    assert.equal(compiled.status, 1);
    const said = /level_040\.txt:(\d+: .*)/.exec(compiled.errors)[1];
    assert.ok(problem.includes(`level_040.txt:${said}`), `the page says "${problem}", the compiler "${said}"`);
    assert.equal(await editor(page, 'text'), work, 'the work is as it was');

    const packed = (t) => zlib.deflateRawSync(Buffer.from(t)).toString('base64url');
    for (const [hash, says] of [['AAAA-not-a-level', /link's level cannot be read/],
                                [packed(damaged), new RegExp(`the link:${said.replace(/[()"]/g, '.')}`)]]) {
        const broken = await openEditor(browser.defaultBrowserContext(), `${base}/editor.html#source=${hash}`);
        assert.match(await broken.$eval('#problem', (e) => e.textContent), says);
        assert.equal(await editor(broken, 'text'), work, 'the work is as it was');
        await broken.close();
    }
    // The game page names a level that breaks a rule in the compiler's words, and starts as usual.
    const unfair = fs.readFileSync(path.join(root, 'levels/level_040.txt'), 'utf8').replace('moves 18', 'moves 0');
    const game = await browser.newPage();
    await game.goto(`${base}/index.html?mute&source=${packed(unfair)}`, { waitUntil: 'load' });
    await game.waitForFunction(() => window.quillorTimes && window.quillorTimes.firstFrame, { timeout: 60000 });
    const notice = await game.$eval('#notice', (e) => e.textContent);
    assert.match(notice, /cannot be played: the editor's level:7: moves must be at least 1/);
    await game.close();
});

test('a level source dropped on the board opens as the picker opens it', async () => {
    await openLevel(page, 2);
    const want = fs.readFileSync(path.join(root, 'levels/level_026.txt'), 'utf8');
    const file = path.join(keep, 'dropped', 'level_026.txt');
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, want);
    const at = await page.$eval('#board', (e) => {
        const r = e.getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    });
    const data = { items: [], files: [file], dragOperationsMask: 1 };
    for (const type of ['dragEnter', 'dragOver', 'drop']) await cdp.send('Input.dispatchDragEvent', { type, ...at, data });
    await page.waitForFunction((t) => window.quillorEditor.savedText() === t, { timeout: 20000 }, want);
    assert.match(await editor(page, 'text'), /^level 26$/m);
});

test('answers come in a worker: a progress line while a measure runs, and a change ends the old run', async () => {
    // Level 125 (54 squares) takes its measures a while: the fewest comes first.
    await openLevel(page, 125);
    await page.waitForFunction(() => window.quillorEditor.answers().solve && /Measuring/.test(document.getElementById('progress').textContent),
                               { timeout: 30000 });
    assert.equal(await page.evaluate(() => window.quillorEditor.answers().quality), undefined, 'still measuring');
    // The page answers clicks meanwhile: drawing never waits for the worker.
    const before = await page.evaluate(() => window.quillorEditor.times.cancelled || 0);
    await page.click('#moves', { clickCount: 3 });
    await page.type('#moves', '40');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => window.quillorEditor.times.cancelled), before + 1, 'the old run was ended');
    assert.equal(await page.$eval('[data-answer="fewest"]', (e) => e.textContent), '…', 'no answer of the old board stays');
    await page.waitForFunction(() => window.quillorEditor.answers().solve, { timeout: 30000 });
    assert.match(await page.$eval('[data-answer="winnable"]', (e) => e.textContent), /^yes, within 40$/);
    await openLevel(page, 2);  // ends that run too
});

test('pictures: the editor at 1280 x 800 and on a 412 x 915 phone', async () => {
    await openLevel(page, 40);
    await answersFor(page, await editor(page, 'text'));
    await page.click('#planNext');
    await page.click('#planNext');
    const desk = path.join(keep, 'editor_1280x800.png');
    await page.screenshot({ path: desk });
    const phone = await browser.newPage();
    await phone.setViewport({ width: 412, height: 915, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
    await phone.goto(`${base}/editor.html`, { waitUntil: 'load' });
    await phone.waitForFunction(() => window.quillorEditor && window.quillorEditor.ready && window.quillorEditor.answers().quality,
                                { timeout: 60000 });
    const shot = path.join(keep, 'editor_phone.png');
    await phone.screenshot({ path: shot });
    // The board fits the phone's width.
    const width = await phone.$eval('#board', (e) => e.getBoundingClientRect().right);
    assert.ok(width <= 412, `the board reaches x ${width} on a 412-wide phone`);
    await phone.close();
    const pictures = flag('--pictures', null);
    if (pictures) for (const f of [desk, shot]) fs.copyFileSync(f, path.join(pictures, path.basename(f)));
});

// ---- Run ----------------------------------------------------------------------------------------
const server = await startServer(site, 0);
base = `http://127.0.0.1:${server.address().port}`;
browser = await launch();
let failed = 0;
try {
    page = await openEditor(browser.defaultBrowserContext(), `${base}/editor.html`);
    cdp = await page.createCDPSession();
    fs.mkdirSync(path.join(keep, 'downloads'), { recursive: true });
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: path.join(keep, 'downloads') });
    for (const c of cases) {
        const started = Date.now();
        try {
            await c.run();
            console.log(`ok   ${c.name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
        } catch (e) {
            failed++;
            console.log(`FAIL ${c.name}\n     ${e.stack || e.message}`);
            await page.screenshot({ path: path.join(keep, `failed_${cases.indexOf(c)}.png`) }).catch(() => {});
        }
    }
    if (page.errors.length) {
        failed++;
        console.log(`FAIL the page logged errors:\n     ${page.errors.join('\n     ')}`);
    }
} finally {
    await browser.close();
    server.close();
}
console.log(`web editor: ${cases.length - failed} passed, ${failed} failed${failed ? ` (pictures in ${keep})` : ''}`);
process.exit(failed ? 1 : 0);
