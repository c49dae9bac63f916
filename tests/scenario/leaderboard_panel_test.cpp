// The leaderboard panel in the running game, opened by taps on the rank buttons, against the
// real leaderboard server (and misbehaving listeners of the test's own) over HTTP on loopback.
#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/list_view.h"
#include "engine/ui.h"
#include "leaderboard/data_server.h"
#include "leaderboard/leader_board.h"
#include "platform/curl/curl_http.h"
#include "screens/game_over.h"
#include "screens/game_play_ui.h"
#include "services/ads_port.h"
#include "support/loopback.h"
#include "support/scenario.h"

namespace {

const std::string kDevice = "panel-device";

// Counts the interstitials the panel asks for (it takes the advert slot over).
class AdsProbe : public port::AdsController {
 public:
  void ShowInterstitial() override { ++interstitials; }
  int interstitials = 0;
};

// The three-table reply of a server that knows one player.
std::string ThreeTables(const std::string& name, int score) {
  nlohmann::json rank = {{"score", 0}, {"position", 2}, {"avt", 0},
                         {"players", {{{"player_name", name}, {"score", score}, {"avt", 0}, {"rank", 1}, {"position", 1}}}}};
  nlohmann::json j = {{"status", 200}, {"message", "ok"}, {"ranks", {{"rankday", rank}, {"rankweek", rank}, {"rankall", rank}}}};
  return j.dump();
}

class PanelTest : public ::testing::Test {
 protected:
  // Boots into the play scene with the client pointed at base and waits out the scene start's
  // report.
  void Play(const std::string& base) {
    ASSERT_TRUE(game.Boot());
    plat::Current().http = &http;
    plat::Current().deviceId = kDevice;
    Data::SetDomain(base);
    for (int k = 0; k < 900 && eng::E().scenes.ActiveName() != "GamePlay"; ++k) game.Frames(1);
    ASSERT_EQ(eng::E().scenes.ActiveName(), "GamePlay");
    game.Seconds(2.0f);
    ASSERT_TRUE(LeaderBoard::instance) << "the play scene carries the panel";
    Settle();
  }
  bool FramesUntil(const std::function<bool()>& pred, double seconds = 10) { return game.FramesUntil(pred, seconds); }
  void Settle() { ASSERT_TRUE(FramesUntil([] { return DataServer::instance->InFlight() == 0; }, 15)); }

