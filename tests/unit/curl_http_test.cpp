// The desktop and headless HTTP client against the real leaderboard server and misbehaving
// listeners on loopback.
#include <chrono>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/curl/curl_http.h"
#include "support/loopback.h"

namespace {

using plat::HttpFailure;
using plat::HttpReply;

// Starts one GET and polls until its reply has been reported.
std::optional<HttpReply> Fetch(plat::curl::CurlHttp& http, const std::string& url, double timeout = 10) {
  // Stays empty when PollUntil gives up before the callback has run, so callers assert on the
  // optional before they read the reply.
  std::optional<HttpReply> got;
  http.Get(url, timeout, [&](const HttpReply& r) { got = r; });
  // The wait is five seconds longer than the request's own limit, so a request that times out can
  // still report: with the default of 10 the wait lasts up to 15.
  loopback::PollUntil(http, [&] { return got.has_value(); }, timeout + 5);
  return got;
}

TEST(CurlHttp, ReachesTheRealServerAndReadsWhatItRecorded) {
  loopback::Server server;
  ASSERT_GT(server.port, 0) << server.announced;
  plat::curl::CurlHttp http;
  ASSERT_TRUE(http.Ready());
  // Both requests share these parameters, so the page is read from the same game and type that the
  // score was sent to.
  const std::string q = "?ime=dev-1&name_game=Zumbar2Kt0808&take=10&page=0&type=2";
  auto sent = Fetch(http, server.Url() + "send_score" + q + "&score=321&player_name=Ann&avt=0");
  ASSERT_TRUE(sent);
  EXPECT_TRUE(sent->Ok()) << sent->error;
  EXPECT_EQ(sent->status, 200);
  EXPECT_NE(sent->body.find("\"ok\""), std::string::npos) << sent->body;
  auto page = Fetch(http, server.Url() + "get_more_rank" + q);
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->Ok()) << page->error;
  // The name and score come back in a second, separate request, which shows that the server
  // recorded the first one and did not merely accept it.
  EXPECT_NE(page->body.find("\"player_name\":\"Ann\""), std::string::npos) << page->body;
  EXPECT_NE(page->body.find("\"score\":321"), std::string::npos) << page->body;
  EXPECT_TRUE(http.InternetReachable());
  EXPECT_EQ(http.InFlight(), 0);
}

TEST(CurlHttp, AnHttpErrorIsAStatusFailureWithItsBody) {
  loopback::Server server;
  ASSERT_GT(server.port, 0) << server.announced;
  plat::curl::CurlHttp http;
  struct Case {
    std::string target;
    // An unknown path must give 404. A known path with type=7 must give 400.
    int status;
  } cases[] = {{"no_such_path?ime=a&name_game=Zumbar2Kt0808", 404},
               {"get_more_rank?ime=a&name_game=Zumbar2Kt0808&take=10&page=0&type=7", 400}};
  for (const Case& c : cases) {
    auto r = Fetch(http, server.Url() + c.target);
    ASSERT_TRUE(r) << c.target;
    EXPECT_EQ(r->failure, HttpFailure::Status) << c.target;
    EXPECT_EQ(r->status, c.status) << c.target;
    // The error body must reach the caller along with the failure, since it carries the server's
    // own account of the status.
    EXPECT_NE(r->body.find("\"status\":" + std::to_string(c.status)), std::string::npos) << r->body;
    EXPECT_TRUE(http.InternetReachable()) << "a server that answers is reachable";
  }
}

TEST(CurlHttp, ARefusedConnectionSaysTheInternetIsNotReachableUntilARequestGetsThrough) {
  loopback::StandIn ok(loopback::StandIn::Ok("{}"));
  ASSERT_GT(ok.port, 0);
  plat::curl::CurlHttp http;
  auto refused = Fetch(http, "http://127.0.0.1:" + std::to_string(loopback::ClosedPort()) + "/send_score");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->failure, HttpFailure::Unreachable) << refused->error;
  // No HTTP reply came back, so the status stays 0 and the reason is left to the error text.
  EXPECT_EQ(refused->status, 0);
  EXPECT_FALSE(refused->error.empty());
  EXPECT_FALSE(http.InternetReachable());
  // Reachability is state kept by the client between requests, so the same client is used again to
  // see the flag turn from false to true.
  auto back = Fetch(http, ok.Url() + "send_score");
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->Ok()) << back->error;
  EXPECT_EQ(back->body, "{}");
  EXPECT_TRUE(http.InternetReachable());
}

TEST(CurlHttp, AnUnknownHostIsUnreachable) {
  plat::curl::CurlHttp http;
  // .invalid never resolves (RFC 2606).
  auto r = Fetch(http, "http://plorvane-test.invalid/send_score");
  ASSERT_TRUE(r);
  // A failed name lookup is reported as the same kind of failure as a refused connection.
  EXPECT_EQ(r->failure, HttpFailure::Unreachable) << r->error;
  EXPECT_FALSE(http.InternetReachable());
}

