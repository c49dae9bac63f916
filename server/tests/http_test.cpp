// The HTTP layer with a real client on loopback: replies the game reads, every refused
// request, CORS, rate limits and slow clients.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "handler.h"
#include "http_server.h"
#include "rate_limit.h"
#include "redis_store.h"
#include "sqlite_store.h"
#include "support.h"

namespace {

using nlohmann::json;
using lbtest::Escape;
using lbtest::GameQuery;
using lbtest::Get;
using lbtest::SendRaw;

// Drives a real HTTP server on loopback and checks status codes, headers and JSON bodies as a
// client sees them. The Server fixture wires a store, a rate limiter and a fake clock into a
// handler and serves it from two worker threads; tests then send well-formed queries, or raw bytes
// where the request itself must be odd. The parameterized tests run over SQLite and Redis alike.
// Time for tables and rate limits comes from the fake clock, while connection timeouts run in real
// time.
const std::string B = "Zumbar2Kt0808";

// A server on 127.0.0.1 and a free port, with a SQLite store in a temporary folder or the
// store that `where` names.
struct Server {
  // The initializers depend on each other: the SQLite path needs `dir`, and the handler is built
  // from the store, limiter and clock before it. An empty `where` picks SQLite; otherwise
  // OpenStore gets a prefix of its own, so tests sharing one Redis keep apart.
  explicit Server(int rateLimit = 0, std::chrono::milliseconds timeout = std::chrono::seconds(5),
                  const std::string& where = "")
      : clock(lbtest::Utc(2026, 12, 23, 12)),
        store(where.empty() ? std::make_unique<lb::SqliteStore>(dir.path() + "/lb.sqlite")
                           : lb::OpenStore(where, lbtest::TestRedis::UniquePrefix(), 2)),
        limiter(rateLimit),
        handler(*store, limiter, clock) {
    lb::HttpOptions o;
    // Port 0 lets the system choose; the real number is read back once the server has started.
    o.port = 0;
    o.threads = 2;
    o.timeout = timeout;
    o.log = nullptr;
    http = std::make_unique<lb::HttpServer>(handler, o);
    http->Start();
    port = http->Port();
  }

  // Every table of the board, whole: what a refused request must leave as it was.
  std::string Snapshot() {
    // Two boards, three tables and three pages of 50 make 18 requests, so a change within the
    // first 150 rows of a table shows. The status is part of the text, so a failing read shows as
    // well.
    std::string out;
    for (const std::string& board : {B, std::string("Zumbar2KtBomb")}) {
      for (int t = 0; t < 3; ++t) {
        for (int page = 0; page < 3; ++page) {
          auto r = Get(port, "/get_more_rank?ime=x&name_game=" + board + "&take=50&page=" +
                                 std::to_string(page) + lbtest::Num("&type=", t));
          out += std::to_string(r.status) + r.body + "\n";
        }
      }
    }
    return out;
  }

  // Declaration order is also lifetime order: the HTTP server is destroyed first, then the
  // handler, limiter, store and clock it works with, and the folder holding the database last.
  lbtest::TempDir dir;
  lbtest::FakeClock clock;
  std::unique_ptr<lb::Store> store;
  lb::RateLimiter limiter;
  lb::Handler handler;
  std::unique_ptr<lb::HttpServer> http;
  int port = 0;
};

json Body(const lbtest::HttpResult& r) {
  // With false as the last argument a bad body gives a discarded value instead of an exception, so
  // the failure can print the body.
  json j = json::parse(r.body, nullptr, false);
  EXPECT_FALSE(j.is_discarded()) << r.body;
  return j;
}

// nlohmann::json keeps object keys sorted, so the result is alphabetical whatever order the server
// wrote. Expected lists must be alphabetical too.
std::vector<std::string> Keys(const json& j) {
  std::vector<std::string> k;
  for (auto it = j.begin(); it != j.end(); ++it) k.push_back(it.key());
  return k;
}

// The paths the game reads, over both stores.
class HttpStores : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    std::string where;
    if (std::string(GetParam()) == "Redis") {
      redis_ = std::make_unique<lbtest::TestRedis>();
      // Skipping here returns before `server_` is made; the test body does not run, but TearDown
      // still does.
      if (redis_->where().empty()) GTEST_SKIP() << "redis-server is not installed";
      where = redis_->where();
    }
    server_ = std::make_unique<Server>(0, std::chrono::seconds(5), where);
  }
  void TearDown() override {
    // Null after a skipped SetUp. The cast below gives null for SQLite, so only a Redis store is
    // cleared.
    if (server_) {
      if (auto* r = dynamic_cast<lb::RedisStore*>(server_->store.get())) r->Clear();
    }
  }
  // Declared before the server so that it outlives it: the store's connections close while this
  // Redis is still there.
  std::unique_ptr<lbtest::TestRedis> redis_;
  std::unique_ptr<Server> server_;
};