  static eng::Vec2 Center(const eng::Object* o) {
    const eng::Rect r = eng::ui::ScreenRect(o);
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  void TapUi(const eng::Object* o) {
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(o->ActiveInHierarchy()) << o->name;
    game.Tap(Center(o));
  }
  LeaderBoard& Panel() { return *LeaderBoard::instance.get(); }
  eng::ListView& List() { return *ClickAndLoadMoreDemoScript::instance->mLoopListView.get(); }

  // The back key opens the pause panel; a tap on its rank button opens the leaderboard, and
  // the client's reply fills it.
  void OpenFromPause(bool settle = true) {
    if (Data::idPopup != 1) {
      game.Back();
      ASSERT_TRUE(FramesUntil([] { return Data::idPopup == 1; }, 5)) << "the pause panel opened";
    }
    GamePlayUI* hud = GamePlayUI::instance.get();
    ASSERT_NE(hud, nullptr);
    game.Tap(scenario::Game::Screen(hud->btRank->Position()));
    EXPECT_EQ(Data::idPopup, 3);
    if (settle) Settle();
    game.Frames(30);  // the frame's pulse
  }
  void Close() {
    game.Back();
    game.Seconds(0.6f);
  }

  // A GET straight to the server, its JSON reply.
  nlohmann::json Direct(const std::string& target) { return loopback::GetJson(server.Url() + target); }
  nlohmann::json AllTime() {
    return Direct("get_more_rank?ime=x&name_game=" + *Data::NAME_GAME + "&take=50&page=0&type=2")["players"];
  }
  void Report(const std::string& ime, const std::string& name, int score) {
    ASSERT_NE(Direct("send_score?ime=" + DataServer::Escape(ime) + "&name_game=Zumbar2Kt0808&score=" +
                     std::to_string(score) + "&player_name=" + DataServer::Escape(name) + "&avt=0"),
              nullptr);
  }
  void Others(int n) {
    for (int k = 0; k < n; ++k) Report("other-" + std::to_string(k), "Other " + std::to_string(k), 1000 + 10 * k);
  }
  // The load-more row when the list shows it.
  eng::Object* LoadMoreRow() {
    for (const auto& s : List().ShownRows())
      if (s.row->tag == ClickAndLoadMoreDemoScript::kLoadMoreTag && s.row->ActiveSelf()) return s.row;
    return nullptr;
  }
  std::string LoadMoreText() {
    eng::Object* row = LoadMoreRow();
    return row ? row->FindDeep("text")->GetComponent<eng::UIText>()->text : "";
  }
  void ScrollToEnd() {
    List().ScrollTo(List().MaxScroll());
    game.Frames(2);
  }
  void TapLoadMore() {
    ScrollToEnd();
    eng::Object* row = LoadMoreRow();
    ASSERT_NE(row, nullptr) << "the load-more row shows";
    TapUi(row->FindDeep("button"));
  }
  std::vector<std::string> RowNames() {
    std::vector<std::string> out;
    for (const auto& d : LeaderBoardDataSource::instance->mItemDataList) out.push_back(d.mName);
    return out;
  }
  int CountLog(const std::string& part) const {
    int n = 0;
    for (const std::string& l : game.host->log) n += l.find(part) != std::string::npos;
    return n;
  }
  bool LogHas(const std::string& part) const {
    for (const std::string& l : game.host->log)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  loopback::Server server;
  plat::curl::CurlHttp http;
  scenario::Game game;
};

TEST_F(PanelTest, ThePausePanelsRankButtonOpensTheThreeTablesAndTheTabsSwitchThem) {
  ASSERT_GT(server.port, 0) << server.announced;
  Play(server.Url());
  Others(3);
  // The server knows a higher best of this device than the game stores: it is raised.
  Report(kDevice, "Me", 5000);
  Data::namePlayer = "Me";
  OpenFromPause();
  LeaderBoard& p = Panel();
  EXPECT_TRUE(p.FrameShown());
  EXPECT_FALSE(p.loadingObject->ActiveSelf());
  EXPECT_FALSE(p.NotiShown());
  EXPECT_EQ(Data::idPopup, 3);
  EXPECT_EQ(p.title->text, "Classic 8X8");
  EXPECT_EQ(p.playerHiScores->txtStt->text, "#1");
  EXPECT_EQ(p.playerHiScores->txtScore->text, "5,000");
  EXPECT_EQ(SettingsStore::GetInt(Data::KEY_BEST_SCORE, 0), 5000);
  EXPECT_EQ(Manager::instance->bestScore, 5000) << "the running game's best follows";
  for (size_t t = 0; t < 3; ++t) EXPECT_EQ(Data::listRanks[t].players.size(), 4u) << t;
  // Four rows: three medals, then a place number; no load-more row for a short table.
  ASSERT_EQ(List().ShownRows().size(), 4u);
  for (const auto& s : List().ShownRows()) {
    auto* item = s.row->GetComponent<LeaderBoardItem>();
    ASSERT_NE(item, nullptr) << s.index;
    EXPECT_EQ(item->mIcon->gameObject->ActiveSelf(), s.index < 3) << s.index;
    EXPECT_EQ(item->mSTT->gameObject->ActiveSelf(), s.index >= 3) << s.index;
  }
  EXPECT_EQ(List().ShownRows()[0].row->GetComponent<LeaderBoardItem>()->mNameText->text, "Me");
  EXPECT_EQ(List().ShownRows()[3].row->GetComponent<LeaderBoardItem>()->mSTT->text, "4");
  EXPECT_EQ(List().ShownRows()[1].row->GetComponent<LeaderBoardItem>()->mScore->text, "1,020");
  game.Shot("leaderboard");

  // The week tab: its look, TYPE_RANK and the week's rows.
  TapUi(p.imgTabButton[1]->gameObject);
  EXPECT_EQ(Data::TYPE_RANK, 1);
  EXPECT_EQ(p.imgTabButton[1]->picture, p.tabSprites[0]);
  EXPECT_EQ(p.imgTabButton[0]->picture, p.tabSprites[1]);
  EXPECT_EQ(p.imageContenButton[1]->picture, p.contentSprite[2]);
  EXPECT_EQ(LeaderBoardDataSource::instance->TotalItemCount(), 4);

  // The back key closes the panel and the pause panel is open again.
  Close();
  EXPECT_FALSE(p.FrameShown());
  EXPECT_FALSE(p.imageShadow->gameObject->ActiveSelf());
  EXPECT_EQ(Data::idPopup, 1);
  EXPECT_TRUE(Data::IS_CLICKED);
  EXPECT_TRUE(Data::listRanks[0].players.empty()) << "closing forgets the tables";
  EXPECT_EQ(Data::TYPE_RANK, 1);
  // Opened again, it starts on the day tab and refreshes the list it built.
  OpenFromPause();
  EXPECT_EQ(Data::TYPE_RANK, 0);
  EXPECT_TRUE(p.FrameShown());
  EXPECT_EQ(List().ShownRows().size(), 4u);
}

TEST_F(PanelTest, TheGameOverPanelsRankButtonOpensItToo) {
  ASSERT_GT(server.port, 0) << server.announced;
  Play(server.Url());
  Others(2);
  Manager::instance->GameOverFunction();
  ASSERT_TRUE(FramesUntil([] { return GameOver::instance && GameOver::instance->IsActive(); }, 10));
  game.Seconds(1.5f);
  eng::Object* rank = GameOver::instance->gameObject->FindDeep("Rank");
  ASSERT_NE(rank, nullptr);
  TapUi(rank);
  Settle();
  game.Frames(30);
  EXPECT_TRUE(Panel().FrameShown());
  EXPECT_EQ(LeaderBoardDataSource::instance->TotalItemCount(), 3);
  Close();
  EXPECT_EQ(Data::idPopup, 2) << "back to the game-over panel";
  EXPECT_TRUE(GameOver::instance->IsActive());
}

// Places are pages of ten: the load-more row shows while the selected table may have more.
// Each case: other players on the server (the player makes one row more), then the rows and
// whether the row shows after each load.
TEST_F(PanelTest, TheLoadMoreRowAppendsTheNextPageUntilAShortPageEndsTheTable) {
  ASSERT_GT(server.port, 0) << server.announced;
  Play(server.Url());
  Others(19);  // 20 rows: a full first page, a full second page, then an empty one
  Data::namePlayer = "Me";
  OpenFromPause();
  EXPECT_EQ(LeaderBoardDataSource::instance->TotalItemCount(), 10);
  ScrollToEnd();
  ASSERT_NE(LoadMoreRow(), nullptr);
  EXPECT_EQ(LoadMoreText(), "Click to Load More");
  game.Shot("leaderboard-load-more");
  TapLoadMore();
  EXPECT_EQ(LoadMoreText(), "Loading ...");
  EXPECT_TRUE(LoadMoreRow()->FindDeep("wait")->ActiveSelf());
  EXPECT_EQ(Data::listPageMore[0], 1);
  Settle();
  game.Frames(2);
  EXPECT_EQ(LeaderBoardDataSource::instance->TotalItemCount(), 20);
  EXPECT_EQ(Data::listRanks[0].players.size(), 20u);
  EXPECT_TRUE(Data::listLoadMore[0]) << "a full page: there may be more";
  const float kept = List().Scroll();
  EXPECT_GT(kept, 0.f) << "the list did not jump back to the top";
  // Places follow the rows, whatever the server numbers them.
  ScrollToEnd();
  EXPECT_EQ(List().ShownRows().back().index, 20);
  EXPECT_EQ(LoadMoreText(), "Click to Load More");
  TapLoadMore();
  Settle();
  game.Frames(2);
  EXPECT_EQ(LeaderBoardDataSource::instance->TotalItemCount(), 20) << "an empty page adds nothing";
  EXPECT_FALSE(Data::listLoadMore[0]);
  ScrollToEnd();
  EXPECT_EQ(LoadMoreRow(), nullptr) << "and the row is gone";
  LeaderBoardItem* last = nullptr;
  for (const auto& r : List().ShownRows())
    if (auto* item = r.row->GetComponent<LeaderBoardItem>(); item && r.row->ActiveSelf()) last = item;
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->mSTT->text, "20");
  // Closing clears the page counters: the next opening fetches page 0 again.
  Close();
  EXPECT_EQ(Data::listPageMore[0], 0);
  OpenFromPause();
  EXPECT_EQ(LeaderBoardDataSource::instance->TotalItemCount(), 10);
  EXPECT_TRUE(Data::listLoadMore[0]);
}

TEST_F(PanelTest, AShortNextPageRemovesTheRowAndNineRowsNeverShowIt) {
  ASSERT_GT(server.port, 0) << server.announced;
  Play(server.Url());
  Others(8);  // 9 rows
  OpenFromPause();
  ScrollToEnd();
  EXPECT_EQ(LeaderBoardDataSource::instance->TotalItemCount(), 9);
  EXPECT_EQ(LoadMoreRow(), nullptr);
  EXPECT_EQ(List().ShownRows().back().index, 8);
  Close();
  Others(14);  // 15 rows: a page of 10, then one of 5
  OpenFromPause();
  TapLoadMore();
  Settle();
  game.Frames(2);
  EXPECT_EQ(LeaderBoardDataSource::instance->TotalItemCount(), 15);
  ScrollToEnd();
  EXPECT_EQ(LoadMoreRow(), nullptr);
}

// The name typed into the field arrives at the server as it is, is kept in the preferences file
// at once, and the three tables are fetched again under it.
TEST_F(PanelTest, ARenameWithAnyCharactersArrivesAsThatNameAndIsSavedAtOnce) {
  ASSERT_GT(server.port, 0) << server.announced;
  Play(server.Url());
  OpenFromPause();
  LeaderBoard& p = Panel();
  EXPECT_EQ(p.inputField->text, "") << "a generated name shows the placeholder";
  EXPECT_TRUE(p.placeholder->gameObject->ActiveSelf());
  int fetched = CountLog("leaderboard: get_send_score_three_tab 200");
  const std::vector<std::string> names = {"Zo\xC3\xAB & Co = #1", "J\xC3\xBCrgen Stra\xC3\x9F" "e"};
  for (size_t k = 0; k < names.size(); ++k) {
    const std::string& name = names[k];
    TapUi(p.inputField->gameObject);
    ASSERT_TRUE(p.inputField->focused);
    EXPECT_FALSE(p.placeholder->gameObject->ActiveSelf());
    for (int b = 0; b < 40; ++b) eng::E().input.Backspace();
    game.Frames(1);  // backspaces of a frame come after its typed text
    eng::E().input.TypeText(name);
    game.Frames(2);
    if (k == 0) {
      game.Shot("leaderboard-rename");
      TapUi(p.title->gameObject);  // a tap beside the field confirms it
    } else {
      eng::E().input.Submit();  // Enter confirms it too
      game.Frames(1);
    }
    EXPECT_FALSE(p.inputField->focused);
    EXPECT_EQ(Data::namePlayer.value_or(""), name);
    EXPECT_TRUE(LogHas("leaderboard: renamed to " + name));
    std::string prefs;
    ASSERT_TRUE(plat::files::ReadFile(game.dir + "/preferences.txt", prefs));
    EXPECT_NE(prefs.find("Zumbar2KtName"), std::string::npos);
    plat::FilePreferences reread(game.dir + "/preferences.txt");
    EXPECT_EQ(reread.GetString(Data::KEY_NAME_PLAYER, ""), name) << "saved at once";
    Settle();
    game.Frames(30);
    EXPECT_EQ(CountLog("leaderboard: get_send_score_three_tab 200"), fetched + 1) << "the tables were fetched again";
    fetched = CountLog("leaderboard: get_send_score_three_tab 200");
    EXPECT_TRUE(p.FrameShown());
    EXPECT_EQ(p.playerHiScores->txtName->text, name);
    const nlohmann::json rows = AllTime();
    ASSERT_EQ(rows.size(), 1u) << rows.dump();
    EXPECT_EQ(rows[0]["player_name"], name);
  }
}

// A name of fewer than two characters is refused: the field goes back to the name in use, or
// to its placeholder while that is a generated one. The same name again fetches nothing.
TEST_F(PanelTest, AOneCharacterNameIsRefusedAndTheFieldReturnsToTheNameInUse) {
  ASSERT_GT(server.port, 0) << server.announced;
  Play(server.Url());
  const std::string generated = Data::namePlayer.value_or("");
  ASSERT_EQ(generated.rfind("Player", 0), 0u);
  OpenFromPause();
  LeaderBoard& p = Panel();
  struct Case {
    std::optional<std::string> current;  // the name in use (none: the generated one)
    std::string typed;
    std::string field;  // what the field shows afterwards
  };
  const std::vector<Case> cases = {
      {std::nullopt, "Z", ""}, {std::nullopt, "\xC3\xA9", ""}, {std::string("Zed"), "Q", "Zed"}, {std::string("Zed"), "", "Zed"}};
  for (const Case& c : cases) {
    Data::namePlayer = c.current.value_or(generated);
    p.inputField->text = c.current.value_or("");
    TapUi(p.inputField->gameObject);
    for (int b = 0; b < 40; ++b) eng::E().input.Backspace();
    game.Frames(1);
    eng::E().input.TypeText(c.typed);
    game.Frames(1);
    eng::E().input.Submit();
    game.Frames(2);
    EXPECT_EQ(p.inputField->text, c.field) << c.typed;
    EXPECT_EQ(Data::namePlayer.value_or(""), c.current.value_or(generated)) << c.typed;
    EXPECT_EQ(p.placeholder->gameObject->ActiveSelf(), c.field.empty()) << c.typed;
    EXPECT_EQ(DataServer::instance->InFlight(), 0) << "nothing is fetched";
  }
  plat::FilePreferences reread(game.dir + "/preferences.txt");
  EXPECT_EQ(reread.GetString(Data::KEY_NAME_PLAYER, ""), generated) << "the stored name is untouched";
  // The limit: typing past it keeps the first sixteen characters.
  TapUi(p.inputField->gameObject);
  for (int b = 0; b < 40; ++b) eng::E().input.Backspace();
  game.Frames(1);
  eng::E().input.TypeText("\xC3\xA9" "abcdefghijklmnopqrstuvwxyz");
  game.Frames(1);
  EXPECT_EQ(p.inputField->text, "\xC3\xA9" "abcdefghijklmno");
}

TEST_F(PanelTest, EverySeventhOpeningAsksForAnInterstitial) {
  ASSERT_GT(server.port, 0) << server.announced;
  Play(server.Url());
  eng::Object* o = eng::CreateObject("AdsProbe");
  auto* ads = o->AddComponent<AdsProbe>();
  game.Frames(1);
  ASSERT_EQ(port::AdsController::instance.get(), ads);
  std::vector<int> seen;
  for (int k = 1; k <= 14; ++k) {
    OpenFromPause(false);
    seen.push_back(ads->interstitials);
    Settle();
    Close();
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 2}));
  EXPECT_EQ(Data::countView, 0);
}

