// Browser test of the adverts on a phone: with the page's advert placement API (our stand-in,
// placement_standin.js) a blocked board offers the continue, accepting plays the page's
// rewarded video, and the game goes on with a 5x5 area cleared; a skipped video ends the game
// with no interstitial; the game over's interstitial is the page's; with a page that has no
// video ready, throws, or never answers, the house serves.
// usage: node adverts.mjs URL [SCREENSHOT.png]
import { fileURLToPath } from 'node:url';
import { launchPhone, readState, waitState, fingerDrag, bufferToCss, Checks, gameUrl, closePage, storedRecords } from './browser.mjs';

const [url, shot = new URL('../../build-web/adverts.png', import.meta.url).pathname] = process.argv.slice(2);
if (!url) { console.error('usage: node adverts.mjs URL [SCREENSHOT.png]'); process.exit(2); }
const standin = fileURLToPath(new URL('./placement_standin.js', import.meta.url));

const checks = new Checks();

// A Classic 8X8 game whose board leaves four lone holes and whose tray holds three lines of
// three: nothing fits, with 100 points scored.
const blocked = ['.#.#####', '########', '.#.#####', '########', '########', '########', '########', '########'];
function blockedGame() {
  const cells = [];
  blocked.forEach((row, r) => [...row].forEach((c, j) => {
    if (c === '#') cells.push({ i: 7 - r, j, idSprite: 0, status: 1, count: 0, addTime: 0 });
  }));
  const blocks = [0, 1, 2].map((s) => ({ id: 4, idPosInBot: s, idParentStar: -1, idTypeJewel: 0 }));
  return { score: 100, countRotate: 0, countLoad: 0, countStep: 0, countTimeLeft: 0, isSaveMe: false, cells, blocks };
}

