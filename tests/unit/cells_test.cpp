// The board: building its cells, filling, highlighting, scoring and clearing lines, the
// landing preview, the only-move markers, the items on cells and the board-wide effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "board/board_items.h"
#include "board/cells.h"
#include "board/data.h"
#include "engine/engine.h"
#include "engine/tween.h"
#include "play/manager.h"
#include "services/my_resources.h"
#include "board/pools.h"
#include "services/settings_store.h"
#include "services/sound_manager.h"
#include "support/sound_calls.h"

namespace {

// Records what the board shows in the score pop-up.
struct RecordingPopup : port::ScoreAndEffect {
  // What one call carried. Despite its name, row holds the number of lines cleared at once: the
  // clearing test compares it with the line count.
  struct Shown {
    int row, typeBlockID;
    eng::Vec3 po;
    int score;
  };
  std::vector<Shown> shown;
  void SetActive(int row, int typeBlockID, eng::Vec3 po, int score) override {
    shown.push_back({row, typeBlockID, po, score});
  }
};

// A bomb that only keeps the values the board gives it.
struct TestBomb : port::Bomb {
  // Row and column -1 mean "not placed yet", so CheckVisible is false for every real cell until
  // SetTranform is called.
  int count = 0, iBomb = -1, jBomb = -1;
  bool isEat = false;
  eng::Vec3 position;
  // The states in the order they were set. The tests below see 0 for a new bomb, 1 for one
  // restored with five or less, and 2 for the explosion.
  std::vector<int> states;
  int Count() const override { return count; }
  void Count(int v) override { count = v; }
  int IBomb() const override { return iBomb; }
  int JBomb() const override { return jBomb; }
  bool IsEat() const override { return isEat; }
  void IsEat(bool v) override { isEat = v; }
  bool CheckVisible(int i, int j) const override { return iBomb == i && jBomb == j; }
  // Placing a bomb also takes back the eaten mark.
  void SetTranform(eng::Vec3 p, int i, int j) override {
    position = p;
    iBomb = i;
    jBomb = j;
    isEat = false;
  }
  void SetCount(int c) override { count = c; }
  void SetTxtCount() override {}
  void SetState(int s) override { states.push_back(s); }
};

// A bomb register: returned bombs leave the list at once and are recorded with their delay.
struct TestBombPool : port::PoolsBomb {
  std::vector<std::tuple<int, int, float>> returned;
  int returnedAll = 0;
  // Makes a new bomb for each request and recycles none. Bombs are appended, so index k in the
  // list is the k-th oldest bomb still registered.
  port::Bomb* GetObjectForType() override {
    eng::Object* o = eng::CreateObject("Bomb", gameObject);
    TestBomb* b = o->AddComponent<TestBomb>();
    listBomb.emplace_back(b);
    return b;
  }
  void PoolObject(port::Bomb* bomb, float time) override {
    // Row and column are read before the bomb is destroyed. The list entry goes before that as
    // well, so the board does not meet a dead bomb on its next walk.
    returned.emplace_back(bomb->IBomb(), bomb->JBomb(), time);
    std::erase_if(listBomb, [bomb](const eng::CompRef<port::Bomb>& r) { return r.get() == bomb; });
    eng::Destroy(bomb->gameObject);
  }
  void PoolObject() override {
    ++returnedAll;
    // An entry may refer to a bomb whose object is already gone, hence the test before destroying
    // it.
    for (auto& b : listBomb)
      if (b) eng::Destroy(b->gameObject);
    listBomb.clear();
  }
};

// The bonus-time counterpart of the test bomb. It has no list of states, so the tests judge it by
// its count, its place and the eaten mark.
struct TestAddTime : port::TimeAdd {
  int count = 0, iAdd = -1, jAdd = -1;
  bool isEat = false;
  eng::Vec3 position;
  int Count() const override { return count; }
  void Count(int v) override { count = v; }
  int IAddTime() const override { return iAdd; }
  int JAddTime() const override { return jAdd; }
  bool IsEat() const override { return isEat; }
  void IsEat(bool v) override { isEat = v; }
  bool CheckVisible(int i, int j) const override { return iAdd == i && jAdd == j; }
  void SetTranform(eng::Vec3 p, int i, int j) override {
    position = p;
    iAdd = i;
    jAdd = j;
    isEat = false;
  }
  void SetCount(int c) override { count = c; }
  void SetTxtCount() override {}
};

// A bonus-time register: delay 0 removes at once; a positive delay is only recorded (the
// flight belongs to the item).
struct TestAddTimePool : port::PoolAddTime {
  std::vector<std::tuple<int, int, float>> returned;
  port::TimeAdd* GetObjectForType() override {
    eng::Object* o = eng::CreateObject("TimeAdd", gameObject);
    TestAddTime* t = o->AddComponent<TestAddTime>();
    listAddTime.emplace_back(t);
    return t;
  }
  void PoolObject(port::TimeAdd* item, float time) override {
    // Recorded before the early return, so both kinds of removal can be checked. An item with a
    // positive delay stays in the list, where a test can still read its count and mark.
    returned.emplace_back(item->IAddTime(), item->JAddTime(), time);
    if (time > 0) return;
    std::erase_if(listAddTime, [item](const eng::CompRef<port::TimeAdd>& r) { return r.get() == item; });
    eng::Destroy(item->gameObject);
  }
  void PoolObject() override {
    for (auto& t : listAddTime)
      if (t) eng::Destroy(t->gameObject);
    listAddTime.clear();
  }
};

struct TestStar : port::StarController {
  int iStar = -1, jStar = -1;
  eng::Vec3 position;
  // Counts the requests to fly off; the delay given with them is ignored. A star that stays on the
  // board has 0.
  int flights = 0;
  int IStar() const override { return iStar; }
  int JStar() const override { return jStar; }
  void SetTranform(eng::Vec3 p, int i, int j) override {
    position = p;
    iStar = i;
    jStar = j;
  }
  void SetInvisible(float) override { ++flights; }
};

struct TestStarPool : port::PoolsStar {
  port::StarController* GetStar() override {
    eng::Object* o = eng::CreateObject("Star", gameObject);
    TestStar* s = o->AddComponent<TestStar>();
    pooledObjects.emplace_back(s);
    return s;
  }
};

// The names of the recorded sounds in playing order, without their volumes, so that a whole
// sequence can be compared at once.
std::vector<std::string> SoundNames() {
  std::vector<std::string> names;
  for (const auto& [name, volume] : SoundCalls::All()) names.push_back(name);
  return names;
}

class CellsTest : public ::testing::Test {
 protected:
  // Builds everything a board needs except the board itself, which each test makes with Build once
  // it knows the mode. One test calls this again in a loop, so it has to start by resetting the
  // engine, the data, the settings and the sound record.
  void SetUp() override {
    eng::E().Reset();
    Data::ResetAll();
    SettingsStore::Reset();
    // Settings go to a file of this test's own in the temporary folder, so a run does not touch
    // stored settings elsewhere.
    SettingsStore::Configure(::testing::TempDir() + "/cells_test_settings.dat");
    SoundCalls::Reset();

    eng::Object* r = eng::CreateObject("MyResources");
    res = r->AddComponent<MyResources>();
    res->spriteNet = eng::MakeTexture(1, 1, "net");
    res->spriteEat = eng::MakeTexture(1, 1, "eat");

    eng::Object* p = eng::CreateObject("Pools");
    pools = p->AddComponent<Pools>();
    // "88" and "1010" are break effects; "Suggest" is the marker for the only possible move.
    for (const char* type : {"88", "1010", "Suggest"}) {
      eng::Object* t = eng::CreateObject(type, p);
      t->AddComponent<eng::Sprite>();
      t->SetActive(false);
      pools->templates.emplace_back(t);
    }
    eng::Object* s = eng::CreateObject("PoolsCellShadown");
    shadows = s->AddComponent<PoolsCellShadown>();
    // The template is a child of its pool and therefore counts as one of its children: the preview
    // tests expect one more child than there are shadows.
    eng::Object* st = eng::CreateObject("CellShadown", s);
    st->AddComponent<eng::Sprite>();
    st->AddComponent<CellShadown>();
    st->SetActive(false);
    shadows->shadowTemplate = st;
    eng::Object* e = eng::CreateObject("PoolsBlockEnd");
    ends = e->AddComponent<PoolsBlockEnd>();
    eng::Object* u = eng::CreateObject("BlockEndGame", e);
    u->AddComponent<eng::Sprite>();
    u->AddComponent<BlockEndGame>();
    u->SetActive(false);
    ends->blockTemplate = u;

    // The controller's own start-up is not under test here: it stays disabled and only
    // takes the score and the continue check.
    eng::Object* m = eng::CreateObject("Manager");
    manager = m->AddComponent<Manager>();
    manager->enabled = false;

    eng::Object* pop = eng::CreateObject("ScoreAndEffect");
    popup = pop->AddComponent<RecordingPopup>();
    port::ScoreAndEffect::instance.Set(popup);
  }
  // The registered pools and the pop-up belong to the scene, so they are unregistered while their
  // objects still exist. The engine reset then removes the objects.
  void TearDown() override {
    port::PoolsBomb::instance.Clear();
    port::PoolAddTime::instance.Clear();
    port::PoolsStar::instance.Clear();
    port::ScoreAndEffect::instance.Clear();
    eng::E().Reset();
  }

