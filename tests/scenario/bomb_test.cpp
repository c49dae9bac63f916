// Bomb Mode through the real play scene: bombs appear after every fifth drop that clears
// nothing, count down with every drop, go when their line is cleared, and end the game at zero.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "board/pools.h"
#include "modes/bomb.h"
#include "play/ports.h"
#include "screens/game_over.h"
#include "screens/save_me.h"
#include "services/my_resources.h"
#include "support/scenario.h"
#include "support/sound_calls.h"

namespace {

using scenario::Game;

constexpr int kSingle = 0;

// A video is always ready: the continue offer would open if the game let it.
struct ReadyAdverts : port::AdsController {
  bool IsLoadedReward() override { return true; }
};

class BombTest : public ::testing::Test {
 protected:
  // The adverts a test puts in the slot live on its stack: the slot is emptied before the game
  // stops (stopping pauses the game, which tells the adverts).
  void TearDown() override {
    port::AdsController::instance.Clear();
    game.Stop();
  }

  // Drops a one-square piece on cell (i, j) with a real drag.
  void DropSingle(int i, int j, float settle = 0.2f) { DropSingle(game, i, j, settle); }
  static void DropSingle(Game& g, int i, int j, float settle = 0.2f) {
    Manager* m = Manager::instance.get();
    m->ResetBlock();
    for (int s = 0; s < 3; ++s) m->blocks.emplace_back(m->CreateBlock(kSingle, s, 0, false));
    m->BlocksIn();
    g.Seconds(0.6f);
    g.Drag(0, i, j, settle);
  }
  // A bomb on a filled cell, as a restored game has it.
  static void PutBomb(int i, int j, int count) {
    Cells::instance->SetActiveCell(true, 0, CellStatus::BOMB, i, j);
    Cells::instance->CreateBomb(i, j, count);
  }
  static std::vector<Bomb*> Bombs() {
    std::vector<Bomb*> out;
    for (auto& b : PoolsBomb::instance->listBomb)
      if (b) out.push_back(eng::As<Bomb>(b.get()));
    return out;
  }

