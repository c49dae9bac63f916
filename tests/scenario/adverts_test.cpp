// The adverts through the real play scene with the house back end: the continue offer paid by
// a rewarded video, videos declined, failed or closed early, the game-over interstitial, and
// the banner. PLORVANE_SHOTS=DIR keeps pictures of the adverts to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/tween.h"
#include "engine/ui.h"
#include "platform/house_adverts.h"
#include "screens/game_over.h"
#include "screens/game_play_ui.h"
#include "screens/save_me.h"
#include "services/ads_controller.h"
#include "support/scenario.h"

namespace {

using scenario::Game;

constexpr int kSingle = 0, kLine3 = 4;

eng::Vec2 Centre(const eng::Object* o) {
  const eng::Rect r = eng::ui::ScreenRect(o);
  return {r.x + r.width / 2, r.y + r.height / 2};
}

plat::HouseAdverts* House() {
  return AdsController::instance ? dynamic_cast<plat::HouseAdverts*>(AdsController::instance->adverts) : nullptr;
}

std::vector<std::string> Board() {
  std::vector<std::string> rows;
  for (int i = Data::MATRIX_N - 1; i >= 0; --i) {
    std::string r;
    for (int j = 0; j < Data::MATRIX_N; ++j) r += Cells::instance->IsActiveCell(i, j) ? '#' : '.';
    rows.push_back(r);
  }
  return rows;
}

class AdvertsTest : public ::testing::Test {
 protected:
  void SetUp() override { Fresh(); }
  void TearDown() override { G().Stop(); }

  // Starts an 8x8 game and blocks its board with a real drop that scores: the single goes
  // into one of four lone holes, and the two lines of three fit nowhere.
  void StartAndBlock() {
    ASSERT_TRUE(G().Start(8));
    ASSERT_NE(House(), nullptr);
    G().Seconds(0.2f);
    BlockAgain();
  }
  void BlockAgain() {
    Manager* m = Manager::instance.get();
    m->ResetBlock();
    for (int s = 0; s < 3; ++s)
      m->blocks.emplace_back(m->CreateBlock(s == 0 ? kSingle : kLine3, s, 0, false));
    m->BlocksIn();
    G().Seconds(0.6f);
    Game::SetBoard({".#.#####", "########", ".#.#####", "########", "########", "########", "########", "########"});
    const int before = Manager::instance->score;
    G().Drag(0, 7, 0);
    ASSERT_GT(Manager::instance->score, before);
    ASSERT_EQ(Game::Filled(), 61);
  }
  // The offer is open; its accept button is tapped and the video comes on screen.
  void AcceptOffer() {
    G().Seconds(0.5f);
    ASSERT_TRUE(SaveMe::instance && SaveMe::instance->isActive) << "no continue offer";
    G().Tap(Centre(eng::FindObject("ButtonOK")));
    G().Frames(2);
    ASSERT_TRUE(House()->Showing());
    ASSERT_EQ(House()->ShowingKind(), plat::AdKind::Rewarded);
    EXPECT_TRUE(Data::isViewVideo);
  }
  void TapClose() {
    eng::Object* close = eng::FindObject("AdvertClose");
    ASSERT_TRUE(close && close->ActiveInHierarchy()) << "no close button";
    G().Tap(Centre(close));
  }
  bool PanelOpen() const { return GameOver::instance && GameOver::instance->IsActive(); }

