// Browser test of the data folder in IndexedDB: a player's data left by an earlier build, in the
// layout of the runtime's IDBFS (database "/data" version 21, store FILE_DATA with its
// "timestamp" index, one record per file or folder keyed by its path), is read back: the saved
// game is restored and the settings hold. A new save is stored in that same layout as soon as it
// is made, also when the page closes right after a write, and without IndexedDB the game still
// runs, with its folder in memory, and says so.
// usage: node storage.mjs URL
import { launchPhone, readState, waitState, fingerDrag, bufferToCss, Checks, gameUrl, closePage, storedRecords } from './browser.mjs';

const [url] = process.argv.slice(2);
if (!url) { console.error('usage: node storage.mjs URL'); process.exit(2); }

const checks = new Checks();
const blank = new URL('storage-test-blank.html', url).href;

// A Classic 8X8 game in progress: an L of cells in the lower left corner, 250 points, a tray
// of three single squares.
const savedCells = [[0, 0], [1, 0], [2, 0], [0, 1], [0, 2], [5, 5]];
function savedGame() {
  return {
    score: 250, countRotate: 0, countLoad: 0, countStep: 3, countTimeLeft: 0, isSaveMe: false,
    cells: savedCells.map(([i, j]) => ({ i, j, idSprite: 2, status: 1, count: 0, addTime: 0 })),
    blocks: [0, 1, 2].map((s) => ({ id: 0, idPosInBot: s, idParentStar: -1, idTypeJewel: 0 })),
  };
}
const escape = (t) => t.replace(/\\/g, '\\\\').replace(/;/g, '\\;').replace(/:/g, '\\:');
const entry = (key, value, type) => `${key} : ${escape(String(value))} : System.${type}`;
// The settings file as the game writes it: every tutorial done, Classic 8X8 chosen, a best
// score and the game above.
const oldSettings = [
  entry('Zumbar2KtAllowRate', 'True', 'Boolean'), entry('Zumbar2KtBest0808', 900, 'Int32'),
  entry('Zumbar2KtData0808', JSON.stringify(savedGame()), 'String'),
  entry('Zumbar2KtHelp', 6, 'Int32'), entry('Zumbar2KtHelpTime', 3, 'Int32'), entry('Zumbar2KtHelpBomb', 2, 'Int32'),
  entry('Zumbar2KtHelpRotate', 6, 'Int32'), entry('Zumbar2KtHelpSudoku', 4, 'Int32'),
  entry('Zumbar2KtIDTypeGame', 8, 'Int32'),
].join(' ; ');
const oldTime = Date.UTC(2026, 0, 2, 3, 4, 5);
const note = 'kept by an earlier build ✓';

// Fills IndexedDB as the runtime's IDBFS left it, from a page of the same origin that does not
// run the game: the database and its index made as IDBFS makes them, a file record's contents
// an Int8Array (the runtime's heap view). Also a record outside the data folder, which the game
// must neither read nor touch.
async function seedOldLayout(page) {
  await page.goto(blank);
  await page.evaluate(([settings, noteText, time]) => new Promise((resolve, reject) => {
    const req = indexedDB.open('/data', 21);
    req.onupgradeneeded = () => {
      const store = req.result.createObjectStore('FILE_DATA');
      store.createIndex('timestamp', 'timestamp', { unique: false });
    };
    req.onerror = () => reject(req.error);
    req.onsuccess = () => {
      const db = req.result;
      const tx = db.transaction(['FILE_DATA'], 'readwrite');
      const store = tx.objectStore('FILE_DATA');
      const bytes = (t) => new Int8Array(new TextEncoder().encode(t).buffer);
      store.put({ timestamp: new Date(time), mode: 33152, contents: bytes(settings) }, '/data/settings.dat');
      store.put({ timestamp: new Date(time), mode: 16877 }, '/data/notes');
      store.put({ timestamp: new Date(time), mode: 16877 }, '/data/notes/deeper');
      store.put({ timestamp: new Date(time), mode: 33188, contents: bytes(noteText) }, '/data/notes/deeper/note.txt');
      // The runtime handed over a view of its file's buffer, which may be longer than the file.
      const longer = new TextEncoder().encode('...part of a longer buffer~~~~');
      store.put({ timestamp: new Date(time), mode: 33152, contents: new Int8Array(longer.buffer, 3, 23) }, '/data/notes/view.txt');
      store.put({ timestamp: new Date(time), mode: 33152, contents: bytes('not ours') }, '/elsewhere/file');
      tx.oncomplete = () => { db.close(); resolve(); };
      tx.onerror = () => reject(tx.error);
    };
  }), [oldSettings, note, oldTime]);
}

const fileText = (page, path) => page.evaluate((p) => Module.ccall('plorvane_file_text', 'string', ['string'], [p]), path);
const boardOf = (cells) => {
  const b = Array(64).fill('.');
  for (const [i, j] of cells) b[i * 8 + j] = '#';
  return b.join('');
};

