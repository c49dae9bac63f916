// The leaderboard tables as the request handler sees them, whatever keeps them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "periods.h"

namespace lb {

// The three tables of a board. The numbers are the `type` the game sends.
enum class Table { Day = 0, Week = 1, All = 2 };

// A score report: player (board, ime) has reached `score`; show them as `name`.
struct Report {
  std::string board;
  std::string ime;
  std::string name;
  int avt = 0;
  int64_t score = 0;
};

// One row of a table. `position` is 1-based.
struct Row {
  std::string name;
  int64_t score = 0;
  int avt = 0;
  int64_t position = 0;
};

// A player's own line in one table and one page of the table.
struct Standing {
  int64_t score = 0;     // the player's best in this table; 0 when not in it
  int64_t position = 0;  // 1-based; 0 when not in the table
  int avt = 0;           // the avatar last sent by the player
  std::vector<Row> rows;
};

// A store that cannot be reached or answered wrongly; the handler answers 503.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Per board, the best score of each player in three tables: all time, the UTC day and the
// week (Monday to Sunday, UTC) holding `now`. A lower score never lowers a stored one. Rows
// are ordered by score, highest first; equal scores by who reached the score first.
// Implementations are safe to call from many threads at once.
class Store {
 public:
  virtual ~Store() = default;

  // Raises the player's best in each of the three tables to `r.score` where it is lower,
  // and makes `r.name` and `r.avt` the player's name and avatar in every table.
  virtual void Record(const Report& r, Millis now) = 0;

  // The player's standing in `table` and its rows [offset, offset + count).
  virtual Standing Read(const std::string& board, const std::string& ime, Table table,
                        int64_t offset, int count, Millis now) = 0;

  // Record(r), then the first `count` rows and the player's standing in the three tables,
  // indexed by Table. One step, so a store can do it in one round trip.
  virtual std::array<Standing, 3> RecordAndReadAll(const Report& r, int count, Millis now);
};

// Opens the store named by `where`: "sqlite:PATH", "redis://HOST:PORT" or
// "redis+unix:SOCKET" (keys under `redisPrefix`). Throws StoreError when it cannot be
// opened or reached, std::invalid_argument when `where` is not of these forms.
std::unique_ptr<Store> OpenStore(const std::string& where, const std::string& redisPrefix,
                                 int redisConnections);

}  // namespace lb