  Game game;
};

TEST_F(BombTest, EveryFifthDropThatClearsNothingPlacesABombThatCountsDownFromTen) {
  ASSERT_TRUE(game.Start(11));
  ASSERT_TRUE(PoolsBomb::instance);
  Game::SetBoard({"", "", "", "", "", "", "", "###.####"});
  SoundCalls::Reset();
  for (int j : {0, 2, 4, 6}) DropSingle(7, j);
  EXPECT_TRUE(Bombs().empty());
  EXPECT_EQ(Manager::instance->countStep, 4);
  // A drop that clears a line neither counts nor resets.
  DropSingle(0, 3);
  ASSERT_EQ(Game::Filled(), 4);
  EXPECT_EQ(Manager::instance->countStep, 4);
  EXPECT_TRUE(Bombs().empty());
  // The fifth drop that clears nothing: a bomb, placed with 10 and ticked by that same drop.
  DropSingle(6, 0);
  ASSERT_EQ(Bombs().size(), 1u);
  Bomb* bomb = Bombs()[0];
  EXPECT_EQ(bomb->Count(), 9);
  EXPECT_EQ(bomb->txtCount->text, "9");
  EXPECT_EQ(SoundCalls::Count("boomActive"), 1);
  EXPECT_EQ(Manager::instance->countStep, 0);
  EXPECT_EQ(Cells::instance->cells[bomb->IBomb()][bomb->JBomb()]->Status(), CellStatus::BOMB);
  EXPECT_TRUE(bomb->gameObject->ActiveInHierarchy());
  // It sits over its cell, in front of it.
  const eng::Vec3 at = bomb->gameObject->Position(), cell = Cells::instance->transformsCells[bomb->IBomb()][bomb->JBomb()]->Position();
  EXPECT_NEAR(at.x, cell.x, 1e-4f);
  EXPECT_NEAR(at.y, cell.y, 1e-4f);
  EXPECT_LT(at.z, cell.z);
  // Every further drop takes one off.
  DropSingle(6, 2);
  EXPECT_EQ(bomb->txtCount->text, "8");
}

TEST_F(BombTest, ClearingTheLineUnderABombAtOneRemovesItAndPlayGoesOn) {
  ASSERT_TRUE(game.Start(11));
  Game::SetBoard({"", "", "", "", "", "", "", "###.###."});
  PutBomb(0, 3, 1);
  SoundCalls::Reset();
  DropSingle(0, 7);
  EXPECT_EQ(SoundCalls::Count("boomEat"), 1);
  EXPECT_EQ(SoundCalls::Count("boomBreak"), 0);
  EXPECT_TRUE(Bombs().empty());
  EXPECT_FALSE(Data::isGameOver);
  EXPECT_EQ(Game::Filled(), 0);
}

TEST_F(BombTest, OfTwoBombsAtOneOnlyTheLaterExplodesAndTheGameEndsWithoutAContinue) {
  ASSERT_TRUE(game.Start(11));
  // A component of the scene, so it lives as long as the scene that asks it.
  eng::CreateObject("Adverts")->AddComponent<ReadyAdverts>();
  ASSERT_TRUE(port::AdsController::Any().IsLoadedReward());
  Manager::instance->SetScore(40);
  PutBomb(5, 1, 1);
  PutBomb(5, 5, 1);
  Bomb* later = Bombs()[1];
  const eng::Vec3 laterAt = later->gameObject->Position();
  Manager::instance->SaveGameData();
  ASSERT_NE(game.SettingsText().find(Data::KEY_GAME_DATA), std::string::npos);
  SoundCalls::Reset();
  DropSingle(2, 2, 0);  // the clock below counts from the release
  // The walk runs from the last bomb and stops at the explosion: the earlier one was not ticked.
  EXPECT_EQ(SoundCalls::Count("boomBreak"), 1);
  EXPECT_TRUE(Data::isGameOver);
  EXPECT_TRUE(Bombs().empty()) << "the explosion sweeps every bomb";
  int blasts = 0;
  for (eng::Object* fx : Pools::instance->gameObject->Children())
    if (fx->name == "Explosive" && fx->ActiveSelf() && !fx->Destroyed()) {
      ++blasts;
      EXPECT_NEAR(fx->Position().x, laterAt.x, 1e-4f);
      EXPECT_NEAR(fx->Position().y, laterAt.y, 1e-4f);
    }
  EXPECT_EQ(blasts, 1);
  // Best stored, saved game gone, at once.
  const std::string stored = game.SettingsText();
  EXPECT_NE(stored.find(Data::KEY_BEST_SCORE + " : 41 : "), std::string::npos) << stored;
  EXPECT_EQ(stored.find(Data::KEY_GAME_DATA), std::string::npos);
  // The banner 1.5 s later with the bomb picture, the game-over flow 1 s after that, the panel
  // 2.5 s after the flow; never the continue offer.
  eng::Object* banner = Manager::instance->spriteEnd->gameObject;
  game.Seconds(1.4f);
  EXPECT_FALSE(banner->ActiveSelf());
  game.Seconds(0.2f);
  EXPECT_TRUE(banner->ActiveSelf());
  game.Seconds(0.8f);  // the banner's pulse has ended
  game.Shot("bomb-exploded");
  EXPECT_EQ(Manager::instance->spriteEnd->picture, MyResources::instance->endsName[2]);
  EXPECT_EQ(SoundCalls::Count("over"), 0);
  game.Seconds(0.2f);
  EXPECT_EQ(SoundCalls::Count("over"), 1);
  game.Seconds(2.6f);
  EXPECT_TRUE(GameOver::instance->IsActive());
  EXPECT_FALSE(SaveMe::instance->isActive);
  EXPECT_NE(Data::idPopup, 7);
}

TEST_F(BombTest, WithNoPlainFilledCellThePlacementWaitsForTheNextDrop) {
  ASSERT_TRUE(game.Start(11));
  PutBomb(3, 3, 9);
  Manager* m = Manager::instance.get();
  m->countStep = 4;
  SoundCalls::Reset();
  m->CreateBomb();  // the fifth step, but every filled cell already holds a bomb
  EXPECT_EQ(Bombs().size(), 1u);
  EXPECT_EQ(m->countStep, 5);
  EXPECT_EQ(SoundCalls::Count("boomActive"), 0);
  Cells::instance->SetActiveCell(true, 0, CellStatus::VISIBLE, 6, 6);
  m->CreateBomb();  // the next drop tries again and finds the plain cell
  ASSERT_EQ(Bombs().size(), 2u);
  EXPECT_EQ(Bombs()[1]->IBomb(), 6);
  EXPECT_EQ(Bombs()[1]->JBomb(), 6);
  EXPECT_EQ(m->countStep, 0);
  EXPECT_EQ(SoundCalls::Count("boomActive"), 1);
}

TEST_F(BombTest, ABombSavedAtThreeIsRestoredAndExplodesOnTheThirdDrop) {
  ASSERT_TRUE(game.Start(11));
  Manager::instance->SetScore(10);
  PutBomb(4, 4, 3);
  Manager::instance->countStep = 2;
  game.Pause();
  game.Stop();

  Game next(game.dir);
  ASSERT_TRUE(next.Start(11, 5));
  ASSERT_EQ(Bombs().size(), 1u);
  Bomb* bomb = Bombs()[0];
  EXPECT_EQ(bomb->Count(), 3);
  EXPECT_EQ(bomb->txtCount->text, "3");
  EXPECT_EQ(Manager::instance->countStep, 2);
  EXPECT_EQ(Cells::instance->cells[4][4]->Status(), CellStatus::BOMB);
  DropSingle(next, 7, 0);
  EXPECT_EQ(bomb->txtCount->text, "2");
  DropSingle(next, 7, 2);
  EXPECT_EQ(bomb->txtCount->text, "1");
  EXPECT_FALSE(Data::isGameOver);
  DropSingle(next, 7, 4);
  EXPECT_TRUE(Data::isGameOver);
  EXPECT_TRUE(Bombs().empty());
}

TEST_F(BombTest, ABombShakesWhileTheHeldPieceWouldClearItsLineAndRestsWhenItWouldNot) {
  ASSERT_TRUE(game.Start(11));
  Game::SetBoard({"", "", "", "", "", "", "", "###.###."});
  PutBomb(0, 3, 6);
  Bomb* bomb = Bombs()[0];
  const eng::Vec3 rest = bomb->gameObject->localPosition;
  Manager* m = Manager::instance.get();
  m->ResetBlock();
  for (int k = 0; k < 3; ++k) m->blocks.emplace_back(m->CreateBlock(kSingle, k, 0, false));
  m->BlocksIn();
  game.Seconds(0.6f);
  Block* piece = game.Piece(0);
  const eng::Vec2 from = Game::Screen(piece->trans[0]->Position());
  game.Down(from);
  game.Frames(8);
  game.Move(Game::FingerFor(*piece, 0, 7));  // would complete row 0, the bomb's
  EXPECT_TRUE(bomb->isShake);
  PutBomb(4, 2, 7);
  PutBomb(5, 6, 2);
  game.Seconds(0.2f);
  game.Shot("bomb-board");
  game.Seconds(0.3f);
  EXPECT_GT(bomb->gameObject->localPosition.y, rest.y);
  game.Move(Game::FingerFor(*piece, 5, 5));  // would complete nothing
  EXPECT_FALSE(bomb->isShake);
  EXPECT_EQ(bomb->gameObject->localPosition.y, rest.y);
  game.Up(Game::FingerFor(*piece, 5, 5));
}

}  // namespace