  // A fresh run for each row of a table.
  void Fresh(const std::string& adverts = "house") {
    if (owner) owner->Stop();
    owner = std::make_unique<Game>();
    owner->adverts = adverts;
  }
  Game& G() { return *owner; }
  std::unique_ptr<Game> owner = std::make_unique<Game>();
};

TEST_F(AdvertsTest, AWatchedVideoPaysTheContinueOnceAFiveByFiveAreaClearsAndPlayGoesOn) {
  StartAndBlock();
  const std::vector<std::string> blocked = Board();
  // A running animation holds still while the video plays and goes on after it.
  eng::Object* probe = eng::CreateObject("Probe");
  eng::tween::MoveX(probe, 100.f, 30.f);
  AcceptOffer();
  const float held = probe->localPosition.x;
  EXPECT_GT(held, 0.f);
  G().Seconds(2.f);
  EXPECT_FLOAT_EQ(probe->localPosition.x, held);
  G().Shot("advert-rewarded");
  EXPECT_FALSE(Data::isFinishVideoReward) << "paid before its end";
  G().Seconds(3.2f);
  EXPECT_TRUE(Data::isFinishVideoReward);
  EXPECT_TRUE(House()->Showing()) << "the video waits for the player to close it";
  TapClose();
  EXPECT_FALSE(House()->Showing());
  G().Seconds(4.f);
  EXPECT_GT(probe->localPosition.x, held);
  EXPECT_FALSE(Data::isGameOver);
  EXPECT_FALSE(Data::isViewVideo);
  EXPECT_TRUE(Data::isShowInterstitial);
  // Exactly one 5x5 square of the board is empty now; everything else is as it was.
  const std::vector<std::string> after = Board();
  int cleared = 0, found = 0;
  for (int x = 0; x <= Data::MATRIX_N - 6; ++x)
    for (int y = 0; y <= Data::MATRIX_N - 6; ++y) {
      bool empty = true, restSame = true;
      for (int i = 0; i < Data::MATRIX_N; ++i)
        for (int j = 0; j < Data::MATRIX_N; ++j) {
          const int r = Data::MATRIX_N - 1 - i;
          const bool inside = i >= x && i < x + 5 && j >= y && j < y + 5;
          if (inside && after[r][j] != '.') empty = false;
          if (!inside && after[r][j] != blocked[r][j]) restSame = false;
        }
      if (empty && restSame) ++found;
    }
  for (int r = 0; r < Data::MATRIX_N; ++r)
    for (int j = 0; j < Data::MATRIX_N; ++j) cleared += blocked[r][j] == '#' && after[r][j] == '.';
  EXPECT_EQ(found, 1);
  EXPECT_GE(cleared, 22);  // 25 cells, of which at most three were holes already
  // Play goes on: a line of three goes into the cleared area.
  const int score = Manager::instance->score;
  bool placed = false;
  for (int i = 0; i < Data::MATRIX_N && !placed; ++i)
    for (int j = 0; j < Data::MATRIX_N && !placed; ++j) {
      Block* b = G().Piece(1);
      if (b && b->CheckAbilitiInMatrixBlock(i, j)) {
        G().Drag(1, i, j);
        placed = true;
      }
    }
  ASSERT_TRUE(placed);
  EXPECT_GT(Manager::instance->score, score);
  // The continue is paid once a game: the next blocked board ends it with no offer.
  G().Seconds(1.f);
  BlockAgain();
  G().Seconds(0.5f);
  EXPECT_FALSE(SaveMe::instance->isActive);
  EXPECT_TRUE(Data::isGameOver);
}

// Closed early, failed to show, or gone between the offer and the answer: no continue, the
// game ends, and its game over shows no interstitial when the video was closed early.
TEST_F(AdvertsTest, AVideoThatDoesNotPayEndsTheGame) {
  enum class Way { ClosedEarly, FailedToShow, Vanished, Declined, TimedOut };
  for (Way way : {Way::ClosedEarly, Way::FailedToShow, Way::Vanished, Way::Declined, Way::TimedOut}) {
    SCOPED_TRACE(static_cast<int>(way));
    Fresh();
    StartAndBlock();
    G().Seconds(0.5f);
    ASSERT_TRUE(SaveMe::instance->isActive);
    ASSERT_TRUE(House()->IsInterstitialReady());
    if (way == Way::ClosedEarly) {
      G().Tap(Centre(eng::FindObject("ButtonOK")));
      G().Seconds(2.f);
      ASSERT_TRUE(House()->Showing());
      TapClose();
      EXPECT_FALSE(Data::isShowInterstitial);
    } else if (way == Way::Declined) {
      G().Tap(Centre(eng::FindObject("ButtonNoThank")));
    } else if (way == Way::TimedOut) {
      G().Seconds(10.f);
      EXPECT_FALSE(SaveMe::instance->isActive);
    } else {
      if (way == Way::FailedToShow) House()->failNextShow = true;
      if (way == Way::Vanished) House()->SetRewardedReady(false);
      G().Tap(Centre(eng::FindObject("ButtonOK")));
      G().Frames(2);
      EXPECT_FALSE(House()->Showing());
      EXPECT_TRUE(Data::isShowInterstitial);
    }
    EXPECT_FALSE(Data::isFinishVideoReward);
    G().Seconds(5.f);
    EXPECT_TRUE(Data::isGameOver);
    EXPECT_EQ(Game::Filled(), 61) << "no area cleared";
    if (way == Way::ClosedEarly) {
      // No interstitial at this game over, and the next one may show again.
      EXPECT_FALSE(House()->Showing());
      EXPECT_TRUE(PanelOpen());
      EXPECT_TRUE(Data::isShowInterstitial);
    } else {
      // The game over's interstitial, closed after its 3 s; then the panel.
      ASSERT_TRUE(House()->Showing());
      EXPECT_EQ(House()->ShowingKind(), plat::AdKind::Interstitial);
      EXPECT_FALSE(PanelOpen());
      G().Seconds(3.5f);
      TapClose();
      G().Frames(2);
      EXPECT_FALSE(House()->Showing());
      EXPECT_TRUE(PanelOpen());
    }
  }
}

TEST_F(AdvertsTest, AfterAVideoClosedEarlyTheNextGameOverShowsTheInterstitialAndItStopsTheAnimations) {
  StartAndBlock();
  AcceptOffer();
  G().Seconds(1.f);
  TapClose();
  G().Seconds(5.f);
  ASSERT_TRUE(PanelOpen());
  ASSERT_FALSE(House()->Showing());
  // Replay from the panel (the back key), block again and decline: this game over shows the
  // interstitial.
  G().Back();
  G().Seconds(2.5f);
  ASSERT_FALSE(Data::isGameOver);
  BlockAgain();
  G().Seconds(0.5f);
  ASSERT_TRUE(SaveMe::instance->isActive);
  // A running animation: it must hold still under the advert and go on once it closes.
  eng::Object* probe = eng::CreateObject("Probe");
  probe->localPosition = {0, 0, 0};
  eng::tween::MoveX(probe, 100.f, 20.f);
  G().Tap(Centre(eng::FindObject("ButtonNoThank")));
  G().Seconds(2.8f);
  ASSERT_TRUE(House()->Showing());
  ASSERT_EQ(House()->ShowingKind(), plat::AdKind::Interstitial);
  const float held = probe->localPosition.x;
  EXPECT_GT(held, 0.f);
  G().Seconds(1.f);
  EXPECT_FLOAT_EQ(probe->localPosition.x, held);
  G().Shot("advert-interstitial");
  // Neither its close button nor the back key closes it before its 3 s.
  const eng::Object* early = eng::FindObject("AdvertClose");
  EXPECT_TRUE(!early || !early->ActiveInHierarchy());
  G().Back();
  EXPECT_TRUE(House()->Showing());
  G().Seconds(2.2f);
  TapClose();
  G().Frames(2);
  EXPECT_FALSE(House()->Showing());
  EXPECT_TRUE(PanelOpen());
  G().Seconds(0.5f);
  EXPECT_GT(probe->localPosition.x, held);
  // The next interstitial is loading already.
  G().Frames(2);
  EXPECT_TRUE(House()->IsInterstitialReady());
}

// Loads and shows that fail at random: over many seeded games, every blocked board ends either
// in play going on or in the game-over panel, never in a wait.
TEST_F(AdvertsTest, FlakyAdvertsNeverLeaveTheGameStuck) {
  int offers = 0, paid = 0, failures = 0;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    Fresh("flaky");
    G().advertSeed = seed;
    ASSERT_TRUE(G().Start(8, seed));
    G().Seconds(0.2f);
    BlockAgain();
    G().Seconds(0.5f);
    if (SaveMe::instance->isActive) {
      ++offers;
      G().Tap(Centre(eng::FindObject("ButtonOK")));
      G().Frames(2);
      if (House()->Showing()) {
        G().Seconds(5.2f);
        TapClose();
      } else {
        ++failures;
      }
    }
    // Long enough for the continue, or for the game over and an interstitial's 3 s.
    G().Seconds(6.f);
    if (House()->Showing()) {
      G().Seconds(1.f);
      TapClose();
      G().Frames(2);
    }
    EXPECT_FALSE(House()->Showing());
    if (Data::isGameOver) {
      EXPECT_TRUE(PanelOpen());
    } else {
      ++paid;
      EXPECT_LT(Game::Filled(), 61);
    }
  }
  // The seeds cover both sides of the coin.
  EXPECT_GT(offers, 0);
  EXPECT_GT(paid, 0);
  EXPECT_LT(paid, 12);
  EXPECT_GT(failures + (12 - offers), 0);
}

