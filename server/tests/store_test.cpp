// Store semantics, one table of cases run against every store.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <string>
#include <vector>

#include <hiredis/hiredis.h>

#include "periods.h"
#include "redis_store.h"
#include "sqlite_store.h"
#include "support.h"

namespace {

using lb::Millis;
using lb::Table;
using lbtest::Utc;

// 2026-12-23 is a Wednesday; its week runs Monday 12-21 to Sunday 12-27.
const Millis kWed = Utc(2026, 12, 23, 12);

// What one player should have in one table. A player missing from the table is written as score 0
// and position 0.
struct Expect {
  Table table;
  int64_t score;     // the player's own
  int64_t position;  // the player's own
};

// A step: either a report, or a check of one player's standing and of a page.
struct Step {
  // Passed to the store as `now`, so a case can cross midnight or a week's end without waiting.
  Millis at;
  std::string board;
  std::string ime;
  std::string name;   // report: the name sent
  // 0 is a valid score to report, so -1 marks a step that only checks.
  int64_t score = -1;  // report when >= 0
  std::vector<Expect> own = {};
  Table pageTable = Table::All;
  int64_t offset = 0;
  int count = 0;  // a page is checked when > 0
  std::vector<std::pair<std::string, int64_t>> page = {};
};

// Sets the first five members, so the step is a report: `own` stays empty and `count` 0.
Step Rec(Millis at, std::string board, std::string ime, std::string name, int64_t score) {
  return Step{at, std::move(board), std::move(ime), std::move(name), score};
}
// Leaves `score` at -1, which makes the step a check. Tables that are not listed are not looked
// at.
Step Own(Millis at, std::string board, std::string ime, std::vector<Expect> own) {
  Step s{at, std::move(board), std::move(ime), ""};
  s.own = std::move(own);
  return s;
}
// Reads as "nobody", who has no score in these cases: only the rows count here, and a page must be
// readable by someone outside the table.
Step Page(Millis at, std::string board, Table t, int64_t offset, int count,
          std::vector<std::pair<std::string, int64_t>> rows) {
  Step s{at, std::move(board), "nobody", ""};
  s.pageTable = t;
  s.offset = offset;
  s.count = count;
  s.page = std::move(rows);
  return s;
}

struct Case {
  const char* name;
  std::vector<Step> steps;
};

const std::string B = "Zumbar2Kt0808";
const std::string B2 = "Zumbar2KtBomb";

// The expected behaviour as data, so that each store faces the same steps. Steps run in order and
// build on the ones before them in their case. A case starts with empty tables, because Run gives
// it boards of its own.
std::vector<Case> Cases() {
  std::vector<Case> cases;
  // 50 after 100 changes nothing, 150 does, and the three tables agree because all steps lie
  // within milliseconds of one Wednesday.
  cases.push_back({"a lower score never lowers the best; a higher one raises it",
                   {Rec(kWed, B, "a", "Ann", 100), Rec(kWed + 1, B, "a", "Ann", 50),
                    Own(kWed + 2, B, "a", {{Table::Day, 100, 1}, {Table::Week, 100, 1}, {Table::All, 100, 1}}),
                    Rec(kWed + 3, B, "a", "Ann", 150),
                    Own(kWed + 4, B, "a", {{Table::Day, 150, 1}, {Table::Week, 150, 1}, {Table::All, 150, 1}})}});
  // Both have 100, so the order depends on arrival alone: Ann is first, and her repeat at kWed + 3
  // must not move her behind Bob.
  cases.push_back({"equal scores: who reached the score first is ahead",
                   {Rec(kWed, B, "a", "Ann", 100), Rec(kWed + 1, B, "b", "Bob", 100),
                    Own(kWed + 2, B, "a", {{Table::All, 100, 1}}),
                    Own(kWed + 2, B, "b", {{Table::All, 100, 2}}),
                    // Sending the same score again does not make it newer.
                    Rec(kWed + 3, B, "a", "Ann", 100),
                    Own(kWed + 4, B, "a", {{Table::All, 100, 1}}),
                    Page(kWed + 4, B, Table::All, 0, 10, {{"Ann", 100}, {"Bob", 100}})}});
  // Ann entered the board first but reached 100 only after Bob did. Ties follow the moment the
  // score was reached, not the player's first report.
  cases.push_back({"reaching a tied score later puts a player behind",
                   {Rec(kWed, B, "a", "Ann", 50), Rec(kWed + 1, B, "b", "Bob", 100),
                    Rec(kWed + 2, B, "a", "Ann", 100),
                    Page(kWed + 3, B, Table::Day, 0, 10, {{"Bob", 100}, {"Ann", 100}}),
                    Own(kWed + 3, B, "a", {{Table::Day, 100, 2}, {Table::All, 100, 2}})}});
  // Ann goes from 10 to 25, past Bob's 20 but not Cy's 30, so she moves from third to second and
  // Bob drops to third without sending anything.
  cases.push_back({"a raise overtakes",
                   {Rec(kWed, B, "a", "Ann", 10), Rec(kWed, B, "b", "Bob", 20),
                    Rec(kWed, B, "c", "Cy", 30), Own(kWed, B, "a", {{Table::All, 10, 3}}),
                    Rec(kWed + 1, B, "a", "Ann", 25),
                    Own(kWed + 2, B, "a", {{Table::All, 25, 2}}),
                    Own(kWed + 2, B, "b", {{Table::All, 20, 3}}),
                    Page(kWed + 2, B, Table::All, 0, 2, {{"Cy", 30}, {"Ann", 25}})}});
  {
    Case c{"pages: offset and count, a short last page, an empty page past the end", {}};
    for (int i = 1; i <= 25; ++i) {
      c.steps.push_back(Rec(kWed + i, B, lbtest::Num("p", i), lbtest::Num("P", i), i));
    }
    std::vector<std::pair<std::string, int64_t>> second;
    // p1 to p25 score 1 to 25, so offset 10 skips 25 down to 16 and the page runs from 15 to 6.
    for (int s = 15; s >= 6; --s) second.push_back({lbtest::Num("P", s), s});
    c.steps.push_back(Page(kWed + 100, B, Table::Week, 10, 10, second));
    // Offset 20 leaves five rows for a count of ten: the page is short and not padded.
    c.steps.push_back(Page(kWed + 100, B, Table::All, 20, 10,
                           {{"P5", 5}, {"P4", 4}, {"P3", 3}, {"P2", 2}, {"P1", 1}}));
    // Offset 30 is past the 25 rows, which gives no rows and no error.
    c.steps.push_back(Page(kWed + 100, B, Table::Day, 30, 10, {}));
    c.steps.push_back(Own(kWed + 100, B, "p25", {{Table::Day, 25, 1}}));
    c.steps.push_back(Own(kWed + 100, B, "p1", {{Table::Week, 1, 25}}));
    cases.push_back(std::move(c));
  }
  // The last step asks for a player known on one board in another, where the device must count as
  // absent.
  cases.push_back({"a player not in a table has score 0 and position 0",
                   {Rec(kWed, B, "a", "Ann", 7),
                    Own(kWed, B, "ghost", {{Table::Day, 0, 0}, {Table::Week, 0, 0}, {Table::All, 0, 0}}),
                    Own(kWed, B2, "a", {{Table::All, 0, 0}})}});
  // The report comes one millisecond before midnight and the check exactly at it, so the new day
  // starts at 00:00:00.000. The later 10 opens the new day table but does not touch the 100 kept
  // for the week.
  cases.push_back({"the day table rolls over at 00:00 UTC; week and all time keep the score",
                   {Rec(Utc(2026, 12, 23, 23, 59, 59, 999), B, "a", "Ann", 100),
                    Own(Utc(2026, 12, 24), B, "a", {{Table::Day, 0, 0}, {Table::Week, 100, 1}, {Table::All, 100, 1}}),
                    Page(Utc(2026, 12, 24), B, Table::Day, 0, 10, {}),
                    Rec(Utc(2026, 12, 24, 0, 0, 1), B, "a", "Ann", 10),
                    Own(Utc(2026, 12, 24, 1), B, "a", {{Table::Day, 10, 1}, {Table::Week, 100, 1}, {Table::All, 100, 1}})}});
  // Monday's first instant and Sunday's last millisecond share a week, where Ann's 70 is behind
  // Bob's 80. At Monday 12-28 the week is empty; her 5 then leads both the day and the week, while
  // all time keeps 70 in second place.
  cases.push_back({"the week table rolls over at Monday 00:00 UTC",
                   {Rec(Utc(2026, 12, 21, 0, 0, 0), B, "a", "Ann", 70),  // Monday
                    Rec(Utc(2026, 12, 27, 23, 59, 59, 999), B, "b", "Bob", 80),  // Sunday
                    Own(Utc(2026, 12, 27, 23, 59, 59, 999), B, "a", {{Table::Week, 70, 2}}),
                    Own(Utc(2026, 12, 28), B, "a", {{Table::Week, 0, 0}, {Table::All, 70, 2}}),
                    Page(Utc(2026, 12, 28), B, Table::Week, 0, 10, {}),
                    Rec(Utc(2026, 12, 28, 9), B, "a", "Ann", 5),
                    Own(Utc(2026, 12, 28, 9), B, "a", {{Table::Day, 5, 1}, {Table::Week, 5, 1}, {Table::All, 70, 2}})}});
  // Device "a" has 100 on one board and 3 on the other; neither score nor position may leak
  // across.
  cases.push_back({"boards are kept apart, also for the same device",
                   {Rec(kWed, B, "a", "Ann", 100), Rec(kWed, B2, "a", "Ann", 3),
                    Rec(kWed, B2, "b", "Bob", 5),
                    Own(kWed, B, "a", {{Table::All, 100, 1}}),
                    Own(kWed, B2, "a", {{Table::All, 3, 2}}),
                    Page(kWed, B, Table::All, 0, 10, {{"Ann", 100}}),
                    Page(kWed, B2, Table::All, 0, 10, {{"Bob", 5}, {"Ann", 3}})}});
  // The report with 1 is too low to change the score, yet its name must replace the old one beside
  // the stored 100.
  cases.push_back({"the latest name shows in every table, even with a lower score",
                   {Rec(kWed, B, "a", "Ann", 100), Rec(kWed + 1, B, "a", "Annie", 1),
                    Page(kWed + 2, B, Table::Day, 0, 10, {{"Annie", 100}}),
                    Page(kWed + 2, B, Table::All, 0, 10, {{"Annie", 100}})}});
  // The ime holds &, = and #, the name quotes, a backslash and several scripts, so a store that
  // joins fields with a separator or escapes them badly fails here.
  cases.push_back({"names are kept byte for byte",
                   {Rec(kWed, B, "a&b=c#d", "Tom & Jerry = #1 \"q\" \\ é 😀 עברית", 9),
                    Page(kWed, B, Table::All, 0, 1, {{"Tom & Jerry = #1 \"q\" \\ é 😀 עברית", 9}}),
                    Own(kWed, B, "a&b=c#d", {{Table::All, 9, 1}})}});
  // Zed's score of 0 looks like that of an absent player, and only the position, 2 instead of 0,
  // shows that it is stored.
  cases.push_back({"score 0 and the top score are stored",
                   {Rec(kWed, B, "z", "Zed", 0), Rec(kWed, B, "t", "Top", 1'000'000'000),
                    Page(kWed, B, Table::All, 0, 5, {{"Top", 1'000'000'000}, {"Zed", 0}}),
                    Own(kWed, B, "z", {{Table::Day, 0, 2}})}});
  return cases;
}

enum class Kind { Sqlite, Redis };

class StoreCases : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    if (GetParam() == Kind::Sqlite) {
      store_ = std::make_unique<lb::SqliteStore>(dir_.path() + "/lb.sqlite");
    } else {
      redis_ = std::make_unique<lbtest::TestRedis>();
      // Leaves `store_` null. TearDown copes, because a dynamic_cast of a null pointer gives null.
      if (redis_->where().empty()) GTEST_SKIP() << "redis-server is not installed";
      store_ = lb::OpenStore(redis_->where(), lbtest::TestRedis::UniquePrefix(), 2);
    }
  }
  void TearDown() override {
    if (auto* r = dynamic_cast<lb::RedisStore*>(store_.get())) r->Clear();
  }
  // Runs one case on a fresh set of tables: boards are suffixed with the case number.
  void Run(const Case& c, const std::string& suffix) {
    SCOPED_TRACE(c.name);
    int n = 0;
    for (const Step& s : c.steps) {
      // Together with the case name this puts the step number into each failure message, as all
      // cases run through the same few checks.
      SCOPED_TRACE(lbtest::Num("step ", n++));
      // Case 3 uses a board such as Zumbar2Kt0808_3, so cases share one store without clearing it
      // in between.
      std::string board = s.board + suffix;
      // A report step ends here; the loops below are for checks.
      if (s.score >= 0) {
        store_->Record(lb::Report{board, s.ime, s.name, 0, s.score}, s.at);
        continue;
      }
      for (const Expect& e : s.own) {
        // Asks for just one row, so the player's own score and position must come out right even
        // when the player is not on the page read.
        lb::Standing st = store_->Read(board, s.ime, e.table, 0, 1, s.at);
        EXPECT_EQ(st.score, e.score) << "table " << static_cast<int>(e.table);
        EXPECT_EQ(st.position, e.position) << "table " << static_cast<int>(e.table);
      }
      if (s.count > 0) {
        lb::Standing st = store_->Read(board, s.ime, s.pageTable, s.offset, s.count, s.at);
        std::vector<std::pair<std::string, int64_t>> got;
        for (size_t i = 0; i < st.rows.size(); ++i) {
          got.push_back({st.rows[i].name, st.rows[i].score});
          // Positions count from the top of the table, not of the page: the first row at offset 10
          // is number 11.
          EXPECT_EQ(st.rows[i].position, s.offset + static_cast<int64_t>(i) + 1);
        }
        // Compares the whole page at once, so missing, extra or swapped rows fail as well as wrong
        // values.
        EXPECT_EQ(got, s.page);
      }
    }
  }

  lbtest::TempDir dir_;
  // Members go in reverse order, so the store closes before its Redis or its folder is taken away.
  std::unique_ptr<lbtest::TestRedis> redis_;
  std::unique_ptr<lb::Store> store_;
};

TEST_P(StoreCases, TableOfCases) {
  auto cases = Cases();
  for (size_t i = 0; i < cases.size(); ++i) Run(cases[i], lbtest::Num("_", i));
}

TEST_P(StoreCases, RecordAndReadAllMatchesSeparateReads) {
  const std::string b = B;
  // 7 and 31 share no factor, so the 30 scores are distinct: 0 to 30 without 24. Avatars stay in 0
  // to 2, which lets the 4 of "me" stand out. All reports carry the same `now`.
  for (int i = 0; i < 30; ++i) store_->Record({b, lbtest::Num("d", i), lbtest::Num("N", i), i % 3, i * 7 % 31}, kWed);
  auto all = store_->RecordAndReadAll({b, "me", "Me", 4, 12}, 10, kWed);
  for (int t = 0; t < 3; ++t) {
    // The array index is the numeric value of Table, so `t` serves for both.
    lb::Standing one = store_->Read(b, "me", static_cast<Table>(t), 0, 10, kWed);
    EXPECT_EQ(all[t].score, 12);
    EXPECT_EQ(all[t].score, one.score);
    EXPECT_EQ(all[t].position, one.position);
    EXPECT_EQ(all[t].avt, 4);
    // "me" is not among the first ten, so rows and standing are checked as separate results.
    ASSERT_EQ(all[t].rows.size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
      EXPECT_EQ(all[t].rows[i].name, one.rows[i].name);
      EXPECT_EQ(all[t].rows[i].score, one.rows[i].score);
      EXPECT_EQ(all[t].rows[i].avt, one.rows[i].avt);
    }
  }
  // Ahead of "me": every higher score, and the player who reached 12 earlier.
  int above = 0, tiedEarlier = 0;
  // Seventeen scores are above 12, namely 13 to 30 without 24, and d15 has exactly 12 (105 % 31).
  // That puts "me" at 19.
  for (int i = 0; i < 30; ++i) {
    int s = i * 7 % 31;
    above += s > 12;
    tiedEarlier += s == 12;
  }
  EXPECT_EQ(all[2].position, above + tiedEarlier + 1);
}

TEST_P(StoreCases, ConcurrentReportsKeepOneEntryPerPlayer) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        // The four threads report the same 50 players with different scores: p7 gets 7, 107, 207
        // and 307, in whatever order the threads run.
        store_->Record({B, lbtest::Num("p", i), "P", 0, t * 100 + i}, kWed);
      }
    });
  }
  for (auto& th : threads) th.join();
  lb::Standing s = store_->Read(B, "p0", Table::All, 0, 50, kWed);
  // 200 reports must leave 50 rows. A duplicate entry would push p0 off the page or off position
  // 50.
  ASSERT_EQ(s.rows.size(), 50u);
  // Each player's best is the largest thread's score, 300 + i, so the order is p49 ... p0.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(s.rows[i].score, 300 + 49 - i);
  EXPECT_EQ(s.position, 50);
  // Nothing comes after the fiftieth row, so no stray entry hides past the first page.
  EXPECT_EQ(store_->Read(B, "p0", Table::All, 50, 50, kWed).rows.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreCases, ::testing::Values(Kind::Sqlite, Kind::Redis),
                         [](const ::testing::TestParamInfo<Kind>& p) {
                           // Gives the runs readable names in place of their index.
                           return std::string(p.param == Kind::Sqlite ? "Sqlite" : "Redis");
                         });

