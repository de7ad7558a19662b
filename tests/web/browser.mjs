// The real browser for the web tests: the system's Chromium, headless, with WebGL drawn in
// software (SwiftShader), a fresh profile and nothing of its own fetched from the network.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';

const here = path.dirname(new URL(import.meta.url).pathname);
export const root = path.resolve(here, '../..');
const require = createRequire(path.join(root, 'platform/web/package.json'));
const puppeteer = require('puppeteer-core');
export { startServer } from '../../platform/web/serve.mjs';

export const chromiumPath = process.env.QUILLOR_CHROMIUM || '/usr/bin/chromium';

export async function launch() {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quillor-chromium-'));
    const args = ['--headless=new', '--no-first-run', '--disable-background-networking', '--disable-component-update',
                  '--disable-sync', '--disable-quic', '--use-gl=swiftshader', '--enable-unsafe-swiftshader',
                  '--autoplay-policy=user-gesture-required', '--window-size=450,800', `--user-data-dir=${profile}`];
    // Chromium's sandbox refuses to run as root; anyone else keeps it.
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    const browser = await puppeteer.launch({ executablePath: chromiumPath, headless: true, args, userDataDir: profile,
                                             defaultViewport: { width: 450, height: 800, deviceScaleFactor: 1 } });
    const close = browser.close.bind(browser);
    browser.close = async () => {
        await close();
        fs.rmSync(profile, { recursive: true, force: true });
    };
    return browser;
}

// Opens the page and collects its console; resolves once the game has drawn its first frame.
export async function open(browser, url, { waitFirstFrame = true } = {}) {
    const page = await browser.newPage();
    const consoleLines = [];
    page.on('console', (m) => consoleLines.push({ type: m.type(), text: m.text() }));
    page.on('pageerror', (e) => consoleLines.push({ type: 'error', text: 'page error: ' + e.message }));
    await page.goto(url, { waitUntil: 'load' });
    if (waitFirstFrame) await page.waitForFunction(() => window.quillorTimes && window.quillorTimes.firstFrame, { timeout: 60000 });
    return { page, consoleLines };
}

export async function waitEvent(page, what, timeout = 60000) {
    await page.waitForFunction((w) => window.quillorEvents.some((e) => e.what === w), { timeout }, what);
    return page.evaluate((w) => window.quillorEvents.find((e) => e.what === w).data, what);
}
