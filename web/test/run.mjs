// The browser tests: the built page in headless Chromium at a phone's and a tablet's metrics,
// played with real touch points. Screenshots go to build/web-test/. Ends with "N passed, M failed".
//   node --experimental-websocket web/test/run.mjs build/web [name filter]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { Browser, sleep } from './cdp.mjs';
import { METRICS, PLACES, gameUrl, waitReady, readStore, until, idbStoreFile } from './game.mjs';
import { serve } from '../serve.mjs';

const dir = path.resolve(process.argv[2] || 'build/web');
const filter = process.argv[3] ? new RegExp(process.argv[3]) : null;
const shots = path.resolve(dir, '..', 'web-test');
fs.mkdirSync(shots, { recursive: true });

const tests = [];
const test = (name, fn) => tests.push({ name, fn });

function check(cond, what) {
  if (!cond) throw new Error(what);
}

let base;

// A fresh browser profile (no store, no offline copy) with one page at the given metrics.
async function freshPage(m, profileDir) {
  const browser = await Browser.launch(profileDir);
  const page = await browser.newPage();
  await page.emulate(m);
  return { browser, page };
}

async function withPage(m, fn, profileDir) {
  const { browser, page } = await freshPage(m, profileDir);
  try {
    return await fn(page, browser);
  } catch (e) {
    try {
      await page.screenshot(path.join(shots, `failed-${m.name}-${Date.now()}.png`));
    } catch {
      // the page may be gone
    }
    throw e;
  } finally {
    await browser.close();
  }
}

async function coins(page) {
  const s = await readStore(page);
  return s ? Number(s.Coin || 0) : null;
}

for (const m of Object.values(METRICS)) {
  const at = PLACES[m.name];

  test(`${m.name}: the page loads to the menu, sharp at the device's pixel ratio`, () => withPage(m, async (page) => {
    await page.goto(gameUrl(base));
    await waitReady(page);
    await sleep(1500);
    const size = await page.eval(`({ w: document.getElementById('canvas').width, h: document.getElementById('canvas').height,
      cw: innerWidth, ch: innerHeight, dpr: devicePixelRatio })`);
    check(size.cw === m.width && size.ch === m.height, `page is ${size.cw}x${size.ch} CSS px`);
    check(size.w === m.width * m.ratio && size.h === m.height * m.ratio,
      `canvas backing store ${size.w}x${size.h}, expected ${m.width * m.ratio}x${m.height * m.ratio}`);
    check(page.errors.length === 0, 'page errors: ' + page.errors.join('; '));
    await page.screenshot(path.join(shots, `${m.name}-menu.png`));
  }));

  test(`${m.name}: taps claim the daily reward and open campaign 1-1`, () => withPage(m, async (page) => {
    await page.goto(gameUrl(base));
    await waitReady(page);
    await sleep(1500);
    const before = await coins(page);
    await page.tap(...at.claim);
    const after = await until(async () => { const c = await coins(page); return c > (before || 0) ? c : 0; },
      10000, 'coins after the claim');
    check(after - (before || 0) === 500, `the day-1 claim gave ${after - (before || 0)} coins`);
    await sleep(1500);
    await page.screenshot(path.join(shots, `${m.name}-claimed.png`));
    await page.tap(...at.campaign);
    await sleep(2000);
    await page.screenshot(path.join(shots, `${m.name}-map.png`));
    const energy = Number((await readStore(page)).Energy ?? 60);
    await page.tap(...at.level1);
    // Starting a level spends energy; the match scene follows.
    await until(async () => { const s = await readStore(page); return s && Number(s.Energy ?? 60) < energy; }, 10000,
      'energy spent on starting level 1-1');
    await sleep(3000);
    await page.screenshot(path.join(shots, `${m.name}-match.png`));
  }));
}

let passed = 0;
let failed = 0;
const server = await serve(dir, 0);
base = `http://127.0.0.1:${server.address().port}/`;
for (const t of tests) {
  if (filter && !filter.test(t.name)) continue;
  const t0 = Date.now();
  try {
    await t.fn();
    passed++;
    console.log(`ok    ${t.name} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
  } catch (e) {
    failed++;
    console.log(`FAIL  ${t.name} (${((Date.now() - t0) / 1000).toFixed(1)} s)\n      ${String(e.stack || e).split('\n').join('\n      ')}`);
  }
}
server.close();
console.log(`screenshots: ${shots}`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
