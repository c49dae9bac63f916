// Browser smoke test of the web build on a phone: it starts, a dragged piece lands and
// scores, hiding the page saves the game, and a reload brings back the same board, score and
// player; once loaded, the page runs offline.
// usage: node smoke.mjs URL [SCREENSHOT.png]
import { audioStats, launchPhone, readState, waitState, fingerDrag, bufferToCss, Checks, gameUrl, closePage } from './browser.mjs';

const [url, shot = new URL('../../build-web/smoke.png', import.meta.url).pathname] = process.argv.slice(2);
if (!url) { console.error('usage: node smoke.mjs URL [SCREENSHOT.png]'); process.exit(2); }

const checks = new Checks();
const { browser, context, page, problems } = await launchPhone();

// The page goes to the background, as when the phone's user switches apps.
async function hidePage() {
  await page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    Object.defineProperty(document, 'hidden', { value: true, configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
}

try {
  // A player who has been through the tutorials (they are not in the game yet).
  await page.goto(gameUrl(url, 'skip-tutorials=1&mode=8'));
  // The loading screen, then the play scene deals; a moment later the pieces rest in their slots.
  await waitState(page, 'the game to deal its pieces',
    (s) => s.scene === 'GamePlay' && Array.isArray(s.tray) && s.tray.length === 3);
  await page.waitForTimeout(1200);
  const started = await readState(page);
  checks.ok(true, `game runs (scene ${started.scene}, mode ${started.mode}, frame ${started.frame})`);

  const canvas = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { w: c.width, h: c.height, dpr: devicePixelRatio };
  });
  checks.equal([canvas.w, canvas.h, canvas.dpr], [390 * 2, 844 * 2, 3],
    'drawing buffer is the CSS size times 2 on a phone of devicePixelRatio 3');
  checks.ok(typeof started.player === 'string' && started.player.startsWith('Player'), 'a player name was made',
    JSON.stringify(started.player));
  checks.equal([started.score, started.filled], [0, 0], 'a fresh game: score 0, empty board');

  // Drag a piece onto the board with a finger.
  const piece = started.tray.find((p) => p.drop);
  const css = await bufferToCss(page);
  const cdp = await context.newCDPSession(page);
  await fingerDrag(page, cdp, css(piece.screen), css(piece.drop));
  const moved = await waitState(page, 'the piece to land', (s) => s.filled > 0, 5000)
    .catch((e) => { checks.ok(false, 'the piece landed', e.message); return null; });
  if (moved) {
    checks.ok(moved.score > 0 && moved.score === moved.filled, `the drop scored a point per square (${moved.score})`);
    checks.equal(moved.tray.length, 2, 'the dropped piece left the tray');
  }
  await page.waitForTimeout(800);
  // The drag's touches started the sound: the play scene's music comes out of the audio node,
  // and goes on while the page, still once the drop's effects end, sleeps between few frames.
  await page.waitForTimeout(2500);
  const sound0 = await audioStats(page), frame0 = (await readState(page)).frame, t0 = Date.now();
  await page.waitForTimeout(1500);
  const sound1 = await audioStats(page), frame1 = (await readState(page)).frame, took = (Date.now() - t0) / 1000;
  if (checks.ok(sound0 && sound1 && sound1.frames > 0 && sound1.state === 'running', 'the gesture started the audio output',
    JSON.stringify(sound1))) {
    const played = (sound1.frames - sound0.frames) / took;
    checks.ok(played > sound1.rate * 0.8 && played < sound1.rate * 1.2,
      `the output runs at its rate (${Math.round(played)} of ${sound1.rate} frames a second)`);
    checks.ok(sound1.loud - sound0.loud > 0.5 * (sound1.frames - sound0.frames),
      `music is heard (${sound1.loud - sound0.loud} of ${sound1.frames - sound0.frames} frames not silent)`);
    checks.ok(sound1.underruns - sound0.underruns <= 0.1 * (sound1.frames - sound0.frames),
      `the output never waits for the sleeping page (${sound1.underruns - sound0.underruns} frames missing)`);
    checks.ok((frame1 - frame0) / took < 30, `meanwhile the still page steps few frames (${((frame1 - frame0) / took).toFixed(1)} a second)`);
  }
  await page.screenshot({ path: shot });
  console.log(`screenshot: ${shot}`);

  // Hiding the page saves the game; the reload restores it.
  const before = await readState(page);
  await hidePage();
  await page.waitForTimeout(500);  // the data folder syncs to the browser's storage
  await page.reload();
  const reloaded = await waitState(page, 'the game to run again after the reload',
    (s) => s.frame > 60 && Array.isArray(s.tray) && s.filled > 0, 20000)
    .catch((e) => { checks.ok(false, 'the reload brought the game back', e.message); return null; });
  if (reloaded) {
    checks.equal(reloaded.board, before.board, 'the same board after a reload');
    checks.equal(reloaded.score, before.score, 'the same score after a reload');
    checks.equal(reloaded.tray.map((p) => p.id), before.tray.map((p) => p.id), 'the same pieces in the tray');
    checks.equal(reloaded.player, started.player, 'the player is the same after a reload');
  }

  // Once loaded, the page and the game come from the offline copy when the network is gone.
  const controlled = await page.evaluate(async () => {
    if (!('serviceWorker' in navigator)) return false;
    await navigator.serviceWorker.ready;
    return !!navigator.serviceWorker.controller;
  });
  if (checks.ok(controlled, 'the page is kept for offline play')) {
    await context.setOffline(true);
    const fromOffline = problems.length;
    await page.reload();
    const offline = await waitState(page, 'the game to run offline', (s) => s.frame > 60);
    checks.equal(offline.player, started.player, 'offline, the game starts with the same player');
    await context.setOffline(false);
    // The game's report to the leaderboard cannot get out while the page is offline: the
    // browser's line about that is expected, not a problem of the page.
    const leaderboard = process.env.PLORVANE_LEADERBOARD_URL;
    for (let i = problems.length - 1; i >= fromOffline; i--)
      if (leaderboard && problems[i].includes('net::ERR_INTERNET_DISCONNECTED') && problems[i].includes(leaderboard))
        problems.splice(i, 1);
  }
} catch (e) {
  checks.ok(false, 'smoke run finished', e.stack || String(e));
} finally {
  await closePage(checks, browser, problems);
}
process.exit(checks.finish());
