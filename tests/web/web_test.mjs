// The web build in the real browser: headless Chromium started here, the built site served
// on 127.0.0.1. One group of cases per run, named on the command line (CTest runs each):
//   screens    loads without a console error, reaches home; home, level 1 and the level-complete
//              popup match the desktop references; the frame letterboxes in any window shape
//   play       level 1 won and level 2 started by pointer events; sound after the first touch;
//              the desktop host's rewarded video pays
//   back       Escape and the browser's back gesture are the back key
//   store      the saved game (level, coins) survives a reload; a replay plays on a store of
//              its own and never touches it; a replay from outside the page's folder is refused
//   replay     a session recorded by the desktop game replays to the same end in the browser
//   phone      a touch phone, turned, and a landscape window: the layout the simulator gives each,
//              to the edges; a level keeps its shape; sound away with the page; the links; a
//              display slower than the game keeps the game's time
//   offline    installable; kept by the service worker: a second visit sends almost nothing, one
//              with the network off starts and wins level 1; a new build replaces the old
//   play-pack  the play scene's pack held back: the home screen plays without it, the play
//              button waits with a bar and then opens the level
//   bad-pack   a missing or damaged asset pack: named on the page; the game goes on if it can
//   bad-store  a full, unavailable or damaged browser store: named; the game goes on; nothing lost
// Usage: node tests/web/web_test.mjs GROUP [--site DIR] [--desktop PROGRAM] [--sim PROGRAM] [--keep DIR]
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { launch, open, root, startServer, waitEvent } from './browser.mjs';
import { crc32, keptFiles, NEAR_LOSSLESS, writeServiceWorker } from '../../platform/web/site.mjs';

const require = createRequire(path.join(root, 'platform/web/package.json'));
const { PNG } = require('pngjs');

const args = process.argv.slice(2);
const flag = (name, fallback) => (args.includes(name) ? args[args.indexOf(name) + 1] : fallback);
const group = args[0];
const site = flag('--site', path.join(root, 'build-web/site'));
const desktopProgram = flag('--desktop', path.join(root, 'build/quillor'));
const simProgram = flag('--sim', path.join(root, 'build/tools/quillor-sim'));
const keep = flag('--keep', fs.mkdtempSync(path.join(os.tmpdir(), 'quillor-web-test-')));
fs.mkdirSync(keep, { recursive: true });
const winScript = path.join(root, 'tests/desktop/level_one_win.sim');
const references = path.join(root, 'tests/desktop/reference');

// The desktop tests' own tolerance: mean difference per channel under 3 (of 255), and under 1%
// of the pixels off by more than 48 on a channel. The level-complete popup rains confetti
// particles, which fall elsewhere in the browser build than on the desktop: up to 4% there.
const MEAN_LIMIT = 3.0, FAR_LIMIT = { home: 0.01, board: 0.01, level_complete: 0.04 };

function compare(gotFile, wantFile) {
    const a = PNG.sync.read(fs.readFileSync(gotFile)), b = PNG.sync.read(fs.readFileSync(wantFile));
    if (a.width !== b.width || a.height !== b.height) return { sameSize: false };
    let sum = 0, far = 0;
    for (let i = 0; i < a.data.length; i += 4) {
        let worst = 0;
        for (let c = 0; c < 3; c++) {
            const d = Math.abs(a.data[i + c] - b.data[i + c]);
            sum += d;
            worst = Math.max(worst, d);
        }
        if (worst > 48) far++;
    }
    const pixels = a.width * a.height;
    return { sameSize: true, mean: sum / (pixels * 3), far: far / pixels };
}

// A WebP's RGBA pixels, decoded by dwebp (as a PAM).
function webpPixels(bytes, name) {
    const r = spawnSync('dwebp', ['-quiet', '-pam', '-o', '-', '--', '-'], { input: bytes, maxBuffer: 1 << 28 });
    assert.equal(r.status, 0, `${name}: dwebp: ${r.stderr}`);
    const end = r.stdout.indexOf('ENDHDR\n');
    const header = r.stdout.toString('latin1', 0, end);
    const width = Number(/WIDTH (\d+)/.exec(header)[1]), height = Number(/HEIGHT (\d+)/.exec(header)[1]);
    return { width, height, data: r.stdout.subarray(end + 7) };
}

// A picture as the site ships it: its WebP out of its pack, decoded by libwebp's own dwebp.
function shippedPixels(name) {
    const list = JSON.parse(fs.readFileSync(path.join(site, 'quillor.pack.json'), 'utf8'));
    const f = list.files.find((e) => e.name === name);
    assert.ok(f, `${name} is not in the packs`);
    return webpPixels(fs.readFileSync(path.join(site, f.pack)).subarray(f.offset, f.offset + f.size), name);
}

function consoleErrors(lines) {
    return lines.filter((l) => l.type === 'error').map((l) => l.text);
}

const state = (page) => page.evaluate(() => window.quillor.state());
const locate = (page, what) => page.evaluate((w) => window.quillor.locate(w), what);
async function waitState(page, test, what, timeout = 60000) {
    const start = Date.now();
    for (;;) {
        const s = await state(page);
        if (test(s)) return s;
        if (Date.now() - start > timeout) throw new Error(`timed out waiting for ${what}; scene ${s.scene}, popups ${JSON.stringify(s.popups)}`);
        await new Promise((r) => setTimeout(r, 100));
    }
}
async function tap(page, what) {
    const at = await locate(page, what);
    assert.ok(at, `no ${what} on the page`);
    await page.mouse.move(at.x, at.y);
    await page.mouse.down();
    await new Promise((r) => setTimeout(r, 60));
    await page.mouse.up();
}
async function swipeBlock(page, n, direction) {
    const at = await locate(page, `block ${n}`);
    assert.ok(at, `no block ${n} on the page`);
    // 40 design units, as quillor-sim swipes; the page shows the frame at 450/640 of them.
    const d = 40 * (450 / 640), by = { up: [0, -d], down: [0, d], left: [-d, 0], right: [d, 0] }[direction];
    await page.mouse.move(at.x, at.y);
    await page.mouse.down();
    await page.mouse.move(at.x + by[0], at.y + by[1], { steps: 4 });
    await page.mouse.up();
}
async function waitFrames(page, frames) {
    const start = (await state(page)).time;
    await page.waitForFunction((t) => window.quillor.state().time >= t, { timeout: 30000 }, start + frames / 60);
}

