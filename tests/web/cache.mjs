// Browser test of the cache folder kept in IndexedDB ("plorvane-cache"), in a browser profile
// kept on disk: a first start draws its pictures and makes its clips and stores each; a second
// start reads every one of them back and draws nothing; a stored file that is damaged, not of
// this program's layout or stored under another build's stamp is drawn again and stored anew,
// the same bytes as before; a database stored by another build is emptied before use; without
// IndexedDB, when it does not answer in time, or when it refuses the files, the game makes
// everything as before. None of it touches the data folder's database.
// usage: node cache.mjs URL
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchPhone, waitState, Checks, gameUrl, closePage, storedRecords } from './browser.mjs';

const [url] = process.argv.slice(2);
if (!url) { console.error('usage: node cache.mjs URL'); process.exit(2); }

const checks = new Checks();
// Straight into a game of Classic 8X8: the start-up work runs behind the loading screen as ever.
const page0 = gameUrl(url, 'skip-tutorials=1&mode=8');

const cacheState = (page) => page.evaluate(() => JSON.parse(Module.ccall('plorvane_cache_state', 'string')));

// The game, with the start-up work done; the kept tally then.
async function startUp(page, what) {
  await page.goto(page0);
  await waitState(page, `${what}: the game`, (st) => st.scene === 'GamePlay', 30000);
  const end = Date.now() + 30000;
  for (;;) {
    const c = await cacheState(page);
    if (!c.workLeft && c.stored.how !== 'reading') return c;
    if (Date.now() > end) throw new Error(`${what}: the start-up work did not end: ${JSON.stringify(c)}`);
    await page.waitForTimeout(100);
  }
}

// The cache database's records, read from the game's page once its start-up work has ended, on
// a connection of its own (which waits for the game's writes made before it): key -> {stamp,
// type (of its bytes), size, sha (a SHA-256 of the bytes, hex)}; the stamp record's value under
// 'stamp'.
async function cacheRecords(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const req = indexedDB.open('plorvane-cache');
    req.onerror = () => reject(req.error);
    req.onsuccess = () => {
      const db = req.result;
      if (!db.objectStoreNames.contains('files')) { db.close(); resolve({}); return; }
      const tx = db.transaction(['files'], 'readonly'), read = [];
      tx.objectStore('files').openCursor().onsuccess = (e) => {
        const c = e.target.result;
        if (!c) return;
        read.push([c.key, c.value]);
        c.continue();
      };
      tx.oncomplete = async () => {
        db.close();
        const out = {};
        for (const [key, v] of read) {
          if (key === 'stamp') { out[key] = v; continue; }
          const bytes = v?.bytes instanceof Uint8Array ? v.bytes : null;
          const sha = bytes ? Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', bytes)),
            (b) => b.toString(16).padStart(2, '0')).join('') : null;
          out[key] = { stamp: v?.stamp, type: Object.prototype.toString.call(v?.bytes).slice(8, -1), size: bytes?.length ?? 0, sha };
        }
        resolve(out);
      };
    };
  }));
}

// Changes the cache database from the game's page once its start-up work has ended (the next
// start reads it): change(store, arg) runs in a readwrite transaction (its text is sent to the
// page).
async function changeCache(page, change, arg) {
  await page.evaluate(([text, a]) => new Promise((resolve, reject) => {
    const req = indexedDB.open('plorvane-cache');
    req.onerror = () => reject(req.error);
    req.onsuccess = () => {
      const db = req.result, tx = db.transaction(['files'], 'readwrite');
      (0, eval)(`(${text})`)(tx.objectStore('files'), a);
      tx.oncomplete = () => { db.close(); resolve(); };
      tx.onerror = () => reject(tx.error);
    };
  }), [change.toString(), arg]);
}

// Seeds one record in the data folder's database, in its layout, so that what is there after
// the runs can be told from what the cache did.
async function seedData(page) {
  await page.evaluate(() => new Promise((resolve, reject) => {
    const req = indexedDB.open('/data', 21);
    req.onupgradeneeded = () => req.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp', { unique: false });
    req.onerror = () => reject(req.error);
    req.onsuccess = () => {
      const db = req.result, tx = db.transaction(['FILE_DATA'], 'readwrite');
      tx.objectStore('FILE_DATA').put({ timestamp: new Date(Date.UTC(2026, 1, 3)), mode: 33188,
        contents: new Int8Array(new TextEncoder().encode('a note of the player').buffer) }, '/data/note.txt');
      tx.oncomplete = () => { db.close(); resolve(); };
      tx.onerror = () => reject(tx.error);
    };
  }));
}

const sameBytes = (a, b) => !!a && !!b && a.sha !== null && a.sha === b.sha && a.size === b.size;

