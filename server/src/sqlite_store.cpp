// SQLite store: the file keeps every best score; the current tables are indexed in memory.
#include "sqlite_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace lb {

namespace {

// Keeps best scores in SQLite and answers reads from ranked tables in memory. A report first makes
// sure its board and current tables are loaded, then is compared with them; if it changes
// something, it updates the index, queues a Write and waits on that row's ticket. Reads go through
// the same loading step and then use memory alone. mu_ guards the index, dbMu_ the main connection
// and its statements, queueMu_ the queue and tickets. Where two are held together mu_ is taken
// first, and a committing thread holds neither mu_ nor queueMu_ while it writes.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS players(
  board TEXT NOT NULL, ime TEXT NOT NULL, name TEXT NOT NULL, avt INTEGER NOT NULL,
  PRIMARY KEY(board, ime)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS best(
  board TEXT NOT NULL, kind INTEGER NOT NULL, period INTEGER NOT NULL, ime TEXT NOT NULL,
  score INTEGER NOT NULL, reached INTEGER NOT NULL,
  PRIMARY KEY(board, kind, period, ime)) WITHOUT ROWID;
)sql";

// Binds text without copying; the statement is reset before the string goes away.
void BindText(sqlite3_stmt* s, int i, const std::string& v) {
  sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
}

std::string ColumnText(sqlite3_stmt* s, int i) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
  // The length comes from SQLite, so text with a zero byte inside is kept whole; a NULL column
  // becomes an empty string.
  return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s, i))) : std::string();
}

// Resets a statement when leaving scope, whatever happened.
struct Reset {
  sqlite3_stmt* s;
  ~Reset() {
    sqlite3_reset(s);
    // Resetting alone keeps the bindings, which would still point at strings the caller is about
    // to destroy.
    sqlite3_clear_bindings(s);
  }
};

}  // namespace

SqliteStore::SqliteStore(const std::string& path) {
  std::string lockPath = path + ".lock";
  // The lock is taken before the database is opened, so a second process fails here without
  // touching the file.
  lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lockFd_ < 0) throw StoreError("cannot open " + lockPath);
  if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    ::close(lockFd_);
    lockFd_ = -1;
    throw StoreError(path + " is in use by another server process");
  }
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    // The message belongs to the handle, so it is copied before the close; a failed open can still
    // leave a handle that must be closed.
    std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    ::close(lockFd_);
    throw StoreError("cannot open " + path + ": " + msg);
  }
  try {
    sqlite3_busy_timeout(db_, 5000);
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=NORMAL");
    // With automatic checkpoints off, no commit on this connection stops to copy the WAL;
    // CheckpointLoop does that through its own connection.
    Exec("PRAGMA wal_autocheckpoint=0");
    Exec(kSchema);
    upsertPlayer_ = Prepare(
        "INSERT INTO players(board, ime, name, avt) VALUES(?1, ?2, ?3, ?4) "
        "ON CONFLICT(board, ime) DO UPDATE SET name = excluded.name, avt = excluded.avt");
    // The WHERE makes an equal or lower score a no-op, so a tie keeps the older reached value and
    // with it the earlier claim to the rank.
    upsertBest_ = Prepare(
        "INSERT INTO best(board, kind, period, ime, score, reached) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?6) "
        "ON CONFLICT(board, kind, period, ime) DO UPDATE SET score = excluded.score, "
        "reached = excluded.reached WHERE excluded.score > best.score");
    selectPlayers_ = Prepare("SELECT ime, name, avt FROM players WHERE board = ?1");
    selectBest_ = Prepare(
        "SELECT ime, score, reached FROM best WHERE board = ?1 AND kind = ?2 AND period = ?3");
    maxReached_ = Prepare("SELECT coalesce(max(reached), 0) FROM best");
    // Numbering goes on from the file: with a highest reached of 41, the next raise gets 42 and
    // sorts as later than all stored ones. An empty table gives 0.
    if (sqlite3_step(maxReached_) == SQLITE_ROW) lastReached_ = sqlite3_column_int64(maxReached_, 0);
    sqlite3_reset(maxReached_);
    if (sqlite3_open_v2(path.c_str(), &checkpointDb_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      throw StoreError("cannot open " + path + " for checkpoints");
    }
    sqlite3_busy_timeout(checkpointDb_, 5000);
    checkpointer_ = std::thread([this] { CheckpointLoop(); });
  } catch (...) {
    // A destructor does not run for an object whose constructor threw, so the handles opened so
    // far are released here.
    Close();
    throw;
  }
}