  // A board for mode, with its cells built (1.0 s of real time after its first frame).
  Cells* Build(TypeOfGame mode) {
    // The mode has to be set before Init, which takes the board size, the keys and the cell scale
    // from it.
    Data::idTypeGame = mode;
    Data::Init();
    eng::Object* tpl = eng::CreateObject("Cell");
    tpl->AddComponent<eng::Sprite>();
    tpl->AddComponent<Cell>();
    tpl->SetActive(false);
    eng::Object* b = eng::CreateObject("Board");
    board = b->AddComponent<Cells>();
    // The template is set before the first frame runs, since the wait for the cells starts with
    // that frame. 1.05 s is 63 frames, just past the second needed.
    board->cellTemplate = tpl;
    Seconds(1.05f);
    return board;
  }
  void Seconds(float s) {
    for (int k = 0, n = static_cast<int>(std::lround(s * 60)); k < n; ++k) eng::E().Step(1.f / 60);
  }
  // Sprite 2 is an arbitrary choice, but it shows up in the snapshot expected by the bomb test.
  void Fill(int i, int j, CellStatus st = CellStatus::VISIBLE) { board->SetActiveCell(true, 2, st, i, j); }
  void FillAll(CellStatus st = CellStatus::VISIBLE) {
    for (int i = 0; i < Data::MATRIX_N; ++i)
      for (int j = 0; j < Data::MATRIX_N; ++j) Fill(i, j, st);
  }
  // Asks the board about each cell, so squares listed twice in a test's set-up are counted once.
  int FilledCount() const {
    int k = 0;
    for (int i = 0; i < Data::MATRIX_N; ++i)
      for (int j = 0; j < Data::MATRIX_N; ++j) k += board->IsActiveCell(i, j) ? 1 : 0;
    return k;
  }
  eng::Sprite* Face(int i, int j) const { return board->cells[i][j]->sprFront; }
  // The complete drop sequence of the board: fill, count and score, clear when anything counted.
  int Drop(const std::vector<BPoint>& matrix, int idSprite) {
    // The piece must be on the board before lines are counted, because its own squares complete
    // them. Clearing comes last and relies on the count just made; with nothing counted it is
    // skipped, as it would still play its sound.
    board->SetActiveCells(true, idSprite, matrix);
    const int n = board->CheckFullCells(matrix, idSprite);
    if (n > 0) board->EatCells(matrix, idSprite);
    return n;
  }

  MyResources* res = nullptr;
  Pools* pools = nullptr;
  PoolsCellShadown* shadows = nullptr;
  PoolsBlockEnd* ends = nullptr;
  Manager* manager = nullptr;
  RecordingPopup* popup = nullptr;
  Cells* board = nullptr;
};

// ---------------------------------------------------------------- building

TEST_F(CellsTest, TheCellsAppearOneSecondOfRealTimeAfterTheFirstFrame) {
  Data::idTypeGame = TypeOfGame::GAME_1010;
  Data::Init();
  eng::Object* tpl = eng::CreateObject("Cell");
  tpl->AddComponent<eng::Sprite>();
  tpl->AddComponent<Cell>();
  tpl->SetActive(false);
  eng::Object* b = eng::CreateObject("Board");
  board = b->AddComponent<Cells>();
  board->cellTemplate = tpl;
  // Slowed game time must not delay the cells.
  eng::E().clock.timeScale = 0.f;
  // 57 frames: the grid already has its ten rows, but the entries are still null. Six more frames
  // bring the time to 1.05 s and the cells must be there.
  Seconds(0.95f);
  EXPECT_EQ(b->Children().size(), 0u);
  ASSERT_EQ(board->cells.size(), 10u);
  EXPECT_EQ(board->cells[0][0], nullptr);
  Seconds(0.1f);
  ASSERT_EQ(b->Children().size(), 100u);
  ASSERT_EQ(board->transformsCells.size(), 10u);
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j) {
      Cell* c = board->cells[i][j];
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(c->gameObject->Parent(), b);
      EXPECT_EQ(c->gameObject->localPosition, Data::MatrixToPos(i, j));
      EXPECT_FLOAT_EQ(c->gameObject->localScale.x, Data::scaleBlockTypeGame);
      // A new cell starts empty and hidden; it shows nothing until something fills it.
      EXPECT_FALSE(c->gameObject->ActiveSelf());
      EXPECT_FALSE(board->IsActiveCell(i, j));
      EXPECT_EQ(board->transformsCells[i][j], c->gameObject);
      // The copy woke once, so its face is its own sprite, not the template's.
      EXPECT_EQ(c->sprFront, c->gameObject->GetComponent<eng::Sprite>());
    }
  EXPECT_EQ(Cells::instance.get(), board);
}

TEST_F(CellsTest, ASecondBoardDestroysItsOwnObject) {
  Build(TypeOfGame::GAME_88);
  eng::Object* other = eng::CreateObject("Board2");
  Cells* second = other->AddComponent<Cells>();
  // The second board is marked as destroyed as soon as its component is added, with no frame in
  // between, and the first one stays registered.
  EXPECT_TRUE(other->Destroyed());
  EXPECT_NE(Cells::instance.get(), second);
  EXPECT_EQ(Cells::instance.get(), board);
}

// ---------------------------------------------------------------- scoring and clearing

struct ClearCase {
  // Becomes part of the test's name in googletest, so it must be unique and made of letters and
  // digits.
  const char* name;
  TypeOfGame mode;
  bool tutorial;
  std::vector<std::pair<int, int>> filled;  // before the drop
  // Each square is row, column and status; 1 is a plain filled cell.
  std::vector<BPoint> piece;
  int count;
  // What the manager's score gains. The tutorial row gains 0, although the pop-up still shows 72.
  int points;
  const char* praise;  // nullptr: none
  // Squares emptied, the piece's own included. A square shared by two lines counts once: a row and
  // a column of 8 give 8 + 8 - 1 = 15.
  int cleared;
};