TEST(SqliteStore, TablesSurviveARestart) {
  lbtest::TempDir dir;
  const std::string path = dir.path() + "/lb.sqlite";
  {
    // The inner scope closes this store before the file is opened again, as two open at once are
    // refused.
    lb::SqliteStore s(path);
    s.Record({B, "a", "Ann", 2, 100}, kWed);
    s.Record({B, "b", "Bob", 0, 100}, kWed + 1);
    s.Record({B, "c", "Cy", 0, 300}, kWed + 2);
  }
  lb::SqliteStore s(path);
  lb::Standing st = s.Read(B, "b", Table::Day, 0, 10, kWed + 3);
  EXPECT_EQ(st.score, 100);
  EXPECT_EQ(st.position, 3);  // the tie with Ann stays broken the same way
  ASSERT_EQ(st.rows.size(), 3u);
  EXPECT_EQ(st.rows[0].name, "Cy");
  EXPECT_EQ(st.rows[1].name, "Ann");
  EXPECT_EQ(st.rows[1].avt, 2);
  // A raise after the restart is newer than everything before it.
  s.Record({B, "d", "Dee", 0, 100}, kWed - 1000);
  // Dee's `now` is a second earlier than Ann's, yet she ranks behind Cy, Ann and Bob. Ties follow
  // the order in which reports arrive, also across a restart, and not the time they carry.
  EXPECT_EQ(s.Read(B, "d", Table::All, 0, 1, kWed + 3).position, 4);
}