// The phone the game is made for (touch, 412 x 915 at 2.625 pixels a point), turned, and a
// landscape window.
const PHONE = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
const PHONE_TURNED = { ...PHONE, width: 915, height: 412, isLandscape: true };
const LANDSCAPE = { width: 1280, height: 720, deviceScaleFactor: 1 };
const ADAPTATION = ['screenSize', 'ViewResolutionSize', 'GameLayerPositionX', 'GameLayerPositionY', 'isPad', 'isiPhoneX', 'LongdeviceScaleYDiff'];
const round = (v) => (Array.isArray(v) ? v.map(round) : typeof v === 'number' ? Math.round(v * 100) / 100 : v);
// The globals quillor-sim's launch publishes for a window of `frame` points.
function simGlobals(frame) {
    const r = spawnSync(simProgram, ['--assets', path.join(root, 'assets')],
                        { input: `screen ${frame[0].toFixed(4)} ${frame[1].toFixed(4)}\nlaunch\ndump\n`, encoding: 'utf8', timeout: 60000 });
    assert.equal(r.status, 0, `quillor-sim: ${r.stderr}`);
    return JSON.parse(r.stdout).globals;
}
// A finger's tap (touch events, as a phone sends) on a node.
async function touchTap(page, what) {
    const at = await locate(page, what);
    assert.ok(at, `no ${what} on the page`);
    await page.touchscreen.touchStart(at.x, at.y);
    await new Promise((r) => setTimeout(r, 60));
    await page.touchscreen.touchEnd();
}

// Waits until the game has taken a page of w x h CSS pixels as its device frame. A new
// viewport may reload the page: until its program runs again there is no state to ask.
async function waitFrame(page, w, h, timeout = 30000) {
    await page.waitForFunction((w, h) => {
        let d;
        try { d = window.quillor.state().globals.deviceResolutionSize; } catch (e) { return false; }
        return Math.abs(d[0] - w) < 1 && Math.abs(d[1] - h) < 1;
    }, { timeout }, w, h);
}
// No black band along the top, the left or the right of a screenshot (the banner strip at the
// bottom is the desktop host's own, black around its banner).
function assertNoBars(file, what) {
    const png = PNG.sync.read(fs.readFileSync(file));
    const black = (x, y) => {
        const i = (y * png.width + x) * 4;
        return png.data[i] < 8 && png.data[i + 1] < 8 && png.data[i + 2] < 8;
    };
    const edges = { top: [], left: [], right: [] };
    for (let k = 1; k < 10; k++) {
        edges.top.push([Math.floor(png.width * k / 10), 1]);
        edges.left.push([1, Math.floor(png.height * k / 20)]);
        edges.right.push([png.width - 2, Math.floor(png.height * k / 20)]);
    }
    for (const [edge, points] of Object.entries(edges)) {
        const bare = points.filter(([x, y]) => black(x, y));
        assert.ok(bare.length === 0, `${what}: black at the ${edge} edge (${JSON.stringify(bare)}) in ${file}`);
    }
}

// Plays level 1 by pointer events from the home screen: the play button, then the guided swipes.
async function winLevelOne(page) {
    await page.waitForFunction(() => window.quillorTimes && window.quillorTimes.firstFrame, { timeout: 60000 });
    await waitState(page, (s) => s.scene === 'Main_Screen' && s.time > 5.5, 'the home screen');
    await tap(page, 'node 1/101');
    await waitState(page, (s) => s.scene === 'Play_Area_Demo' && s.time > 0 && s.play, 'level 1');
    await waitFrames(page, 120);
    for (const [n, dir] of [[3, 'left'], [1, 'down'], [2, 'up']]) {
        await swipeBlock(page, n, dir);
        await waitFrames(page, 72);
    }
    return waitState(page, (s) => s.popups.includes(6471), 'the level-complete popup');
}

