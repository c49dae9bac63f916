// Browser test of Rotate Mode on a phone: a seeded game is played with a finger until the
// stars it collects make a charge, then the rotate button is pressed and a piece is turned.
// usage: node rotate.mjs URL [SCREENSHOT.png]
import { launchPhone, readState, waitState, Checks, fingerDrag, bufferToCss, gameUrl, closePage } from './browser.mjs';

const [url, shot = new URL('../../build-web/rotate.png', import.meta.url).pathname] = process.argv.slice(2);
if (!url) { console.error('usage: node rotate.mjs URL [SCREENSHOT.png]'); process.exit(2); }

const checks = new Checks();
const { browser, context, page, problems } = await launchPhone();

try {
  await page.goto(gameUrl(url, 'skip-tutorials=1&mode=12&seed=2'));
  await waitState(page, 'the game to deal its pieces',
    (s) => s.scene === 'GamePlay' && Array.isArray(s.tray) && s.tray.length === 3 && s.rotate);
  await page.waitForTimeout(1200);
  const started = await readState(page);
  checks.equal([started.mode, started.rotate.charges, started.rotate.load], [12, 0, 0],
    'Rotate Mode starts with no charge and an empty gauge');

  const css = await bufferToCss(page);
  const cdp = await context.newCDPSession(page);
  const touch = (type, touchPoints) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
  const tap = async (p) => {
    await touch('touchStart', [{ x: p[0], y: p[1], id: 1 }]);
    await page.waitForTimeout(80);
    await touch('touchEnd', []);
  };

  // Play the first piece that fits at its first place until a charge is earned.
  let state = started;
  let moves = 0;
  let sawStars = false;
  for (; moves < 80 && state.rotate.charges < 1 && !state.gameOver; moves++) {
    const piece = state.tray.find((p) => p.drop);
    if (!piece) break;
    const before = state.filled + state.score;
    await fingerDrag(page, cdp, css(piece.screen), css(piece.drop));
    state = await waitState(page, 'the piece to land', (s) => s.filled + s.score !== before, 5000);
    sawStars ||= state.rotate.stars > 0;
    await page.waitForTimeout(1500);  // collected stars fly to the button
    state = await readState(page);
  }
  checks.ok(sawStars, 'star-carrying pieces left stars on the board');
  if (checks.ok(state.rotate.charges >= 1, `six collected stars made a charge (after ${moves} moves)`,
    JSON.stringify(state.rotate))) {
    // Press the button: every tray piece becomes turnable; tap one: it turns and the charge is used.
    const charges = state.rotate.charges;
    await tap(css(state.rotate.button));
    const armed = await waitState(page, 'the tray to be armed', (s) => s.tray.every((p) => p.armed), 3000)
      .catch((e) => { checks.ok(false, 'the press armed the tray', e.message); return null; });
    if (armed) {
      checks.ok(true, 'the press armed the tray');
      const piece = armed.tray[0];
      await tap(css(piece.screen));
      const turned = await waitState(page, 'the piece to turn',
        (s) => s.tray.some((p) => p.slot === piece.slot && p.turn === (piece.turn + 90) % 450), 3000)
        .catch((e) => { checks.ok(false, 'the tapped piece turned a quarter', e.message); return null; });
      if (turned) {
        checks.ok(true, 'the tapped piece turned a quarter');
        checks.equal(turned.rotate.charges, charges - 1, 'the turn used one charge');
      }
    }
  }
  await page.waitForTimeout(600);
  await page.screenshot({ path: shot });
  console.log(`screenshot: ${shot}`);
} catch (e) {
  checks.ok(false, 'rotate run finished', e.stack || String(e));
} finally {
  await closePage(checks, browser, problems);
}
process.exit(checks.finish());
