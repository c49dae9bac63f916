// The cache folder's kept files in IndexedDB: a database "plorvane-cache" (version 1) with one
// object store "files", whose record "stamp" names the build that stored the others, and one
// record per kept file, its key the file's absolute path, its value {stamp: that build's stamp,
// bytes: a Uint8Array of the file}. The stamp is a hash of the program's module (its code and
// the resources built into it), which the build writes into the page's script after the link:
// another module may make other pictures, so a database of another stamp is emptied before use,
// and a record of another stamp (stored by a page of the older build still open) is left unread.
#include "platform/web/web_cache.h"

#include <emscripten.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/web/web_files.h"

namespace {

// Opens the database (its stamp checked, the store emptied on another) and reads every record
// below folder into the page; calls back into C++ exactly once, after at most waitMs. The files
// read wait in Module.plorvaneCache.files until taken. Writes begin once the stamp is checked,
// also when that came too late for the read.
EM_JS(void, plorvane_cache_open, (const char* name, const char* folder, int waitMs), {
  var C = Module.plorvaneCache = { db: null, files: new Map(), bytes: 0, found: 0, how: 'reading', failed: false,
                                   pending: [], stamp: 'plorvane-build-0000000000000000' };
  var prefix = UTF8ToString(folder) + '/', done = false;
  // A file stored in a transaction of its own; after a failure none is.
  C.store = function(k, b) {
    var failed = function(why) {
      if (!C.failed) console.warn('plorvane: the cache folder is no longer kept: ' + why);
      C.failed = true;
    };
    if (C.failed || !C.db) return;
    try {
      var tx = C.db.transaction(['files'], 'readwrite', { 'durability': 'relaxed' });
      tx.onabort = function() { failed(tx.error); };
      tx.objectStore('files').put({ 'stamp': C.stamp, 'bytes': b }, k);
      if (tx['commit']) tx['commit']();
    } catch (e) {
      failed(e);
    }
  };
  var finish = function(how, why) {
    if (done) return;
    done = true;
    C.how = how;
    if (why) console.warn('plorvane: the cache folder is made afresh: ' + why);
    if (why) C.pending = null;  // nothing waits for a database that may never open
    _plorvane_web_cache_ready();
  };
  setTimeout(function() { finish('too slow', 'its storage took more than ' + waitMs + ' ms'); }, waitMs);
  try {
    var req = indexedDB.open(UTF8ToString(name), 1);
    req.onupgradeneeded = function() {
      if (!req.result.objectStoreNames.contains('files')) req.result.createObjectStore('files');
    };
    req.onerror = function(e) { e.preventDefault(); finish('no storage', req.error || 'cannot open IndexedDB'); };
    req.onsuccess = function() {
      var db = req.result, files = new Map(), bytes = 0, how = 'read';
      // A newer page asking for another version is not kept waiting.
      db.onversionchange = function() { db.close(); C.db = null; };
      try {
        var tx = db.transaction(['files'], 'readwrite', { 'durability': 'relaxed' });
        var store = tx.objectStore('files');
        store.get('stamp').onsuccess = function(e) {
          if (e.target.result !== C.stamp) {
            how = e.target.result === undefined ? 'empty' : 'another build';
            store.clear();
            store.put(C.stamp, 'stamp');
            return;
          }
          var keys = store.getAllKeys(), values = store.getAll();
          values.onsuccess = function() {
            for (var i = 0; i < keys.result.length; i++) {
              var k = keys.result[i], v = values.result[i];
              if (typeof k != 'string' || k.lastIndexOf(prefix, 0) != 0 || !v || v['stamp'] !== C.stamp) continue;
              var b = v['bytes'];
              if (!(b instanceof Uint8Array)) continue;  // not what this program stores: made again
              files.set(k, b);
              bytes += b.length;
            }
          };
        };
        tx.oncomplete = function() {
          C.db = db;
          // What was written before (the first frame's pictures) is stored now, and its older
          // copy is not read.
          var pending = C.pending || [];
          C.pending = null;
          pending.forEach(function(p) {
            var old = files.get(p[0]);
            if (old) {
              files.delete(p[0]);
              bytes -= old.length;
            }
            C.store(p[0], p[1]);
          });
          if (done) return;  // too late: the work has gone on without them
          C.files = files;
          C.bytes = bytes;
          C.found = files.size;
          finish(how, null);
        };
        tx.onabort = function() { db.close(); finish('no storage', tx.error || 'cannot read IndexedDB'); };
      } catch (e) {
        db.close();
        finish('no storage', e);
      }
    };
  } catch (e) {
    finish('no storage', e);
  }
});

// The byte count of the file at path waiting to be taken, or -1.
EM_JS(int, plorvane_cache_size, (const char* path), {
  var b = Module.plorvaneCache.files.get(UTF8ToString(path));
  return b ? b.length : -1;
});

// Copies the file at path to out and lets the page's copy go.
EM_JS(void, plorvane_cache_take, (const char* path, char* out), {
  var C = Module.plorvaneCache, k = UTF8ToString(path), b = C.files.get(k);
  HEAPU8.set(b, out);
  C.files.delete(k);
  C.bytes -= b.length;
});

// Stores the file at path, the count pieces at pieces (address and size, in turn), in a
// transaction of its own that does not wait for the disk; one written before the database is
// open waits in the page until it is. The put itself, which copies the bytes once more (several
// milliseconds for a board), runs in a task of its own: the start-up work's task that made the
// file is not held by it. 0 when it cannot be stored: no storage, or an earlier write failed
// (the storage is full or refused).
EM_JS(int, plorvane_cache_put, (const char* path, const uint32_t* pieces, int count), {
  var C = Module.plorvaneCache;
  if (C.failed || (!C.db && !C.pending)) return 0;
  var key = UTF8ToString(path), size = 0, at = 0, i, p = pieces >> 2;
  for (i = 0; i < count; i++) size += HEAPU32[p + 2 * i + 1];
  var bytes = new Uint8Array(size);
  for (i = 0; i < count; i++) {
    var from = HEAPU32[p + 2 * i], n = HEAPU32[p + 2 * i + 1];
    bytes.set(HEAPU8.subarray(from, from + n), at);
    at += n;
  }
  var stale = C.files.get(key);
  if (stale) {
    C.files.delete(key);
    C.bytes -= stale.length;
  }
  if (!C.db) {
    C.pending.push([key, bytes]);
    return 1;
  }
  setTimeout(function() { C.store(key, bytes); }, 0);
  return C.failed ? 0 : 1;
});

// The read's state for tests, as a JSON text on Module.plorvaneText; its UTF-8 length.
EM_JS(int, plorvane_cache_state_text, (), {
  var C = Module.plorvaneCache;
  var t = JSON.stringify({ 'how': C.how, 'found': C.found, 'waiting': C.files.size, 'waitingBytes': C.bytes, 'stamp': C.stamp });
  Module.plorvaneText = t;
  return lengthBytesUTF8(t);
});

EM_JS(void, plorvane_cache_state_copy, (char* out, int capacity), {
  stringToUTF8(Module.plorvaneText || "", out, capacity);
  Module.plorvaneText = null;
});

std::function<void()>& CacheReady() {
  static std::function<void()> f;
  return f;
}

bool Take(const std::string& normal, std::string& out) {
  const int size = plorvane_cache_size(normal.c_str());
  if (size < 0) return false;
  out.resize(static_cast<size_t>(size));
  plorvane_cache_take(normal.c_str(), out.data());
  return true;
}

bool Put(const std::string& normal, std::initializer_list<std::string_view> pieces) {
  std::vector<uint32_t> spans;
  for (std::string_view piece : pieces) {
    spans.push_back(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(piece.data())));
    spans.push_back(static_cast<uint32_t>(piece.size()));
  }
  return plorvane_cache_put(normal.c_str(), spans.data(), static_cast<int>(pieces.size())) != 0;
}

}  // namespace

// Called by the page once the stored files are in (or there are none to be had).
extern "C" EMSCRIPTEN_KEEPALIVE void plorvane_web_cache_ready() {
  auto f = std::exchange(CacheReady(), nullptr);
  if (f) f();
}

namespace plat::web {

void MountCacheDir(const std::string& path, std::function<void()> onReady) {
  CacheReady() = std::move(onReady);
  // What the start-up work keeps there: its pictures and its sound clips.
  KeepOutside({path, {".picture", ".clip"}, Take, Put});
  plorvane_cache_open("plorvane-cache", FileTree::Normal(path).c_str(), kCacheWaitMs);
}

std::string CacheStateJson() {
  const int length = plorvane_cache_state_text();
  std::vector<char> text(static_cast<size_t>(length) + 1);
  plorvane_cache_state_copy(text.data(), static_cast<int>(text.size()));
  return std::string(text.data(), static_cast<size_t>(length));
}

}  // namespace plat::web
