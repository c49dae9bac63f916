// The continue offer on its own canvas: the 10 s bar, the three exits and what each one
// closes, pauses and plays.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "board/board_items.h"
#include "board/data.h"
#include "content/popups.h"
#include "content/screen_art.h"
#include "engine/engine.h"
#include "play/ports.h"
#include "screens/save_me.h"
#include "services/settings_store.h"
#include "services/sound.h"
#include "services/sound_manager.h"
#include "support/sound_calls.h"

namespace {

// Records the tune calls in the order they arrive, so a test can compare the whole list. Volumes
// are cut to three characters: 1.0f becomes "1.000000" and is stored as "1.0", which gives "Play
// 1.0". IsPlaying stays true whatever was called before.
struct FakeMusic : MusicManager {
  std::vector<std::string> calls;
  bool IsPlaying() const override { return true; }
  void Play(float v) override { calls.push_back("Play " + std::to_string(v).substr(0, 3)); }
  void Pause() override { calls.push_back("Pause"); }
  void PlaySave(float v) override { calls.push_back("PlaySave " + std::to_string(v).substr(0, 3)); }
  void PauseSave() override { calls.push_back("PauseSave"); }
  int Count(const std::string& c) const {
    int n = 0;
    for (auto& s : calls) n += s == c;
    return n;
  }
};

struct FakeClock : port::TimeCount {
  std::vector<bool> pauses;
  void SetActive(bool, float) override {}
  void PauseTime(bool p) override { pauses.push_back(p); }
  float CountTimeLeft() const override { return 0; }
};

struct FakeAds : port::AdsController {
  int rewards = 0;
  void ShowBanner() override {}
  bool IsLoadedReward() override { return true; }
  bool IsLoadedInterstitial() override { return false; }
  void ShowInterstitial() override {}
  void OnApplicationPause(bool) override {}
  void ShowReward() override { ++rewards; }
};

struct FakeStar : port::StarController {
  int IStar() const override { return 0; }
  int JStar() const override { return 0; }
  void SetTranform(eng::Vec3, int, int) override {}
  void SetInvisible(float) override {}
};

// GetStar makes the star a child of the pool's own object and enters it in pooledObjects, so the
// stars that a test holds and the pool's list are the same objects.
struct FakeStars : port::PoolsStar {
  port::StarController* GetStar() override {
    eng::Object* o = eng::CreateObject("star", gameObject);
    auto* s = o->AddComponent<FakeStar>();
    pooledObjects.emplace_back(s);
    return s;
  }
};

class SaveMeTest : public ::testing::Test {
 protected:
  // Some tests call this by hand once per case, on top of the framework's own call. The fakes are
  // fixture members and outlive a case, so their records are emptied here, or the counts of one
  // case would run into the next. The engine is reset before the canvas and the offer are built in
  // it.
  void SetUp() override {
    eng::E().Reset();
    Data::ResetAll();
    // mkdtemp writes the chosen name over the X characters, so the template must be a writable
    // array and not a string literal.
    char tmpl[] = "/tmp/plorvane-saveme-XXXXXX";
    dir = mkdtemp(tmpl);
    SettingsStore::Reset();
    SettingsStore::Configure(dir + "/settings.dat");
    SoundCalls::Reset();
    music.calls.clear();
    clock.pauses.clear();
    ads.rewards = 0;
    MusicManager::instance.Set(&music);
    port::TimeCount::instance.Set(&clock);
    port::AdsController::instance.Set(&ads);
    canvas = content::screen_art::MakeCanvas("Canvas", 5);
    offer = content::BuildSaveMe(canvas);
  }
  // The global instances point at fakes owned by this fixture, so they are cleared before the
  // fixture goes. The looping tests call this themselves and the framework calls it again, so it
  // has to bear a second run.
  void TearDown() override {
    eng::E().Reset();
    MusicManager::instance.Clear();
    port::TimeCount::instance.Clear();
    port::AdsController::instance.Clear();
  }
  void Seconds(float s) {
    // Adding 0.5 rounds to the nearest whole frame instead of cutting down: 0.2 s gives 12 steps
    // and 0.3 s gives 18. Zero seconds runs no step.
    for (int k = 0, n = static_cast<int>(s * 60 + 0.5f); k < n; ++k) eng::E().Step(1.f / 60.f);
  }
  eng::Object* Frame() const { return offer->Frame->gameObject; }