TEST(SqliteStore, ASecondProcessOnTheSameFileIsRefused) {
  lbtest::TempDir dir;
  // Stays open through the check below. A second object in this process stands for the second
  // server.
  lb::SqliteStore first(dir.path() + "/lb.sqlite");
  EXPECT_THROW(lb::SqliteStore second(dir.path() + "/lb.sqlite"), lb::StoreError);
}

TEST(RedisStore, TwoServersShareOneRedis) {
  lbtest::TestRedis redis;
  if (redis.where().empty()) GTEST_SKIP() << "redis-server is not installed";
  std::string prefix = lbtest::TestRedis::UniquePrefix();
  // The same prefix makes both stores work on the same tables, as two servers would.
  auto a = lb::OpenStore(redis.where(), prefix, 1);
  auto b = lb::OpenStore(redis.where(), prefix, 1);
  a->Record({B, "x", "Xena", 0, 10}, kWed);
  b->Record({B, "y", "Yan", 0, 20}, kWed);
  // Xena's 20 comes after Yan's and through another store, with the same `now`, so the tie can
  // only be settled by an order kept in Redis itself.
  a->Record({B, "x", "Xena", 0, 20}, kWed);
  lb::Standing s = b->Read(B, "x", Table::Week, 0, 10, kWed);
  EXPECT_EQ(s.position, 2);  // Yan reached 20 first, through the other server
  ASSERT_EQ(s.rows.size(), 2u);
  EXPECT_EQ(s.rows[0].name, "Yan");
  // One call is enough, since both stores share the prefix.
  static_cast<lb::RedisStore*>(a.get())->Clear();
}