// Lists row r of an n-wide board, leaving out one column as the gap for the piece. With except =
// -1 no column matches, so the row is complete.
std::vector<std::pair<int, int>> Row(int r, int n, int except) {
  std::vector<std::pair<int, int>> v;
  for (int j = 0; j < n; ++j)
    if (j != except) v.emplace_back(r, j);
  return v;
}
std::vector<std::pair<int, int>> Column(int c, int n, int except) {
  std::vector<std::pair<int, int>> v;
  for (int i = 0; i < n; ++i)
    if (i != except) v.emplace_back(i, c);
  return v;
}
template <class... V>
std::vector<std::pair<int, int>> Join(V... parts) {
  // Appends the lists one after another with a fold expression. Squares are not checked for
  // duplicates.
  std::vector<std::pair<int, int>> all;
  (all.insert(all.end(), parts.begin(), parts.end()), ...);
  return all;
}

std::vector<ClearCase> ClearCases() {
  std::vector<std::pair<int, int>> square;  // Sudoku square at (0, 0) without (1, 1) and row 1
  for (int u = 0; u < 3; ++u)
    for (int v = 0; v < 3; ++v)
      if (u != 1) square.emplace_back(u, v);
  // Five lines from one piece: row 0 has columns 4 to 7, and columns 0 to 3 have rows 1 to 7. A
  // piece on (0,0) to (0,3) completes the row and all four columns, and 8 + 4 * 7 = 36 squares go.
  std::vector<std::pair<int, int>> fiveLines = Row(0, 8, -1);
  fiveLines.erase(fiveLines.begin(), fiveLines.begin() + 4);  // row 0, columns 4 to 7
  for (int c = 0; c < 4; ++c) {
    auto col = Column(c, 8, 0);
    fiveLines.insert(fiveLines.end(), col.begin(), col.end());
  }
  // In the Sudoku case the square gives 6 cells without its middle row, row 1 gives 8 without
  // column 1, and the piece adds the last: 15 cleared for two lines, the same as a row crossing a
  // column.
  return {
      {"OneRow", TypeOfGame::GAME_88, false, Row(2, 8, 5), {{2, 5, 1}}, 1, 72, nullptr, 8},
      {"RowAndColumn", TypeOfGame::GAME_88, false, Join(Row(2, 8, 5), Column(5, 8, 2)), {{2, 5, 1}}, 2, 216,
       "sound_good", 15},
      {"SudokuSquareAndRow", TypeOfGame::GAME_SUDOKU, false, Join(square, Row(1, 9, 1)), {{1, 1, 1}}, 2, 216,
       "sound_good", 15},
      {"FiveLines", TypeOfGame::GAME_88, false, fiveLines, {{0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {0, 3, 1}}, 5, 1440,
       "sound_exilent", 8 + 4 * 7},
      {"Nothing", TypeOfGame::GAME_88, false, Row(2, 8, 5), {{3, 5, 1}}, 0, 0, nullptr, 0},
      {"TutorialRow", TypeOfGame::GAME_88, true, Row(2, 8, 5), {{2, 5, 1}}, 1, 0, nullptr, 8},
      // Squares only count in Block Sudoku: the same full square on the 10x10 board is no line.
      {"SquareOutsideSudoku", TypeOfGame::GAME_1010, false, square, {{1, 1, 1}}, 0, 0, nullptr, 0},
  };
}

class CellsClearTest : public CellsTest, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(CellsClearTest, CountsScoresSoundsAndClears) {
  const ClearCase& c = GetParam();
  Build(c.mode);
  Data::isTutorial = c.tutorial;
  for (auto [i, j] : c.filled) Fill(i, j);
  // The number of filled cells once the piece is down. Adding the size is right only because no
  // case puts its piece on a square that is already filled.
  const int before = FilledCount() + static_cast<int>(c.piece.size());
  // A score that is not 0 shows that the points are added to it and do not replace it.
  manager->score = 100;
  // Forgets whatever was played while the board was built and filled, so the list below holds the
  // drop alone.
  SoundCalls::Reset();

  EXPECT_EQ(Drop(c.piece, 4), c.count);

  EXPECT_EQ(manager->score, 100 + c.points);
  EXPECT_EQ(before - FilledCount(), c.cleared);
  // For two lines the full sequence is "erase", "sound_good", "sound_good", "erase". For one line
  // there is no praise, and for none there is no sound at all.
  std::vector<std::string> expected;
  if (c.count > 0) {
    expected.push_back("erase");
    // The praise is part of the score and of the pop-up: once for each.
    if (c.praise && !c.tutorial) expected.push_back(c.praise);
    if (c.praise) expected.push_back(c.praise);
    expected.push_back("erase");
  }
  EXPECT_EQ(SoundNames(), expected);
  for (const auto& [name, volume] : SoundCalls::All()) EXPECT_FLOAT_EQ(volume, 0.6f);
  ASSERT_EQ(popup->shown.size(), c.count > 0 ? 1u : 0u);
  if (c.count > 0) {
    const ClearCase& cc = c;
    EXPECT_EQ(popup->shown[0].row, cc.count);
    EXPECT_EQ(popup->shown[0].typeBlockID, 4);
    // Taken from the line count and not from the points column, because the pop-up shows the value
    // of the lines even in the tutorial, where the manager adds nothing.
    EXPECT_EQ(popup->shown[0].score, cc.count >= 5 ? 1440 : cc.count == 2 ? 216 : 72);
    EXPECT_FLOAT_EQ(popup->shown[0].po.z, -3.f);
  }
  // No flag survives the drop.
  for (int i = 0; i < Data::MATRIX_N; ++i)
    for (int j = 0; j < Data::MATRIX_N; ++j) EXPECT_FALSE(board->cells[i][j]->IsAbilityEat()) << i << "," << j;
}

std::string CaseName(const ::testing::TestParamInfo<ClearCase>& p) { return p.param.name; }

INSTANTIATE_TEST_SUITE_P(Drops, CellsClearTest, ::testing::ValuesIn(ClearCases()), CaseName);

TEST_F(CellsTest, AClearedRowLeavesItsCellsEmptyAndThePopUpAtTheMeanOfThePiecesClearedSquares) {
  Build(TypeOfGame::GAME_88);
  // Columns 2 to 7 are filled, so the piece's two squares in row 0 complete the row, while its
  // third square, in row 1, completes nothing.
  for (int j = 2; j < 8; ++j) Fill(0, j);
  // A piece on (0,0), (0,1) and (1,0): only the two squares in row 0 are cleared.
  const std::vector<BPoint> piece = {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}};
  EXPECT_EQ(Drop(piece, 1), 1);
  for (int j = 0; j < 8; ++j) EXPECT_FALSE(board->IsActiveCell(0, j));
  EXPECT_TRUE(board->IsActiveCell(1, 0));
  ASSERT_EQ(popup->shown.size(), 1u);
  // Both cleared squares are in row 0, so the mean keeps that row's y and lies halfway between
  // them in x. Counting the third square would shift both values.
  const eng::Vec3 a = Data::MatrixToPos(0, 0), b = Data::MatrixToPos(0, 1);
  EXPECT_FLOAT_EQ(popup->shown[0].po.x, (a.x + b.x) / 2);
  EXPECT_FLOAT_EQ(popup->shown[0].po.y, a.y);
  // Every cleared cell made its break effect.
  int effects = 0;
  // Copies carry their template's name. The template itself is inactive and so is left out of the
  // count.
  for (eng::Object* o : pools->gameObject->Children())
    if (o->name == "88" && o->ActiveSelf()) ++effects;
  EXPECT_EQ(effects, 8);
}

