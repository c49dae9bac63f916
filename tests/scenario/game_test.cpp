// Whole moves through the real play scene: touches on the tray, drops, clears, scores, the
// continue check, the end of a game and the saved game across runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <utility>

#include "board/pools.h"
#include "content/art.h"
#include "content/kept.h"
#include "content/preload.h"
#include "services/my_resources.h"
#include "play/game_data.h"
#include "screens/game_play_ui.h"
#include "screens/loading.h"
#include "support/scenario.h"
#include "support/sound_calls.h"

namespace {

using scenario::Game;

// Replaces the tray with the given piece ids in slots 0, 1, 2 and slides them in.
void SetTray(const std::vector<int>& ids) {
  Manager* m = Manager::instance.get();
  m->ResetBlock();
  for (size_t s = 0; s < ids.size(); ++s) m->blocks.emplace_back(m->CreateBlock(ids[s], static_cast<int>(s), 0, false));
  m->BlocksIn();
}

bool Played(const std::string& name) {
  for (auto& [n, v] : SoundCalls::All())
    if (n == name) return true;
  return false;
}

constexpr int kSingle = 0, kLine3 = 4, kSudokuSingle = 14;

class GameTest : public ::testing::Test {
 protected:
  void TearDown() override { game.Stop(); }
  Game game;
};

TEST_F(GameTest, ADropThatCompletesARowAndAColumnClearsFifteenCellsFor216) {
  ASSERT_TRUE(game.Start(8));
  Game::SetBoard({
      ".......#", ".......#", ".......#", ".......#", ".......#", ".......#", ".......#", "#######.",
  });
  SetTray({kSingle, kLine3, kLine3});
  game.Seconds(0.6f);
  SoundCalls::Reset();
  game.Drag(0, 0, 7);
  EXPECT_EQ(Game::Filled(), 0);
  EXPECT_EQ(Manager::instance->score, 1 + 216);
  EXPECT_TRUE(Played("dropblock"));
  EXPECT_TRUE(Played("sound_good"));
  EXPECT_GE(SoundCalls::Count("erase"), 1);
  EXPECT_EQ(Manager::instance->blocks.size(), 2u);  // classic modes refill only when empty
  game.Seconds(2.1f);
  EXPECT_EQ(GamePlayUI::instance->Score(), 217);  // the label has rolled to the total
}

TEST_F(GameTest, BlockSudokuScoresASquareAndARowTogether) {
  ASSERT_TRUE(game.Start(13));
  ASSERT_EQ(Data::MATRIX_N, 9);
  // Row 0 and the bottom-left square, each missing only (0, 0).
  Game::SetBoard({"", "", "", "", "", "", "###......", "###......", ".########"});
  SetTray({kSudokuSingle, kSudokuSingle + 3, kSudokuSingle + 3});
  game.Seconds(0.6f);
  SoundCalls::Reset();
  game.Drag(0, 0, 0);
  EXPECT_EQ(Manager::instance->score, 1 + 216);
  EXPECT_EQ(Game::Filled(), 0);  // the square's cells above row 0 went with the square
  EXPECT_TRUE(Played("sound_good"));
}

TEST_F(GameTest, ARefusedDropFliesBackAndChangesNothing) {
  ASSERT_TRUE(game.Start(8));
  Game::SetBoard({"########", "########", "########", "########", "", "", "", ""});
  SetTray({kLine3, kSingle, kSingle});
  game.Seconds(0.6f);
  const float slotX = Manager::SlotX(0);
  SoundCalls::Reset();
  game.Drag(0, 6, 2);  // onto the filled top half
  EXPECT_TRUE(Played("move_bad"));
  EXPECT_FALSE(Played("dropblock"));
  EXPECT_EQ(Game::Filled(), 32);
  EXPECT_EQ(Manager::instance->score, 0);
  ASSERT_NE(game.Piece(0), nullptr);
  EXPECT_NEAR(game.Piece(0)->gameObject->Position().x, slotX, 1e-3);
  EXPECT_EQ(Manager::instance->blocks.size(), 3u);
}

TEST_F(GameTest, GameTimeRefillsOneByOneAndClosesUpToTheLeft) {
  ASSERT_TRUE(game.Start(9));
  SetTray({kSingle, kLine3, 2});
  game.Seconds(0.6f);
  Block* left = game.Piece(0);
  Block* right = game.Piece(2);
  game.Drag(1, 3, 3);
  ASSERT_EQ(Manager::instance->blocks.size(), 3u);
  EXPECT_EQ(game.Piece(0), left);
  EXPECT_EQ(game.Piece(1), right);  // the right piece moved into the middle slot
  ASSERT_NE(game.Piece(2), nullptr);
  EXPECT_NE(game.Piece(2), left);
  EXPECT_NE(game.Piece(2), right);
  EXPECT_NEAR(right->gameObject->Position().x, Manager::SlotX(1), 1e-3);
}

TEST_F(GameTest, TheContinueCheckDimsPiecesThatFitNowhereAndHintsTheOnlyMove) {
  ASSERT_TRUE(game.Start(8));
  Game::SetBoard({"########", "########", "########", "####.###", "########", "########", "########", "#######."});
  SetTray({kSingle, kLine3, kLine3});
  Manager::instance->CheckAbilitiContinue();
  game.Frames(1);
  Block* single = game.Piece(0);
  Block* line = game.Piece(1);
  EXPECT_TRUE(single->isVisible);
  EXPECT_FALSE(line->isVisible);
  EXPECT_EQ(line->sprsBlockFront[0]->color, eng::Color::Bytes(120, 120, 120));
  EXPECT_EQ(single->sprsBlockFront[0]->color, eng::Color::Bytes(255, 255, 255));
  // The single fits in two places: no hint. Fill one and the other is hinted.
  EXPECT_TRUE(Cells::instance->listUnique.empty());
  Cells::instance->SetActiveCell(true, 0, CellStatus::VISIBLE, 0, 7);
  Manager::instance->CheckAbilitiContinue();
  ASSERT_EQ(Cells::instance->listUnique.size(), 1u);
  const eng::Vec3 at = Cells::instance->listUnique[0]->Position();
  EXPECT_NEAR(at.x, Data::MatrixToPos(4, 4).x, 1e-4);
  EXPECT_NEAR(at.y, Data::MatrixToPos(4, 4).y, 1e-4);
}

TEST_F(GameTest, ABlockedBoardAtScoreZeroDealsANewTrayInsteadOfEnding) {
  ASSERT_TRUE(game.Start(8));
  Game::SetBoard({"########", "########", "########", "########", "########", "########", "########", "########"});
  SetTray({kLine3, kLine3, kLine3});
  Manager::instance->CheckAbilitiContinue();
  EXPECT_FALSE(Data::isGameOver);
  // Three pieces, one in each slot, never two in one.
  game.Seconds(0.6f);
  ASSERT_EQ(Manager::instance->blocks.size(), 3u);
  for (int slot = 0; slot < 3; ++slot) {
    int here = 0;
    for (auto& b : Manager::instance->blocks) here += b->idPosInBot == slot;
    EXPECT_EQ(here, 1) << "slot " << slot;
    ASSERT_NE(game.Piece(slot), nullptr);
    EXPECT_NEAR(game.Piece(slot)->gameObject->Position().x, Manager::SlotX(slot), 1e-4f);
  }
}

TEST_F(GameTest, ABlockedBoardWithPointsEndsTheGameAndKeepsTheBest) {
  ASSERT_TRUE(game.Start(8));
  SetTray({kSingle, kLine3, kLine3});
  game.Seconds(0.6f);
  game.Drag(0, 7, 0);
  ASSERT_EQ(Manager::instance->score, 1);
  Manager::instance->SaveGameData();
  ASSERT_NE(game.SettingsText().find("Zumbar2KtData0808"), std::string::npos);
  Game::SetBoard({"########", "########", "########", "########", "########", "########", "########", "#######."});
  SoundCalls::Reset();
  Manager::instance->CheckAbilitiContinue();  // the lines fit nowhere: no video, so the game ends
  EXPECT_TRUE(Data::isGameOver);
  EXPECT_TRUE(Played("over"));
  const std::string text = game.SettingsText();
  EXPECT_NE(text.find("Zumbar2KtBest0808 : 1 : System.Int32"), std::string::npos) << text;
  EXPECT_EQ(text.find("Zumbar2KtData0808"), std::string::npos) << text;  // the finished game is gone
  game.Seconds(3.0f);
}

TEST_F(GameTest, PausingSavesTheGameAndTheNextRunRestoresIt) {
  ASSERT_TRUE(game.Start(8, 11));
  SetTray({kLine3, kSingle, kLine3});
  game.Seconds(0.6f);
  game.Drag(0, 2, 2);
  const int score = Manager::instance->score;
  ASSERT_EQ(score, 3);
  const GameData before = Manager::instance->MakeGameData();
  game.Pause();
  const std::string text = game.SettingsText();
  // The stored text is the record's JSON, escaped into the settings file.
  std::string json = ToJson(before), escaped;
  for (char c : json) {
    if (c == '\\' || c == ';' || c == ':') escaped += '\\';
    escaped += c;
  }
  EXPECT_NE(text.find("Zumbar2KtData0808 : " + escaped + " : System.String"), std::string::npos) << text;
  const std::string board = [] {
    std::string b;
    for (int i = 0; i < Data::MATRIX_N; ++i)
      for (int j = 0; j < Data::MATRIX_N; ++j) b += Cells::instance->IsActiveCell(i, j) ? '#' : '.';
    return b;
  }();
  game.Stop();

  Game next(game.dir);
  ASSERT_TRUE(next.Start(8, 99));
  EXPECT_EQ(Manager::instance->score, score);
  std::string again;
  for (int i = 0; i < Data::MATRIX_N; ++i)
    for (int j = 0; j < Data::MATRIX_N; ++j) again += Cells::instance->IsActiveCell(i, j) ? '#' : '.';
  EXPECT_EQ(again, board);
  const GameData after = Manager::instance->MakeGameData();
  EXPECT_EQ(after.blocks.size(), before.blocks.size());
  for (size_t k = 0; k < std::min(after.blocks.size(), before.blocks.size()); ++k)
    EXPECT_EQ(after.blocks[k].id, before.blocks[k].id) << k;
  next.Stop();
}

TEST_F(GameTest, ACorruptSnapshotIsRejectedWithoutLosingTheBestScore) {
  ASSERT_TRUE(plat::files::WriteFileAtomic(
      game.dir + "/settings.dat",
      "Zumbar2KtBest0808 : 500 : System.Int32 ; Zumbar2KtData0808 : {\"score\"\\: 12, broken : System.String", nullptr));
  ASSERT_TRUE(game.Start(8));
  EXPECT_EQ(Manager::instance->score, 0);
  EXPECT_EQ(Manager::instance->blocks.size(), 3u);  // a fresh deal
  EXPECT_EQ(Game::Filled(), 0);
  ASSERT_FALSE(game.host->log.empty());
  bool named = false;
  for (auto& line : game.host->log) named |= line.find("aved game") != std::string::npos && line.find("not restored") != std::string::npos;
  EXPECT_TRUE(named) << game.host->log.front();
  game.Pause();
  EXPECT_NE(game.SettingsText().find("Zumbar2KtBest0808 : 500 : System.Int32"), std::string::npos);
}

// Only a piece the finger has carried onto the board is dropped there. However the finger goes
// down and up on a tray piece without dragging it, the piece flies back and the board is as it was.
TEST_F(GameTest, TouchesThatNeverDragAPieceOntoTheBoardPlaceNothing) {
  using Play = std::function<void(Game&, eng::Vec2 piece, eng::Vec2 board)>;
  const std::vector<std::pair<const char*, Play>> gestures = {
      {"a three-frame tap", [](Game& g, eng::Vec2 p, eng::Vec2) { g.Down(p), g.Frames(1), g.Up(p); }},
      {"a ten-frame still press", [](Game& g, eng::Vec2 p, eng::Vec2) { g.Down(p), g.Frames(8), g.Up(p); }},
      {"a short press with a small move",
       [](Game& g, eng::Vec2 p, eng::Vec2) { g.Down(p), g.Move({p.x + 6, p.y - 4}), g.Up({p.x + 6, p.y - 4}); }},
      {"a two-frame flick across the board", [](Game& g, eng::Vec2 p, eng::Vec2 b) { g.Down(p), g.Up(b); }},
      {"a flick with one move", [](Game& g, eng::Vec2 p, eng::Vec2 b) { g.Down(p), g.Move(b), g.Up(b); }},
  };
  ASSERT_TRUE(game.Start(8));
  SetTray({kSingle, kSingle, kSingle});
  game.Seconds(0.6f);
  for (const auto& [name, play] : gestures) {
    SCOPED_TRACE(name);
    Block* piece = game.Piece(1);
    ASSERT_NE(piece, nullptr);
    const eng::Vec3 rest = piece->gameObject->Position();
    play(game, Game::Screen(piece->trans[0]->Position()), Game::FingerFor(*piece, 4, 4));
    game.Seconds(0.5f);
    EXPECT_EQ(Game::Filled(), 0);
    EXPECT_EQ(Manager::instance->score, 0);
    ASSERT_EQ(game.Piece(1), piece) << "the piece is still in the tray";
    EXPECT_NEAR(piece->gameObject->Position().x, rest.x, 1e-4f);
    EXPECT_NEAR(piece->gameObject->Position().y, rest.y, 1e-4f);
  }

  // A real drag still lands exactly where its preview showed.
  Block* piece = game.Piece(1);
  const eng::Vec2 from = Game::Screen(piece->trans[0]->Position());
  const eng::Vec2 to = Game::FingerFor(*piece, 4, 4);
  game.Down(from);
  game.Frames(8);
  for (int k = 1; k <= 6; ++k) game.Move({from.x + (to.x - from.x) * k / 6.f, from.y + (to.y - from.y) * k / 6.f});
  std::set<std::pair<int, int>> previewed;
  for (const eng::ObjRef& s : PoolsCellShadown::instance->pooledObjectsSuggest) {
    const BPoint c = Data::PosToMatrix(s->Position());
    previewed.emplace(c.x, c.y);
  }
  EXPECT_EQ(previewed, (std::set<std::pair<int, int>>{{4, 4}}));
  game.Up(to);
  game.Seconds(0.5f);
  EXPECT_EQ(Game::Filled(), 1);
  EXPECT_TRUE(Cells::instance->IsActiveCell(4, 4));
}

}  // namespace