// Servers that fail in every way a panel can see: the notice says which kind of failure it
// was, the frame stays hidden, the back key closes the notice (and with it the panel), the
// stored best is untouched, and the panel then opens fine against the real server.
TEST_F(PanelTest, AFailingServerShowsTheRightNoticeAndLeavesThePanelUsable) {
  ASSERT_GT(server.port, 0) << server.announced;
  struct Case {
    const char* what;
    std::string reply;  // raw bytes; empty: the connection is closed at once
    bool refused;       // nothing listens at all
    const std::string& notice;
  };
  const std::vector<Case> cases = {
      {"not JSON", loopback::StandIn::Ok("<html>busy</html>"), false, DataServer::kNoticeMaintenance},
      {"no ranks", loopback::StandIn::Ok("{\"status\":200,\"message\":\"ok\"}"), false, DataServer::kNoticeMaintenance},
      {"HTTP 500", "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", false,
       DataServer::kNoticeMaintenance},
      {"closed connection", "", false, DataServer::kNoticeMaintenance},
      {"refused connection", "", true, DataServer::kNoticeNetwork},
  };
  Play(server.Url());
  SettingsStore::SetInt(Data::KEY_BEST_SCORE, 77);
  SettingsStore::Flush();
  for (const Case& c : cases) {
    loopback::StandIn stand(c.reply);
    Data::SetDomain(c.refused ? "http://127.0.0.1:" + std::to_string(loopback::ClosedPort()) + "/" : stand.Url());
    OpenFromPause();
    LeaderBoard& p = Panel();
    EXPECT_TRUE(p.NotiShown()) << c.what;
    EXPECT_EQ(p.notiText->text, c.notice) << c.what;
    EXPECT_FALSE(p.FrameShown()) << c.what;
    EXPECT_FALSE(p.loadingObject->ActiveSelf()) << c.what;
    EXPECT_EQ(Data::idPopup, 4) << c.what;
    if (std::string(c.what) == "not JSON") game.Shot("leaderboard-notice-maintenance");
    if (c.refused) game.Shot("leaderboard-notice-network");
    game.Back();
    game.Seconds(0.6f);
    EXPECT_FALSE(p.NotiShown()) << c.what;
    EXPECT_FALSE(p.imageShadow->gameObject->ActiveSelf()) << c.what;
    EXPECT_EQ(Data::idPopup, 1) << c.what << ": back on the pause panel";
    EXPECT_EQ(SettingsStore::GetInt(Data::KEY_BEST_SCORE, 0), 77) << c.what;
  }
  Data::SetDomain(server.Url());
  OpenFromPause();
  EXPECT_TRUE(Panel().FrameShown());
  EXPECT_FALSE(Panel().NotiShown());
}

