// The game-over panel built by its real builder: rolls and ticks, opening plain and with the
// new-best presentation and its timings, the flash every 3 s, closing, and the rate button.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "board/data.h"
#include "content/hud_layout.h"
#include "engine/engine.h"
#include "platform/platform.h"
#include "screens/game_over.h"
#include "services/settings_store.h"
#include "services/sound_manager.h"
#include "support/sound_calls.h"

namespace {

// Engine, settings, sound log and platform hooks are global, so they are reset around each test.
// Time passes only when a test steps the engine, in frames of 1/60 s, which makes the timings
// below repeatable. The tests call the panel's methods directly and then read its public parts.
class GameOverPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::E().Reset();
    Data::ResetAll();
    char tmpl[] = "/tmp/game_over_test_XXXXXX";
    // mkdtemp replaces the X's in place, so the name has to be a writable array. Each test gets
    // its own directory and so its own settings file.
    dir = mkdtemp(tmpl);
    SettingsStore::Reset();
    SettingsStore::Configure(dir + "/settings.dat");
    SoundCalls::Reset();
    Data::isSound = 1;
    logs.clear();
    // The hook captures the fixture, so it must be taken off again before the fixture goes away.
    plat::Current().log = [this](const std::string& l) { logs.push_back(l); };
    panel = content::BuildGameOver(nullptr, 4);
    // One frame runs before the test body, so each test begins with a panel that has already been
    // through an update.
    eng::E().Step(1.f / 60.f);
  }
  void TearDown() override {
    // Both hooks go first: they hold references to the fixture or to a test's locals, and nothing
    // that runs during the clean-up may call them.
    plat::Current().log = nullptr;
    plat::Current().openUrl = nullptr;
    eng::E().Reset();
    SettingsStore::Reset();
    std::error_code ec;
    // The overload with an error code does not throw, so a failed removal cannot fail the test.
    std::filesystem::remove_all(dir, ec);
  }
  static void Step(float seconds) {
    // Rounding to whole frames keeps a product that lands just under an integer from losing a
    // frame: 0.55 s is 33 frames and 0.45 s is 27.
    const int frames = static_cast<int>(std::lround(seconds * 60.f));
    for (int k = 0; k < frames; ++k) eng::E().Step(1.f / 60.f);
  }
  static int Played(const std::string& name) {
    int n = 0;
    for (auto& [s, v] : SoundCalls::All()) n += s == name;
    return n;
  }
  // Opens as the controller does: the panel first rolled to 0 at the end of the game, then
  // the controller hands it the numbers.
  void Open(bool isHigh, int score, int best) {
    panel->SetActive(true, isHigh, best);
    panel->SetScore(score);
    panel->SetBest(best);
  }
  bool Shown(const eng::Object* o) const { return o->ActiveSelf(); }
  float Alpha(const eng::CompRef<eng::Image>& i) const { return i->color.a; }

  std::string dir;
  std::vector<std::string> logs;
  GameOver* panel = nullptr;
};

TEST_F(GameOverPanelTest, StartsClosedAndRegistersAsTheControllersPanel) {
  EXPECT_EQ(port::GameOver::instance, static_cast<port::GameOver*>(panel));
  EXPECT_FALSE(panel->IsActive());
  EXPECT_FALSE(panel->image->enabled);
  // The frame after Destroy lets the destruction take effect before the check that the panel has
  // cleared its registration.
  eng::Destroy(panel->gameObject);
  eng::E().Step(1.f / 60.f);
  EXPECT_EQ(port::GameOver::instance, nullptr);
}

TEST_F(GameOverPanelTest, ScoreRollsUpForOneSecondTickingFourTimes) {
  SoundCalls::Reset();
  panel->SetScore(350);
  EXPECT_EQ(Played("score"), 1);  // at once
  std::vector<int> values;
  // Thirty frames are half of the one-second roll, so the number must lie strictly between its
  // start and 350.
  for (int k = 0; k < 30; ++k) {
    eng::E().Step(1.f / 60.f);
    values.push_back(panel->Score());
  }
  EXPECT_GT(values.back(), 0);
  EXPECT_LT(values.back(), 350);
  EXPECT_EQ(panel->txtScore->text, std::to_string(panel->Score()));
  // Now 1.05 s in, just past the end of the roll. A fifth tick would be due at about 1.148 s,
  // which is why two more seconds are run below to show that it does not come.
  Step(0.55f);
  EXPECT_EQ(panel->Score(), 350);
  EXPECT_EQ(Played("score"), 4);  // 0, 0.287, 0.574 and 0.861 s
  Step(2.f);
  EXPECT_EQ(Played("score"), 4);  // the ticking stopped with the roll
  for (auto& [name, volume] : SoundCalls::All())
    if (name == "score") {
      EXPECT_FLOAT_EQ(volume, 0.8f);
    }
}

