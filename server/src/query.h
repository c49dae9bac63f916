// The query string of a leaderboard request: decoding, and the checks every field passes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lb {

// Limits on what a request may carry.
struct Limits {
  static constexpr int64_t kMaxScore = 1'000'000'000;
  static constexpr int kMaxTake = 50;
  static constexpr int kMaxPage = 10'000;
  static constexpr int kMaxAvt = 1'000'000;
  static constexpr int kMaxAround = 100;
  static constexpr size_t kMaxImeBytes = 128;
  static constexpr size_t kMaxNameBytes = 256;  // bytes of UTF-8
  static constexpr size_t kMaxNameChars = 64;   // code points
  static constexpr size_t kMaxParams = 32;
};

// The fields of a request, each present only when the query held it and it passed its check.
struct Query {
  std::optional<std::string> ime;         // device id, as sent
  std::optional<std::string> nameGame;    // board id, one of the known boards
  std::optional<std::string> modeGame;    // sent by the game, not used
  std::optional<int64_t> score;           // 0 ... kMaxScore
  std::optional<std::string> playerName;  // the name to show, as sent
  std::optional<int> avt;                 // avatar number, 0 ... kMaxAvt
  std::optional<int> take;                // 1 ... kMaxTake
  std::optional<int> page;                // 0 ... kMaxPage
  std::optional<int> type;                // 0 day, 1 week, 2 all time
  std::optional<int> around;              // 0 ... kMaxAround, accepted and not used
};

// Result of parsing: either a query or the reason it was refused (a sentence for the client).
struct ParseResult {
  Query query;
  std::string error;  // empty when the query is good
  bool ok() const { return error.empty(); }
};

// Decodes and checks `raw`, the part of the target after '?' (may be empty). Never throws.
// Unknown parameters are ignored; a known one given twice is an error.
ParseResult ParseQuery(std::string_view raw);

// Decodes %XX escapes and '+' (a space); nullopt when an escape is malformed.
std::optional<std::string> PercentDecode(std::string_view in);

// True when `s` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsUtf8(std::string_view s);

// True when `s` holds a C0 or C1 control character or DEL. Assumes IsUtf8(s).
bool HasControl(std::string_view s);

// Number of code points in `s`. Assumes IsUtf8(s).
size_t CodePoints(std::string_view s);

// True when `board` is the id of one of the game's boards.
bool IsKnownBoard(std::string_view board);

}  // namespace lb