// The page goes to the background: the game saves its game and settings there and then.
async function hide(page) {
  await page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    Object.defineProperty(document, 'hidden', { value: true, configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
}

async function oldDataReadBack() {
  const { browser, context, page, problems } = await launchPhone();
  // The leaderboard's requests carry the best score, which the settings file holds.
  const scoresSent = [];
  page.on('request', (r) => { if (r.url().includes('send_score')) scoresSent.push(new URL(r.url()).searchParams.get('score')); });
  try {
    await page.route(blank, (route) => route.fulfill({ contentType: 'text/html', body: '<!doctype html><title>blank</title>' }));
    await seedOldLayout(page);
    await page.goto(gameUrl(url));
    const s = await waitState(page, 'the saved game', (st) => st.scene === 'GamePlay' && st.tray?.length === 3);
    checks.equal([s.mode, s.tutorial.running, s.tutorial.help], [8, false, [6, 3, 2, 6, 4]],
      'old data: the chosen mode and the finished tutorials hold');
    await page.waitForTimeout(500);
    checks.ok(scoresSent.length > 0 && scoresSent.every((v) => v === '900'), 'old data: the best score holds (as the leaderboard is sent it)',
      JSON.stringify(scoresSent));
    checks.equal([s.score, s.board], [250, boardOf(savedCells)], 'old data: the saved game is restored, score and board');
    checks.equal(await fileText(page, '/data/notes/deeper/note.txt'), note, 'old data: a file below folder records is read back');
    checks.equal(await fileText(page, '/data/notes/view.txt'), 'part of a longer buffer', 'old data: contents are the bytes their view shows');
    checks.equal(await fileText(page, '/elsewhere/file'), '', 'old data: a record outside the data folder is not read');

    // A move, then the page hidden: the save lands in IndexedDB in the same layout.
    await page.waitForTimeout(700);  // the tray has slid in
    const ready = await readState(page);
    const piece = ready.tray.find((p) => p.drop);
    const css = await bufferToCss(page);
    const cdp = await context.newCDPSession(page);
    await fingerDrag(page, cdp, css(piece.screen), css(piece.drop));
    await waitState(page, 'the piece to land', (st) => st.score > 250, 5000);
    await page.waitForTimeout(700);  // any line cleared, the tray settled
    const moved = await readState(page);
    const before = Date.now();
    await hide(page);
    await page.waitForTimeout(300);
    const records = await storedRecords(page, '/');
    const byKey = Object.fromEntries(records.map((r) => [r.key, r]));
    const settings = byKey['/data/settings.dat'];
    checks.equal(Object.keys(byKey), ['/data/notes', '/data/notes/deeper', '/data/notes/deeper/note.txt',
      '/data/notes/view.txt', '/data/settings.dat', '/elsewhere/file'], 'new save: no record added or lost');
    checks.equal([settings.fields, settings.date, settings.mode, settings.type],
      [['timestamp', 'mode', 'contents'], true, 33152, 'Int8Array'], 'new save: the settings record has the old layout');
    checks.ok(settings.time >= before - 1000 && settings.time <= Date.now() + 1000, 'new save: its timestamp is the time of the save',
      `(${new Date(settings.time).toISOString()})`);
    const data = /Zumbar2KtData0808 : ((?:\\.|[^;\\])*) : System\.String/.exec(settings.text ?? '');
    const game = data ? JSON.parse(data[1].replace(/\\(.)/g, '$1')) : null;
    checks.equal([game?.score, game?.cells.length], [moved.score, moved.filled], 'new save: it holds the game as it is now');
    checks.ok(settings.text.includes('Zumbar2KtBest0808 : 900 : System.Int32'), 'new save: the other settings are kept');
    checks.equal([byKey['/data/notes'].fields, byKey['/data/notes'].mode, byKey['/data/notes'].time],
      [['timestamp', 'mode'], 16877, oldTime], 'new save: a folder record is left as it was');
    checks.equal([byKey['/data/notes/deeper/note.txt'].text, byKey['/data/notes/deeper/note.txt'].time], [note, oldTime],
      'new save: a file the game did not write is left as it was');

    // What was saved is what the next start plays.
    await page.reload();
    const again = await waitState(page, 'the game saved by this build', (st) => st.scene === 'GamePlay' && st.tray?.length > 0);
    checks.equal([again.score, again.board, again.tray.length], [moved.score, moved.board, moved.tray.length],
      'after a reload the new save is played on');

    // A write and the page closed at once: the write was already under way and is kept.
    const written = await page.evaluate(() => Module.ccall('plorvane_file_write', 'number', ['string', 'string'],
      ['/data/notes/last.txt', 'written just before the page closed']));
    await page.close();
    const other = await context.newPage();
    await other.goto(blank);
    const last = (await storedRecords(other)).find((r) => r.key === '/data/notes/last.txt');
    checks.equal([written, last?.text, last?.mode, last?.type], [1, 'written just before the page closed', 33152, 'Int8Array'],
      'a write is stored even when the page closes right after it');
  } catch (e) {
    checks.ok(false, 'old data: run finished', e.stack || String(e));
  } finally {
    await closePage(checks, browser, problems, 'old data: ');
  }
}

// Without IndexedDB (a browser that refuses it) the game runs on a folder in memory.
async function withoutIndexedDb() {
  const { browser, page, problems } = await launchPhone();
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  try {
    await page.addInitScript(() => {
      Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('refused for the test', 'SecurityError'); } });
    });
    await page.goto(gameUrl(url, 'skip-tutorials=1&mode=8'));
    const s = await waitState(page, 'the game to start', (st) => st.scene === 'GamePlay' && st.tray?.length === 3);
    checks.ok(s.mode === 8, 'no IndexedDB: the game starts');
    checks.ok(lines.some((l) => l.includes('data folder is not persistent') && l.includes('refused for the test')),
      'no IndexedDB: the console says the data folder is not persistent');
    await hide(page);
    await page.waitForTimeout(300);
    checks.ok((await fileText(page, '/data/settings.dat')).includes('Zumbar2KtIDTypeGame : 8 : System.Int32'),
      'no IndexedDB: the settings are written to the folder in memory');
  } catch (e) {
    checks.ok(false, 'no IndexedDB: run finished', e.stack || String(e));
  } finally {
    await closePage(checks, browser, problems, 'no IndexedDB: ');
  }
}

await oldDataReadBack();
await withoutIndexedDb();
process.exit(checks.finish());
