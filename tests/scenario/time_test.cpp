// Game Time through the real play scene on the stepped clock: the 120-second clock and its
// bar, the bonus-time items that count down, fly to the clock when their line is cleared and
// add their seconds, who stops the clock, the end when it runs out, and the saved game.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "modes/time_add.h"
#include "modes/time_count.h"
#include "play/game_data.h"
#include "play/ports.h"
#include "screens/game_over.h"
#include "screens/game_play_ui.h"
#include "screens/save_me.h"
#include "services/my_resources.h"
#include "support/scenario.h"
#include "support/sound_calls.h"

namespace {

using scenario::Game;

constexpr int kSingle = 0;
constexpr int kDomino = 1;

// A video is always ready: the continue offer opens whenever the game lets it.
struct ReadyAdverts : port::AdsController {
  bool IsLoadedReward() override { return true; }
};

TimeCount* Clock() { return TimeCount::instance.get(); }
std::string Shown() { return Clock()->txtTime->text; }
float BarWidth() { return Clock()->sprRender->size.x; }

std::vector<TimeAdd*> Items() {
  std::vector<TimeAdd*> out;
  for (auto& t : PoolAddTime::instance->listAddTime)
    if (t) out.push_back(eng::As<TimeAdd>(t.get()));
  return out;
}

// An item on a filled cell, as a restored game places it.
TimeAdd* PutItem(int i, int j, int count) {
  Cells::instance->SetActiveCell(true, 0, CellStatus::BONUS_TIME, i, j);
  Cells::instance->CreateAddTime(i, j, count);
  return Items().back();
}

// The rising "+N" labels now on the clock panel.
std::vector<std::string> BonusLabels() {
  std::vector<std::string> out;
  for (eng::Object* o : Clock()->frame->Children())
    if (o->name == "addTime" && o->ActiveSelf() && !o->Destroyed())
      if (auto* t = o->GetComponent<eng::TextLabel>()) out.push_back(t->text);
  return out;
}

// Replaces the tray with three pieces of one kind and lets them slide in.
void DealTray(Game& g, int id) {
  Manager* m = Manager::instance.get();
  m->ResetBlock();
  for (int s = 0; s < 3; ++s) m->blocks.emplace_back(m->CreateBlock(id, s, 0, false));
  m->BlocksIn();
  g.Seconds(0.6f);
}

// Drops a one-square piece on cell (i, j) with a real drag; settle counts from the release.
void DropSingle(Game& g, int i, int j, float settle) {
  DealTray(g, kSingle);
  g.Drag(0, i, j, settle);
}

class TimeTest : public ::testing::Test {
 protected:
  void TearDown() override { game.Stop(); }

  // A video is always ready: a component of the scene, so it lives as long as the scene that
  // asks it (leaving the game at the end asks the advertising side too).
  static void ReadyVideo() {
    eng::CreateObject("Adverts")->AddComponent<ReadyAdverts>();
    ASSERT_TRUE(port::AdsController::Any().IsLoadedReward());
  }