const cases = {
    async screens(base, browser) {
        const shots = [['home', '', 360], ['board', '&replay=level_one_win.sim', 480], ['level_complete', '&replay=level_one_win.sim', 762]];
        for (const [name, extra, frames] of shots) {
            const { page, consoleLines } = await open(browser, `${base}?seed=1&mute&stopAt=${frames}${extra}`);
            await waitEvent(page, 'stopped');
            const s = await state(page);
            if (name === 'home') assert.equal(s.scene, 'Main_Screen');
            const file = path.join(keep, `${name}.png`);
            await page.screenshot({ path: file });
            const d = compare(file, path.join(references, `${name}.png`));
            assert.ok(d.sameSize, `${file} and the reference differ in size`);
            console.log(`${name}: mean difference ${d.mean.toFixed(3)} (limit ${MEAN_LIMIT}), far pixels ${(d.far * 100).toFixed(3)}% (limit ${FAR_LIMIT[name] * 100}%)`);
            assert.ok(d.mean < MEAN_LIMIT && d.far < FAR_LIMIT[name], `${file} does not match tests/desktop/reference/${name}.png`);
            assert.deepEqual(consoleErrors(consoleLines), [], `console errors on ${name}`);
            await page.close();
        }
        // The pictures reach the textures as the browser decoded them: exactly the shipped
        // WebP's pixels, which are the game's PNG pixels (the splash's within its near-lossless
        // bound; the home screen's, and a play piece whose edges fade out, where premultiplied or
        // colour-converted decoding would show first).
        {
            const { page } = await open(browser, `${base}?seed=1&mute&stopAt=30&level=1`);
            await waitEvent(page, 'stopped');
            for (const name of ['LaunchScreenBackground.png', 'MS_Play.png', 'PA_Hint_Round_Ani_3.png', 'PA_MF_2_Base_1.png']) {
                const got = await page.evaluate((n) => window.quillor.picturePixels(n), name);
                assert.ok(got, `${name}: no texture`);
                const want = shippedPixels(name);
                assert.deepEqual([got.width, got.height], [want.width, want.height], `${name}: the texture's size`);
                const pixels = Buffer.from(got.rgba, 'base64');
                let differ = 0;
                for (let i = 0; i < pixels.length; i++) if (pixels[i] !== want.data[i]) differ++;
                console.log(`${name}: ${want.width} x ${want.height} texture, ${differ} bytes differ from the shipped picture`);
                assert.equal(differ, 0, `${name}: the texture differs from the shipped picture`);
            }
            await page.close();
        }
        // Different screens must not match, or the comparison proves nothing.
        const d = compare(path.join(keep, 'home.png'), path.join(references, 'board.png'));
        assert.ok(d.far > 0.05, 'the home screen matched the board: the comparison tells nothing apart');
        // A frame that would draw what the canvas shows is left out: the still splash is drawn
        // about once while its frames run on, and its canvas holds exactly what drawing anew
        // gives; the home screen's moving parts (a few of its frames in a second) are drawn.
        {
            const { page } = await open(browser, `${base}?seed=1&mute&offline`);
            const frames = () => page.evaluate(() => window.quillor.frames());
            const canvasPixels = () => page.evaluate(() => document.getElementById('canvas').toDataURL('image/png'));
            // Two frames each drawn to the end (the bench draws every frame, still or not).
            const drawnAgain = async () => {
                await page.evaluate(() => window.quillor.bench(2));
                await waitEvent(page, 'bench');
                return canvasPixels();
            };
            for (const [screen, still] of [['SplaceScreen', true], ['Main_Screen', false]]) {
                await waitState(page, (s) => s.scene === screen && (still || s.time > 6), `the ${screen} to draw`);
                const before = await frames();
                await waitFrames(page, 60);
                const after = await frames();
                const run = after.run - before.run, drawn = after.drawn - before.drawn;
                console.log(`${screen}: ${drawn} of ${run} frames drawn`);
                assert.ok(run >= 60, `${screen}: only ${run} frames ran`);
                if (still) assert.ok(drawn <= 2, `${screen}: a still screen was drawn ${drawn} times in ${run} frames`);
                else assert.ok(drawn >= 5, `${screen}: only ${drawn} of ${run} frames of a moving screen were drawn`);
                if (still) assert.equal(await canvasPixels(), await drawnAgain(), `${screen}: the canvas differs from the frame drawn anew`);
            }
            await page.close();
        }
        // A landscape window, then resized live to a tall one: the game lays itself out for each
        // shape and fills it, with no bars at the sides or above.
        const { page } = await open(browser, `${base}?seed=1&mute`);
        for (const [w, h] of [[1000, 600], [450, 1000]]) {
            await page.setViewport({ width: w, height: h, deviceScaleFactor: 1 });
            await waitFrame(page, w, h);
            await waitFrames(page, 30);
            const size = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
            assert.deepEqual(size, [w, h], 'the canvas follows the window');
            const file = path.join(keep, `window_${w}x${h}.png`);
            await page.screenshot({ path: file });
            assertNoBars(file, `a ${w}x${h} window`);
        }
        await page.close();
    },

    async play(base, browser) {
        const { page, consoleLines } = await open(browser, `${base}?seed=1`);
        const before = await page.evaluate(() => ({ ...window.quillorAudio }));
        assert.equal(before.unlocked, false, 'sound before the first touch');
        assert.equal(before.musicPlaying, false);
        const won = await winLevelOne(page);
        assert.equal(won.store.Count_Level.value, 2);
        const audio = await page.evaluate(() => ({ ...window.quillorAudio }));
        assert.equal(audio.unlocked, true, 'sound after the first touch');
        assert.equal(audio.musicPlaying, true, 'the music plays');
        assert.equal(audio.musicLoop, true, 'the music loops');
        assert.equal(path.basename(audio.musicFile), won.audio.music.file, 'the game\'s music');
        assert.ok(Math.abs(audio.musicVolume - won.audio.music.volume) < 1e-6, 'the game\'s music volume');
        assert.ok(Math.abs(audio.effectsVolume - won.audio.effects_volume) < 1e-6, 'the game\'s effects volume');
        assert.ok(audio.effectsPlayed > 0, 'effects were heard');
        assert.equal(audio.decodeErrors, 0, 'every sound decodes');
        await waitFrames(page, 60);
        // The desktop host's rewarded video, drawn over the page: watched to its end, it pays 100.
        const coins = won.store.Coin_Count.value;
        await tap(page, 'node 1/6471/103');
        const paid = await waitState(page, (s) => s.store.Coin_Count.value >= coins + 100, 'the rewarded video\'s coins', 45000);
        console.log(`rewarded video watched: coins ${coins} -> ${paid.store.Coin_Count.value}`);
        await waitFrames(page, 60);
        await tap(page, 'node 1/6471/102');
        const next = await waitState(page, (s) => s.scene === 'Play_Area_Demo' && s.play && s.play.labels.level === '2', 'level 2');
        console.log(`level 2 started by pointer events at ${next.time.toFixed(2)} s; coins ${next.store.Coin_Count.value}`);
        assert.deepEqual(consoleErrors(consoleLines), []);
    },

    async back(base, browser) {
        for (const how of ['Escape', 'history']) {
            const { page, consoleLines } = await open(browser, `${base}?seed=1&mute`);
            // The home screen listens for the back key once its opening has played.
            await waitState(page, (s) => s.scene === 'Main_Screen' && s.time > 7, 'the home screen');
            if (how === 'Escape') await page.keyboard.press('Escape');
            else await page.evaluate(() => history.back());
            // The back key on the home screen asks the host to end the game.
            await page.waitForFunction(() => /the game has ended/.test(document.getElementById('notice').textContent), { timeout: 15000 });
            console.log(`${how}: the back key ended the game`);
            assert.deepEqual(consoleErrors(consoleLines), []);
            await page.close();
        }
    },

    async store(base, browser, serveCopy) {
        const { page } = await open(browser, `${base}?seed=1&mute`);
        const won = await winLevelOne(page);
        assert.equal(won.store.Count_Level.value, 2);
        const coins = won.store.Coin_Count.value;
        await page.reload({ waitUntil: 'load' });
        await page.waitForFunction(() => window.quillorTimes.firstFrame, { timeout: 60000 });
        const again = await state(page);
        assert.equal(again.store.Count_Level.value, 2, 'the level after a reload');
        assert.equal(again.store.Coin_Count.value, coins, 'the coins after a reload');
        console.log(`after a reload: level ${again.store.Count_Level.value}, coins ${again.store.Coin_Count.value}`);
        const saved = await page.evaluate(() => localStorage.getItem('quillor.store'));
        assert.match(saved, /Count_Level\t2\n/);

        // A replay from the page's folder runs on its own store: its `store` lines and its win
        // show in the game, never in the saved game.
        fs.writeFileSync(path.join(served, 'coins.sim'),
                         'store int Coin_Count 7\nstore bool isGameLaunchFirstTime true\nseed 1\nlaunch\nadvance 6\nexpect store.Coin_Count.value == 7\n');
        const own = await open(browser, `${base}?mute&replay=coins.sim`);
        const report = await waitEvent(own.page, 'replay');
        assert.equal(report.status, 0, report.summary);
        assert.equal((await state(own.page)).store.Count_Level, undefined, 'the replay does not read the saved game');
        assert.equal(await own.page.evaluate(() => localStorage.getItem('quillor.store')), saved, 'the replay left the saved game');
        await own.page.close();

        // From anywhere else it is refused by name, before anything runs.
        const elsewhere = await serveCopy((dir) => fs.writeFileSync(path.join(dir, 'coins.sim'), 'store int Coin_Count 7\nlaunch\n'));
        for (const address of ['data:text/plain,store%20int%20Coin_Count%207%0Alaunch', `${elsewhere}coins.sim`,
                               '//127.0.0.1:1/coins.sim', '/coins.sim', '../coins.sim', 'runs/../../coins.sim']) {
            const { page: p, consoleLines } = await open(browser, `${base}?mute&replay=${encodeURIComponent(address)}`, { waitFirstFrame: false });
            await p.waitForFunction(() => document.getElementById('notice').textContent.length > 0, { timeout: 30000 });
            const said = await p.evaluate(() => document.getElementById('notice').textContent);
            console.log(`replay=${address}: ${said}`);
            assert.match(said, /the replay ".*" is refused: only a file in the page's own folder/);
            assert.ok(consoleErrors(consoleLines).some((t) => /is refused/.test(t)));
            await new Promise((r) => setTimeout(r, 500));
            assert.equal(await p.evaluate(() => localStorage.getItem('quillor.store')), saved, `replay=${address} left the saved game`);
            await p.close();
        }
    },

    async replay(base, browser) {
        // The desktop game records the session it plays (under its own X server).
        const script = path.join(served, 'recorded.sim');
        const r = spawnSync('xvfb-run', ['-a', desktopProgram, '--store', path.join(keep, 'desktop.store'), '--fast', '--seed', '1', '--mute',
                                         '--replay', winScript, '--record', script, '--screenshot', path.join(keep, 'desktop.png'), '--after', '12.7'],
                            { encoding: 'utf8', timeout: 120000 });
        assert.equal(r.status, 0, `the desktop game: ${r.stderr}`);
        const text = fs.readFileSync(script, 'utf8');
        assert.match(text, /touch down/);
        const { page, consoleLines } = await open(browser, `${base}?mute&replay=recorded.sim`);
        const report = await waitEvent(page, 'replay');
        console.log(`recorded session in the browser: ${report.summary}`);
        assert.equal(report.status, 0, report.summary);
        const held = /passed, (\d+) of (\d+) expects held/.exec(report.summary);
        assert.ok(held && held[1] === held[2] && Number(held[2]) >= 2, `the recorded end state was checked: ${report.summary}`);
        assert.deepEqual(consoleErrors(consoleLines), []);
        // A check that fails is reported as failed: the browser does compare.
        fs.writeFileSync(path.join(served, 'wrong.sim'), 'seed 1\nlaunch\nadvance 6\nexpect scene == "Play_Area_Demo"\n');
        const wrong = await open(browser, `${base}?mute&replay=wrong.sim`);
        const bad = await waitEvent(wrong.page, 'replay');
        assert.equal(bad.status, 1, bad.summary);
        assert.match(bad.summary, /FAILED, 0 of 1 expects held.*line 4: expect scene == "Play_Area_Demo" failed: the value is "Main_Screen"/);
    },

    async phone(base, browser, serveCopy) {
        // The site's settings give the links web addresses of its own; a copy without any says so.
        const linked = await serveCopy((dir) => {
            fs.writeFileSync(path.join(dir, 'settings.json'), JSON.stringify({ links: { moreGames: 'more.html', storePage: 'rate.html?id=quillor' } }));
            for (const f of ['more.html', 'rate.html']) fs.writeFileSync(path.join(dir, f), '<!doctype html><title>elsewhere</title>');
        });
        const page = await browser.newPage();
        const consoleLines = [];
        page.on('console', (m) => consoleLines.push({ type: m.type(), text: m.text() }));
        await page.setViewport(PHONE);
        await page.goto(`${linked}?seed=1`, { waitUntil: 'load' });
        await page.waitForFunction(() => window.quillorTimes.firstFrame, { timeout: 60000 });
        await waitState(page, (s) => s.scene === 'Main_Screen' && s.time > 6, 'the home screen');
        // A long phone, turned, a landscape window and the phone again: each the layout the
        // simulator gives that window, filled to its edges.
        for (const [name, view] of [['phone', PHONE], ['phone_turned', PHONE_TURNED], ['landscape', LANDSCAPE], ['phone_again', PHONE]]) {
            await page.setViewport(view);
            const frame = await page.evaluate(() => [innerWidth, innerHeight].map((n) => Math.round(n * devicePixelRatio) / devicePixelRatio));
            await waitFrame(page, frame[0], frame[1]);
            await waitState(page, (s) => s.scene === 'Main_Screen', 'the home screen again');
            await waitFrames(page, 60);
            const s = await state(page);
            const want = simGlobals(frame);
            for (const k of ADAPTATION) assert.deepEqual(round(s.globals[k]), round(want[k]), `${name}: ${k} as the simulator lays out ${frame.join('x')}`);
            const file = path.join(keep, `${name}.png`);
            await page.screenshot({ path: file });
            assertNoBars(file, name);
            console.log(`${name} ${view.width}x${view.height}: view ${s.globals.ViewResolutionSize.map(Math.round).join('x')}, layer at ${Math.round(s.globals.GameLayerPositionX)},${Math.round(s.globals.GameLayerPositionY)}, no bars`);
        }

        // The links open their web addresses in new tabs; the game goes on.
        for (const [tag, file] of [[103, 'more.html'], [104, 'rate.html?id=quillor']]) {
            const opened = browser.waitForTarget((t) => t.url() === `${linked}${file}`, { timeout: 10000 });
            // The mouse, here: a touch that opens a tab is never acknowledged by a headless browser.
            await tap(page, `node 1/${tag}`);
            const tab = await (await opened).page();
            console.log(`button ${tag}: opened ${tab.url()}`);
            await tab.close();
            await page.bringToFront();
        }
        // Hidden (another tab in front): the background hook runs and the sound stops; shown
        // again, both come back. The first touch is a real one, and it unlocks the sound.
        await touchTap(page, 'node 1/106');  // sound off and on again: a touch that leaves the game as it was
        await touchTap(page, 'node 1/106');
        await page.waitForFunction(() => window.quillorAudio.running && window.quillorAudio.musicPlaying, { timeout: 10000 })
            .catch(async (e) => { throw new Error(`no music after a touch: ${await page.evaluate(() => JSON.stringify(window.quillorAudio))}`); });
        const before = (await state(page)).audio.music.volume;
        const other = await browser.newPage();
        await other.bringToFront();
        await page.waitForFunction(() => document.visibilityState === 'hidden' && !window.quillorAudio.running, { timeout: 10000 });
        const away = await state(page);
        assert.ok(away.audio.music.volume < 0.01, `the music is turned down while away: ${away.audio.music.volume}`);
        await page.bringToFront();
        await page.waitForFunction(() => document.visibilityState === 'visible' && window.quillorAudio.running, { timeout: 10000 });
        await waitFrames(page, 5);
        const back = await state(page);
        assert.equal(back.audio.music.volume, before, 'the music is back at its volume');
        await other.close();
        await page.bringToFront();
        console.log('hidden: sound suspended and the music turned down; shown: both back');

        // A level in play when the phone turns keeps its own shape (no move is lost); the next
        // screen takes the new one.
        await touchTap(page, 'node 1/101');
        await waitState(page, (s) => s.scene === 'Play_Area_Demo' && s.play, 'level 1');
        const level = (await state(page)).globals;
        await page.setViewport(PHONE_TURNED);
        await waitFrames(page, 30);
        assert.deepEqual(round((await state(page)).globals.ViewResolutionSize), round(level.ViewResolutionSize), 'the level kept its shape');
        assert.deepEqual(consoleErrors(consoleLines), []);
        await page.close();

        // Without addresses the buttons say so, and nothing waits on them.
        const plain = await browser.newPage();
        await plain.setViewport(PHONE);
        await plain.goto(`${base}?seed=1&mute`, { waitUntil: 'load' });
        await plain.waitForFunction(() => window.quillorTimes.firstFrame, { timeout: 60000 });
        await waitState(plain, (s) => s.scene === 'Main_Screen' && s.time > 6, 'the home screen');
        const tabs = () => browser.targets().filter((t) => t.type() === 'page').length;  // not the service worker
        const targets = tabs();
        await touchTap(plain, 'node 1/103');
        await plain.waitForFunction(() => document.getElementById('notice').textContent !== '', { timeout: 10000 });
        const said = await plain.evaluate(() => document.getElementById('notice').textContent);
        assert.equal(said, 'This link is not available in the browser.');
        await waitFrames(plain, 30);
        assert.equal(tabs(), targets, 'no tab was opened');
        await plain.waitForFunction(() => document.getElementById('notice').textContent === '', { timeout: 10000 });
        console.log(`no address: "${said}", gone after a while; the game went on`);
        await plain.close();

        // A display slower than the game (each of its callbacks made to take 50 ms, as a slow
        // phone filling its whole screen): the game keeps its own time, playing more frames than
        // it draws, where it used to slow down with the display.
        const slow = await browser.newPage();
        await slow.goto(`${base}?seed=1&mute`, { waitUntil: 'load' });
        await slow.waitForFunction(() => window.quillorTimes.firstFrame, { timeout: 60000 });
        await waitState(slow, (s) => s.scene === 'Main_Screen' && s.time > 6, 'the home screen');
        const kept = await slow.evaluate(async () => {
            const raf = window.requestAnimationFrame.bind(window);
            window.requestAnimationFrame = (callback) => raf((t) => {
                const until = performance.now() + 50;
                while (performance.now() < until);
                callback(t);
            });
            const now = () => [performance.now(), window.quillor.state().time, window.quillor.frames()];
            await new Promise((resolve) => setTimeout(resolve, 300));
            const a = now();
            await new Promise((resolve) => setTimeout(resolve, 2000));
            const b = now();
            return { wall: (b[0] - a[0]) / 1000, game: b[1] - a[1], played: b[2].run - a[2].run, drawn: b[2].drawn - a[2].drawn };
        });
        console.log(`slow display: ${kept.game.toFixed(2)} s of the game in ${kept.wall.toFixed(2)} s, ${kept.played} frames played, ${kept.drawn} drawn`);
        assert.ok(kept.game > 0.6 * kept.wall, 'the game keeps its time on a slow display');
        assert.ok(kept.played > 1.5 * kept.drawn, 'the frames a slow display has no time for are played, not drawn');
        await slow.close();
    },

    async offline(base, browser, serveCopy, servers) {
        // What the site keeps is the game's files: each picture as a WebP of the same pixels
        // (decoded here by libwebp's own dwebp), its list giving the picture's size.
        const list = JSON.parse(fs.readFileSync(path.join(site, 'quillor.pack.json'), 'utf8'));
        const packs = Object.fromEntries(Object.keys(list.packs).map((p) => [p, fs.readFileSync(path.join(site, p))]));
        let pictures = 0, saved = 0;
        for (const f of list.files.filter((f) => f.name.endsWith('.png'))) {
            const packed = packs[f.pack].subarray(f.offset, f.offset + f.size);
            const original = fs.readFileSync(path.join(root, 'assets', f.name));
            const a = webpPixels(packed, f.name), b = PNG.sync.read(original);
            assert.equal(f.picture, 'webp', `${f.name}: the list does not say it is a WebP`);
            assert.ok(a.width === b.width && a.height === b.height && f.width === b.width && f.height === b.height,
                      `${f.name}: ${a.width} x ${a.height} packed, ${f.width} x ${f.height} listed, ${b.width} x ${b.height} in the game`);
            if (NEAR_LOSSLESS.files.includes(f.name)) {
                let most = 0;
                for (let i = 0; i < a.data.length; i++) most = Math.max(most, Math.abs(a.data[i] - b.data[i]));
                console.log(`${f.name}: near-lossless, at most ${most} of 255 from the game's picture`);
                assert.ok(most <= NEAR_LOSSLESS.most, `${f.name}: a pixel moved by ${most}, more than ${NEAR_LOSSLESS.most}`);
            } else {
                assert.ok(a.data.equals(b.data), `${f.name}: the packed picture differs from the game's`);
            }
            pictures++;
            saved += original.length - packed.length;
        }
        console.log(`${pictures} pictures packed, ${(saved / 1024).toFixed(0)} KB smaller`);
        // The installability Chromium reports, the manifest and the worker on a fresh site.
        let dir;
        const copy = await serveCopy((d) => { dir = d; });
        const server = servers[servers.length - 1];
        const visit = async (what, { cache = true } = {}) => {
            const page = await browser.newPage();
            await page.setViewport(PHONE);
            await page.setCacheEnabled(cache);
            const consoleLines = [];
            page.on('console', (m) => consoleLines.push({ type: m.type(), text: m.text() }));
            const sent = server.sent;
            await page.goto(`${copy}?seed=1&mute`, { waitUntil: 'load' });
            await page.waitForFunction(() => window.quillorTimes.firstFrame, { timeout: 60000 });
            await waitState(page, (s) => s.scene === 'Main_Screen' && s.time > 6, `the home screen (${what})`);
            assert.equal(await page.evaluate(() => window.quillorOffline), 'ready', `${what}: kept for offline play`);
            assert.deepEqual(consoleErrors(consoleLines), [], `${what}: console errors`);
            return { page, bytes: server.sent - sent };
        };
        const first = await visit('first visit');
        const cdp = await first.page.target().createCDPSession();
        const installable = await cdp.send('Page.getInstallabilityErrors');
        assert.deepEqual(installable.installabilityErrors, [], 'Chromium finds the page installable');
        const manifest = await cdp.send('Page.getAppManifest');
        assert.deepEqual(manifest.errors, [], 'the manifest reads without errors');
        await first.page.close();
        // Again with the HTTP cache bypassed: the worker serves the site.
        const second = await visit('second visit', { cache: false });
        console.log(`first visit ${(first.bytes / 1024).toFixed(0)} KB from the server, second ${(second.bytes / 1024).toFixed(1)} KB (HTTP cache off)`);
        assert.ok(second.bytes < 50 * 1024, `the second visit sent ${second.bytes} bytes`);
        // The network off: it starts, and level 1 is won.
        await second.page.setOfflineMode(true);
        await second.page.reload({ waitUntil: 'load' });
        const won = await winLevelOne(second.page);
        assert.equal(won.store.Count_Level.value, 2);
        console.log('offline: started and won level 1');
        await second.page.close();

        // A new build: its worker takes over once the old build's page is gone, serves the new
        // page and drops the old cache.
        const page = path.join(dir, 'index.html');
        fs.writeFileSync(page, fs.readFileSync(page, 'utf8').replace('<title>Quillor</title>', '<title>Quillor</title><!-- build two -->'));
        const version = writeServiceWorker(dir, keptFiles(dir));
        const during = await visit('the visit that finds the new build');
        await during.page.waitForFunction(() => navigator.serviceWorker.getRegistration().then((r) => !!(r && (r.waiting || r.installing))), { timeout: 30000 })
            .catch(() => {});  // it may have taken over at once
        await during.page.close();
        await new Promise((r) => setTimeout(r, 500));
        const after = await visit('the next visit');
        const seen = await after.page.evaluate(async () => ({
            html: document.documentElement.outerHTML.includes('build two'), caches: await caches.keys() }));
        assert.ok(seen.html, 'the new build\'s page is served');
        assert.deepEqual(seen.caches, [`quillor-${version}`], 'only the new build is kept');
        console.log(`new build ${version}: served, the old cache gone`);
        await after.page.close();
    },

    async 'play-pack'(base, browser) {
        // The play scene's pack held back: the home screen opens and takes touches without it,
        // with every picture it and its shop draw; the play button waits, showing how far the
        // pack has come, and opens level 1 once it is in.
        const page = await browser.newPage();
        await page.setViewport(PHONE);
        const consoleLines = [];
        page.on('console', (m) => consoleLines.push({ type: m.type(), text: m.text() }));
        page.on('pageerror', (e) => consoleLines.push({ type: 'error', text: 'page error: ' + e.message }));
        await page.setRequestInterception(true);
        let release;
        const held = new Promise((resolve) => { release = resolve; });
        page.on('request', (r) => {
            if (r.url().endsWith('/quillor.play.pack')) held.then(() => r.continue());
            else r.continue();
        });
        await page.goto(`${base}?seed=1&mute`, { waitUntil: 'load' });
        await page.waitForFunction(() => window.quillorTimes.firstFrame, { timeout: 60000 });
        const home = await waitState(page, (s) => s.scene === 'Main_Screen' && s.touch_enabled, 'the home screen without the play pack');
        assert.equal(await page.evaluate(() => window.quillorTimes.playLoaded), undefined, 'the play pack came in');
        console.log(`home screen playable at ${home.time.toFixed(2)} s of game time, the play pack held`);
        // Its buttons pop in over its first second: a tap before then can miss the shop's.
        await waitState(page, (s) => s.time > home.time + 1.5, 'the home screen\'s buttons');
        await page.screenshot({ path: path.join(keep, 'home_without_play_pack.png') });
        await tap(page, 'node 1/105');
        await waitState(page, (s) => s.popups.includes(9898) || s.scene !== 'Main_Screen', 'the shop');
        await waitFrames(page, 60);
        await page.screenshot({ path: path.join(keep, 'shop_without_play_pack.png') });
        await tap(page, 'node 1/9898/202/204');
        await waitState(page, (s) => !s.popups.includes(9898), 'the shop closed');
        await waitFrames(page, 30);
        const missing = consoleLines.filter((l) => /picture not drawn|picture file not found|not found/.test(l.text)).map((l) => l.text);
        assert.deepEqual(missing, [], 'the home screen and its shop asked for pictures of the play pack');
        await tap(page, 'node 1/101');
        await page.waitForFunction(() => getComputedStyle(document.getElementById('waiting')).display === 'block', { timeout: 15000 });
        await waitFrames(page, 60);
        const waiting = await state(page);
        assert.equal(waiting.scene, 'Main_Screen', 'the play scene opened without its pictures');
        await page.screenshot({ path: path.join(keep, 'play_waiting.png') });
        console.log('the play button waits for the play pack, its bar shown');
        release();
        const level = await waitState(page, (s) => s.scene === 'Play_Area_Demo' && s.play && s.play.labels.level === '1', 'level 1 after the play pack');
        assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('waiting')).display), 'none', 'the bar is gone');
        await waitFrames(page, 90);
        await page.screenshot({ path: path.join(keep, 'level_after_play_pack.png') });
        console.log(`level 1 opened once the play pack came, ${level.play.blocks ? level.play.blocks.length + ' blocks' : ''}`);
        assert.deepEqual(consoleErrors(consoleLines), []);
        const late = consoleLines.filter((l) => /picture not drawn|picture file not found/.test(l.text)).map((l) => l.text);
        assert.deepEqual(late, [], 'a picture missing from the level');
        await page.close();
    },

    async 'bad-pack'(base, browser, serveCopy) {
        // Missing: said on the page and in the console. Without the splash's pack the game does
        // not start and the stored text stays as it was; without the home screen's the splash
        // waits, and a saved game's progress stays in the store; without the play scene's or the
        // sounds' maker the game goes on to its home screen.
        const progress = 'quillor-store 1\nb\tisGameLaunchFirstTime\t1\ni\tCoin_Count\t250\ni\tCount_Level\t7\n';
        const saved = `${progress}end\t3\t${crc32(Buffer.from(progress)).toString(16).padStart(8, '0')}\n`;
        const progressKept = (t) => t.includes('i\tCoin_Count\t250\n') && t.includes('i\tCount_Level\t7\n');
        for (const [pack, before, kept] of [['quillor.start.pack', 'kept', (t) => t === 'kept'],
                                            ['quillor.pack', saved, progressKept],
                                            ['quillor.play.pack', saved, progressKept],
                                            ['sound_core.wasm', saved, progressKept]]) {
            const missing = await serveCopy((dir) => fs.rmSync(path.join(dir, pack)));
            const page = await browser.newPage();
            const lines = [];
            page.on('console', (m) => lines.push({ type: m.type(), text: m.text() }));
            await page.evaluateOnNewDocument((t) => localStorage.setItem('quillor.store', t), before);
            await page.goto(`${missing}?mute`, { waitUntil: 'load' });
            await page.waitForFunction(() => document.getElementById('notice').textContent.length > 0, { timeout: 30000 });
            const said = await page.evaluate(() => document.getElementById('notice').textContent);
            console.log(`missing ${pack}: ${said}`);
            const name = pack.replace(/\./g, '\\.');
            assert.match(said, new RegExp(pack === 'sound_core.wasm' ? `The sounds cannot be made \\(${name}: HTTP 404`
                                                                   : `the game's files cannot be loaded \\(${name}: HTTP 404`));
            assert.ok(consoleErrors(lines).some((t) => new RegExp(`${name}: HTTP 404`).test(t)));
            if (pack === 'quillor.pack') {
                await page.waitForFunction(() => window.quillorTimes.firstFrame, { timeout: 60000 });
                await waitFrames(page, 30);
                assert.equal((await state(page)).store.Coin_Count.value, 250, 'the splash runs on the saved game');
            }
            if (pack === 'quillor.play.pack') {
                const s = await waitState(page, (st) => st.scene === 'Main_Screen' && st.touch_enabled, 'the home screen without the play pack');
                assert.equal(s.store.Coin_Count.value, 250, 'the home screen shows the saved game');
            }
            if (pack === 'sound_core.wasm') {
                const s = await waitState(page, (st) => st.scene === 'Main_Screen' && st.touch_enabled, 'the home screen without sound');
                assert.equal(s.store.Coin_Count.value, 250, 'the home screen shows the saved game');
            }
            const stored = await page.evaluate(() => localStorage.getItem('quillor.store'));
            assert.ok(kept(stored), `missing ${pack}: the store holds ${JSON.stringify(stored)}`);
            await page.close();
        }
        // Damaged: the files hit are named and left out; the game still reaches its home screen.
        const list = JSON.parse(fs.readFileSync(path.join(site, 'quillor.pack.json'), 'utf8'));
        const victim = list.files.find((f) => f.name === 'MS_Shop.png');
        const damaged = await serveCopy((dir) => {
            const fd = fs.openSync(path.join(dir, 'quillor.pack'), 'r+');
            fs.writeSync(fd, Buffer.alloc(64, 0x5a), 0, 64, victim.offset + Math.floor(victim.size / 2));
            fs.closeSync(fd);
        });
        const b = await open(browser, `${damaged}?seed=1&mute`);
        const s = await waitState(b.page, (st) => st.scene === 'Main_Screen', 'the home screen with a damaged pack');
        const notice = await b.page.evaluate(() => document.getElementById('notice').textContent);
        console.log(`damaged pack: ${notice}`);
        assert.match(notice, /quillor\.pack is damaged: 1 file\(s\) .* left out: MS_Shop\.png/);
        assert.ok(consoleErrors(b.consoleLines).some((t) => /MS_Shop\.png/.test(t)));
        assert.equal(s.scene, 'Main_Screen');
    },

    async 'bad-store'(base, browser, serveCopy) {
        // Full: the game goes on and says it could not save; the copy stored before stays
        // whole; once there is room again, the next change is saved.
        const { page } = await open(browser, `${base}?seed=1&mute`);
        const before = await page.evaluate(() => localStorage.getItem('quillor.store'));
        // The browser's own quota, filled to the last character.
        const filled = await page.evaluate(() => {
            let n = 0, error = '';
            for (let size = 256 * 1024; size >= 1; size = Math.floor(size / 4)) {
                const chunk = 'x'.repeat(size);
                try { for (;; n++) localStorage.setItem('filler' + n, chunk); } catch (e) { error = e.name; }
            }
            return { n, error };
        });
        assert.equal(filled.error, 'QuotaExceededError');
        // The game goes on to win level 1.
        await winLevelOne(page);
        const notice = await page.evaluate(() => document.getElementById('notice').textContent);
        console.log(`full store: ${notice}`);
        assert.match(notice, /the game could not be saved \(QuotaExceededError/);
        assert.equal(await page.evaluate(() => localStorage.getItem('quillor.store')), before, 'the stored copy is unchanged');
        await page.evaluate(() => { for (let n = 0; localStorage.getItem('filler' + n) !== null; n++) localStorage.removeItem('filler' + n); });
        await waitFrames(page, 30);
        await tap(page, 'node 1/6471/102');  // the next level: the game stores its progress
        await waitState(page, (s) => s.scene === 'Play_Area_Demo' && s.play && s.play.labels.level === '2', 'level 2');
        await page.waitForFunction(() => document.getElementById('notice').textContent === '', { timeout: 10000 });
        await page.reload({ waitUntil: 'load' });
        await page.waitForFunction(() => window.quillorTimes.firstFrame, { timeout: 60000 });
        assert.equal((await state(page)).store.Count_Level.value, 2, 'saved once there was room');

        // Damaged: set aside under its own key, named, and the game starts afresh.
        await page.evaluate(() => localStorage.setItem('quillor.store', 'not a saved game'));
        await page.reload({ waitUntil: 'load' });
        await page.waitForFunction(() => window.quillorTimes.firstFrame, { timeout: 60000 });
        const said = await page.evaluate(() => document.getElementById('notice').textContent);
        console.log(`damaged store: ${said}`);
        assert.match(said, /the saved game \(localStorage "quillor\.store"\) is damaged: .*kept as "quillor\.store\.damaged-\d+"/);
        const kept = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('quillor.store.damaged-')).map((k) => localStorage.getItem(k)));
        assert.deepEqual(kept, ['not a saved game']);

        // Unavailable: a page in a sandboxed frame has no storage at all; the game plays on.
        const framed = await serveCopy((dir) => fs.writeFileSync(path.join(dir, 'framed.html'),
            '<!doctype html><iframe id="f" sandbox="allow-scripts" src="index.html?seed=1&mute" width="450" height="800"></iframe>'));
        const f = await browser.newPage();
        await f.goto(`${framed}framed.html`);
        const frame = await (await f.waitForSelector('#f')).contentFrame();
        await frame.waitForFunction(() => window.quillorTimes && window.quillorTimes.firstFrame, { timeout: 60000 });
        const text = await frame.evaluate(() => document.getElementById('notice').textContent);
        console.log(`no storage: ${text}`);
        assert.match(text, /the saved game cannot be read \(SecurityError/);
        await frame.waitForFunction(() => window.quillor.state().scene === 'Main_Screen', { timeout: 30000 });
    },
};

