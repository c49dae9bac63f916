// localStorage preferences, the data folder kept in IndexedDB, the device id, the page address.
#include "platform/web/web_storage.h"

#include <emscripten.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/web/web_files.h"

namespace {

// Strings travel out of the page in two steps: a function leaves its result on
// Module.plorvaneText and returns its UTF-8 length (-1: none), then this copies it out.
EM_JS(void, plorvane_take_text, (char* out, int capacity), {
  stringToUTF8(Module.plorvaneText || "", out, capacity);
  Module.plorvaneText = null;
});

// -1 when the key is missing, -2 when localStorage cannot be read.
EM_JS(int, plorvane_storage_get, (const char* key), {
  var v = null;
  try { v = window.localStorage.getItem(UTF8ToString(key)); } catch (e) { return -2; }
  if (v === null) return -1;
  Module.plorvaneText = v;
  return lengthBytesUTF8(v);
});

EM_JS(int, plorvane_storage_set, (const char* key, const char* value), {
  try { window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value)); return 1; } catch (e) { return 0; }
});

EM_JS(int, plorvane_device_id, (const char* key), {
  var k = UTF8ToString(key), v = null;
  try { v = window.localStorage.getItem(k); } catch (e) {}
  if (!v || v.length != 32 || /[^0-9a-f]/.test(v)) {
    // Kept for the page even when storage refuses it, so the id is stable within a run.
    v = Module.plorvaneDeviceId;
    if (!v) {
      var bytes = new Uint8Array(16);
      if (typeof crypto != 'undefined' && crypto.getRandomValues) crypto.getRandomValues(bytes);
      else for (var i = 0; i < 16; i++) bytes[i] = Math.floor(Math.random() * 256);
      v = Array.prototype.map.call(bytes, function(b) { return (b + 256).toString(16).slice(1); }).join("");
    }
    try { window.localStorage.setItem(k, v); } catch (e) {}
  }
  Module.plorvaneDeviceId = v;
  Module.plorvaneText = v;
  return lengthBytesUTF8(v);
});

EM_JS(int, plorvane_url_parameter, (const char* name), {
  var v = null;
  try { v = new URLSearchParams(window.location.search).get(UTF8ToString(name)); } catch (e) {}
  if (v === null) return -1;
  Module.plorvaneText = v;
  return lengthBytesUTF8(v);
});

EM_JS(void, plorvane_console_log, (const char* line), { console.log(UTF8ToString(line)); });

// The data folder is kept in IndexedDB as the runtime's IDBFS kept it, so that what a player
// saved with a build that used it is read back: a database named after the folder (version 21)
// with one object store FILE_DATA and an index "timestamp" on its records' field of that name;
// one record per file or folder below the folder, its key the absolute path, its value
// {timestamp: Date, mode: the stat mode bits, contents: an Int8Array of the bytes (files only)}.

// Opens the database and reads every record below path, then calls back into C++ exactly once;
// the records wait on Module.plorvaneData.records to be taken.
EM_JS(void, plorvane_mount_data, (const char* path), {
  var p = UTF8ToString(path), S = Module.plorvaneData = { db: null, records: [] }, done = false;
  var finish = function(err) {
    if (done) return;
    done = true;
    if (err) {
      console.warn('plorvane: data folder is not persistent: ' + err);
      S.db = null;
      S.records = [];
    }
    _plorvane_web_data_ready();
  };
  try {
    var req = indexedDB.open(p, 21);
    req.onupgradeneeded = function(e) {
      var db = req.result, tx = req.transaction;
      var store = db.objectStoreNames.contains('FILE_DATA') ? tx.objectStore('FILE_DATA') : db.createObjectStore('FILE_DATA');
      if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
    };
    req.onerror = function(e) { e.preventDefault(); finish(req.error || 'cannot open IndexedDB'); };
    req.onsuccess = function() {
      S.db = req.result;
      try {
        var tx = S.db.transaction(['FILE_DATA'], 'readonly');
        tx.onerror = function(e) { e.preventDefault(); finish(tx.error || 'cannot read IndexedDB'); };
        tx.objectStore('FILE_DATA').openCursor().onsuccess = function(e) {
          var c = e.target.result;
          if (!c) return finish(null);
          if (typeof c.key == 'string' && c.key.lastIndexOf(p + '/', 0) == 0 && c.value) S.records.push([c.key, c.value]);
          c.continue();
        };
      } catch (e) { finish(e); }
    };
  } catch (e) { finish(e); }
});

// Record i as read: its path left on Module.plorvaneText, its mode, time (ms) and the path's
// UTF-8 length in out[0..2]; returns the file's byte count, -1 for a folder, -2 past the last.
EM_JS(int, plorvane_data_record, (int i, double* out), {
  var r = Module.plorvaneData.records[i];
  if (!r) return -2;
  var v = r[1], c = v['contents'], t = v['timestamp'];
  // Contents that are no typed array (a plain array of bytes, an ArrayBuffer) read as bytes too.
  if (c && !ArrayBuffer.isView(c)) c = v['contents'] = new Uint8Array(c);
  HEAPF64[out >> 3] = v['mode'] || 0;
  HEAPF64[(out >> 3) + 1] = t && t.getTime ? t.getTime() : +t || 0;
  HEAPF64[(out >> 3) + 2] = lengthBytesUTF8(r[0]);
  Module.plorvaneText = r[0];
  return c ? c.byteLength : -1;
});

// Copies record i's bytes to out.
EM_JS(void, plorvane_data_contents, (int i, char* out), {
  var c = Module.plorvaneData.records[i][1]['contents'];
  HEAPU8.set(new Uint8Array(c.buffer, c.byteOffset, c.byteLength), out);
});