TEST_F(CellsTest, ScoresForEachCount) {
  Build(TypeOfGame::GAME_88);
  // Five lines is the top of the scale: seven give the same 1440 points and the same praise. One
  // line earns points but no praise.
  const std::vector<std::tuple<int, int, const char*>> table = {
      {1, 72, nullptr},           {2, 216, "sound_good"},     {3, 432, "sound_great"},
      {4, 864, "sound_amazing"}, {5, 1440, "sound_exilent"}, {7, 1440, "sound_exilent"}};
  for (auto [count, points, sound] : table) {
    SoundCalls::Reset();
    // GetScore plays the praise itself, so calling it twice in one drop is heard twice.
    EXPECT_EQ(board->GetScore(count), points) << count;
    EXPECT_EQ(SoundNames(), sound ? std::vector<std::string>{sound} : std::vector<std::string>{}) << count;
  }
}

TEST_F(CellsTest, ClearingTheWholeBoard) {
  Build(TypeOfGame::GAME_88);
  // The version without a piece tells whether any cell was filled. On an empty board it returns
  // false but still plays the sound.
  EXPECT_FALSE(board->EatCells());
  EXPECT_EQ(SoundNames(), std::vector<std::string>{"erase"});
  Fill(3, 3);
  Fill(7, 0);
  SoundCalls::Reset();
  EXPECT_TRUE(board->EatCells());
  EXPECT_EQ(FilledCount(), 0);
  EXPECT_EQ(SoundNames(), std::vector<std::string>{"erase"});
}

TEST_F(CellsTest, SnapshotListsFilledCellsRowByRow) {
  Build(TypeOfGame::GAME_88);
  EXPECT_TRUE(board->GetCellsData().empty());
  // The cells are filled out of order on purpose; the snapshot must come back sorted by row, then
  // column.
  board->SetActiveCell(true, 5, CellStatus::STAR, 4, 1);
  board->SetActiveCell(true, 3, CellStatus::VISIBLE, 0, 6);
  board->SetActiveCell(true, 1, CellStatus::VISIBLE, 4, 0);
  // Fields are row, column, sprite, status, bomb count and bonus seconds. The star at (4,1) with
  // sprite 5 is {4, 1, 5, 2, 0, 0}.
  const std::vector<GameData::CellData> expected = {{0, 6, 3, 1, 0, 0}, {4, 0, 1, 1, 0, 0}, {4, 1, 5, 2, 0, 0}};
  EXPECT_EQ(board->GetCellsData(), expected);
}

TEST_F(CellsTest, ResetCellsEmptiesAtOnceWithATransparentFace) {
  Build(TypeOfGame::GAME_88);
  Fill(1, 1);
  Fill(6, 2);
  board->ResetCells();
  EXPECT_EQ(FilledCount(), 0);
  // Emptying a cell by SetActive leaves its face opaque white; this reset leaves it transparent,
  // and also drops the full flag.
  EXPECT_FLOAT_EQ(Face(1, 1)->color.a, 0.f);
  EXPECT_FALSE(board->cells[1][1]->IsAbilityFull());
}

// ---------------------------------------------------------------- completion highlight

TEST_F(CellsTest, HoveringOverACompletableColumnAndMovingSideways) {
  Build(TypeOfGame::GAME_88);
  // Column 3 lacks only (0,3), the square under the piece. The lone cell at (0,0) shares a row
  // with the piece, and must not light up because that row is far from full.
  for (int i = 1; i < 8; ++i) Fill(i, 3);
  Fill(0, 0);
  const std::vector<BPoint> over = {{0, 3, 1}};
  board->SetSuggests(0.9f, over, 1);
  board->CheckAbilitySpriteCells(over, 1);
  // A position that was never set (status 0) is not withdrawn: nothing changes.
  board->ResetAbilitySpriteCells({BPoint(0, 3, 0)});
  board->ResetAbilitySpriteCells({});
  for (int i = 1; i < 8; ++i) EXPECT_EQ(Face(i, 3)->picture, res->spriteEat) << i;
  // Row 0 is not completed by this piece.
  EXPECT_EQ(Face(0, 0)->picture, res->spriteNet);
  // The square under the piece counts as full while it is hovered, although nothing has been
  // placed there.
  EXPECT_TRUE(board->cells[0][3]->IsAbilityFull());

  // One cell to the right: the old position is withdrawn before the new one is shown.
  const std::vector<BPoint> next = {{0, 4, 1}};
  // Withdrawing first matters because the hovered squares count as full. If (0,3) kept its flag,
  // column 3 would still look complete after the piece had moved to (0,4).
  board->ResetAbilitySpriteCells(over);
  shadows->ResetSuggest();
  board->SetSuggests(0.9f, next, 1);
  board->CheckAbilitySpriteCells(next, 1);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Face(i, 3)->picture, res->spriteNet) << i;
  for (int j = 0; j < 8; ++j) EXPECT_EQ(Face(0, j)->picture, res->spriteNet) << j;
  EXPECT_FALSE(board->cells[0][3]->IsAbilityFull());
  EXPECT_TRUE(board->cells[0][4]->IsAbilityFull());
  // A filled cell keeps its full flag when the highlight is withdrawn; only the empty hovered
  // square loses it.
  EXPECT_TRUE(board->cells[5][3]->IsAbilityFull());
}

TEST_F(CellsTest, SudokuHighlightCoversTheSquareTheDropWouldComplete) {
  Build(TypeOfGame::GAME_SUDOKU);
  // The square covers rows 3 to 5 and columns 6 to 8, with the hole at its middle (4,7). Cell
  // (4,0) is in the hole's row, which stays incomplete.
  for (int u = 3; u < 6; ++u)
    for (int v = 6; v < 9; ++v)
      if (!(u == 4 && v == 7)) Fill(u, v);
  Fill(4, 0);  // outside the square
  const std::vector<BPoint> over = {{4, 7, 1}};
  board->CheckAbilitySpriteCells(over, 0);
  EXPECT_EQ(Face(3, 6)->picture, res->spriteEat);
  EXPECT_EQ(Face(5, 8)->picture, res->spriteEat);
  EXPECT_EQ(Face(4, 0)->picture, res->spriteNet);
  board->ResetAbilitySpriteCells(over);
  EXPECT_EQ(Face(3, 6)->picture, res->spriteNet);
  EXPECT_EQ(Face(5, 8)->picture, res->spriteNet);
}

// ---------------------------------------------------------------- preview and markers

