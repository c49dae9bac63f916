// The tutorials through the real play scene, from a fresh data folder, with touches: the
// guide's hand, texts and overlay at each step, the one cell each step accepts, the counters
// and what is stored, and the normal game (or the menu) each one ends in. Also a table test
// over the twelve prepared boards.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/cells.h"
#include "board/data.h"
#include "content/pieces.h"
#include "engine/engine.h"
#include "engine/hit.h"
#include "engine/sprite.h"
#include "modes/button_rotate.h"
#include "modes/time_count.h"
#include "play/game_data.h"
#include "play/tutorial.h"
#include "play/tutorial_guide.h"
#include "platform/files.h"
#include "screens/game_play_ui.h"
#include "services/settings_store.h"
#include "support/scenario.h"

namespace {

using scenario::Game;
using scenario::StoreSettings;

// A returning player who has been through the first tutorial only.
void FirstTutorialDone(const std::string& dir) {
  StoreSettings(dir, [] { SettingsStore::SetInt(Data::KEY_HELP, Data::COUNT_HELP_DONE); });
}

// Boots without skipping the tutorials and waits until the play scene has loaded its content.
bool StartFresh(Game& g, int mode) {
  if (!g.Boot(mode, 1, false)) return false;
  for (int k = 0; k < 600 && eng::E().scenes.ActiveName() != "GamePlay"; ++k) g.Frames(1);
  g.Seconds(2.0f);
  return Manager::instance && Cells::instance && !Cells::instance->cells.empty();
}

Manager& M() { return *Manager::instance.get(); }
bool HandShown() { return M().guid_hand && M().guid_hand->ActiveInHierarchy(); }
bool OverlayShown() { return M().blackGuild && M().blackGuild->ActiveInHierarchy(); }
// The guide's text, or none while it is hidden.
std::optional<std::string> TextShown() {
  eng::TextLabel* t = M().textGuild.get();
  if (!t || !t->gameObject->ActiveInHierarchy()) return std::nullopt;
  return t->text;
}
eng::Vec3 TextAt() { return M().textGuild->gameObject->Position(); }
int StoredInt(const std::string& key) { return SettingsStore::GetInt(key, -1); }

// A screen point where a touch hits nothing (above the board's top-left corner).
eng::Vec2 Nothing() {
  const eng::Vec3 w{-2.6f, 3.9f, 0.f};
  EXPECT_EQ(eng::OverlapPoint({w.x, w.y}), nullptr) << "the empty-space point hits an object";
  return Game::Screen(w);
}

eng::Vec2 ScreenOf(eng::Object* o) { return Game::Screen(o->Position()); }

// The one tray piece of a tutorial board, in slot 1.
Block* Offered(const Game& g) { return g.Piece(1); }

// The file of a prepared board in the build's resource folder.
std::optional<GameData> Board(const std::string& path) {
  std::string text;
  if (!plat::files::ReadFile(std::string(PLORVANE_RES_DIR) + "/" + path + ".json", text)) return std::nullopt;
  return FromJson(text);
}

class TutorialTest : public ::testing::Test {
 protected:
  void TearDown() override { game.Stop(); }

  // A drag of the offered piece to cell (i, j) that the step refuses: the piece goes back to
  // the tray, the board is as it was and the hand shows again.
  void ExpectRefused(int i, int j, const std::function<int()>& counter) {
    SCOPED_TRACE("drop at (" + std::to_string(i) + ", " + std::to_string(j) + ")");
    const int before = counter(), filled = Game::Filled();
    game.Drag(1, i, j);
    EXPECT_EQ(counter(), before);
    EXPECT_EQ(Game::Filled(), filled);
    ASSERT_NE(Offered(game), nullptr);
    EXPECT_EQ(M().blocks.size(), 1u);
    EXPECT_TRUE(HandShown());
  }

