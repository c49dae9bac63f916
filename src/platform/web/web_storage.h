// Browser storage: localStorage preferences, the data folder kept in IndexedDB, the device id.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace plat::web {

// Preferences kept in the page's localStorage under "plorvane."-prefixed keys. Where
// localStorage is missing or refuses writes (private modes) values live for the page only.
class WebPreferences : public Preferences {
 public:
  // Key prefix in localStorage.
  static constexpr const char* kPrefix = "plorvane.";
  bool HasKey(const std::string& key) const override;
  std::string GetString(const std::string& key, const std::string& defaultValue) const override;
  void SetString(const std::string& key, const std::string& value) override;
  // localStorage writes are already persistent, so there is nothing left to do.
  void Save() override {}

 private:
  std::map<std::string, std::string> fallback_;  // values localStorage would not take
};

// The persistent data folder: made, read in from IndexedDB, then onReady runs once (also when
// IndexedDB is missing or fails: the folder then lasts for the page only). From then on every
// file written, removed or folder made below it is stored in IndexedDB as it happens.
void MountDataDir(const std::string& path, std::function<void()> onReady);

// The id made for this browser on first use (32 hex digits) and kept in localStorage.
std::string DeviceId();
// A query parameter of the page's address, if present (?name=value).
std::optional<std::string> UrlParameter(const std::string& name);
// Writes a line to the browser console.
void ConsoleLog(const std::string& line);

}  // namespace plat::web
