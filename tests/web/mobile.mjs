// The web build on a phone over a mobile network, measured in the real browser: Chromium's
// DevTools slow-4G profile (150 ms round trip, 1.6 Mbit/s down, 750 kbit/s up, the CPU four times
// slower) on a 412 x 915 touch phone. A cold visit (fresh profile): the splash's first frame, and
// the home screen taking touches, both from the navigation; all it downloads (gzip, as served,
// until the site is kept for offline play); then a warm visit's first frame. Then Lighthouse's
// mobile audit of a fresh visit: its four scores and its blocking time. Prints one JSON object.
// Usage: node tests/web/mobile.mjs [--site DIR] [--no-lighthouse]
import path from 'node:path';
import { createRequire } from 'node:module';
import { launch, root, startServer } from './browser.mjs';

const args = process.argv.slice(2);
if (args.includes('--help')) {
    console.log('usage: node tests/web/mobile.mjs [--site DIR] [--no-lighthouse]   (prints JSON)');
    process.exit(0);
}
const flag = (name, fallback) => (args.includes(name) ? args[args.indexOf(name) + 1] : fallback);
const site = flag('--site', path.join(root, 'build-web/site'));
const say = (t) => process.stderr.write(`mobile: ${t}\n`);
const PHONE = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
const SLOW_4G = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 };

async function visit(browser, url) {
    const page = await browser.newPage();
    await page.setViewport(PHONE);
    const cdp = await page.target().createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', SLOW_4G);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    await page.goto(url, { waitUntil: 'domcontentloaded', timeout: 120000 });
    await page.waitForFunction(() => window.quillorTimes && window.quillorTimes.firstFrame, { timeout: 120000, polling: 50 });
    return page;
}

const server = await startServer(site);
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await launch();
const result = {};
try {
    say('cold visit over slow 4G');
    const cold = await visit(browser, `${base}?seed=1&mute`);
    result.cold_first_frame_ms = await cold.evaluate(() => window.quillorTimes.firstFrame);
    // The home screen is playable once its touch listener is on.
    await cold.waitForFunction(() => { const s = window.quillor.state(); return s.scene === 'Main_Screen' && s.touch_enabled; },
                               { timeout: 120000, polling: 50 });
    result.home_playable_ms = await cold.evaluate(() => performance.now());
    await cold.evaluate(() => window.quillorOffline);
    result.download_gzip_mb = server.sent / 1048576;
    await cold.close();
    say('warm visit');
    const sent = server.sent;
    const warm = await visit(browser, `${base}?seed=1&mute`);
    result.warm_first_frame_ms = await warm.evaluate(() => window.quillorTimes.firstFrame);
    result.warm_download_kb = (server.sent - sent) / 1024;
    await warm.close();
} finally {
    await browser.close();
}

if (!args.includes('--no-lighthouse')) {
    say('Lighthouse, mobile');
    const require = createRequire(path.join(root, 'platform/web/package.json'));
    const lighthouse = (await import(require.resolve('lighthouse'))).default;
    const audited = await launch();
    try {
        const port = Number(new URL(audited.wsEndpoint()).port);
        const run = await lighthouse(`${base}?seed=1&mute`, { port, output: 'json', logLevel: 'error' });
        const lhr = run.lhr;
        for (const [k, c] of Object.entries(lhr.categories)) result[`lighthouse_${k.replace(/-/g, '_')}`] = Math.round(c.score * 100);
        result.lighthouse_blocking_ms = lhr.audits['total-blocking-time'].numericValue;
        const lcp = lhr.audits['largest-contentful-paint'];
        if (lcp.errorMessage) say(`Lighthouse could not measure: ${lcp.errorMessage}`);
        result.lighthouse_interactive_ms = lhr.audits.interactive.numericValue;
        result.lighthouse_largest_paint_ms = lcp.numericValue;
        result.lighthouse_failed = Object.values(lhr.audits).filter((a) => a.score !== null && a.score < 0.9 && a.scoreDisplayMode !== 'informative')
            .map((a) => a.id);
    } finally {
        await audited.close();
    }
}
server.close();
console.log(JSON.stringify(result));
