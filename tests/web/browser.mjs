// What the browser tests and the figures script share: the served build, Chromium, the page's
// readiness and report, real touches, and reading pixels out of a screenshot.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

// The Chromium to drive: BURROW_CHROMIUM, else the first chromium on PATH.
export function chromiumPath() {
  if (process.env.BURROW_CHROMIUM) return process.env.BURROW_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      if (existsSync(candidate)) return candidate;
    }
  }
  return null;
}

// Takes "--name value" options out of argv (changed in place): option(name, fallback) returns the
// value, or fallback when the option is absent; what is left in argv are the positional words.
export function takeOptions(argv) {
  return (name, fallback) => {
    const i = argv.indexOf(name);
    if (i < 0) return fallback;
    const [, value] = argv.splice(i, 2);
    return value;
  };
}

// Starts scripts/serve-web on a free port for dir; resolves to { url, stop }.
export function serve(dir) {
  return new Promise((resolve, reject) => {
    const child = spawn(path.join(root, 'scripts/serve-web'), ['--port', '0', '--quiet', '--dir', dir],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const m = out.match(/http:\/\/localhost:(\d+)\//);
      if (m) resolve({ url: `http://localhost:${m[1]}/burrow.html`, stop: () => child.kill() });
    });
    child.on('exit', (code) => reject(new Error(`serve-web exited with ${code}`)));
  });
}

export async function launch() {
  const executablePath = chromiumPath();
  if (!executablePath) throw new Error('no chromium on PATH (set BURROW_CHROMIUM)');
  return chromium.launch({
    executablePath,
    args: [
      // WebGL 2 through the software rasteriser: there is no GPU here.
      '--enable-unsafe-swiftshader', '--use-angle=swiftshader',
      '--autoplay-policy=no-user-gesture-required',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--no-first-run',
    ],
  });
}

// Phone contexts: a 19.5:9 phone at 3x, and one whose drawing buffer is the game's own 540 x 960
// (so input scripts' screen points land where they were authored).
export const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
export const phone540 = { viewport: { width: 360, height: 640 }, deviceScaleFactor: 1.5, isMobile: true, hasTouch: true };

// Opens the page with a query string; resolves once the first frame is drawn (or the run ended).
export async function open(context, url, query = '', { timeout = 60000 } = {}) {
  const page = await context.newPage();
  page.on('pageerror', (e) => console.error(`  page error: ${e.message}`));
  await page.goto(url + query);
  await page.waitForFunction(() => window.burrow && (burrow.firstFrameAt !== null || burrow.exitCode !== null),
    null, { timeout });
  return page;
}

export const report = (page) => page.evaluate(() => burrow.report());

// Waits until the report satisfies check (a function of the report, run in the page).
export async function waitForReport(page, check, timeout = 30000) {
  await page.waitForFunction(`(${check})(burrow.report())`, null, { timeout, polling: 100 });
  return report(page);
}

// A real touch drag through the DevTools protocol: finger down at from, steps moves to to (CSS
// pixels), up. Each event is acknowledged by the page before the next goes.
export async function touchDrag(page, from, to, steps, stepMs = 16) {
  const cdp = await page.context().newCDPSession(page);
  const point = (t) => ({ x: from.x + (to.x - from.x) * t, y: from.y + (to.y - from.y) * t, id: 1 });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point(0)] });
  for (let i = 1; i <= steps; i++) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [point(i / steps)] });
    await page.waitForTimeout(stepMs);
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}

// The same drag with the left mouse button held, as on a desktop browser.
export async function mouseDrag(page, from, to, steps, stepMs = 16) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  for (let i = 1; i <= steps; i++) {
    await page.mouse.move(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
    await page.waitForTimeout(stepMs);
  }
  await page.mouse.up();
}

// An input script's screen point (game pixels, y up) in CSS pixels of a page whose drawing
// buffer is 540 x 960 (the phone540 context).
export const scriptPointToCss = ([x, y]) => ({ x: x / 1.5, y: (960 - y) / 1.5 });

// Counts, in a screenshot of the page, the pixels near each named colour and the distinct
// colours (quantised to 5 bits a channel). Decoded by the browser itself.
export async function pixelCounts(page, colours, tolerance = 40) {
  const png = (await page.screenshot()).toString('base64');
  return page.evaluate(async ({ png, colours, tolerance }) => {
    const image = new Image();
    image.src = `data:image/png;base64,${png}`;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const g = canvas.getContext('2d');
    g.drawImage(image, 0, 0);
    const data = g.getImageData(0, 0, image.width, image.height).data;
    const near = Object.fromEntries(Object.keys(colours).map((k) => [k, 0]));
    const distinct = new Set();
    for (let i = 0; i < data.length; i += 4) {
      const r = data[i], gr = data[i + 1], b = data[i + 2];
      distinct.add(((r >> 3) << 10) | ((gr >> 3) << 5) | (b >> 3));
      for (const [name, [cr, cg, cb]] of Object.entries(colours)) {
        if (Math.abs(r - cr) + Math.abs(gr - cg) + Math.abs(b - cb) < tolerance) near[name]++;
      }
    }
    return { near, distinct: distinct.size, width: image.width, height: image.height };
  }, { png, colours, tolerance });
}