TEST_F(AdvertsTest, WithNoAdvertsABlockedBoardEndsTheGameWithoutAnOffer) {
  G().adverts = "none";
  ASSERT_TRUE(G().Start(8));
  ASSERT_NE(House(), nullptr);
  BlockAgain();
  G().Seconds(0.5f);
  EXPECT_FALSE(SaveMe::instance->isActive);
  EXPECT_TRUE(Data::isGameOver);
  G().Seconds(3.f);
  EXPECT_FALSE(House()->Showing());
  EXPECT_TRUE(PanelOpen());
}

TEST_F(AdvertsTest, TheBannerShowsInThePlaySceneOnlyAndStaysClearOfTheTray) {
  ASSERT_TRUE(G().Boot(8));
  bool everInLoading = false;
  for (int k = 0; k < 600 && eng::E().scenes.ActiveName() != "GamePlay"; ++k) {
    G().Frames(1);
    if (eng::E().scenes.ActiveName() != "GamePlay") everInLoading |= House()->BannerVisible();
  }
  EXPECT_FALSE(everInLoading);
  G().Seconds(2.f);
  EXPECT_TRUE(House()->BannerVisible());
  eng::Object* banner = eng::FindObject("HouseBanner");
  ASSERT_TRUE(banner && banner->ActiveInHierarchy());
  // The strip lies below the tray's pieces at every screen size.
  for (auto [w, h] : {std::pair{720, 1280}, std::pair{1536, 2048}, std::pair{1080, 2400}, std::pair{1280, 720}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    G().host->Resize(w, h);
    G().Frames(2);
    const eng::Rect strip = eng::ui::ScreenRect(eng::FindObject("Strip"));
    EXPECT_NEAR(strip.y + strip.height, static_cast<float>(h), 1.f) << "the strip sits at the bottom";
    for (int s = 0; s < 3; ++s)
      if (Block* b = G().Piece(s)) {
        EXPECT_LT(Game::Screen(b->trans[0]->Position()).y, strip.y);
      }
    G().Shot("advert-banner-" + std::to_string(w) + "x" + std::to_string(h));
  }
  G().host->Resize(720, 1280);
  G().Frames(2);
  G().Back();
  G().Seconds(1.1f);
  G().Tap(Game::Screen(GamePlayUI::instance->btMenu->Position()));
  G().Seconds(1.f);
  ASSERT_EQ(eng::E().scenes.ActiveName(), "Menu");
  EXPECT_FALSE(House()->BannerVisible());
  EXPECT_FALSE(banner->ActiveInHierarchy());
}

// A script's "ad watch" plays the video to its end and closes it, which pays the continue;
// "ad close" closes it at once, which does not. With nothing on screen either is a logged
// no-op that changes nothing.
TEST_F(AdvertsTest, ScriptedWatchPaysTheContinueAndScriptedCloseDoesNot) {
  for (bool watch : {true, false}) {
    SCOPED_TRACE(watch ? "watch" : "close");
    Fresh();
    StartAndBlock();
    AcceptOffer();
    G().Seconds(1.f);
    ASSERT_FALSE(Data::isFinishVideoReward);
    if (watch)
      G().AdWatch();
    else
      G().AdClose();
    EXPECT_FALSE(House()->Showing());
    EXPECT_EQ(Data::isFinishVideoReward, watch);
    EXPECT_EQ(Data::isShowInterstitial, watch) << "a video closed early skips the next interstitial";
    G().Seconds(4.f);
    EXPECT_EQ(Data::isGameOver, !watch);
    EXPECT_EQ(Game::Filled() < 61, watch) << "the 5x5 area clears only for a watched video";
    // The game over after the early close showed its panel, no interstitial.
    EXPECT_FALSE(House()->Showing());
    EXPECT_EQ(PanelOpen(), !watch);
    const auto& log = G().host->log;
    EXPECT_NE(std::find(log.begin(), log.end(), "advert: rewarded shown"), log.end());
    EXPECT_EQ(std::find(log.begin(), log.end(), "advert: rewarded rewarded") != log.end(), watch);
    EXPECT_NE(std::find(log.begin(), log.end(), "advert: rewarded closed"), log.end());
    // Nothing on screen now: both are no-ops that say so.
    const size_t lines = log.size();
    const bool over = Data::isGameOver;
    const int filled = Game::Filled();
    G().AdWatch();
    G().AdClose();
    G().Frames(2);
    EXPECT_EQ(Data::isGameOver, over);
    EXPECT_EQ(Game::Filled(), filled);
    EXPECT_FALSE(House()->Showing());
    const std::vector<std::string> added(log.begin() + static_cast<std::ptrdiff_t>(lines), log.end());
    EXPECT_NE(std::find(added.begin(), added.end(), "advert: nothing on screen to watch"), added.end());
    EXPECT_NE(std::find(added.begin(), added.end(), "advert: nothing on screen to close"), added.end());
  }
}

// The application sent to the background while the video plays: the video stands still and
// pays nothing meanwhile, and coming back does not reach the game under it (the game would
// take the video for finished and end); played on to its end, it pays the continue.
TEST_F(AdvertsTest, AVideoSentToTheBackgroundStandsStillAndTheGameUnderItHearsNothing) {
  StartAndBlock();
  AcceptOffer();
  G().Seconds(1.f);
  const float before = House()->Elapsed();
  G().Pause();
  G().Seconds(10.f);
  EXPECT_FLOAT_EQ(House()->Elapsed(), before) << "the countdown ran on in the background";
  EXPECT_FALSE(Data::isFinishVideoReward);
  G().Resume();
  G().Seconds(2.f);
  ASSERT_TRUE(House()->Showing());
  EXPECT_TRUE(Data::isViewVideo) << "the game took the video for finished";
  EXPECT_FALSE(Data::isFinishVideoReward);
  G().Seconds(2.5f);
  EXPECT_TRUE(Data::isFinishVideoReward);
  TapClose();
  G().Seconds(4.f);
  EXPECT_FALSE(Data::isGameOver);
  EXPECT_LT(Game::Filled(), 61);
  // Sent away again during play: the game hears that pause itself.
  int pauses = 0, resumes = 0;
  struct Ear : eng::Component {
    int *p = nullptr, *r = nullptr;
    void OnApplicationPause(bool paused) override { ++*(paused ? p : r); }
  };
  auto* ear = eng::CreateObject("Ear")->AddComponent<Ear>();
  ear->p = &pauses;
  ear->r = &resumes;
  G().Frames(1);
  G().Pause();
  G().Resume();
  EXPECT_EQ(pauses, 1);
  EXPECT_EQ(resumes, 1);
}

// Screens with covered edges: the banner's message sits whole on the uncovered part, above a
// home indicator, and the tray (its panel and every square of its pieces) stays above the
// banner; on a squat screen with an unusually tall covered bottom the banner is made shorter.
TEST_F(AdvertsTest, OnScreensWithCoveredEdgesTheBannerSitsOnTheUncoveredPartBelowTheTray) {
  struct Case {
    int w, h;
    plat::Host::Insets insets;
    bool shorter;
  };
  const Case cases[] = {
      {720, 1280, {}, false},
      {1170, 2532, {141, 0, 102, 0}, false},  // a notched phone
      {1080, 2400, {100, 0, 60, 0}, false},
      {1536, 2048, {0, 0, 40, 0}, false},      // tablets with a home indicator
      {1668, 2388, {48, 0, 40, 0}, false},
      {1536, 2048, {0, 0, 160, 0}, true},      // far more covered than any such screen has
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " bottom " + std::to_string(c.insets.bottom));
    Fresh();
    G().insets = c.insets;
    ASSERT_TRUE(G().Boot(8));
    G().host->Resize(c.w, c.h);
    for (int k = 0; k < 600 && eng::E().scenes.ActiveName() != "GamePlay"; ++k) G().Frames(1);
    G().Seconds(2.5f);
    ASSERT_TRUE(House()->BannerVisible());
    const float h = static_cast<float>(c.h), w = static_cast<float>(c.w);
    const eng::Rect strip = eng::ui::ScreenRect(eng::FindObject("Strip"));
    const eng::Object* contentObject = eng::FindObject("BannerContent");
    ASSERT_NE(contentObject, nullptr);
    const eng::Rect message = eng::ui::ScreenRect(contentObject);
    EXPECT_NEAR(strip.y + strip.height, h, 1.f) << "the banner's background reaches the bottom edge";
    EXPECT_LE(message.y + message.height, h - c.insets.bottom + 1.f) << "the message is above the covered edge";
    EXPECT_GE(message.x, c.insets.left - 1.f);
    EXPECT_LE(message.x + message.width, w - c.insets.right + 1.f) << "the message fits the width";
    EXPECT_EQ(contentObject->localScale.y < 0.99f && message.height < 90.f, c.shorter);
    // The tray's panel and every square of the tray's pieces lie above the banner.
    const eng::Object* panel = eng::FindObject("ShadownBot");
    ASSERT_NE(panel, nullptr);
    const float panelBottom = panel->Position().y - panel->GetComponent<eng::Sprite>()->size.y * panel->LossyScale().y / 2;
    EXPECT_LT(Game::Screen({0, panelBottom, 0}).y, strip.y);
    int squares = 0;
    for (int slot = 0; slot < 3; ++slot)
      if (Block* b = G().Piece(slot))
        for (auto& t : b->trans) {
          const auto* sprite = t->GetComponent<eng::Sprite>();
          const float half = sprite ? sprite->size.y * t->LossyScale().y / 2 : 0.f;
          EXPECT_LT(Game::Screen({0, t->Position().y - half, 0}).y, strip.y);
          ++squares;
        }
    EXPECT_GT(squares, 0);
    if (c.w == 1170) G().Shot("advert-banner-notched-1170x2532");
    if (c.shorter) G().Shot("advert-banner-shorter-1536x2048");
  }
}