  Game game;
};

TEST_F(TimeTest, TheClockStartsAt120WithAFullBarAndFirstTicksTwoSecondsAfterItIsShown) {
  ASSERT_TRUE(game.Boot(9));
  int frames = 0;
  for (; frames < 900 && !(Clock() && Clock()->frame->ActiveSelf()); ++frames) game.Frames(1);
  ASSERT_TRUE(Clock() && Clock()->frame->ActiveSelf()) << "the clock never showed";
  EXPECT_EQ(Shown(), "120");
  EXPECT_FLOAT_EQ(BarWidth(), 2.12f);
  EXPECT_FLOAT_EQ(Clock()->sprRender->size.y, 0.23f);
  const float barLeft = Clock()->sprRender->gameObject->localPosition.x - BarWidth() / 2;
  // Due 2 s (120 frames) after it was shown; a frame either way for where in its frame it began.
  game.Frames(118);
  EXPECT_EQ(Shown(), "120");
  game.Frames(3);
  EXPECT_EQ(Shown(), "119");
  EXPECT_FLOAT_EQ(BarWidth(), 2.12f * 119 / 120);
  // The bar shrinks from its right end.
  EXPECT_NEAR(Clock()->sprRender->gameObject->localPosition.x - BarWidth() / 2, barLeft, 1e-5f);
  for (const char* next : {"118", "117", "116"}) {
    game.Seconds(1.0f);
    EXPECT_EQ(Shown(), next);
  }
  // The items' fly target lies on the panel.
  eng::Object* panel = eng::FindObject("PanelTime");
  ASSERT_NE(panel, nullptr);
  const eng::Vec3 at = panel->Position();
  const eng::Vec2 size = panel->GetComponent<eng::Sprite>()->size;
  EXPECT_LT(std::fabs(TimeAdd::kFlyTarget.x - at.x), size.x / 2);
  EXPECT_LT(std::fabs(TimeAdd::kFlyTarget.y - at.y), size.y / 2);
}

TEST_F(TimeTest, OtherModesShowNoClockAndNothingTicks) {
  for (int mode : {8, 11, 13}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    Game g;
    ASSERT_TRUE(g.Start(mode));
    g.Seconds(4.0f);
    ASSERT_NE(Clock(), nullptr);
    EXPECT_FALSE(Clock()->frame->ActiveSelf());
    EXPECT_FALSE(Clock()->IsTicking());
    EXPECT_FALSE(Data::isGameOver);
  }
}

struct Collect {
  float left;
  int count;
  float expected;
};

TEST_F(TimeTest, ClearingAnItemsLineFliesItToTheClockWhichGainsItsSecondsUpTo120) {
  for (const Collect c : {Collect{115, 7, 120}, Collect{100, 7, 107}, Collect{60, 10, 70}, Collect{119, 5, 120}}) {
    SCOPED_TRACE("+" + std::to_string(c.count) + " at " + std::to_string(c.left));
    Game g;
    ASSERT_TRUE(g.Start(9));
    Clock()->SetActive(true, c.left);
    Clock()->PauseTime(true);  // no tick in the way of the sums
    Game::SetBoard({"", "", "", "", "", "", "", "###.####"});
    TimeAdd* item = PutItem(0, 0, c.count);
    const eng::Vec3 start = item->gameObject->Position();
    SoundCalls::Reset();
    DropSingle(g, 0, 3, 0);
    EXPECT_EQ(Game::Filled(), 0);
    ASSERT_EQ(Items().size(), 1u) << "it stays listed while it flies";
    EXPECT_TRUE(item->IsEat());
    // Up 0.5 over 0.5 s once the clear's short delay is over, then a 0.2 s pause.
    g.Seconds(0.7f);
    EXPECT_NEAR(item->gameObject->Position().y, start.y + 0.5f, 0.01f);
    EXPECT_NEAR(item->gameObject->Position().x, start.x, 1e-4f);
    EXPECT_FLOAT_EQ(Clock()->countTimeLeft, c.left);
    // The flight ends on the clock: the item goes with "appear" and the label rises.
    g.Seconds(0.5f);
    EXPECT_TRUE(Items().empty());
    EXPECT_EQ(SoundCalls::Count("appear"), 1);
    EXPECT_EQ(BonusLabels(), std::vector<std::string>{"+" + std::to_string(c.count)});
    EXPECT_FLOAT_EQ(Clock()->countTimeLeft, c.left);
    g.Seconds(0.6f);
    EXPECT_FLOAT_EQ(Clock()->countTimeLeft, c.expected);
    EXPECT_EQ(Shown(), std::to_string(static_cast<int>(c.expected)));
    EXPECT_FLOAT_EQ(BarWidth(), 2.12f * c.expected / 120);
    EXPECT_TRUE(BonusLabels().empty());
  }
}

TEST_F(TimeTest, AnItemNeverClearedCountsDownOnEveryTickAndVanishesAtZeroAddingNothing) {
  ASSERT_TRUE(game.Start(9));
  Clock()->SetActive(true, 60);  // ticks at 2 s, 3 s, ... from now
  TimeAdd* five = PutItem(5, 5, 5);
  TimeAdd* seven = PutItem(2, 6, 7);
  SoundCalls::Reset();
  game.Seconds(2.05f);
  EXPECT_EQ(five->txtCount->text, "+4");
  EXPECT_EQ(Shown(), "59");
  for (const char* next : {"+3", "+2", "+1"}) {
    game.Seconds(1.0f);
    EXPECT_EQ(five->txtCount->text, next);
  }
  EXPECT_EQ(SoundCalls::Count("appear"), 0);
  game.Seconds(1.0f);  // the fifth tick
  ASSERT_EQ(Items().size(), 1u);
  EXPECT_EQ(Items()[0], seven);
  EXPECT_EQ(SoundCalls::Count("appear"), 1);
  const Cell* cell = Cells::instance->cells[5][5];
  EXPECT_EQ(cell->Status(), CellStatus::VISIBLE);
  EXPECT_EQ(cell->sprFront->color, eng::Color::White());
  EXPECT_TRUE(Cells::instance->IsActiveCell(5, 5));
  // The clock lost its five seconds and gained nothing; the later item was ticked on each of
  // them, the one that expired included.
  EXPECT_FLOAT_EQ(Clock()->countTimeLeft, 55.f);
  EXPECT_EQ(seven->txtCount->text, "+2");
  EXPECT_TRUE(BonusLabels().empty());
}

TEST_F(TimeTest, NeitherTheClockNorTheItemsTickWhileThePausePanelIsOpen) {
  ASSERT_TRUE(game.Start(9));
  Clock()->SetActive(true, 80);
  TimeAdd* item = PutItem(2, 2, 9);
  game.Seconds(2.05f);
  ASSERT_EQ(Shown(), "79");
  eng::Object* gear = Manager::instance->buttonPause.get();
  game.Tap(Game::Screen(gear->Position()));
  game.Seconds(5.0f);
  ASSERT_EQ(Data::idPopup, 1);
  EXPECT_EQ(Shown(), "79");
  EXPECT_EQ(item->txtCount->text, "+8");
  // Closed, it ticks again 2 s later.
  game.Tap(Game::Screen(gear->Position()));
  EXPECT_FALSE(Data::isPauseGame);
  game.Seconds(1.9f);
  EXPECT_EQ(Shown(), "79");
  game.Seconds(0.2f);
  EXPECT_EQ(Shown(), "78");
  EXPECT_EQ(item->txtCount->text, "+7");
}

TEST_F(TimeTest, NeitherTheClockNorTheItemsTickWhileTheContinueOfferIsShown) {
  ASSERT_TRUE(game.Start(9));
  ReadyVideo();
  Manager::instance->SetScore(40);
  Clock()->SetActive(true, 80);
  game.Seconds(2.05f);
  ASSERT_EQ(Shown(), "79");
  // A board full but for one cell, and only dominoes in the tray: nothing fits.
  Game::SetBoard({"########", "########", "########", "########", "########", "########", "########", "#######."});
  TimeAdd* item = PutItem(3, 3, 9);
  Manager* m = Manager::instance.get();
  m->ResetBlock();
  for (int s = 0; s < 3; ++s) m->blocks.emplace_back(m->CreateBlock(kDomino, s, 0, false));
  m->CheckAbilitiContinue();
  ASSERT_TRUE(SaveMe::instance->isActive);
  game.Seconds(5.0f);
  EXPECT_TRUE(SaveMe::instance->isActive);
  EXPECT_EQ(Shown(), "79");
  EXPECT_EQ(item->txtCount->text, "+9");
}

TEST_F(TimeTest, AtZeroTheBannerFollowsOneSecondLaterAndTheGameOverFlowOneSecondAfterThat) {
  ASSERT_TRUE(game.Start(9));
  ReadyVideo();  // a video is ready, yet running out of time offers no continue
  Manager::instance->SetScore(40);
  DealTray(game, kSingle);
  Game::SetBoard({"", "", "#..##...", "##.###.#", "####.###", "#.######", "###.####", "##.#####"});
  const int filled = Game::Filled();
  Clock()->SetActive(true, 2);
  SoundCalls::Reset();
  game.Seconds(2.05f);
  EXPECT_EQ(Shown(), "1");
  game.Seconds(1.0f);
  EXPECT_EQ(Shown(), "0");
  EXPECT_FLOAT_EQ(BarWidth(), 0.f);
  eng::Object* banner = Manager::instance->spriteEnd->gameObject;
  EXPECT_FALSE(banner->ActiveSelf());
  EXPECT_FALSE(Data::isPauseGame);
  // A piece held over the board through the last second.
  Block* piece = game.Piece(0);
  const float slotX = piece->gameObject->Position().x;
  game.Down(Game::Screen(piece->trans[0]->Position()));
  game.Frames(8);
  const eng::Vec2 finger = Game::FingerFor(*piece, 3, 4);
  game.Move(finger);
  game.Seconds(0.65f);
  EXPECT_FALSE(banner->ActiveSelf());
  game.Seconds(0.2f);  // the next tick: time is up
  EXPECT_TRUE(banner->ActiveSelf());
  EXPECT_EQ(Manager::instance->spriteEnd->picture, MyResources::instance->endsName[1]);
  EXPECT_TRUE(Data::isPauseGame);
  EXPECT_FALSE(Data::isGameOver);
  EXPECT_FALSE(Clock()->IsTicking());
  game.Up(finger);
  game.Seconds(0.5f);
  EXPECT_EQ(Game::Filled(), filled) << "the held piece went back instead of landing";
  EXPECT_NEAR(piece->gameObject->Position().x, slotX, 1e-3f);
  game.Seconds(0.25f);
  EXPECT_EQ(SoundCalls::Count("over"), 0);
  game.Seconds(0.25f);
  EXPECT_EQ(SoundCalls::Count("over"), 1);
  game.Shot("time-up");  // the banner's pulse has ended; the board starts to fade
  EXPECT_TRUE(Data::isGameOver);
  EXPECT_EQ(Shown(), "0");
  game.Seconds(2.3f);
  EXPECT_FALSE(GameOver::instance->IsActive());
  game.Seconds(0.2f);
  EXPECT_TRUE(GameOver::instance->IsActive());
  EXPECT_FALSE(SaveMe::instance->isActive);
  EXPECT_NE(Data::idPopup, 7);
  EXPECT_EQ(SoundCalls::Count("over"), 1);
  // The clock stays stopped at 0 behind the panel.
  game.Seconds(3.0f);
  EXPECT_EQ(SoundCalls::Count("over"), 1);
  EXPECT_EQ(Shown(), "0");
}

TEST_F(TimeTest, TimeAddedAfterTheGameHasEndedIsDroppedAndItsLabelRemoved) {
  for (bool flying : {false, true}) {
    SCOPED_TRACE(flying ? "item on its way" : "label rising");
    Game g;
    ASSERT_TRUE(g.Start(9));
    Clock()->SetActive(true, 50);
    Clock()->PauseTime(true);
    if (flying) {
      Game::SetBoard({"", "", "", "", "", "", "", "###.####"});
      PutItem(0, 6, 8);
      DropSingle(g, 0, 3, 0.4f);
      ASSERT_EQ(Items().size(), 1u);
    } else {
      Clock()->AddTime(6);
      g.Frames(2);
      ASSERT_EQ(BonusLabels(), std::vector<std::string>{"+6"});
    }
    Manager::instance->GameOverFunction();
    g.Seconds(2.0f);
    EXPECT_FLOAT_EQ(Clock()->countTimeLeft, 50.f);
    EXPECT_EQ(Shown(), "50");
    EXPECT_TRUE(BonusLabels().empty());
    EXPECT_TRUE(Items().empty());
  }
}

TEST_F(TimeTest, AGameSavedWith37SecondsAndTwoItemsIsRestoredInTheNextRun) {
  ASSERT_TRUE(game.Start(9));
  Manager::instance->SetScore(10);
  Clock()->SetActive(true, 37);
  PutItem(1, 1, 6);
  PutItem(4, 6, 9);
  game.Pause();
  game.Stop();

  Game next(game.dir);
  ASSERT_TRUE(next.Start(9, 5));
  EXPECT_EQ(Manager::instance->score, 10);
  EXPECT_FLOAT_EQ(Clock()->countTimeLeft, 37.f);
  EXPECT_EQ(Shown(), "37");
  EXPECT_FLOAT_EQ(BarWidth(), 2.12f * 37 / 120);
  const std::vector<TimeAdd*> items = Items();
  ASSERT_EQ(items.size(), 2u);
  const int cells[2][3] = {{1, 1, 6}, {4, 6, 9}};
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(items[k]->IAddTime(), cells[k][0]);
    EXPECT_EQ(items[k]->JAddTime(), cells[k][1]);
    EXPECT_EQ(items[k]->Count(), cells[k][2]);
    EXPECT_EQ(items[k]->txtCount->text, "+" + std::to_string(cells[k][2]));
    const Cell* cell = Cells::instance->cells[cells[k][0]][cells[k][1]];
    EXPECT_EQ(cell->Status(), CellStatus::BONUS_TIME);
    EXPECT_NEAR(cell->sprFront->color.a, 200 / 255.f, 1e-4f);
  }
  // The restored clock and items tick together.
  next.Seconds(3.0f);
  const int ticks = 37 - static_cast<int>(Clock()->countTimeLeft);
  EXPECT_GE(ticks, 1);
  EXPECT_EQ(items[0]->Count(), 6 - ticks);
  EXPECT_EQ(items[1]->Count(), 9 - ticks);
  next.Stop();
}

