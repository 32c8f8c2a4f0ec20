// The browser build against its floor, in the same Chromium, interleaved round by round: a bare
// SDL2 page that opens a canvas and presents (build/web/floor/) and the game's page, each in a
// fresh profile at the phone's metrics (780x360 at pixel ratio 3).
//   node --experimental-websocket web/test/measure.mjs build/web [rounds=5] [desktop build=build/release]
// Prints min/median/max of each figure and its ratio:
//   first frame           game's first frame / the floor's (from the page's time origin)
//   pictures shown        the game's first frame with every picture, seconds after the time origin
//   frame p99             p99 of the frame interval during a busy match (two computer archers)
//                         / the floor's p99 present interval at the same size
//   download              every file the first visit fetched, as served (compressed), in MB
//   memory                the wasm heap at its peak (after the busy match) / the desktop build's
//                         peak resident memory above its own floor's, at the same size
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { Browser, sleep } from './cdp.mjs';
import { METRICS, gameUrl } from './game.mjs';
import { serve } from '../serve.mjs';

const dir = path.resolve(process.argv[2] || 'build/web');
const rounds = Number(process.argv[3] || 5);
const desktop = path.resolve(process.argv[4] || 'build/release');
const m = METRICS.phone;

const stats = (v) => {
  const s = [...v].sort((a, b) => a - b);
  const med = s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
  return { min: s[0], med, max: s[s.length - 1] };
};
const fmt = (x, d = 3) => (Number.isFinite(x) ? x.toFixed(d) : String(x));
const line = (name, v, unit = '', d = 3) => {
  const s = stats(v);
  console.log(`${name.padEnd(34)} min ${fmt(s.min, d)}${unit}  median ${fmt(s.med, d)}${unit}  max ${fmt(s.max, d)}${unit}  (n=${v.length})`);
  return s;
};
const p99 = (v) => {
  const s = [...v].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(0.99 * s.length))];
};

// Frame intervals from the page's own requestAnimationFrame, over ms milliseconds.
async function frameIntervals(page, ms) {
  return page.eval(`new Promise((done) => {
    const t = []; const end = performance.now() + ${ms};
    const step = (now) => { t.push(now); if (now < end) requestAnimationFrame(step); else done(t.slice(1).map((x, i) => x - t[i])); };
    requestAnimationFrame(step);
  })`);
}

async function downloadBytes(page) {
  return page.eval(`(() => {
    const all = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
    return all.reduce((n, e) => n + (e.encodedBodySize || 0) + 300, 0);
  })()`);
}

const shownAt = (text) => Number(/shown at ([0-9.]+) s/.exec(text)[1]) * 1000;

async function floorRound(base) {
  const b = await Browser.launch();
  try {
    const page = await b.newPage();
    await page.emulate(m);
    await page.goto(base + 'floor/');
    const line1 = await page.waitFor(/first frame shown at/, 30000);
    const origin = await page.eval('performance.timeOrigin');
    await sleep(1000);
    const iv = await frameIntervals(page, 8000);
    const heap = await page.eval('Module.HEAP8.buffer.byteLength');
    return { first: shownAt(line1) - origin, p99: p99(iv), heap };
  } finally {
    await b.close();
  }
}

async function gameRound(base) {
  const b = await Browser.launch();
  try {
    const page = await b.newPage();
    await page.emulate(m);
    await page.goto(gameUrl(base) + '&nosw');
    const l1 = await page.waitFor(/engine: first frame shown at/, 60000);
    const l2 = await page.waitFor(/first frame with every picture shown at/, 90000);
    const origin = await page.eval('performance.timeOrigin');
    const bytes = await downloadBytes(page);
    await page.goto(gameUrl(base, ['--scene', 'gameplay-2players', '--autoplay']) + '&nosw');
    await page.waitFor(/first frame with every picture shown at/, 90000);
    await sleep(3000);
    const iv = await frameIntervals(page, 8000);
    const heap = await page.eval('Module.HEAP8.buffer.byteLength');
    return { first: shownAt(l1) - origin, pictures: shownAt(l2) - origin, p99: p99(iv), bytes, heap };
  } finally {
    await b.close();
  }
}

// The desktop build's peak resident memory above its floor's (bare_window), at the phone's size.
function desktopExcessKiB() {
  const floor = path.resolve(dir, '..', 'web-measure', 'bare_window');
  if (!fs.existsSync(floor)) {
    fs.mkdirSync(path.dirname(floor), { recursive: true });
    const flags = spawnSync('pkg-config', ['--cflags', '--libs', 'sdl2'], { encoding: 'utf8' }).stdout.trim().split(/\s+/);
    const r = spawnSync('c++', ['-O2', path.resolve(dir, '../../bench/floor/bare_window.cpp'), ...flags, '-o', floor], { encoding: 'utf8' });
    if (r.status !== 0) throw new Error('bare_window: ' + r.stderr);
  }
  const run = (args) => {
    const r = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 2340x1080x24', ...args],
      { encoding: 'utf8', env: { ...process.env, SDL_AUDIODRIVER: 'dummy' }, timeout: 120000 });
    const out = (r.stdout || '') + (r.stderr || '');
    const all = [...out.matchAll(/peak resident (\d+) KiB/g)].map((x) => Number(x[1]));
    return all.length ? Math.max(...all) : NaN;
  };
  const data = fs.mkdtempSync('/tmp/nockout-measure-');
  const game = run([path.join(desktop, 'nockout'), '--frames', '1', '--verbose', '--size', '2340x1080', '--data-dir', data]);
  const bare = run([floor, '2340x1080']);
  fs.rmSync(data, { recursive: true, force: true });
  return game - bare;
}

const server = await serve(dir, 0);
const base = `http://127.0.0.1:${server.address().port}/`;
const F = [];
const G = [];
const D = [];
await floorRound(base); // the disk cache and the browser warm up
for (let i = 0; i < rounds; ++i) {
  F.push(await floorRound(base));
  G.push(await gameRound(base));
  if (fs.existsSync(path.join(desktop, 'nockout'))) D.push(desktopExcessKiB());
  process.stderr.write(`round ${i + 1}/${rounds} done\n`);
}
server.close();

console.log(`Chromium headless (SwiftShader WebGL), ${m.width}x${m.height} CSS px at ratio ${m.ratio}, ${rounds} rounds interleaved`);
line('floor first frame (ms)', F.map((x) => x.first), '', 0);
line('game first frame (ms)', G.map((x) => x.first), '', 0);
line('first frame ratio (game/floor)', G.map((x, i) => x.first / F[i].first));
line('every picture shown (s)', G.map((x) => x.pictures / 1000), ' s');
line('floor p99 present interval (ms)', F.map((x) => x.p99), '', 2);
line('busy match p99 frame (ms)', G.map((x) => x.p99), '', 2);
line('frame p99 ratio (game/floor)', G.map((x, i) => x.p99 / F[i].p99));
line('download as served (MB)', G.map((x) => x.bytes / 1e6), ' MB');
line('wasm heap peak (MB)', G.map((x) => x.heap / 1048576), ' MB', 1);
if (D.length) {
  line('desktop RSS excess over floor (MB)', D.map((x) => x / 1024), ' MB', 1);
  line('memory ratio (wasm heap/desktop excess)', G.map((x, i) => (x.heap / 1024) / D[i]));
}