TEST_F(CellsTest, TheLandingPreviewIsRecycledThroughTheIdleList) {
  Build(TypeOfGame::GAME_1010);
  const std::vector<BPoint> piece = {{2, 2, 1}, {2, 3, 1}, {3, 2, 1}};
  board->SetSuggests(0.9f, piece, 3);
  ASSERT_EQ(shadows->pooledObjectsSuggest.size(), 3u);
  // The objects are remembered so that the second preview can be shown to use the very same ones,
  // in the same order.
  std::vector<eng::Object*> first;
  for (size_t k = 0; k < piece.size(); ++k) {
    eng::Object* s = shadows->pooledObjectsSuggest[k].get();
    first.push_back(s);
    EXPECT_TRUE(s->ActiveSelf());
    EXPECT_EQ(s->Parent(), shadows->gameObject);
    EXPECT_EQ(s->GetComponent<eng::Sprite>()->color, eng::Color::Bytes(255, 255, 255, 111));
    const eng::Vec3 cell = board->transformsCells[piece[k].x][piece[k].y]->Position();
    EXPECT_FLOAT_EQ(s->Position().x, cell.x);
    EXPECT_FLOAT_EQ(s->Position().y, cell.y);
    // A smaller z is nearer to the viewer, so the preview lies just in front of its cell.
    EXPECT_FLOAT_EQ(s->Position().z, cell.z - 0.1f);
    EXPECT_FLOAT_EQ(s->localScale.x, 0.9f * Data::scaleBlockTypeGame);
  }
  // Moves the shadows from the shown list to the idle list and hides them. They are kept, not
  // destroyed, and the next preview takes them from there.
  shadows->ResetSuggest();
  EXPECT_TRUE(shadows->pooledObjectsSuggest.empty());
  EXPECT_EQ(shadows->pooledObjects.size(), 3u);
  for (eng::Object* s : first) EXPECT_FALSE(s->ActiveSelf());

  const std::vector<BPoint> moved = {{5, 5, 1}, {5, 6, 1}, {6, 5, 1}};
  board->SetSuggests(0.9f, moved, 3);
  ASSERT_EQ(shadows->pooledObjectsSuggest.size(), 3u);
  for (size_t k = 0; k < moved.size(); ++k) EXPECT_EQ(shadows->pooledObjectsSuggest[k].get(), first[k]);
  // No new shadow was made: the template plus the three.
  EXPECT_EQ(shadows->gameObject->Children().size(), 4u);
}

TEST_F(CellsTest, NoLandingPreviewWhilePaused) {
  Build(TypeOfGame::GAME_88);
  Data::isPauseGame = true;
  board->SetSuggests(0.9f, {{1, 1, 1}}, 0);
  EXPECT_TRUE(shadows->pooledObjectsSuggest.empty());
  // One child is the template alone, so no shadow was even created while the game was paused.
  EXPECT_EQ(shadows->gameObject->Children().size(), 1u);
}

TEST_F(CellsTest, OnlyMoveMarkersAreShownOnTheBoardAndRemovedTogether) {
  Build(TypeOfGame::GAME_88);
  const std::vector<BPoint> place = {{6, 6, 1}, {6, 7, 1}};
  board->SetUnique(place);
  ASSERT_EQ(board->listUnique.size(), 2u);
  // A copy of the references, since ResetUnique empties the board's own list. It is needed
  // afterwards to see that the markers themselves are gone.
  std::vector<eng::ObjRef> markers = board->listUnique;
  for (size_t k = 0; k < place.size(); ++k) {
    eng::Object* m = markers[k].get();
    EXPECT_EQ(m->name, "Suggest");
    EXPECT_EQ(m->Parent(), board->gameObject);
    const eng::Vec3 cell = board->transformsCells[place[k].x][place[k].y]->Position();
    EXPECT_FLOAT_EQ(m->Position().x, cell.x);
    EXPECT_FLOAT_EQ(m->Position().y, cell.y);
    // Between the cell and the landing preview, which sits at 0.1: a preview on the same square
    // covers the marker.
    EXPECT_FLOAT_EQ(m->Position().z, cell.z - 0.05f);
    EXPECT_FLOAT_EQ(m->localScale.x, Data::scaleBlockTypeGame);
  }
  board->ResetUnique();
  EXPECT_TRUE(board->listUnique.empty());
  for (const eng::ObjRef& m : markers) EXPECT_FALSE(m);
}

// ---------------------------------------------------------------- continue and effects

TEST_F(CellsTest, TheContinueClearsTheFiveByFiveAreaAfterTwoSeconds) {
  Build(TypeOfGame::GAME_1010);
  FillAll();
  // A score above 0 with no rewarded video: the check that follows ends the game.
  manager->score = 10;
  // The arguments name the area's lowest row and column, so it runs from 4 to 8 both ways. Cells
  // (9,9) and (3,4) lie just outside and must stay still.
  board->EatCellsSaveMe(4, 4);
  // The cells begin to move at 0.5 s: nothing at 0.45 s, moving at 0.55 s.
  Seconds(0.45f);
  EXPECT_FALSE(eng::tween::IsTweening(board->transformsCells[4][4]));
  Seconds(0.1f);
  EXPECT_TRUE(eng::tween::IsTweening(board->transformsCells[4][4]));
  EXPECT_TRUE(eng::tween::IsTweening(board->transformsCells[8][8]));
  EXPECT_FALSE(eng::tween::IsTweening(board->transformsCells[9][9]));
  EXPECT_FALSE(eng::tween::IsTweening(board->transformsCells[3][4]));
  SoundCalls::Reset();
  // Now at 1.95 s, every cell is still filled and the game is not over. The clearing and the check
  // after it both fall within the next 0.1 s.
  Seconds(1.4f);
  EXPECT_EQ(FilledCount(), 100);
  EXPECT_FALSE(Data::isGameOver);
  Seconds(0.1f);
  // 25 of the 100 cells are gone. Their rotation must be back at zero, or the next piece placed
  // there would sit askew.
  EXPECT_EQ(FilledCount(), 75);
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j) {
      const bool inArea = i >= 4 && i <= 8 && j >= 4 && j <= 8;
      EXPECT_EQ(board->IsActiveCell(i, j), !inArea) << i << "," << j;
      if (inArea) {
        EXPECT_EQ(board->transformsCells[i][j]->localEuler, eng::Vec3(0, 0, 0));
      }
    }
  const std::vector<std::string> sounds = SoundNames();
  ASSERT_FALSE(sounds.empty());
  // The clearing sound comes before anything the game-over check may play, and it is heard once
  // for the whole area, not once per cell.
  EXPECT_EQ(sounds.front(), "erase");
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "erase"), 1);
  EXPECT_EQ(manager->score, 10);  // no points for the continue
  EXPECT_TRUE(Data::isGameOver);   // the continue check ran on the cleared board
}

TEST_F(CellsTest, TheRestartWaveRunsFromBottomRightToTopLeft) {
  Build(TypeOfGame::GAME_1010);
  // Both ends of the wave are filled. Each step away from (0,9), in rows or columns, adds 0.05 s:
  // (9,0) is 18 steps away, so it starts at 0.5 + 0.9 = 1.4 s.
  Fill(9, 0);
  Fill(0, 9);
  board->ResetEffect();
  // Frames of 1/60 s: the first cell starts at 0.5 s, the last (row 9, column 0) at 1.4 s.
  Seconds(29.f / 60);
  EXPECT_FLOAT_EQ(Face(0, 9)->color.a, 1.f);
  Seconds(3.f / 60);
  EXPECT_LT(Face(0, 9)->color.a, 1.f);
  // Frame 83 is at 1.383 s, just before the last cell's start; frame 86, at 1.433 s, is just after
  // it.
  Seconds((83.f - 32.f) / 60);
  EXPECT_FLOAT_EQ(Face(0, 9)->color.a, 0.f);
  EXPECT_FLOAT_EQ(Face(9, 0)->color.a, 1.f);
  Seconds(3.f / 60);
  EXPECT_LT(Face(9, 0)->color.a, 1.f);
  Seconds(0.2f);
  EXPECT_FLOAT_EQ(Face(9, 0)->color.a, 0.f);
  // Empty cells fade as well.
  EXPECT_FLOAT_EQ(Face(5, 5)->color.a, 0.f);
}

