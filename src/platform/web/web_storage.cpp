// localStorage preferences, the IDBFS data folder and its syncing, the device id, the page address.
#include "platform/web/web_storage.h"

#include <emscripten.h>

#include <utility>
#include <vector>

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

// Reads the folder in from IndexedDB, then calls back into C++ exactly once.
EM_JS(void, plorvane_mount_data, (const char* path), {
  var p = UTF8ToString(path), done = false;
  var finish = function(err) {
    if (done) return;
    done = true;
    if (err) console.warn('plorvane: data folder is not persistent: ' + err);
    _plorvane_web_data_ready();
  };
  try { FS.mkdir(p); } catch (e) {}
  try { FS.mount(IDBFS, {}, p); } catch (e) { finish('mount failed: ' + e); return; }
  try { FS.syncfs(true, function(err) { finish(err); }); } catch (e) { finish(e); }
});

// One write-back at a time: IDBFS misbehaves with overlapping syncs, and one more run after
// the current one covers every write that came in meanwhile.
EM_JS(void, plorvane_sync_data, (), {
  var S = Module.plorvaneSync || (Module.plorvaneSync = { busy: false, again: false, done: 0 });
  if (S.busy) { S.again = true; return; }
  S.busy = true;
  var run = function() {
    FS.syncfs(false, function(err) {
      if (err) console.warn('plorvane: saving the data folder failed: ' + err);
      S.done++;
      if (S.again) { S.again = false; run(); } else { S.busy = false; }
    });
  };
  run();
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

}  // namespace

// Called by the page once the data folder has been read in.
extern "C" EMSCRIPTEN_KEEPALIVE void plorvane_web_data_ready() {
  auto f = std::exchange(DataReady(), nullptr);
  if (f) f();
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
  plorvane_mount_data(path.c_str());
}

void SyncDataDir() { plorvane_sync_data(); }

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