TEST_P(HttpStores, ThreeTablesReplyHasTheKeysTheGameReads) {
  Server& s = *server_;
  // The higher score goes in first, so "me" with 120 must come second in each table.
  ASSERT_EQ(Get(s.port, "/send_score" + GameQuery("other", B, 500, "Top")).status, 200);
  auto r = Get(s.port, "/get_send_score_three_tab" + GameQuery("me", B, 120, "Player734"));
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.headers["content-type"], "application/json; charset=utf-8");
  json j = Body(r);
  EXPECT_EQ(Keys(j), (std::vector<std::string>{"message", "ranks", "status"}));
  EXPECT_EQ(Keys(j["ranks"]), (std::vector<std::string>{"rankall", "rankday", "rankweek"}));
  // Both reports fall on the same fake instant, so day, week and all time hold the same two rows.
  for (const char* t : {"rankday", "rankweek", "rankall"}) {
    const json& rank = j["ranks"][t];
    EXPECT_EQ(Keys(rank), (std::vector<std::string>{"avt", "players", "position", "score"}));
    EXPECT_EQ(rank["score"], 120);
    EXPECT_EQ(rank["position"], 2);
    // Must be an ASSERT: the lines below index both rows.
    ASSERT_EQ(rank["players"].size(), 2u);
    EXPECT_EQ(Keys(rank["players"][0]),
              (std::vector<std::string>{"avt", "player_name", "position", "rank", "score"}));
    EXPECT_EQ(rank["players"][0]["player_name"], "Top");
    EXPECT_EQ(rank["players"][0]["score"], 500);
    EXPECT_EQ(rank["players"][1]["player_name"], "Player734");
    EXPECT_EQ(rank["players"][1]["position"], 2);
  }
}

TEST_P(HttpStores, LoadMorePagesAndAnEmptyPage) {
  Server& s = *server_;
  // d0 to d14 get 100 to 114, so d0 is last, at position 15.
  for (int i = 0; i < 15; ++i) {
    ASSERT_EQ(Get(s.port, "/send_score" + GameQuery(lbtest::Num("d", i), B, 100 + i, lbtest::Num("P", i))).status, 200);
  }
  auto first = Body(Get(s.port, "/get_send_score_three_tab" + GameQuery("d0", B, 100, "P0")));
  ASSERT_EQ(first["ranks"]["rankday"]["players"].size(), 10u);
  EXPECT_EQ(first["ranks"]["rankday"]["position"], 15);
  // Page 1 with take 10 skips ten rows, 114 down to 105. Five remain, from 104 at position 11 to
  // P0's 100.
  auto more = Get(s.port, "/get_more_rank" + GameQuery("d0", B, 100, "P0", 10, 1, 0));
  ASSERT_EQ(more.status, 200);
  json m = Body(more);
  EXPECT_EQ(Keys(m), (std::vector<std::string>{"message", "players", "status"}));
  ASSERT_EQ(m["players"].size(), 5u);
  EXPECT_EQ(m["players"][0]["score"], 104);
  EXPECT_EQ(m["players"][0]["position"], 11);
  EXPECT_EQ(m["players"][4]["player_name"], "P0");
  // Page 2 would start at row 21 of 15. That is no error: the reply is 200 with an empty array,
  // not null or a missing key.
  auto empty = Get(s.port, "/get_more_rank" + GameQuery("d0", B, 100, "P0", 10, 2, 2));
  ASSERT_EQ(empty.status, 200);
  EXPECT_TRUE(Body(empty)["players"].is_array());
  EXPECT_TRUE(Body(empty)["players"].empty());
}

