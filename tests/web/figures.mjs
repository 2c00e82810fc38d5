// Figures of the browser build, measured in one run: download sizes, time to the first frame
// (menu and level) at 1x and 4x CPU throttling, main-thread time per frame while a finger digs,
// peak JS heap, and screenshots of a phone held upright and sideways into docs/screens.
//   node tests/web/figures.mjs [--dir build/web/app] [--runs 5] [--screens docs/screens]
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import { root, serve, launch, phone, phone540, open, report, waitForReport, touchDrag, scriptPointToCss,
  takeOptions } from './browser.mjs';

const option = takeOptions(process.argv.slice(2));
const dir = path.resolve(option('--dir', path.join(root, 'build/web/app')));
const runs = Number(option('--runs', 5));
const screens = path.resolve(option('--screens', path.join(root, 'docs/screens')));

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const kb = (n) => `${(n / 1024).toFixed(0)} KB`;

for (const name of ['burrow.wasm', 'burrow.js', 'burrow.data']) {
  const bytes = readFileSync(path.join(dir, name));
  console.log(`${name}: ${kb(bytes.length)} raw, ${kb(gzipSync(bytes, { level: 6 }).length)} gzip`);
}

const server = await serve(dir);
const browser = await launch();

// Milliseconds from navigation to the first drawn frame, with the CPU slowed by rate; for the
// menu also to the moment it answers a finger: Play is tapped as soon as the first frame is up,
// and the time is taken when level 1 has drawn its first frame.
async function firstFrame(query, rate) {
  const context = await browser.newContext(phone540);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate });
  await page.goto(server.url + query);
  await page.waitForFunction(() => window.burrow && burrow.firstFrameAt !== null, null, { timeout: 120000 });
  const first = await page.evaluate(() => burrow.firstFrameAt);
  let interactive = null;
  if (query === '') {
    const { frames } = JSON.parse(readFileSync(path.join(root, 'content/input/menu_play.json')));
    const play = scriptPointToCss(frames[0].drag.from);
    await page.evaluate(() => { window.levelAt = null; });
    await page.touchscreen.tap(play.x, play.y);
    await page.waitForFunction(() => {
      if (burrow.report().scene !== 'Gameplay') return false;
      window.levelAt = window.levelAt || performance.now();
      return true;
    }, null, { timeout: 120000, polling: 'raf' });
    interactive = await page.evaluate(() => window.levelAt);
  }
  await context.close();
  return { first, interactive };
}

for (const rate of [1, 4]) {
  for (const [what, query] of [['menu', ''], ['level 1', '?scene=Gameplay']]) {
    const firsts = [], interactives = [];
    for (let i = 0; i < runs; i++) {
      const t = await firstFrame(query, rate);
      firsts.push(t.first);
      if (t.interactive !== null) interactives.push(t.interactive);
    }
    console.log(`first frame of the ${what} at ${rate}x CPU throttling: median ${median(firsts).toFixed(0)} ms of ${runs}`);
    if (interactives.length) {
      console.log(`menu tapped at once, level 1 on screen, at ${rate}x: median ${median(interactives).toFixed(0)} ms from navigation`);
    }
  }
}

// Main-thread time of each frame (the game's whole frame: events, physics, digging, drawing
// calls) and the interval between frames, while a finger digs level 1's winning trench.
{
  const context = await browser.newContext(phone540);
  const page = await open(context, server.url, '?scene=Gameplay');
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  await page.evaluate(() => {
    window.heapPeak = 0;
    setInterval(() => { window.heapPeak = Math.max(window.heapPeak, performance.memory.usedJSHeapSize); }, 50);
    window.frameWork = [];
    window.frameStarts = [];
    let start = 0;
    Module.preMainLoop = () => { start = performance.now(); window.frameStarts.push(start); };
    Module.postMainLoop = () => { window.frameWork.push(performance.now() - start); };
  });
  await waitForReport(page, (r) => r.frames >= 30);
  await page.evaluate(() => { window.frameWork.length = 0; window.frameStarts.length = 0; });
  const { frames } = JSON.parse(readFileSync(path.join(root, 'content/input/level1_win.json')));
  const { from, to } = frames[0].drag;
  await touchDrag(page, scriptPointToCss(from), scriptPointToCss(to), 30);
  const work = await page.evaluate(() => window.frameWork.slice());
  const starts = await page.evaluate(() => window.frameStarts.slice());
  const gaps = starts.slice(1).map((t, i) => t - starts[i]);
  console.log(`while digging: main-thread work per frame median ${median(work).toFixed(2)} ms, ` +
    `90th percentile ${[...work].sort((a, b) => a - b)[Math.floor(work.length * 0.9)].toFixed(2)} ms; ` +
    `frame interval median ${median(gaps).toFixed(1)} ms over ${work.length} frames`);
  await waitForReport(page, (r) => r.Outcome !== 'Playing');
  const metrics = Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  const heap = await page.evaluate(() => ({ peak: window.heapPeak, wasm: Module.HEAP8.length }));
  console.log(`JS heap: peak ${kb(heap.peak)} used while digging and winning (sampled every 50 ms), ` +
    `${kb(metrics.JSHeapUsedSize)} used of ${kb(metrics.JSHeapTotalSize)} after; wasm memory ${kb(heap.wasm)}`);
  console.log(`level 1 by touch: ${(await report(page)).Outcome}`);
  await context.close();
}

// Screenshots of the menu and level 1, upright and sideways.
for (const [width, height] of [[390, 844], [844, 390]]) {
  const context = await browser.newContext({ ...phone, viewport: { width, height } });
  for (const [name, query] of [['menu', ''], ['level1', '?scene=Gameplay']]) {
    const page = await open(context, server.url, query);
    await waitForReport(page, (r) => r.frames >= 60);
    const file = path.join(screens, `web_${name}_${width}x${height}.png`);
    await page.screenshot({ path: file });
    console.log(`screenshot: ${path.relative(root, file)}`);
    await page.close();
  }
  await context.close();
}

await browser.close();
server.stop();