// The leaderboard panel's every seventh opening asks for an interstitial without asking
// whether one is ready, during play or after a game over: one ready shows and holds the game
// still until it closes; none ready changes nothing; one asked for over a video on screen
// leaves the video and the game waiting for it alone.
TEST_F(AdvertsTest, AnInterstitialAskedForWithoutAskingWhetherOneIsReady) {
  enum class When { Ready, NoneReady, OverAVideo };
  for (When when : {When::Ready, When::NoneReady, When::OverAVideo}) {
    SCOPED_TRACE(static_cast<int>(when));
    Fresh();
    ASSERT_TRUE(G().Start(8));
    G().Seconds(0.2f);
    eng::Object* probe = eng::CreateObject("Probe");
    eng::tween::MoveX(probe, 100.f, 30.f);
    if (when == When::OverAVideo) {
      BlockAgain();
      AcceptOffer();
    }
    if (when == When::NoneReady) House()->SetInterstitialReady(false);
    const size_t lines = G().host->log.size();
    port::AdsController::Any().ShowInterstitial();
    G().Frames(2);
    const std::vector<std::string> added(G().host->log.begin() + static_cast<std::ptrdiff_t>(lines), G().host->log.end());
    const bool failed = std::find(added.begin(), added.end(), "advert: interstitial failed to show") != added.end();
    if (when == When::Ready) {
      ASSERT_TRUE(House()->Showing());
      EXPECT_EQ(House()->ShowingKind(), plat::AdKind::Interstitial);
      const float held = probe->localPosition.x;
      G().Seconds(1.f);
      EXPECT_FLOAT_EQ(probe->localPosition.x, held) << "the animations run under the advert";
      G().Seconds(2.5f);
      TapClose();
      G().Frames(2);
      EXPECT_FALSE(House()->Showing());
      G().Seconds(0.5f);
      EXPECT_GT(probe->localPosition.x, held);
      EXPECT_TRUE(House()->IsInterstitialReady()) << "the next one loads";
      EXPECT_FALSE(Data::isGameOver);
      EXPECT_FALSE(PanelOpen());
    } else if (when == When::NoneReady) {
      EXPECT_TRUE(failed);
      EXPECT_FALSE(House()->Showing());
      const float x = probe->localPosition.x;
      G().Seconds(0.5f);
      EXPECT_GT(probe->localPosition.x, x) << "the animations go on";
      EXPECT_FALSE(Data::isGameOver);
      EXPECT_FALSE(PanelOpen());
    } else {
      EXPECT_TRUE(failed);
      ASSERT_TRUE(House()->Showing());
      EXPECT_EQ(House()->ShowingKind(), plat::AdKind::Rewarded);
      const float held = probe->localPosition.x;
      G().Seconds(2.f);
      EXPECT_FLOAT_EQ(probe->localPosition.x, held) << "the animations run under the video";
      EXPECT_TRUE(Data::isViewVideo) << "the game took the video for finished";
      G().Seconds(3.f);
      TapClose();
      G().Seconds(4.f);
      EXPECT_FALSE(Data::isGameOver) << "the video paid the continue";
      EXPECT_LT(Game::Filled(), 61);
    }
  }
}

