// The saved game through the real store: what a pause writes, what the scene restores, and
// that an unusable snapshot is refused whole without touching anything else stored.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "manager_test_support.h"
#include "platform/files.h"

namespace {

// Drives a saved game through the round trip from GameData to JSON text, into the settings store,
// and back into a running manager and board. The restore tests share one order: Mode sets the
// board geometry, the snapshot goes under Data::KEY_GAME_DATA, BuildBoard makes the cells, and
// StartManager steps 1.2 s, past the 1 s content load. A snapshot stored after StartManager would
// come too late to be restored. The fixture gives each test its own directory and a reset store,
// so the file contents checked here come from that test alone.
class SavedGame : public mtest::PlayScene {};

TEST_F(SavedGame, PauseDuringPlayWritesTheSnapshotAndAfterGameOverDoesNot) {
  Mode(TypeOfGame::GAME_88);
  BuildBoard();
  StartManager();
  Fill(0, 0);
  Fill(2, 5);
  manager->score = 77;
  eng::E().BroadcastApplicationPause(true);
  const std::string stored = SettingsStore::GetString(Data::KEY_GAME_DATA, "");
  // Comparing with a fresh MakeGameData shows that the stored text is the manager's present state
  // and that pausing did not alter it.
  EXPECT_EQ(stored, ToJson(manager->MakeGameData()));
  auto back = FromJson(stored);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->score, 77);
  ASSERT_EQ(back->cells.size(), 2u);
  // Only the filled cells are saved, in row order, so (2, 5) comes after (0, 0). The 0 and 1 that
  // follow are the sprite and the VISIBLE status that Fill sets.
  EXPECT_EQ(back->cells[1], CellData(2, 5, 0, 1, 0, 0));
  EXPECT_EQ(back->blocks.size(), 3u);
  // Written through to the file at once.
  std::string file;
  ASSERT_TRUE(plat::files::ReadFile(dir + "/settings.dat", file));
  EXPECT_NE(file.find("Zumbar2KtData0808"), std::string::npos);

  // The first pause left the key behind. Without this delete the last check could not tell an old
  // snapshot from a new one.
  SettingsStore::DeleteKey(Data::KEY_GAME_DATA);
  Data::isGameOver = true;
  eng::E().BroadcastApplicationPause(true);
  EXPECT_FALSE(SettingsStore::HasKey(Data::KEY_GAME_DATA));
}

TEST_F(SavedGame, PauseBeforeTheContentIsLoadedKeepsTheStoredGame) {
  Mode(TypeOfGame::GAME_88);
  GameData d;
  d.score = 500;
  d.cells = {CellData(1, 1, 2, 1, 0, 0)};
  d.blocks = {BlockData(4, 1, -1, 2)};
  SettingsStore::SetString(Data::KEY_GAME_DATA, ToJson(d));
  BuildBoard();
  eng::Object* m = eng::CreateObject("Manager");
  manager = m->AddComponent<Manager>();
  // StartManager would run past the content load, so the manager is built by hand and given a
  // single frame. A save at this point would replace the 500-point game with a state that has not
  // been restored yet.
  eng::E().Step(1.f / 60.f);  // started, content still 1 s away
  eng::E().BroadcastApplicationPause(true);
  EXPECT_EQ(SettingsStore::GetString(Data::KEY_GAME_DATA, ""), ToJson(d));
}

