// Start-up through the loading screen to the menu or the play scene, the menu's texts from
// the stored scores, starting a mode from it and quitting with the back key.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "content/menu_scene.h"
#include "engine/ui.h"
#include "play/game_data.h"
#include "screens/loading.h"
#include "screens/menu.h"
#include "support/scenario.h"
#include "support/sound_calls.h"

namespace {

using scenario::Game;
using scenario::StoreSettings;

// Only the score is set and every other field keeps its GameData default, so the text is a
// well-formed save whose one meaningful value is the score the menu reads.
std::string SavedGame(int score) {
  GameData d;
  d.score = score;
  return ToJson(d);
}

// Gives null both when no object has that name and when the object lacks the component. Look it up
// again after a scene change, as the result belongs to the scene it was found in.
Menu* TheMenu() {
  eng::Object* o = eng::FindObject("Menu");
  return o ? o->GetComponent<Menu>() : nullptr;
}

// Steps until the loading screen has handed over (at most 4 s).
void PastLoading(Game& game) {
  // 240 frames at 60 a second make the 4 s. Running out of frames is silent here, so callers check
  // what was reached afterwards.
  for (int k = 0; k < 240 && eng::E().scenes.ActiveName() == content::kLoadingScene; ++k) game.Frames(1);
}

eng::Vec2 Centre(const eng::Object* o) {
  const eng::Rect r = eng::ui::ScreenRect(o);
  return {r.x + r.width / 2, r.y + r.height / 2};
}

class MenuLoadingTest : public ::testing::Test {
 protected:
  // Runs even when an ASSERT leaves the test body early. Stop has to accept a game that was
  // already stopped, or never booted, as in the tests that build a Game of their own.
  void TearDown() override { game.Stop(); }
  Game game;
};

TEST_F(MenuLoadingTest, TheLoadingScreenComesFirstAndCountsToOneHundredPercent) {
  ASSERT_TRUE(game.Boot(8));
  EXPECT_EQ(eng::E().scenes.ActiveName(), "Loading");
  eng::Object* o = eng::FindObject("LoadingController");
  ASSERT_NE(o, nullptr);
  auto* lc = o->GetComponent<LoadingController>();
  // The waits add up: at 0.75 s the count is under way, at 1.55 s it is full but the scene is
  // unchanged, and at 2.15 s the play scene is in. Changing the loading or fade times means
  // changing these too.
  game.Seconds(0.75f);
  EXPECT_GT(lc->Percent(), 0);
  EXPECT_LT(lc->Percent(), 100);
  EXPECT_EQ(lc->txtPercent->text, std::to_string(lc->Percent()) + "%");
  game.Seconds(0.8f);
  EXPECT_EQ(lc->txtPercent->text, "100%");
  EXPECT_FLOAT_EQ(lc->barLoading->fillAmount, 1.f);
  EXPECT_EQ(eng::E().scenes.ActiveName(), "Loading");  // fading to black
  game.Seconds(0.6f);
  EXPECT_EQ(eng::E().scenes.ActiveName(), "GamePlay");
}

TEST_F(MenuLoadingTest, PercentagesAreWrittenWithGroupedDigits) {
  // 999 and 1000 lie on either side of the first comma, 1234567 needs two, and -1500 shows that
  // the sign is not counted as a digit.
  const std::vector<std::pair<int, const char*>> cases = {
      {0, "0"}, {7, "7"}, {100, "100"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {-1500, "-1,500"}};
  for (auto& [v, text] : cases) EXPECT_EQ(LoadingController::GroupDigits(v), text) << v;
}

// While the first tutorial is unfinished (countHelp 5 or less) a first start plays Classic
// 8X8, whatever mode was stored; from 6 on the stored mode or the menu follows.
TEST_F(MenuLoadingTest, TheFirstStartGoesToClassic8x8WhileTheFirstTutorialIsUnfinished) {
  struct Case {
    int countHelp;
    int storedMode;  // 0: none
    const char* scene;
    int mode;
  };
  // {5, 11} and {6, 11} differ only in the counter, so the step from mode 8 to mode 11 pins the
  // limit. {6, 0} expects mode 0, as reaching the menu chooses nothing.
  for (const Case& c : {Case{0, 0, "GamePlay", 8}, Case{5, 0, "GamePlay", 8}, Case{5, 11, "GamePlay", 8},
                        Case{6, 0, "Menu", 0}, Case{6, 11, "GamePlay", 11}}) {
    SCOPED_TRACE(testing::Message() << "countHelp " << c.countHelp << " stored mode " << c.storedMode);
    Game g;
    // Settings go in before Boot, so that start-up finds them. Each row has its own Game, which
    // keeps the mode stored by one row out of the next.
    StoreSettings(g.dir, [&] {
      SettingsStore::SetInt("Zumbar2KtHelp", c.countHelp);
      // With 0 the key is left out altogether, so the row tests a missing entry and not a stored
      // zero.
      if (c.storedMode) SettingsStore::SetInt("Zumbar2KtIDTypeGame", c.storedMode);
    });
    ASSERT_TRUE(g.Boot(0, 1, false));
    PastLoading(g);
    EXPECT_EQ(eng::E().scenes.ActiveName(), c.scene);
    EXPECT_EQ(static_cast<int>(Data::idTypeGame), c.mode);
    g.Stop();
  }
}

TEST_F(MenuLoadingTest, AReturningPlayerGoesStraightBackToTheLastMode) {
  ASSERT_TRUE(game.Start(11));
  game.Stop();
  // Opens the directory of the stopped game again, so this start meets what the first run stored.
  Game next(game.dir);
  ASSERT_TRUE(next.Boot(0, 2, false));
  std::vector<std::string> scenes;
  // Notes the scene after every frame and keeps only changes. A menu seen for a single frame would
  // add a third name and fail the comparison.
  for (int k = 0; k < 240; ++k) {
    next.Frames(1);
    if (scenes.empty() || scenes.back() != eng::E().scenes.ActiveName()) scenes.push_back(eng::E().scenes.ActiveName());
  }
  EXPECT_EQ(scenes, (std::vector<std::string>{"Loading", "GamePlay"}));
  EXPECT_EQ(Data::idTypeGame, TypeOfGame::GAME_BOMB);
  EXPECT_EQ(Data::KEY_BEST_SCORE, "Zumbar2KtBestBomb");
  next.Stop();
}

TEST_F(MenuLoadingTest, APlayerWhoNeverChoseAModeMeetsTheMenu) {
  ASSERT_TRUE(game.Boot(0));
  PastLoading(game);
  EXPECT_EQ(eng::E().scenes.ActiveName(), "Menu");
  ASSERT_NE(TheMenu(), nullptr);
  // Nothing was played last, so nothing is marked.
  for (auto& mark : TheMenu()->recentlyPlayeds) EXPECT_FALSE(mark->gameObject->ActiveSelf());
}

TEST_F(MenuLoadingTest, TheMenuShowsTheLargerOfBestAndSavedScoreAndTheSavedScore) {
  // Bomb's save of 450 beats its best of 300, while Sudoku's best of 900 beats its save of 35.
  // 10X10 has a best but no save, 8X8 has neither, and Rotate's text cannot be parsed and counts
  // as 0.
  StoreSettings(game.dir, [] {
    SettingsStore::SetInt("Zumbar2KtBestBomb", 300);
    SettingsStore::SetString("Zumbar2KtDataBomb", SavedGame(450));
    SettingsStore::SetInt("Zumbar2KtBest1010", 120);
    SettingsStore::SetInt("Zumbar2KtBestSudoku", 900);
    SettingsStore::SetString("Zumbar2KtDataSudoku", SavedGame(35));
    SettingsStore::SetString("Zumbar2KtDataRotate", "{ not a saved game");
    SettingsStore::SetInt("Zumbar2KtIDTypeGame", 12);
  });
  ASSERT_TRUE(game.Boot(0));
  Data::isTutorial = false;
  // Enters the menu without waiting for the loading screen to finish. The Menu is looked up only
  // after this.
  eng::E().scenes.LoadNow("Menu");
  Menu* m = TheMenu();
  ASSERT_NE(m, nullptr);
  // Index order: 8X8, 10X10, Sudoku, Bomb, Rotate.
  const std::vector<std::string> best = {"0", "120", "900", "450", "0"};
  const std::vector<std::string> saved = {"Score: 0", "Score: 0", "Score: 35", "Score: 450", "Score: 0"};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(m->textsBest[i]->text, best[i]) << i;
    EXPECT_EQ(m->textsScore[i]->text, saved[i]) << i;
  }
  // Rotate Mode was played last: its mark shows and bobs 5 units up and back.
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(m->recentlyPlayeds[i]->gameObject->ActiveSelf(), i == 4) << i;
  // Taken before any frame has run in the menu, so it is the resting height. The bob takes one
  // second up and one second down.
  const float y0 = m->recentlyPlayeds[4]->anchoredPosition.y;
  game.Seconds(1.0f);
  EXPECT_NEAR(m->recentlyPlayeds[4]->anchoredPosition.y, y0 + 5.f, 0.01f);
  game.Seconds(1.0f);
  EXPECT_NEAR(m->recentlyPlayeds[4]->anchoredPosition.y, y0, 0.01f);
  EXPECT_EQ(Menu::ReadScore("Zumbar2KtDataRotate"), 0);
}

TEST_F(MenuLoadingTest, GameTimeHasAnEntryOfItsOwnWithItsScoresAndMarkAndTheFiveTablesLeaveItOut) {
  // 0 writes no save at all, 450 stays below the best of 777, and 1200 exceeds it, so the best
  // label reads 777, 777 and 1200.
  for (const int saved : {0, 450, 1200}) {
    SCOPED_TRACE("saved " + std::to_string(saved));
    Game g;
    StoreSettings(g.dir, [saved] {
      SettingsStore::SetInt("Zumbar2KtIDTypeGame", 9);
      SettingsStore::SetInt("Zumbar2KtBestTime", 777);
      if (saved > 0) SettingsStore::SetString("Zumbar2KtDataTime", SavedGame(saved));
    });
    ASSERT_TRUE(g.Boot(0));
    eng::E().scenes.LoadNow("Menu");
    Menu* m = TheMenu();
    ASSERT_TRUE(m && m->buttonTime && m->textBestTime && m->textScoreTime && m->recentlyPlayedTime);
    for (auto& mark : m->recentlyPlayeds) EXPECT_FALSE(mark->gameObject->ActiveSelf());
    // 777 is stored for Game Time alone, so finding it in one of the five tables would mean that
    // its key had been read there.
    for (auto& t : m->textsBest) EXPECT_NE(t->text, "777");
    // Its own entry reads its own keys as the others do: the larger of best and saved.
    EXPECT_EQ(m->textBestTime->text, std::to_string(saved > 777 ? saved : 777));
    EXPECT_EQ(m->textScoreTime->text, "Score: " + std::to_string(saved));
    EXPECT_TRUE(m->recentlyPlayedTime->gameObject->ActiveSelf());
    g.Stop();
  }
  // Played last elsewhere, Game Time's mark stays hidden.
  StoreSettings(game.dir, [] { SettingsStore::SetInt("Zumbar2KtIDTypeGame", 11); });
  ASSERT_TRUE(game.Boot(0));
  eng::E().scenes.LoadNow("Menu");
  EXPECT_FALSE(TheMenu()->recentlyPlayedTime->gameObject->ActiveSelf());
  EXPECT_TRUE(TheMenu()->recentlyPlayeds[3]->gameObject->ActiveSelf());
}

TEST_F(MenuLoadingTest, EachModesEntryHasAPictureOfItsOwn) {
  ASSERT_TRUE(game.Boot(0));
  eng::E().scenes.LoadNow("Menu");
  Menu* m = TheMenu();
  ASSERT_TRUE(m && m->buttonTime);
  // Holds texture addresses, so two entries sharing one texture collapse into one and the set ends
  // up smaller than the list. Pixels are not compared.
  std::set<const eng::Texture*> pictures;
  std::vector<eng::Object*> entries;
  for (auto& b : m->button) entries.push_back(b->gameObject);
  // Game Time's button is kept outside the button array and has to be added by hand.
  entries.push_back(m->buttonTime->gameObject);
  for (eng::Object* entry : entries) {
    eng::Object* icon = entry->Find("icon");
    ASSERT_NE(icon, nullptr);
    const eng::Image* image = icon->GetComponent<eng::Image>();
    ASSERT_TRUE(image && image->picture);
    pictures.insert(image->picture.get());
  }
  EXPECT_EQ(pictures.size(), entries.size());
}

TEST_F(MenuLoadingTest, TappingAnEntryStoresItsModeAndLoadsThePlayScene) {
  struct Case {
    const char* entry;
    int mode;
    const char* bestKey;
  };
  // Button numbers do not follow the order of the mode numbers: button2 stores 13 and button4
  // stores 12.
  for (const Case& c : {Case{"button0", 8, "Zumbar2KtBest0808"}, Case{"button2", 13, "Zumbar2KtBestSudoku"},
                        Case{"button4", 12, "Zumbar2KtBestRotate"}, Case{"buttonTime", 9, "Zumbar2KtBestTime"}}) {
    SCOPED_TRACE(c.entry);
    Game g;
    ASSERT_TRUE(g.Boot(0));
    PastLoading(g);
    ASSERT_EQ(eng::E().scenes.ActiveName(), "Menu");
    // The tap point comes from the entry's current screen rectangle, so the entry must have
    // stopped moving before it is measured.
    g.Seconds(1.5f);  // faded in, entries slid in
    eng::Object* entry = eng::FindObject(c.entry);
    ASSERT_NE(entry, nullptr);
    // Clears earlier sounds, so that the first one recorded belongs to the tap.
    SoundCalls::Reset();
    g.Tap(Centre(entry));
    g.Frames(1);
    ASSERT_FALSE(SoundCalls::All().empty());
    EXPECT_EQ(SoundCalls::All()[0], (std::pair<std::string, float>{"btn", 0.6f}));
    EXPECT_EQ(static_cast<int>(Data::idTypeGame), c.mode);
    EXPECT_EQ(Data::KEY_BEST_SCORE, c.bestKey);
    // The mode is already in the settings while the menu is still showing, so storing it does not
    // wait for the scene change.
    EXPECT_NE(g.SettingsText().find("Zumbar2KtIDTypeGame : " + std::to_string(c.mode) + " : System.Int32"),
              std::string::npos);
    EXPECT_EQ(eng::E().scenes.ActiveName(), "Menu");  // the fade runs first
    g.Seconds(0.6f);
    EXPECT_EQ(eng::E().scenes.ActiveName(), "GamePlay");
    g.Stop();
  }
}

TEST_F(MenuLoadingTest, TheChosenEntryLeavesRightAndTheOthersLeft) {
  // GAME_TIME has no place in the array and falls back to 0, the same index as 8X8.
  const std::vector<std::pair<TypeOfGame, int>> index = {{TypeOfGame::GAME_88, 0},     {TypeOfGame::GAME_1010, 1},
                                                         {TypeOfGame::GAME_SUDOKU, 2}, {TypeOfGame::GAME_BOMB, 3},
                                                         {TypeOfGame::GAME_ROTATE, 4}, {TypeOfGame::GAME_TIME, 0}};
  for (auto& [mode, i] : index) EXPECT_EQ(Menu::ButtonIndexOf(mode), i) << static_cast<int>(mode);
  ASSERT_TRUE(game.Boot(0));
  PastLoading(game);
  game.Seconds(1.5f);
  Menu* m = TheMenu();
  ASSERT_NE(m, nullptr);
  for (auto& b : m->button) ASSERT_FLOAT_EQ(b->anchoredPosition.x, 0.f);
  // Mode 10 has index 1, so button[1] should go right and the other four left. After 0.4 s the
  // menu must still be loaded, since its buttons are read through m.
  m->GotoGame(10);
  game.Seconds(0.4f);
  for (int k = 0; k < 5; ++k) {
    if (k == 1)
      EXPECT_GT(m->button[k]->anchoredPosition.x, 300.f);
    else
      EXPECT_LT(m->button[k]->anchoredPosition.x, -300.f) << k;
  }
}

TEST_F(MenuLoadingTest, TheBackKeyInTheMenuQuitsTheApplication) {
  ASSERT_TRUE(game.Boot(0));
  int quits = 0;
  // Replaces the platform's quit with a counter, so the test can go on after the key press and see
  // how often it was asked for.
  plat::Current().quit = [&quits] { ++quits; };
  game.Back();  // on the loading screen it does nothing
  EXPECT_EQ(quits, 0);
  PastLoading(game);
  ASSERT_EQ(eng::E().scenes.ActiveName(), "Menu");
  // Idle frames in the menu show that the press made during loading was not kept for later.
  game.Frames(10);
  EXPECT_EQ(quits, 0);
  game.Back();
  EXPECT_EQ(quits, 1);
}

}  // namespace