if (!cases[group]) {
    console.error(`usage: node tests/web/web_test.mjs ${Object.keys(cases).join('|')} [--site DIR] [--desktop PROGRAM] [--sim PROGRAM] [--keep DIR]`);
    process.exit(2);
}
if (!fs.existsSync(path.join(site, 'quillor.wasm'))) {
    console.error(`web_test: no web build in ${site} (scripts/web.sh makes it)`);
    process.exit(1);
}
// The tests serve a copy of the built site with their scripts beside it: the built site itself
// is what `scripts/web.sh --serve` publishes, and must hold only the game.
const builtFiles = () => fs.readdirSync(site, { recursive: true }).sort().map((f) => `${f} ${fs.statSync(path.join(site, f)).mtimeMs}`);
const builtBefore = builtFiles();
const served = path.join(keep, 'site');
fs.rmSync(served, { recursive: true, force: true });
fs.cpSync(site, served, { recursive: true });
for (const f of ['level_one_win.sim']) fs.copyFileSync(path.join(root, 'tests/desktop', f), path.join(served, f));
const servers = [];
const server = await startServer(served);
servers.push(server);
const base = `http://127.0.0.1:${server.address().port}/`;
// A copy of the site, changed by `change`, served apart; resolves with its address.
async function serveCopy(change) {
    const dir = fs.mkdtempSync(path.join(keep, 'site-'));
    fs.cpSync(site, dir, { recursive: true });
    change(dir);
    const s = await startServer(dir);
    servers.push(s);
    return `http://127.0.0.1:${s.address().port}/`;
}
const browser = await launch();
let failed = false;
try {
    await cases[group](base, browser, serveCopy, servers);
    assert.deepEqual(builtFiles(), builtBefore, `the test wrote into the built site ${site}, which scripts/web.sh --serve publishes`);
    console.log(`web ${group}: 1 passed, 0 failed`);
} catch (e) {
    failed = true;
    console.error(e.stack || e);
    console.log(`web ${group}: 0 passed, 1 failed (pictures and logs in ${keep})`);
} finally {
    await browser.close();
    for (const s of servers) s.close();
}
process.exit(failed ? 1 : 0);
