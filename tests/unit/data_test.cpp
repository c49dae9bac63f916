// Data: the mode table, start-up loading from real settings and preference files, and the
// board <-> world conversion.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "board/data.h"
#include "engine/engine.h"
#include "platform/file_preferences.h"
#include "platform/platform.h"
#include "services/settings_store.h"

namespace {

// The six modes that have names. The start value 0 is not among them, so tests that need an
// unnamed mode supply the number themselves.
const std::vector<TypeOfGame> kModes = {TypeOfGame::GAME_88,   TypeOfGame::GAME_TIME,   TypeOfGame::GAME_1010,
                                        TypeOfGame::GAME_BOMB, TypeOfGame::GAME_ROTATE, TypeOfGame::GAME_SUDOKU};

// Preferences in memory, counting saves.
class MemoryPreferences : public plat::Preferences {
 public:
  bool HasKey(const std::string& key) const override { return values.count(key) != 0; }
  // The default is used only for a missing key. A key stored with empty text returns that empty
  // text, which the test for empty names relies on.
  std::string GetString(const std::string& key, const std::string& d) const override {
    auto it = values.find(key);
    return it == values.end() ? d : it->second;
  }
  void SetString(const std::string& key, const std::string& value) override { values[key] = value; }
  // Nothing is written anywhere; the count lets a test tell a name that was saved from one that
  // was merely loaded.
  void Save() override { ++saves; }
  std::map<std::string, std::string> values;
  int saves = 0;
};

// Data, SettingsStore and plat::Current() are global, so this fixture points them at a new
// temporary directory before each test and puts them back afterwards. Without that, one test's
// fields or files would leak into the next.
class DataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/plorvane-data-XXXXXX";
    // mkdtemp overwrites the X characters in place, so the pattern has to be a writable array and
    // not a string literal.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
    settingsPath = dir + "/settings.dat";
    preferencesPath = dir + "/preferences.txt";
    plat::Current().log = [this](const std::string& line) { logs.push_back(line); };
    SettingsStore::Configure(settingsPath);
    InstallFilePreferences();
    // A fixed seed makes the generated player names the same from run to run.
    eng::E().random.Seed(7);
    Data::ResetAll();
  }
  void TearDown() override {
    // The store belongs to the fixture or to a test's local variable, and the log function
    // captures this. Both have to be detached before those objects are gone.
    plat::Current().preferences = nullptr;
    plat::Current().log = nullptr;
    SettingsStore::Configure("");
    Data::ResetAll();
    std::filesystem::remove_all(dir);
  }

  // A fresh preference store read from the preference file, as at the start of a run.
  void InstallFilePreferences() {
    // This assignment destroys the previous store, so the raw pointer held by the platform has to
    // be set again straight after it.
    preferences = std::make_unique<plat::FilePreferences>(preferencesPath);
    plat::Current().preferences = preferences.get();
  }
  void WriteSettings(const std::string& text) {
    std::ofstream out(settingsPath, std::ios::binary);
    out << text;
    // A failed ASSERT returns from this helper alone; the calling test carries on.
    ASSERT_TRUE(out.good());
  }
  // The number in a generated name "Player<digits>", or -1 when the name has another shape.
  static int GeneratedNumber(const std::string& name) {
    // The prefix is 6 characters, so a length of 9 or 10 means three or four digits. The upper
    // limit of 1999 is left to the callers.
    if (name.rfind("Player", 0) != 0 || name.size() < 9 || name.size() > 10) return -1;
    for (size_t n = 6; n < name.size(); ++n)
      if (name[n] < '0' || name[n] > '9') return -1;
    // A leading zero is refused, so "Player0123" gives -1 and not 123.
    if (name[6] == '0') return -1;
    // At most four characters remain and they are all digits, so stoi can neither throw nor
    // overflow.
    return std::stoi(name.substr(6));
  }

  std::string dir, settingsPath, preferencesPath;
  std::unique_ptr<plat::FilePreferences> preferences;
  std::vector<std::string> logs;
};

// The value of every Data field at one moment.
struct DataFields {
  bool isPauseGame;
  bool isGameOver;
  int idPopup;
  int isSound;
  float DISTANCE_CELL;
  float B_LEFT;
  float B_BOT;
  int MATRIX_N;
  float SCALE_BOT;
  std::string KEY_GAME_DATA;
  std::string KEY_BEST_SCORE;
  std::string CHILD_ROOT;
  // Optional because there is no board name until Init has applied a mode's row; namePlayer is
  // likewise empty until InitStatic.
  std::optional<std::string> NAME_GAME;
  std::array<float, 3> POS_BLOCK_BOT;
  TypeOfGame idTypeGame;
  std::optional<std::string> namePlayer;
  int countView;
  bool isTutorial;
  int countHelp;
  int countHelpTime;
  int countHelpBomb;
  int countHelpRotate;
  int countHelpSudoku;
  float scaleBlockTypeGame;
  bool isShowInterstitial;
  bool isViewVideo;
  bool ALLOW_RATE;
  bool isSubRotate;
  int countRotate;
  bool isCreateTogetther;
  int TYPE_RANK;
  bool IS_CLICKED;
  std::array<RankTable, 3> listRanks;
  std::array<bool, 3> listLoadMore;
  std::array<int, 3> listPageMore;
  bool isFinishVideoReward;