// A piece dropped while the wave is still on its way must stay visible: the board on screen
// matches the board in memory.
TEST_F(CellsTest, ACellFilledDuringTheRestartWaveKeepsItsFace) {
  Build(TypeOfGame::GAME_88);
  board->ResetEffect();
  Seconds(0.2f);
  Fill(0, 7);  // the wave reaches it at 0.5 s: filled before its fade starts
  Seconds(0.32f);
  Fill(0, 6);  // the wave reached it at 0.55 s: filled while its fade runs
  // Long enough for the whole wave: on this board the last cell, (7,0), starts at 0.5 + 14 * 0.05
  // = 1.2 s. A fade still attached to a filled cell would have hidden it by now.
  Seconds(1.5f);
  EXPECT_FLOAT_EQ(Face(0, 7)->color.a, 1.f);
  EXPECT_FLOAT_EQ(Face(0, 6)->color.a, 1.f);
  // The rest of the board had its wave.
  EXPECT_FLOAT_EQ(Face(0, 5)->color.a, 0.f);
  EXPECT_FLOAT_EQ(Face(7, 0)->color.a, 0.f);
}

TEST_F(CellsTest, TheGameOverFadeClimbsRowByRow) {
  Build(TypeOfGame::GAME_88);
  Fill(0, 2);
  Fill(7, 5);
  board->GameOverEffect();
  EXPECT_EQ(ends->pooledObjects.size(), 2u);  // an underlay under each filled cell only
  // Row 0 starts at once and each row above it 0.1 s later, so row 7 starts at 0.7 s. It is still
  // opaque at frame 41 (0.683 s) and fading at frame 44 (0.733 s).
  Seconds(2.f / 60);
  EXPECT_LT(Face(0, 2)->color.a, 1.f);
  Seconds(39.f / 60);  // 0.683 s
  EXPECT_FLOAT_EQ(Face(7, 5)->color.a, 1.f);
  Seconds(3.f / 60);
  EXPECT_LT(Face(7, 5)->color.a, 1.f);
}

// ---------------------------------------------------------------- random cell choice

TEST_F(CellsTest, TheRandomChoiceAcceptsOnlyPlainAndStarCells) {
  Build(TypeOfGame::GAME_88);
  const std::vector<std::pair<CellStatus, bool>> table = {
      {CellStatus::VISIBLE, true},  {CellStatus::STAR, true},        {CellStatus::BOMB, false},
      {CellStatus::ROCKET, false},  {CellStatus::BONUS_TIME, false}, {CellStatus::IN_VISIBLE, false}};
  for (auto [st, accepted] : table) {
    if (st == CellStatus::IN_VISIBLE)
      board->ResetCells();
    else
      FillAll(st);
    eng::E().random.Seed(77);
    // A copy of the generator in the same state repeats the draws RandomCell is about to make,
    // without disturbing them.
    eng::Random replay = eng::E().random;
    const std::optional<BPoint> choice = board->RandomCell();
    if (accepted) {
      // Every cell is acceptable, so the first draw is taken.
      ASSERT_TRUE(choice.has_value()) << static_cast<int>(st);
      // The row is drawn first, then the column, and both ends of the range can come up. The
      // status of the chosen cell travels as the third value of the point.
      const int i = replay.Range(0, 7), j = replay.Range(0, 7);
      EXPECT_EQ(*choice, BPoint(i, j, static_cast<int>(st)));
    } else {
      EXPECT_FALSE(choice.has_value()) << static_cast<int>(st);
      // It gave up after exactly N x N draws of a row and a column.
      for (int k = 0; k < 2 * 64; ++k) replay.Range(0, 7);
      // Comparing the next raw value proves that the same number of draws was used. One draw more
      // or less would leave the two generators out of step.
      EXPECT_EQ(replay.Next(), eng::E().random.Next()) << static_cast<int>(st);
    }
  }
}

TEST_F(CellsTest, TheRandomChoiceFindsALoneAcceptableCell) {
  Build(TypeOfGame::GAME_88);
  // One plain cell among 63 bombs: a call can fail although an acceptable cell exists, because the
  // choice draws at random and does not search the board.
  FillAll(CellStatus::BOMB);
  Fill(3, 6);
  eng::E().random.Seed(5);
  int found = 0;
  for (int k = 0; k < 50; ++k)
    if (std::optional<BPoint> c = board->RandomCell()) {
      EXPECT_EQ(*c, BPoint(3, 6, 1));
      ++found;
    }
  // 64 draws at 1/64 each find it about 63 % of the time.
  EXPECT_GT(found, 15);
  EXPECT_LT(found, 50);
}

// ---------------------------------------------------------------- items on cells

TEST_F(CellsTest, WithoutItemPoolsTheItemOperationsChangeNothing) {
  Build(TypeOfGame::GAME_BOMB);
  FillAll();
  // With no pool registered this reports failure and, just as important, leaves the status and
  // opacity of the cells alone. A cell marked as a bomb without a bomb object would be stuck.
  EXPECT_FALSE(board->SetActiveBomb());
  board->CreateBomb(2, 3, 7);
  EXPECT_FALSE(board->CheckExplose());
  // Only the mode is switched; the board stays as built, which works because both modes use 8x8
  // cells.
  Data::idTypeGame = TypeOfGame::GAME_TIME;
  board->SetActiveAddTime(4);
  board->CreateAddTime(1, 1, 8);
  board->CheckAddTime();
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) {
      EXPECT_EQ(board->cells[i][j]->Status(), CellStatus::VISIBLE);
      EXPECT_FLOAT_EQ(Face(i, j)->color.a, 1.f);
    }
  for (const GameData::CellData& d : board->GetCellsData()) EXPECT_EQ(d.count + d.addTime, 0);
}

class CellsBombTest : public CellsTest {
 protected:
  void SetUp() override {
    // The base set-up resets the engine, so the board and the pool can only be made after it.
    CellsTest::SetUp();
    Build(TypeOfGame::GAME_BOMB);
    eng::Object* o = eng::CreateObject("PoolsBomb", board->gameObject);
    bombs = o->AddComponent<TestBombPool>();
    port::PoolsBomb::instance.Set(bombs);
  }
  // The k-th registered bomb. The cast holds because this pool creates nothing but TestBomb.
  // Indexes shift when a bomb is returned, so a test that needs one afterwards keeps the pointer.
  TestBomb* Bomb(size_t k) { return static_cast<TestBomb*>(bombs->listBomb[k].get()); }
  TestBombPool* bombs = nullptr;
};

TEST_F(CellsBombTest, ANewBombGoesOnARandomFilledCellWithCountTen) {
  FillAll();
  eng::E().random.Seed(9);
  eng::Random replay = eng::E().random;
  ASSERT_TRUE(board->SetActiveBomb());
  // With every cell plain, the first draw is accepted, and the replayed row and column name the
  // cell exactly.
  const int i = replay.Range(0, 7), j = replay.Range(0, 7);
  ASSERT_EQ(bombs->listBomb.size(), 1u);
  TestBomb* b = Bomb(0);
  EXPECT_EQ(std::make_pair(b->iBomb, b->jBomb), std::make_pair(i, j));
  EXPECT_EQ(b->count, 10);
  EXPECT_EQ(b->states, std::vector<int>{0});
  const eng::Vec3 local = board->transformsCells[i][j]->localPosition;
  // The bomb lies behind its cell (z + 0.3), and the face is made slightly see-through, alpha 200,
  // so that it can be seen.
  EXPECT_EQ(b->position, eng::Vec3(local.x, local.y, local.z + 0.3f));
  EXPECT_EQ(board->cells[i][j]->Status(), CellStatus::BOMB);
  EXPECT_EQ(Face(i, j)->color, eng::Color::Bytes(255, 255, 255, 200));
}

