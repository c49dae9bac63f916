// The settings table, its file format (escaped "key : value : type" entries joined by " ; ")
// and its load and flush.
#include "services/settings_store.h"

#include <charconv>
#include <cstdint>
#include <locale>
#include <map>
#include <sstream>
#include <variant>
#include <vector>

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

// Stream parsing with the classic locale: the decimal point is "." whatever the user's
// locale says, and the web build's standard library has no floating-point from_chars.
template <class Real>
bool ParseReal(const std::string& text, Real& out) {
  const std::string t = Trim(text);
  if (t.empty()) return false;
  std::istringstream in(t);
  in.imbue(std::locale::classic());
  in >> out;
  return !in.fail() && in.peek() == std::char_traits<char>::eof();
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
// as "0.1" is written back as "0.1".
template <class Real>
std::string FormatReal(Real value, int maxDigits) {
  std::string text;
  for (int digits = 1; digits <= maxDigits; ++digits) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(digits);
    out << value;
    text = out.str();
    Real back{};
    if (ParseReal(text, back) && back == value) break;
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

void LoadText(Store& s, std::string text) {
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

// Every operation starts here: the first one reads the file.
Store& Loaded() {
  Store& s = S();
  if (s.loaded) return s;
  s.loaded = true;
  s.changed = false;
  s.table.clear();
  if (s.path.empty()) return s;
  std::string text;
  if (!plat::files::ReadFile(s.path, text)) {
    if (plat::files::FileExists(s.path)) plat::Log("SettingsStore: cannot read " + s.path + "; starting empty");
    return s;
  }
  LoadText(s, std::move(text));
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

bool IntOf(const Value& v, int& out) {
  int32_t parsed = 0;
  if (const auto* i = std::get_if<int32_t>(&v))
    parsed = *i;
  else if (const auto* t = std::get_if<std::string>(&v); !t || !ParseInteger(*t, parsed))
    return false;
  out = parsed;
  return true;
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

void SettingsStore::SetInt(const std::string& key, int value) { Put<int32_t>(key, value); }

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
  std::string error;
  if (!plat::files::WriteFileAtomic(s.path, text, &error))
    plat::Log("SettingsStore: cannot write " + s.path + " (" + error + "); the settings stay in memory and the next Flush tries again");
}
