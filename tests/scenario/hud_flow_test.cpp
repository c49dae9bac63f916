// The heads-up display and the game-over panel in the real play scene: the back key and the
// bar's buttons, a game that ends plain or with a new best, and replay from the panel.
// With PLORVANE_SHOTS set, the tests also leave PNG pictures of those screens there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "screens/game_over.h"
#include "screens/game_play_ui.h"
#include "support/scenario.h"
#include "support/sound_calls.h"

namespace {

using scenario::Game;

eng::Vec2 CentreOf(const eng::Object* element) {
  const eng::Rect r = eng::ui::ScreenRect(element);
  return {r.x + r.width / 2, r.y + r.height / 2};
}

class HudFlow : public ::testing::Test {
 protected:
  void TearDown() override { game.Stop(); }

  // Saves the current frame as name.png (at width x height when given) into PLORVANE_SHOTS.
  void Shot(const std::string& name, int width = 0, int height = 0) {
    const char* dir = std::getenv("PLORVANE_SHOTS");
    if (!dir || !*dir) return;
    if (width > 0) {
      game.host->Resize(width, height);
      game.Frames(2);
    }
    std::string error;
    EXPECT_TRUE(game.host->SaveScreenshot(std::string(dir) + "/" + name + ".png", &error)) << error;
    if (width > 0) {
      game.host->Resize(720, 1280);
      game.Frames(2);
    }
  }

  // Ends the game in progress with score points against a stored best: a full board leaves
  // no piece a place, and the panel opens 2.5 s later.
  void EndGame(int points, int storedBest) {
    SettingsStore::SetInt(Data::KEY_BEST_SCORE, storedBest);
    Manager::instance->bestScore = storedBest;
    Manager::instance->SetScore(points);
    Game::SetBoard(std::vector<std::string>(8, "########"));
    Data::ALLOW_RATE = false;  // keep the rate prompt out of the replay checks
    SoundCalls::Reset();
    Manager::instance->CheckAbilitiContinue();
    ASSERT_TRUE(Data::isGameOver);
    game.Seconds(2.45f);
    ASSERT_FALSE(GameOver::instance->IsActive());
    game.Seconds(0.1f);
    ASSERT_TRUE(GameOver::instance->IsActive());
  }