  // The values are matched to the members by position, so the list has to keep the order of the
  // declarations. Two swapped fields of the same type would still compile. A new field needs a
  // member, an entry here and a line in ExpectStartValues.
  static DataFields Capture() {
    return {Data::isPauseGame, Data::isGameOver, Data::idPopup, Data::isSound, Data::DISTANCE_CELL, Data::B_LEFT, Data::B_BOT, Data::MATRIX_N, Data::SCALE_BOT, Data::KEY_GAME_DATA, Data::KEY_BEST_SCORE, Data::CHILD_ROOT, Data::NAME_GAME, Data::POS_BLOCK_BOT, Data::idTypeGame, Data::namePlayer, Data::countView, Data::isTutorial, Data::countHelp, Data::countHelpTime, Data::countHelpBomb, Data::countHelpRotate, Data::countHelpSudoku, Data::scaleBlockTypeGame, Data::isShowInterstitial, Data::isViewVideo, Data::ALLOW_RATE, Data::isSubRotate, Data::countRotate, Data::isCreateTogetther, Data::TYPE_RANK, Data::IS_CLICKED, Data::listRanks, Data::listLoadMore, Data::listPageMore, Data::isFinishVideoReward};
  }
};

// Taken while the test program starts, before any test (or Init) has run: the values the
// fields are declared with.
const DataFields kAtProgramStart = DataFields::Capture();

// Used for the snapshot taken at program start and for the state after ResetAll, so both are held
// to the same list of values.
void ExpectStartValues(const DataFields& d) {
  EXPECT_FALSE(d.isPauseGame);
  EXPECT_FALSE(d.isGameOver);
  EXPECT_EQ(d.idPopup, 0);
  EXPECT_EQ(d.isSound, 0);
  EXPECT_EQ(d.DISTANCE_CELL, 0.f);
  // Exact comparison works for these floats because they are plain literals and nothing has been
  // calculated from them.
  EXPECT_EQ(d.B_LEFT, -2.94f);
  EXPECT_EQ(d.B_BOT, -2.15f);
  EXPECT_EQ(d.MATRIX_N, 0);
  EXPECT_EQ(d.SCALE_BOT, 0.f);
  EXPECT_EQ(d.KEY_GAME_DATA, "Zumbar2KtData0808");
  EXPECT_EQ(d.KEY_BEST_SCORE, "Zumbar2KtBest0808");
  EXPECT_EQ(d.CHILD_ROOT, "get_send_score");
  EXPECT_FALSE(d.NAME_GAME.has_value());
  EXPECT_EQ(d.POS_BLOCK_BOT, (std::array<float, 3>{-2.2f, 0.f, 2.2f}));
  // Zero names no mode, which is how "none chosen yet" is represented.
  EXPECT_EQ(static_cast<int>(d.idTypeGame), 0);
  EXPECT_FALSE(d.namePlayer.has_value());
  EXPECT_EQ(d.countView, 0);
  EXPECT_FALSE(d.isTutorial);
  EXPECT_EQ(d.countHelp, 0);
  EXPECT_EQ(d.countHelpTime, 0);
  EXPECT_EQ(d.countHelpBomb, 0);
  EXPECT_EQ(d.countHelpRotate, 0);
  EXPECT_EQ(d.countHelpSudoku, 0);
  EXPECT_EQ(d.scaleBlockTypeGame, 1.0f);
  EXPECT_TRUE(d.isShowInterstitial);
  EXPECT_FALSE(d.isViewVideo);
  EXPECT_TRUE(d.ALLOW_RATE);
  EXPECT_FALSE(d.isSubRotate);
  EXPECT_EQ(d.countRotate, 0);
  EXPECT_FALSE(d.isCreateTogetther);
  EXPECT_EQ(d.TYPE_RANK, 0);
  EXPECT_FALSE(d.IS_CLICKED);
  EXPECT_EQ(d.listRanks.size(), 3u);
  EXPECT_EQ(d.listLoadMore, (std::array<bool, 3>{true, true, true}));
  EXPECT_EQ(d.listPageMore, (std::array<int, 3>{0, 0, 0}));
  EXPECT_FALSE(d.isFinishVideoReward);
}

TEST_F(DataTest, BeforeTheFirstInitTheStartValuesHold) {
  // Checks the snapshot and not the live fields, because SetUp has already called ResetAll by now.
  ExpectStartValues(kAtProgramStart);
  // With no geometry yet a conversion must still not crash; it lands far off the board.
  const BPoint p = Data::PosToMatrix({0.f, 0.f, 0.f});
  // x holds the row. With a cell distance of 0 its quotient is 2.15 / 0, which is infinite, so the
  // test accepts a result beyond either end and does not fix one value.
  EXPECT_TRUE(p.x < 0 || p.x >= 1000);
}

