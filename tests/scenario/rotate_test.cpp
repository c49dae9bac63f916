// Rotate Mode through the real play scene: stars left on cells by star-carrying pieces fly to
// the rotate button when their line is cleared, six make a charge, a charge lets the player
// turn the tray's pieces, and a turn that would fit keeps the game going.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/hit.h"
#include "modes/button_rotate.h"
#include "modes/star.h"
#include "play/ports.h"
#include "screens/save_me.h"
#include "support/scenario.h"
#include "support/sound_calls.h"

namespace {

using scenario::Game;

constexpr int kSingle = 0;
constexpr int kLine4 = 6;   // four squares across
constexpr int kCorner = 9;  // (0,0), (1,0), (0,1): three squares of a 2 x 2 box

class RotateTest : public ::testing::Test {
 protected:
  // Adverts a test puts in the slot live on its stack: the slot is emptied before the game stops
  // (stopping pauses the game, which tells the adverts).
  void TearDown() override {
    port::AdsController::instance.Clear();
    game.Stop();
  }

  static ButtonRotate& Button() { return *ButtonRotate::instance.get(); }
  static std::string Label() { return Button().txtCountRotate->text; }
  static float Gauge() { return Button().yinyangLoad->size.y; }
  static eng::Vec2 ButtonPoint() { return Game::Screen(Button().gameObject->Position()); }
  static std::vector<StarController*> Stars() {
    std::vector<StarController*> out;
    for (auto& s : PoolsStar::instance->pooledObjects)
      if (s) out.push_back(eng::As<StarController>(s.get()));
    return out;
  }
  // A star on a filled cell, as a placed star-carrying square leaves it.
  static void PutStar(int i, int j) { Cells::instance->SetActiveCell(true, 0, CellStatus::STAR, i, j); }

  // Replaces the tray with the given pieces (slots 0, 1, 2), slid in.
  void Tray(const std::vector<int>& ids) {
    Manager* m = Manager::instance.get();
    m->ResetBlock();
    for (size_t s = 0; s < ids.size(); ++s)
      m->blocks.emplace_back(m->CreateBlock(ids[s], static_cast<int>(s), 0, false));
    m->BlocksIn();
    game.Seconds(0.6f);
  }
  // A tap on the piece in a tray slot.
  void TapPiece(int slot) {
    game.Tap(Game::Screen(game.Piece(slot)->trans[0]->Position()));
    game.Seconds(0.4f);  // the quarter turn takes 0.3 s
  }
  // Drags an armed piece onto cell (i, j): the finger first moves far enough to turn the tap into
  // a drag, waits for the pick-up, then carries the piece there.
  void DragArmed(int slot, int i, int j) {
    Block* b = game.Piece(slot);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->RotateMarkerShown());
    const eng::Vec2 from = Game::Screen(b->trans[0]->Position());
    game.Down(from);
    game.Frames(2);
    const eng::Vec2 lifted{from.x, from.y - 80.f};  // 0.8 world units up
    game.Move(lifted);
    game.Frames(10);
    EXPECT_FALSE(b->RotateMarkerShown()) << "the drag ends the arming";
    const eng::Vec2 to = Game::FingerFor(*b, i, j);
    for (int k = 1; k <= 8; ++k) {
      const float t = k / 8.f;
      game.Move({lifted.x + (to.x - lifted.x) * t, lifted.y + (to.y - lifted.y) * t});
    }
    game.Frames(2);
    game.Up(to);
    game.Seconds(1.f);
  }
  void PressButton() {
    game.Tap(ButtonPoint());
    game.Frames(2);
  }

  Game game;
};

TEST_F(RotateTest, TheButtonSitsOnTheStarTargetLeftOfTheTray) {
  ASSERT_TRUE(game.Start(12));
  ASSERT_TRUE(ButtonRotate::instance);
  eng::Object* button = Button().gameObject;
  EXPECT_TRUE(button->ActiveInHierarchy());
  // The star target lies on the button: the point query there finds it.
  EXPECT_EQ(eng::OverlapPoint({StarController::TARGET.x, StarController::TARGET.y}), button);
  // No tray piece reaches under it, whatever the shape (a line of five is the widest).
  Tray({12, 12, 12});
  for (int s = 0; s < 3; ++s)
    for (auto& sq : game.Piece(s)->trans) EXPECT_GT(sq->Position().x - 0.15f, button->Position().x + 0.56f);
  EXPECT_EQ(Label(), "0");
  EXPECT_EQ(Gauge(), 0.f);
  EXPECT_FALSE(Manager::instance->shadownBot->ActiveSelf());
}

