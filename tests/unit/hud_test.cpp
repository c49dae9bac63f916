// The heads-up display built by its real builder: score rolls, the pause panel's choreography,
// the slide-in, the sound switch and the guards of the guide.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "board/data.h"
#include "content/hud_layout.h"
#include "engine/engine.h"
#include "play/ports.h"
#include "platform/platform.h"
#include "screens/game_play_ui.h"
#include "services/settings_store.h"
#include "services/sound.h"
#include "services/sound_manager.h"
#include "support/sound_calls.h"

namespace {

// Each test builds the display anew with content::BuildHud, drives GamePlayUI through its public
// calls, steps the engine in sixtieths of a second and reads back positions, scales, texts and the
// shared Data fields. The fakes stand behind the port instances and record what the display asks
// of the clock, the music and the server. Engine, Data and SettingsStore are global state, so
// SetUp resets them before building and TearDown lets them go again. Timed checks sit a few frames
// before and after a moment, so changing a delay or a duration moves several of them.
struct FakeClock : port::TimeCount {
  std::vector<bool> pauses;
  void SetActive(bool, float) override {}
  void PauseTime(bool isPause) override { pauses.push_back(isPause); }
  float CountTimeLeft() const override { return 0; }
};

// The tests also set the playing flag directly to pose a state, and Play and Pause turn it as a
// player would, so the next press of the sound button sees the result of the last one.
struct FakeMusic : MusicManager {
  bool playing = true;
  std::vector<float> plays;
  int pauses = 0;
  bool IsPlaying() const override { return playing; }
  void Play(float volume) override {
    plays.push_back(volume);
    playing = true;
  }
  void Pause() override {
    ++pauses;
    playing = false;
  }
};

// Keeps the requests in order and sends no reply, so an empty list shows that a button was stopped
// before it reached the server.
struct FakeClient : port::DataServer {
  std::vector<std::pair<int, bool>> requests;
  void Request(int idAction, bool isLoad) override { requests.emplace_back(idAction, isLoad); }
};

class Hud : public ::testing::Test {
 protected:
  // The sound flag and the game type are set before the build and the first frame, because the
  // tests expect a display that already shows the sound as on.
  void SetUp() override {
    eng::E().Reset();
    Data::ResetAll();
    // mkdtemp writes the final name over the X's, so this has to be a writable array. Each test
    // gets its own directory and cannot read settings another one stored.
    char tmpl[] = "/tmp/hud_test_XXXXXX";
    dir = mkdtemp(tmpl);
    SettingsStore::Reset();
    SettingsStore::Configure(dir + "/settings.dat");
    SoundCalls::Reset();
    Data::idTypeGame = TypeOfGame::GAME_88;
    Data::isSound = 1;
    built = content::BuildHud(nullptr);
    ui = built.ui;
    eng::E().Step(1.f / 60.f);  // Awake and Start
  }
  // The fakes are locals of the test body and are gone by now. The instances are cleared before
  // the engine reset so that nothing run by that reset can reach them.
  void TearDown() override {
    port::TimeCount::instance.Clear();
    MusicManager::instance.Clear();
    port::DataServer::instance.Clear();
    eng::E().Reset();
    SettingsStore::Reset();
    // With an error code remove_all does not throw, so a directory that cannot be removed does not
    // fail the test.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  static void Step(float seconds) {
    // Rounded rather than cut, so a product just under a whole number loses no frame: 0.25 s gives
    // 15 frames, 0.65 s gives 39.
    const int frames = static_cast<int>(std::lround(seconds * 60.f));
    for (int k = 0; k < frames; ++k) eng::E().Step(1.f / 60.f);
  }
  float X(const eng::ObjRef& o) const { return o->localPosition.x; }
  float S(const eng::ObjRef& o) const { return o->localScale.x; }
  std::vector<eng::ObjRef> Buttons() const { return {ui->btMusic, ui->btReplay, ui->btRank, ui->btMenu}; }

