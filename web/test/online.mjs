// The online duel between a browser and the desktop game: a relay on loopback, the desktop game
// (no window, played by the computer) creates the room, the page joins it by its code (played by
// the computer too). Both must print the same result line and the same hash for the match.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

// A program whose output lines can be waited for.
function start(bin, args) {
  const proc = spawn(bin, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  const lines = [];
  const waiters = [];
  let tail = '';
  const take = (chunk) => {
    tail += chunk;
    let nl;
    while ((nl = tail.indexOf('\n')) >= 0) {
      const line = tail.slice(0, nl);
      tail = tail.slice(nl + 1);
      lines.push(line);
      if (process.env.NOCKOUT_WEB_VERBOSE) console.log(`  ${path.basename(bin)}> ${line}`);
      for (const w of waiters.slice()) {
        const m = w.re.exec(line);
        if (m) {
          waiters.splice(waiters.indexOf(w), 1);
          w.resolve(m);
        }
      }
    }
  };
  proc.stdout.on('data', take);
  proc.stderr.on('data', take);
  return {
    proc,
    lines,
    waitFor(re, timeoutMs) {
      for (const line of lines) {
        const m = re.exec(line);
        if (m) return Promise.resolve(m);
      }
      return new Promise((resolve, reject) => {
        const w = { re, resolve };
        waiters.push(w);
        setTimeout(() => {
          if (!waiters.includes(w)) return;
          waiters.splice(waiters.indexOf(w), 1);
          reject(new Error(`${path.basename(bin)} printed no line like ${re} in ${timeoutMs} ms; last lines:\n    ` +
            lines.slice(-12).join('\n    ')));
        }, timeoutMs);
      });
    },
    stop() {
      if (proc.exitCode === null) proc.kill('SIGTERM');
    },
  };
}

// `release` holds the desktop game and the relay (scripts/web builds both).
export function onlineTests(test, { release, metrics, withPage, gameUrl, base, shots, check }) {
  const game = path.join(release, 'nockout');
  const relayBin = path.join(release, 'nockout-relay');

  test('phone: a browser and a desktop game duel online through the relay and end the match in step', async () => {
    check(fs.existsSync(game) && fs.existsSync(relayBin), `no desktop game or relay in ${release} (scripts/web build makes them)`);
    const data = fs.mkdtempSync(path.join(os.tmpdir(), 'nockout-online-'));
    const relay = start(relayBin, ['--port', '0']);
    let desktop;
    try {
      const url = (await relay.waitFor(/relay: listening on (\S+)/, 10000))[1];
      desktop = start(game, ['--headless', '--autoplay', '--online', 'create', '--relay', url, '--matches', '1',
        '--data-dir', data, '--seed', '7']);
      const code = (await desktop.waitFor(/^room: ([A-Z2-9]{6})$/, 30000))[1];
      // The page at the phone's size in CSS pixels at ratio 1: software WebGL paints a 2340x1080
      // canvas slowly here, and the lockstep waits for the slower side.
      const m = { ...metrics.phone, ratio: 1 };
      await withPage(m, async (page) => {
        await page.goto(gameUrl(base(), ['--online', code, '--relay', url, '--autoplay', '--matches', '1']));
        // The lobby joins by itself and both START; the duel is under way once an arrow flies.
        await page.waitFor(/bow: team \d+ looses/, 120000);
        await page.screenshot(path.join(shots, 'phone-online-match.png'));
        const browserHash = (await page.waitFor(/^match 1 hash: [0-9a-f]{8}$/, 600000)).split(' ').pop();
        await page.screenshot(path.join(shots, 'phone-online-result.png'));
        const desktopHash = (await desktop.waitFor(/^match 1 hash: ([0-9a-f]{8})$/, 60000))[1];
        const browserLine = await page.waitFor(/^match 1\/1: /, 1000);
        const desktopLine = (await desktop.waitFor(/^(match 1\/1: .*)$/, 1000))[1];
        check(browserHash === desktopHash, `the browser ended with hash ${browserHash}, the desktop with ${desktopHash}`);
        check(browserLine === desktopLine, `the browser's result "${browserLine}", the desktop's "${desktopLine}"`);
      });
    } finally {
      if (desktop) desktop.stop();
      relay.stop();
      fs.rmSync(data, { recursive: true, force: true });
    }
  });
}