SqliteStore::~SqliteStore() { Close(); }

void SqliteStore::CheckpointLoop() {
  std::unique_lock lock(checkpointMu_);
  while (!stopping_) {
    // There is no predicate because an early wakeup merely brings a checkpoint forward; stopping_
    // is tested again under the mutex before the next wait.
    checkpointCv_.wait_for(lock, std::chrono::milliseconds(500));
    lock.unlock();
    // PASSIVE: copies what it can without waiting for, or blocking, the writer.
    sqlite3_wal_checkpoint_v2(checkpointDb_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    lock.lock();
  }
}

// Works on a half-built store too, since each handle is tested or may be null. The thread is
// joined before its connection closes, statements are finalized before db_ closes, and the file
// lock goes last so that no other process gets in while a connection is open.
void SqliteStore::Close() {
  if (checkpointer_.joinable()) {
    {
      std::lock_guard lock(checkpointMu_);
      stopping_ = true;
    }
    checkpointCv_.notify_all();
    checkpointer_.join();
  }
  if (checkpointDb_) sqlite3_close(checkpointDb_);
  checkpointDb_ = nullptr;
  for (sqlite3_stmt* s : {upsertPlayer_, upsertBest_, selectPlayers_, selectBest_, maxReached_}) {
    sqlite3_finalize(s);
  }
  upsertPlayer_ = upsertBest_ = selectPlayers_ = selectBest_ = maxReached_ = nullptr;
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
  if (lockFd_ >= 0) ::close(lockFd_);
  lockFd_ = -1;
}

void SqliteStore::Exec(const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : sqlite3_errmsg(db_);
    sqlite3_free(err);
    throw StoreError("sqlite: " + msg);
  }
}

sqlite3_stmt* SqliteStore::Prepare(const char* sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
    throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db_));
  }
  return s;
}

// The result is part of the table key and of the stored row. All time has the constant period 0,
// so its table is never replaced by a newer one.
int64_t SqliteStore::PeriodOf(Table t, Millis now) {
  switch (t) {
    case Table::Day: return DayNumber(now);
    case Table::Week: return WeekNumber(now);
    case Table::All: break;
  }
  return 0;
}

SqliteStore::Board& SqliteStore::LoadedBoard(const std::string& board) {
  Board& b = boards_[board];
  if (b.loaded) return b;
  Reset reset{selectPlayers_};
  BindText(selectPlayers_, 1, board);
  int rc;
  while ((rc = sqlite3_step(selectPlayers_)) == SQLITE_ROW) {
    auto p = std::make_unique<PlayerInfo>();
    p->ime = ColumnText(selectPlayers_, 0);
    p->name = ColumnText(selectPlayers_, 1);
    p->avt = sqlite3_column_int(selectPlayers_, 2);
    std::string ime = p->ime;
    b.players[ime] = std::move(p);
  }
  if (rc != SQLITE_DONE) throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db_));
  // Set only after a complete read. If a step fails, the next call reads the board again and
  // replaces the partial entries, which no table points to yet because tables are filled after
  // this returns.
  b.loaded = true;
  return b;
}

RankedTable& SqliteStore::LoadedTable(const std::string& board, Table t, Millis now) {
  // The enum's number is also what the kind column stores, so renumbering Table would attach
  // existing rows to other tables.
  const int kind = static_cast<int>(t);
  const int64_t period = PeriodOf(t, now);
  TableKey key{board, kind, period};
  if (auto it = tables_.find(key); it != tables_.end()) return it->second;
  // A new period. The one before stays a while, for requests that read the clock just
  // before the change; older ones are never read again.
  for (auto it = tables_.begin(); it != tables_.end();) {
    // Loading day 20 drops this board's day 18 and older but keeps day 19. Other boards, other
    // kinds and the all-time table are left alone.
    if (t != Table::All && std::get<0>(it->first) == board && std::get<1>(it->first) == kind &&
        std::get<2>(it->first) < period - 1) {
      it = tables_.erase(it);
    } else {
      ++it;
    }
  }
  Board& b = LoadedBoard(board);
  RankedTable table;
  Reset reset{selectBest_};
  BindText(selectBest_, 1, board);
  sqlite3_bind_int(selectBest_, 2, kind);
  sqlite3_bind_int64(selectBest_, 3, period);
  int rc;
  while ((rc = sqlite3_step(selectBest_)) == SQLITE_ROW) {
    std::string ime = ColumnText(selectBest_, 0);
    // Tables are given raw PlayerInfo pointers, which stay valid when the map rehashes because
    // each object is held by a unique_ptr. A score without a players row gets an entry with just
    // the ime.
    auto& p = b.players[ime];
    if (!p) {
      p = std::make_unique<PlayerInfo>();
      p->ime = ime;
    }
    table.Set(p.get(), sqlite3_column_int64(selectBest_, 1), sqlite3_column_int64(selectBest_, 2));
  }
  // The table is still a local here, so a failed read leaves nothing in tables_ and the next
  // request tries again.
  if (rc != SQLITE_DONE) throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db_));
  return tables_.emplace(std::move(key), std::move(table)).first->second;
}

