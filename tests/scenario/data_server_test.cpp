// The leaderboard client in the running game against the real leaderboard server (and
// misbehaving listeners of the test's own) over HTTP on loopback.
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "content/menu_scene.h"
#include "engine/object.h"
#include "leaderboard/data_server.h"
#include "platform/curl/curl_http.h"
#include "support/loopback.h"
#include "support/scenario.h"

namespace {

// Stands in for the panel: records what the client tells it.
class PanelProbe : public eng::SingleInstance<PanelProbe, port::LeaderBoard> {
 public:
  // Play creates the probe before the play scene is loaded and keeps a raw pointer to it, so the
  // object has to survive that load.
  void Awake() override { eng::DontDestroyOnLoad(gameObject); }
  void Show() override { ++shows; }
  // Both showing and hiding are recorded in call order, so the last entry tells how the indicator
  // was left.
  void SetActiveLoading(bool isActive) override { loading.push_back(isActive); }
  // Only a notice being shown is recorded. An empty list therefore means none appeared, not that
  // this method was never called.
  void SetActiveNoti(bool isActive, const std::string& text) override {
    if (isActive) notices.push_back(text);
  }
  void SetData(const RankTable& rank) override { setData.push_back(rank); }
  void RefeshAgainData(const RankTable& rank) override { refreshed.push_back(rank); }
  void DoLoadMoreDataSource(const std::vector<RankPlayer>& players) override { loadMore.push_back(players); }

  int shows = 0;
  std::vector<bool> loading;
  std::vector<std::string> notices;
  // Copies, so a test can still read what was handed over after Data::listRanks has changed.
  std::vector<RankTable> setData, refreshed;
  std::vector<std::vector<RankPlayer>> loadMore;
};

// Holds a space, the query's own separators and a two-byte letter. Unescaped, it would split or
// cut the address that carries it.
const std::string kDevice = "device &=#é 1";

class DataServerTest : public ::testing::Test {
 protected:
  // Boots into the play scene with the client pointed at base; with settle, waits until the
  // scene start's report has ended.
  void Play(const std::string& base, int storedBest = 0, bool settle = true) {
    // A failed ASSERT ends Play alone; the calling test goes on from its next line.
    ASSERT_TRUE(game.Boot());
    // The transport, the device id and the address have to be in place before the play scene
    // starts, because the client sends a report at that moment.
    plat::Current().http = &http;
    plat::Current().deviceId = kDevice;
    Data::SetDomain(base);
    eng::Object* o = eng::CreateObject("PanelProbe");
    probe = o->AddComponent<PanelProbe>();
    // Bounded at 900 frames so that a scene that never arrives fails the check below instead of
    // hanging the run.
    for (int k = 0; k < 900 && eng::E().scenes.ActiveName() != "GamePlay"; ++k) game.Frames(1);
    ASSERT_EQ(eng::E().scenes.ActiveName(), "GamePlay");
    game.Frames(5);
    ASSERT_TRUE(DataServer::instance);
    // Written once the scene is running, so a Manager that has already started need not know this
    // value. 0 leaves the store untouched.
    if (storedBest > 0) {
      SettingsStore::SetInt(Data::KEY_BEST_SCORE, storedBest);
      SettingsStore::Flush();
    }
    if (settle) Settle();
  }
  // Steps frames (in real time, the server being another process) until pred holds.
  bool FramesUntil(const std::function<bool()>& pred, double seconds = 10) { return game.FramesUntil(pred, seconds); }
  // Lets every request in flight end.
  void Settle() { ASSERT_TRUE(FramesUntil([] { return DataServer::instance->InFlight() == 0; })); }

