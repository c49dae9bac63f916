// The settings table, its file format (escaped "key : value : type" entries joined by " ; ")
// and its load and flush.
#include "services/settings_store.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <variant>
#include <vector>

#include "platform/decimal.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace {

// The six kinds, in the order of kTags.
using Value = std::variant<int32_t, std::string, bool, float, int64_t, double>;
constexpr const char* kTags[] = {"System.Int32", "System.String", "System.Boolean",
                                 "System.Single", "System.Int64", "System.Double"};
constexpr const char* kEntrySeparator = " ; ";
constexpr const char* kPartSeparator = " : ";

struct Store {
  std::string path;
  bool loaded = false;
  bool changed = false;
  // False when the file is there but could not be read, or is no regular file: what it holds
  // is the player's, so it is never replaced, and the settings of this run stay in memory.
  bool writable = true;
  // Sorted, so the file comes out byte-for-byte the same on every build.
  std::map<std::string, Value> table;
};

Store& S() {
  static Store s;
  return s;
}

std::string Trim(const std::string& text) {
  const char* blanks = " \t\r\n\f\v";
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

template <class Int>
bool ParseInteger(const std::string& text, Int& out) {
  const std::string t = Trim(text);
  if (t.empty()) return false;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
  return ec == std::errc() && end == t.data() + t.size();
}

// The decimal point is "." whatever the user's locale says.
template <class Real>
bool ParseReal(const std::string& text, Real& out) {
  const std::string t = Trim(text);
  if (t.empty()) return false;
  return plat::decimal::Read(t, out);
}

bool EqualsIgnoringCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return i == a.size() && !b[i];
}

bool ParseBool(const std::string& text, bool& out) {
  const bool isTrue = EqualsIgnoringCase(text, "true");
  if (!isTrue && !EqualsIgnoringCase(text, "false")) return false;
  out = isTrue;
  return true;
}

// The shortest decimal text that reads back as the same number, so a float the file held
// as "0.1" is written back as "0.1"; a whole number below 1e17 in plain digits ("5000", not
// "5e+03"), as a person would write a score.
template <class Real>
std::string FormatReal(Real value, int maxDigits) {
  auto format = [&](int digits, bool fixed) { return plat::decimal::Write(value, digits, fixed); };
  auto readsBack = [&](const std::string& text) {
    Real back{};
    return ParseReal(text, back) && back == value;
  };
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < Real(1e17)) {
    const std::string whole = format(0, true);
    if (readsBack(whole)) return whole;
  }
  std::string text;
  for (int digits = 1; digits <= maxDigits; ++digits) {
    text = format(digits, false);
    if (readsBack(text)) break;
  }
  return text;
}

std::string TextOf(const Value& v) {
  switch (v.index()) {
    case 0: return std::to_string(std::get<int32_t>(v));
    case 1: return std::get<std::string>(v);
    case 2: return std::get<bool>(v) ? "True" : "False";
    case 3: return FormatReal(std::get<float>(v), 9);
    case 4: return std::to_string(std::get<int64_t>(v));
    default: return FormatReal(std::get<double>(v), 17);
  }
}

// Reads a value text by its type tag; false when the text does not read as that kind.
bool ParseValue(size_t kind, const std::string& text, Value& out) {
  switch (kind) {
    case 0: {
      int32_t i = 0;
      if (!ParseInteger(text, i)) return false;
      out.emplace<int32_t>(i);
      return true;
    }
    case 1: out.emplace<std::string>(text); return true;
    case 2: {
      bool b = false;
      if (!ParseBool(text, b)) return false;
      out.emplace<bool>(b);
      return true;
    }
    case 3: {
      float f = 0;
      if (!ParseReal(text, f)) return false;
      out.emplace<float>(f);
      return true;
    }
    case 4: {
      int64_t l = 0;
      if (!ParseInteger(text, l)) return false;
      out.emplace<int64_t>(l);
      return true;
    }
    default: {
      double d = 0;
      if (!ParseReal(text, d)) return false;
      out.emplace<double>(d);
      return true;
    }
  }
}

// Every separator character inside a key or value is preceded by a backslash, so neither
// " ; " nor " : " can appear inside one. One pass does the three replacements in their
// order (backslashes, then semicolons, then colons) because none re-escapes another's output.
void AppendEscaped(std::string& out, const std::string& text) {
  for (char c : text) {
    if (c == '\\' || c == ';' || c == ':') out += '\\';
    out += c;
  }
}