TEST_F(SavedGame, RestoresScoreCellsPiecesAndMarksANewBest) {
  Mode(TypeOfGame::GAME_88);
  // The stored best lies below the snapshot's 450, so the restore has to raise it to 450 and set
  // isHighScore.
  SettingsStore::SetInt(Data::KEY_BEST_SCORE, 300);
  GameData d;
  d.score = 450;
  d.isSaveMe = true;
  d.cells = {CellData(0, 0, 1, 1, 0, 0), CellData(7, 7, 3, 1, 0, 0)};
  d.blocks = {BlockData(5, 2, -1, 3), BlockData(9, 0, -1, 1)};
  SettingsStore::SetString(Data::KEY_GAME_DATA, ToJson(d));
  BuildBoard();
  StartManager();
  EXPECT_EQ(manager->score, 450);
  EXPECT_EQ(manager->bestScore, 450);
  EXPECT_TRUE(manager->isHighScore);
  EXPECT_TRUE(manager->isSaveMe);
  EXPECT_TRUE(cells->IsActiveCell(0, 0));
  EXPECT_TRUE(cells->IsActiveCell(7, 7));
  EXPECT_FALSE(cells->IsActiveCell(3, 3));
  // The tray comes back as saved, with two pieces and not a new deal of three. List order and slot
  // are separate: the first piece sits in slot 2.
  ASSERT_EQ(manager->blocks.size(), 2u);
  EXPECT_EQ(manager->blocks[0]->id, 5);
  EXPECT_EQ(manager->blocks[0]->idPosInBot, 2);
  EXPECT_EQ(manager->blocks[0]->idSprite, 3);
  EXPECT_EQ(manager->blocks[1]->id, 9);
  // Saving it again gives back the same record.
  EXPECT_EQ(manager->MakeGameData().blocks, d.blocks);
  EXPECT_EQ(manager->MakeGameData().cells, d.cells);
}

TEST_F(SavedGame, AnUnusableSnapshotIsRefusedWholeAndNothingElseStoredChanges) {
  struct Case {
    std::string text;
    const char* reason;
  };
  // Starts from a valid snapshot and applies one edit, so each refusal has a single cause. The
  // score of 900 and the cell at (1, 1) are the traces looked for later if part of it were
  // applied.
  auto with = [](std::function<void(GameData&)> edit) {
    GameData d;
    d.score = 900;
    d.cells = {CellData(1, 1, 0, 1, 0, 0)};
    d.blocks = {BlockData(2, 0, -1, 0)};
    edit(d);
    return ToJson(d);
  };
  // Each reason must appear in the log. The numeric cases sit just outside the limits: piece ids
  // run from 0 to 44, tray slots from 0 to 2, and cells from 0 to 7 in this mode. The last score
  // still fits in an int, whose maximum is 2147483647, but lies above the manager's ceiling.
  const std::vector<Case> cases = {
      {"{ this is not json", "not JSON"},
      {"[]", "not a JSON object"},
      {R"({"score": "lots"})", "\"score\""},
      {with([](GameData& d) { d.blocks.push_back(BlockData(45, 1, -1, 0)); }), "piece id 45"},
      {with([](GameData& d) { d.blocks.push_back(BlockData(-1, 1, -1, 0)); }), "piece id -1"},
      {with([](GameData& d) { d.blocks.push_back(BlockData(1, 3, -1, 0)); }), "tray slot 3"},
      {with([](GameData& d) { d.blocks.push_back(BlockData(1, -1, -1, 0)); }), "tray slot -1"},
      {with([](GameData& d) { d.cells.push_back(CellData(8, 0, 0, 1, 0, 0)); }), "cell (8, 0)"},
      {with([](GameData& d) { d.cells.push_back(CellData(0, -1, 0, 1, 0, 0)); }), "cell (0, -1)"},
      {with([](GameData& d) { d.cells.push_back(CellData(3, 3, 0, 0, 0, 0)); }), "status 0"},
      {with([](GameData& d) { d.cells.push_back(CellData(3, 3, 0, 6, 0, 0)); }), "status 6"},
      {with([](GameData& d) { d.score = -1; }), "score -1"},
      {with([](GameData& d) { d.score = 2147483600; }), "score 2147483600"},
  };
  bool first = true;
  for (const Case& c : cases) {
    // The fixture has already set up the first case. Later ones need a new scene, store and log,
    // or the line count below would include earlier refusals.
    if (!first) TearDown(), SetUp();
    first = false;
    Mode(TypeOfGame::GAME_88);
    // A best of 120 is below the snapshot's 900, so a score applied even briefly would show up as
    // a raised best.
    SettingsStore::SetInt(Data::KEY_BEST_SCORE, 120);
    SettingsStore::SetString("Zumbar2KtDataBomb", "{\"score\": 5}");
    SettingsStore::SetString(Data::KEY_GAME_DATA, c.text);
    // Puts the settings on disk first, so the file read next is the exact content the run must
    // leave behind.
    SettingsStore::Flush();
    std::string before;
    ASSERT_TRUE(plat::files::ReadFile(dir + "/settings.dat", before));
    BuildBoard();
    StartManager();
    EXPECT_TRUE(Logged(c.reason)) << c.text;
    int lines = 0;
    for (auto& l : logs) lines += l.find("not restored") != std::string::npos;
    EXPECT_EQ(lines, 1) << c.text;
    // A fresh deal, nothing of the snapshot applied.
    EXPECT_EQ(manager->score, 0) << c.text;
    EXPECT_EQ(manager->blocks.size(), 3u) << c.text;
    EXPECT_FALSE(cells->IsActiveCell(1, 1)) << c.text;
    EXPECT_EQ(manager->bestScore, 120);
    // Nothing stored was rewritten, the bad snapshot included.
    std::string after;
    ASSERT_TRUE(plat::files::ReadFile(dir + "/settings.dat", after));
    EXPECT_EQ(after, before) << c.text;
    EXPECT_EQ(SettingsStore::GetString("Zumbar2KtDataBomb", ""), "{\"score\": 5}");
  }
}

