// The level editor's answer times in headless Chromium: every shipped level of the largest
// board size opened by number, then its budget changed a few times by the page's own field;
// for each change, the time from the change to the first answer (winnable, fewest) and to the
// last (every measure, given two minutes). Prints one JSON object; a progress line per level on stderr.
// Usage: node tests/web/editor_measure.mjs [--changes N] [--site DIR]
import fs from 'node:fs';
import path from 'node:path';
import { launch, root, startServer } from './browser.mjs';

const args = process.argv.slice(2);
if (args.includes('--help')) {
    console.log('usage: node tests/web/editor_measure.mjs [--changes N] [--site DIR]   (prints JSON)');
    process.exit(0);
}
const flag = (name, fallback) => (args.includes(name) ? args[args.indexOf(name) + 1] : fallback);
const site = flag('--site', path.join(root, 'build-web/site'));
const changes = Number(flag('--changes', 5));

// The shipped levels with the most squares.
const sizes = fs.readdirSync(path.join(root, 'levels')).filter((f) => /^level_\d+\.txt$/.test(f)).map((f) => {
    const text = fs.readFileSync(path.join(root, 'levels', f), 'utf8');
    const [, c, r] = /^size (\d+) x (\d+)/m.exec(text);
    return { level: Number(/^level (\d+)/m.exec(text)[1]), squares: c * r };
});
const most = Math.max(...sizes.map((s) => s.squares));
const levels = sizes.filter((s) => s.squares === most).map((s) => s.level);

const server = await startServer(site);
const base = `http://127.0.0.1:${server.address().port}`;
const browser = await launch();
const first = [], all = [];
try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 800 });
    await page.goto(`${base}/editor.html`, { waitUntil: 'load' });
    await page.waitForFunction(() => window.quillorEditor && window.quillorEditor.ready, { timeout: 60000 });
    for (const level of levels) {
        process.stderr.write(`editor_measure: level ${level} (${most} squares), ${changes} changes\n`);
        await page.click('#openNumber', { clickCount: 3 });
        await page.type('#openNumber', String(level));
        await page.click('#openLevel');
        await page.waitForFunction((n) => window.quillorEditor.model().level === n && window.quillorEditor.answers().solve,
                                   { timeout: 60000 }, level);
        for (let k = 0; k < changes; k++) {
            // One swipe more, then one less: the board stays the shipped one.
            const moves = await page.evaluate(() => window.quillorEditor.model().moves) + (k % 2 ? -1 : 1);
            await page.click('#moves', { clickCount: 3 });
            await page.type('#moves', String(moves));
            await page.keyboard.press('Tab');
            await page.waitForFunction((m) => window.quillorEditor.model().moves === m && window.quillorEditor.answers().solve,
                                       { timeout: 60000 }, moves);
            first.push(await page.evaluate(() => window.quillorEditor.times.firstAnswer));
            const done = await page.waitForFunction(() => window.quillorEditor.answers().quality, { timeout: 120000 })
                .then(() => true, () => false);
            if (done) all.push(await page.evaluate(() => window.quillorEditor.times.allAnswers));
        }
    }
} finally {
    await browser.close();
    server.close();
}
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
console.log(JSON.stringify({ levels, squares: most, changes: first.length, first_answer_median_ms: median(first),
                             first_answer_worst_ms: Math.max(...first), all_answers_median_ms: median(all),
                             all_answers_worst_ms: Math.max(...all), all_answers_runs: all.length }));