// Every advert event is one log line, "advert: " and the kind first, so a run can be read
// afterwards: loads asked for, loaded or failed, shown, rewarded, closed, and the banner's
// showing and hiding.
TEST_F(AdvertsTest, EveryAdvertEventIsOneLogLineNamingItsKind) {
  struct Run {
    std::string adverts;
    std::vector<std::string> lines;
  };
  const Run runs[] = {
      {"house",
       {"advert: rewarded requested", "advert: banner requested", "advert: interstitial requested",
        "advert: banner loaded", "advert: interstitial loaded", "advert: rewarded loaded", "advert: banner shown",
        "advert: banner hidden", "advert: rewarded shown", "advert: rewarded rewarded", "advert: rewarded closed",
        "advert: interstitial shown", "advert: interstitial closed"}},
      {"none",
       {"advert: rewarded requested", "advert: banner requested", "advert: interstitial requested",
        "advert: banner failed to load", "advert: interstitial failed to load", "advert: rewarded failed to load",
        "advert: interstitial failed to show"}},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.adverts);
    Fresh(run.adverts);
    ASSERT_TRUE(G().Start(8));
    G().Seconds(0.2f);
    BlockAgain();
    if (run.adverts == "house") {
      AcceptOffer();
      G().AdWatch();
      G().Seconds(4.f);
      ASSERT_FALSE(Data::isGameOver);
    }
    port::AdsController::Any().ShowInterstitial();  // as the leaderboard's seventh opening does
    G().Frames(2);
    if (House()->Showing()) {
      G().Seconds(3.2f);
      TapClose();
      G().Frames(2);
    }
    const auto& log = G().host->log;
    for (const std::string& want : run.lines)
      EXPECT_NE(std::find(log.begin(), log.end(), want), log.end()) << want;
    for (const std::string& line : log)
      if (line.rfind("advert:", 0) == 0) {
        const bool named = line.rfind("advert: banner ", 0) == 0 || line.rfind("advert: interstitial ", 0) == 0 ||
                           line.rfind("advert: rewarded ", 0) == 0 || line.rfind("advert: nothing on screen", 0) == 0;
        EXPECT_TRUE(named) << line;
      }
  }
}

TEST_F(AdvertsTest, TheBackEndStartsWithTheKeyAndTheUnitsAndHearsOnePauseAtATime) {
  ASSERT_TRUE(G().Start(8));
  ASSERT_NE(House(), nullptr);
  EXPECT_EQ(House()->initialisedKey, AdsController::AppKey());
  EXPECT_EQ(House()->initialisedUnits, (std::vector<std::string>{"rewardedvideo", "interstitial", "banner"}));
  EXPECT_TRUE(House()->tracking);
  G().Pause();
  EXPECT_TRUE(House()->appPaused);
  G().Resume();
  EXPECT_FALSE(House()->appPaused);
}

}  // namespace