TEST_F(RotateTest, OtherModesHaveNoButton) {
  ASSERT_TRUE(game.Start(8));
  EXPECT_FALSE(ButtonRotate::instance);
  EXPECT_TRUE(Manager::instance->shadownBot->ActiveSelf());
}

TEST_F(RotateTest, APlacedStarStaysOnItsCell) {
  ASSERT_TRUE(game.Start(12));
  Tray({kSingle, kSingle, kSingle});
  game.Piece(1)->SetStar(0);
  game.Drag(1, 3, 4);
  EXPECT_EQ(Cells::instance->cells[3][4]->Status(), CellStatus::STAR);
  ASSERT_EQ(Stars().size(), 1u);
  StarController* star = Stars()[0];
  EXPECT_EQ(star->IStar(), 3);
  EXPECT_EQ(star->JStar(), 4);
  const eng::Vec3 at = star->gameObject->Position(), cell = Cells::instance->transformsCells[3][4]->Position();
  EXPECT_NEAR(at.x, cell.x, 1e-4f);
  EXPECT_NEAR(at.y, cell.y, 1e-4f);
  EXPECT_NEAR(at.z, cell.z - 0.3f, 1e-4f);
  EXPECT_NEAR(star->gameObject->localScale.x, Data::scaleBlockTypeGame, 1e-4f);
  // Further drops elsewhere leave it where it is.
  game.Drag(0, 6, 6);
  EXPECT_EQ(Stars().size(), 1u);
  EXPECT_EQ(Cells::instance->cells[3][4]->Status(), CellStatus::STAR);
}

TEST_F(RotateTest, SixCollectedStarsMakeOneChargeAndTheGaugeStaysFullForOneSecond) {
  ASSERT_TRUE(game.Start(12));
  Game::SetBoard({"", "", "", "", "", "", "", "#####.##"});
  for (int j = 0; j < 5; ++j) PutStar(0, j);
  Tray({kSingle, kSingle, kSingle});
  game.Piece(0)->SetStar(0);  // the sixth star comes with the piece that completes the row
  SoundCalls::Reset();
  game.Drag(0, 0, 5, 0);
  ASSERT_EQ(Stars().size(), 6u) << "the dropped piece's star joins the five on the row";
  std::vector<eng::Vec3> cells;
  for (StarController* s : Stars()) cells.push_back(Cells::instance->transformsCells[s->IStar()][s->JStar()]->Position());
  EXPECT_EQ(Game::Filled(), 0);
  // The burst: each star rises 1 to 2 above its cell and 0.8 to one side, in front of the board.
  game.Seconds(0.7f);
  game.Shot("rotate-stars-flying");
  const std::vector<StarController*> flying = Stars();
  ASSERT_EQ(flying.size(), 6u);
  for (size_t k = 0; k < flying.size(); ++k) {
    const eng::Vec3 p = flying[k]->gameObject->Position();
    EXPECT_NEAR(std::fabs(p.x - cells[k].x), 0.8f, 0.05f) << k;
    EXPECT_GE(p.y - cells[k].y, 0.95f) << k;
    EXPECT_LE(p.y - cells[k].y, 2.05f) << k;
    EXPECT_NEAR(p.z, -2.f, 0.05f) << k;
  }
  EXPECT_EQ(Label(), "0");
  // They arrive one by one; the sixth makes the charge.
  int frames = 0;
  for (; frames < 300 && Label() == "0"; ++frames) {
    if (SoundCalls::Count("star") == 5) {
      EXPECT_NEAR(Gauge(), 5.f / 6.f, 1e-5f);
    }
    game.Frames(1);
  }
  ASSERT_EQ(Label(), "1");
  EXPECT_EQ(Data::countRotate, 1);
  EXPECT_EQ(SoundCalls::Count("star"), 6);
  for (auto& [n, v] : SoundCalls::All())
    if (n == "star") {
      EXPECT_FLOAT_EQ(v, 0.3f);
    }
  EXPECT_TRUE(Stars().empty());
  EXPECT_EQ(Button().curentLoad, 0);
  EXPECT_EQ(Gauge(), 1.f);
  // The symbol spins.
  eng::Object* symbol = Button().yinyangAnimation.get();
  const float before = symbol->localEuler.z;
  game.Frames(10);
  EXPECT_NE(symbol->localEuler.z, before);
  game.Seconds(0.8f);
  EXPECT_EQ(Gauge(), 1.f) << "full for one second";
  game.Seconds(0.25f);
  EXPECT_EQ(Gauge(), 0.f) << "then empty";
}