  // A GET straight to the server (not through the game), its JSON reply.
  nlohmann::json Direct(const std::string& target) { return loopback::GetJson(server.Url() + target); }
  // The all-time table of the current board as the server holds it.
  nlohmann::json AllTime() {
    // type=2 is the all-time table, the same index it has in Data::listRanks. "x" is no device the
    // tests report from, and 50 rows are more than any test here puts on the board.
    return Direct("get_more_rank?ime=x&name_game=" + *Data::NAME_GAME + "&take=50&page=0&type=2")["players"];
  }
  // Another player's report, straight to the server.
  void Report(const std::string& ime, const std::string& name, int score) {
    // Goes through the same escaping as the client, and returns only with the server's reply in
    // hand, so the score is known to the server before the test's next request. A null reply
    // counts as a failed report.
    ASSERT_NE(Direct("send_score?ime=" + DataServer::Escape(ime) + "&name_game=" + *Data::NAME_GAME +
                     "&score=" + std::to_string(score) + "&player_name=" + DataServer::Escape(name) + "&avt=0"),
              nullptr);
  }

  // Members are destroyed in reverse order: the game goes before the transport that the platform
  // points at, and the server goes last.
  loopback::Server server;
  plat::curl::CurlHttp http;
  scenario::Game game;
  PanelProbe* probe = nullptr;
};

TEST_F(DataServerTest, ThePlaySceneReportsTheStoredBestAndActionFourReportsItAgain) {
  ASSERT_GT(server.port, 0) << server.announced;
  Play(server.Url());
  Data::namePlayer = "Starter";
  nlohmann::json rows = AllTime();
  ASSERT_EQ(rows.size(), 1u) << rows.dump() << ": the scene start reported the player";
  EXPECT_EQ(rows[0]["score"], 0);
  // Each value is higher than the one before, so this shows the entry being raised in place; it
  // says nothing about reporting a lower score.
  for (int best : {120, 4500}) {
    SettingsStore::SetInt(Data::KEY_BEST_SCORE, best);
    DataServer::instance->Request(4, false);
    Settle();
    rows = AllTime();
    ASSERT_EQ(rows.size(), 1u) << rows.dump();
    EXPECT_EQ(rows[0]["score"], best);
    EXPECT_EQ(rows[0]["player_name"], "Starter");
  }
  EXPECT_EQ(Data::CHILD_ROOT, "send_score");
  // Reports run in the background: the panel is neither opened nor given a notice.
  EXPECT_TRUE(probe->notices.empty());
  EXPECT_EQ(probe->shows, 0);
}

TEST_F(DataServerTest, ActionTwoFillsTheThreeTablesThenRefreshesOnceReset) {
  ASSERT_GT(server.port, 0) << server.announced;
  Play(server.Url(), 300);
  // Both go in before the request, so its reply has to rank 300 between 900 and 100: position 2,
  // counting from 1.
  Report("other-a", "Ann", 900);
  Report("other-b", "Bob", 100);
  Data::namePlayer = "Me";
  DataServer::instance->Request(2, true);
  EXPECT_EQ(probe->shows, 1) << "the panel opens at once";
  Settle();
  EXPECT_EQ(Data::CHILD_ROOT, "get_send_score_three_tab");
  // All scores were reported during this run, so the day, week and all-time tables must agree.
  for (size_t t = 0; t < 3; ++t) {
    const RankTable& r = Data::listRanks[t];
    EXPECT_EQ(r.score, 300) << t;
    EXPECT_EQ(r.position, 2) << t;
    ASSERT_EQ(r.players.size(), 3u) << t;
    EXPECT_EQ(r.players[0].playerName, "Ann");
    EXPECT_EQ(r.players[0].score, 900);
    EXPECT_EQ(r.players[1].playerName, "Me");
    EXPECT_EQ(r.players[2].playerName, "Bob");
  }
  // Three tables are filled, but the panel is handed a single one.
  ASSERT_EQ(probe->setData.size(), 1u);
  EXPECT_EQ(probe->setData[0].players.size(), 3u);
  EXPECT_TRUE(probe->refreshed.empty());
  EXPECT_TRUE(probe->notices.empty());

  // Once the panel was reset in this scene the next fill refreshes the list.
  Data::IS_CLICKED = true;
  Report("other-c", "Cat", 50);
  DataServer::instance->Request(2, true);
  Settle();
  ASSERT_EQ(probe->refreshed.size(), 1u);
  // Ann, the player, Bob and the new Cat. SetData keeps its count of one, so this fill went to the
  // refresh call instead.
  EXPECT_EQ(probe->refreshed[0].players.size(), 4u);
  EXPECT_EQ(probe->setData.size(), 1u);
}

TEST_F(DataServerTest, ActionThreeAppendsTheNextPageOfTheSelectedTable) {
  ASSERT_GT(server.port, 0) << server.announced;
  Play(server.Url(), 5);
  // Scores run from 1000 down to 989 and the player has 5, which makes 13 rows: P0 to P9 on the
  // first page of ten, then P10, P11 and the player.
  for (int k = 0; k < 12; ++k) Report("p" + std::to_string(k), "P" + std::to_string(k), 1000 - k);
  DataServer::instance->Request(2, true);
  Settle();
  ASSERT_EQ(Data::listRanks[2].players.size(), 10u);
  Data::TYPE_RANK = 2;
  // Pages count from 0, so 1 asks for rows 10 to 12, the ones following those already held.
  Data::listPageMore[2] = 1;
  DataServer::instance->Request(3, true);
  Settle();
  EXPECT_EQ(Data::CHILD_ROOT, "get_more_rank");
  ASSERT_EQ(probe->loadMore.size(), 1u);
  ASSERT_EQ(probe->loadMore[0].size(), 3u) << "P10, P11 and the player";
  EXPECT_EQ(probe->loadMore[0][0].playerName, "P10");
  const auto& rows = Data::listRanks[2].players;
  ASSERT_EQ(rows.size(), 13u);
  EXPECT_EQ(rows[10].playerName, "P10");
  EXPECT_EQ(rows[12].score, 5);
  EXPECT_EQ(Data::listRanks[0].players.size(), 10u) << "the other tables are left as they were";
  // A page past the end appends nothing and still completes the load.
  Data::listPageMore[2] = 5;
  DataServer::instance->Request(3, true);
  Settle();
  ASSERT_EQ(probe->loadMore.size(), 2u);
  EXPECT_TRUE(probe->loadMore[1].empty());
  EXPECT_EQ(Data::listRanks[2].players.size(), 13u);
}

TEST_F(DataServerTest, AHigherBestKnownToTheServerRaisesTheStoredBestAndFlushes) {
  ASSERT_GT(server.port, 0) << server.announced;
  struct Case {
    int stored, server, expected;
  } cases[] = {{100, 500, 500}, {500, 500, 500}, {800, 500, 800}};
  // The server lives through all three cases and keeps a device's highest score, so the order
  // matters: with the 800 case first, the later ones would get 800 back instead of 500.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stored) + " vs " + std::to_string(c.server));
    Play(server.Url(), c.stored);
    // The server knows this device with the server's score (reported from another install).
    Report(kDevice, "Me", c.server);
    // In the first case this sends 100 and the reply carries 500, which must replace the stored
    // best. In the third, 800 is sent and must not be lowered.
    DataServer::instance->Request(2, true);
    Settle();
    EXPECT_EQ(SettingsStore::GetInt(Data::KEY_BEST_SCORE, 0), c.expected);
    ASSERT_TRUE(Manager::instance);
    // Checked only after a raise. Otherwise nothing pushes a value to Manager, and Play wrote the
    // stored best behind its back.
    if (c.server > c.stored) {
      EXPECT_EQ(Manager::instance->bestScore, c.expected) << "the running game's best follows";
    }
    // Read back from the file: the raise was flushed.
    const std::string key = Data::KEY_BEST_SCORE;
    SettingsStore::Configure(SettingsStore::FilePath());
    EXPECT_EQ(SettingsStore::GetInt(key, 0), c.expected);
    game.Stop();
  }
}