async function keptAcrossStarts() {
  const profile = mkdtempSync(join(tmpdir(), 'plorvane-cache-'));
  const { browser, page, problems } = await launchPhone({ profileDir: profile });
  try {
    // First start: everything made, each stored.
    const first = await startUp(page, 'first start');
    await seedData(page);
    const dataBefore = await storedRecords(page, '/');
    checks.equal([first.stored.how, first.stored.found, first.picturesRead, first.clipsRead], ['empty', 0, 0, 0],
      'first start: nothing stored yet, nothing read');
    checks.ok(first.picturesDrawn >= 40 && first.clipsMade >= 10, 'first start: the pictures are drawn and the clips made',
      JSON.stringify(first));
    checks.ok(/^plorvane-build-[0-9a-f]{16}$/.test(first.stored.stamp) && !/^plorvane-build-0+$/.test(first.stored.stamp),
      'the page carries the stamp of its module', first.stored.stamp);
    const stored = await cacheRecords(page);
    const files = Object.keys(stored).filter((k) => k !== 'stamp');
    checks.equal(stored.stamp, first.stored.stamp, 'first start: the database is stamped with the build');
    checks.equal(files.length, first.picturesDrawn + first.clipsMade,
      'first start: every picture and clip made is stored, those of the first frame included');
    checks.ok(files.every((k) => /^\/tmp\/cache\/[^/]+\.(picture|clip)$/.test(k) && stored[k].stamp === first.stored.stamp &&
      stored[k].type === 'Uint8Array'), 'first start: each record is a kept file of the cache folder, of this build, as bytes');
    const total = files.reduce((n, k) => n + stored[k].size, 0);
    console.log(`  stored: ${files.length} files, ${total} bytes`);

    // Second start: everything read but the first frame's pictures, which do not wait for the
    // stored ones; nothing made once they are in, nothing left waiting in the page.
    const second = await startUp(page, 'second start');
    const early = second.drawnBeforeStored;
    checks.equal([second.stored.how, second.stored.found, second.picturesRead, second.picturesDrawn, second.clipsRead, second.clipsMade],
      ['read', files.length - early, first.picturesDrawn - early, early, first.clipsMade, 0],
      'second start: every picture and clip made after the stored ones came in is read from them, none made');
    checks.ok(early <= 8, 'second start: only the first frame\'s few pictures are drawn before the stored ones are in', String(early));
    checks.equal([second.stored.waiting, second.stored.waitingBytes], [0, 0], 'second start: no stored file is left held in the page');
    console.log(`  pictures drawn before the stored ones were in: ${early}; the module's memory in the game: ` +
      `first start ${first.heapBytes} bytes, second ${second.heapBytes}`);
    const again = await cacheRecords(page);
    checks.ok(files.every((k) => sameBytes(again[k], stored[k])) && Object.keys(again).length === files.length + 1,
      'second start: the stored files are as they were');

    // Damage: a byte changed in a picture's pixels, a clip stored as no bytes, a picture stored
    // under another build's stamp. Each is made again and stored anew, as it was.
    const pictures = files.filter((k) => k.endsWith('.picture')).sort((a, b) => stored[b].size - stored[a].size);
    const clip = files.find((k) => k.endsWith('.clip'));
    const flipped = pictures[0], foreign = pictures[1];
    await changeCache(page, (store, [a, b, c, stamp]) => {
      store.get(a).onsuccess = (e) => {
        const v = e.target.result;
        v.bytes[v.bytes.length - 100] ^= 0x10;
        store.put(v, a);
      };
      store.put({ stamp, bytes: 'not bytes' }, b);
      store.get(c).onsuccess = (e) => store.put({ stamp: 'plorvane-build-00000000000000ff', bytes: e.target.result.bytes }, c);
    }, [flipped, clip, foreign, first.stored.stamp]);
    const damaged = await startUp(page, 'damaged files');
    const early2 = damaged.drawnBeforeStored;
    checks.equal([damaged.stored.found, damaged.picturesRead, damaged.picturesDrawn, damaged.clipsRead, damaged.clipsMade],
      [files.length - early2 - 2, first.picturesDrawn - early2 - 2, early2 + 2, first.clipsMade - 1, 1],
      'damaged files: the changed picture, the clip of no bytes and the other build\'s picture are made again, the rest read');
    const mended = await cacheRecords(page);
    checks.ok([flipped, clip, foreign].every((k) => sameBytes(mended[k], stored[k]) && mended[k].stamp === first.stored.stamp),
      'damaged files: each is stored anew, the same bytes as the first start stored, under this build');

    // Another build's database: emptied, a file no build of today makes included, then filled.
    await changeCache(page, (store) => {
      store.put('plorvane-build-0123456789abcdef', 'stamp');
      store.put({ stamp: 'plorvane-build-0123456789abcdef', bytes: new Uint8Array([1, 2, 3]) }, '/tmp/cache/left-over.picture');
    });
    const other = await startUp(page, 'another build');
    checks.equal([other.stored.how, other.stored.found, other.picturesRead, other.picturesDrawn, other.clipsMade],
      ['another build', 0, 0, first.picturesDrawn, first.clipsMade], 'another build: its files are dropped and all made again');
    const refilled = await cacheRecords(page);
    checks.equal([refilled.stamp, '/tmp/cache/left-over.picture' in refilled, Object.keys(refilled).length],
      [first.stored.stamp, false, files.length + 1], 'another build: the database holds this build\'s files alone');

    // The data folder's database: only the game's own data, the seeded record as it was.
    const dataAfter = await storedRecords(page, '/');
    const note = (rs) => JSON.stringify(rs.find((r) => r.key === '/data/note.txt'));
    checks.ok(dataAfter.every((r) => r.key.startsWith('/data/')) && note(dataAfter) === note(dataBefore),
      'the data folder\'s database holds no cache file and its record is untouched',
      JSON.stringify(dataAfter.map((r) => r.key)));
  } catch (e) {
    checks.ok(false, 'kept across starts: run finished', e.stack || String(e));
  } finally {
    await closePage(checks, browser, problems, 'kept across starts: ');
    rmSync(profile, { recursive: true, force: true });
  }
}