TEST_F(RotateTest, ATenthChargeIsNotKept) {
  ASSERT_TRUE(game.Start(12));
  Button().SetData(9, 5);
  ASSERT_EQ(Label(), "9");
  Game::SetBoard({"", "", "", "", "", "", "", "###.####"});
  PutStar(0, 0);
  Tray({kSingle, kSingle, kSingle});
  game.Drag(0, 0, 3, 3.f);
  EXPECT_TRUE(Stars().empty());
  EXPECT_EQ(Data::countRotate, 9);
  EXPECT_EQ(Label(), "9");
  EXPECT_EQ(Button().curentLoad, 0);
}

TEST_F(RotateTest, PointsBeyondSixInOneCallAreLost) {
  ASSERT_TRUE(game.Start(12));
  Button().SetData(0, 4);
  EXPECT_NEAR(Gauge(), 4.f / 6.f, 1e-5f);
  Button().SetLoad(4);
  EXPECT_EQ(Data::countRotate, 1);
  EXPECT_EQ(Button().curentLoad, 0);
}

TEST_F(RotateTest, AFurtherChargeKeepsTheOneSpinAndTheLastChargeStopsIt) {
  ASSERT_TRUE(game.Start(12));
  eng::Object* symbol = Button().yinyangAnimation.get();
  Button().SetCountRotate(+1);
  ASSERT_TRUE(eng::tween::IsTweening(symbol));
  const size_t running = eng::tween::Count();
  Button().SetCountRotate(+1);
  EXPECT_EQ(eng::tween::Count(), running) << "no second spin";
  EXPECT_EQ(Label(), "2");
  game.Seconds(0.3f);
  Button().SetCountRotate(-2);
  EXPECT_EQ(Label(), "0");
  EXPECT_FALSE(eng::tween::IsTweening(symbol));
  EXPECT_EQ(symbol->localEuler.z, 0.f);
  Button().SetCountRotate(-1);
  EXPECT_EQ(Data::countRotate, 0) << "never below 0";
}

TEST_F(RotateTest, WithoutAChargeThePressChangesNothing) {
  ASSERT_TRUE(game.Start(12));
  Tray({kLine4, kLine4, kLine4});
  eng::Object* button = Button().gameObject;
  game.Down(ButtonPoint());
  EXPECT_EQ(button->localScale.x, 1.f);
  game.Up(ButtonPoint());
  game.Frames(2);
  EXPECT_EQ(button->localScale.x, 1.f);
  for (int s = 0; s < 3; ++s) EXPECT_FALSE(game.Piece(s)->RotateMarkerShown()) << s;
  // A tap on a piece then picks it up as usual; nothing turns.
  TapPiece(0);
  EXPECT_EQ(game.Piece(0)->zRotation, 0.f);

  // With a charge the press grows the button while held and arms every piece when released.
  Button().SetData(1, 0);
  game.Down(ButtonPoint());
  EXPECT_FLOAT_EQ(button->localScale.x, 1.1f);
  game.Up(ButtonPoint());
  game.Frames(2);
  EXPECT_EQ(button->localScale.x, 1.f);
  for (int s = 0; s < 3; ++s) EXPECT_TRUE(game.Piece(s)->RotateMarkerShown()) << s;
  EXPECT_EQ(Data::countRotate, 1) << "arming alone costs nothing";
}