struct Stored {
  float seconds;
  float restored;  // the clock after the start
  const char* shown;
};

TEST_F(TimeTest, ASavedClockIsRestoredAsItIsAndOneOutside0To120StartsANewGame) {
  for (const Stored c : {Stored{37.5f, 37.5f, "38"}, Stored{0.f, 0.f, "0"}, Stored{120.f, 120.f, "120"},
                         Stored{500.f, 120.f, "120"}, Stored{-3.f, 120.f, "120"}}) {
    SCOPED_TRACE("saved " + std::to_string(c.seconds));
    Game first;
    ASSERT_TRUE(first.Start(9));
    GameData d;
    d.score = 25;
    d.countTimeLeft = c.seconds;
    d.cells.emplace_back(0, 0, 0, static_cast<int>(CellStatus::VISIBLE), 0, 0);
    SettingsStore::SetString(Data::KEY_GAME_DATA, ToJson(d));
    SettingsStore::Flush();
    Data::isGameOver = true;  // leaving now must not save the running game over the record
    first.Stop();

    Game next(first.dir);
    ASSERT_TRUE(next.Start(9, 3));
    EXPECT_FLOAT_EQ(Clock()->countTimeLeft, c.restored);
    EXPECT_EQ(Shown(), c.shown);
    const bool restored = c.seconds == c.restored;
    EXPECT_EQ(Manager::instance->score, restored ? 25 : 0);
    next.Stop();
  }
}