TEST_F(DataServerTest, NamesAndTheDeviceIdArriveAsThemselves) {
  ASSERT_GT(server.port, 0) << server.announced;
  Play(server.Url());
  // & and = would split the query, # would cut it, + could come back as a space and % could start
  // an escape. The quote and backslash test the JSON reply, and the outer and double spaces show
  // that nothing is trimmed.
  const std::string names[] = {"Tom & Jerry", "a=b&c=d", "#1 player", "  two  spaces ", "Jérôme Ærø 東京 😀",
                               "100%+plus?", "back\\slash\"quote"};
  for (const std::string& name : names) {
    Data::namePlayer = name;
    DataServer::instance->Request(2, true);
    Settle();
    ASSERT_FALSE(Data::listRanks[2].players.empty()) << name;
    // The name has gone out in the query and come back in the reply; the direct read below checks
    // what the server itself holds.
    EXPECT_EQ(Data::listRanks[2].players[0].playerName, name);
    nlohmann::json rows = AllTime();
    ASSERT_EQ(rows.size(), 1u) << rows.dump() << ": one device, one entry";
    EXPECT_EQ(rows[0]["player_name"], name);
  }
  EXPECT_TRUE(probe->notices.empty());
}

TEST_F(DataServerTest, TheAddressIsJoinedInItsOrderWithEscapedValues) {
  loopback::StandIn stand(loopback::StandIn::Ok("{\"message\":\"ok\",\"status\":200}"));
  ASSERT_GT(stand.port, 0);
  Play(stand.Url(), 120);
  Data::namePlayer = "Tom & Jérry";
  DataServer::instance->Request(4, false);
  Settle();
  Data::TYPE_RANK = 1;
  Data::listPageMore[1] = 3;
  DataServer::instance->Request(3, true);
  Settle();
  // The é becomes its two UTF-8 bytes, %C3%A9, and a space becomes %20 rather than +.
  const std::string mid = "?ime=device%20%26%3D%23%C3%A9%201&name_game=" + *Data::NAME_GAME +
                          "&mode_game=Zumbar2Kt0808&score=120&player_name=Tom%20%26%20J%C3%A9rry&avt=0&take=10";
  const std::vector<std::string> seen = stand.Targets();
  ASSERT_GE(seen.size(), 3u) << "the scene start, action 4 and action 3";
  // Counted from the end, so the check holds however many requests the scene start made.
  EXPECT_EQ(seen[seen.size() - 2], "GET /send_score" + mid + "&page=0&type=0&around=4 HTTP/1.1");
  EXPECT_EQ(seen.back(), "GET /get_more_rank" + mid + "&page=3&type=1&around=4 HTTP/1.1");
  // Built directly as well: the same text the listener was sent.
  EXPECT_EQ(DataServer::Address(3), Data::DOMAIN + "get_more_rank" + mid + "&page=3&type=1&around=4");
  // The 3 was set for type 1 only, so selecting type 0 brings the page back to 0 as well.
  Data::TYPE_RANK = 0;
  EXPECT_EQ(DataServer::Address(2), Data::DOMAIN + "get_send_score_three_tab" + mid + "&page=0&type=0&around=4");
  EXPECT_EQ(DataServer::Address(4), Data::DOMAIN + "send_score" + mid + "&page=0&type=0&around=4");
  // 7 is not one of the actions used above; it gets the same address as action 4.
  EXPECT_EQ(DataServer::Address(7), Data::DOMAIN + "send_score" + mid + "&page=0&type=0&around=4");
}

