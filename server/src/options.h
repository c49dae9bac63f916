// The server's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lb {

struct Options {
  std::string listenAddress = "127.0.0.1";
  int port = 8080;
  std::string store;  // empty: sqlite in the data folder
  int threads = 4;
  int rateLimit = 120;  // requests per minute per device and per address; 0: off
  bool help = false;
};

// Parses argv[1...]; on a bad option returns nullopt and sets `error` to one line.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);

// The usage text.
const char* Usage();

// The default SQLite file: $XDG_DATA_HOME/plorvane/leaderboard.sqlite, or
// ~/.local/share/plorvane/leaderboard.sqlite.
std::string DefaultSqlitePath();

}  // namespace lb