TEST_F(DataTest, ResetAllRestoresEveryField) {
  // These flags start as false, so each is set to the opposite. A flag that ResetAll forgot would
  // then keep its changed value and fail below.
  Data::isPauseGame = Data::isGameOver = Data::isTutorial = Data::isViewVideo = Data::isSubRotate = true;
  Data::isCreateTogetther = Data::IS_CLICKED = Data::isFinishVideoReward = true;
  // These two start as true, so they are dirtied the other way round.
  Data::isShowInterstitial = Data::ALLOW_RATE = false;
  Data::idPopup = Data::isSound = Data::countView = Data::countHelp = Data::countHelpTime = 3;
  Data::countHelpBomb = Data::countHelpRotate = Data::countHelpSudoku = Data::countRotate = Data::TYPE_RANK = 2;
  Data::CHILD_ROOT = "get_more_rank";
  Data::namePlayer = "Someone";
  Data::idTypeGame = TypeOfGame::GAME_ROTATE;
  // Init fills the geometry, the keys and the board name from the rotate row, so they need not be
  // dirtied by hand. That row's tray also differs from the start positions.
  Data::Init();
  Data::listLoadMore = {false, false, false};
  Data::listPageMore = {4, 5, 6};
  Data::ResetAll();
  ExpectStartValues(DataFields::Capture());
}

TEST_F(DataTest, ConstantsHoldTheirKeys) {
  EXPECT_EQ(Data::SCALE_MOVE, 1.11f);
  EXPECT_EQ(Data::DISTANCE_BLOCK_ROOT, 0.85f);
  EXPECT_EQ(Data::DISTANCE_EFFECT, 0.1f);
  EXPECT_EQ(Data::TAKE_RANK, 10);
  // Stored values are looked up by these exact strings; after a change, a value saved under the
  // old key would no longer be found.
  const std::vector<std::pair<std::string, std::string>> keys = {
      {Data::KEY_NAME_PLAYER, "Zumbar2KtName"},         {Data::GAME_MODE, "Zumbar2Kt0808"},
      {Data::KEY_SOUND, "Zumbar2KtSound"},              {Data::KEY_ID_TYPE_GAME, "Zumbar2KtIDTypeGame"},
      {Data::KEY_HELP, "Zumbar2KtHelp"},                {Data::KEY_HELP_TIME, "Zumbar2KtHelpTime"},
      {Data::KEY_HELP_BOMB, "Zumbar2KtHelpBomb"},       {Data::KEY_HELP_ROTATE, "Zumbar2KtHelpRotate"},
      {Data::KEY_HELP_SUDOKU, "Zumbar2KtHelpSudoku"},   {Data::KEY_ALLOW_RATE, "Zumbar2KtAllowRate"},
  };
  for (const auto& [actual, expected] : keys) EXPECT_EQ(actual, expected);
  // The settings file stores a mode as its number, so renumbering the enum would make an existing
  // file select a different mode.
  EXPECT_EQ(static_cast<int>(TypeOfGame::GAME_88), 8);
  EXPECT_EQ(static_cast<int>(TypeOfGame::GAME_SUDOKU), 13);
  EXPECT_EQ(static_cast<int>(CellStatus::BONUS_TIME), 5);
  EXPECT_EQ(sizeof(CellStatus), 4u);
  EXPECT_EQ(sizeof(TypeOfGame), 4u);
}

TEST_F(DataTest, InitAppliesTheRowOfTheModePlayed) {
  // Named modes, and values that name none (no mode chosen yet, a newer build's mode, a damaged file).
  for (int stored : {8, 9, 10, 11, 12, 13, 0, 7, 14, -1, INT_MIN, INT_MAX}) {
    // Names the mode in a failure message, since the same checks run for twelve different values.
    SCOPED_TRACE("mode " + std::to_string(stored));
    // Start each from another mode's values, so a field Init forgets shows up.
    Data::idTypeGame = stored == 10 ? TypeOfGame::GAME_ROTATE : TypeOfGame::GAME_1010;
    Data::Init();
    // Set by cast, because half of the values tested name no mode.
    Data::idTypeGame = static_cast<TypeOfGame>(stored);
    Data::Init();
    const bool named = stored >= 8 && stored <= 13;
    // A number outside 8 to 13 is played as sudoku: 7, 14 and -1 all end up with the sudoku row.
    EXPECT_EQ(Data::PlayedMode(), named ? static_cast<TypeOfGame>(stored) : TypeOfGame::GAME_SUDOKU);
    const ModeRow& row = Data::RowOf(Data::PlayedMode());
    // Compares addresses, so an unnamed mode has to lead to the very same row object and not just
    // to equal values.
    EXPECT_EQ(&Data::RowOf(Data::idTypeGame), &row);
    // The expected values come from the row itself, so this block checks that Init copies them.
    // What the rows contain is checked by other tests.
    EXPECT_EQ(Data::MATRIX_N, row.matrixN);
    EXPECT_EQ(Data::DISTANCE_CELL, row.distanceCell);
    EXPECT_EQ(Data::B_LEFT, row.bLeft);
    EXPECT_EQ(Data::B_BOT, row.bBot);
    EXPECT_EQ(Data::SCALE_BOT, row.scaleBot);
    EXPECT_EQ(Data::scaleBlockTypeGame, row.scaleBlock);
    EXPECT_EQ(Data::POS_BLOCK_BOT, row.tray);
    EXPECT_EQ(Data::KEY_GAME_DATA, row.keyGameData);
    EXPECT_EQ(Data::KEY_BEST_SCORE, row.keyBestScore);
    EXPECT_EQ(Data::NAME_GAME, std::optional<std::string>(row.nameGame));
    EXPECT_EQ(static_cast<int>(Data::idTypeGame), stored) << "Init must not change the mode";
  }
}

