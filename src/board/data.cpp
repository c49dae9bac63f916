// The mode table, start-up loading of the stored settings, and board <-> world conversion.
#include "board/data.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "engine/engine.h"
#include "platform/platform.h"
#include "services/settings_store.h"

namespace {

// Turns a stored mode number into the board geometry, tray layout and storage keys held in Data's
// static fields, and converts between world positions and cells with them. InitStatic loads the
// saved settings, including idTypeGame, but applies no table row. Init then copies the row for
// that mode, so it must run after each change of idTypeGame and before PosToMatrix or MatrixToPos
// is used. The links and the leaderboard address take a separate path, from environment variables
// with built-in defaults.
std::string EnvOr(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  // getenv returns null for an unset variable, so the pointer is tested before its first
  // character; a variable set to nothing also gets the fallback.
  return value && *value ? std::string(value) : std::string(fallback);
}

// Every leaderboard path is appended to the base address, so it must end in "/".
std::string WithFinalSlash(std::string url) {
  // The empty test comes first because back() on an empty string is undefined.
  if (url.empty() || url.back() != '/') url += '/';
  return url;
}

// Nearest integer with exact halves to the even one, independent of the FPU rounding mode.
// Values beyond int (and NaN, e.g. before Init when DISTANCE_CELL is 0) saturate, which
// callers see as far off the board.
int RoundHalfEven(float v) {
  // NaN needs its own test because every ordered comparison with it is false, and casting it to
  // int would be undefined. The limits are asymmetric: -2^31 is a valid int and passes, while 2^31
  // is one more than INT_MAX and must saturate.
  if (std::isnan(v) || v < -2147483648.f) return INT_MIN;
  if (v >= 2147483648.f) return INT_MAX;
  float r = std::floor(v);
  const float frac = v - r;  // exact: v and floor(v) share their high bits
  // 2.5 stays at 2 and 3.5 goes to 4. For -0.5 the floor is -1 and fmod gives -1, so the test is
  // "not 0" rather than "equals 1"; the result is 0.
  if (frac > 0.5f || (frac == 0.5f && std::fmod(r, 2.f) != 0.f)) r += 1.f;
  return static_cast<int>(r);
}

constexpr std::array<float, 3> kTray = {-2.2f, 0.f, 2.2f};
constexpr ModeRow kGame88 = {8, 0.83f, -2.91f, -1.71f, 0.4f, 1.0f, kTray, "Zumbar2KtData0808", "Zumbar2KtBest0808", "Zumbar2Kt0808"};
constexpr ModeRow kGameTime = {8, 0.83f, -2.91f, -1.71f, 0.4f, 1.0f, kTray, "Zumbar2KtDataTime", "Zumbar2KtBestTime", "Zumbar2KtTime"};
// The last number before the tray follows the cell distance: 0.66 / 0.83 is about 0.796. Change
// them together, or blocks no longer fit their cells.
constexpr ModeRow kGame1010 = {10, 0.66f, -2.96f, -1.772f, 0.5f, 0.796f, kTray, "Zumbar2KtData1010", "Zumbar2KtBest1010", "Zumbar2Kt1010"};
constexpr ModeRow kGameBomb = {8, 0.83f, -2.91f, -1.71f, 0.4f, 1.0f, kTray, "Zumbar2KtDataBomb", "Zumbar2KtBestBomb", "Zumbar2KtBomb"};
// These slots are 1.9 apart around x = 0.5, unlike the shared tray's 2.2 around 0.
constexpr ModeRow kGameRotate = {8, 0.83f, -2.91f, -1.71f, 0.4f, 1.0f, {-1.4f, 0.5f, 2.4f},
                                 "Zumbar2KtDataRotate", "Zumbar2KtBestRotate", "Zumbar2KtRotate"};
constexpr ModeRow kGameSudoku = {9, 0.73f, -2.92f, -1.73f, 0.4f, 0.87f, kTray, "Zumbar2KtDataSudoku", "Zumbar2KtBestSudoku", "Zumbar2KtSudoku"};

}  // namespace

std::string Data::LINK_SHARE = EnvOr("PLORVANE_LINK_SHARE", Data::DEFAULT_STORE_LINK);
std::string Data::LINK_RATE = EnvOr("PLORVANE_LINK_RATE", Data::DEFAULT_STORE_LINK);
std::string Data::DOMAIN = WithFinalSlash(EnvOr("PLORVANE_LEADERBOARD_URL", Data::DEFAULT_DOMAIN));

TypeOfGame Data::PlayedMode(TypeOfGame stored) {
  switch (stored) {
    case TypeOfGame::GAME_88:
    case TypeOfGame::GAME_TIME:
    case TypeOfGame::GAME_1010:
    case TypeOfGame::GAME_BOMB:
    case TypeOfGame::GAME_ROTATE:
      return stored;
    // A new mode needs a case here as well as in RowOf; with only the latter it would still play
    // as Block Sudoku.
    default:
      return TypeOfGame::GAME_SUDOKU;
  }
}

const ModeRow& Data::RowOf(TypeOfGame mode) {
  switch (PlayedMode(mode)) {
    case TypeOfGame::GAME_88: return kGame88;
    case TypeOfGame::GAME_TIME: return kGameTime;
    case TypeOfGame::GAME_1010: return kGame1010;
    case TypeOfGame::GAME_BOMB: return kGameBomb;
    case TypeOfGame::GAME_ROTATE: return kGameRotate;
    default: return kGameSudoku;
  }
}

