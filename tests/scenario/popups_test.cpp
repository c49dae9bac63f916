// The continue offer and the rate prompt over the real play scene: opened by the controller,
// answered by taps and the back key. PLORVANE_SHOTS=DIR keeps pictures of them to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui.h"
#include "screens/rate.h"
#include "screens/save_me.h"
#include "screens/score_and_effect.h"
#include "support/sound_calls.h"
#include "support/scenario.h"

namespace {

using scenario::Game;

eng::Vec2 Centre(const eng::Object* o) {
  const eng::Rect r = eng::ui::ScreenRect(o);
  return {r.x + r.width / 2, r.y + r.height / 2};
}

// Saves the frame at each size of the list (when PLORVANE_SHOTS is set), then 720x1280 again.
void Shots(Game& game, const std::string& name) {
  const char* dir = std::getenv("PLORVANE_SHOTS");
  if (!dir) return;
  for (auto [w, h] : {std::pair{720, 1280}, std::pair{1536, 2048}, std::pair{1080, 2400}, std::pair{1280, 720}}) {
    game.host->Resize(w, h);
    game.Frames(2);
    game.host->SaveScreenshot(std::string(dir) + "/" + name + "-" + std::to_string(w) + "x" + std::to_string(h) + ".png");
  }
  game.host->Resize(720, 1280);
  game.Frames(2);
}

bool EndBannerShown() {
  auto& end = Manager::instance->spriteEnd;
  return end && end->gameObject->ActiveInHierarchy();
}

class PopupsTest : public ::testing::Test {
 protected:
  void TearDown() override { game.Stop(); }
  Game game;
};

TEST_F(PopupsTest, DoingNothingForTenSecondsDeclinesTheOfferAndEndsTheGame) {
  ASSERT_TRUE(game.Start(8));
  Manager::instance->score = 40;
  Manager::instance->ShowSaveMe();
  game.Seconds(0.5f);
  ASSERT_NE(SaveMe::instance.get(), nullptr);
  EXPECT_EQ(Data::idPopup, 7);
  EXPECT_TRUE(SaveMe::instance->Frame->gameObject->ActiveInHierarchy());
  Shots(game, "continue-offer");
  EXPECT_FALSE(EndBannerShown());
  game.Seconds(9.6f);
  EXPECT_FALSE(SaveMe::instance->isActive);
  EXPECT_TRUE(EndBannerShown());
  EXPECT_TRUE(Data::isGameOver);
  game.Seconds(0.5f);
  EXPECT_FALSE(SaveMe::instance->Frame->gameObject->ActiveInHierarchy());
}

TEST_F(PopupsTest, TappingNoThanksOrTheBackKeyDeclinesAtOnce) {
  for (bool back : {false, true}) {
    SCOPED_TRACE(back ? "back key" : "no thanks");
    Game g;
    ASSERT_TRUE(g.Start(8));
    Manager::instance->score = 40;
    Manager::instance->ShowSaveMe();
    g.Seconds(0.5f);
    if (back)
      g.Back();
    else
      g.Tap(Centre(eng::FindObject("ButtonNoThank")));
    g.Frames(2);
    EXPECT_FALSE(SaveMe::instance->isActive);
    EXPECT_EQ(Data::idPopup, 0);
    EXPECT_TRUE(EndBannerShown());
    EXPECT_FLOAT_EQ(SaveMe::instance->load->fillAmount, 0.f);
    g.Stop();
  }
}

TEST_F(PopupsTest, TheRatePromptOpensOverThePlaySceneAndNeverSwitchesItOffForGood) {
  ASSERT_TRUE(game.Start(8));
  ASSERT_NE(port::Rate::instance, nullptr);
  port::Rate::instance->SetActive(true);
  game.Seconds(0.5f);
  EXPECT_EQ(Data::idPopup, 12);
  EXPECT_TRUE(Data::isPauseGame);
  Shots(game, "rate-prompt");
  game.Tap(Centre(eng::FindObject("ButtonNever")));
  game.Seconds(0.5f);
  EXPECT_FALSE(Data::ALLOW_RATE);
  EXPECT_EQ(Data::idPopup, 0);
  EXPECT_FALSE(Data::isPauseGame);
  EXPECT_NE(game.SettingsText().find("Zumbar2KtAllowRate : False"), std::string::npos) << game.SettingsText();
}

TEST_F(PopupsTest, TheBackKeyClosesTheRatePromptWithoutStoringAnything) {
  ASSERT_TRUE(game.Start(8));
  port::Rate::instance->SetActive(true);
  game.Seconds(0.5f);
  game.Back();
  game.Seconds(0.5f);
  EXPECT_EQ(Data::idPopup, 0);
  EXPECT_TRUE(Data::ALLOW_RATE);
  EXPECT_EQ(game.SettingsText().find("Zumbar2KtAllowRate : False"), std::string::npos);
}

// The praise a clear shows is the one its sound says.
TEST_F(PopupsTest, ThePraisePictureMatchesThePraiseSound) {
  ASSERT_TRUE(game.Start(8));
  const std::vector<std::pair<std::string, std::string>> words = {
      {"sound_good", "Good!"}, {"sound_great", "Great!"}, {"sound_amazing", "Amazing!"}, {"sound_exilent", "Excellent!"}};
  for (int lines = 2; lines <= 5; ++lines) {
    SCOPED_TRACE(lines);
    SoundCalls::Reset();
    const int points = Cells::instance->GetScore(lines);
    ASSERT_EQ(SoundCalls::All().size(), 1u);
    const std::string sound = SoundCalls::All()[0].first;
    ScoreAndEffect::instance->SetActive(lines, 0, {0, 0, -3}, points);
    const auto word = std::find_if(words.begin(), words.end(), [&](auto& w) { return w.first == sound; });
    ASSERT_NE(word, words.end()) << sound;
    EXPECT_EQ(ScoreAndEffect::instance->sprEffect->picture->name, word->second);
  }
}

// The points of a clear are read at a glance on a phone: their lettering stands at least 40 px
// tall on the 720-pixel-wide screen, and the praise is larger still.
TEST_F(PopupsTest, ThePointsOfAClearAreLargeEnoughToRead) {
  ASSERT_TRUE(game.Start(8));
  ScoreAndEffect* se = ScoreAndEffect::instance.get();
  se->SetActive(4, 0, {0, 0, -3}, 864);
  const eng::Texture& pic = *se->sprScore->picture;
  // The rows of the picture that hold lettering (opaque pixels).
  int first = pic.height, last = -1;
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x)
      if (pic.rgba[(static_cast<size_t>(y) * pic.width + x) * 4 + 3] > 200) {
        first = std::min(first, y);
        last = std::max(last, y);
      }
  ASSERT_GE(last, first);
  const float drawn = se->sprScore->size.y * eng::E().camera.PixelsPerUnit();
  EXPECT_GE(drawn * static_cast<float>(last - first + 1) / static_cast<float>(pic.height), 40.f);
  EXPECT_GT(se->sprEffect->size.y, se->sprScore->size.y);
  game.Seconds(0.35f);  // at the top of the throw
  Shots(game, "score-popup");
}

}  // namespace