TEST_F(DataTest, EachModeHasItsOwnBoardSizeKeysAndBoardName) {
  // Both sets live across the whole loop, so a clash is caught between two modes as well as inside
  // one row.
  std::set<std::string> keys, names;
  for (TypeOfGame mode : kModes) {
    SCOPED_TRACE(static_cast<int>(mode));
    const ModeRow& row = Data::RowOf(mode);
    // 10 cells a side for GAME_1010, 9 for sudoku and 8 for the other four.
    const int expected = mode == TypeOfGame::GAME_1010 ? 10 : mode == TypeOfGame::GAME_SUDOKU ? 9 : 8;
    EXPECT_EQ(row.matrixN, expected);
    // Pieces are laid out at scale 1 on an 8x8 board; a finer board draws everything smaller.
    EXPECT_EQ(row.scaleBlock == 1.0f, expected == 8);
    for (const char* key : {row.keyGameData, row.keyBestScore}) {
      // rfind with position 0 can match only at the start, so this is a prefix test.
      EXPECT_EQ(std::string(key).rfind("Zumbar2Kt", 0), 0u) << key;
      EXPECT_TRUE(keys.insert(key).second) << key << " is used twice";
    }
    EXPECT_TRUE(names.insert(row.nameGame).second) << row.nameGame;
  }
}

TEST_F(DataTest, CellCentresSpanTheSameAreaInEveryMode) {
  for (TypeOfGame mode : kModes) {
    Data::idTypeGame = mode;
    Data::Init();
    // The last index is 7, 8 or 9 depending on the mode, yet the far corner has to land in the
    // same place.
    const int last = Data::MATRIX_N - 1;
    const eng::Vec3 low = Data::MatrixToPos(0, 0), high = Data::MatrixToPos(last, last);
    // The tolerance absorbs small differences between modes. In GAME_1010 the columns run from
    // -2.96 to -2.96 + 9 * 0.66 = 2.98, and both ends are within 0.1 of 2.9 in size.
    EXPECT_NEAR(low.x, -2.9f, 0.1f);
    EXPECT_NEAR(high.x, 2.9f, 0.1f);
    EXPECT_NEAR(low.y, -1.7f, 0.1f);
    EXPECT_NEAR(high.y, 4.1f, 0.1f);
    EXPECT_EQ(low.z, 0.f);
  }
}

TEST_F(DataTest, MatrixToPosIsTheFloatFormula) {
  Data::idTypeGame = TypeOfGame::GAME_1010;
  Data::Init();
  const eng::Vec3 p = Data::MatrixToPos(3, 7);
  // The second argument is the column and drives x, while the first is the row and drives y: (3,
  // 7) gives about x 1.66 and y 0.208. The equality is exact, so the sum has to be done in float;
  // doubles could round differently.
  EXPECT_EQ(p.x, -2.96f + 0.66f * 7.f);
  EXPECT_EQ(p.y, -1.772f + 0.66f * 3.f);
  // Indexes outside the board are calculated like the rest: column 10 is one past the last and
  // gives about 3.64.
  EXPECT_EQ(Data::MatrixToPos(-1, 10).x, -2.96f + 0.66f * 10.f);
}

TEST_F(DataTest, PosToMatrixInvertsMatrixToPosOnEveryCellOfEveryMode) {
  for (TypeOfGame mode : kModes) {
    Data::idTypeGame = mode;
    Data::Init();
    // A cell centre divides back to a whole number give or take float error. The conversion
    // therefore has to round; cutting off the fraction would lose a cell whenever the quotient
    // came out a hair low.
    for (int i = 0; i < Data::MATRIX_N; ++i)
      for (int j = 0; j < Data::MATRIX_N; ++j)
        EXPECT_EQ(Data::PosToMatrix(Data::MatrixToPos(i, j)), BPoint(i, j, 1))
            << "mode " << static_cast<int>(mode) << " cell " << i << "," << j;
  }
}

// The world y whose row quotient is exactly `quotient` in float arithmetic, found among the
// floats next to the decimal answer; nullopt when none is.
std::optional<float> YWithRowQuotient(float quotient) {
  // Reads the current geometry, so Init has to have run for the mode in question.
  float y = Data::B_BOT + quotient * Data::DISTANCE_CELL;
  float up = y, down = y;
  // Tries up to 64 neighbouring floats on each side, because rounding in the multiplication and
  // division can put the exact quotient slightly off the decimal answer.
  for (int step = 0; step < 64; ++step) {
    if ((up - Data::B_BOT) / Data::DISTANCE_CELL == quotient) return up;
    if ((down - Data::B_BOT) / Data::DISTANCE_CELL == quotient) return down;
    up = std::nextafter(up, INFINITY);
    down = std::nextafter(down, -INFINITY);
  }
  return std::nullopt;
}