  std::string dir;
  FakeMusic music;
  FakeClock clock;
  FakeAds ads;
  eng::Object* canvas = nullptr;
  SaveMe* offer = nullptr;
};

TEST_F(SaveMeTest, RegistersAsTheContinueOfferAndASecondPanelDestroysItself) {
  EXPECT_EQ(port::SaveMe::instance, offer);
  EXPECT_EQ(SaveMe::instance.get(), offer);
  SaveMe* second = content::BuildSaveMe(canvas);
  EXPECT_TRUE(second->gameObject->Destroyed());
  eng::E().Step(1.f / 60.f);
  EXPECT_EQ(port::SaveMe::instance, offer);
  EXPECT_EQ(SaveMe::instance.get(), offer);
}

TEST_F(SaveMeTest, ShowOpensThePanelSwapsTheTunesAndFillsTheBarOverTenSeconds) {
  offer->Show(120);
  EXPECT_TRUE(offer->isActive);
  EXPECT_EQ(Data::idPopup, 7);
  EXPECT_TRUE(offer->imageShadow->gameObject->ActiveSelf());
  EXPECT_TRUE(Frame()->ActiveSelf());
  EXPECT_EQ(music.calls, (std::vector<std::string>{"Pause", "PlaySave 1.0"}));
  Seconds(5.f);
  // Only the open range is checked, so an easing curve on the bar would also pass.
  const float half = offer->load->fillAmount;
  EXPECT_GT(half, 0.f);
  EXPECT_LT(half, 1.f);
  EXPECT_TRUE(offer->isActive);
  // The pulse has ended at the rest size.
  EXPECT_FLOAT_EQ(Frame()->localScale.x, 1.f);
}

// Each of the three exits closes the offer once: one tune swap back, the bar emptied, the
// panel hidden when the closing pulse ends, and no second close when the 10 s are up.
TEST_F(SaveMeTest, EveryExitClosesTheOfferExactlyOnce) {
  // The time-out row presses nothing and relies on the 12 s wait that follows. The two button rows
  // answer at 3 s and then run to 15 s, well past the 10 s mark, so a time-out still pending after
  // the answer would show up as a second PauseSave.
  struct Case {
    const char* name;
    std::function<void(SaveMe*)> exit;
    float after;  // seconds after Show
    int rewards;
  };
  const std::vector<Case> cases = {
      {"time-out", [](SaveMe*) {}, 0.f, 0},
      {"decline", [](SaveMe* s) { s->ButtonNoThank(); }, 3.f, 0},
      {"accept", [](SaveMe* s) { s->ButtonOK(); }, 3.f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    offer->Show(50);
    Seconds(c.after);
    c.exit(offer);
    Seconds(12.f);
    EXPECT_EQ(music.Count("PauseSave"), 1);
    EXPECT_EQ(music.Count("Play 1.0"), 1);
    EXPECT_FALSE(offer->isActive);
    EXPECT_EQ(Data::idPopup, 0);
    EXPECT_FLOAT_EQ(offer->load->fillAmount, 0.f);
    EXPECT_FALSE(Frame()->ActiveSelf());
    EXPECT_FALSE(offer->imageShadow->gameObject->ActiveSelf());
    EXPECT_EQ(ads.rewards, c.rewards);
    TearDown();
  }
}

TEST_F(SaveMeTest, ATapDuringTheClosingPulseIsNotASecondAnswer) {
  offer->Show(50);
  Seconds(1.f);
  offer->ButtonOK();
  // Only the first tap may count. If this decline got through, PauseSave would be counted twice,
  // and if the second accept did, rewards would be 2.
  offer->ButtonNoThank();
  offer->ButtonOK();
  Seconds(1.f);
  EXPECT_EQ(music.Count("PauseSave"), 1);
  EXPECT_EQ(ads.rewards, 1);
}

TEST_F(SaveMeTest, AcceptingStopsTheBarAtOnce) {
  offer->Show(50);
  Seconds(2.f);
  ASSERT_GT(offer->load->fillAmount, 0.f);
  offer->ButtonOK();
  EXPECT_FLOAT_EQ(offer->load->fillAmount, 0.f);
  // 2 s and 11 s make 13 s, so the moment when the bar would have run out is included.
  Seconds(11.f);
  EXPECT_FLOAT_EQ(offer->load->fillAmount, 0.f);
  EXPECT_EQ(music.Count("PauseSave"), 1);
}

TEST_F(SaveMeTest, TheTimeModeClockStopsWhileShownAndRestartsOnEveryExit) {
  // Kind 0 presses nothing and lets the 10 s run out within the 11 s below; 1 accepts and 2
  // declines.
  for (int exitKind = 0; exitKind < 3; ++exitKind) {
    SCOPED_TRACE(exitKind);
    SetUp();
    Data::idTypeGame = TypeOfGame::GAME_TIME;
    offer->Show(10);
    EXPECT_EQ(clock.pauses, std::vector<bool>{true});
    if (exitKind == 1) offer->ButtonOK();
    if (exitKind == 2) offer->ButtonNoThank();
    Seconds(11.f);
    EXPECT_EQ(clock.pauses, (std::vector<bool>{true, false}));
    TearDown();
  }
}

TEST_F(SaveMeTest, OtherModesLeaveTheClockAlone) {
  Data::idTypeGame = TypeOfGame::GAME_88;
  offer->Show(10);
  Seconds(11.f);
  EXPECT_TRUE(clock.pauses.empty());
}

TEST_F(SaveMeTest, RotateModeStarsVanishWhileShownAndReturnWhenClosed) {
  Data::idTypeGame = TypeOfGame::GAME_ROTATE;
  eng::Object* poolObject = eng::CreateObject("PoolsStar");
  auto* pool = poolObject->AddComponent<FakeStars>();
  port::PoolsStar::instance.Set(pool);
  port::StarController* a = pool->GetStar();
  port::StarController* b = pool->GetStar();
  offer->Show(10);
  EXPECT_FALSE(a->gameObject->ActiveSelf());
  EXPECT_FALSE(b->gameObject->ActiveSelf());
  offer->ButtonNoThank();
  // 12 frames after the tap the stars must still be hidden, and 30 frames after it they must be
  // back, so the closing pulse has to end between 0.2 s and 0.5 s.
  Seconds(0.2f);
  EXPECT_FALSE(a->gameObject->ActiveSelf());  // back only when the closing pulse ends
  Seconds(0.3f);
  EXPECT_TRUE(a->gameObject->ActiveSelf());
  EXPECT_TRUE(b->gameObject->ActiveSelf());
  // TearDown does not clear this instance, so the test does it before the pool object is destroyed
  // by the engine reset.
  port::PoolsStar::instance.Clear();
}

TEST_F(SaveMeTest, TheCubeSpinsOnlyWhileTheOfferRuns) {
  eng::Object* cube = offer->cube.get();
  Seconds(1.f);
  EXPECT_FLOAT_EQ(cube->localEuler.z, 0.f);
  offer->Show(10);
  Seconds(1.f);
  // At 100 units a second one frame turns the cube by about 1.67, so a tolerance of 0.5 absorbs
  // float rounding but not a missing or extra frame.
  EXPECT_NEAR(cube->localEuler.x, 100.f, 0.5f);
  EXPECT_NEAR(cube->localEuler.y, 100.f, 0.5f);
  EXPECT_NEAR(cube->localEuler.z, 100.f, 0.5f);
  offer->ButtonOK();
  const float z = cube->localEuler.z;
  Seconds(1.f);
  EXPECT_FLOAT_EQ(cube->localEuler.z, z);
}

TEST_F(SaveMeTest, WithoutMusicClockOrAdvertsTheOfferStillRuns) {
  // The offer was already built with the three in place, so this covers their loss afterwards.
  // Time mode is chosen below so that the clock is wanted too, and accepting wants the adverts.
  MusicManager::instance.Clear();
  port::TimeCount::instance.Clear();
  port::AdsController::instance.Clear();
  Data::idTypeGame = TypeOfGame::GAME_TIME;
  offer->Show(10);
  offer->ButtonOK();
  Seconds(1.f);
  EXPECT_FALSE(Frame()->ActiveSelf());
  EXPECT_EQ(Data::idPopup, 0);
}

}  // namespace