// What a broken reply leaves: the notice, the loading indicator hidden, nothing stored changed.
void ExpectUntouched(const PanelProbe& probe, size_t notices, int storedBest) {
  // The exact count shows that each failed request gives one notice, no more.
  ASSERT_EQ(probe.notices.size(), notices);
  EXPECT_EQ(probe.notices.back(), DataServer::kNoticeMaintenance);
  ASSERT_FALSE(probe.loading.empty());
  EXPECT_FALSE(probe.loading.back());
  EXPECT_TRUE(probe.setData.empty());
  EXPECT_TRUE(probe.refreshed.empty());
  EXPECT_TRUE(probe.loadMore.empty());
  EXPECT_EQ(SettingsStore::GetInt(Data::KEY_BEST_SCORE, 0), storedBest);
  // The rows planted before the request must still be there in all three tables, so a reply that
  // is partly good may not be applied in part.
  for (const RankTable& r : Data::listRanks) {
    ASSERT_EQ(r.players.size(), 1u);
    EXPECT_EQ(r.players[0].playerName, "kept");
    EXPECT_EQ(r.score, 7);
  }
}

TEST_F(DataServerTest, ABrokenReplyShowsTheMaintenanceNoticeAndChangesNothing) {
  // 9999 is far above the stored 40, so applying any of these scores would show up as a changed
  // best.
  const std::string good =
      R"({"rankday":{"avt":0,"players":[],"position":1,"score":9999},"rankweek":{"avt":0,"players":[],"position":1,"score":9999},"rankall":{"avt":0,"players":[],"position":1,"score":9999}})";
  // Where good is edited, only the first match changes, so the day table is bad while the week and
  // all-time ones stay valid. The cases cover wrong shapes and types, a cut-off body, a negative
  // score, one too large for a 32-bit int, an HTTP error and no bytes at all.
  const std::string replies[] = {
      loopback::StandIn::Ok("<html>not json</html>"),
      loopback::StandIn::Ok("[1,2,3]"),
      loopback::StandIn::Ok(R"({"message":"ok","status":200})"),
      loopback::StandIn::Ok(R"({"ranks":{"rankday":{"score":"9999","position":1,"players":[]}}})"),
      loopback::StandIn::Ok(R"({"ranks":)" + good.substr(0, good.size() - 40)),
      loopback::StandIn::Ok(R"({"ranks":{"rankday":{"score":9999,"position":1,"players":"x"},"rankweek":{},"rankall":{}}})"),
      loopback::StandIn::Ok(R"({"ranks":)" + std::string(good).replace(good.find("9999"), 4, "-5") + "}"),
      loopback::StandIn::Ok(R"({"ranks":)" + std::string(good).replace(good.find("9999"), 4, "99999999999999") + "}"),
      loopback::StandIn::Ok(R"({"ranks":)" + std::string(good).replace(good.find("[]"), 2, R"([{"player_name":5,"score":1}])") + "}"),
      "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
      "",
  };
  // A running total, because one probe serves the whole loop: two notices per reply, 22 after the
  // eleventh. It starts at 0 because the scene start's own report, which also got a broken reply,
  // must show none.
  size_t notices = 0;
  bool booted = false;
  for (const std::string& bytes : replies) {
    SCOPED_TRACE(bytes);
    loopback::StandIn stand(bytes);
    if (!booted) {
      Play(stand.Url(), 40);
      booted = true;
    }
    // Each reply has a listener of its own, so the client is pointed at the new address every
    // time, while the game is booted only once.
    Data::SetDomain(stand.Url());
    // Planted afresh for each reply, with values that none of the replies contain.
    for (RankTable& r : Data::listRanks) r = RankTable{7, 3, 0, {RankPlayer{"kept", 7}}};
    for (int action : {2, 3}) {
      DataServer::instance->Request(action, true);
      Settle();
      ++notices;
      ExpectUntouched(*probe, notices, 40);
    }
  }
}