  Game game;
};

TEST_F(HudFlow, TheBackKeyOpensThePausePanelAndClosesItOnceOpen) {
  ASSERT_TRUE(game.Start(8));
  GamePlayUI* ui = GamePlayUI::instance.get();
  ASSERT_NE(ui, nullptr);
  game.Back();
  EXPECT_TRUE(Data::isPauseGame);
  game.Seconds(1.05f);
  EXPECT_EQ(Data::idPopup, 1);
  EXPECT_FLOAT_EQ(ui->btMenu->localScale.x, 0.87f);
  Shot("pause_open");

  game.Back();
  EXPECT_FALSE(Data::isPauseGame);
  game.Seconds(1.45f);
  EXPECT_EQ(Data::idPopup, 0);
  EXPECT_EQ(ui->btMenu->localScale.x, 0.f);
  EXPECT_FLOAT_EQ(ui->labelScore->localPosition.x, 1.29f);
}

TEST_F(HudFlow, TappingTheSettingsAndSoundButtonsSwitchesSoundOffAndStoresIt) {
  ASSERT_TRUE(game.Start(8));
  Data::isSound = 1;
  eng::Object* gear = Manager::instance->buttonPause.get();
  ASSERT_NE(gear, nullptr);
  game.Tap(Game::Screen(gear->Position()));
  game.Seconds(1.1f);
  ASSERT_EQ(Data::idPopup, 1);
  game.Tap(Game::Screen(GamePlayUI::instance->btMusic->Position()));
  EXPECT_EQ(Data::isSound, 0);
  EXPECT_NE(game.SettingsText().find("Zumbar2KtSound : 0"), std::string::npos) << game.SettingsText();
  EXPECT_EQ(GamePlayUI::instance->sprSound->picture, GamePlayUI::instance->sprsSound[0]);
  EXPECT_TRUE(Data::isPauseGame);  // the panel stays open
}

TEST_F(HudFlow, TheMenuButtonSavesTheGameAndFadesToTheMenu) {
  ASSERT_TRUE(game.Start(8));
  game.Back();
  game.Seconds(1.1f);
  ASSERT_EQ(Data::idPopup, 1);
  game.Tap(Game::Screen(GamePlayUI::instance->btMenu->Position()));
  EXPECT_NE(game.SettingsText().find(Data::KEY_GAME_DATA), std::string::npos);
  game.Seconds(0.3f);
  EXPECT_EQ(eng::E().scenes.ActiveName(), "GamePlay");  // still fading
  game.Seconds(0.4f);
  EXPECT_EQ(eng::E().scenes.ActiveName(), "Menu");
}

// A best the player has seen on screen is kept however the game is left: the pause panel's
// replay, its menu button, or closing the game.
TEST_F(HudFlow, ANewBestIsStoredWhenTheGameIsLeftBeforeItEnds) {
  enum class Leave { Replay, Menu, Quit };
  for (Leave leave : {Leave::Replay, Leave::Menu, Leave::Quit}) {
    SCOPED_TRACE(static_cast<int>(leave));
    Game run;
    ASSERT_TRUE(run.Start(8));
    SettingsStore::SetInt(Data::KEY_BEST_SCORE, 100);
    SettingsStore::Flush();
    Manager::instance->bestScore = 100;
    Manager::instance->SetScore(350);
    ASSERT_EQ(Manager::instance->bestScore, 350);
    const std::string key = Data::KEY_BEST_SCORE;
    if (leave == Leave::Quit) {
      run.Stop();
    } else {
      run.Back();
      run.Seconds(1.1f);
      ASSERT_EQ(Data::idPopup, 1);
      eng::Object* button = leave == Leave::Replay ? GamePlayUI::instance->btReplay.get() : GamePlayUI::instance->btMenu.get();
      run.Tap(Game::Screen(button->Position()));
      run.Seconds(1.5f);
    }
    EXPECT_NE(run.SettingsText().find(key + " : 350 : "), std::string::npos) << run.SettingsText();
    if (leave == Leave::Replay) {
      EXPECT_EQ(Manager::instance->bestScore, 350);
    }
    run.Stop();
  }
}

TEST_F(HudFlow, TheBarFollowsTheScreensTopEdgeWhenTheWindowChangesSize) {
  ASSERT_TRUE(game.Start(8));
  GamePlayUI* ui = GamePlayUI::instance.get();
  const auto top = [] { return eng::E().camera.ScreenToWorldPoint({0.f, 0.f}); };
  ASSERT_NEAR(ui->gameObject->Position().y, top().y, 1e-3f);
  for (auto [w, h] : {std::pair{1080, 2400}, std::pair{1536, 2048}, std::pair{1280, 720}, std::pair{720, 1280}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    game.host->Resize(w, h);
    game.Frames(3);
    EXPECT_NEAR(ui->gameObject->Position().y, top().y, 1e-3f);
    EXPECT_NEAR(ui->deco->Position().x, top().x, 1e-3f);
    EXPECT_NEAR(ui->deco->Position().y, top().y, 1e-3f);
    // The bar's background spans the screen, never less than its own width.
    EXPECT_GE(ui->bg->localScale.x * 3.6f + 1e-3f, std::max(3.6f, std::fabs(top().x)));
  }
}

// On a notched phone the bar comes to rest below the notch, its background reaching up behind it.
TEST_F(HudFlow, OnANotchedScreenTheBarRestsBelowTheNotch) {
  game.insets = {100.f, 0.f, 60.f, 0.f};
  ASSERT_TRUE(game.Start(8));
  game.Seconds(1.f);
  const eng::Camera& cam = eng::E().camera;
  EXPECT_FLOAT_EQ(cam.SafeArea().y + cam.SafeArea().height, 1280.f - 100.f);
  GamePlayUI* ui = GamePlayUI::instance.get();
  const float notch = 100.f / cam.PixelsPerUnit();
  EXPECT_NEAR(ui->gameObject->Position().y, cam.ScreenToWorldPoint({0.f, 0.f}).y - notch, 1e-3f);
  EXPECT_NEAR(ui->bg->localPosition.y, notch, 1e-4f);
  // Everything the player reads or taps in the bar is below the notch.
  for (eng::Object* o : {ui->labelHighScore.get(), ui->labelScore.get(), Manager::instance->buttonPause.get()})
    EXPECT_GT(Game::Screen(o->Position()).y, 100.f) << o->name;
}

// A window wider than the game shows it as a centred column; touches land where they are seen.
TEST_F(HudFlow, ALandscapeWindowShowsAColumnThatTakesTouches) {
  ASSERT_TRUE(game.Start(8));
  game.host->Resize(1280, 720);
  game.Frames(3);
  const eng::Camera& cam = eng::E().camera;
  EXPECT_EQ(cam.screenWidth, 405);
  EXPECT_EQ(cam.screenHeight, 720);
  EXPECT_EQ(cam.screenX, (1280 - 405) / 2);
  // The gear, tapped where the window shows it, opens the pause panel.
  const eng::Vec2 gear = Game::Screen(Manager::instance->buttonPause->Position());
  game.Tap({gear.x + static_cast<float>(cam.screenX), gear.y});
  game.Seconds(1.1f);
  ASSERT_EQ(Data::idPopup, 1);
  // The panel's buttons lie inside the column.
  for (eng::Object* b : {GamePlayUI::instance->btMusic.get(), GamePlayUI::instance->btMenu.get()}) {
    const eng::Rect r = eng::ui::ScreenRect(b);
    EXPECT_GE(r.x, 0.f);
    EXPECT_LE(r.x + r.width, 405.f);
    EXPECT_GE(r.y, 0.f);
    EXPECT_LE(r.y + r.height, 720.f);
  }
  Shot("pause-1280x720");
}

TEST_F(HudFlow, AGameThatEndsBelowTheBestRollsItsNumbersWithTicks) {
  ASSERT_TRUE(game.Start(8));
  EndGame(350, 900);
  GameOver* panel = GameOver::instance.get();
  EXPECT_EQ(Data::idPopup, 2);
  EXPECT_EQ(SoundCalls::Count("score"), 1);
  EXPECT_TRUE(panel->cupIcon->gameObject->ActiveSelf());
  EXPECT_FALSE(panel->newBestLabel->ActiveSelf());
  game.Seconds(0.5f);
  EXPECT_GT(panel->Score(), 0);
  EXPECT_LT(panel->Score(), 350);
  game.Seconds(0.6f);
  EXPECT_EQ(panel->Score(), 350);
  EXPECT_EQ(panel->Best(), 900);
  EXPECT_EQ(SoundCalls::Count("score"), 4);
  EXPECT_EQ(SoundCalls::Count("newbest"), 0);
  game.Seconds(0.6f);
  EXPECT_FLOAT_EQ(panel->resumeButton->gameObject->localScale.x, 1.f);
  Shot("game_over_plain");
  Shot("game_over_plain_1536x2048", 1536, 2048);
  Shot("game_over_plain_1080x2400", 1080, 2400);
  Shot("game_over_plain_1280x720", 1280, 720);
  Shot("game_over_plain_1920x1080", 1920, 1080);
}

TEST_F(HudFlow, TheNewBestRibbonStaysClearOfTheBarOnEveryScreen) {
  ASSERT_TRUE(game.Start(8));
  EndGame(1200, 900);
  eng::Object* ribbon = GameOver::instance->newBestLabel.get();
  for (auto [w, h] : {std::pair{720, 1280}, std::pair{1536, 2048}, std::pair{1080, 2400}, std::pair{1280, 720}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    game.host->Resize(w, h);
    game.Frames(3);
    const float barBottom = Game::Screen(Manager::instance->botTopBar->Position()).y;
    EXPECT_GE(eng::ui::ScreenRect(ribbon).y, barBottom);
  }
}

TEST_F(HudFlow, ANewBestPlaysTheCupAndTheFlash) {
  ASSERT_TRUE(game.Start(8));
  EndGame(1200, 900);
  GameOver* panel = GameOver::instance.get();
  EXPECT_EQ(SoundCalls::Count("newbest"), 1);
  EXPECT_TRUE(panel->blackOut->gameObject->ActiveSelf());
  EXPECT_TRUE(panel->newBestLabel->ActiveSelf());
  game.Seconds(1.6f);
  EXPECT_FLOAT_EQ(panel->cupIconAnimation->gameObject->localScale.x, 1.5f);
  EXPECT_TRUE(panel->fireWork->ActiveSelf());
  Shot("game_over_new_best");
  Shot("game_over_new_best_1280x720", 1280, 720);
  Shot("game_over_new_best_1536x2048", 1536, 2048);
  game.Seconds(1.7f);  // 3.3 s: the dimmer has gone, the flash sweeps
  EXPECT_FALSE(panel->blackOut->gameObject->ActiveSelf());
  EXPECT_TRUE(panel->flash->gameObject->ActiveSelf());
  // The light shows only on the cup: the flash itself draws nothing, the cup's sheen draws it.
  EXPECT_EQ(panel->flash->gameObject->GetComponent<eng::Image>()->color.a, 0.f);
  eng::Object* sheen = panel->cupIcon->gameObject->Find("sheen");
  ASSERT_NE(sheen, nullptr);
  EXPECT_TRUE(sheen->ActiveInHierarchy());
  ASSERT_TRUE(sheen->GetComponent<eng::Image>()->picture);
  EXPECT_EQ(eng::ui::ScreenRect(sheen).width, eng::ui::ScreenRect(panel->cupIcon->gameObject).width);
  EXPECT_EQ(panel->Best(), 1200);
  game.Seconds(2.85f);  // 6.15 s: the second sweep's light is on the cup
  Shot("game_over_new_best_flash");
}

TEST_F(HudFlow, ReplayFromThePanelStartsAFreshGame) {
  ASSERT_TRUE(game.Start(8));
  EndGame(350, 900);
  game.Seconds(1.6f);  // the buttons have popped in
  eng::Object* replay = GameOver::instance->resumeButton->gameObject->Find("Replay");
  ASSERT_NE(replay, nullptr);
  game.Tap(CentreOf(replay));
  EXPECT_FALSE(Data::isGameOver);
  EXPECT_FALSE(Data::isPauseGame);
  EXPECT_EQ(Data::idPopup, 0);
  EXPECT_EQ(Manager::instance->score, 0);
  EXPECT_EQ(Game::Filled(), 0);
  EXPECT_EQ(Manager::instance->blocks.size(), 3u);
  game.Seconds(0.5f);
  EXPECT_FALSE(GameOver::instance->IsActive());
  game.Seconds(2.0f);
  EXPECT_EQ(GamePlayUI::instance->Score(), 0);
  EXPECT_EQ(GamePlayUI::instance->Best(), 900);
}

TEST_F(HudFlow, TheBackKeyOnTheOpenPanelReplaysToo) {
  ASSERT_TRUE(game.Start(8));
  EndGame(1200, 900);
  game.Back();
  EXPECT_FALSE(Data::isGameOver);
  EXPECT_EQ(Data::idPopup, 0);
  EXPECT_EQ(Game::Filled(), 0);
  game.Seconds(0.5f);
  EXPECT_FALSE(GameOver::instance->IsActive());
  EXPECT_FALSE(GameOver::instance->blackOut->gameObject->ActiveSelf());
  EXPECT_FALSE(GameOver::instance->cupIconAnimation->gameObject->ActiveSelf());
}

}  // namespace
