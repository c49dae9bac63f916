// Decoding and checking of the leaderboard query string.
#include "query.h"

#include <array>

namespace lb {

namespace {

// Turns a raw query string into a Query whose set fields have all passed their checks. ParseQuery
// splits the string at '&', decodes each name and value with PercentDecode and passes them to
// SetField, which picks the check for that name. Errors travel back as strings, empty meaning
// success, and the first one ends the parse. Fields stored before an error stay in the result, so
// a caller must look at ok() before using the query.
constexpr std::array<std::string_view, 6> kBoards = {
    "Zumbar2Kt0808", "Zumbar2KtTime", "Zumbar2Kt1010",
    "Zumbar2KtBomb", "Zumbar2KtRotate", "Zumbar2KtSudoku"};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parses an optional '-' and decimal digits. nullopt when it is not a number; a value too
// large for int64 is clamped to a huge one so that the range check reports it.
std::optional<int64_t> ParseInteger(std::string_view s) {
  bool negative = false;
  if (!s.empty() && s[0] == '-') {
    negative = true;
    s.remove_prefix(1);
  }
  // A lone "-" is empty by now and is refused too.
  if (s.empty() || s.size() > 64) return std::nullopt;
  int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    // Digits stop being added once the value reaches 10^15, so it stays below 10^16 and cannot
    // overflow. That is far beyond the limits passed to SetInteger, so a longer number is still
    // reported as out of range.
    if (v < 1'000'000'000'000'000LL) v = v * 10 + (c - '0');
  }
  return negative ? -v : v;
}

std::string Range(std::string_view name, int64_t lo, int64_t hi) {
  return std::string(name) + " must be an integer from " + std::to_string(lo) + " to " +
         std::to_string(hi);
}

// Checks a text field: UTF-8, no control characters, a length within bounds.
std::string CheckText(std::string_view name, std::string_view v, size_t maxBytes,
                      size_t maxChars) {
  if (v.empty()) return std::string(name) + " is empty";
  // This comes before the next two checks because HasControl and CodePoints assume well-formed
  // UTF-8.
  if (!IsUtf8(v)) return std::string(name) + " is not valid UTF-8";
  if (HasControl(v)) return std::string(name) + " holds a control character";
  if (v.size() > maxBytes || CodePoints(v) > maxChars) {
    return std::string(name) + " is longer than " + std::to_string(maxChars) + " characters";
  }
  return {};
}

template <typename T>
std::string SetInteger(std::optional<T>& field, std::string_view name, std::string_view v,
                       int64_t lo, int64_t hi) {
  auto n = ParseInteger(v);
  // The range is checked before the cast, so narrowing to an int field loses nothing with the
  // limits used here. On failure the field stays unset.
  if (!n || *n < lo || *n > hi) return Range(name, lo, hi);
  field = static_cast<T>(*n);
  return {};
}

// Returns an empty string on success and for a name it does not know. A field is set only by a
// value that passed, and parsing stops at the first error, so a field already set means the name
// came before.
std::string SetField(Query& q, std::string_view key, std::string value) {
  if (key == "ime") {
    if (q.ime) return "ime is given twice";
    // Text never has more code points than bytes, so the byte limit alone decides here.
    if (auto e = CheckText("ime", value, Limits::kMaxImeBytes, Limits::kMaxImeBytes);
        !e.empty())
      return e;
    q.ime = std::move(value);
  } else if (key == "name_game") {
    if (q.nameGame) return "name_game is given twice";
    if (!IsKnownBoard(value)) return "name_game is not a known board";
    q.nameGame = std::move(value);
  } else if (key == "mode_game") {
    if (q.modeGame) return "mode_game is given twice";
    if (auto e = CheckText("mode_game", value, 64, 64); !e.empty()) return e;
    q.modeGame = std::move(value);
  } else if (key == "player_name") {
    if (q.playerName) return "player_name is given twice";
    if (auto e = CheckText("player_name", value, Limits::kMaxNameBytes, Limits::kMaxNameChars);
        !e.empty())
      return e;
    q.playerName = std::move(value);
  } else if (key == "score") {
    if (q.score) return "score is given twice";
    return SetInteger(q.score, "score", value, 0, Limits::kMaxScore);
  } else if (key == "avt") {
    if (q.avt) return "avt is given twice";
    return SetInteger(q.avt, "avt", value, 0, Limits::kMaxAvt);
  } else if (key == "take") {
    if (q.take) return "take is given twice";
    return SetInteger(q.take, "take", value, 1, Limits::kMaxTake);
  } else if (key == "page") {
    if (q.page) return "page is given twice";
    return SetInteger(q.page, "page", value, 0, Limits::kMaxPage);
  } else if (key == "type") {
    if (q.type) return "type is given twice";
    return SetInteger(q.type, "type", value, 0, 2);
  } else if (key == "around") {
    if (q.around) return "around is given twice";
    return SetInteger(q.around, "around", value, 0, Limits::kMaxAround);
  }
  return {};
}

}  // namespace

bool IsKnownBoard(std::string_view board) {
  for (auto b : kBoards) {
    if (b == board) return true;
  }
  return false;
}

std::optional<std::string> PercentDecode(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%') {
      // Both digits must lie inside the input: in "a%4" the escape starts at index 1, and 1 + 2
      // reaches the size 3, so it is refused.
      if (i + 2 >= in.size()) return std::nullopt;
      int hi = HexValue(in[i + 1]), lo = HexValue(in[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      // For example, %C3 gives 12 * 16 + 3 = 195, the single byte C3. Any byte value can come out,
      // so text is checked as UTF-8 only after decoding.
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// The lead byte gives the length and the top bits of the code point, and each following byte adds
// six bits. E2 82 AC starts with 2, becomes 0x82 and ends as 0x20AC.
bool IsUtf8(std::string_view s) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    uint32_t cp;
    // C0 and C1 could only start overlong forms, so two-byte sequences begin at C2 and need no
    // overlong test later.
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (n - i < len) return false;
    for (size_t k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return false;
    if (cp >= 0xD800 && cp <= 0xDFFF) return false;
    i += len;
  }
  return true;
}

bool HasControl(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7F) return true;
    // U+0080 ... U+009F are C2 80 ... C2 9F.
    if (c == 0xC2 && i + 1 < s.size()) {
      unsigned char d = static_cast<unsigned char>(s[i + 1]);
      if (d >= 0x80 && d <= 0x9F) return true;
    }
  }
  return false;
}

size_t CodePoints(std::string_view s) {
  size_t n = 0;
  for (char c : s) {
    // Continuation bytes have the form 10xxxxxx; counting the others counts one byte for each code
    // point.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

ParseResult ParseQuery(std::string_view raw) {
  ParseResult r;
  size_t count = 0;
  while (!raw.empty()) {
    size_t amp = raw.find('&');
    // Splitting comes before decoding, so an encoded %26 or %3D stays part of a value. Without a
    // further '&' the part is the whole rest.
    std::string_view part = raw.substr(0, amp);
    raw = amp == std::string_view::npos ? std::string_view{} : raw.substr(amp + 1);
    if (part.empty()) continue;
    // Unknown names count towards the limit as well, but empty parts such as the one in a=1&&b=2
    // do not.
    if (++count > Limits::kMaxParams) {
      r.error = "too many query parameters";
      return r;
    }
    size_t eq = part.find('=');
    auto key = PercentDecode(part.substr(0, eq));
    // A name without '=' gets an empty value, which every known field refuses.
    auto value = PercentDecode(eq == std::string_view::npos ? std::string_view{}
                                                            : part.substr(eq + 1));
    if (!key || !value) {
      r.error = "malformed percent-encoding in the query";
      return r;
    }
    if (std::string e = SetField(r.query, *key, std::move(*value)); !e.empty()) {
      r.error = std::move(e);
      return r;
    }
  }
  return r;
}

}  // namespace lb