bool SqliteStore::Loaded(const std::string& board, Millis now) const {
  if (boards_.count(board) == 0) return false;
  for (int t = 0; t < 3; ++t) {
    if (tables_.count(TableKey{board, t, PeriodOf(static_cast<Table>(t), now)}) == 0) return false;
  }
  return true;
}

void SqliteStore::EnsureLoaded(const std::string& board, Millis now) {
  {
    std::shared_lock lock(mu_);
    if (Loaded(board, now)) return;
  }
  // Rows still queued belong to tables already in memory (the current period or the one
  // before), which are not reloaded; so reading the file here misses nothing.
  std::unique_lock lock(mu_);
  std::lock_guard db(dbMu_);
  // Another thread may have loaded some of these while this one waited for the lock; LoadedTable
  // returns those as they are.
  for (int t = 0; t < 3; ++t) LoadedTable(board, static_cast<Table>(t), now);
}

// Fills every flag and period of w, so a Write can be judged twice. With bests of 900 for all
// time, 500 for the week and none for the day, a report of 600 raises day and week only.
bool SqliteStore::Changes(const Report& r, Millis now, Write& w) const {
  auto bit = boards_.find(r.board);
  const PlayerInfo* p = nullptr;
  if (bit != boards_.end()) {
    auto pit = bit->second.players.find(r.ime);
    if (pit != bit->second.players.end()) p = pit->second.get();
  }
  w.renamed = !p || p->name != r.name || p->avt != r.avt;
  bool any = w.renamed;
  for (int t = 0; t < 3; ++t) {
    w.period[t] = PeriodOf(static_cast<Table>(t), now);
    auto tit = tables_.find(TableKey{r.board, t, w.period[t]});
    const RankedTable::Entry* e = tit == tables_.end() ? nullptr : tit->second.Find(r.ime);
    // Strictly lower: sending the same score again is no raise and keeps the earlier reached
    // value.
    w.raise[t] = !e || e->score < r.score;
    any = any || w.raise[t];
  }
  return any;
}

void SqliteStore::Record(const Report& r, Millis now) {
  Write w;
  // Looks under the shared lock first, so reports that change nothing do not shut out readers.
  for (;;) {
    EnsureLoaded(r.board, now);
    std::shared_lock lock(mu_);
    if (!Loaded(r.board, now)) continue;  // evicted in between by a later clock: load again
    if (!Changes(r, now, w)) return;
    break;
  }
  uint64_t ticket;
  {
    std::unique_lock lock(mu_);
    if (!Loaded(r.board, now)) {
      // mu_ is not recursive, so it must be free before the new attempt locks it.
      lock.unlock();
      return Record(r, now);
    }
    // Judged again: another report may have changed the index since the shared look.
    if (!Changes(r, now, w)) return;
    w.report = r;
    // Drawn under the exclusive lock, so numbers follow the order of index updates; one report
    // uses the same number in each table it raises.
    w.reached = ++lastReached_;
    Board& b = boards_[r.board];
    auto& owned = b.players[r.ime];
    if (!owned) {
      owned = std::make_unique<PlayerInfo>();
      owned->ime = r.ime;
    }
    owned->name = r.name;
    owned->avt = r.avt;
    for (int t = 0; t < 3; ++t) {
      if (w.raise[t]) tables_.at(TableKey{r.board, t, w.period[t]}).Set(owned.get(), r.score, w.reached);
    }
    // Queued under mu_, so the file sees the writes in the order the index did.
    std::lock_guard q(queueMu_);
    pending_.push_back(std::move(w));
    // Raised under the same lock as the push, so tickets match queue order.
    ticket = ++enqueued_;
  }
  // Both locks are released by now, which lets other reports join the queue while this one waits.
  WaitCommitted(ticket);
}