EM_JS(void, plorvane_data_taken, (), { Module.plorvaneData.records = []; });

// Stores one record (data is null for a folder) or, with remove, deletes it: a transaction of
// its own, asked for at once, so it is under way before the page can go; transactions on one
// store run in the order they were made, so a later write is never overtaken. durable: the
// browser reports the transaction done only once the record is on disk.
EM_JS(void, plorvane_data_store, (const char* path, const char* data, int size, int mode, double time, int durable, int remove), {
  var S = Module.plorvaneData;
  if (!S || !S.db) return;
  var key = UTF8ToString(path);
  try {
    var tx = S.db.transaction(['FILE_DATA'], 'readwrite', { 'durability': durable ? 'strict' : 'relaxed' });
    tx.onabort = function() { console.warn('plorvane: saving ' + key + ' failed: ' + tx.error); };
    var store = tx.objectStore('FILE_DATA');
    if (remove) {
      store.delete(key);
    } else {
      var record = { 'timestamp': new Date(time), 'mode': mode };
      if (data) record['contents'] = HEAP8.slice(data, data + size);
      store.put(record, key);
    }
    if (tx['commit']) tx['commit']();
  } catch (e) {
    console.warn('plorvane: saving ' + key + ' failed: ' + e);
  }
});

std::string TakeText(int length) {
  if (length < 0) return {};
  std::vector<char> buf(static_cast<size_t>(length) + 1);
  plorvane_take_text(buf.data(), static_cast<int>(buf.size()));
  return std::string(buf.data(), static_cast<size_t>(length));
}

std::function<void()>& DataReady() {
  static std::function<void()> f;
  return f;
}

std::string& DataFolder() {
  static std::string folder;
  return folder;
}

// A change in the data folder, stored as it is made.
void StoreChange(const std::string& path, const plat::FileTree::Node* node, bool durable) {
  if (!node) {
    plorvane_data_store(path.c_str(), nullptr, 0, 0, 0, 1, 1);
    return;
  }
  const std::string_view bytes = node->Bytes();
  plorvane_data_store(path.c_str(), node->folder ? nullptr : bytes.data(), static_cast<int>(bytes.size()),
                      static_cast<int>(node->mode), node->modified * 1000.0, durable, 0);
}

// Takes the records read into the tree.
void LoadRecords() {
  plat::FileTree& tree = plat::web::Files();
  for (int i = 0;; ++i) {
    double info[3] = {0, 0, 0};
    const int size = plorvane_data_record(i, info);
    if (size == -2) break;
    const std::string path = TakeText(static_cast<int>(info[2]));
    plat::FileTree::Node node;
    node.mode = static_cast<uint32_t>(info[0]);
    node.modified = info[1] / 1000.0;
    const uint32_t type = node.mode & plat::FileTree::kTypeBits;
    if (size == -1 && type == plat::FileTree::kFolderType) {
      node.folder = true;
    } else if (size >= 0 && type == plat::FileTree::kFileType) {
      node.data.resize(static_cast<size_t>(size));
      if (size > 0) plorvane_data_contents(i, node.data.data());
    } else {
      continue;  // neither a file nor a folder: nothing the program ever stored
    }
    if (!tree.Put(path, std::move(node))) plat::Log("data folder: " + path + " not read back (something in its way)");
  }
  plorvane_data_taken();
}

}  // namespace

// Called by the page once the data folder has been read in.
extern "C" EMSCRIPTEN_KEEPALIVE void plorvane_web_data_ready() {
  LoadRecords();
  plat::web::WatchFolder(DataFolder(), StoreChange);
  auto f = std::exchange(DataReady(), nullptr);
  if (f) f();
}

// For browser tests: the file at path as text ("" when missing), valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* plorvane_file_text(const char* path) {
  static std::string text;
  plat::files::ReadFile(path, text);
  return text.c_str();
}

// For browser tests: replaces the file at path with text, as the game writes; 1 when written.
extern "C" EMSCRIPTEN_KEEPALIVE int plorvane_file_write(const char* path, const char* text) {
  return plat::files::WriteFileAtomic(path, std::string(text), nullptr) ? 1 : 0;
}

namespace plat::web {

bool WebPreferences::HasKey(const std::string& key) const {
  if (fallback_.count(key)) return true;
  return plorvane_storage_get((kPrefix + key).c_str()) >= 0;
}

std::string WebPreferences::GetString(const std::string& key, const std::string& defaultValue) const {
  if (auto it = fallback_.find(key); it != fallback_.end()) return it->second;
  const int length = plorvane_storage_get((kPrefix + key).c_str());
  if (length < 0) return defaultValue;
  return TakeText(length);
}

void WebPreferences::SetString(const std::string& key, const std::string& value) {
  if (plorvane_storage_set((kPrefix + key).c_str(), value.c_str()))
    fallback_.erase(key);
  else
    fallback_[key] = value;
}

void MountDataDir(const std::string& path, std::function<void()> onReady) {
  DataReady() = std::move(onReady);
  DataFolder() = FileTree::Normal(path);
  files::MakeDirs(path);
  plorvane_mount_data(DataFolder().c_str());
}

std::string DeviceId() {
  return TakeText(plorvane_device_id((std::string(WebPreferences::kPrefix) + "device_id").c_str()));
}

std::optional<std::string> UrlParameter(const std::string& name) {
  const int length = plorvane_url_parameter(name.c_str());
  if (length < 0) return std::nullopt;
  return TakeText(length);
}

void ConsoleLog(const std::string& line) { plorvane_console_log(line.c_str()); }

}  // namespace plat::web