TEST_P(HttpStores, NamesRoundTripExactly) {
  Server& s = *server_;
  const std::vector<std::string> names = {
      "Tom & Jerry", "a=b", "#1 hash", "  spaced  ", "Zoë Ångström", "😀 emoji", "עברית RTL",
      "quote \" backslash \\", "plus+sign", "100%"};
  for (size_t i = 0; i < names.size(); ++i) {
    // Scores fall by one per name, from 1000 down, so the table lists the names in the order of
    // the vector and can be compared by index.
    ASSERT_EQ(Get(s.port, "/send_score" + GameQuery(lbtest::Num("n", i), B, 1000 - static_cast<int>(i), names[i])).status, 200);
  }
  // One page of 50 holds all ten names. The "x" sent here belongs to a read, which must not rename
  // n0.
  json j = Body(Get(s.port, "/get_more_rank" + GameQuery("n0", B, 0, "x", 50, 0, 2)));
  ASSERT_EQ(j["players"].size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(j["players"][i]["player_name"], names[i]);
}

INSTANTIATE_TEST_SUITE_P(Stores, HttpStores, ::testing::Values("Sqlite", "Redis"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                           // Names the runs Sqlite and Redis instead of 0 and 1.
                           return std::string(p.param);
                         });

TEST(Http, AStoreThatStopsAnsweringGives503AndTheServerGoesOn) {
  // This Redis gets killed below, so the test asks for one of its own rather than one that others
  // may use.
  lbtest::TestRedis redis(/*own=*/true);
  if (redis.where().empty()) GTEST_SKIP() << "redis-server is not installed";
  signal(SIGPIPE, SIG_IGN);  // as plorvane-server does: writes to a dead Redis must not kill us
  Server s(0, std::chrono::seconds(5), redis.where());
  ASSERT_EQ(Get(s.port, "/send_score" + GameQuery("me", B, 5, "Me")).status, 200);
  redis.Kill();
  // The store was reachable when the server opened it and is lost afterwards, so the failure has
  // to surface in the request, as a JSON body with the same status.
  auto r = Get(s.port, "/get_send_score_three_tab" + GameQuery("me", B, 6, "Me"));
  EXPECT_EQ(r.status, 503);
  EXPECT_EQ(Body(r)["status"], 503);
  // Input errors are still answered as such, and unknown paths too.
  EXPECT_EQ(Get(s.port, "/send_score?score=x").status, 400);
  EXPECT_EQ(Get(s.port, "/nope").status, 404);
}

TEST(Http, RefusedRequestsAnswer4xxAndChangeNothing) {
  Server s;
  ASSERT_EQ(Get(s.port, "/send_score" + GameQuery("me", B, 50, "Me")).status, 200);
  // Taken with one score of 50 stored. The refused reports mostly carry 60, so one let through by
  // mistake would raise it and show up.
  const std::string before = s.Snapshot();
  // A tail of good parameters. Cases that need another take cut it at "&take" first, because a
  // repeated field is refused for that reason alone.
  const std::string ok = "&name_game=" + B + "&score=60&player_name=Me&take=10&page=0&type=0";
  struct Case {
    std::string target;
    int status;
  };
  // Each target has one fault and is otherwise good, so the status can be traced to that fault.
  // Several sit one step past a limit: score 1000000001, take 51, page 10001, 129 bytes of ime, 65
  // characters of name.
  const std::vector<Case> cases = {
      {"/get_send_score_three_tab?name_game=" + B + "&score=60&player_name=Me&take=10", 400},
      {"/get_send_score_three_tab?ime=me&score=60&player_name=Me&take=10", 400},
      {"/get_send_score_three_tab?ime=me&name_game=" + B + "&player_name=Me&take=10", 400},
      {"/get_send_score_three_tab?ime=me&name_game=" + B + "&score=60&take=10", 400},
      {"/send_score?ime=me&name_game=" + B + "&score=6o&player_name=Me", 400},
      {"/send_score?ime=me&name_game=" + B + "&score=-1&player_name=Me", 400},
      {"/send_score?ime=me&name_game=" + B + "&score=1000000001&player_name=Me", 400},
      {"/send_score?ime=me&name_game=" + B + "&score=60&score=61&player_name=Me", 400},
      {"/get_send_score_three_tab?ime=me" + ok.substr(0, ok.find("&take")) + "&take=0", 400},
      {"/get_send_score_three_tab?ime=me" + ok.substr(0, ok.find("&take")) + "&take=51", 400},
      {"/get_more_rank?ime=me&name_game=" + B + "&take=10&page=-1&type=0", 400},
      {"/get_more_rank?ime=me&name_game=" + B + "&take=10&page=10001&type=0", 400},
      {"/get_more_rank?ime=me&name_game=" + B + "&take=10&page=0&type=3", 400},
      {"/get_more_rank?ime=me&name_game=" + B + "&take=10&page=0", 400},
      {"/send_score?ime=me&name_game=Zumbar2KtChess&score=60&player_name=Me", 400},
      {"/send_score?ime=" + std::string(129, 'i') + "&name_game=" + B + "&score=60&player_name=Me", 400},
      {"/send_score?ime=me&name_game=" + B + "&score=60&player_name=" + std::string(65, 'n'), 400},
      {"/send_score?ime=me&name_game=" + B + "&score=60&player_name=%FF%FE", 400},
      {"/send_score?ime=me&name_game=" + B + "&score=60&player_name=%C0%AF", 400},
      {"/send_score?ime=me&name_game=" + B + "&score=60&player_name=a%0Db", 400},
      {"/send_score?ime=me%00&name_game=" + B + "&score=60&player_name=Me", 400},
      {"/send_score?ime=me&name_game=" + B + "&score=60&player_name=%ZZ", 400},
      {"/send_score?ime=me&name_game=" + B + "&score=60&player_name=", 400},
      {"/get_send_score_three_tab?ime=me" + ok + "&around=x", 400},
      {"/nowhere" + GameQuery("me", B, 60, "Me"), 404},
      {"/" + GameQuery("me", B, 60, "Me"), 404},
  };
  for (const Case& c : cases) {
    auto r = Get(s.port, c.target);
    EXPECT_EQ(r.status, c.status) << c.target.substr(0, 120);
    json j = Body(r);
    // The body repeats the HTTP status, so a client that only sees the JSON can still tell the
    // error.
    EXPECT_EQ(j["status"], c.status);
    EXPECT_TRUE(j["message"].is_string() && !j["message"].get<std::string>().empty());
  }
  struct Raw {
    std::string bytes;
    int status;
  };
  const std::string huge(10'000, 'a');
  // Requests wrong at the HTTP level: too large a request line or header gives 431, another method
  // 405, a large body 413 and broken syntax 400. The substr(1) drops the question mark of
  // GameQuery, as the target already has one.
  const std::vector<Raw> raws = {
      {"GET /send_score?" + huge + GameQuery("me", B, 60, "Me").substr(1) + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 431},
      {"GET /send_score" + GameQuery("me", B, 60, "Me") + " HTTP/1.1\r\nHost: x\r\nX-Big: " + huge + "\r\nConnection: close\r\n\r\n", 431},
      {"POST /send_score" + GameQuery("me", B, 60, "Me") + " HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\nConnection: close\r\n\r\nhi", 405},
      {"GET /send_score" + GameQuery("me", B, 60, "Me") + " HTTP/1.1\r\nHost: x\r\nContent-Length: 5000\r\nConnection: close\r\n\r\n" + std::string(5000, 'b'), 413},
      {"HELLO THERE\r\n\r\n", 400},
      {"GET /send_score HTTP/9.9\r\n\r\n", 400},
      {"GET /send_score" + GameQuery("me", B, 60, "Me") + " HTTP/1.1\r\nBad Header Line\r\n\r\n", 400},
  };
  for (const Raw& c : raws) {
    auto r = SendRaw(s.port, c.bytes);
    EXPECT_EQ(r.status, c.status) << c.bytes.substr(0, 80);
    EXPECT_EQ(Body(r)["status"], c.status);
  }
  // Compared once, after both loops: a difference says that some request wrote, not which one.
  EXPECT_EQ(s.Snapshot(), before);
  // The snapshot does see a change: the same report, well formed, raises the score.
  ASSERT_EQ(Get(s.port, "/send_score" + GameQuery("me", B, 60, "Me")).status, 200);
  EXPECT_NE(s.Snapshot(), before);
}

TEST(Http, RandomTargetsNeverGet5xx) {
  Server s;
  // The fixed seed repeats the same 300 targets on each run, so a failure can be reproduced from
  // the printed target.
  std::mt19937 rng(99);
  const std::string good = "/get_send_score_three_tab" + GameQuery("me", B, 60, "Me");
  // The two bytes of an accented letter are picked singly, so invalid UTF-8 comes up as well as
  // stray separators and percent signs.
  const std::string alphabet = "%&=?#+/0123456789abcdefxyz\xC3\xA9 ";
  for (int i = 0; i < 300; ++i) {
    std::string t = good;
    for (int k = 0; k < 4; ++k) {
      // Starts at 1 to keep the leading slash. The path can still be hit, which makes 404 a fair
      // answer too.
      size_t at = 1 + rng() % (t.size() - 1);
      t[at] = alphabet[rng() % alphabet.size()];
    }
    // A space or raw byte may make the request line itself malformed: that is a 400 too.
    auto r = SendRaw(s.port, "GET " + t + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    // The lower bound matters as well: a connection dropped without a valid reply must not pass as
    // "not 5xx".
    ASSERT_GE(r.status, 200) << t;
    ASSERT_LT(r.status, 500) << t;
  }
}

TEST(Http, CorsPreflightAndHeadersOnEveryReply) {
  Server s;
  auto pre = SendRaw(s.port,
                     "OPTIONS /get_send_score_three_tab HTTP/1.1\r\nHost: x\r\n"
                     "Origin: http://game.example\r\nAccess-Control-Request-Method: GET\r\n"
                     "Access-Control-Request-Headers: x-requested-with\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(pre.status, 204);
  EXPECT_EQ(pre.headers["access-control-allow-origin"], "*");
  EXPECT_NE(pre.headers["access-control-allow-methods"].find("GET"), std::string::npos);
  // The reply names the header that the preflight asked for.
  EXPECT_EQ(pre.headers["access-control-allow-headers"], "x-requested-with");
  EXPECT_FALSE(pre.headers["access-control-max-age"].empty());
  // One success, one 404 and one 400: a browser hides a cross-origin reply without the
  // allow-origin header, so errors need it as much as results.
  for (const std::string& target :
       {"/get_send_score_three_tab" + GameQuery("me", B, 1, "Me"), std::string("/nope"),
        std::string("/send_score?score=x")}) {
    auto r = SendRaw(s.port, "GET " + target + " HTTP/1.1\r\nHost: x\r\nOrigin: http://game.example\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(r.headers["access-control-allow-origin"], "*") << target;
  }
}

TEST(Http, RateLimitPerDeviceAndPerAddress) {
  // Three requests for each device and, separately, for each address.
  Server s(3);
  auto send = [&](const std::string& device, const std::string& from) {
    return Get(s.port, "/send_score" + GameQuery(device, B, 1, "N"), from);
  };
  for (int i = 0; i < 3; ++i) ASSERT_EQ(send("dev1", "127.0.0.2").status, 200);
  // The address's budget is spent: another device from it is refused.
  auto r = send("dev2", "127.0.0.2");
  EXPECT_EQ(r.status, 429);
  // atoi gives 0 for an empty value, so a missing header fails here too.
  EXPECT_GE(std::atoi(r.headers["retry-after"].c_str()), 1);
  EXPECT_EQ(Body(r)["status"], 429);
  // The device's budget is spent too: a fresh address does not help it.
  EXPECT_EQ(send("dev1", "127.0.0.3").status, 429);
  EXPECT_EQ(send("dev3", "127.0.0.3").status, 200);
  // The loopback address gets no exemption.
  for (int i = 0; i < 3; ++i) send(lbtest::Num("dev", 10 + i), "127.0.0.1");
  // Three different devices have used up the address, so the fourth is refused though its own
  // budget is untouched.
  EXPECT_EQ(send("dev20", "127.0.0.1").status, 429);
  // A minute later both budgets are back.
  s.clock.Advance(60'000);
  EXPECT_EQ(send("dev1", "127.0.0.2").status, 200);
}

TEST(Http, BurstFromOneDeviceGets429) {
  // The fake clock stands still during the burst, so no budget comes back however slowly the
  // threads run, and the counts below are exact.
  Server s(20);
  int ok = 0, limited = 0, other = 0;
  std::vector<std::thread> threads;
  std::mutex mu;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 15; ++i) {
        int st = Get(s.port, "/get_send_score_three_tab" + GameQuery("burst", B, i, "B")).status;
        // Locked only after the reply is in, so the requests themselves overlap and only the
        // counting is serialized.
        std::lock_guard lock(mu);
        // The nested conditional yields the variable itself, so the increment lands on whichever
        // counter was picked.
        ++(st == 200 ? ok : st == 429 ? limited : other);
      }
    });
  }
  for (auto& th : threads) th.join();
  // 60 requests within a moment: the first 20 pass, the rest are refused.
  EXPECT_EQ(ok, 20);
  EXPECT_EQ(limited, 40);
  EXPECT_EQ(other, 0);
}

// Opens a plain TCP connection to loopback for tests that need the socket itself. Returns -1 on
// failure; otherwise the caller closes the descriptor.
int Connect(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

TEST(Http, StalledClientsAreCutAndDoNotBlockOthers) {
  // Two seconds leave time to open 50 connections and check them before the first is cut, yet keep
  // the test short.
  Server s(0, std::chrono::milliseconds(2000));
  std::vector<int> stalled;
  for (int i = 0; i < 50; ++i) {
    int fd = Connect(s.port);
    ASSERT_GE(fd, 0);
    const char* part = "GET /send_score?ime=slow";  // and then nothing more
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the test program.
    ASSERT_GT(send(fd, part, strlen(part), MSG_NOSIGNAL), 0);
    stalled.push_back(fd);
  }
  // Served while more connections than worker threads stall: they are all still open after.
  EXPECT_EQ(Get(s.port, "/send_score" + GameQuery("fast", B, 1, "F")).status, 200);
  char c;
  for (int fd : stalled) {
    // A non-blocking read of an open but silent connection gives -1 with EAGAIN. 0 would mean that
    // the server had already closed it, and then the request above would not have been served
    // beside 50 stalled ones.
    EXPECT_EQ(recv(fd, &c, 1, MSG_DONTWAIT), -1);
    EXPECT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK);
  }
  // Each stalled connection is closed by the server once its time is up.
  for (int fd : stalled) {
    timeval tv{6, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    EXPECT_EQ(recv(fd, &c, 1, 0), 0);  // orderly close, not our 6 s timeout (-1)
    close(fd);
  }
  // An idle kept-alive connection is closed too.
  int fd = Connect(s.port);
  // HTTP/1.1 without "Connection: close" keeps the connection open, so it is the idle timeout that
  // has to end it.
  std::string req = "GET /send_score" + GameQuery("ka", B, 1, "K") + " HTTP/1.1\r\nHost: x\r\n\r\n";
  ASSERT_GT(send(fd, req.data(), req.size(), MSG_NOSIGNAL), 0);
  timeval tv{6, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  std::string got;
  char buf[4096];
  ssize_t n;
  while ((n = recv(fd, buf, sizeof buf, 0)) > 0) got.append(buf, static_cast<size_t>(n));
  // 0 is the server's close; -1 would mean that our own 6 s ran out first.
  EXPECT_EQ(n, 0);
  EXPECT_EQ(got.rfind("HTTP/1.1 200", 0), 0u);
  close(fd);
}

TEST(Http, KeepAliveServesManyRequestsOnOneConnection) {
  Server s;
  int fd = Connect(s.port);
  ASSERT_GE(fd, 0);
  std::string req = "GET /send_score" + GameQuery("ka", B, 1, "K") + " HTTP/1.1\r\nHost: x\r\n\r\n";
  std::string all;
  for (int i = 0; i < 3; ++i) all += req;
  // All three requests leave in one send, before any reply is read, so the server must also keep
  // the bytes that follow the first request.
  ASSERT_GT(send(fd, all.data(), all.size(), MSG_NOSIGNAL), 0);
  // Shorter than the server's 5 s timeout, so a missing reply ends the loop by our timeout and not
  // by the server's close.
  timeval tv{2, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  // Read until the third reply is in (or the 2 s receive timeout).
  auto replies = [](const std::string& text) {
    size_t count = 0;
    for (size_t at = text.find("HTTP/1.1 200"); at != std::string::npos;
         at = text.find("HTTP/1.1 200", at + 1)) {
      ++count;
    }
    return count;
  };
  std::string got;
  char buf[4096];
  // The third status line may arrive before its body, so the loop also waits for the closing
  // brace. back() is not reached on an empty string, because the count test is true first.
  while (replies(got) < 3 || got.back() != '}') {
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  size_t count = replies(got);
  EXPECT_EQ(count, 3u);
}

}  // namespace