// The nearest float above (direction +1) or below (-1) y whose row quotient differs from y's.
float NextYWithOtherQuotient(float y, int direction) {
  // Needs the cell distance that Init sets; with a distance of 0 the quotient would not change
  // from one y to the next.
  const float q = (y - Data::B_BOT) / Data::DISTANCE_CELL;
  float other = y;
  // Neighbouring floats can share a quotient after rounding, so a single step is not enough; it
  // goes on until the quotient really moves.
  do other = std::nextafter(other, direction > 0 ? INFINITY : -INFINITY);
  while ((other - Data::B_BOT) / Data::DISTANCE_CELL == q);
  return other;
}

TEST_F(DataTest, ExactHalvesBetweenRowsGoToTheEvenRow) {
  struct Case {
    float quotient;
    int row, rowJustBelow, rowJustAbove;
  };
  // A half goes to the even neighbour: 2.5 to 2, 3.5 to 4, 6.5 to 6. The nearest quotient on
  // either side is no longer a tie and rounds normally, so just above 2.5 gives 3 and just below
  // 3.5 gives 3.
  const std::vector<Case> cases = {{2.5f, 2, 2, 3}, {3.5f, 4, 3, 4}, {6.5f, 6, 6, 7}};
  int checked = 0;
  for (TypeOfGame mode : kModes) {
    Data::idTypeGame = mode;
    Data::Init();
    // The centre of column 1, kept fixed so that the last check can show that a tie in the row
    // leaves the column alone.
    const float x = Data::MatrixToPos(0, 1).x;
    for (const Case& c : cases) {
      SCOPED_TRACE("mode " + std::to_string(static_cast<int>(mode)) + " quotient " + std::to_string(c.quotient));
      const std::optional<float> y = YWithRowQuotient(c.quotient);
      if (!y) continue;  // no float lands exactly on this half with this mode's geometry
      ++checked;
      EXPECT_EQ(Data::PosToMatrix({x, *y, 0.f}).x, c.row);
      EXPECT_EQ(Data::PosToMatrix({x, NextYWithOtherQuotient(*y, -1), 0.f}).x, c.rowJustBelow);
      EXPECT_EQ(Data::PosToMatrix({x, NextYWithOtherQuotient(*y, +1), 0.f}).x, c.rowJustAbove);
      EXPECT_EQ(Data::PosToMatrix({x, *y, 0.f}).y, 1);
    }
  }
  // Six modes with three halves make 18 combinations. Requiring 14 keeps the skip above from
  // quietly emptying the test.
  EXPECT_GE(checked, 14);
  // The two halves named for the board must be reachable on the classic board.
  Data::idTypeGame = TypeOfGame::GAME_88;
  Data::Init();
  // Asserted first because the lines below dereference the result without looking.
  ASSERT_TRUE(YWithRowQuotient(2.5f).has_value());
  ASSERT_TRUE(YWithRowQuotient(3.5f).has_value());
  EXPECT_EQ(Data::PosToMatrix({0.f, *YWithRowQuotient(2.5f), 0.f}).x, 2);
  EXPECT_EQ(Data::PosToMatrix({0.f, *YWithRowQuotient(3.5f), 0.f}).x, 4);
}