TEST(RedisStore, ARedisThatForgotTheScriptIsSentItAgain) {
  lbtest::TestRedis redis;
  if (redis.where().empty()) GTEST_SKIP() << "redis-server is not installed";
  auto a = lb::OpenStore(redis.where(), lbtest::TestRedis::UniquePrefix(), 1);
  // Uses the script once, so that the store has every reason to believe Redis still knows it.
  a->Record({B, "x", "Xena", 0, 10}, kWed);
  // Flush the script cache behind the store's back, through a second connection.
  if (redis.where().rfind("redis+unix:", 0) != 0) GTEST_SKIP() << "needs Redis on a unix socket";
  std::string sock = redis.where().substr(std::string("redis+unix:").size());
  timeval tv{1, 0};
  redisContext* c = redisConnectUnixWithTimeout(sock.c_str(), tv);
  ASSERT_TRUE(c && !c->err);
  auto* reply = static_cast<redisReply*>(redisCommand(c, "SCRIPT FLUSH"));
  // hiredis returns null when the connection fails, and then nothing has been flushed.
  ASSERT_NE(reply, nullptr);
  freeReplyObject(reply);
  redisFree(c);
  // Redis no longer has the script, so this report only gets through if the store sends it again.
  // It must not throw, and the raise to 20 must not be lost.
  a->Record({B, "x", "Xena", 0, 20}, kWed);
  EXPECT_EQ(a->Read(B, "x", Table::All, 0, 1, kWed).score, 20);
  static_cast<lb::RedisStore*>(a.get())->Clear();
}