std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
  std::string out;
  out.reserve(text.size());
  size_t start = 0;
  for (size_t hit; (hit = text.find(from, start)) != std::string::npos; start = hit + from.size()) {
    out.append(text, start, hit - start);
    out += to;
  }
  out.append(text, start, std::string::npos);
  return out;
}

// The file's own three steps, in order, so hand-edited text reads the same as everywhere else.
std::string Unescape(const std::string& text) {
  return ReplaceAll(ReplaceAll(ReplaceAll(text, "\\;", ";"), "\\:", ":"), "\\\\", "\\");
}

std::vector<std::string> Split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t hit; (hit = text.find(separator, start)) != std::string::npos; start = hit + separator.size())
    parts.push_back(text.substr(start, hit - start));
  parts.push_back(text.substr(start));
  return parts;
}

void LoadEntries(Store& s, std::string text) {
  // A text editor's final line break (LF or CRLF) is not part of the last entry.
  if (!text.empty() && text.back() == '\n') {
    text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
  }
  int number = 0;
  for (const std::string& entry : Split(text, kEntrySeparator)) {
    if (entry.empty()) continue;
    ++number;
    const std::string where = "entry " + std::to_string(number) + " of " + s.path;
    std::vector<std::string> parts = Split(entry, kPartSeparator);
    if (parts.size() < 3) {
      plat::Log("SettingsStore: skipping " + where + ": it has " + std::to_string(parts.size()) +
                " part(s), a key, a value and a type are needed");
      continue;
    }
    if (parts.size() > 3)
      plat::Log("SettingsStore: " + where + " has " + std::to_string(parts.size()) +
                " parts; using the first three");
    const std::string key = Unescape(parts[0]);
    const std::string valueText = Unescape(parts[1]);
    const std::string& tag = parts[2];
    size_t kind = 0;
    while (kind < std::size(kTags) && tag != kTags[kind]) ++kind;
    if (kind == std::size(kTags)) {
      plat::Log("Unsupported type: " + tag);
      continue;
    }
    Value v;
    if (!ParseValue(kind, valueText, v)) {
      plat::Log("SettingsStore: skipping key '" + key + "' in " + where + ": '" + valueText + "' is not a valid " + tag);
      continue;
    }
    s.table[key] = std::move(v);
  }
}

// A temporary file of a save older than this was left by a process that died while saving.
constexpr double kStaleTemporarySeconds = 60;

// Every operation starts here: the first one reads the file.
Store& Loaded() {
  Store& s = S();
  if (s.loaded) return s;
  s.loaded = true;
  s.changed = false;
  s.writable = true;
  s.table.clear();
  if (s.path.empty()) return s;
  plat::files::RemoveStaleTemporaries(s.path, kStaleTemporarySeconds);
  std::string text, why;
  switch (plat::files::ReadRegularFile(s.path, text, &why)) {
    case plat::files::ReadOutcome::Read: LoadEntries(s, std::move(text)); break;
    case plat::files::ReadOutcome::Missing: break;
    case plat::files::ReadOutcome::NotRegular:
    case plat::files::ReadOutcome::LinkLoop:
    case plat::files::ReadOutcome::Unreadable:
      s.writable = false;
      plat::Log("SettingsStore: cannot read " + s.path + " (" + why +
                "); playing on with settings in memory only, and the file is left as it is");
      break;
  }
  return s;
}

const Value* Find(const std::string& key) {
  Store& s = Loaded();
  const auto it = s.table.find(key);
  return it == s.table.end() ? nullptr : &it->second;
}

template <class T>
void Put(const std::string& key, T value) {
  Store& s = Loaded();
  s.table[key].emplace<T>(std::move(value));
  s.changed = true;
}

// The whole number at or below value, held to the int range; false for NaN. Rounding down
// keeps comparisons with whole numbers as they were: a score beats 5000.5 exactly when it
// beats 5000.
bool SaturatedInt(double value, int& out) {
  if (std::isnan(value)) return false;
  constexpr int kMost = std::numeric_limits<int>::max(), kLeast = std::numeric_limits<int>::min();
  const double whole = std::floor(value);
  out = whole >= static_cast<double>(kMost) ? kMost : whole <= static_cast<double>(kLeast) ? kLeast : static_cast<int>(whole);
  return true;
}

bool SaturatedInt(int64_t value, int& out) {
  out = static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  return true;
}