  std::string dir;
  content::HudObjects built;
  GamePlayUI* ui = nullptr;
};

TEST_F(Hud, RegistersAsTheControllersPanelAndLetsGoWhenDestroyed) {
  EXPECT_EQ(GamePlayUI::instance.get(), ui);
  EXPECT_EQ(port::GamePlayUI::instance, static_cast<port::GamePlayUI*>(ui));
  eng::Destroy(ui->gameObject);
  // The check comes a frame after Destroy, so it holds whether the object goes at once or at the
  // end of the frame.
  eng::E().Step(1.f / 60.f);
  EXPECT_EQ(port::GamePlayUI::instance, nullptr);
}

// The first roll is watched for 30 frames, a quarter of its 2.0 s, so the number has to be
// strictly between 80 and 120 and the label has to follow it on every frame.
TEST_F(Hud, ScoreRollPassesThroughIntermediatesAndASecondRollStartsFromTheShownValue) {
  ui->Score(80);
  ui->SetScore(120);
  std::set<int> seen;
  for (int k = 0; k < 30; ++k) {
    eng::E().Step(1.f / 60.f);
    seen.insert(ui->Score());
    EXPECT_EQ(ui->txtScore->text, std::to_string(ui->Score()));
  }
  const int shown = ui->Score();
  EXPECT_GT(shown, 80);
  EXPECT_LT(shown, 120);
  EXPECT_GT(seen.size(), 10u);  // integer steps, not a jump

  ui->SetScore(200);
  eng::E().Step(1.f / 60.f);
  EXPECT_GE(ui->Score(), shown);
  EXPECT_LT(ui->Score(), shown + 10);  // from where the label stood, not from 120 or 80
  // With the frame above this makes 55 frames, under half the roll. The 1.15 s that follow bring
  // it to 124, past the 120 frames of 2.0 s.
  Step(0.9f);
  EXPECT_LT(ui->Score(), 195);  // each roll takes 2.0 s
  Step(1.15f);
  EXPECT_EQ(ui->Score(), 200);
  EXPECT_EQ(ui->txtScore->text, "200");
}

TEST_F(Hud, ResetScoreRollsToZeroAndToTheStoredBest) {
  // Stored after the display has had its first frame, so the 640 can only appear if ResetScore
  // reads the setting when it is called.
  SettingsStore::SetInt(Data::KEY_BEST_SCORE, 640);
  ui->Score(300);
  ui->ResetScore();
  Step(1.0f);
  EXPECT_GT(ui->Score(), 0);
  EXPECT_LT(ui->Score(), 300);
  Step(1.1f);
  EXPECT_EQ(ui->Score(), 0);
  EXPECT_EQ(ui->Best(), 640);
  EXPECT_EQ(ui->txtBest->text, "640");
}

// Both labels travel left by nearly the same distance: the score label from 1.29 to -7.38, which
// is 8.67 units, the best score from -1.28 to -10.18, which is 8.90.
TEST_F(Hud, OpeningSlidesTheLabelsOutAndPopsTheButtonsInThenMarksThePopup) {
  EXPECT_FLOAT_EQ(X(ui->labelHighScore), -1.28f);
  EXPECT_FLOAT_EQ(X(ui->labelScore), 1.29f);
  for (auto& b : Buttons()) EXPECT_EQ(S(b), 0.f);

  ui->SettingClick();
  EXPECT_TRUE(Data::isPauseGame);
  Step(0.25f);
  for (auto& b : Buttons()) EXPECT_EQ(S(b), 0.f) << "the buttons wait 0.3 s";
  EXPECT_NE(X(ui->labelScore), 1.29f);  // under way (InOutBack first swings back a little)
  Step(0.5f);  // 0.75 s
  EXPECT_FLOAT_EQ(X(ui->labelHighScore), -10.18f);
  EXPECT_FLOAT_EQ(X(ui->labelScore), -7.38f);
  EXPECT_EQ(Data::idPopup, 0);
  // The labels have already arrived, yet the popup number stays 0 until the buttons have had their
  // time as well. It turns between frames 57 and 63.
  Step(0.2f);  // 0.95 s
  EXPECT_EQ(Data::idPopup, 0);
  Step(0.1f);  // 1.05 s
  EXPECT_EQ(Data::idPopup, 1);
  for (auto& b : Buttons()) EXPECT_FLOAT_EQ(S(b), 0.87f);
}

TEST_F(Hud, ClosingShrinksTheButtonsThenBringsTheLabelsBackAndClearsThePopup) {
  ui->SettingClick();
  Step(1.1f);
  ASSERT_EQ(Data::idPopup, 1);

  ui->SettingClick();
  // The pause flag turns at the tap, while the popup number stays 1 until the last movement ends,
  // so neither can stand in for the other.
  EXPECT_FALSE(Data::isPauseGame);
  Step(0.65f);
  EXPECT_FLOAT_EQ(X(ui->labelScore), -7.38f) << "the labels wait 0.7 s";
  Step(0.1f);  // 0.75 s
  for (auto& b : Buttons()) EXPECT_EQ(S(b), 0.f);
  // The popup clears between frames 81 and 87, which fits 0.7 s of waiting and 0.7 s of travel.
  Step(0.6f);  // 1.35 s
  EXPECT_EQ(Data::idPopup, 1);
  Step(0.1f);  // 1.45 s
  EXPECT_EQ(Data::idPopup, 0);
  EXPECT_FLOAT_EQ(X(ui->labelHighScore), -1.28f);
  EXPECT_FLOAT_EQ(X(ui->labelScore), 1.29f);
}

TEST_F(Hud, ASecondTapDuringTheOpeningSnapsItToItsEndAndCloses) {
  ui->SettingClick();
  Step(0.5f);
  // No frame is stepped before the checks below, so the jump to the end has to happen inside
  // SettingClick itself.
  ui->SettingClick();
  // The opening jumped to its end (its completion ran) before the closing began.
  EXPECT_EQ(Data::idPopup, 1);
  EXPECT_FALSE(Data::isPauseGame);
  EXPECT_FLOAT_EQ(X(ui->labelScore), -7.38f);
  Step(1.5f);
  EXPECT_EQ(Data::idPopup, 0);
  EXPECT_FLOAT_EQ(X(ui->labelScore), 1.29f);
  for (auto& b : Buttons()) EXPECT_EQ(S(b), 0.f);
}

TEST_F(Hud, ATapDuringTheClosingSnapsItAndOpensAgainWithoutTheLabelsComingBack) {
  ui->SettingClick();
  Step(1.1f);
  ui->SettingClick();
  Step(0.3f);  // the labels' return is still waiting on its delay
  ui->SettingClick();
  EXPECT_TRUE(Data::isPauseGame);
  Step(1.1f);
  EXPECT_EQ(Data::idPopup, 1);
  EXPECT_FLOAT_EQ(X(ui->labelScore), -7.38f);
  EXPECT_FLOAT_EQ(X(ui->labelHighScore), -10.18f);
  // Long enough for the cut closing, about 1.4 s in all, to have shown itself had any part of it
  // survived.
  Step(2.0f);  // nothing left over from the cut closing moves them back
  EXPECT_FLOAT_EQ(X(ui->labelScore), -7.38f);
  for (auto& b : Buttons()) EXPECT_FLOAT_EQ(S(b), 0.87f);
}

TEST_F(Hud, TheTimeModeClockPausesWithThePanelOnlyInTimeMode) {
  FakeClock clock;
  port::TimeCount::instance.Set(&clock);
  ui->SetActive(true);
  ui->SetActive(false);
  EXPECT_TRUE(clock.pauses.empty());
  // Changed on a display that is already built: the type of game is looked at on each SetActive
  // call.
  Data::idTypeGame = TypeOfGame::GAME_TIME;
  ui->SetActive(true);
  ui->SetActive(false);
  EXPECT_EQ(clock.pauses, (std::vector<bool>{true, false}));
}

TEST_F(Hud, MoveInPlacesTheBarForScreenWidthAndNotch) {
  struct Case {
    eng::Vec3 topLeft;
    float delta;
    bool notch;
    float barY, bgScaleX, bgScaleY, bgY;
  };
  // A half width of 3.6 is scale 1, so 4.8 gives 4.8 / 3.6, about 1.33. With a notch of 0.3 the
  // bar stops at 8.0 - 0.3 = 7.7, and its background grows to 1.3 and moves up by 0.3.
  const Case cases[] = {
      {{-3.6f, 6.4f, 0}, 0.f, false, 6.4f, 1.f, 1.f, 0.f},
      {{-4.0f, 6.4f, 0}, 0.f, false, 6.4f, 4.0f / 3.6f, 1.f, 0.f},  // 8 units wide: about 1.11
      {{-4.8f, 6.4f, 0}, 0.f, false, 6.4f, 4.8f / 3.6f, 1.f, 0.f},
      {{-3.6f, 8.0f, 0}, 0.3f, true, 7.7f, 1.f, 1.3f, 0.3f},
  };
  for (const Case& c : cases) {
    // The sum tells the rows apart in a failure: the first and the last share x = -3.6, but the
    // last reads -3.3.
    SCOPED_TRACE(c.topLeft.x + c.delta);
    // One display serves all rows, so what the previous MoveIn changed is put back, with the bar
    // above every target height.
    ui->bg->localScale = {1, 1, 1};
    ui->bg->localPosition = {0, 0, -0.3f};
    ui->deco->localPosition = {0, 0, 0};
    ui->gameObject->localPosition = {0, 10.5f, 2};
    ui->MoveIn(c.topLeft, c.delta, c.notch);
    EXPECT_FLOAT_EQ(ui->bg->localScale.x, c.bgScaleX);
    EXPECT_FLOAT_EQ(ui->bg->localScale.y, c.bgScaleY);
    EXPECT_FLOAT_EQ(ui->bg->localPosition.y, c.bgY);
    Step(0.25f);
    EXPECT_NE(ui->deco->Position().x, c.topLeft.x) << "the decoration waits for the bar";
    Step(0.3f);
    EXPECT_NEAR(ui->gameObject->Position().y, c.barY, 1e-4f);
    // Read in world space, because the decoration goes to the screen corner itself: in the notch
    // row it ends at y = 8.0 while the bar rests at 7.7.
    const eng::Vec3 deco = ui->deco->Position();
    EXPECT_NEAR(deco.x, c.topLeft.x, 1e-4f);
    EXPECT_NEAR(deco.y, c.topLeft.y, 1e-4f);
    EXPECT_NEAR(deco.z, -0.3f, 1e-4f);
  }
}

TEST_F(Hud, SoundButtonTogglesStoresAndDrivesTheMusic) {
  FakeMusic music;
  MusicManager::instance.Set(&music);
  ASSERT_EQ(ui->sprSound->picture, ui->sprsSound[1]);
  ui->SoundButton();
  EXPECT_EQ(Data::isSound, 0);
  EXPECT_EQ(music.pauses, 1);
  EXPECT_EQ(ui->sprSound->picture, ui->sprsSound[0]);
  SettingsStore::Reset();  // read back what was flushed
  EXPECT_EQ(SettingsStore::GetInt(Data::KEY_SOUND), 0);

  ui->SoundButton();
  EXPECT_EQ(Data::isSound, 1);
  EXPECT_EQ(music.plays, (std::vector<float>{1.0f}));
  EXPECT_EQ(ui->sprSound->picture, ui->sprsSound[1]);
  SettingsStore::Reset();
  EXPECT_EQ(SettingsStore::GetInt(Data::KEY_SOUND), 1);

  // Music that is already where the switch wants it is left alone.
  Data::isSound = 0;
  // The press turns the sound on while music already plays, so the count of plays stays 1. The
  // next one turns it off with the music already silent, so the count of pauses stays 1.
  music.playing = true;
  ui->SoundButton();
  EXPECT_EQ(music.plays.size(), 1u);
  music.playing = false;
  ui->SoundButton();
  EXPECT_EQ(music.pauses, 1);
}

TEST_F(Hud, TheGuideBlocksSoundReplayAndRankButMenuEndsItForGood) {
  FakeClient client;
  port::DataServer::instance.Set(&client);
  Data::isTutorial = true;
  Data::countHelp = 2;
  ui->SoundButton();
  ui->RankButton();
  ui->ReSetButton();
  EXPECT_EQ(Data::isSound, 1);
  EXPECT_TRUE(client.requests.empty());

  ui->MenuButton();
  EXPECT_FALSE(Data::isTutorial);
  EXPECT_EQ(Data::countHelp, 6);
  SettingsStore::Reset();
  EXPECT_EQ(SettingsStore::GetInt(Data::KEY_HELP), 6);

  // No menu scene is registered here, so the display is still there after MenuButton. The same
  // button now gets through, which shows that the guide had held it back.
  ui->RankButton();
  EXPECT_EQ(client.requests, (std::vector<std::pair<int, bool>>{{2, true}}));
}

TEST_F(Hud, MenuButtonLoadsTheMenuSceneWhenThereIsOne) {
  bool menuBuilt = false;
  eng::E().scenes.Register("Menu", [&] { menuBuilt = true; });
  ui->SettingClick();
  Step(1.1f);
  ui->MenuButton();
  Step(0.1f);
  EXPECT_TRUE(menuBuilt);  // no black-out image here: it loads at the end of the frame
  EXPECT_EQ(eng::E().scenes.ActiveName(), "Menu");
}

TEST_F(Hud, MenuButtonWithoutAMenuSceneStaysAndSaysSo) {
  std::vector<std::string> logs;
  // The logger holds a reference to a local vector, so it is taken out again before this test
  // returns.
  plat::Current().log = [&](const std::string& l) { logs.push_back(l); };
  ui->MenuButton();
  Step(1.f);
  plat::Current().log = nullptr;
  EXPECT_TRUE(GamePlayUI::instance);
  int said = 0;
  // Each matching line adds one. A total of 1 over 60 frames means the message is not repeated
  // while the display stays.
  for (auto& l : logs) said += l.find("Menu scene not available") != std::string::npos;
  EXPECT_EQ(said, 1);
}

// Tags are plain strings, so a changed one still compiles and only fails when a touch is routed.
TEST_F(Hud, ButtonsCarryTheTagsTheControllerRoutesBy) {
  EXPECT_EQ(built.buttonPause->tag, "ButtonSetting");
  EXPECT_EQ(ui->btMusic->tag, "ButtonMusic");
  EXPECT_EQ(ui->btReplay->tag, "ButtonReplay");
  EXPECT_EQ(ui->btRank->tag, "ButtonRank");
  EXPECT_EQ(ui->btMenu->tag, "ButtonMenu");
  EXPECT_FLOAT_EQ(ui->PosYMenuButton(0.5f), ui->btMenu->Position().y + 0.5f);
  EXPECT_FLOAT_EQ(built.botTopBar->Position().y, ui->gameObject->Position().y - 1.0f);
}

}  // namespace