TEST_F(TimeTest, GoingToTheBackgroundStopsTheClockWhichGoesOnWhereItStoodOnReturn) {
  ASSERT_TRUE(game.Start(9));
  Clock()->SetActive(true, 60);
  TimeAdd* item = PutItem(6, 1, 9);
  game.Seconds(2.5f);  // ticked at 2 s, half way to the next
  ASSERT_EQ(Shown(), "59");
  game.Pause();
  game.Seconds(30.0f);
  EXPECT_EQ(Shown(), "59");
  EXPECT_EQ(item->txtCount->text, "+8");
  EXPECT_FALSE(Data::isGameOver);
  game.Resume();
  game.Seconds(0.4f);
  EXPECT_EQ(Shown(), "59");
  game.Seconds(0.2f);
  EXPECT_EQ(Shown(), "58");
  EXPECT_EQ(item->txtCount->text, "+7");
  // A clock stopped by the pause panel stays stopped across a trip to the background.
  eng::Object* gear = Manager::instance->buttonPause.get();
  game.Tap(Game::Screen(gear->Position()));
  game.Seconds(1.5f);
  game.Pause();
  game.Seconds(5.0f);
  game.Resume();
  game.Seconds(5.0f);
  EXPECT_EQ(Shown(), "58");
}

TEST_F(TimeTest, DuringTheGuideTheClockStopsAt110AndTheItemsAt5) {
  ASSERT_TRUE(game.Start(9));
  Clock()->SetActive(true, 112);
  TimeAdd* seven = PutItem(3, 1, 7);
  TimeAdd* nine = PutItem(3, 5, 9);
  Data::isTutorial = true;
  game.Seconds(2.05f);
  EXPECT_EQ(Shown(), "111");
  game.Seconds(1.0f);
  EXPECT_EQ(Shown(), "110");
  EXPECT_EQ(seven->txtCount->text, "+5");
  EXPECT_EQ(nine->txtCount->text, "+7");
  game.Seconds(5.0f);
  EXPECT_EQ(Shown(), "110");
  EXPECT_EQ(seven->txtCount->text, "+5");
  EXPECT_EQ(nine->txtCount->text, "+7");
  Data::isTutorial = false;
}

