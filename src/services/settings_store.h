// The game's persistent key-value store: one text file read whole into memory on first use,
// rewritten whole (and atomically) by Flush.
#pragma once

#include <string>

// Process-wide settings: sound switch, chosen mode, best scores, tutorial counters, the rate
// switch and the saved games. Every operation works on memory; only Flush touches the file,
// and only when something changed since loading. Callers flush right after their writes.
//
// Reading a key with another kind than it holds: GetInt and GetInt(key) answer every number
// the file can hold (64-bit integers, floats, doubles, and texts that read as numbers) as
// the whole number at or below it, held to the int range (5000000000 reads as 2147483647,
// 5000.5 as 5000); GetBool accepts a text that reads as "true"/"false" in any case. Any other
// mismatch (a boolean read as an int, a NaN, a word) answers as if the key were absent (the
// default, or 0) but leaves the stored value and its kind alone and inserts nothing.
// GetString gives the text form of any kind.
//
// Loading a damaged file never fails: an entry with fewer than three parts, a value text
// that does not read as its kind, or an unknown type tag is skipped with a log line (an
// unknown tag logs "Unsupported type: " and the tag), and a skipped entry is not written back
// by a later Flush. When a key occurs twice the later entry wins.
//
// A settings file that is there but cannot be used is the player's and is never replaced:
// when it cannot be read (no permission, an I/O error), is no regular file (a FIFO, a folder,
// a device; never opened, so never waited on) or is a loop of symbolic links, one log line
// names it and the run plays on with its settings in memory, and no Flush writes the file.
// A settings file that is a symbolic link stays one: saves replace the file it leads to.
// The first use also removes temporary files that saves interrupted by a crash left beside it.
class SettingsStore {
 public:
  // Uses the file at filePath (the data folder plus "settings.dat" in the app) and drops the
  // table in memory, so the next operation loads from that file.
  static void Configure(const std::string& filePath);
  // The file in use ("" before Configure).
  static const std::string& FilePath();
  // Drops the table in memory without writing it; the next operation reloads the file (tests).
  static void Reset();

  // Stores a 32-bit integer under key, replacing any value and kind; except that writing the
  // very number GetInt(key) answers keeps what the key holds (a 64-bit best score read as
  // 2147483647 and written back as the best stays the 64-bit number).
  static void SetInt(const std::string& key, int value);
  // Stores a text under key, replacing any value and kind.
  static void SetString(const std::string& key, const std::string& value);
  // Stores a boolean under key, replacing any value and kind.
  static void SetBool(const std::string& key, bool value);

  // The integer under key; when the key is absent, stores defaultValue (to be written by the
  // next Flush) and returns it.
  static int GetInt(const std::string& key, int defaultValue);
  // The text form of the value under key ("True"/"False" for booleans, decimal digits for
  // integers); when the key is absent, stores defaultValue and returns it.
  static std::string GetString(const std::string& key, const std::string& defaultValue);
  // The boolean under key; when the key is absent, stores defaultValue and returns it.
  static bool GetBool(const std::string& key, bool defaultValue);
  // The integer under key, or 0 when absent; stores nothing.
  static int GetInt(const std::string& key);
  // True when key holds a usable value.
  static bool HasKey(const std::string& key);

  // Removes key if present; the next Flush rewrites the file either way.
  static void DeleteKey(const std::string& key);
  // Writes the whole table to the file if anything changed since loading. On failure logs a
  // line naming the file and keeps everything in memory; the next Flush tries again. Writes
  // nothing when the file was found unusable at loading (see above).
  static void Flush();

  // Replaces the table with what a settings file holding text gives, as loading it would
  // (with its log lines); no file is read, removed or written. For tests and the fuzz target.
  static void LoadFromText(const std::string& text);
  // The text that Flush writes for the table as it is now.
  static std::string FileText();
};