TEST(CurlHttp, AServerThatNeverAnswersLeavesPollReturningAndEndsInATimeOut) {
  loopback::StandIn silent("", /*silent=*/true);
  ASSERT_GT(silent.port, 0);
  plat::curl::CurlHttp http;
  std::optional<HttpReply> got;
  http.Get(silent.Url() + "send_score", 0.6, [&](const HttpReply& r) { got = r; });
  // Polls come back while the request hangs: the request is still in flight after each.
  int polls = 0;
  // Wait until the request has arrived at the listener, so the polls below run while an answer is
  // awaited and not while the connection is still being made.
  ASSERT_TRUE(loopback::PollUntil(http, [&] { return silent.requests.load() > 0; }, 5));
  // A hundred polls have to fit into the 0.6 seconds, about 6 ms each. A Poll that blocked until
  // the reply would let the time-out arrive inside this loop and fail the check after it.
  while (!got && polls < 100) {
    http.Poll();
    ++polls;
    // The Poll just made may have delivered the reply, and then the request is no longer in
    // flight.
    if (!got) {
      EXPECT_EQ(http.InFlight(), 1);
    }
  }
  EXPECT_FALSE(got) << "the reply came before the time-out";
  ASSERT_TRUE(loopback::PollUntil(http, [&] { return got.has_value(); }, 10));
  EXPECT_EQ(got->failure, HttpFailure::TimedOut) << got->error;
  EXPECT_TRUE(http.InternetReachable()) << "a time-out says nothing about the internet";
  EXPECT_EQ(http.InFlight(), 0);
}

TEST(CurlHttp, CancelledAndAbandonedRequestsNeverReport) {
  loopback::StandIn silent("", /*silent=*/true);
  loopback::StandIn ok(loopback::StandIn::Ok("{\"message\":\"ok\"}"));
  // Declared outside the block so that it outlives the client and can be read after the client's
  // destruction.
  int reports = 0;
  {
    plat::curl::CurlHttp http;
    // Cancelled before the first Poll, so the request has had no chance to report.
    const uint64_t a = http.Get(ok.Url() + "a", 10, [&](const HttpReply&) { ++reports; });
    http.Cancel(a);
    http.Cancel(a);      // twice: nothing
    http.Cancel(99999);  // unknown: nothing
    EXPECT_EQ(http.InFlight(), 0);
    // A time-out of 0 does not expire at once: the request is still in flight after the listener
    // has seen it.
    http.Get(silent.Url() + "b", 0, [&](const HttpReply&) { ++reports; });
    ASSERT_TRUE(loopback::PollUntil(http, [&] { return silent.requests.load() > 0; }, 5));
    EXPECT_EQ(http.InFlight(), 1);
  }  // the client goes with a request in flight
  EXPECT_EQ(reports, 0);
}

TEST(CurlHttp, DoneMayStartTheNextRequestAndRequestsRunTogether) {
  loopback::StandIn ok(loopback::StandIn::Ok("[1]"));
  plat::curl::CurlHttp http;
  std::vector<std::string> bodies;
  for (int k = 0; k < 6; ++k)
    http.Get(ok.Url() + "n" + std::to_string(k), 10, [&](const HttpReply& r) {
      bodies.push_back(r.body);
      // The size is 1 just for the first reply, so one extra request is started and the total is 6
      // + 1 = 7. That Get runs while Poll is reporting, so the client has to accept new requests
      // at that moment.
      if (bodies.size() == 1) http.Get(ok.Url() + "again", 10, [&](const HttpReply& r2) { bodies.push_back(r2.body); });
    });
  EXPECT_EQ(http.InFlight(), 6);
  EXPECT_TRUE(bodies.empty()) << "done is never called from inside Get";
  ASSERT_TRUE(loopback::PollUntil(http, [&] { return bodies.size() == 7; }));
  for (const auto& b : bodies) EXPECT_EQ(b, "[1]");
}

TEST(CurlHttp, AClosedConnectionOrAGarbageReplyIsAFailureNotACrash) {
  // In turn: no bytes at all, text without an HTTP status line, and a body of 5 bytes where 50
  // were announced.
  const std::string replies[] = {"", "this is not http\r\n\r\n", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nshort"};
  plat::curl::CurlHttp http;
  for (const std::string& bytes : replies) {
    loopback::StandIn bad(bytes);
    auto r = Fetch(http, bad.Url() + "send_score");
    ASSERT_TRUE(r) << bytes;
    EXPECT_FALSE(r->Ok()) << bytes;
    // Either kind will do. The point is that a broken reply is not taken for a time-out or an
    // unreachable network.
    EXPECT_TRUE(r->failure == HttpFailure::Other || r->failure == HttpFailure::Status) << bytes << ": " << r->error;
    // The connection itself was made, so the network counts as reachable even though the reply was
    // useless.
    EXPECT_TRUE(http.InternetReachable()) << bytes;
  }
}

}  // namespace