TEST_F(DataTest, RoundingOfHalvesOnExactGeometry) {
  // A unit grid at the origin makes every quotient exact, halves near zero included.
  Data::B_LEFT = 0.f;
  Data::B_BOT = 0.f;
  Data::DISTANCE_CELL = 1.f;
  // Covers ties on both sides of zero and the floats right next to a half. Adding 0.5 and rounding
  // down would fail on 0.49999997, since that sum becomes 1 in float.
  const std::vector<std::pair<float, int>> cases = {
      {-2.5f, -2}, {-1.5f, -2}, {-0.5f, 0}, {0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {3.5f, 4}, {4.5f, 4},
      {0.49999997f, 0}, {0.50000006f, 1}, {-0.50000006f, -1}, {7.f, 7}, {-3.f, -3},
  };
  for (const auto& [v, rounded] : cases) {
    // Each value goes through both axes with the other coordinate at 0, so a rounding rule applied
    // to just one of them would show.
    EXPECT_EQ(Data::PosToMatrix({v, 0.f, 0.f}).y, rounded) << "column of " << v;
    EXPECT_EQ(Data::PosToMatrix({0.f, v, 0.f}).x, rounded) << "row of " << v;
  }
}

TEST_F(DataTest, PositionsOffTheBoardAreNotClamped) {
  Data::idTypeGame = TypeOfGame::GAME_88;
  Data::Init();
  // y stays on row 2 so that only the column varies between the cases.
  const float d = Data::DISTANCE_CELL, y = Data::MatrixToPos(2, 0).y;
  struct Case {
    float x;
    int column;
  };
  // The offsets are counted in cells from the centre of column 0: -0.6 rounds to -1, -0.4 still
  // belongs to column 0, and 8 is one past the last column.
  const std::vector<Case> cases = {
      {Data::B_LEFT - 0.6f * d, -1}, {Data::B_LEFT - 0.4f * d, 0}, {Data::B_LEFT - 3.f * d, -3},
      {Data::B_LEFT + 8.f * d, 8},   {Data::B_LEFT + 20.f * d, 20},
  };
  for (const Case& c : cases) {
    const BPoint p = Data::PosToMatrix({c.x, y, 0.f});
    EXPECT_EQ(p.y, c.column) << c.x;
    EXPECT_EQ(p.x, 2);
    // The status is the same off the board as on it, so it cannot tell a caller whether the
    // position is valid; the indexes have to be compared with MATRIX_N.
    EXPECT_EQ(p.status, static_cast<int>(CellStatus::VISIBLE));
  }
  EXPECT_EQ(Data::PosToMatrix({0.f, Data::B_BOT - 2.f * d, 0.f}).x, -2);
  // Absurd positions saturate instead of overflowing.
  EXPECT_EQ(Data::PosToMatrix({1e30f, 0.f, 0.f}).y, INT_MAX);
  // Converting a float outside the range of int is undefined in C++, so the limits have to be
  // applied before the conversion. NaN has no nearest cell and ends at INT_MIN.
  EXPECT_EQ(Data::PosToMatrix({-1e30f, 0.f, 0.f}).y, INT_MIN);
  EXPECT_EQ(Data::PosToMatrix({NAN, 0.f, 0.f}).y, INT_MIN);
}

TEST_F(DataTest, OnlyRotateModeShiftsTheTray) {
  for (TypeOfGame mode : kModes) {
    Data::idTypeGame = mode;
    Data::Init();
    // The rotate tray is moved to the right and its slots are 1.9 apart; elsewhere they are 2.2
    // apart and centred on 0.
    const std::array<float, 3> expected =
        mode == TypeOfGame::GAME_ROTATE ? std::array<float, 3>{-1.4f, 0.5f, 2.4f} : std::array<float, 3>{-2.2f, 0.f, 2.2f};
    EXPECT_EQ(Data::POS_BLOCK_BOT, expected) << static_cast<int>(mode);
  }
}

TEST_F(DataTest, FirstStartUsesDefaultsAndKeepsTheGeneratedName) {
  // The temporary directory holds neither file yet, so what is loaded here comes from the
  // defaults.
  Data::InitStatic();
  EXPECT_EQ(Data::isSound, 1);
  EXPECT_EQ(Data::countHelp, 0);
  EXPECT_EQ(Data::countHelpTime, 0);
  EXPECT_EQ(Data::countHelpBomb, 0);
  EXPECT_EQ(Data::countHelpRotate, 0);
  EXPECT_EQ(Data::countHelpSudoku, 0);
  EXPECT_TRUE(Data::ALLOW_RATE);
  // No help has been counted yet, and the tutorial stays on while that count is below six.
  EXPECT_TRUE(Data::isTutorial);
  EXPECT_EQ(static_cast<int>(Data::idTypeGame), 0);
  ASSERT_TRUE(Data::namePlayer.has_value());
  const std::string name = *Data::namePlayer;
  const int number = GeneratedNumber(name);
  EXPECT_GE(number, 100) << name;
  EXPECT_LE(number, 1999) << name;
  // Saved at once to the preference file, not only to memory.
  EXPECT_EQ(plat::FilePreferences(preferencesPath).GetString(Data::KEY_NAME_PLAYER, ""), name);
  // The defaults are now in the settings table; Data itself never flushes.
  for (const std::string& key : {Data::KEY_SOUND, Data::KEY_HELP, Data::KEY_HELP_TIME, Data::KEY_HELP_BOMB,
                                 Data::KEY_HELP_ROTATE, Data::KEY_HELP_SUDOKU, Data::KEY_ALLOW_RATE, Data::KEY_ID_TYPE_GAME})
    EXPECT_TRUE(SettingsStore::HasKey(key)) << key;
  // The keys checked above are therefore held in memory, and it is up to other code to write them
  // out.
  EXPECT_FALSE(std::filesystem::exists(settingsPath));

  // The next run: fresh stores read from the same files, another random sequence.
  Data::ResetAll();
  // With the fields and the settings table both emptied, the name can come back only from the
  // preference file.
  SettingsStore::Reset();
  InstallFilePreferences();
  // With another seed a newly generated name would most likely differ, so an equal name shows that
  // it was read and not made again.
  eng::E().random.Seed(99991);
  Data::InitStatic();
  EXPECT_EQ(Data::namePlayer, std::optional<std::string>(name));
  EXPECT_TRUE(logs.empty());
}

TEST_F(DataTest, GeneratedNamesCoverTheRangeAndAreSavedOnce) {
  std::set<int> numbers;
  for (uint64_t seed = 1; seed <= 400; ++seed) {
    // A new, empty store for each seed, so InitStatic has to generate a name every time.
    MemoryPreferences memory;
    plat::Current().preferences = &memory;
    eng::E().random.Seed(seed);
    Data::InitStatic();
    ASSERT_TRUE(Data::namePlayer.has_value());
    const int number = GeneratedNumber(*Data::namePlayer);
    ASSERT_GE(number, 100) << *Data::namePlayer;
    ASSERT_LE(number, 1999) << *Data::namePlayer;
    numbers.insert(number);
    EXPECT_EQ(memory.values[Data::KEY_NAME_PLAYER], *Data::namePlayer);
    // One save for a new name; the test after this one expects none for a name that was already
    // stored.
    EXPECT_EQ(memory.saves, 1);
    // The store is destroyed at the end of this pass, so the global pointer must not keep its
    // address.
    plat::Current().preferences = nullptr;
  }
  // There are 1900 possible numbers, and 400 even draws give about 360 different ones, so 300
  // leaves room for chance. The set is sorted, so the next two checks look at its smallest and
  // largest number and would catch a narrowed range.
  EXPECT_GT(numbers.size(), 300u);
  EXPECT_LT(*numbers.begin(), 200);
  EXPECT_GT(*numbers.rbegin(), 1900);
}

TEST_F(DataTest, AStoredNameIsKeptAndNotSavedAgain) {
  MemoryPreferences memory;
  // The accented letter takes more than one byte in UTF-8 and has to come through unchanged.
  memory.values[Data::KEY_NAME_PLAYER] = "Zoë";
  plat::Current().preferences = &memory;
  Data::InitStatic();
  EXPECT_EQ(Data::namePlayer, std::optional<std::string>("Zoë"));
  // Loading must not write back what it has just read.
  EXPECT_EQ(memory.saves, 0);
}

TEST_F(DataTest, AnEmptyStoredNameIsReplacedByAGeneratedOne) {
  MemoryPreferences memory;
  // The key exists here, so checking for its presence is not enough; the text itself has to be
  // looked at.
  memory.values[Data::KEY_NAME_PLAYER] = "";
  plat::Current().preferences = &memory;
  Data::InitStatic();
  // An empty or unchanged name would give -1 here.
  EXPECT_GE(GeneratedNumber(*Data::namePlayer), 100);
  EXPECT_EQ(memory.values[Data::KEY_NAME_PLAYER], *Data::namePlayer);
}

TEST_F(DataTest, WithoutAPreferenceStoreTheNameLastsForTheRun) {
  plat::Current().preferences = nullptr;
  Data::InitStatic();
  ASSERT_TRUE(Data::namePlayer.has_value());
  EXPECT_GE(GeneratedNumber(*Data::namePlayer), 100);
  // Without a store the name cannot be kept, and the single log line reports which name is in use
  // for this run.
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].find(*Data::namePlayer), std::string::npos);
}

