// The browser tests of the web build: headless Chromium in phone touch contexts against the page
// served by scripts/serve-web. Ends with an "N passed, N failed" line; exits 1 when any failed.
//   node tests/web/run.mjs [--dir build/web/app] [--native build/debug/app/burrow]
//                          [--content content] [NAME...]
// NAMEs pick tests by a part of their name. Without --native the native comparison is skipped.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import assert from 'node:assert/strict';
import {
  root, serve, launch, phone, phone540, open, report, waitForReport, touchDrag, mouseDrag,
  scriptPointToCss,
  pixelCounts, takeOptions,
} from './browser.mjs';
import { compareLevels } from './parity.mjs';

const argv = process.argv.slice(2);
const option = takeOptions(argv);
const dir = path.resolve(option('--dir', path.join(root, 'build/web/app')));
const native = option('--native', null);
// The content the native program reads: the one the web build preloaded.
const content = path.resolve(option('--content', path.join(root, 'content')));
const only = argv;

// The colours of level 1's player ball and enemy as drawn (lit, so a tolerance applies).
const level1Colours = { ball: [250, 222, 60], enemy: [255, 110, 185] };

const tests = [
  ['the page loads and draws the level at a phone size', async ({ browser, url }) => {
    const context = await browser.newContext(phone);
    const page = await open(context, url, '?scene=Gameplay');
    await waitForReport(page, (r) => r.frames >= 10);
    const canvas = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
    // 390 x 844 CSS pixels at 3x, drawn at the capped ratio of 2.
    assert.deepEqual(canvas, [780, 1688]);
    const seen = await pixelCounts(page, level1Colours);
    assert.ok(seen.distinct > 200, `only ${seen.distinct} colours: the canvas is blank`);
    assert.ok(seen.near.ball > 500 && seen.near.enemy > 500, JSON.stringify(seen.near));
    await context.close();
  }],

  ['a touch drag wins level 1, and so does a mouse drag on a desktop', async ({ browser, url }) => {
    // The drag of the level's winning script, made in real time by a finger, then by the mouse.
    const { frames } = JSON.parse(readFileSync(path.join(content, 'input/level1_win.json')));
    const from = scriptPointToCss(frames[0].drag.from), to = scriptPointToCss(frames[0].drag.to);
    const desktop = { viewport: phone540.viewport, deviceScaleFactor: 1.5 };
    for (const [what, options, drag] of [
      ['touch', phone540, (page) => touchDrag(page, from, to, 30)],
      ['mouse', desktop, (page) => mouseDrag(page, from, to, 30)],
    ]) {
      const context = await browser.newContext(options);
      const page = await open(context, url, '?scene=Gameplay');
      assert.deepEqual(await page.evaluate(() => [Module.canvas.width, Module.canvas.height]), [540, 960]);
      // A finger must not also arrive as the browser's compatibility mouse events.
      await page.evaluate(() => {
        window.mouseEvents = 0;
        for (const type of ['mousedown', 'mousemove', 'mouseup'])
          Module.canvas.addEventListener(type, () => window.mouseEvents++);
      });
      await waitForReport(page, (r) => r.frames >= 30);
      await drag(page);
      const r = await waitForReport(page, (rep) => rep.Outcome !== 'Playing');
      assert.equal(r.Outcome, 'Complete', what);
      assert.equal(r.Eaten, r.Target, what);
      if (what === 'touch') assert.equal(await page.evaluate(() => window.mouseEvents), 0);
      await context.close();
    }
  }],

  ["the menu's Play, tapped by a finger, starts level 1", async ({ browser, url }) => {
    const context = await browser.newContext(phone540);
    const page = await open(context, url);
    assert.equal((await report(page)).scene, 'MainMenu');
    await waitForReport(page, (r) => r.frames >= 10);
    // Where the menu's own input script presses Play.
    const { frames } = JSON.parse(readFileSync(path.join(content, 'input/menu_play.json')));
    const play = scriptPointToCss(frames[0].drag.from);
    await page.touchscreen.tap(play.x, play.y);
    const r = await waitForReport(page, (rep) => rep.scene === 'Gameplay');
    assert.equal(r.LevelName, 'Level1');
    await context.close();
  }],

  ['preferences survive a reload and a tab closed mid-level', async ({ browser, url }) => {
    const context = await browser.newContext(phone);
    const first = await open(context, url, '?scene=Gameplay&pref=Recovery.Level=2&pref=Coins=75');
    await first.evaluate(() => burrow.persisted());
    await first.reload();
    await first.waitForFunction(() => window.burrow && burrow.firstFrameAt !== null);
    let r = await report(first);
    assert.equal(r.prefs['Recovery.Level'], 2);
    assert.equal(r.prefs.Coins, 75);
    // A level in play is closed without warning, then the game comes back in a new tab.
    const playing = await open(context, url, '?scene=Gameplay&pref=Coins=90');
    await waitForReport(playing, (rep) => rep.frames >= 20);
    await first.close();
    await playing.close();
    const back = await open(context, url, '?scene=Gameplay');
    r = await report(back);
    assert.equal(r.LevelName, 'Level3');
    assert.deepEqual([r.prefs['Recovery.Level'], r.prefs.Coins], [2, 90]);
    await context.close();
  }],

  ['the query string runs what the command line runs', async ({ browser, url }) => {
    const context = await browser.newContext(phone540);
    const cases = [
      // query, what the run must give
      ['?scene=Gameplay&pref=Recovery.Level=1', (r) => r.LevelName === 'Level2' && r.exitCode === 0],
      ['?headless&scene=Gameplay&pref=Recovery.Level=0&input=content/input/level1_win.json&frames=200&report=/tmp/r.json',
        (r) => r.Outcome === 'Complete' && r.frames === 200],
      ['?headless&scene=Gameplay&pref=Recovery.Level=0&input=content/input/level1_lose.json&frames=200&report=/tmp/r.json',
        (r) => r.Outcome === 'Failed'],
    ];
    for (const [query, check] of cases) {
      const page = await open(context, url, query);
      const headless = query.includes('headless');
      if (headless) await page.waitForFunction(() => burrow.exitCode !== null);
      const r = headless ? JSON.parse(await page.evaluate(() => burrow.readFile('/tmp/r.json'))) : await report(page);
      assert.ok(check(r), `${query}: ${JSON.stringify(r)}`);
      await page.close();
    }
    // An option the game does not know stops the run with its message on the page.
    const bad = await open(context, url, '?no-such-option');
    assert.equal(await bad.evaluate(() => burrow.exitCode), 2);
    assert.match(await bad.locator('#status').innerText(), /no-such-option/);
    await context.close();
  }],

  ['rotation keeps the field in view', async ({ browser, url }) => {
    const context = await browser.newContext(phone);
    const page = await open(context, url, '?scene=Gameplay');
    for (const [width, height] of [[844, 390], [390, 844]]) {
      await page.setViewportSize({ width, height });
      const frames = (await report(page)).frames;
      await waitForReport(page, `(r) => r.frames >= ${frames + 5}`);
      const canvas = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
      assert.deepEqual(canvas, [width * 2, height * 2], `${width} x ${height}`);
      const seen = await pixelCounts(page, level1Colours);
      assert.ok(seen.near.ball > 200 && seen.near.enemy > 200, `${width} x ${height}: ${JSON.stringify(seen.near)}`);
    }
    await context.close();
  }],

  ['sound starts after the first tap', async ({ browser, url }) => {
    const context = await browser.newContext(phone);
    const page = await open(context, url);
    await page.waitForFunction(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audio);
    // A phone's browser holds sound back until the player touches the page: hold it here too.
    await page.evaluate(() => Module.SDL2.audioContext.suspend());
    assert.equal(await page.evaluate(() => Module.SDL2.audioContext.state), 'suspended');
    await page.touchscreen.tap(195, 700);
    await page.waitForFunction(() => Module.SDL2.audioContext.state === 'running', null, { timeout: 5000 });
    // The game's mixer feeds the page's audio graph.
    assert.ok(await page.evaluate(() => !!Module.SDL2.audio.scriptProcessorNode));
    await context.close();
  }],

  ['native and web give the same report for the first five levels', async ({ browser, url }) => {
    if (!native) return 'skipped (no --native)';
    // scripts/test plays every level this way with tests/web/parity.mjs.
    const { problems, identical, count } = await compareLevels({ browser, url, native, content,
      names: ['Level1', 'Level2', 'Level3', 'Level4', 'Level5'] });
    assert.equal(problems.length, 0, problems.join('\n'));
    return `(physics state identical for ${identical} of ${count})`;
  }],
];

const server = await serve(dir);
const browser = await launch();
let passed = 0, failed = 0;
const started = Date.now();
for (const [name, run, timeout = 90000] of tests) {
  if (only.length && !only.some((o) => name.includes(o))) continue;
  const t0 = Date.now();
  try {
    const note = await Promise.race([
      run({ browser, url: server.url }),
      new Promise((_, reject) => setTimeout(() => reject(new Error(`timed out after ${timeout / 1000} s`)), timeout)),
    ]);
    passed++;
    console.log(`ok   ${name} (${((Date.now() - t0) / 1000).toFixed(1)} s)${note ? ` ${note}` : ''}`);
  } catch (e) {
    failed++;
    console.log(`FAIL ${name} (${((Date.now() - t0) / 1000).toFixed(1)} s)\n     ${e.message.split('\n').join('\n     ')}`);
  }
}
await browser.close();
server.stop();
console.log(`web tests: ${((Date.now() - started) / 1000).toFixed(1)} s`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