// Copies the whole row, so geometry and save keys change together and one mode's game is not
// stored under another's key.
void Data::Init() {
  const ModeRow& row = RowOf(idTypeGame);
  MATRIX_N = row.matrixN;
  B_LEFT = row.bLeft;
  B_BOT = row.bBot;
  DISTANCE_CELL = row.distanceCell;
  KEY_GAME_DATA = row.keyGameData;
  KEY_BEST_SCORE = row.keyBestScore;
  NAME_GAME = row.nameGame;
  SCALE_BOT = row.scaleBot;
  scaleBlockTypeGame = row.scaleBlock;
  POS_BLOCK_BOT = row.tray;
}

void Data::InitStatic() {
  isShowInterstitial = true;
  isViewVideo = false;
  isPauseGame = false;
  isGameOver = false;

  plat::Preferences* preferences = plat::Current().preferences;
  namePlayer = preferences ? preferences->GetString(KEY_NAME_PLAYER, "") : std::string();
  if (namePlayer->empty()) {
    namePlayer = "Player" + std::to_string(eng::E().random.Range(100, 1999));
    if (preferences) {
      preferences->SetString(KEY_NAME_PLAYER, *namePlayer);
      preferences->Save();
    } else {
      plat::Log("Data: no preference store; the name " + *namePlayer + " lasts for this run only");
    }
  }

  countRotate = 0;
  // isSound is a reference to SoundSwitch::isSound, so this also sets the switch the players obey.
  isSound = SettingsStore::GetInt(KEY_SOUND, 1);
  countHelp = SettingsStore::GetInt(KEY_HELP, 0);
  countHelpTime = SettingsStore::GetInt(KEY_HELP_TIME, 0);
  countHelpBomb = SettingsStore::GetInt(KEY_HELP_BOMB, 0);
  countHelpRotate = SettingsStore::GetInt(KEY_HELP_ROTATE, 0);
  countHelpSudoku = SettingsStore::GetInt(KEY_HELP_SUDOKU, 0);
  ALLOW_RATE = SettingsStore::GetBool(KEY_ALLOW_RATE, true);
  // The raw number is kept, even if unnamed, so 0 can still mean that no mode was chosen;
  // PlayedMode maps it when it is used.
  idTypeGame = static_cast<TypeOfGame>(SettingsStore::GetInt(KEY_ID_TYPE_GAME, 0));
  // Must follow the loading of countHelp: a stored 5 gives true, 6 gives false.
  isTutorial = countHelp < COUNT_HELP_DONE;
}

void Data::ResetStatic() {
  isShowInterstitial = true;
  isViewVideo = false;
  isPauseGame = false;
  isGameOver = false;
  isFinishVideoReward = false;
}

// Rows come from y and columns from x. On the 8x8 board, (0.5, 0) gives 1.71 / 0.83 = 2.06 and
// 3.41 / 0.83 = 4.11, so row 2, column 4. Check the result against MATRIX_N before indexing with
// it.
BPoint Data::PosToMatrix(const eng::Vec3& pos) {
  const float row = (pos.y - B_BOT) / DISTANCE_CELL;
  const float column = (pos.x - B_LEFT) / DISTANCE_CELL;
  return BPoint(RoundHalfEven(row), RoundHalfEven(column), static_cast<int>(CellStatus::VISIBLE));
}

eng::Vec3 Data::MatrixToPos(int i, int j) {
  return {B_LEFT + DISTANCE_CELL * static_cast<float>(j), B_BOT + DISTANCE_CELL * static_cast<float>(i), 0.f};
}

void Data::SetLinkShare(const std::string& link) { LINK_SHARE = link.empty() ? DEFAULT_STORE_LINK : link; }

void Data::SetLinkRate(const std::string& link) { LINK_RATE = link.empty() ? DEFAULT_STORE_LINK : link; }

// The default replaces an empty text before the slash is added; otherwise the address would become
// just "/".
void Data::SetDomain(const std::string& url) { DOMAIN = WithFinalSlash(url.empty() ? DEFAULT_DOMAIN : url); }

// Overwrites whatever the three setters stored earlier.
void Data::LoadDeploymentSettings() {
  SetLinkShare(EnvOr("PLORVANE_LINK_SHARE", ""));
  SetLinkRate(EnvOr("PLORVANE_LINK_RATE", ""));
  SetDomain(EnvOr("PLORVANE_LEADERBOARD_URL", ""));
}

// Repeats the header's start values by hand, so a changed initialiser must be changed here too.
// Cell distance and board size return to 0, so Init must run again before any conversion. Stored
// settings are not touched.
void Data::ResetAll() {
  isPauseGame = false;
  isGameOver = false;
  idPopup = 0;
  isSound = 0;
  DISTANCE_CELL = 0.f;
  B_LEFT = -2.94f;
  B_BOT = -2.15f;
  MATRIX_N = 0;
  SCALE_BOT = 0.f;
  KEY_GAME_DATA = "Zumbar2KtData0808";
  KEY_BEST_SCORE = "Zumbar2KtBest0808";
  CHILD_ROOT = "get_send_score";
  NAME_GAME.reset();
  POS_BLOCK_BOT = {-2.2f, 0.f, 2.2f};
  idTypeGame = TypeOfGame{0};
  namePlayer.reset();
  countView = 0;
  isTutorial = false;
  countHelp = 0;
  countHelpTime = 0;
  countHelpBomb = 0;
  countHelpRotate = 0;
  countHelpSudoku = 0;
  scaleBlockTypeGame = 1.0f;
  isShowInterstitial = true;
  isViewVideo = false;
  ALLOW_RATE = true;
  isSubRotate = false;
  countRotate = 0;
  isCreateTogetther = false;
  TYPE_RANK = 0;
  IS_CLICKED = false;
  listRanks = {};
  listLoadMore = {true, true, true};
  listPageMore = {0, 0, 0};
  isFinishVideoReward = false;
  LoadDeploymentSettings();
}