TEST_F(CellsBombTest, NoBombWhenEveryFilledCellHoldsAnItem) {
  FillAll(CellStatus::BOMB);
  // One cell is given the other kind of item, so both kinds are shown to be refused.
  board->cells[0][0]->Status(CellStatus::BONUS_TIME);
  EXPECT_FALSE(board->SetActiveBomb());
  EXPECT_TRUE(bombs->listBomb.empty());
}

TEST_F(CellsBombTest, RestoredBombsGetStateOneAtFiveOrLess) {
  Fill(2, 3, CellStatus::BOMB);
  Fill(4, 4, CellStatus::BOMB);
  // The two counts sit on either side of the limit: 5 sets state 1, while 6 sets no state at all,
  // not even the 0 a brand-new bomb gets.
  board->CreateBomb(2, 3, 5);
  board->CreateBomb(4, 4, 6);
  EXPECT_EQ(Bomb(0)->states, std::vector<int>{1});
  EXPECT_TRUE(Bomb(1)->states.empty());
  EXPECT_EQ(Bomb(1)->count, 6);
}

TEST_F(CellsBombTest, TheSnapshotCarriesTheBombCount) {
  Fill(2, 3, CellStatus::BOMB);
  board->CreateBomb(2, 3, 7);
  const std::vector<GameData::CellData> data = board->GetCellsData();
  ASSERT_EQ(data.size(), 1u);
  EXPECT_EQ(data[0], GameData::CellData(2, 3, 2, 3, 7, 0));
}

TEST_F(CellsBombTest, OnlyTheLaterOfTwoBombsAtOneExplodes) {
  Fill(1, 1, CellStatus::BOMB);
  Fill(5, 5, CellStatus::BOMB);
  board->CreateBomb(1, 1, 1);
  board->CreateBomb(5, 5, 1);
  // The countdown walks from the newest bomb back and stops at the explosion, so the older bomb
  // keeps its 1. Code that reacts to the result must not expect every bomb to have ticked.
  EXPECT_TRUE(board->CheckExplose());
  // Restored with 1 left, both got state 1; only the later one got the explosion.
  EXPECT_EQ(Bomb(1)->states, (std::vector<int>{1, 2}));
  EXPECT_EQ(Bomb(1)->count, 0);
  EXPECT_EQ(Bomb(0)->count, 1);
  EXPECT_EQ(Bomb(0)->states, std::vector<int>{1});
}

TEST_F(CellsBombTest, ABombOverAnEmptyCellCountsOnBelowZero) {
  Fill(1, 1, CellStatus::BOMB);
  board->CreateBomb(1, 1, 1);
  // Emptied on the cell directly and not through the board, so the bomb is not marked as eaten and
  // goes on counting: 1, 0, -1. It reaches zero over an empty cell, and there is no explosion.
  board->cells[1][1]->SetActive(false, 0, CellStatus::IN_VISIBLE);
  EXPECT_FALSE(board->CheckExplose());
  EXPECT_FALSE(board->CheckExplose());
  EXPECT_EQ(Bomb(0)->count, -1);
  EXPECT_EQ(Bomb(0)->states, std::vector<int>{1});  // no explosion
}

TEST_F(CellsBombTest, ClearingTheBombsCellRemovesItBeforeTheCountdown) {
  for (int j = 0; j < 8; ++j)
    if (j != 7) Fill(3, j);
  board->cells[3][2]->Status(CellStatus::BOMB);
  // With 1 left, this bomb would go off at the next countdown. The drop has to take it out of the
  // register first.
  board->CreateBomb(3, 2, 1);
  Fill(6, 6, CellStatus::BOMB);
  board->CreateBomb(6, 6, 4);
  // Taken now because the first bomb's removal moves this one from index 1 to index 0.
  TestBomb* other = Bomb(1);
  EXPECT_EQ(Drop({{3, 7, 1}}, 0), 1);
  ASSERT_EQ(bombs->returned.size(), 1u);
  EXPECT_EQ(bombs->returned[0], std::make_tuple(3, 2, 0.f));
  ASSERT_EQ(bombs->listBomb.size(), 1u);
  // The remaining bomb does tick, from 4 to 3, so the walk ran and simply found nothing to
  // explode.
  EXPECT_FALSE(board->CheckExplose());
  EXPECT_EQ(other->count, 3);
}

TEST_F(CellsBombTest, EmptyingACellMarksItsBombEatenAndResetRemovesAll) {
  Fill(2, 2, CellStatus::BOMB);
  board->CreateBomb(2, 2, 8);
  // Going through the board marks the bomb as eaten but leaves it registered. ResetCells then
  // returns the whole register with a single call.
  board->SetActiveCell(false, 0, CellStatus::IN_VISIBLE, 2, 2);
  EXPECT_TRUE(Bomb(0)->isEat);
  EXPECT_FALSE(board->CheckExplose());
  EXPECT_EQ(Bomb(0)->count, 8);  // an eaten bomb is not counted down
  board->ResetCells();
  EXPECT_EQ(bombs->returnedAll, 1);
  EXPECT_TRUE(bombs->listBomb.empty());
}

class CellsTimeTest : public CellsTest {
 protected:
  void SetUp() override {
    CellsTest::SetUp();
    Build(TypeOfGame::GAME_TIME);
    eng::Object* o = eng::CreateObject("PoolAddTime", board->gameObject);
    items = o->AddComponent<TestAddTimePool>();
    port::PoolAddTime::instance.Set(items);
  }
  // The k-th registered item; the cast holds because this pool makes only TestAddTime.
  TestAddTime* Item(size_t k) { return static_cast<TestAddTime*>(items->listAddTime[k].get()); }
  TestAddTimePool* items = nullptr;
};

TEST_F(CellsTimeTest, BonusItemsGoOnDistinctPlainCellsWithFiveToTenSeconds) {
  FillAll(CellStatus::BOMB);
  Fill(0, 0);
  Fill(7, 7);
  eng::E().random.Seed(3);
  // Four are asked for. Each placed item turns its cell into BONUS_TIME, which the random choice
  // refuses, so a cell cannot be used twice. Draws may also miss, so one item is an acceptable
  // result.
  board->SetActiveAddTime(4);
  // Only two acceptable cells: at most two items, never two on one cell.
  ASSERT_GE(items->listAddTime.size(), 1u);
  ASSERT_LE(items->listAddTime.size(), 2u);
  for (size_t k = 0; k < items->listAddTime.size(); ++k) {
    TestAddTime* t = Item(k);
    EXPECT_GE(t->count, 5);
    EXPECT_LE(t->count, 10);
    EXPECT_EQ(board->cells[t->iAdd][t->jAdd]->Status(), CellStatus::BONUS_TIME);
    EXPECT_EQ(Face(t->iAdd, t->jAdd)->color, eng::Color::Bytes(255, 255, 255, 200));
    const eng::Vec3 local = board->transformsCells[t->iAdd][t->jAdd]->localPosition;
    EXPECT_FLOAT_EQ(t->position.z, local.z + 0.3f);
  }
  if (items->listAddTime.size() == 2u) {
    EXPECT_FALSE(Item(0)->CheckVisible(Item(1)->iAdd, Item(1)->jAdd));
  }
}