TEST_F(GameOverPanelTest, ASecondScoreRollCancelsTheFirstOnesTicking) {
  panel->SetScore(100);
  Step(0.3f);
  // The ticks of the first roll are cleared from the log, so the four counted below belong to the
  // second. A first roll still ticking would push the count above four.
  SoundCalls::Reset();
  panel->SetScore(500);
  Step(3.f);
  EXPECT_EQ(Played("score"), 4);
  EXPECT_EQ(panel->Score(), 500);
}

TEST_F(GameOverPanelTest, BestRollsUpThenTheButtonsPopIn) {
  panel->SetActive(true, false, 900);
  eng::Object* buttons = panel->resumeButton->gameObject;
  // Opening shrinks the buttons to nothing at once, and they stay so until the best score has
  // finished rolling.
  EXPECT_EQ(buttons->localScale.x, 0.f);
  panel->SetBest(900);
  Step(0.5f);
  EXPECT_GT(panel->Best(), 0);
  EXPECT_LT(panel->Best(), 900);
  EXPECT_EQ(buttons->localScale.x, 0.f);
  // At 1.05 s the roll has ended and the buttons are about 0.05 s into their growth, so their
  // scale lies between 0 and 1. The next half second completes it.
  Step(0.55f);
  EXPECT_EQ(panel->Best(), 900);
  EXPECT_EQ(panel->txtHighScore->text, "900");
  EXPECT_GT(buttons->localScale.x, 0.f);
  EXPECT_LT(buttons->localScale.x, 1.f);
  Step(0.5f);
  EXPECT_FLOAT_EQ(buttons->localScale.x, 1.f);
}

TEST_F(GameOverPanelTest, ResetScoreRollsBothToZeroInHalfASecond) {
  // Score and Best set the number when given one and read it when called without, so this puts
  // both at their starting values before the roll down.
  panel->Score(350);
  panel->Best(900);
  panel->ResetScore();
  Step(0.25f);
  EXPECT_GT(panel->Best(), 0);
  Step(0.3f);
  EXPECT_EQ(panel->Score(), 0);
  EXPECT_EQ(panel->Best(), 0);
}

TEST_F(GameOverPanelTest, APlainOpeningShowsTheSmallCupAndPulsesTheFrame) {
  SoundCalls::Reset();
  Open(false, 350, 900);
  EXPECT_TRUE(panel->IsActive());
  EXPECT_TRUE(panel->image->enabled);
  EXPECT_TRUE(Shown(panel->cupIcon->gameObject));
  EXPECT_FALSE(Shown(panel->cupIconAnimation->gameObject));
  EXPECT_FALSE(Shown(panel->blackOut->gameObject));
  EXPECT_FALSE(Shown(panel->newBestLabel.get()));
  EXPECT_EQ(panel->labelBest->anchoredPosition, (eng::Vec2{-115, -138}));
  // The pulse peaks at 1.1 about 0.2 s after opening and is back at exactly 1 by 0.45 s.
  Step(0.2f);
  EXPECT_NEAR(panel->frame->localScale.x, 1.1f, 0.01f);
  Step(0.25f);
  EXPECT_FLOAT_EQ(panel->frame->localScale.x, 1.f);
  // Five seconds go past the 3 s mark where a new best would start its flash, so a flash started
  // by mistake would have had time to appear.
  Step(5.f);
  EXPECT_EQ(Played("newbest"), 0);
  EXPECT_FALSE(Shown(panel->flash->gameObject));
  EXPECT_FALSE(Shown(panel->fireWork.get()));
}

