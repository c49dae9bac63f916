// The default store: one SQLite file (WAL), with the current tables indexed in memory.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <tuple>
#include <unordered_map>

#include "ranked_table.h"
#include "store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace lb {

// The file holds every best score of every period (the source of truth). Positions and
// pages of the current day, week and all-time tables come from an order-statistic index in
// memory, loaded from the file on first use, so a rank costs O(log n) rather than a count
// over the rows above. Hence one process per file: the constructor takes an exclusive lock
// on PATH.lock and fails when another process holds it.
class SqliteStore final : public Store {
 public:
  // Opens (creating when missing) the database at `path`. Throws StoreError.
  explicit SqliteStore(const std::string& path);
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  void Record(const Report& r, Millis now) override;
  Standing Read(const std::string& board, const std::string& ime, Table table, int64_t offset,
                int count, Millis now) override;
  std::array<Standing, 3> RecordAndReadAll(const Report& r, int count, Millis now) override;

 private:
  // (board, kind, period): period is the day or week number, 0 for all time.
  using TableKey = std::tuple<std::string, int, int64_t>;
  struct Board {
    std::unordered_map<std::string, std::unique_ptr<PlayerInfo>> players;
    bool loaded = false;
  };

  void Close();
  void Exec(const char* sql);
  sqlite3_stmt* Prepare(const char* sql);
  Board& LoadedBoard(const std::string& board);         // holds writeMu_ and unique mu_
  RankedTable& LoadedTable(const std::string& board, Table t, Millis now);  // same
  void EnsureLoaded(const std::string& board, Millis now);
  Standing ReadLocked(const std::string& board, const std::string& ime, Table table,
                      int64_t offset, int count, Millis now) const;  // holds shared mu_
  static int64_t PeriodOf(Table t, Millis now);

  sqlite3* db_ = nullptr;
  int lockFd_ = -1;
  sqlite3_stmt* upsertPlayer_ = nullptr;
  sqlite3_stmt* upsertBest_ = nullptr;
  sqlite3_stmt* selectPlayers_ = nullptr;
  sqlite3_stmt* selectBest_ = nullptr;
  sqlite3_stmt* maxReached_ = nullptr;

  std::mutex writeMu_;          // the connection, and the order of writes
  mutable std::shared_mutex mu_;  // the in-memory index
  std::map<std::string, Board> boards_;
  std::map<TableKey, RankedTable> tables_;
  int64_t lastReached_ = 0;
};

}  // namespace lb