TEST_F(DataServerTest, ActionFourIgnoresItsReplyAndItsFailure) {
  for (const std::string& bytes : {loopback::StandIn::Ok("not json at all"), std::string("")}) {
    loopback::StandIn stand(bytes);
    Play(stand.Url(), 30);
    // The scene start has already sent a report. Counting from here proves that action 4 really
    // went out, without which the silence checked below would mean nothing.
    const int before = stand.requests.load();
    DataServer::instance->Request(4, false);
    Settle();
    EXPECT_EQ(stand.requests.load(), before + 1);
    EXPECT_TRUE(probe->notices.empty());
    EXPECT_TRUE(probe->loading.empty());
    EXPECT_EQ(probe->shows, 0);
    EXPECT_EQ(SettingsStore::GetInt(Data::KEY_BEST_SCORE, 0), 30);
    game.Stop();
  }
}

TEST_F(DataServerTest, ARefusedConnectionShowsTheNetworkNotice) {
  // Nothing listens on this port, so no connection is made. That gets the network notice, unlike a
  // server that connects and then answers badly.
  Play("http://127.0.0.1:" + std::to_string(loopback::ClosedPort()) + "/", 10);
  for (int action : {2, 3}) {
    const size_t before = probe->notices.size();
    DataServer::instance->Request(action, true);
    Settle();
    ASSERT_EQ(probe->notices.size(), before + 1) << action;
    EXPECT_EQ(probe->notices.back(), DataServer::kNoticeNetwork);
    ASSERT_FALSE(probe->loading.empty());
    EXPECT_FALSE(probe->loading.back());
  }
  EXPECT_EQ(SettingsStore::GetInt(Data::KEY_BEST_SCORE, 0), 10);
}