TEST_F(GameOverPanelTest, TheNewBestPresentationRunsOnItsTimings) {
  SoundCalls::Reset();
  Open(true, 1200, 1200);
  EXPECT_EQ(Played("newbest"), 1);
  for (auto& [name, volume] : SoundCalls::All()) {
    if (name == "newbest") {
      EXPECT_FLOAT_EQ(volume, 0.6f);
    }
  }
  EXPECT_TRUE(Shown(panel->blackOut->gameObject));
  EXPECT_TRUE(Shown(panel->cupIconAnimation->gameObject));
  EXPECT_TRUE(Shown(panel->newBestLabel.get()));
  EXPECT_FALSE(Shown(panel->cupIcon->gameObject));
  EXPECT_EQ(panel->labelBest->anchoredPosition, (eng::Vec2{-69, -138}));
  EXPECT_FLOAT_EQ(panel->frame->localScale.x, 1.f);  // no pulse with a new best
  // The large cup sits on the small one.
  const eng::Rect big = panel->cupIconAnimation->CanvasRect(), small = panel->cupIcon->CanvasRect();
  // Centres are compared because the two cups may differ in size; the swap at the end of the
  // presentation would otherwise make the cup jump.
  EXPECT_NEAR(big.x + big.width / 2, small.x + small.width / 2, 0.01f);
  EXPECT_NEAR(big.y + big.height / 2, small.y + small.height / 2, 0.01f);

  eng::Object* cup = panel->cupIconAnimation->gameObject;
  Step(0.15f);
  EXPECT_FLOAT_EQ(cup->localScale.x, 1.f);  // the growth waits 0.2 s
  Step(1.0f);                               // 1.15 s
  EXPECT_GT(cup->localScale.x, 1.3f);
  EXPECT_FALSE(Shown(panel->fireWork.get()));
  Step(0.1f);  // 1.25 s
  EXPECT_FLOAT_EQ(cup->localScale.x, 1.5f);
  EXPECT_TRUE(Shown(panel->fireWork.get()));
  Step(0.9f);  // 2.15 s: the shrink waits 1.0 s; the dimming has not begun
  EXPECT_FLOAT_EQ(cup->localScale.x, 1.5f);
  EXPECT_NEAR(Alpha(panel->blackOut), 205.f / 255.f, 1e-3f);
  // The shrink of the cup and the fade of the dimmer are both under way here, so the checks give
  // bounds instead of exact values.
  Step(0.6f);  // 2.75 s
  EXPECT_LT(Alpha(panel->blackOut), 205.f / 255.f);
  EXPECT_GT(Alpha(panel->blackOut), 0.f);
  EXPECT_LT(cup->localScale.x, 1.5f);
  // Both animations are over: the large cup and the dimmer are hidden, and the small cup takes the
  // place of the large one.
  Step(0.5f);  // 3.25 s
  EXPECT_FALSE(Shown(panel->blackOut->gameObject));
  EXPECT_FALSE(Shown(cup));
  EXPECT_TRUE(Shown(panel->cupIcon->gameObject));
}

TEST_F(GameOverPanelTest, TheFlashSweepsEveryThreeSecondsUntilThePanelCloses) {
  Open(true, 1200, 1200);
  eng::Object* light = panel->flash->gameObject;
  // Sample each frame: when is the flash shown?
  std::vector<float> starts;
  bool was = false;
  // k counts from 1 because the check comes after the step, so k / 60 is the time that has passed
  // since opening. Ten seconds leave room for starts at 3, 6 and 9 s.
  for (int k = 1; k <= 60 * 10; ++k) {
    eng::E().Step(1.f / 60.f);
    const bool on = light->ActiveSelf();
    // A start is a change from hidden to shown, so a sweep that lasts many frames is recorded
    // once.
    if (on && !was) starts.push_back(k / 60.f);
    // This window lies half a second into the first sweep, when the flash must have left its
    // starting place.
    if (on && k / 60.f > 3.5f && k / 60.f < 3.6f) {
      EXPECT_NE(panel->flash->anchoredPosition, (eng::Vec2{-66.f, 38.8f}));  // moving
    }
    was = on;
  }
  ASSERT_EQ(starts.size(), 3u);
  EXPECT_NEAR(starts[0], 3.f, 0.02f);
  EXPECT_NEAR(starts[1], 6.f, 0.02f);
  EXPECT_NEAR(starts[2], 9.f, 0.02f);
  // After a sweep the flash is hidden and back at its start.
  Step(1.6f);  // 10 + 1.6 s: the third sweep and its return are over
  EXPECT_FALSE(light->ActiveSelf());
  EXPECT_EQ(panel->flash->anchoredPosition, (eng::Vec2{-66.f, 38.8f}));

  Step(0.9f);  // 12.5 s: the fourth sweep is under way
  ASSERT_TRUE(light->ActiveSelf());
  // Closing in mid-sweep has to hide the flash, put it back at its start and cancel the repeating
  // call. If the call stayed scheduled, the flash would come back on a closed panel.
  panel->SetActive(false, false, 0);
  Step(0.45f);
  EXPECT_FALSE(panel->IsActive());
  EXPECT_FALSE(light->ActiveSelf());
  EXPECT_EQ(panel->flash->anchoredPosition, (eng::Vec2{-66.f, 38.8f}));
  EXPECT_FALSE(panel->IsInvoking("MoveFlash"));
}