TEST_F(DataTest, InitStaticLoadsTheStoredSettings) {
  // Entries have the form key : value : type and are separated by semicolons. The help counts
  // differ from one another and from their default of 0, so two mixed-up keys would show.
  WriteSettings(
      "Zumbar2KtSound : 0 : System.Int32 ; Zumbar2KtHelp : 9 : System.Int32 ; Zumbar2KtHelpTime : 2 : System.Int32 ; "
      "Zumbar2KtHelpBomb : 3 : System.Int32 ; Zumbar2KtHelpRotate : 4 : System.Int32 ; Zumbar2KtHelpSudoku : 5 : System.Int32 ; "
      "Zumbar2KtAllowRate : false : System.Boolean ; Zumbar2KtIDTypeGame : 12 : System.Int32");
  Data::InitStatic();
  EXPECT_EQ(Data::isSound, 0);
  EXPECT_EQ(Data::countHelp, 9);
  EXPECT_EQ(Data::countHelpTime, 2);
  EXPECT_EQ(Data::countHelpBomb, 3);
  EXPECT_EQ(Data::countHelpRotate, 4);
  EXPECT_EQ(Data::countHelpSudoku, 5);
  EXPECT_FALSE(Data::ALLOW_RATE);
  EXPECT_EQ(Data::idTypeGame, TypeOfGame::GAME_ROTATE);
  // The stored help count of 9 is past the limit of six.
  EXPECT_FALSE(Data::isTutorial);
  EXPECT_EQ(Data::MATRIX_N, 0) << "InitStatic does not apply the mode table";
}

TEST_F(DataTest, ClassicTutorialRunsUntilCountHelpReachesSix) {
  // 5 and 6 stand on either side of the limit. A negative count is simply below six, so the
  // tutorial runs.
  for (const auto& [count, tutorial] : std::vector<std::pair<int, bool>>{{0, true}, {5, true}, {6, false}, {40, false}, {-3, true}}) {
    // The store is configured again before each write so that InitStatic reads the new file and
    // not the count loaded in the previous pass.
    SettingsStore::Configure(settingsPath);
    WriteSettings("Zumbar2KtHelp : " + std::to_string(count) + " : System.Int32");
    Data::InitStatic();
    EXPECT_EQ(Data::isTutorial, tutorial) << count;
  }
}

