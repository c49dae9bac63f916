// Browser smoke test of the web build on a phone: it starts, a tap fills a cell, the player
// survives a reload, and the page runs offline once loaded.
// usage: node smoke.mjs URL [SCREENSHOT.png]
import { launchPhone, readState, waitState, Checks } from './browser.mjs';

const [url, shot = new URL('../../build-web/smoke.png', import.meta.url).pathname] = process.argv.slice(2);
if (!url) { console.error('usage: node smoke.mjs URL [SCREENSHOT.png]'); process.exit(2); }

const checks = new Checks();
const { browser, context, page, problems } = await launchPhone();
try {
  await page.goto(url);
  const started = await waitState(page, 'the game to run 60 frames', (s) => s.frame > 60);
  checks.ok(true, `game runs (scene ${started.scene}, frame ${started.frame})`);

  // The canvas fills the phone screen at its pixel density.
  const canvas = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { w: c.width, h: c.height, cssW: c.clientWidth, cssH: c.clientHeight, dpr: devicePixelRatio };
  });
  checks.equal([canvas.w, canvas.h], [390 * 3, 844 * 3], 'drawing buffer is the CSS size times devicePixelRatio');

  for (const key of ['scene', 'frame', 'taps', 'filled', 'player', 'cellScreen'])
    checks.ok(key in started, `state has "${key}"`, JSON.stringify(started));
  checks.ok(typeof started.player === 'string' && started.player.length > 0, 'a player name was made', JSON.stringify(started.player));

  const cell = started.cellScreen;
  if (checks.ok(Array.isArray(cell) && cell.length === 2, 'state gives an empty cell on screen', JSON.stringify(cell))) {
    // cellScreen is in drawing-buffer pixels; touches are given in CSS pixels.
    const x = cell[0] / canvas.dpr, y = cell[1] / canvas.dpr;
    checks.ok(x >= 0 && x < 390 && y >= 0 && y < 844, `the cell (${x.toFixed(1)}, ${y.toFixed(1)} CSS px) is on screen`);
    await page.touchscreen.tap(x, y);
    const after = await waitState(page, 'the tap to reach the board', (s) => s.taps > started.taps, 5000)
      .catch((e) => { checks.ok(false, 'the tap reached the board', e.message); return null; });
    if (after) {
      checks.ok(after.taps > started.taps, `taps went up (${started.taps} -> ${after.taps})`);
      const filled = await waitState(page, 'the board to change', (s) => s.filled !== started.filled, 5000).catch(() => after);
      checks.ok(filled.filled !== started.filled, `filled cells changed (${started.filled} -> ${filled.filled})`);
    }
  }
  await page.waitForTimeout(300);
  await page.screenshot({ path: shot });
  console.log(`screenshot: ${shot}`);

  await page.reload();
  const reloaded = await waitState(page, 'the game to run again after the reload', (s) => s.frame > 60);
  checks.equal(reloaded.player, started.player, 'the player is the same after a reload');

  // Once loaded, the page and the game come from the offline copy when the network is gone.
  const controlled = await page.evaluate(async () => {
    if (!('serviceWorker' in navigator)) return false;
    await navigator.serviceWorker.ready;
    return !!navigator.serviceWorker.controller;
  });
  if (checks.ok(controlled, 'the page is kept for offline play')) {
    await context.setOffline(true);
    await page.reload();
    const offline = await waitState(page, 'the game to run offline', (s) => s.frame > 60);
    checks.equal(offline.player, started.player, 'offline, the game starts with the same player');
    await context.setOffline(false);
  }
} catch (e) {
  checks.ok(false, 'smoke run finished', e.stack || String(e));
} finally {
  for (const p of problems) console.log(`  ${p}`);
  checks.ok(problems.length === 0, 'no page errors or console errors');
  await browser.close();
}
process.exit(checks.finish());