TEST_F(CellsTimeTest, AnExpiringItemLeavesAPlainOpaqueCellAndTheNextStillTicks) {
  Fill(1, 1);
  Fill(2, 2);
  board->CreateAddTime(1, 1, 1);
  board->CreateAddTime(2, 2, 7);
  TestAddTime* second = Item(1);
  // The first item goes from 1 to 0 and is removed during the walk. The second must still drop
  // from 7 to 6, so removing an entry must not make the walk skip the one after it.
  board->CheckAddTime();
  EXPECT_EQ(second->count, 6);
  EXPECT_EQ(board->cells[1][1]->Status(), CellStatus::VISIBLE);
  EXPECT_EQ(Face(1, 1)->color, eng::Color::White());
  // Returned with delay 0, so it disappears at once; a collected item is returned with a positive
  // delay instead.
  EXPECT_EQ(items->returned, (std::vector<std::tuple<int, int, float>>{{1, 1, 0.f}}));
  EXPECT_EQ(items->listAddTime.size(), 1u);
}

TEST_F(CellsTimeTest, InTheTutorialCountersStopAtFive) {
  Data::isTutorial = true;
  Fill(1, 1);
  Fill(2, 2);
  board->CreateAddTime(1, 1, 7);
  board->CreateAddTime(2, 2, 9);
  // The first two ticks take the items from 7 and 9 to 5 and 7. From the third on, the first item
  // is below 6 and ends the walk, so the other four change nothing.
  for (int tick = 0; tick < 6; ++tick) board->CheckAddTime();
  EXPECT_EQ(Item(0)->count, 5);
  // The walk stops at the first item below 6, so the later one stops with it.
  EXPECT_EQ(Item(1)->count, 7);
}

TEST_F(CellsTimeTest, ClearingAnItemsCellSendsItToTheClock) {
  for (int j = 0; j < 7; ++j) Fill(4, j);
  board->CreateAddTime(4, 3, 7);
  EXPECT_EQ(Drop({{4, 7, 1}}, 0), 1);
  EXPECT_TRUE(Item(0)->isEat);
  // The item is handed back once, with time left for its flight. This pool keeps it registered,
  // which lets the next lines show that the eaten mark alone stops the ticking.
  ASSERT_EQ(items->returned.size(), 1u);
  EXPECT_EQ(std::get<0>(items->returned[0]), 4);
  EXPECT_GT(std::get<2>(items->returned[0]), 0.f);
  board->CheckAddTime();
  EXPECT_EQ(Item(0)->count, 7);  // eaten: no longer ticks
  EXPECT_EQ(board->GetCellsData().size(), 0u);
}

TEST_F(CellsTest, StarsArePlacedOnFilledStarCellsAndFlyWhenCleared) {
  Build(TypeOfGame::GAME_ROTATE);
  eng::Object* o = eng::CreateObject("PoolsStar", board->gameObject);
  TestStarPool* stars = o->AddComponent<TestStarPool>();
  port::PoolsStar::instance.Set(stars);
  for (int j = 0; j < 7; ++j) Fill(5, j);
  // Status 2 marks the dropped square as a star. It also completes row 5, so the star is made when
  // the cell is filled and flies off in the same drop.
  Drop({{5, 7, 2}}, 0);
  // The star square made a star that flew off with the cleared row.
  ASSERT_EQ(stars->pooledObjects.size(), 1u);
  auto* s = static_cast<TestStar*>(stars->pooledObjects[0].get());
  EXPECT_EQ(std::make_pair(s->iStar, s->jStar), std::make_pair(5, 7));
  const eng::Vec3 local = board->transformsCells[5][7]->localPosition;
  // In front of its cell (z - 0.3), unlike bombs and bonus items, which lie behind a see-through
  // face.
  EXPECT_EQ(s->position, eng::Vec3(local.x, local.y, local.z - 0.3f));
  EXPECT_EQ(s->flights, 1);
  // A plain square makes no star.
  Fill(0, 0);
  EXPECT_EQ(stars->pooledObjects.size(), 1u);
}

// ---------------------------------------------------------------- stored mode values

// Whatever number the settings file holds, the game plays the mode that number stands for, and
// every part agrees on it: a value that names no mode (none chosen yet, a newer build's mode, a
// damaged file) is Block Sudoku in the board's size, its pieces, its keys and its clearing rules.
TEST_F(CellsTest, EveryStoredModeValuePlaysOneModeEverywhere) {
  // The number as stored, and the mode that must be played for it. Only 8 to 12 name another mode;
  // the numbers next to them, a negative one and the largest int all fall back to Sudoku.
  struct Case {
    int stored;
    TypeOfGame plays;
  };
  const std::vector<Case> cases = {
      {0, TypeOfGame::GAME_SUDOKU},  {7, TypeOfGame::GAME_SUDOKU},       {8, TypeOfGame::GAME_88},
      {9, TypeOfGame::GAME_TIME},    {10, TypeOfGame::GAME_1010},        {11, TypeOfGame::GAME_BOMB},
      {12, TypeOfGame::GAME_ROTATE}, {13, TypeOfGame::GAME_SUDOKU},      {14, TypeOfGame::GAME_SUDOKU},
      {-5, TypeOfGame::GAME_SUDOKU}, {INT_MAX, TypeOfGame::GAME_SUDOKU},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("stored mode " + std::to_string(c.stored));
    SetUp();  // a fresh scene for each value
    const bool sudoku = c.plays == TypeOfGame::GAME_SUDOKU;
    Build(static_cast<TypeOfGame>(c.stored));
    EXPECT_EQ(static_cast<int>(Data::idTypeGame), c.stored) << "the stored value itself is kept";
    EXPECT_EQ(Data::PlayedMode(), c.plays);
    // Board and keys: the played mode's row of the mode table.
    const ModeRow& row = Data::RowOf(c.plays);
    EXPECT_EQ(Data::MATRIX_N, row.matrixN);
    EXPECT_EQ(static_cast<int>(board->cells.size()), row.matrixN);
    EXPECT_EQ(Data::KEY_GAME_DATA, row.keyGameData);
    EXPECT_EQ(Data::KEY_BEST_SCORE, row.keyBestScore);
    EXPECT_EQ(Data::NAME_GAME, std::optional<std::string>(row.nameGame));
    // Pieces: Block Sudoku deals from its own part of the catalogue, with its own big pieces.
    EXPECT_EQ(Manager::IsBlockBig(33), sudoku);
    EXPECT_EQ(Manager::IsBlockBig(3), !sudoku);
    for (int k = 0; k < 20; ++k) {
      const int id = manager->GeBlockID();
      // Sudoku pieces start at id 14 and the other modes stay below it. Twenty deals give a wrong
      // range a good chance to show.
      EXPECT_EQ(id >= 14, sudoku) << "piece " << id;
    }
    // Clearing: a full 3x3 square counts only in Block Sudoku.
    std::vector<BPoint> square;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) square.emplace_back(i, j, 1);
    // On an 8x8 or 10x10 board the nine squares fill no row or column, so all 9 stay. In Sudoku
    // they count as one line and are cleared.
    EXPECT_EQ(Drop(square, 1), sudoku ? 1 : 0);
    EXPECT_EQ(FilledCount(), sudoku ? 0 : 9);
    // The mode questions agree with one another: exactly one of them is true.
    const int yes = Data::Is88() + Data::Is1010() + Data::IsTime() + Data::IsBomb() + Data::IsRotate() + Data::IsSudoku();
    EXPECT_EQ(yes, 1);
  }
}

}  // namespace
