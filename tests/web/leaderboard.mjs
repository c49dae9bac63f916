// Browser test of the leaderboard on a phone against the real leaderboard server: the page
// reports to it at start, the pause panel's rank button opens the panel with the three tables,
// a tab switches, and a rename typed on the keyboard (through the hidden input that opens a
// phone's keyboard) arrives at the server as that name.
// usage: node leaderboard.mjs URL LEADERBOARD_URL [SCREENSHOT.png]
import { launchPhone, waitState, Checks, gameUrl, bufferToCss, closePage } from './browser.mjs';

const [url, lb, shot = new URL('../../build-web/leaderboard.png', import.meta.url).pathname] = process.argv.slice(2);
if (!url || !lb) { console.error('usage: node leaderboard.mjs URL LEADERBOARD_URL [SCREENSHOT.png]'); process.exit(2); }
process.env.PLORVANE_LEADERBOARD_URL = lb;

const checks = new Checks();
const { browser, page, problems } = await launchPhone();

// The all-time table of Classic 8X8 as the server holds it, asked for straight from here.
async function allTime() {
  const r = await fetch(`${lb}get_more_rank?ime=test&name_game=Zumbar2Kt0808&take=50&page=0&type=2`);
  return (await r.json()).players;
}
// A finger tap at a point of the game's state (drawing-buffer pixels).
let css = null;
async function tap(state, at) {
  if (!css) css = await bufferToCss(page);
  const [x, y] = css(at);
  await page.touchscreen.tap(x, y);
}

try {
  // Another player is on the board already.
  await fetch(`${lb}send_score?ime=other&name_game=Zumbar2Kt0808&score=4321&player_name=${encodeURIComponent('Ann Other')}&avt=0`);
  await page.goto(gameUrl(url, 'skip-tutorials=1&mode=8'));
  let s = await waitState(page, 'the game to deal its pieces',
    (x) => x.scene === 'GamePlay' && Array.isArray(x.tray) && x.tray.length === 3 && x.leaderboard);
  const player = s.player;
  await page.waitForTimeout(1500);
  let rows = await allTime();
  checks.ok(rows.some((r) => r.player_name === player), 'the page reported the player to the server at start',
    JSON.stringify(rows));

  // The back key (Escape) opens the pause panel; its rank button opens the leaderboard.
  await page.keyboard.press('Escape');
  s = await waitState(page, 'the pause panel', (x) => x.popup === 1, 5000);
  await tap(s, s.leaderboard.rankButtonAt);
  s = await waitState(page, 'the leaderboard to fill', (x) => x.leaderboard.frame && !x.leaderboard.loading, 10000)
    .catch((e) => { checks.ok(false, 'the leaderboard opened', e.message); return null; });
  if (s) {
    checks.equal(s.popup, 3, 'the leaderboard is the open pop-up');
    const known = Math.min(10, (await allTime()).length);  // a page is ten rows
    checks.equal(s.leaderboard.rows, known, `the day table's ${known} players`);
    checks.equal(s.leaderboard.ownName, player, 'the own line shows the player');
    checks.equal(s.leaderboard.notice, '', 'no notice');
    await page.waitForTimeout(500);
    await page.screenshot({ path: shot });
    console.log(`screenshot: ${shot}`);

    await tap(s, s.leaderboard.tabsAt[2]);
    s = await waitState(page, 'the all-time tab', (x) => x.leaderboard.tab === 2, 3000)
      .catch((e) => { checks.ok(false, 'the all-time tab', e.message); return null; });
    if (s) checks.equal(s.leaderboard.rows, known, 'the all-time tab shows its table');

    // Tapping the name field focuses the hidden input, so a phone's keyboard would open.
    await tap(s, s.leaderboard.fieldAt);
    s = await waitState(page, 'the field to take the typing', (x) => x.leaderboard.typing, 3000);
    const focused = await page.evaluate(() => document.activeElement && document.activeElement.id);
    checks.equal(focused, 'plorvane-text-input', 'the hidden input has the focus (the keyboard opens)');
    // A backspace and the next key right after it, within one frame, keep their order.
    const before = (await allTime()).length;
    const name = 'Zoë & Co =#1';
    await page.keyboard.type(name, { delay: 30 });
    await page.keyboard.press('Backspace');
    await page.keyboard.type('2');
    const typed = name.slice(0, -1) + '2';
    s = await waitState(page, 'the typed name', (x) => x.leaderboard.field === typed, 3000)
      .catch((e) => { checks.ok(false, 'the keys reached the field', e.message); return null; });
    await page.keyboard.press('Enter');
    s = await waitState(page, 'the tables under the new name',
      (x) => x.player === typed && x.leaderboard.frame && !x.leaderboard.loading && x.leaderboard.ownName === typed, 10000)
      .catch((e) => { checks.ok(false, 'the rename went through', e.message); return null; });
    if (s) {
      checks.ok(!s.leaderboard.typing, 'Enter ended the typing');
      const blurred = await page.evaluate(() => !document.activeElement || document.activeElement.id !== 'plorvane-text-input');
      checks.ok(blurred, 'the hidden input let the focus go (the keyboard closes)');
      rows = await allTime();
      checks.ok(rows.some((r) => r.player_name === typed) && rows.length === before,
        'the server knows the player by the new name (no new row)', JSON.stringify(rows));
      const kept = await page.evaluate(() => localStorage.getItem('plorvane.Zumbar2KtName'));
      checks.equal(kept, typed, 'the preferences keep the new name');
    }

    // The back key closes the panel; the pause panel is open again.
    await page.keyboard.press('Escape');
    s = await waitState(page, 'the panel to close', (x) => !x.leaderboard.frame && x.popup === 1, 3000)
      .catch((e) => { checks.ok(false, 'the back key closed the panel', e.message); return null; });
    if (s) checks.ok(true, 'the back key closed the panel');
  }
} catch (e) {
  checks.ok(false, 'leaderboard run finished', e.stack || String(e));
} finally {
  await closePage(checks, browser, problems);
}
process.exit(checks.finish());
