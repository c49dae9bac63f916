// Reading, writing and escaping the preference file.
#include "platform/file_preferences.h"

#include <utility>

#include "platform/files.h"

namespace plat {

namespace {

// Keeps each entry on one line and its key separable. "=" is escaped in keys alone, since the
// first bare one ends the key: key "a=b" with value "c=d" is written as a\=b=c=d.
void AppendEscaped(std::string& out, const std::string& text, bool isKey) {
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '=':
        if (isKey) out += '\\';
        out += '=';
        break;
      default: out += c;
    }
  }
}

}  // namespace

FilePreferences::FilePreferences(std::string path) : path_(std::move(path)) {
  std::string text, problem;
  // Never waits on a FIFO or a device in its place.
  const files::ReadOutcome got = files::ReadRegularFile(path_, text, &problem);
  if (got != files::ReadOutcome::Read) {
    // A missing file is not logged; either way the map stays empty.
    if (got != files::ReadOutcome::Missing)
      Log("Preferences: cannot read " + path_ + " (" + problem + "); starting with no preferences");
    return;
  }
  Parse(text, values_, [this](int line, const std::string& why) {
    Log("Preferences: skipping line " + std::to_string(line) + " of " + path_ + ": " + why);
  });
}

bool FilePreferences::HasKey(const std::string& key) const { return values_.count(key) != 0; }

std::string FilePreferences::GetString(const std::string& key, const std::string& defaultValue) const {
  const auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

// Changes memory only; the file follows at the next Save.
void FilePreferences::SetString(const std::string& key, const std::string& value) { values_[key] = value; }

// A failed write leaves values_ untouched, so a later Save can try again with everything.
void FilePreferences::Save() {
  std::string error;
  if (!files::WriteFileAtomic(path_, Format(values_), &error))
    Log("Preferences: cannot save " + path_ + " (" + error + "); the values stay in memory");
}

// The map is sorted by key, so equal contents give the same text whatever order they were set in.
std::string FilePreferences::Format(const std::map<std::string, std::string>& values) {
  std::string out;
  for (const auto& [key, value] : values) {
    AppendEscaped(out, key, true);
    out += '=';
    AppendEscaped(out, value, false);
    out += '\n';
  }
  return out;
}

// Bad lines are reported and skipped without losing the others. When a key appears twice, the
// later line wins.
void FilePreferences::Parse(const std::string& text, std::map<std::string, std::string>& values,
                            const std::function<void(int, const std::string&)>& badLine) {
  size_t start = 0;
  int number = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // The last line may lack its newline; start then passes the end of the text and the loop
    // stops.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // Counted before blank lines are skipped, so a reported number matches the line in the file.
    ++number;
    // A raw carriage return can only come from an editor's line ending: ours are escaped.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::string key, value, why;
    if (ParseLine(line, key, value, why))
      values[key] = value;
    else
      badLine(number, why);
  }
}

// Undoes AppendEscaped in one pass, with target moving from key to value at the first bare "=";
// later ones belong to the value. On false, key and value may hold partial text, which Parse
// discards.
bool FilePreferences::ParseLine(const std::string& line, std::string& key, std::string& value, std::string& why) {
  key.clear();
  value.clear();
  std::string* target = &key;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '=' && target == &key) {
      target = &value;
      continue;
    }
    if (c != '\\') {
      *target += c;
      continue;
    }
    // Steps onto the escaped character, so an escaped "=" never reaches the separator test above.
    if (++i == line.size()) {
      why = "it ends in a lone backslash";
      return false;
    }
    switch (line[i]) {
      case '\\': *target += '\\'; break;
      case 'n': *target += '\n'; break;
      case 'r': *target += '\r'; break;
      case '=': *target += '='; break;
      default:
        why = std::string("unknown escape \\") + line[i];
        return false;
    }
  }
  // No bare "=" was met: "abc" fails here, while "abc=" passes with an empty value.
  if (target == &key) {
    why = "it has no '='";
    return false;
  }
  return true;
}

}  // namespace plat