TEST_F(SavedGame, EdgeValuesOfTheBoardAndCatalogueAreAccepted) {
  Mode(TypeOfGame::GAME_1010);
  GameData d;
  // The 10 by 10 board makes (9, 9) the last cell, which the 8 by 8 mode would refuse. Below, id
  // 44 is the last of the 45 pieces and slot 2 the last in the tray.
  d.cells = {CellData(9, 9, 5, 1, 0, 0), CellData(0, 0, 0, 4, 0, 0)};
  d.blocks = {BlockData(44, 2, -1, 5), BlockData(0, 0, -1, 0)};
  SettingsStore::SetString(Data::KEY_GAME_DATA, ToJson(d));
  BuildBoard();
  StartManager();
  EXPECT_FALSE(Logged("not restored"));
  EXPECT_TRUE(cells->IsActiveCell(9, 9));
  ASSERT_EQ(manager->blocks.size(), 2u);
  EXPECT_EQ(manager->blocks[0]->id, 44);
}

TEST_F(SavedGame, TheRunningScoreStopsAtItsCeilingInsteadOfWrapping) {
  Mode(TypeOfGame::GAME_88);
  GameData d;
  d.score = Manager::MAX_SCORE - 10;
  SettingsStore::SetString(Data::KEY_GAME_DATA, ToJson(d));
  BuildBoard();
  StartManager();
  // A refused snapshot would leave the score at 0 and make the ceiling checks meaningless, so the
  // test stops here in that case.
  ASSERT_FALSE(Logged("not restored"));
  ASSERT_EQ(manager->score, Manager::MAX_SCORE - 10);
  // SetScore adds to the running score. Only 10 points remain below the ceiling, so adding 1440
  // stops at MAX_SCORE, and the 72 added next changes nothing.
  manager->SetScore(1440);
  EXPECT_EQ(manager->score, Manager::MAX_SCORE);
  manager->SetScore(72);
  EXPECT_EQ(manager->score, Manager::MAX_SCORE);
  EXPECT_EQ(manager->bestScore, Manager::MAX_SCORE);
}

TEST_F(SavedGame, SaveFileWritesTheBoardForAuthoring) {
  Mode(TypeOfGame::GAME_88);
  BuildBoard();
  StartManager();
  Fill(4, 4);
  manager->score = 12;
  manager->SaveFile("board_a");
  std::string text;
  // SaveFile takes a bare name, adds .json and writes into the platform's data directory, which
  // the fixture points at dir.
  ASSERT_TRUE(plat::files::ReadFile(dir + "/board_a.json", text));
  auto back = FromJson(text);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->score, 12);
  EXPECT_EQ(back->cells, (std::vector<CellData>{CellData(4, 4, 0, 1, 0, 0)}));
  EXPECT_EQ(back->blocks.size(), 3u);
  EXPECT_FALSE(back->isSaveMe);
}

}  // namespace