// Without IndexedDB, or when the cache's database never answers, the work goes on without it.
async function withoutStorage() {
  const cases = [
    ['no IndexedDB', 'no storage', () => {
      Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('refused for the test', 'SecurityError'); } });
    }],
    ['a database that never answers', 'too slow', () => {
      const open = IDBFactory.prototype.open;
      IDBFactory.prototype.open = function (name, version) {
        return name === 'plorvane-cache' ? {} : open.call(this, name, version);
      };
    }],
  ];
  for (const [what, how, script] of cases) {
    const { browser, page, problems } = await launchPhone();
    try {
      await page.addInitScript(script);
      const s = await startUp(page, what);
      checks.equal([s.stored.how, s.picturesRead, s.clipsRead], [how, 0, 0], `${what}: nothing is read`);
      checks.ok(s.picturesDrawn >= 40 && s.clipsMade >= 10, `${what}: the start-up work makes everything`, JSON.stringify(s));
    } catch (e) {
      checks.ok(false, `${what}: run finished`, e.stack || String(e));
    } finally {
      await closePage(checks, browser, problems, `${what}: `);
    }
  }
}

// A storage that refuses the files (full, or a private mode's): the first refusal says so once,
// no later write is tried, and the start-up work makes everything as ever. Refused both ways a
// browser refuses: a write that throws, and a transaction aborted after it.
async function refusedWrites() {
  const cases = [
    ['a write that throws', () => {
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (value, key) {
        if (this.transaction.db.name === 'plorvane-cache' && key !== 'stamp') {
          window.__refused = (window.__refused || 0) + 1;
          throw new DOMException('full for the test', 'QuotaExceededError');
        }
        return put.call(this, value, key);
      };
    }],
    ['a write whose transaction aborts', () => {
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (value, key) {
        const r = put.call(this, value, key);
        if (this.transaction.db.name === 'plorvane-cache' && key !== 'stamp') {
          window.__refused = (window.__refused || 0) + 1;
          this.transaction.abort();
        }
        return r;
      };
    }],
  ];
  for (const [what, script] of cases) {
    const { browser, page, problems } = await launchPhone();
    const lines = [];
    page.on('console', (m) => lines.push(m.text()));
    try {
      await page.addInitScript(script);
      const s = await startUp(page, what);
      checks.ok(s.picturesDrawn >= 40 && s.clipsMade >= 10 && s.picturesRead === 0, `${what}: the start-up work makes everything`,
        JSON.stringify(s));
      const refused = await page.evaluate(() => window.__refused || 0);
      const said = lines.filter((l) => l.includes('the cache folder is no longer kept')).length;
      console.log(`  ${what}: ${refused} writes refused, said ${said} times`);
      // An abort is reported after the transaction: writes asked for before then are refused too.
      checks.ok(said === 1 && refused >= 1 && refused <= (what.includes('aborts') ? 20 : 1),
        `${what}: said once, and later writes are not tried`, `(said ${said} times, ${refused} writes refused)`);
      const stored = await cacheRecords(page);
      checks.equal(Object.keys(stored), ['stamp'], `${what}: nothing is stored but the stamp`);
    } catch (e) {
      checks.ok(false, `${what}: run finished`, e.stack || String(e));
    } finally {
      await closePage(checks, browser, problems, `${what}: `);
    }
  }
}

await keptAcrossStarts();
await withoutStorage();
await refusedWrites();
process.exit(checks.finish());