// Starts the game once, then stores the blocked game as the saved game of Classic 8X8 (an
// entry appended to the settings file wins over an earlier one) and starts the page again.
async function startBlocked(page) {
  await page.goto(gameUrl(url, 'skip-tutorials=1&mode=8'));
  await waitState(page, 'the game to deal its pieces', (s) => s.scene === 'GamePlay' && s.tray?.length === 3);
  // The page goes to the background first: the game saves now and not again on the reload.
  await page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    Object.defineProperty(document, 'hidden', { value: true, configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await page.waitForTimeout(300);
  const json = JSON.stringify(blockedGame());
  const next = await page.evaluate((text) => {
    const escape = (t) => t.replace(/\\/g, '\\\\').replace(/;/g, '\\;').replace(/:/g, '\\:');
    const path = '/data/settings.dat';
    const old = Module.ccall('plorvane_file_text', 'string', ['string'], [path]);
    const changed = old + ' ; Zumbar2KtData0808 : ' + escape(text) + ' : System.String';
    return Module.ccall('plorvane_file_write', 'number', ['string', 'string'], [path, changed]) ? changed : null;
  }, json);
  // The game stores the file in IndexedDB as it writes it; a read there waits for that write.
  const record = (await storedRecords(page)).find((r) => r.key === '/data/settings.dat');
  const stored = next === null ? 'not written' : record?.text === next ? 'stored' : 'not stored';
  if (stored !== 'stored') throw new Error(`the blocked game was ${stored} in the data folder`);
  await page.reload();
  return waitState(page, 'the continue offer', (s) => s.scene === 'GamePlay' && s.offer === true && s.offerAccept);
}

// The continue goes on: no game over, one 5x5 area of the blocked board empty, and a piece
// dragged onto the board scores.
async function checkPlayGoesOn(page, context, label) {
  const after = await waitState(page, `${label}: the continue to clear an area`,
    (s) => s.gameOver === false && s.filled <= 61 - 22 && !s.videoAwaited, 15000)
    .catch((e) => { checks.ok(false, `${label}: the continue cleared an area`, e.message); return null; });
  if (!after) return;
  const empty = (r, j) => after.board[(7 - r) * 8 + j] === '.';  // the state lists rows from row 0
  let areas = 0;
  for (let x = 0; x <= 2; x++) {
    for (let y = 0; y <= 2; y++) {
      let all = true;
      for (let r = 0; r < 8; r++) {
        for (let j = 0; j < 8; j++) {
          const i = 7 - r;
          const inside = i >= x && i < x + 5 && j >= y && j < y + 5;
          if (inside && !empty(r, j)) all = false;
          if (!inside && empty(r, j) !== (blocked[r][j] === '.')) all = false;
        }
      }
      areas += all;
    }
  }
  checks.ok(areas === 1, `${label}: exactly one 5x5 area was cleared, the rest is as it was`, after.board);
  await page.waitForTimeout(1500);
  const ready = await readState(page);
  const piece = ready.tray.find((p) => p.drop);
  if (!checks.ok(!!piece, `${label}: a tray piece fits the cleared board`)) return;
  const css = await bufferToCss(page);
  const cdp = await context.newCDPSession(page);
  await fingerDrag(page, cdp, css(piece.screen), css(piece.drop));
  const moved = await waitState(page, `${label}: the piece to land`, (s) => s.score > ready.score, 5000)
    .catch(() => null);
  checks.ok(!!moved, `${label}: play goes on, the dropped piece scored`, moved ? `(${moved.score})` : '');
}

// The page's own rewarded video pays the continue.
async function throughThePage() {
  const { browser, context, page, problems } = await launchPhone();
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  try {
    await page.addInitScript({ path: standin });
    await page.addInitScript(() => { window.__placementSetup = { videoMs: 1500 }; });
    const offer = await startBlocked(page);
    checks.ok(true, 'page: a blocked board offers the continue');
    const placement = await page.evaluate(() => window.__placement);
    checks.ok(placement.calls[0] === 'adConfig' && placement.config.preloadAdBreaks === 'on',
      'page: the game configured the placement API first', JSON.stringify(placement));
    checks.ok(placement.calls.includes('beforeReward'), 'page: a rewarded video was offered before the continue');
    const css = await bufferToCss(page);
    const lineCount = lines.length;
    await page.touchscreen.tap(...css(offer.offerAccept));
    const showing = await page.waitForFunction(() => window.__placement.showing, null, { timeout: 5000 })
      .then(() => true, () => false);
    checks.ok(showing, "page: accepting shows the page's video");
    if (showing) {
      const during = await readState(page);
      checks.ok(during.videoAwaited && during.gameOver, 'page: the game waits for the video', JSON.stringify(during));
      await page.screenshot({ path: shot });
      console.log(`screenshot: ${shot}`);
    }
    await checkPlayGoesOn(page, context, 'page');
    await page.screenshot({ path: shot.replace(/\.png$/, '-after.png') });
    const calls = (await page.evaluate(() => window.__placement.calls));
    const order = calls.slice(calls.indexOf('showAdFn'));
    checks.equal(order.slice(0, 6), ['showAdFn', 'beforeAd', 'adViewed', 'afterAd', 'adBreakDone', 'status:viewed'],
      'page: the video ran through its callbacks in order');
    const run = lines.slice(lineCount);
    for (const want of ['advert: rewarded shown (page)', 'advert: rewarded rewarded (page)', 'advert: rewarded closed (page)'])
      checks.ok(run.includes(want), `page: the log says "${want}"`);
    checks.ok(!run.includes('advert: rewarded shown'), 'page: the house video did not show');
    // The next rewarded video is asked for once this one is done.
    checks.ok(calls.filter((c) => c === 'adBreak:reward').length >= 2, 'page: the next rewarded break was placed');
  } catch (e) {
    checks.ok(false, 'page: run finished', e.stack || String(e));
  } finally {
    await closePage(checks, browser, problems, 'page: ');
  }
}

// The offer declined: the game over's interstitial is the page's, and the game-over panel
// opens once it has closed.
async function interstitialThroughThePage() {
  const { browser, page, problems } = await launchPhone();
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  try {
    await page.addInitScript({ path: standin });
    await page.addInitScript(() => { window.__placementSetup = { interstitialMs: 1500 }; });
    const offer = await startBlocked(page);
    const css = await bufferToCss(page);
    await page.touchscreen.tap(...css(offer.offerDecline));
    // The game over's finish comes 2.5 s after the end.
    const shown = await page.waitForFunction(() => window.__placement.showing, null, { timeout: 15000 })
      .then(() => true, () => false);
    checks.ok(shown, "interstitial: the game over shows the page's interstitial");
    if (shown) checks.ok(!(await readState(page)).gameOverPanel, 'interstitial: the panel waits under it');
    const over = await waitState(page, 'the game-over panel', (s) => s.gameOverPanel === true, 15000).catch(() => null);
    checks.ok(!!over && over.gameOver, 'interstitial: the game-over panel opens after it');
    const calls = await page.evaluate(() => window.__placement.calls);
    const from = calls.indexOf('adBreak:next');
    checks.equal(calls.slice(from, from + 5), ['adBreak:next', 'beforeAd', 'afterAd', 'adBreakDone', 'status:viewed'],
      'interstitial: its break ran through its callbacks in order');
    for (const want of ['advert: interstitial shown (page)', 'advert: interstitial closed (page)'])
      checks.ok(lines.includes(want), `interstitial: the log says "${want}"`);
    checks.ok(!lines.includes('advert: interstitial shown'), 'interstitial: the house interstitial did not show');
  } catch (e) {
    checks.ok(false, 'interstitial: run finished', e.stack || String(e));
  } finally {
    await closePage(checks, browser, problems, 'interstitial: ');
  }
}

// The page has no rewarded video ready, or its adBreak throws: the house video serves the
// continue.
async function throughTheHouse(setup, label) {
  const { browser, context, page, problems } = await launchPhone();
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  try {
    await page.addInitScript({ path: standin });
    await page.addInitScript((s) => { window.__placementSetup = s; }, setup);
    const offer = await startBlocked(page);
    checks.ok(true, `${label}: a blocked board offers the continue`);
    const lineCount = lines.length;
    const css = await bufferToCss(page);
    await page.touchscreen.tap(...css(offer.offerAccept));
    await page.waitForTimeout(1000);
    checks.ok(lines.slice(lineCount).includes('advert: rewarded shown'), `${label}: the house video shows`);
    checks.ok(!(await page.evaluate(() => window.__placement.showing)), `${label}: the page shows no advert of its own`);
    // The video pays at its end (5 s of the game's time, which a slow page runs slower); the
    // back key then closes it.
    const end = Date.now() + 20000;
    while (!lines.slice(lineCount).includes('advert: rewarded rewarded') && Date.now() < end) await page.waitForTimeout(100);
    checks.ok(lines.slice(lineCount).includes('advert: rewarded rewarded'), `${label}: the house video paid`);
    await page.evaluate(() => history.back());
    await checkPlayGoesOn(page, context, label);
  } catch (e) {
    checks.ok(false, `${label}: run finished`, e.stack || String(e));
  } finally {
    await closePage(checks, browser, problems, `${label}: `);
  }
}

// The page's video skipped half-way: no continue, the game ends, and this game over shows no
// interstitial (the game-over panel opens at once).
async function skippedOnThePage() {
  const { browser, page, problems } = await launchPhone();
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  try {
    await page.addInitScript({ path: standin });
    await page.addInitScript(() => { window.__placementSetup = { skip: true, videoMs: 2000 }; });
    const offer = await startBlocked(page);
    const css = await bufferToCss(page);
    await page.touchscreen.tap(...css(offer.offerAccept));
    const over = await waitState(page, 'the game over after the skipped video', (s) => s.gameOverPanel === true, 20000)
      .catch(() => null);
    checks.ok(!!over && over.gameOver && over.filled >= 60, 'skipped: no continue, the game ends', JSON.stringify(over));
    const calls = await page.evaluate(() => window.__placement.calls);
    checks.ok(calls.includes('adDismissed') && !calls.includes('adViewed'), 'skipped: the page reported the video dismissed');
    checks.ok(!calls.includes('adBreak:next'), 'skipped: this game over placed no interstitial');
    checks.ok(!lines.includes('advert: rewarded rewarded (page)') && !lines.includes('advert: interstitial shown'),
      'skipped: no reward and no interstitial in the log');
  } catch (e) {
    checks.ok(false, 'skipped: run finished', e.stack || String(e));
  } finally {
    await closePage(checks, browser, problems, 'skipped: ');
  }
}

// A page whose adBreak takes the break and never answers: after its 5 s the house serves the
// game over's interstitial, and the game-over panel follows it.
async function silentPage() {
  const { browser, page, problems } = await launchPhone();
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  try {
    await page.addInitScript({ path: standin });
    await page.addInitScript(() => { window.__placementSetup = { silent: true }; });
    const offer = await startBlocked(page);
    const css = await bufferToCss(page);
    await page.touchscreen.tap(...css(offer.offerDecline));
    const end = Date.now() + 30000;
    while (!lines.includes('advert: interstitial shown') && Date.now() < end) await page.waitForTimeout(100);
    checks.ok(lines.some((l) => l.startsWith('advert: interstitial not placed by the page (no answer within 5 s)')),
      'silent: the break that never answered was given up');
    checks.ok(lines.includes('advert: interstitial shown'), 'silent: the house interstitial serves instead');
    checks.ok(!(await readState(page)).gameOverPanel, 'silent: the panel waits under it');
    // Its close (the back key) works after its 3 s of the game's time.
    const closeBy = Date.now() + 30000;
    while (!lines.includes('advert: interstitial closed') && Date.now() < closeBy) {
      await page.evaluate(() => history.back());
      await page.waitForTimeout(500);
    }
    const over = await waitState(page, 'the game-over panel', (s) => s.gameOverPanel === true, 15000).catch(() => null);
    checks.ok(!!over, 'silent: the game-over panel opens after the house interstitial');
  } catch (e) {
    checks.ok(false, 'silent: run finished', e.stack || String(e));
  } finally {
    await closePage(checks, browser, problems, 'silent: ');
  }
}

await throughThePage();
await skippedOnThePage();
await silentPage();
await interstitialThroughThePage();
await throughTheHouse({ reward: false }, 'no video');
await throughTheHouse({ broken: true }, 'broken page');
process.exit(checks.finish());