// The integer view of any number the table holds, and of a text that reads as one.
bool IntOf(const Value& v, int& out) {
  switch (v.index()) {
    case 0: out = std::get<int32_t>(v); return true;
    case 1: {
      const std::string& t = std::get<std::string>(v);
      int64_t whole = 0;
      if (ParseInteger(t, whole)) return SaturatedInt(whole, out);
      double real = 0;
      return ParseReal(t, real) && SaturatedInt(real, out);
    }
    case 2: return false;
    case 3: return SaturatedInt(static_cast<double>(std::get<float>(v)), out);
    case 4: return SaturatedInt(std::get<int64_t>(v), out);
    default: return SaturatedInt(std::get<double>(v), out);
  }
}

bool BoolOf(const Value& v, bool& out) {
  if (const auto* b = std::get_if<bool>(&v)) {
    out = *b;
    return true;
  }
  const auto* t = std::get_if<std::string>(&v);
  return t && ParseBool(*t, out);
}

}  // namespace

void SettingsStore::Configure(const std::string& filePath) {
  Store& s = S();
  s.path = filePath;
  s.loaded = false;
  s.changed = false;
  s.table.clear();
}

const std::string& SettingsStore::FilePath() { return S().path; }

void SettingsStore::Reset() {
  Store& s = S();
  s.loaded = false;
  s.changed = false;
  s.table.clear();
}

void SettingsStore::SetInt(const std::string& key, int value) {
  // Writing back the number GetInt answered keeps what the key holds: a best score of
  // 5000000000 or 5000.5 stays so when a lower game over writes the best it was shown.
  Store& s = Loaded();
  if (const auto it = s.table.find(key); it != s.table.end()) {
    int current = 0;
    if (IntOf(it->second, current) && current == value) {
      s.changed = true;
      return;
    }
  }
  Put<int32_t>(key, value);
}

void SettingsStore::SetString(const std::string& key, const std::string& value) { Put<std::string>(key, value); }

void SettingsStore::SetBool(const std::string& key, bool value) { Put<bool>(key, value); }

int SettingsStore::GetInt(const std::string& key, int defaultValue) {
  if (const Value* v = Find(key)) {
    int out = 0;
    return IntOf(*v, out) ? out : defaultValue;
  }
  SetInt(key, defaultValue);
  return defaultValue;
}

std::string SettingsStore::GetString(const std::string& key, const std::string& defaultValue) {
  if (const Value* v = Find(key)) return TextOf(*v);
  SetString(key, defaultValue);
  return defaultValue;
}

bool SettingsStore::GetBool(const std::string& key, bool defaultValue) {
  if (const Value* v = Find(key)) {
    bool out = false;
    return BoolOf(*v, out) ? out : defaultValue;
  }
  SetBool(key, defaultValue);
  return defaultValue;
}

int SettingsStore::GetInt(const std::string& key) {
  int out = 0;
  const Value* v = Find(key);
  return v && IntOf(*v, out) ? out : 0;
}

bool SettingsStore::HasKey(const std::string& key) { return Find(key) != nullptr; }

void SettingsStore::DeleteKey(const std::string& key) {
  Store& s = Loaded();
  s.table.erase(key);
  s.changed = true;
}

void SettingsStore::Flush() {
  Store& s = Loaded();
  if (!s.changed) return;
  if (s.path.empty()) {
    plat::Log("SettingsStore: no settings file configured; the settings stay in memory");
    return;
  }
  // Said once, when the file was found unusable.
  if (!s.writable) return;
  std::string error;
  if (!plat::files::WriteFileAtomic(s.path, SettingsStore::FileText(), &error))
    plat::Log("SettingsStore: cannot write " + s.path + " (" + error + "); the settings stay in memory and the next Flush tries again");
}

void SettingsStore::LoadFromText(const std::string& text) {
  Store& s = S();
  s.loaded = true;
  s.changed = false;
  s.writable = true;
  s.table.clear();
  LoadEntries(s, text);
}

std::string SettingsStore::FileText() {
  Store& s = Loaded();
  std::string text;
  size_t size = 0;
  for (const auto& [key, value] : s.table) size += key.size() + 48 + (value.index() == 1 ? std::get<1>(value).size() : 0);
  text.reserve(size + size / 8);
  bool first = true;
  for (const auto& [key, value] : s.table) {
    if (!first) text += kEntrySeparator;
    first = false;
    AppendEscaped(text, key);
    text += kPartSeparator;
    AppendEscaped(text, TextOf(value));
    text += kPartSeparator;
    text += kTags[value.index()];
  }
  return text;
}