namespace {

// A game nobody touches draws nothing new once its opening has played: the frames go on (the
// clock, the timers) but the screen is not drawn again until something on it changes.
TEST(StillScreen, AStillGameIsNotDrawnAgainUntilSomethingMoves) {
  Game game;
  ASSERT_TRUE(game.Start(8));
  game.Seconds(3.f);  // the opening, the title and the tray's slide are over
  const int64_t before = game.host->presents;
  game.Seconds(2.f);
  EXPECT_EQ(game.host->presents, before) << "frames drawn while nothing moved";
  // A touch that picks a piece up changes the picture, and it is drawn.
  Block* piece = game.Piece(0);
  ASSERT_NE(piece, nullptr);
  game.Down(Game::Screen(piece->trans[0]->Position()));
  game.Frames(3);
  EXPECT_GT(game.host->presents, before);
  game.Stop();
}

// Where the cache folder outlives the run, a game holds only the board of its own size; the
// others, drawn by the start-up work into the folder, come back from there pixel for pixel as
// drawn, and the next start shows them from there too. Without such a folder they are the same.
TEST_F(GameTest, OnlyTheBoardOfTheGamesSizeIsHeldAndTheOthersComeBackFromTheCache) {
  struct Board {
    int side;
    float spacing;
  };
  const Board boards[] = {{8, 0.83f}, {9, 0.73f}, {10, 0.66f}};
  for (bool outlives : {true, false}) {
    Game g;
    g.cacheOutlivesRun = outlives;
    ASSERT_TRUE(g.Start(8));
    MyResources* r = MyResources::instance.get();
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->board88, nullptr);
    EXPECT_EQ(Manager::instance->sprBGBoardGame->picture, r->board88);
    // The scene is given only its own board; the others it asks for.
    EXPECT_EQ(r->board99, nullptr);
    EXPECT_EQ(r->board1010, nullptr);
    for (const Board& b : boards) {
      const eng::TexturePtr shown = r->Board(b.side);
      const eng::TexturePtr drawn = content::art::Board(b.side, b.spacing, 0.2f, 128);
      ASSERT_NE(shown, nullptr) << b.side;
      EXPECT_EQ(shown->width, drawn->width) << b.side;
      EXPECT_TRUE(shown->rgba == drawn->rgba) << "board " << b.side << " differs from one drawn anew";
      EXPECT_EQ(plat::files::FileExists(g.dir + "/cache/board" + std::to_string(b.side) + ".picture"), outlives);
    }
    g.Stop();
    if (!outlives) continue;
    // The next start in Block Sudoku shows the 9x9 board kept by the first.
    Game next(g.dir);
    next.cacheOutlivesRun = true;
    ASSERT_TRUE(next.Start(13));
    const eng::TexturePtr shown = Manager::instance->sprBGBoardGame->picture;
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->rgba == content::art::Board(9, 0.73f, 0.2f, 128)->rgba);
    EXPECT_EQ(shown, MyResources::instance->board99);
    EXPECT_EQ(MyResources::instance->board1010, nullptr);
  }
}

