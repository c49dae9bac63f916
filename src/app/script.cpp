// The --script input format: one event per line ("FRAME down X Y", "FRAME back", ...), and how
// long a headless run of a script lasts.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "app/app.h"
#include "platform/decimal.h"

namespace app {

namespace {

// Every character the C locale calls a blank: a line holding only a form feed, a vertical tab
// or the stray CR of a CR CR LF line end is a blank line like any other.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

bool ParseFrame(const std::string& s, int64_t& out) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

// A value too large for a float fails rather than saturating.
bool ParseCoordinate(const std::string& s, float& out) { return plat::decimal::Read(s, out); }

// The line as quoted in an error: without its blanks at either end, so a CR does not move the
// cursor back over the message.
std::string Quoted(const std::string& line) {
  size_t first = 0, last = line.size();
  while (first < last && IsBlank(line[first])) ++first;
  while (last > first && IsBlank(line[last - 1])) --last;
  return "'" + line.substr(first, last - first) + "'";
}

}  // namespace

bool ParseScript(const std::string& text, std::vector<ScriptEvent>& out, std::string& error) {
  out.clear();
  int number = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    const std::vector<std::string> w = Words(line);
    if (w.empty() || w[0][0] == '#') continue;
    auto bad = [&](const std::string& why) {
      error = "script line " + std::to_string(number) + ": " + why + ": " + Quoted(line);
      out.clear();
      return false;
    };
    ScriptEvent e;
    if (!ParseFrame(w[0], e.frame) || e.frame < 1) return bad("the first word must be a frame number from 1");
    if (w.size() < 2) return bad("missing the event");
    const std::string& kind = w[1];
    const bool pointer = kind == "down" || kind == "move" || kind == "up";
    if (pointer) {
      if (w.size() != 4) return bad("'" + kind + "' wants X and Y");
      if (!ParseCoordinate(w[2], e.x) || !ParseCoordinate(w[3], e.y)) return bad("X and Y must be numbers");
      e.kind = kind == "down" ? ScriptEvent::Kind::Down : kind == "move" ? ScriptEvent::Kind::Move : ScriptEvent::Kind::Up;
    } else if (kind == "back" || kind == "pause" || kind == "resume") {
      if (w.size() != 2) return bad("'" + kind + "' takes nothing more");
      e.kind = kind == "back" ? ScriptEvent::Kind::Back : kind == "pause" ? ScriptEvent::Kind::Pause : ScriptEvent::Kind::Resume;
    } else if (kind == "text") {
      // The rest of the line after the word and its blanks, as typed; blanks at its end are
      // the line's own (a CR of a CRLF end).
      size_t at = line.find("text");
      at = line.find_first_not_of(" \t\n\v\f\r", at + 4);
      if (w.size() < 3 || at == std::string::npos) return bad("'text' wants the text to type");
      size_t last = line.size();
      while (last > at && IsBlank(line[last - 1])) --last;
      e.kind = ScriptEvent::Kind::Text;
      e.text = line.substr(at, last - at);
    } else if (kind == "ad") {
      // What the player does to the advert on screen: let it play to its end, or close it.
      if (w.size() != 3 || (w[2] != "watch" && w[2] != "close")) return bad("'ad' wants 'watch' or 'close'");
      e.kind = w[2] == "watch" ? ScriptEvent::Kind::AdWatch : ScriptEvent::Kind::AdClose;
    } else {
      return bad("unknown event '" + kind + "' (down, move, up, back, pause, resume, text, ad)");
    }
    out.push_back(e);
  }
  return true;
}

int64_t HeadlessRunFrames(const std::vector<ScriptEvent>& script) {
  constexpr int64_t kShortest = 120, kAfterLatest = 60;
  int64_t latest = 0;
  for (const ScriptEvent& e : script) latest = std::max(latest, e.frame);
  // A script may list its events in any order; the run lasts past the latest one, and an
  // event too late to add a second to runs for as many frames as can be counted.
  constexpr int64_t kMost = std::numeric_limits<int64_t>::max();
  const int64_t end = latest > kMost - kAfterLatest ? kMost : latest + kAfterLatest;
  return std::max(kShortest, end);
}

}  // namespace app