// A server that never answers: the frame keeps drawing, and after the request's time-out the
// panel shows the maintenance notice instead of loading for ever.
TEST_F(PanelTest, AReplyThatNeverComesEndsInTheMaintenanceNotice) {
  loopback::StandIn silent("", true);
  ASSERT_GT(silent.port, 0);
  Play(server.Url());
  Data::SetDomain(silent.Url());
  const auto start = std::chrono::steady_clock::now();
  OpenFromPause(false);
  EXPECT_TRUE(Panel().loadingObject->ActiveSelf());
  ASSERT_TRUE(FramesUntil([&] { return Panel().NotiShown(); }, 20));
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(waited, DataServer::kTimeoutSeconds - 0.5);
  EXPECT_EQ(Panel().notiText->text, DataServer::kNoticeMaintenance);
  EXPECT_FALSE(Panel().loadingObject->ActiveSelf());
}

// A reply to a panel that was closed meanwhile is dropped: the panel stays closed and no
// notice or table appears over the game.
TEST_F(PanelTest, AReplyAfterThePanelClosedIsDropped) {
  loopback::StandIn slow(loopback::StandIn::Ok(ThreeTables("Late", 999)));
  slow.delayMs = 600;
  ASSERT_GT(slow.port, 0);
  Play(server.Url());
  Data::SetDomain(slow.Url());
  OpenFromPause(false);
  Close();
  EXPECT_EQ(Data::idPopup, 1);
  Settle();
  game.Frames(30);
  EXPECT_TRUE(LogHas("leaderboard: get_send_score_three_tab reply dropped")) << "the log says so";
  EXPECT_FALSE(Panel().FrameShown());
  EXPECT_FALSE(Panel().NotiShown());
  EXPECT_FALSE(Panel().imageShadow->gameObject->ActiveSelf());
  EXPECT_TRUE(Data::listRanks[0].players.empty());
  EXPECT_EQ(Data::idPopup, 1);
  // The same for a failure that ends after the panel closed.
  loopback::StandIn failing("HTTP/1.1 500 Oops\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  failing.delayMs = 600;
  Data::SetDomain(failing.Url());
  OpenFromPause(false);
  Close();
  Settle();
  game.Frames(30);
  EXPECT_FALSE(Panel().NotiShown());
  EXPECT_EQ(Data::idPopup, 1);
}

// A load-more reply that arrives after the tables were cleared (the panel closed) is dropped;
// the next opening starts from page 0 with its own rows.
TEST_F(PanelTest, ALoadMoreReplyAfterTheTablesWereClearedIsDropped) {
  ASSERT_GT(server.port, 0) << server.announced;
  Play(server.Url());
  Others(14);
  OpenFromPause();
  // The next page comes from a slow server, after the panel has closed.
  nlohmann::json page = {{"status", 200}, {"message", "ok"}, {"players", nlohmann::json::array()}};
  for (int k = 0; k < 5; ++k) page["players"].push_back({{"player_name", "Late " + std::to_string(k)}, {"score", 5}});
  loopback::StandIn slow(loopback::StandIn::Ok(page.dump()));
  slow.delayMs = 600;
  Data::SetDomain(slow.Url());
  TapLoadMore();
  Close();
  Settle();
  game.Frames(10);
  EXPECT_EQ(slow.requests, 1);
  EXPECT_TRUE(LogHas("leaderboard: get_more_rank reply dropped"));
  EXPECT_TRUE(Data::listRanks[0].players.empty()) << "nothing was appended to the cleared tables";
  EXPECT_EQ(Data::listPageMore[0], 0);
  EXPECT_EQ(LeaderBoardDataSource::instance->mOnLoadMoreFinished, nullptr);
  Data::SetDomain(server.Url());
  OpenFromPause();
  EXPECT_EQ(LeaderBoardDataSource::instance->TotalItemCount(), 10);
  EXPECT_EQ(Data::listRanks[0].players.size(), 10u);
  ScrollToEnd();
  EXPECT_EQ(LoadMoreText(), "Click to Load More") << "the row starts idle";
}

// A load-more that fails shows the notice over the panel; closing the notice leaves the panel
// open with its rows, the row idle, and a retry asks for the same page.
TEST_F(PanelTest, AFailedLoadMoreLeavesThePanelOpenAndTheRowReadyToRetry) {
  ASSERT_GT(server.port, 0) << server.announced;
  Play(server.Url());
  Others(14);
  OpenFromPause();
  Data::SetDomain("http://127.0.0.1:" + std::to_string(loopback::ClosedPort()) + "/");
  TapLoadMore();
  Settle();
  game.Frames(5);
  LeaderBoard& p = Panel();
  EXPECT_TRUE(p.NotiShown());
  EXPECT_EQ(p.notiText->text, DataServer::kNoticeNetwork);
  EXPECT_TRUE(p.FrameShown());
  EXPECT_EQ(Data::idPopup, 4);
  EXPECT_FALSE(List().interactable) << "the notice covers the list";
  // The notice's own close button.
  TapUi(p.noti->FindDeep("ButtonCloseNoti"));
  game.Seconds(0.6f);
  EXPECT_FALSE(p.NotiShown());
  EXPECT_TRUE(p.FrameShown());
  EXPECT_TRUE(p.imageShadow->gameObject->ActiveSelf());
  EXPECT_EQ(Data::idPopup, 3) << "the back key closes the panel next";
  EXPECT_EQ(LeaderBoardDataSource::instance->TotalItemCount(), 10);
  EXPECT_EQ(Data::listPageMore[0], 0);
  ScrollToEnd();
  EXPECT_EQ(LoadMoreText(), "Click to Load More");
  Data::SetDomain(server.Url());
  TapLoadMore();
  Settle();
  game.Frames(2);
  EXPECT_EQ(LeaderBoardDataSource::instance->TotalItemCount(), 15) << "the retry fetched page 1";
  std::vector<std::string> names = RowNames();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::unique(names.begin(), names.end()), names.end()) << "no page twice";
  Close();
  EXPECT_EQ(Data::idPopup, 1);
}

}  // namespace