// Each waiter either sleeps while a commit runs or becomes the committer itself. With committed_
// at 4 and enqueued_ at 7, the committer takes tickets 5 to 7; a ticket 8 queued meanwhile waits
// for the next round.
void SqliteStore::WaitCommitted(uint64_t ticket) {
  std::unique_lock q(queueMu_);
  while (committed_ < ticket) {
    if (committing_) {
      committedCv_.wait(q);
      continue;
    }
    committing_ = true;
    std::vector<Write> batch;
    batch.swap(pending_);
    const uint64_t from = committed_ + 1, to = enqueued_;
    q.unlock();
    std::string error;
    // Errors are caught and kept as text because leaving here would keep committing_ true and the
    // other waiters asleep for good.
    try {
      std::lock_guard db(dbMu_);
      WriteBatch(batch);
    } catch (const std::exception& e) {
      error = e.what();
    } catch (...) {
      error = "sqlite: write failed";
    }
    q.lock();
    committing_ = false;
    // Moves on after a failed batch as well, so this says only that the batch is finished;
    // failures_ tells its waiters that it was not stored.
    committed_ = to;
    if (!error.empty()) {
      failures_.push_back({from, to, error});
      if (failures_.size() > 64) failures_.pop_front();
    }
    committedCv_.notify_all();
  }
  for (const Failure& f : failures_) {
    if (ticket >= f.from && ticket <= f.to) throw StoreError(f.what);
  }
}

void SqliteStore::WriteBatch(const std::vector<Write>& batch) {
  // IMMEDIATE takes the write lock at the start, so waiting for it happens before any row is
  // written.
  Exec("BEGIN IMMEDIATE");
  try {
    for (const Write& w : batch) {
      const Report& r = w.report;
      if (w.renamed) {
        // The scope ends with each row, so the statement is ready for the next one while the bound
        // strings still live in the batch.
        Reset reset{upsertPlayer_};
        BindText(upsertPlayer_, 1, r.board);
        BindText(upsertPlayer_, 2, r.ime);
        BindText(upsertPlayer_, 3, r.name);
        sqlite3_bind_int(upsertPlayer_, 4, r.avt);
        if (sqlite3_step(upsertPlayer_) != SQLITE_DONE) {
          throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db_));
        }
      }
      for (int t = 0; t < 3; ++t) {
        if (!w.raise[t]) continue;
        Reset reset{upsertBest_};
        BindText(upsertBest_, 1, r.board);
        sqlite3_bind_int(upsertBest_, 2, t);
        sqlite3_bind_int64(upsertBest_, 3, w.period[t]);
        BindText(upsertBest_, 4, r.ime);
        sqlite3_bind_int64(upsertBest_, 5, r.score);
        sqlite3_bind_int64(upsertBest_, 6, w.reached);
        if (sqlite3_step(upsertBest_) != SQLITE_DONE) {
          throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db_));
        }
      }
    }
    Exec("COMMIT");
  } catch (...) {
    // Calls SQLite directly rather than Exec, so a failing rollback cannot replace the error being
    // rethrown.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

Standing SqliteStore::ReadLocked(const std::string& board, const std::string& ime, Table table,
                                 int64_t offset, int count, Millis now) const {
  Standing s;
  auto bit = boards_.find(board);
  auto tit = tables_.find(TableKey{board, static_cast<int>(table), PeriodOf(table, now)});
  if (bit == boards_.end() || tit == tables_.end()) return s;
  if (auto pit = bit->second.players.find(ime); pit != bit->second.players.end()) {
    s.avt = pit->second->avt;
  }
  const RankedTable& t = tit->second;
  // A player with no score in this table keeps the default score and position but still gets the
  // rows.
  if (const RankedTable::Entry* e = t.Find(ime)) {
    s.score = e->score;
    s.position = t.Position(ime);
  }
  t.ForRange(offset, count, [&](const PlayerInfo& p, int64_t score, int64_t position) {
    s.rows.push_back(Row{p.name, score, p.avt, position});
  });
  return s;
}

Standing SqliteStore::Read(const std::string& board, const std::string& ime, Table table,
                           int64_t offset, int count, Millis now) {
  EnsureLoaded(board, now);
  std::shared_lock lock(mu_);
  return ReadLocked(board, ime, table, offset, count, now);
}

std::array<Standing, 3> SqliteStore::RecordAndReadAll(const Report& r, int count, Millis now) {
  Record(r, now);
  EnsureLoaded(r.board, now);
  // One shared lock covers the three reads, so no other report can change the index between them.
  std::shared_lock lock(mu_);
  std::array<Standing, 3> out;
  for (int t = 0; t < 3; ++t) {
    out[t] = ReadLocked(r.board, r.ime, static_cast<Table>(t), 0, count, now);
  }
  return out;
}

}  // namespace lb
