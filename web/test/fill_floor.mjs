// What drawing costs in this Chromium: the bare page (build/web/floor/) drawing given fills, and
// the game's busy duel, each in a fresh profile at the phone's metrics, interleaved round by round.
//   node --experimental-websocket web/test/fill_floor.mjs build/web ROUNDS CASE...
// A CASE is the bare page's address options ("fill=1&kind=flat"; "" for the floor itself) or
// "game" (the busy duel; "game:ARGS" adds the game's own arguments, space separated;
// "game/DIR" plays the build in DIR under the served folder, another build to compare with).
// Prints per case min / median / max over the rounds of the rAF interval's p99 and mean (ms).
import os from 'node:os';
import path from 'node:path';
import { Browser, sleep } from './cdp.mjs';
import { METRICS, gameUrl } from './game.mjs';
import { serve } from '../serve.mjs';

const dir = path.resolve(process.argv[2] || 'build/web');
const rounds = Number(process.argv[3] || 3);
const cases = process.argv.slice(4);
if (!cases.length) cases.push('', 'fill=1');
const m = METRICS.phone;
const seconds = Number(process.env.FILL_SECONDS || 6);

const stats = (v) => {
  const s = [...v].sort((a, b) => a - b);
  const med = s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
  return `${s[0].toFixed(1)} / ${med.toFixed(1)} / ${s[s.length - 1].toFixed(1)}`;
};
const p99 = (v) => {
  const s = [...v].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(0.99 * s.length))];
};

async function run(base, c) {
  const b = await Browser.launch();
  try {
    const page = await b.newPage();
    await page.emulate(m);
    if (c.startsWith('game')) {
      const extra = c.includes(':') ? c.slice(c.indexOf(':') + 1).split(' ').filter(Boolean) : [];
      const sub = /^game\/([^:]+)/.exec(c);
      await page.goto(gameUrl(base + (sub ? sub[1] + '/' : ''), ['--scene', 'gameplay-2players', '--autoplay', ...extra]) + '&nosw');
      await page.waitFor(/first frame with every picture shown at/, 90000);
      await sleep(3000);
    } else {
      await page.goto(base + 'floor/?' + c);
      await page.waitFor(/first frame shown at/, 30000);
      await sleep(1000);
    }
    const iv = await page.eval(`new Promise((done) => {
      const t = []; const end = performance.now() + ${seconds * 1000};
      const step = (now) => { t.push(now); if (now < end) requestAnimationFrame(step); else done(t.slice(1).map((x, i) => x - t[i])); };
      requestAnimationFrame(step);
    })`);
    return { p99: p99(iv), mean: iv.reduce((a, x) => a + x, 0) / iv.length };
  } finally {
    await b.close();
  }
}

const server = await serve(dir, 0);
const base = `http://127.0.0.1:${server.address().port}/`;
const R = cases.map(() => []);
const loads = [];
await run(base, ''); // the disk cache and the browser warm up
for (let i = 0; i < rounds; ++i) {
  for (let k = 0; k < cases.length; ++k) R[k].push(await run(base, cases[k]));
  loads.push(os.loadavg()[0]);
  process.stderr.write(`round ${i + 1}/${rounds} done (load ${loads.at(-1).toFixed(1)})\n`);
}
server.close();
console.log(`${m.width}x${m.height} CSS px at ratio ${m.ratio}, ${rounds} rounds, ${seconds} s each, load ${stats(loads)}`);
console.log(`${'case'.padEnd(44)} ${'p99 (ms) min / med / max'.padEnd(26)} mean interval (ms)`);
for (let k = 0; k < cases.length; ++k)
  console.log(`${(cases[k] || '(floor)').padEnd(44)} ${stats(R[k].map((x) => x.p99)).padEnd(26)} ${stats(R[k].map((x) => x.mean))}`);