TEST_F(GameOverPanelTest, ClosingPulsesThenHidesAndReadiesTheDimmer) {
  Open(true, 1200, 1200);
  Step(2.7f);  // part-way through the dimmer's fade
  panel->SetActive(false, false, 0);
  Step(0.2f);
  EXPECT_TRUE(panel->IsActive());
  EXPECT_NEAR(panel->frame->localScale.x, 1.1f, 0.01f);
  Step(0.25f);
  EXPECT_FALSE(panel->IsActive());
  EXPECT_FALSE(panel->image->enabled);
  EXPECT_FALSE(Shown(panel->fireWork.get()));
  // The dimmer is back at its full 205/255 although the fade had already lowered it, so the next
  // new best opens with a proper dimming.
  EXPECT_NEAR(Alpha(panel->blackOut), 205.f / 255.f, 1e-3f);
  Step(1.f);  // the fade cut short does not come back to clear it
  EXPECT_NEAR(Alpha(panel->blackOut), 205.f / 255.f, 1e-3f);
}

TEST_F(GameOverPanelTest, ReplayWithoutAControllerClosesAndPutsTheSmallCupBack) {
  Open(true, 1200, 1200);
  Step(0.5f);
  // The state of a paused game with a popup open is set by hand, since no controller exists here
  // to do it. Replay must clear both values itself.
  Data::isPauseGame = true;
  Data::idPopup = 2;
  panel->ReSetButton();
  EXPECT_FALSE(Data::isPauseGame);
  EXPECT_EQ(Data::idPopup, 0);
  EXPECT_FALSE(Shown(panel->cupIconAnimation->gameObject));
  EXPECT_FALSE(Shown(panel->blackOut->gameObject));
  EXPECT_TRUE(Shown(panel->cupIcon->gameObject));
  Step(0.45f);
  EXPECT_FALSE(panel->IsActive());
}

TEST_F(GameOverPanelTest, RateStopsThePromptForGoodEvenWhenTheStoreCannotOpen) {
  for (bool opens : {true, false}) {
    SCOPED_TRACE(opens);
    std::vector<std::string> opened;
    // The hook stands in for the platform: it records the address and reports success or failure
    // as the loop asks. It captures this pass's locals by reference, so the next pass installs a
    // new one.
    plat::Current().openUrl = [&](const std::string& url) {
      opened.push_back(url);
      return opens;
    };
    // The pass before has turned the prompt off, so the stored setting and the flag in memory are
    // both turned on again.
    SettingsStore::SetBool(Data::KEY_ALLOW_RATE, true);
    Data::ALLOW_RATE = true;
    logs.clear();
    panel->RateButton();
    EXPECT_FALSE(Data::ALLOW_RATE);
    SettingsStore::Reset();  // read back what was flushed
    // The fallback is true, so a false here can only come from the value that was written to the
    // file.
    EXPECT_FALSE(SettingsStore::GetBool(Data::KEY_ALLOW_RATE, true));
    EXPECT_EQ(opened, (std::vector<std::string>{Data::LINK_RATE}));
    // The log stays empty when the store opens and must have an entry when it does not.
    EXPECT_EQ(logs.empty(), opens);
  }
}

TEST_F(GameOverPanelTest, TheInterstitialClosingIsOnlyLogged) {
  panel->InterstitialAdClosed();
  EXPECT_EQ(logs, (std::vector<std::string>{"Inter closed!"}));
  EXPECT_FALSE(panel->IsActive());
}

TEST_F(GameOverPanelTest, FireworksPlayThreeBurstsOncePerShowing) {
  auto* show = panel->fireWork->GetComponent<content::FireworkShow>();
  ASSERT_NE(show, nullptr);
  // The panel is still closed, so the frame and the fireworks are switched on directly, without
  // the score and cup animations.
  panel->frame->SetActive(true);
  panel->fireWork->SetActive(true);
  // Counts the sparks whose own objects are switched on at this moment.
  auto lit = [&] {
    int n = 0;
    for (auto& s : show->sparks) n += s.rect->gameObject->ActiveSelf();
    return n;
  };
  Step(0.1f);
  EXPECT_EQ(lit(), content::FireworkShow::kPerBurst);
  Step(0.9f);  // 1.0 s: all three bursts are in the air
  EXPECT_EQ(lit(), content::FireworkShow::kPerBurst * content::FireworkShow::kBursts);
  Step(2.0f);  // 3.0 s: the last has burnt out
  EXPECT_EQ(lit(), 0);
  panel->fireWork->SetActive(false);
  // A frame passes while the fireworks are hidden, so the show can notice the change before it is
  // shown again. A clock that simply ran on would read more than 3 s below.
  Step(0.1f);
  panel->fireWork->SetActive(true);
  Step(0.1f);
  EXPECT_LT(show->Elapsed(), 0.2f);  // shown again: a new show
  EXPECT_EQ(lit(), content::FireworkShow::kPerBurst);
}

}  // namespace
