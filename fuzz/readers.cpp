// What must hold of every input to the readers of outside input.
#include "fuzz/readers.h"

#include <cmath>
#include <vector>

#include "app/app.h"
#include "platform/platform.h"
#include "play/game_data.h"
#include "services/settings_store.h"
#include "tests/support/json_reference.h"

namespace fuzz {

namespace {

// The readers log what they skip; thousands of inputs a second must not fill the terminal.
void QuietLog() {
  plat::Services& s = plat::Current();
  // A log that is already installed stays; the silent one only fills an empty slot.
  if (!s.log) s.log = [](const std::string&) {};
}

// Keeps a failure message on one line and unambiguous: printable ASCII passes as it is, and other
// bytes become \x and two hex digits. The backslash is escaped too, so a newline shows as \x0a and
// a real backslash as \x5c.
std::string Printable(const std::string& text) {
  std::string out;
  // Read as unsigned, so a byte such as 0xe9 gives the indexes 14 and 9 below, not negative ones.
  for (unsigned char c : text) {
    if (c >= 32 && c < 127 && c != '\\') {
      out += static_cast<char>(c);
    } else {
      static const char* hex = "0123456789abcdef";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

std::string CheckSettingsText(const uint8_t* data, size_t size) {
  QuietLog();
  SettingsStore::Configure("");
  const std::string input(reinterpret_cast<const char*>(data), size);
  SettingsStore::LoadFromText(input);
  const std::string written = SettingsStore::FileText();
  // The input itself is no yardstick, since loading may skip parts of it. The first text written
  // is, and a second load and write must reproduce it.
  SettingsStore::LoadFromText(written);
  const std::string again = SettingsStore::FileText();
  if (again != written)
    return "a flushed text does not load back to the same table: wrote '" + Printable(written) + "', then '" +
           Printable(again) + "'";
  // Typed reads of keys the dictionary makes likely: each answers, and writing back the number
  // an int read gives leaves the stored value and its kind as they were.
  for (const char* key : {"a", "b", "k", "best", "Zumbar2KtBest0808"}) {
    if (!SettingsStore::HasKey(key)) continue;
    const int first = SettingsStore::GetInt(key, -7);
    // Two reads with different fallbacks tell an int from anything else: a stored 5 answers 5
    // twice, while a value that is no int answers -7 and then -8. A stored -7 still counts, as the
    // second read gives -7 again.
    const bool isNumber = SettingsStore::GetInt(key, -8) == first;
    if (isNumber && SettingsStore::GetInt(key) != first) return std::string("GetInt answers two numbers for ") + key;
    SettingsStore::GetBool(key, false);
    SettingsStore::GetString(key, "");
    if (isNumber) {
      // The table should still match `again` here, so a difference afterwards comes from the reads
      // or this write.
      SettingsStore::SetInt(key, first);
      if (SettingsStore::FileText() != again)
        return std::string("writing back the int read of '") + key + "' changed the table: '" + Printable(again) +
               "' became '" + Printable(SettingsStore::FileText()) + "'";
    }
  }
  SettingsStore::Configure("");
  return "";
}

std::string CheckGameDataText(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::string why;
  const std::optional<GameData> record = FromJson(input, &why);
  // A refusal is a good outcome as long as it comes with a reason.
  if (!record) return why.empty() ? "a refused record has no reason" : "";
  const std::string json = ToJson(*record);
  std::string whyBack;
  const std::optional<GameData> back = FromJson(json, &whyBack);
  if (!back) return "a record as written does not read back (" + whyBack + "): " + Printable(json);
  if (!(*back == *record)) return "a record as written reads back as another record: " + Printable(json);
  // Comparing the texts as well catches a difference that the record's == does not see.
  if (ToJson(*back) != json) return "a record writes two different texts: " + Printable(json);
  return "";
}

std::string CheckJsonText(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string problem = json_reference::AgreeWithLibrary(input);
  return problem.empty() ? "" : problem + ", for " + Printable(std::string(input));
}

std::string CheckScriptText(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<app::ScriptEvent> events;
  std::string error;
  if (!app::ParseScript(input, events, error)) {
    if (error.empty()) return "a refused script has no error";
    if (error.find('\n') != std::string::npos) return "a script error is more than one line: " + Printable(error);
    // rfind from position 0 can match only at the start, so this tests the prefix.
    if (error.rfind("script line ", 0) != 0) return "a script error names no line: " + Printable(error);
    if (!events.empty()) return "a refused script left events behind";
    return "";
  }
  const int64_t frames = app::HeadlessRunFrames(events);
  for (const app::ScriptEvent& e : events) {
    if (e.frame < 1) return "an event before frame 1";
    if (!std::isfinite(e.x) || !std::isfinite(e.y)) return "an event at a coordinate that is not a number";
    // An event on the run's last frame is accepted: one at frame 300 needs a run of at least 300
    // frames.
    if (frames < e.frame) return "the run stops before an event";
    if (e.kind == app::ScriptEvent::Kind::Text && (e.text.empty() || e.text.find('\n') != std::string::npos))
      return "a text event types nothing, or a line break";
  }
  // Outside the loop, so the minimum holds for a script without events too.
  if (frames < 120) return "a run shorter than 120 frames";
  return "";
}

}  // namespace fuzz
