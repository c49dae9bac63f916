// Browser test of the first tutorial on a phone, from a fresh page (no stored data): four
// prepared boards, each taking its piece at one cell, then the pause button and the menu
// button, which ends the tutorial in the menu.
// usage: node tutorial.mjs URL [SCREENSHOT.png]
import { launchPhone, readState, waitState, Checks, fingerDrag, bufferToCss, gameUrl, closePage } from './browser.mjs';

const [url, shot = new URL('../../build-web/tutorial.png', import.meta.url).pathname] = process.argv.slice(2);
if (!url) { console.error('usage: node tutorial.mjs URL [SCREENSHOT.png]'); process.exit(2); }

const checks = new Checks();
const { browser, context, page, problems } = await launchPhone();

try {
  await page.goto(gameUrl(url, 'mode=11&seed=3'));
  const css = await bufferToCss(page);
  const cdp = await context.newCDPSession(page);
  const touch = (type, touchPoints) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
  const tap = async (p) => {
    await touch('touchStart', [{ x: p[0], y: p[1], id: 1 }]);
    await page.waitForTimeout(80);
    await touch('touchEnd', []);
  };

  for (let step = 0; step < 4; step++) {
    const state = await waitState(page, `tutorial board ${step}`,
      (s) => s.scene === 'GamePlay' && s.tutorial && s.tutorial.help[0] === step && s.tray && s.tray.length === 1 &&
        s.tray[0].drop && s.tutorial.hand, 15000);
    if (step === 0) {
      checks.equal([state.mode, state.tutorial.running], [8, true], 'a first start runs the Classic 8X8 tutorial');
    }
    await page.waitForTimeout(700);  // the tray has slid in
    const ready = await readState(page);
    const piece = ready.tray[0];
    await fingerDrag(page, cdp, css(piece.screen), css(piece.drop));
    const after = await waitState(page, `the drop of step ${step}`, (s) => s.tutorial.help[0] === step + 1, 5000)
      .catch(() => null);
    checks.ok(after !== null, `step ${step}: the piece taken at the step's cell`);
    if (!after) break;
    checks.equal(after.score, 0, `step ${step}: no points in the tutorial`);
  }

  const dealt = await waitState(page, 'the game under the overlay',
    (s) => s.tutorial.help[0] === 4 && s.tray.length === 3 && s.tutorial.hand, 8000);
  checks.ok(dealt.tutorial.pause, 'the pause button is reported');
  await tap(css(dealt.tutorial.pause));
  const paused = await waitState(page, 'the pause menu with the hand at its menu button',
    (s) => s.tutorial.help[0] === 5 && s.tutorial.hand, 5000);
  await page.waitForTimeout(300);
  await page.screenshot({ path: shot });
  console.log(`screenshot: ${shot}`);
  await tap(css(paused.tutorial.menu));
  await waitState(page, 'the menu', (s) => s.scene === 'Menu', 8000);
  checks.ok(true, 'the menu button ended the tutorial in the menu');

  // The next visit (still asking for Bomb Mode) plays it, with Bomb Mode's own tutorial and
  // the first one finished.
  await page.reload();
  const next = await waitState(page, 'the next start',
    (s) => s.scene === 'GamePlay' && s.tutorial && s.tray && s.tray.length === 1 && s.tutorial.hand, 15000);
  checks.equal([next.mode, next.tutorial.help[0], next.tutorial.help[2], next.tutorial.text],
    [11, 6, 0, 'Destroy the BOMB before \n its counter reaches ZERO'],
    'the next start runs Bomb Mode with its own tutorial');
} catch (e) {
  checks.ok(false, 'tutorial run finished', e.stack || String(e));
} finally {
  await closePage(checks, browser, problems);
}
process.exit(checks.finish());