TEST_F(DataServerTest, AServerThatNeverAnswersLeavesFramesSteppingThenTimesOut) {
  loopback::StandIn silent("", /*silent=*/true);
  ASSERT_GT(silent.port, 0);
  // The scene start's report can end only by timing out here, so it is waited for separately, with
  // 15 seconds instead of Settle's ten.
  Play(silent.Url(), 0, /*settle=*/false);
  ASSERT_TRUE(FramesUntil([] { return DataServer::instance->InFlight() == 0; }, 15)) << "the scene start's report";
  DataServer::instance->Request(2, true);
  DataServer::instance->Request(3, true);
  const int64_t frame0 = eng::E().clock.frameCount;
  // These frames have to take less real time than the time-out, or the two requests would no
  // longer be in flight when counted.
  game.Frames(120);
  EXPECT_EQ(eng::E().clock.frameCount, frame0 + 120);
  // Had a frame waited for the reply, it would have waited out the time-out and the requests
  // would be over by now.
  EXPECT_EQ(DataServer::instance->InFlight(), 2) << "both requests run at once, still waiting";
  // Also shows that the scene start's report timed out without telling the player.
  EXPECT_TRUE(probe->notices.empty());
  // A time-out after connecting counts as maintenance, not as a network failure. The five extra
  // seconds are slack for the time-out to be noticed.
  ASSERT_TRUE(FramesUntil([this] { return probe->notices.size() == 2; }, DataServer::kTimeoutSeconds + 5));
  EXPECT_EQ(probe->notices[0], DataServer::kNoticeMaintenance);
  EXPECT_EQ(probe->notices[1], DataServer::kNoticeMaintenance);
}

TEST_F(DataServerTest, OneClientServesTheMenuAndThePlaySceneAndEachReportsAsItStarts) {
  loopback::StandIn stand(loopback::StandIn::Ok(R"({"message":"ok","status":200})"));
  ASSERT_GT(stand.port, 0);
  Play(stand.Url());
  DataServer* first = DataServer::instance.get();
  ASSERT_TRUE(first);
  for (const char* scene : {content::kMenuScene, "GamePlay"}) {
    SCOPED_TRACE(scene);
    const int before = stand.requests.load();
    eng::E().scenes.Load(scene);
    // Waits for both the scene's name and a new request, since the report may come some frames
    // after the scene becomes active.
    ASSERT_TRUE(FramesUntil([&] { return eng::E().scenes.ActiveName() == scene && stand.requests.load() > before; }));
    EXPECT_EQ(DataServer::instance.get(), first) << "the client is kept across the load";
    // rfind with position 0 matches only at the start of the text, so this is a prefix test.
    EXPECT_EQ(stand.Targets().back().rfind("GET /send_score?", 0), 0u) << stand.Targets().back();
    EXPECT_FALSE(Data::IS_CLICKED);
  }
}

}  // namespace