TEST_F(RotateTest, OneArmingTurnsAnyNumberOfPiecesForOneChargeAndADragEndsIt) {
  ASSERT_TRUE(game.Start(12));
  Tray({kLine4, kLine4, kLine4});
  Button().SetData(3, 0);
  PressButton();
  for (int s = 0; s < 3; ++s) TapPiece(s);
  for (int s = 0; s < 3; ++s) EXPECT_EQ(game.Piece(s)->zRotation, 90.f) << s;
  EXPECT_EQ(Data::countRotate, 2);
  EXPECT_EQ(Label(), "2");
  TapPiece(1);  // still the same arming: free
  EXPECT_EQ(game.Piece(1)->zRotation, 180.f);
  EXPECT_EQ(Data::countRotate, 2);

  // Dragging a piece ends the arming; the turned line lands upright where its preview showed.
  DragArmed(0, 3, 3);
  EXPECT_FALSE(Data::isSubRotate);
  EXPECT_EQ(Game::Filled(), 4);
  int column3 = 0;
  for (int i = 0; i < Data::MATRIX_N; ++i) column3 += Cells::instance->IsActiveCell(i, 3);
  EXPECT_EQ(column3, 4);
  for (int s = 1; s < 3; ++s) EXPECT_FALSE(game.Piece(s)->RotateMarkerShown()) << s;

  PressButton();
  TapPiece(2);
  EXPECT_EQ(game.Piece(2)->zRotation, 180.f);
  EXPECT_EQ(Data::countRotate, 1);
  EXPECT_EQ(Label(), "1");
}

// Nothing fits as dealt; the corner fits the board's one hole in exactly one orientation.
struct HoleCase {
  float dealtAngle;  // the angle the two corners already have
  int charges;
  bool gameOver;
};

class RotateHoleTest : public RotateTest, public ::testing::WithParamInterface<HoleCase> {};

TEST_P(RotateHoleTest, ATurnThatWouldFitKeepsTheGameGoingOnlyWhileAChargeIsLeft) {
  const HoleCase c = GetParam();
  ASSERT_TRUE(game.Start(12));
  // The hole at the bottom left is the corner as drawn (0 degrees); every other empty cell
  // stands alone, and no line is one square short of full after the single's drop at (7, 7).
  Game::SetBoard({"####.##.", "#####.##", "###.####", "#######.", "##.#####", "####.###", ".#####.#", "..######"});
  Tray({kSingle, kCorner, kCorner});
  for (int s = 1; s < 3; ++s) game.Piece(s)->Rotate(c.dealtAngle);
  ASSERT_FALSE(Manager::instance->CheckAbilitiBlock(game.Piece(1))) << "the corner must not fit as dealt";
  Button().SetData(c.charges, 0);
  PutStar(3, 3);
  SoundCalls::Reset();
  game.Drag(0, 7, 7);
  ASSERT_EQ(Cells::instance->IsActiveCell(7, 7), true);
  EXPECT_EQ(Data::isGameOver, c.gameOver);
  EXPECT_EQ(SoundCalls::Count("over"), c.gameOver ? 1 : 0);
  if (c.gameOver) {
    // The stars go and the button is reset.
    EXPECT_TRUE(Stars().empty());
    EXPECT_EQ(Label(), "0");
    EXPECT_EQ(Data::countRotate, 0);
    return;
  }
  // The only placement, found on a turned copy, is hinted; the real pieces stay dimmed.
  ASSERT_EQ(Cells::instance->listUnique.size(), 3u);
  for (int s = 1; s < 3; ++s) EXPECT_FALSE(game.Piece(s)->isVisible) << s;
  EXPECT_EQ(Stars().size(), 1u);
  // Turning the piece by hand until it fits, then dropping it into the hole, fills it.
  PressButton();
  int taps = 0;
  while (game.Piece(1)->zRotation != 0.f && game.Piece(1)->zRotation != 360.f && taps < 4) {
    TapPiece(1);
    ++taps;
  }
  EXPECT_EQ(taps, static_cast<int>((360.f - c.dealtAngle) / 90.f));
  EXPECT_TRUE(game.Piece(1)->isVisible) << "a fitting turn brightens it";
  EXPECT_EQ(Data::countRotate, c.charges - 1);
  const int scored = Manager::instance->score;
  DragArmed(1, 0, 0);
  // It fills the hole, completing row 0 and columns 0 and 1: three squares and three lines.
  EXPECT_EQ(game.Piece(1), nullptr);
  EXPECT_EQ(Manager::instance->score, scored + 3 + 432);
  EXPECT_FALSE(Cells::instance->IsActiveCell(0, 5));
  EXPECT_FALSE(Cells::instance->IsActiveCell(5, 0));
  EXPECT_FALSE(Cells::instance->IsActiveCell(5, 1));
}