TEST_F(DataTest, InitStaticAndResetStaticResetTheirFlags) {
  // Gives both functions the same changed state to start from, so their effects can be compared.
  auto dirty = [] {
    Data::isShowInterstitial = false;
    Data::isViewVideo = Data::isPauseGame = Data::isGameOver = Data::isFinishVideoReward = true;
    Data::countRotate = 3;
  };
  dirty();
  Data::InitStatic();
  EXPECT_TRUE(Data::isShowInterstitial);
  EXPECT_FALSE(Data::isViewVideo);
  EXPECT_FALSE(Data::isPauseGame);
  EXPECT_FALSE(Data::isGameOver);
  EXPECT_EQ(Data::countRotate, 0);
  EXPECT_TRUE(Data::isFinishVideoReward) << "only ResetStatic clears the reward flag";

  dirty();
  // Of the fields changed by dirty, the two functions differ on two: InitStatic clears countRotate
  // and leaves the reward flag, while ResetStatic does the reverse.
  Data::ResetStatic();
  EXPECT_TRUE(Data::isShowInterstitial);
  EXPECT_FALSE(Data::isViewVideo);
  EXPECT_FALSE(Data::isPauseGame);
  EXPECT_FALSE(Data::isGameOver);
  EXPECT_FALSE(Data::isFinishVideoReward);
  EXPECT_EQ(Data::countRotate, 3) << "ResetStatic leaves the charges alone";
}

// --- deployment settings

class DeploymentTest : public ::testing::Test {
 protected:
  // The saved values are matched to these names by index, so SetUp and TearDown have to go through
  // them in the same order.
  static constexpr const char* kNames[] = {"PLORVANE_LINK_SHARE", "PLORVANE_LINK_RATE", "PLORVANE_LEADERBOARD_URL"};
  void SetUp() override {
    for (const char* name : kNames) {
      const char* v = std::getenv(name);
      // A variable that was not set is kept apart from one that was set to empty text, so TearDown
      // can restore either state exactly.
      saved.push_back(v ? std::optional<std::string>(v) : std::nullopt);
      ::unsetenv(name);
    }
  }
  void TearDown() override {
    for (size_t n = 0; n < saved.size(); ++n) {
      if (saved[n])
        ::setenv(kNames[n], saved[n]->c_str(), 1);
      else
        ::unsetenv(kNames[n]);
    }
    // Changing the environment does not touch Data by itself, so the links and the address are
    // loaded again from the restored variables.
    Data::LoadDeploymentSettings();
  }
  std::vector<std::optional<std::string>> saved;
};

TEST_F(DeploymentTest, DefaultsWhenTheEnvironmentSaysNothing) {
  Data::LoadDeploymentSettings();
  EXPECT_EQ(Data::LINK_SHARE, "https://plorvane.example/store");
  EXPECT_EQ(Data::LINK_RATE, "https://plorvane.example/store");
  EXPECT_EQ(Data::DOMAIN, "http://127.0.0.1:8080/");
  ::setenv("PLORVANE_LEADERBOARD_URL", "", 1);
  // A variable that is set but empty counts as not set, so the default address stays.
  Data::LoadDeploymentSettings();
  EXPECT_EQ(Data::DOMAIN, "http://127.0.0.1:8080/");
}

TEST_F(DeploymentTest, EnvironmentValuesAreUsedAndTheAddressEndsInASlash) {
  struct Case {
    const char* url;
    const char* domain;
  };
  // The first address already ends in a slash and must not gain a second one; the other has to
  // have one added.
  for (const Case& c : {Case{"https://scores.test/api/", "https://scores.test/api/"},
                        Case{"http://10.0.0.2:9000", "http://10.0.0.2:9000/"}}) {
    ::setenv("PLORVANE_LINK_SHARE", "https://share.test/p", 1);
    ::setenv("PLORVANE_LINK_RATE", "https://rate.test/p", 1);
    ::setenv("PLORVANE_LEADERBOARD_URL", c.url, 1);
    // The new values take effect at this call and not when the variables are set.
    Data::LoadDeploymentSettings();
    EXPECT_EQ(Data::LINK_SHARE, "https://share.test/p");
    EXPECT_EQ(Data::LINK_RATE, "https://rate.test/p");
    EXPECT_EQ(Data::DOMAIN, c.domain);
  }
}

TEST_F(DeploymentTest, SettersOverrideAndEmptyRestoresTheDefault) {
  // The setter adds the missing slash just as loading from the environment does.
  Data::SetDomain("http://host:1");
  EXPECT_EQ(Data::DOMAIN, "http://host:1/");
  Data::SetDomain("");
  EXPECT_EQ(Data::DOMAIN, Data::DEFAULT_DOMAIN);
  // The links are stored exactly as given, with no slash added, because nothing has to be appended
  // to them here.
  Data::SetLinkShare("s");
  Data::SetLinkRate("r");
  EXPECT_EQ(Data::LINK_SHARE, "s");
  EXPECT_EQ(Data::LINK_RATE, "r");
  Data::SetLinkShare("");
  Data::SetLinkRate("");
  // Both links fall back to the same default store link.
  EXPECT_EQ(Data::LINK_SHARE, Data::DEFAULT_STORE_LINK);
  EXPECT_EQ(Data::LINK_RATE, Data::DEFAULT_STORE_LINK);
}

}  // namespace