TEST(RedisStore, UnreachableRedisFailsAtOpen) {
  // The failure has to come from opening, before any report, so that a server can refuse to start.
  EXPECT_THROW(lb::OpenStore("redis://127.0.0.1:1", "p", 1), lb::StoreError);
  EXPECT_THROW(lb::OpenStore("redis+unix:/nonexistent/redis.sock", "p", 1), lb::StoreError);
}

TEST(Periods, DaysAndWeeksInUtc) {
  EXPECT_EQ(lb::DayNumber(0), 0);
  // A day has 86,400,000 ms: its last millisecond still belongs to day 0, the next one to day 1.
  EXPECT_EQ(lb::DayNumber(86'400'000 - 1), 0);
  EXPECT_EQ(lb::DayNumber(86'400'000), 1);
  // 1970-01-04 was a Sunday, 1970-01-05 a Monday.
  EXPECT_EQ(lb::WeekNumber(Utc(1970, 1, 4, 23, 59, 59, 999)), 0);
  // Weeks change on Monday and not every seven days from the epoch, which was a Thursday; week 0
  // therefore ends after four days.
  EXPECT_EQ(lb::WeekNumber(Utc(1970, 1, 5)), 1);
  EXPECT_EQ(lb::WeekNumber(Utc(2026, 12, 21)), lb::WeekNumber(Utc(2026, 12, 27, 23, 59, 59, 999)));
  // Neighbouring weeks differ by exactly one, so the number changes between Sunday and Monday
  // without a gap.
  EXPECT_EQ(lb::WeekNumber(Utc(2026, 12, 28)), lb::WeekNumber(Utc(2026, 12, 27)) + 1);
}

}  // namespace