INSTANTIATE_TEST_SUITE_P(Angles, RotateHoleTest,
                         ::testing::Values(HoleCase{90.f, 1, false}, HoleCase{180.f, 1, false}, HoleCase{270.f, 2, false},
                                           HoleCase{90.f, 0, true}, HoleCase{180.f, 0, true}),
                         [](const ::testing::TestParamInfo<HoleCase>& p) {
                           return "At" + std::to_string(static_cast<int>(p.param.dealtAngle)) + "With" +
                                  std::to_string(p.param.charges);
                         });

// A video is always ready, and watching it is left to the test.
struct ReadyAdverts : port::AdsController {
  bool IsLoadedReward() override { return true; }
};

TEST_F(RotateTest, TheContinueOfferHidesTheStarsUntilItCloses) {
  ASSERT_TRUE(game.Start(12));
  ReadyAdverts adverts;
  port::AdsController::instance.Set(&adverts);
  Game::SetBoard({"####.##.", "#####.##", "###.####", "#######.", "##.#####", "####.###", ".#####.#", "..######"});
  PutStar(3, 3);
  PutStar(6, 1);
  Tray({kSingle, kCorner, kCorner});
  for (int s = 1; s < 3; ++s) game.Piece(s)->Rotate(90.f);
  game.Drag(0, 7, 7);  // nothing fits now, and no charge is left
  ASSERT_EQ(Data::idPopup, 7) << "the continue offer is open";
  ASSERT_EQ(Stars().size(), 2u);
  for (StarController* s : Stars()) EXPECT_FALSE(s->gameObject->ActiveSelf());
  SaveMe::instance->ButtonOK();
  game.Seconds(0.5f);  // the closing pulse
  for (StarController* s : Stars()) EXPECT_TRUE(s->gameObject->ActiveSelf());
}

TEST_F(RotateTest, AGameSavedWithTwoChargesAndFourPointsComesBackSpinningAtFourSixths) {
  ASSERT_TRUE(game.Start(12));
  Manager::instance->SetScore(30);
  Button().SetData(2, 0);
  for (int k = 0; k < 4; ++k) Button().SetLoad(1);
  PutStar(2, 5);
  Tray({kLine4, kCorner, kSingle});
  game.Piece(1)->SetStar(2);
  game.Pause();
  game.Stop();

  Game next(game.dir);
  ASSERT_TRUE(next.Start(12, 9));
  EXPECT_EQ(Data::countRotate, 2);
  EXPECT_EQ(Label(), "2");
  EXPECT_EQ(Button().GetCountLoad(), 4);
  EXPECT_NEAR(Gauge(), 4.f / 6.f, 1e-5f);
  eng::Object* symbol = Button().yinyangAnimation.get();
  const float before = symbol->localEuler.z;
  next.Frames(10);
  EXPECT_NE(symbol->localEuler.z, before) << "the symbol spins";
  // The star on the board and the one on the corner come back where they were.
  ASSERT_EQ(Stars().size(), 1u);
  EXPECT_EQ(Stars()[0]->IStar(), 2);
  EXPECT_EQ(Stars()[0]->JStar(), 5);
  ASSERT_NE(next.Piece(1), nullptr);
  EXPECT_EQ(next.Piece(1)->idParentStar, 2);
  EXPECT_EQ(next.Piece(0)->idParentStar, -1);
}