// Where each file of the lasting cache folder is read back only once a run (the browser's,
// handed over from its storage), every board is held once made: asked for again, none is read
// or drawn anew, even with the folder emptied; each is as drawn, and kept for the next start.
TEST_F(GameTest, WhereTheCacheIsReadOnceEveryBoardIsHeldOnceMade) {
  struct Board {
    int side;
    float spacing;
  };
  const Board boards[] = {{8, 0.83f}, {9, 0.73f}, {10, 0.66f}};
  Game g;
  g.cacheOutlivesRun = true;
  g.cacheReadOnce = true;
  ASSERT_TRUE(g.Start(8));
  MyResources* r = MyResources::instance.get();
  ASSERT_NE(r, nullptr);
  content::preload::Finish();
  for (const Board& b : boards)
    EXPECT_TRUE(plat::files::FileExists(g.dir + "/cache/board" + std::to_string(b.side) + ".picture")) << b.side;
  std::filesystem::remove_all(g.dir + "/cache");
  const content::kept::Tally before = content::kept::Counts();
  for (const Board& b : boards) {
    const eng::TexturePtr shown = r->Board(b.side);
    ASSERT_NE(shown, nullptr) << b.side;
    EXPECT_EQ(shown, r->Board(b.side)) << b.side;
    EXPECT_TRUE(shown->rgba == content::art::Board(b.side, b.spacing, 0.2f, 128)->rgba) << "board " << b.side;
  }
  const content::kept::Tally after = content::kept::Counts();
  EXPECT_EQ(after.picturesRead, before.picturesRead) << "a board was read from the folder again";
  EXPECT_EQ(after.picturesDrawn, before.picturesDrawn) << "a board was drawn again";
  g.Stop();
}

