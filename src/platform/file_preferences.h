// The desktop and headless preference store: a small "key=value" file of its own.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/platform.h"

namespace plat {

// Preferences kept in one text file, one escaped "key=value" per line (a backslash escapes
// "\\", "\n", "\r" and, in keys, "\="). The file is read once by the constructor; lines that
// cannot be read are skipped with a log line. Save replaces the file atomically.
class FilePreferences : public Preferences {
 public:
  // Loads the store from the file at path (a missing file is an empty store).
  explicit FilePreferences(std::string path);

  // True when key holds a value.
  bool HasKey(const std::string& key) const override;
  // The value of key, or defaultValue when it has none.
  std::string GetString(const std::string& key, const std::string& defaultValue) const override;
  // Sets the value of key in memory; Save makes it persistent.
  void SetString(const std::string& key, const std::string& value) override;
  // Writes every value to the file; on failure logs a line naming the file and keeps the
  // values in memory, so the next Save tries again.
  void Save() override;

  // The file this store reads and writes.
  const std::string& Path() const { return path_; }

  // The text of a store holding values, as Save writes it (lines in key order).
  static std::string Format(const std::map<std::string, std::string>& values);
  // Reads text in the Save format into values; each unreadable line is reported through
  // badLine(lineNumber, why) (lines count from 1) and skipped. A later line wins over an
  // earlier one with the same key.
  static void Parse(const std::string& text, std::map<std::string, std::string>& values,
                    const std::function<void(int, const std::string&)>& badLine);

 private:
  static bool ParseLine(const std::string& line, std::string& key, std::string& value, std::string& why);

  std::string path_;
  std::map<std::string, std::string> values_;
};

}  // namespace plat
