// The default store: one SQLite file (WAL), with the current tables indexed in memory.
#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <vector>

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
//
// Writes are group-committed: a report that changes something updates the index, queues its
// rows and waits until a transaction holding them has committed; whichever waiting thread
// finds no commit running writes everything queued so far in one transaction. A report
// that changes nothing (the usual case: a best score sent again) touches only the index,
// under a shared lock. Commits append to the WAL without a sync (synchronous=NORMAL); a
// thread of its own checkpoints the WAL into the file every half second, so the syncs of a
// checkpoint never hold up a commit.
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
  // Rows to write: the player's name and avatar when changed, and each raised table.
  struct Write {
    Report report;
    bool renamed = false;
    bool raise[3] = {false, false, false};
    int64_t period[3] = {0, 0, 0};
    int64_t reached = 0;
  };
  struct Board {
    std::unordered_map<std::string, std::unique_ptr<PlayerInfo>> players;
    bool loaded = false;
  };

  void Close();
  void Exec(const char* sql);
  sqlite3_stmt* Prepare(const char* sql);
  Board& LoadedBoard(const std::string& board);  // holds dbMu_ and unique mu_
  RankedTable& LoadedTable(const std::string& board, Table t, Millis now);  // same
  bool Loaded(const std::string& board, Millis now) const;                  // holds mu_
  void EnsureLoaded(const std::string& board, Millis now);
  // What `r` would change, judged from the index; false when nothing. Holds mu_.
  bool Changes(const Report& r, Millis now, Write& w) const;
  void WaitCommitted(uint64_t ticket);
  void WriteBatch(const std::vector<Write>& batch);  // holds dbMu_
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

  std::mutex dbMu_;               // the connection
  mutable std::shared_mutex mu_;  // the in-memory index
  std::map<std::string, Board> boards_;
  std::map<TableKey, RankedTable> tables_;
  int64_t lastReached_ = 0;

  void CheckpointLoop();
  sqlite3* checkpointDb_ = nullptr;
  std::mutex checkpointMu_;
  std::condition_variable checkpointCv_;
  bool stopping_ = false;
  std::thread checkpointer_;

  std::mutex queueMu_;  // the group commit
  std::condition_variable committedCv_;
  std::vector<Write> pending_;
  uint64_t enqueued_ = 0, committed_ = 0;
  bool committing_ = false;
  struct Failure {
    uint64_t from, to;  // tickets of a batch that did not commit
    std::string what;
  };
  std::deque<Failure> failures_;  // the latest few
};

}  // namespace lb