// Where the start-up work runs in slices of the frames (the browser), each board is drawn a
// band of rows at a time: the boards a game shows come out as drawn in one pass, when the play
// scene is built with its board half drawn (the scene finishes it), and when a run ends with a
// board half drawn and the next run (same folder) finishes it.
TEST_F(GameTest, BoardsDrawnInBandsInTheFramesComeOutAsDrawnInOnePass) {
  struct Board {
    int side;
    float spacing;
  };
  const Board boards[] = {{8, 0.83f}, {9, 0.73f}, {10, 0.66f}};
  struct InFrames {
    InFrames() { content::preload::RunInFrames(true); }
    ~InFrames() { content::preload::RunInFrames(false); }
  } inFrames;
  auto sameAsOnePass = [](const eng::TexturePtr& shown, const Board& b) {
    const eng::TexturePtr drawn = content::art::Board(b.side, b.spacing, 0.2f, 128);
    ASSERT_NE(shown, nullptr) << b.side;
    EXPECT_EQ(shown->width, drawn->width) << b.side;
    EXPECT_EQ(shown->name, drawn->name) << b.side;
    EXPECT_TRUE(shown->rgba == drawn->rgba) << "board " << b.side << " differs from one drawn in one pass";
  };
  for (bool outlives : {true, false}) {
    for (bool sceneAsks : {true, false}) {
      SCOPED_TRACE(testing::Message() << (outlives ? "cache folder outlives the run" : "no lasting cache folder")
                                      << (sceneAsks ? ", the play scene asks half way" : ", the run ends half way"));
      Game first;
      first.cacheOutlivesRun = outlives;
      ASSERT_TRUE(first.Boot(8));
      // The first jobs are done and the first board is begun, not finished: its bands are
      // drawn into a picture nobody sees yet (nor is it kept).
      content::preload::WaitFor(0.11f);
      EXPECT_FALSE(plat::files::FileExists(first.dir + "/cache/board8.picture"));
      if (sceneAsks) {
        eng::E().scenes.LoadNow(LoadingController::NextScene());
        ASSERT_NE(MyResources::instance.get(), nullptr);
        sameAsOnePass(MyResources::instance->board88, boards[0]);
        EXPECT_EQ(plat::files::FileExists(first.dir + "/cache/board8.picture"), outlives);
        first.Stop();
        continue;
      }
      first.Stop();
      Game g(first.dir);
      g.cacheOutlivesRun = outlives;
      ASSERT_TRUE(g.Start(8));
      MyResources* r = MyResources::instance.get();
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(Manager::instance->sprBGBoardGame->picture, r->board88);
      for (const Board& b : boards) {
        sameAsOnePass(r->Board(b.side), b);
        EXPECT_EQ(plat::files::FileExists(g.dir + "/cache/board" + std::to_string(b.side) + ".picture"), outlives);
      }
      g.Stop();
    }
  }
}

}  // namespace