  Game game;
};

// ---- Classic 8X8: the first start, whatever mode was chosen

TEST_F(TutorialTest, FirstStartRunsTheClassicTutorialThroughItsBoardsAndThePauseMenuToTheMenu) {
  // Bomb Mode was asked for: the first tutorial plays Classic 8X8 all the same.
  ASSERT_TRUE(StartFresh(game, 11));
  EXPECT_TRUE(Data::isTutorial);
  EXPECT_EQ(Data::idTypeGame, TypeOfGame::GAME_88);
  EXPECT_EQ(Data::countHelp, 0);

  struct Step {
    int i, j;       // the step's cell
    int piece;      // the piece its board offers
    int refuseI, refuseJ;  // a cell where the piece would fit, refused
  };
  const std::vector<Step> steps = {{3, 2, 1, 0, 0}, {5, 4, 5, 0, 0}, {4, 3, 8, 0, 0}, {4, 3, 9, 0, 5}};
  for (size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE("step " + std::to_string(k));
    const Step& s = steps[k];
    game.Seconds(0.6f);  // the tray has slid in
    ASSERT_EQ(Data::countHelp, static_cast<int>(k));
    ASSERT_NE(Offered(game), nullptr);
    EXPECT_EQ(Offered(game)->id, s.piece);
    EXPECT_TRUE(HandShown());
    EXPECT_FALSE(TextShown().has_value());
    EXPECT_FALSE(OverlayShown());
    const auto file = Board("Help/help_start_" + std::to_string(k));
    ASSERT_TRUE(file);
    EXPECT_EQ(Game::Filled(), static_cast<int>(file->cells.size()));
    game.Shot("tutorial-classic-" + std::to_string(k));

    ExpectRefused(s.refuseI, s.refuseJ, [] { return Data::countHelp; });
    // Picking the piece up hides the hand.
    game.Down(Game::Screen(Offered(game)->trans[0]->Position()));
    EXPECT_FALSE(HandShown());
    game.Up(Game::Screen(Offered(game)->trans[0]->Position()));
    game.Seconds(0.5f);

    game.Drag(1, s.i, s.j, 0.5f);
    EXPECT_EQ(Data::countHelp, static_cast<int>(k) + 1);
    EXPECT_TRUE(M().blocks.empty());
    // Every board is laid out so that its drop clears all of it; no points are scored.
    EXPECT_EQ(Game::Filled(), 0);
    EXPECT_EQ(M().score, 0);
    EXPECT_TRUE(Data::isTutorial);
    game.Seconds(0.7f);  // the next board (or the player's game) a second after the drop
  }

  // Step 4, on a fresh deal: the hand taps at the pause button under the overlay.
  game.Seconds(0.6f);
  ASSERT_EQ(Data::countHelp, 4);
  ASSERT_EQ(M().blocks.size(), 3u);
  EXPECT_TRUE(HandShown());
  EXPECT_TRUE(OverlayShown());
  const float top = eng::E().camera.ScreenToWorldPoint({0.f, 0.f}).y;
  EXPECT_NEAR(M().blackGuild->Position().y, top, 1e-4f);
  EXPECT_GT(M().blackGuild->localScale.x, 0.f);
  game.Shot("tutorial-classic-4");
  // Touching a piece does nothing: it is not picked up and does not move.
  Block* piece = game.Piece(0);
  ASSERT_NE(piece, nullptr);
  const eng::Vec3 rest = piece->gameObject->Position();
  game.DragPath(Game::Screen(piece->trans[0]->Position()), Game::Screen({0.f, 1.f, 0.f}), 0.5f);
  EXPECT_EQ(M().blocks.size(), 3u);
  EXPECT_NEAR(piece->gameObject->Position().x, rest.x, 1e-4f);
  EXPECT_NEAR(piece->gameObject->Position().y, rest.y, 1e-4f);
  EXPECT_TRUE(HandShown());
  // A tap on empty space and the back key do nothing either.
  game.Tap(Nothing());
  game.Back();
  game.Seconds(0.2f);
  EXPECT_EQ(Data::countHelp, 4);
  EXPECT_FALSE(Data::isPauseGame);

  // The pause button: step 5, the hand hidden until the menu has opened, then at the menu
  // button with the overlay mirrored.
  game.Tap(ScreenOf(M().buttonPause.get()));
  EXPECT_EQ(Data::countHelp, 5);
  EXPECT_TRUE(Data::isPauseGame);
  EXPECT_FALSE(HandShown());
  game.Seconds(1.2f);
  EXPECT_EQ(Data::idPopup, 1);
  EXPECT_TRUE(HandShown());
  EXPECT_TRUE(OverlayShown());
  EXPECT_FLOAT_EQ(M().blackGuild->localScale.x, -7.01f);
  EXPECT_FLOAT_EQ(M().blackGuild->localScale.y, 9.f);
  game.Shot("tutorial-classic-5");
  // The panel's other buttons and the back key are inactive.
  GamePlayUI* hud = GamePlayUI::instance.get();
  ASSERT_NE(hud, nullptr);
  const int sound = Data::isSound;
  game.Tap(ScreenOf(hud->btMusic.get()));
  game.Tap(ScreenOf(hud->btReplay.get()));
  game.Back();
  game.Seconds(0.3f);
  EXPECT_EQ(Data::isSound, sound);
  EXPECT_TRUE(Data::isPauseGame);
  EXPECT_EQ(Data::countHelp, 5);
  EXPECT_EQ(StoredInt(Data::KEY_HELP), 0) << "no intermediate value is stored";

  // The menu button ends the tutorial and leaves for the menu.
  game.Tap(ScreenOf(hud->btMenu.get()));
  EXPECT_EQ(Data::countHelp, Data::COUNT_HELP_DONE);
  EXPECT_FALSE(Data::isTutorial);
  EXPECT_FALSE(HandShown());
  EXPECT_EQ(StoredInt(Data::KEY_HELP), 6);
  EXPECT_NE(game.SettingsText().find(Data::KEY_HELP), std::string::npos);
  for (int k = 0; k < 300 && eng::E().scenes.ActiveName() != "Menu"; ++k) game.Frames(1);
  EXPECT_EQ(eng::E().scenes.ActiveName(), "Menu");

  // The next start plays the last mode, with no tutorial of Classic 8X8 again.
  const std::string dir = game.dir;
  game.Stop();
  Game next(dir);
  ASSERT_TRUE(StartFresh(next, 8));
  EXPECT_FALSE(Data::isTutorial);
  EXPECT_EQ(Data::countHelp, 6);
  EXPECT_FALSE(HandShown());
  EXPECT_EQ(M().blocks.size(), 3u);
}

TEST_F(TutorialTest, AFirstTutorialLeftHalfWayStartsAgainFromItsFirstBoard) {
  ASSERT_TRUE(StartFresh(game, 8));
  game.Seconds(0.6f);
  game.Drag(1, 3, 2, 1.6f);
  ASSERT_EQ(Data::countHelp, 1);
  const std::string dir = game.dir;
  game.Stop();  // the window closed: the game is paused and saves what it must
  Game next(dir);
  ASSERT_TRUE(StartFresh(next, 12));
  next.Seconds(0.6f);
  EXPECT_EQ(Data::idTypeGame, TypeOfGame::GAME_88);
  EXPECT_EQ(Data::countHelp, 0);
  ASSERT_NE(Offered(next), nullptr);
  EXPECT_EQ(Offered(next)->id, 1);
  EXPECT_EQ(Game::Filled(), 6);
  next.Stop();
}

// ---- Game Time

TEST_F(TutorialTest, GameTimeTeachesTheClockAndItsItemsThenPlaysOnWithTheTutorialCells) {
  FirstTutorialDone(game.dir);
  ASSERT_TRUE(StartFresh(game, 9));
  EXPECT_TRUE(Data::isTutorial);
  EXPECT_EQ(Data::countHelpTime, 0);
  EXPECT_EQ(TextShown(), "You only have 120 SECONDS to play");
  EXPECT_NEAR(TextAt().x, 0.f, 1e-4f);
  EXPECT_NEAR(TextAt().y, -4.f, 1e-4f);
  EXPECT_TRUE(HandShown());
  EXPECT_TRUE(M().blocks.empty());
  TimeCount* clock = TimeCount::instance.get();
  ASSERT_NE(clock, nullptr);
  game.Seconds(3.f);
  EXPECT_FLOAT_EQ(clock->countTimeLeft, 120.f) << "the clock waits while the guide explains it";
  game.Shot("tutorial-time-0");

  game.Tap(Nothing());
  EXPECT_EQ(Data::countHelpTime, 1);
  EXPECT_EQ(TextShown(), "Collect CLOCK items to get bonus time \n before its counter reaches ZERO");
  EXPECT_NEAR(TextAt().y, -1.8f, 1e-4f);
  EXPECT_TRUE(HandShown());
  EXPECT_EQ(Cells::instance->cells[1][4]->Status(), CellStatus::BONUS_TIME);
  // Its piece waits outside the tray, and cannot be picked yet.
  ASSERT_EQ(M().blocks.size(), 1u);
  game.Seconds(0.6f);
  game.Shot("tutorial-time-1");
  game.Tap(Game::Screen(Offered(game)->trans[0]->Position()));
  EXPECT_FALSE(M().isBlockTouched);

  game.Tap(Nothing());
  EXPECT_EQ(Data::countHelpTime, 2);
  EXPECT_FALSE(TextShown().has_value());
  EXPECT_TRUE(HandShown());
  game.Seconds(0.6f);
  game.Shot("tutorial-time-2");
  // The clock runs again, and stops at 110 while the guide waits for the drop.
  game.Seconds(16.f);
  EXPECT_FLOAT_EQ(clock->countTimeLeft, 110.f);
  EXPECT_EQ(clock->txtTime->text, "110");
  EXPECT_FALSE(Data::isGameOver);

  ExpectRefused(6, 0, [] { return Data::countHelpTime; });
  game.Drag(1, 3, 2, 0.5f);
  EXPECT_EQ(Data::countHelpTime, 3);
  EXPECT_FALSE(Data::isTutorial);
  EXPECT_EQ(StoredInt(Data::KEY_HELP_TIME), 3);
  EXPECT_TRUE(M().blocks.empty());
  game.Seconds(1.f);
  // The normal game: a full tray, the tutorial's cells kept, and a full clock running.
  EXPECT_EQ(M().blocks.size(), 3u);
  EXPECT_EQ(Cells::instance->cells[1][4]->Status(), CellStatus::BONUS_TIME);
  EXPECT_FALSE(HandShown());
  game.Seconds(3.f);
  EXPECT_TRUE(clock->IsTicking());
  EXPECT_LT(clock->countTimeLeft, 120.f);
}

// ---- Bomb Mode

TEST_F(TutorialTest, BombModeShowsTheBombThenAcceptsItsDropAtOneCellOnly) {
  FirstTutorialDone(game.dir);
  ASSERT_TRUE(StartFresh(game, 11));
  game.Seconds(0.6f);
  EXPECT_EQ(Data::countHelpBomb, 0);
  EXPECT_EQ(TextShown(), "Destroy the BOMB before \n its counter reaches ZERO");
  EXPECT_EQ(Cells::instance->cells[2][3]->Status(), CellStatus::BOMB);
  EXPECT_TRUE(HandShown());
  game.Shot("tutorial-bomb-0");
  // Pieces cannot be picked before the tap.
  ExpectRefused(5, 4, [] { return Data::countHelpBomb; });

  game.Tap(Nothing());
  EXPECT_EQ(Data::countHelpBomb, 1);
  EXPECT_FALSE(TextShown().has_value());
  game.Shot("tutorial-bomb-1");
  ExpectRefused(0, 6, [] { return Data::countHelpBomb; });
  game.Drag(1, 5, 4, 0.5f);
  EXPECT_EQ(Data::countHelpBomb, 2);
  EXPECT_FALSE(Data::isTutorial);
  EXPECT_EQ(StoredInt(Data::KEY_HELP_BOMB), 2);
  // The drop completes both columns: the bomb is gone with them.
  EXPECT_EQ(Game::Filled(), 0);
  game.Seconds(1.f);
  EXPECT_EQ(M().blocks.size(), 3u);
  EXPECT_FALSE(Data::isGameOver);
}

TEST_F(TutorialTest, ABombTutorialKilledOrClosedHalfWayRestartsFromItsFirstBoard) {
  FirstTutorialDone(game.dir);
  const auto file = Board("HelpBomb/help_start_0");
  ASSERT_TRUE(file);
  const int boardCells = static_cast<int>(file->cells.size());
  for (const bool killed : {true, false}) {
    SCOPED_TRACE(killed ? "killed" : "closed");
    Game g(game.dir);
    ASSERT_TRUE(StartFresh(g, 11));
    ASSERT_EQ(Game::Filled(), boardCells);
    g.Tap(Nothing());
    ASSERT_EQ(Data::countHelpBomb, 1);
    if (killed)
      g.booted = false;  // no pause, no shutdown: the process is gone
    else
      g.Stop();
    Game again(game.dir);
    ASSERT_TRUE(StartFresh(again, 11));
    EXPECT_TRUE(Data::isTutorial);
    EXPECT_EQ(Data::countHelpBomb, 0);
    EXPECT_EQ(TextShown(), "Destroy the BOMB before \n its counter reaches ZERO");
    // The first board once, not on top of a stored copy of itself.
    EXPECT_EQ(Game::Filled(), boardCells);
    EXPECT_EQ(SettingsStore::GetString(Data::KEY_GAME_DATA, ""), "");
    if (!killed) {
      // Played to its end, the tutorial gives way to a fresh game.
      again.Tap(Nothing());
      again.Seconds(0.6f);
      again.Drag(1, 5, 4, 1.5f);
      EXPECT_FALSE(Data::isTutorial);
      EXPECT_EQ(Game::Filled(), 0);
      EXPECT_EQ(M().blocks.size(), 3u);
    }
    again.Stop();
  }
}

// A tap on nothing while the scene is still opening (before the first step is shown) does not
// skip that step: its board is still read, and Game Time's board not read before its cells exist.
TEST_F(TutorialTest, ATapBeforeTheFirstStepIsShownIsNoAnswerToIt) {
  struct Case {
    int mode;
    int* counter;
    const char* text;
  };
  const std::vector<Case> cases = {
      {9, &Data::countHelpTime, "You only have 120 SECONDS to play"},
      {11, &Data::countHelpBomb, "Destroy the BOMB before \n its counter reaches ZERO"},
      {12, &Data::countHelpRotate, "Collect ROTATE items to \n fill ROTATE button"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    Game g;
    FirstTutorialDone(g.dir);
    ASSERT_TRUE(g.Boot(c.mode, 1, false));
    for (int k = 0; k < 600 && eng::E().scenes.ActiveName() != "GamePlay"; ++k) g.Frames(1);
    g.Frames(2);
    ASSERT_TRUE(Data::isTutorial);
    g.Tap(Game::Screen({-2.6f, 3.9f, 0.f}));
    g.Seconds(2.5f);
    EXPECT_EQ(*c.counter, 0);
    EXPECT_EQ(TextShown(), c.text);
    EXPECT_TRUE(HandShown());
    if (c.mode != 9) {
      EXPECT_EQ(M().blocks.size(), 1u);
    }
    g.Stop();
  }
}

// ---- Rotate Mode

TEST_F(TutorialTest, RotateModeFillsTheButtonArmsItTurnsAPieceAndDropsItTurned) {
  FirstTutorialDone(game.dir);
  ASSERT_TRUE(StartFresh(game, 12));
  game.Seconds(0.6f);
  EXPECT_EQ(Data::countHelpRotate, 0);
  EXPECT_EQ(TextShown(), "Collect ROTATE items to \n fill ROTATE button");
  ASSERT_NE(Offered(game), nullptr);
  EXPECT_FALSE(Offered(game)->isVisible) << "every piece is dimmed while the items are explained";
  game.Shot("tutorial-rotate-0");
  ExpectRefused(4, 3, [] { return Data::countHelpRotate; });

  game.Tap(Nothing());
  EXPECT_EQ(Data::countHelpRotate, 1);
  EXPECT_FALSE(TextShown().has_value());
  EXPECT_TRUE(Offered(game)->isVisible);
  game.Shot("tutorial-rotate-1");
  ExpectRefused(0, 5, [] { return Data::countHelpRotate; });
  game.Drag(1, 4, 3, 0.3f);
  EXPECT_EQ(Data::countHelpRotate, 2);
  // Six stars were in the cleared column: the button's load fills, a charge is earned, and
  // the hand moves to the button.
  ButtonRotate* button = ButtonRotate::instance.get();
  ASSERT_NE(button, nullptr);
  for (int k = 0; k < 600 && Data::countHelpRotate == 2; ++k) game.Frames(1);
  EXPECT_EQ(Data::countHelpRotate, 3);
  EXPECT_EQ(Data::countRotate, 1);
  EXPECT_TRUE(HandShown());
  ASSERT_NE(Offered(game), nullptr);
  EXPECT_EQ(Offered(game)->id, 6);
  game.Shot("tutorial-rotate-3");
  // The piece cannot be picked while the button waits.
  game.Tap(Game::Screen(Offered(game)->trans[0]->Position()));
  EXPECT_FALSE(M().isBlockTouched);
  EXPECT_EQ(Data::countHelpRotate, 3);

  game.Tap(ScreenOf(button->gameObject));
  game.Seconds(0.3f);
  EXPECT_EQ(Data::countHelpRotate, 4);
  ASSERT_TRUE(Offered(game)->RotateMarkerShown());
  game.Shot("tutorial-rotate-4");
  // Drags are ignored at this step: the piece stays in the tray under the moving finger, and
  // the finger lifting is the tap that turns it.
  const eng::Vec3 rest = Offered(game)->gameObject->Position();
  const eng::Vec2 from = Game::Screen(Offered(game)->trans[0]->Position());
  game.Down(from);
  for (int k = 1; k <= 8; ++k) game.Move({from.x, from.y - 40.f * k});
  EXPECT_NEAR(Offered(game)->gameObject->Position().y, rest.y, 1e-3f);
  EXPECT_EQ(Data::countHelpRotate, 4);
  game.Up({from.x, from.y - 320.f});
  game.Seconds(0.6f);
  EXPECT_EQ(Data::countHelpRotate, 5);
  EXPECT_FLOAT_EQ(Offered(game)->zRotation, 90.f);
  EXPECT_TRUE(HandShown());
  game.Shot("tutorial-rotate-5");
  game.Drag(1, 2, 4, 0.5f);
  EXPECT_EQ(Data::countHelpRotate, 6);
  EXPECT_FALSE(Data::isTutorial);
  EXPECT_EQ(StoredInt(Data::KEY_HELP_ROTATE), 6);
  game.Seconds(1.f);
  EXPECT_EQ(M().blocks.size(), 3u);
  EXPECT_FALSE(Data::isGameOver);
}

// ---- Block Sudoku

TEST_F(TutorialTest, BlockSudokuTeachesRowColumnAndSquareHidingEachTextAtItsDrop) {
  FirstTutorialDone(game.dir);
  ASSERT_TRUE(StartFresh(game, 13));
  struct Step {
    int i, j;
    std::optional<std::string> text;
    float textX, textY;
  };
  const std::vector<Step> steps = {{4, 3, "Make row to clear line", 0.f, 2.34f},
                                   {3, 4, "Make column \n to clear line", -1.73f, 2.f},
                                   {4, 3, "Make square to clear area", 0.f, 3.f},
                                   {4, 3, std::nullopt, 0.f, 0.f}};
  for (size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE("step " + std::to_string(k));
    const Step& s = steps[k];
    game.Seconds(0.6f);
    ASSERT_EQ(Data::countHelpSudoku, static_cast<int>(k));
    EXPECT_EQ(TextShown(), s.text);
    if (s.text) {
      EXPECT_NEAR(TextAt().x, s.textX, 1e-4f);
      EXPECT_NEAR(TextAt().y, s.textY, 1e-4f);
    }
    EXPECT_TRUE(HandShown());
    game.Shot("tutorial-sudoku-" + std::to_string(k));
    ExpectRefused(7, 0, [] { return Data::countHelpSudoku; });
    EXPECT_EQ(TextShown(), s.text) << "a refused drop keeps the text";
    game.Drag(1, s.i, s.j, 0.1f);
    // The text goes at the drop; the next one comes a second later with the next board.
    EXPECT_FALSE(TextShown().has_value());
    EXPECT_EQ(Game::Filled(), 0);
    if (k + 1 < steps.size()) {
      EXPECT_EQ(Data::countHelpSudoku, static_cast<int>(k) + 1);
      game.Seconds(0.6f);
      EXPECT_FALSE(TextShown().has_value());
      EXPECT_TRUE(M().blocks.empty());
      game.Seconds(0.4f);
      EXPECT_EQ(TextShown(), steps[k + 1].text);
      EXPECT_EQ(M().blocks.size(), 1u);
    }
  }
  EXPECT_EQ(Data::countHelpSudoku, 4);
  EXPECT_FALSE(Data::isTutorial);
  EXPECT_EQ(StoredInt(Data::KEY_HELP_SUDOKU), 4);
  game.Seconds(1.2f);
  EXPECT_EQ(M().blocks.size(), 3u);
}

// ---- The prepared boards

// Each board loads, and the piece it offers fits at the step's cell (the one cell the step
// accepts) and completes at least one line (or 3x3 square) there. The rotate tutorial's second
// board offers its piece to be dropped after one turn.
TEST(TutorialBoards, EachBoardLoadsAndItsPieceFitsAndClearsAtItsStepsCell) {
  struct Case {
    std::string path;
    TypeOfGame mode;
    int* counter;
    int step;  // the step at which the piece is dropped
    int turns;
  };
  const std::vector<Case> cases = {
      {"Help/help_start_0", TypeOfGame::GAME_88, &Data::countHelp, 0, 0},
      {"Help/help_start_1", TypeOfGame::GAME_88, &Data::countHelp, 1, 0},
      {"Help/help_start_2", TypeOfGame::GAME_88, &Data::countHelp, 2, 0},
      {"Help/help_start_3", TypeOfGame::GAME_88, &Data::countHelp, 3, 0},
      {"HelpTime/help_start_1", TypeOfGame::GAME_TIME, &Data::countHelpTime, 2, 0},
      {"HelpBomb/help_start_0", TypeOfGame::GAME_BOMB, &Data::countHelpBomb, 1, 0},
      {"HelpRotate/help_start_0", TypeOfGame::GAME_ROTATE, &Data::countHelpRotate, 1, 0},
      {"HelpRotate/help_start_2", TypeOfGame::GAME_ROTATE, &Data::countHelpRotate, 5, 1},
      {"HelpSudoku/help_start_0", TypeOfGame::GAME_SUDOKU, &Data::countHelpSudoku, 0, 0},
      {"HelpSudoku/help_start_1", TypeOfGame::GAME_SUDOKU, &Data::countHelpSudoku, 1, 0},
      {"HelpSudoku/help_start_2", TypeOfGame::GAME_SUDOKU, &Data::countHelpSudoku, 2, 0},
      {"HelpSudoku/help_start_3", TypeOfGame::GAME_SUDOKU, &Data::countHelpSudoku, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Data::ResetAll();
    Data::idTypeGame = c.mode;
    Data::Init();
    Data::isTutorial = true;
    const int n = Data::MATRIX_N;
    std::string text;
    ASSERT_TRUE(plat::files::ReadFile(std::string(PLORVANE_RES_DIR) + "/" + c.path + ".json", text));
    std::string why;
    const auto data = FromJson(text, &why);
    ASSERT_TRUE(data) << why;
    ASSERT_EQ(data->blocks.size(), 1u);
    const BlockData& piece = data->blocks[0];
    EXPECT_EQ(piece.idPosInBot, 1);
    EXPECT_EQ(piece.idParentStar, -1);
    const bool sudoku = c.mode == TypeOfGame::GAME_SUDOKU;
    EXPECT_EQ(piece.id >= 14, sudoku) << "the piece belongs to the mode's catalogue";

    std::vector<std::vector<int>> grid(static_cast<size_t>(n), std::vector<int>(static_cast<size_t>(n), 0));
    for (const CellData& cell : data->cells) {
      ASSERT_TRUE(cell.i >= 0 && cell.i < n && cell.j >= 0 && cell.j < n);
      EXPECT_EQ(grid[static_cast<size_t>(cell.i)][static_cast<size_t>(cell.j)], 0) << "a cell listed twice";
      EXPECT_TRUE(cell.status == 1 || (cell.status == 2 && c.mode == TypeOfGame::GAME_ROTATE) ||
                  (cell.status == 3 && c.mode == TypeOfGame::GAME_BOMB) ||
                  (cell.status == 5 && c.mode == TypeOfGame::GAME_TIME));
      grid[static_cast<size_t>(cell.i)][static_cast<size_t>(cell.j)] = 1;
    }

    // The step's one accepted cell.
    *c.counter = c.step;
    std::vector<std::pair<int, int>> accepted;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        if (tutorial::AcceptsDropAt(i, j)) accepted.emplace_back(i, j);
    ASSERT_EQ(accepted.size(), 1u);
    const auto [ai, aj] = accepted[0];

    // The piece's squares as (row, column) from its anchor, turned a quarter anticlockwise
    // per turn as the screen shows it.
    const auto& shape = content::pieces::Shape(piece.id);
    for (const auto& sq : shape) {
      int dc = sq.first - shape[0].first, dr = sq.second - shape[0].second;
      for (int t = 0; t < c.turns; ++t) {
        const int nc = -dr, nr = dc;
        dc = nc;
        dr = nr;
      }
      const int i = ai + dr, j = aj + dc;
      ASSERT_TRUE(i >= 0 && i < n && j >= 0 && j < n) << "square off the board";
      EXPECT_EQ(grid[static_cast<size_t>(i)][static_cast<size_t>(j)], 0) << "square on a filled cell";
      grid[static_cast<size_t>(i)][static_cast<size_t>(j)] = 2;
    }
    int lines = 0;
    for (int i = 0; i < n; ++i) {
      bool row = true, col = true;
      for (int j = 0; j < n; ++j) {
        row = row && grid[static_cast<size_t>(i)][static_cast<size_t>(j)] != 0;
        col = col && grid[static_cast<size_t>(j)][static_cast<size_t>(i)] != 0;
      }
      lines += row + col;
    }
    if (sudoku)
      for (int a = 0; a < n; a += 3)
        for (int b = 0; b < n; b += 3) {
          bool full = true;
          for (int u = 0; u < 3; ++u)
            for (int v = 0; v < 3; ++v) full = full && grid[static_cast<size_t>(a + u)][static_cast<size_t>(b + v)] != 0;
          lines += full;
        }
    EXPECT_GE(lines, 1) << "the drop completes nothing";
  }
  Data::ResetAll();
}

}  // namespace