TEST_F(RotateTest, AStarSpinsWhileTheHeldPieceWouldClearItsLineAndRestsWhenItWouldNot) {
  ASSERT_TRUE(game.Start(12));
  Game::SetBoard({"", "", "", "", "", "", "", "###.###."});
  PutStar(0, 3);
  PutStar(4, 1);
  PutStar(5, 6);
  StarController* star = Stars()[0];
  Tray({kSingle, kLine4, kCorner});
  game.Piece(2)->SetStar(1);
  Button().SetData(2, 3);
  game.Seconds(0.6f);
  Block* piece = game.Piece(0);
  game.Down(Game::Screen(piece->trans[0]->Position()));
  game.Frames(8);
  game.Move(Game::FingerFor(*piece, 0, 7));  // would complete row 0: only the row's star spins
  EXPECT_TRUE(star->isShake);
  EXPECT_FALSE(Stars()[1]->isShake);
  game.Seconds(0.5f);
  EXPECT_NE(star->gameObject->localEuler.z, 0.f);
  game.Shot("rotate-hint");
  game.Move(Game::FingerFor(*piece, 5, 5));
  EXPECT_FALSE(star->isShake);
  EXPECT_EQ(star->gameObject->localEuler.z, 0.f);
  game.Up(Game::FingerFor(*piece, 5, 5));
  game.Seconds(0.5f);
  // The picture of an armed tray with stars on the board.
  PressButton();
  game.Seconds(0.5f);
  game.Shot("rotate-armed");
  for (int s = 1; s < 3; ++s) EXPECT_TRUE(game.Piece(s)->RotateMarkerShown());
}

TEST_F(RotateTest, AHintWhileTheStarStillGrowsLeavesItFullSize) {
  ASSERT_TRUE(game.Start(12));
  Game::SetBoard({"", "", "", "", "", "", "", "###.###."});
  Tray({kSingle, kSingle, kSingle});
  Block* piece = game.Piece(0);
  PutStar(0, 3);  // it grows onto its cell over 0.5 s
  StarController* star = Stars()[0];
  game.Down(Game::Screen(piece->trans[0]->Position()));
  game.Frames(8);
  game.Move(Game::FingerFor(*piece, 0, 7));
  ASSERT_TRUE(star->isShake);
  ASSERT_LT(star->gameObject->localScale.x, 0.99f * Data::scaleBlockTypeGame) << "still growing";
  game.Move(Game::FingerFor(*piece, 5, 5));
  EXPECT_FALSE(star->isShake);
  game.Seconds(0.6f);
  EXPECT_NEAR(star->gameObject->localScale.x, Data::scaleBlockTypeGame, 1e-4f);
  game.Up(Game::FingerFor(*piece, 5, 5));
}

TEST_F(RotateTest, ThePauseMenuRestartStartsWithoutChargesOrStars) {
  ASSERT_TRUE(game.Start(12));
  Button().SetData(2, 3);
  Game::SetBoard({"", "", "", "", "", "", "", "######.."});
  for (int j = 0; j < 6; ++j) PutStar(0, j);  // enough for a charge once they arrive
  game.Seconds(0.6f);
  Manager::instance->ResetButton();
  game.Seconds(2.5f);
  EXPECT_TRUE(Stars().empty());
  EXPECT_EQ(Data::countRotate, 0);
  EXPECT_EQ(Label(), "0");
  EXPECT_EQ(Button().curentLoad, 0);
  EXPECT_EQ(Gauge(), 0.f);
  EXPECT_EQ(Manager::instance->blocks.size(), 3u);
}

TEST_F(RotateTest, HalfOfTheDealtPiecesCarryAStar) {
  ASSERT_TRUE(game.Start(12));
  Manager* m = Manager::instance.get();
  int withStar = 0, dealt = 0;
  for (int round = 0; round < 100; ++round) {
    m->ResetBlock();
    m->SpawBlock(3);
    for (auto& b : m->blocks) {
      ++dealt;
      withStar += b->idParentStar != -1;
      if (b->idParentStar != -1) {
        EXPECT_TRUE(b->starObject->ActiveSelf());
        EXPECT_EQ(b->starObject->Parent(), b->trans[static_cast<size_t>(b->idParentStar)].get());
      }
    }
    game.Frames(1);
  }
  EXPECT_EQ(dealt, 300);
  EXPECT_GT(withStar, 120);
  EXPECT_LT(withStar, 180);
}

}  // namespace
