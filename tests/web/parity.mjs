// Native and web give the same report for every shipped level's winning script: each level of
// the Gameplay scene's list is played headless by the native program and in the page, and the
// reports are compared, the physics state bit for bit. Ends with an "N passed, N failed" line
// (one case per level); exits 1 when any failed.
//   node tests/web/parity.mjs --native build/debug/app/burrow [--dir build/web/app]
//                             [--content content] [LEVEL...]
import { execFile } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import assert from 'node:assert/strict';
import { root, serve, launch, phone540, open, takeOptions } from './browser.mjs';

// Each shipped level with a winning script, looked up by name in the level list of the Gameplay
// scene (so a reordered or longer list still pairs every level with its own script), with the
// frames to play: the script's last input and time to roll, eat and settle.
export function winningScripts(content) {
  const scene = JSON.parse(readFileSync(path.join(content, 'scenes/Gameplay.json'), 'utf8'));
  let levels = null;
  const walk = (o) => {
    for (const c of o.components || []) if (c.type === 'LevelController') levels = c.fields.levels;
    for (const child of o.children || []) walk(child);
  };
  scene.objects.forEach(walk);
  assert.ok(levels && levels.length, 'no level list in scenes/Gameplay.json');
  return levels.flatMap(({ asset }, level) => {
    const name = path.basename(asset);
    const script = `input/${name.toLowerCase()}_win.json`;
    if (!existsSync(path.join(content, script))) return [];
    const last = Math.max(0, ...JSON.parse(readFileSync(path.join(content, script), 'utf8')).frames
      .map((e) => (e.frame || 0) + (e.drag ? e.drag.frames || 1 : 1)));
    // A booster level is played with one of its booster, unlocked.
    const booster = name.match(/^(Sand|Shield|Magnet)Booster/);
    const prefs = booster ? [`${booster[1]}BoosterCount=1`, booster[1] === 'Sand' ? 'SandBooster=1' : `${booster[1]}=1`] : [];
    return [{ level, name, script, frames: last + 400, prefs }];
  });
}

// Plays the named levels (all with a winning script when names is empty) natively and in the
// page; resolves to { problems: [text], identical, count }.
export async function compareLevels({ browser, url, native, content, names = [], onLevel = () => {} }) {
  const scripts = winningScripts(content).filter(({ name }) => !names.length || names.includes(name));
  assert.ok(scripts.length, `no winning scripts for ${names.join(', ') || 'any level'}`);
  const scratch = mkdtempSync(path.join(os.tmpdir(), `burrow-web-${process.pid}-`));
  const problems = [];
  let identical = 0;
  const nativeRun = ({ level, script, frames, prefs }) => {
    const out = path.join(scratch, `native${level}.json`);
    return promisify(execFile)(native, ['--headless', '--content', content, '--scene', 'Gameplay',
      '--pref', `Recovery.Level=${level}`, ...prefs.flatMap((p) => ['--pref', p]),
      '--input', path.join(content, script), '--frames', String(frames),
      '--prefs', path.join(scratch, `prefs${level}.sqlite3`), '--report', out], { cwd: root })
      .then(() => JSON.parse(readFileSync(out, 'utf8')));
  };
  try {
    // The native runs go on beside the page's, one level ahead.
    let next = nativeRun(scripts[0]);
    next.catch(() => {});
    for (let i = 0; i < scripts.length; i++) {
      const { level, name, script, frames, prefs } = scripts[i];
      const nat = await next;
      if (i + 1 < scripts.length) (next = nativeRun(scripts[i + 1])).catch(() => {});
      // A fresh context, as the native run has a fresh preferences file.
      const context = await browser.newContext(phone540);
      const page = await open(context, url, `?headless&scene=Gameplay&pref=Recovery.Level=${level}` +
        prefs.map((p) => `&pref=${p}`).join('') + `&input=content/${script}&frames=${frames}&report=/tmp/r.json`);
      await page.waitForFunction(() => burrow.exitCode !== null, null, { timeout: 60000 });
      const web = JSON.parse(await page.evaluate(() => burrow.readFile('/tmp/r.json')));
      await context.close();
      // Everything a player sees, then the physics state bit for bit: the same bodies at the
      // same poses and speeds every 60th frame.
      const seen = (r) => Object.fromEntries(Object.entries(r).filter(([k]) => !k.startsWith('State')));
      let problem = null;
      try {
        assert.deepEqual(seen(web), seen(nat));
        assert.equal(web.Outcome, 'Complete');
      } catch (e) {
        problem = `${name} (${script}): ${e.message}`;
      }
      const same = web.StateHash === nat.StateHash && web.StateTrace === nat.StateTrace;
      if (!problem && same) identical++;
      if (!problem && !same) {
        const a = nat.StateTrace.split(' '), b = web.StateTrace.split(' ');
        const first = a.findIndex((h, k) => h !== b[k]);
        problem = `${name} (${script}): the physics state differs ` +
          (first < 0 ? 'at the end' : `from frame ${(first + 1) * 60}`);
      }
      if (problem) problems.push(problem);
      onLevel(name, problem, same);
    }
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
  return { problems, identical, count: scripts.length };
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const argv = process.argv.slice(2);
  const option = takeOptions(argv);
  const dir = path.resolve(option('--dir', path.join(root, 'build/web/app')));
  const native = option('--native', null);
  const content = path.resolve(option('--content', path.join(root, 'content')));
  if (!native) {
    console.error('parity: --native PROGRAM is required');
    process.exit(2);
  }
  const started = Date.now();
  const server = await serve(dir);
  const browser = await launch();
  let passed = 0, failed = 0;
  try {
    const { identical, count } = await compareLevels({
      browser, url: server.url, native, content, names: argv,
      onLevel: (name, problem) => {
        if (problem) failed++; else passed++;
        console.log(problem ? `FAIL ${problem.split('\n').join('\n     ')}` : `ok   ${name}`);
      },
    });
    console.log(`parity: physics state identical for ${identical} of ${count} levels in ` +
      `${((Date.now() - started) / 1000).toFixed(1)} s`);
  } finally {
    await browser.close();
    server.stop();
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}