TEST_F(TimeTest, AnItemRocksWhileTheHeldPieceWouldClearItsLineAndStandsUprightWhenNot) {
  ASSERT_TRUE(game.Start(9));
  Clock()->PauseTime(true);
  Game::SetBoard({"", "", "", "", "", "", "", "###.###."});
  TimeAdd* item = PutItem(0, 3, 8);
  DealTray(game, kSingle);
  Block* piece = game.Piece(0);
  game.Down(Game::Screen(piece->trans[0]->Position()));
  game.Frames(8);
  game.Move(Game::FingerFor(*piece, 0, 7));  // would complete row 0, the item's
  EXPECT_TRUE(item->isShake);
  PutItem(4, 2, 10);
  PutItem(5, 6, 6);
  game.Seconds(0.25f);
  game.Shot("time-board");
  EXPECT_GT(std::fabs(item->gameObject->localEuler.z), 1.f);
  EXPECT_LE(std::fabs(item->gameObject->localEuler.z), 30.001f);
  game.Move(Game::FingerFor(*piece, 5, 5));  // would complete nothing
  EXPECT_FALSE(item->isShake);
  EXPECT_EQ(item->gameObject->localEuler.z, 0.f);
  game.Up(Game::FingerFor(*piece, 5, 5));
}

TEST_F(TimeTest, ADropThatClearsNothingSometimesPlacesOneToFourItemsOfFiveToTenSeconds) {
  ASSERT_TRUE(game.Start(9, 11));
  const std::vector<std::string> full(8, "########");
  int calls = 0, spawning = 0;
  std::vector<int> perCall(5, 0);
  for (; calls < 400; ++calls) {
    PoolAddTime::instance->PoolObject();
    Game::SetBoard(full);
    Manager::instance->CreateAddTime();
    const std::vector<TimeAdd*> items = Items();
    ASSERT_LE(items.size(), 4u);
    ++perCall[items.size()];
    spawning += !items.empty();
    for (TimeAdd* t : items) {
      EXPECT_GE(t->Count(), 5);
      EXPECT_LE(t->Count(), 10);
      EXPECT_EQ(Cells::instance->cells[t->IAddTime()][t->JAddTime()]->Status(), CellStatus::BONUS_TIME);
    }
  }
  // One draw in five of r mod 100 is at most 19; then each count 1 to 4 is as likely.
  EXPECT_GT(spawning, calls * 12 / 100);
  EXPECT_LT(spawning, calls * 28 / 100);
  for (int n = 1; n <= 4; ++n) EXPECT_GT(perCall[n], 0) << n << " items";
  // Not in the other modes.
  Data::idTypeGame = TypeOfGame::GAME_88;
  PoolAddTime::instance->PoolObject();
  for (int k = 0; k < 50; ++k) Manager::instance->CreateAddTime();
  EXPECT_TRUE(Items().empty());
  Data::idTypeGame = TypeOfGame::GAME_TIME;
}

}  // namespace
