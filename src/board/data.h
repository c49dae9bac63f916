// The process-wide game settings and flags, the per-mode table and board <-> world conversion.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/bpoint.h"
#include "engine/math.h"
#include "services/ads_port.h"
#include "services/sound_switch.h"

// The six modes. The numbers are stored under "Zumbar2KtIDTypeGame" and offset by 8 to index
// per-mode lists, so they never change. A value of 0 (no named member) means no mode has
// been chosen yet; any other unnamed value is played as Block Sudoku.
enum class TypeOfGame : int32_t {
  GAME_88 = 8,
  GAME_TIME = 9,
  GAME_1010 = 10,
  GAME_BOMB = 11,
  GAME_ROTATE = 12,
  GAME_SUDOKU = 13,
};

// One row of the mode table: the board geometry, the tray and the keys a mode plays with.
struct ModeRow {
  // Board size N (N rows, N columns).
  int matrixN;
  // Distance between neighbouring cell centres, world x of column 0, world y of row 0 (world units).
  float distanceCell, bLeft, bBot;
  // Scale of a resting tray piece, and of everything drawn at cell size relative to 8x8.
  float scaleBot, scaleBlock;
  // World x of the tray slots 0, 1, 2.
  std::array<float, 3> tray;
  // Settings-store keys of the saved game and the best score, and the leaderboard board id.
  const char* keyGameData;
  const char* keyBestScore;
  const char* nameGame;
};

// One leaderboard table as the leaderboard client will fill it; it holds nothing until that
// client exists, and Data only keeps three of them.
// One row of a leaderboard table as the server sent it.
struct RankPlayer {
  std::string playerName;
  int score = 0;  // points
};

// One leaderboard table: the player's own standing in it and its rows loaded so far, best first.
struct RankTable {
  int score = 0;     // the player's own best in this table, in points
  int position = 0;  // the player's own place (1-based; 0: not in the table)
  int avt = 0;       // the player's avatar number (shown as nothing)
  std::vector<RankPlayer> players;
};

// Static settings and flags shared by every part of the game. "None" strings are empty
// std::optional values. String constants are ordinary std::string objects: read them at run
// time, not from another file's static initialisers.
class Data {
 public:
  Data() = delete;

  // --- fields, with the values they hold when the application starts

  // The game is paused: piece input is ignored and no landing preview is drawn.
  static inline bool isPauseGame = false;
  // The game has ended or waits on the continue offer: no dealing, no saving.
  static inline bool isGameOver = false;
  // The open pop-up: 0 none, 1 pause, 2 game over, 3 leaderboard, 4 its notice, 7 continue, 12 rate.
  static inline int idPopup = 0;
  // 1 when sound and music are on, 0 when off (the switch the sound players obey, named here).
  static inline int& isSound = SoundSwitch::isSound;
  // Distance between neighbouring cell centres, in world units.
  static inline float DISTANCE_CELL = 0.f;
  // World x of the centre of column 0, in world units.
  static inline float B_LEFT = -2.94f;
  // World y of the centre of row 0, in world units.
  static inline float B_BOT = -2.15f;
  // Board size N (N rows, N columns); 0 before the first Init.
  static inline int MATRIX_N = 0;
  // Scale of a piece resting in the tray (1 = the template's size).
  static inline float SCALE_BOT = 0.f;
  // Settings-store key of the current mode's saved game.
  static inline std::string KEY_GAME_DATA = "Zumbar2KtData0808";
  // Settings-store key of the current mode's best score.
  static inline std::string KEY_BEST_SCORE = "Zumbar2KtBest0808";
  // Path of the latest leaderboard request.
  static inline std::string CHILD_ROOT = "get_send_score";
  // Board identifier sent to the leaderboard server; none before the first Init.
  static inline std::optional<std::string> NAME_GAME;
  // World x of the tray slots 0, 1, 2, in world units. Init assigns a whole new array; as a
  // value it never aliases, so a copy someone kept is never changed behind their back.
  static inline std::array<float, 3> POS_BLOCK_BOT = {-2.2f, 0.f, 2.2f};
  // The mode being played (0 until one is chosen or loaded).
  static inline TypeOfGame idTypeGame = TypeOfGame{0};
  // The player's leaderboard name; none until InitStatic.
  static inline std::optional<std::string> namePlayer;
  // Leaderboard openings since the last interstitial advert.
  static inline int countView = 0;
  // The guided tutorial of the current mode is running.
  static inline bool isTutorial = false;
  // Tutorial progress of Classic 8X8 (the tutorial runs while it is 5 or less), in steps.
  static inline int countHelp = 0;
  // Tutorial progress of Game Time, in steps.
  static inline int countHelpTime = 0;
  // Tutorial progress of Bomb Mode, in steps.
  static inline int countHelpBomb = 0;
  // Tutorial progress of Rotate Mode, in steps.
  static inline int countHelpRotate = 0;
  // Tutorial progress of Block Sudoku, in steps.
  static inline int countHelpSudoku = 0;
  // Scale of everything drawn at cell size, relative to the 8x8 layout.
  static inline float scaleBlockTypeGame = 1.0f;
  // An interstitial advert may be shown at the next game over.
  static inline bool& isShowInterstitial = AdsFlags::isShowInterstitial;
  // A rewarded video has been started and its end is awaited.
  static inline bool& isViewVideo = AdsFlags::isViewVideo;
  // The rate dialog may still be offered.
  static inline bool ALLOW_RATE = true;
  // The current arming of the rotate button has already used its charge.
  static inline bool isSubRotate = false;
  // Rotation charges available in Rotate Mode.
  static inline int countRotate = 0;
  // The play scene has run its once-per-run set-up.
  static inline bool isCreateTogetther = false;
  // Selected leaderboard table: 0 day, 1 week, 2 all time.
  static inline int TYPE_RANK = 0;
  // Leaderboard click guard shared by the menu, the play scene and the leaderboard.
  static inline bool IS_CLICKED = false;
  // The day, week and all-time leaderboard tables.
  static inline std::array<RankTable, 3> listRanks{};
  // Per table: more leaderboard rows may still be loaded.
  static inline std::array<bool, 3> listLoadMore = {true, true, true};
  // Per table: leaderboard pages loaded so far.
  static inline std::array<int, 3> listPageMore = {0, 0, 0};
  // The rewarded video has paid out its reward.
  static inline bool& isFinishVideoReward = AdsFlags::isFinishVideoReward;

  // --- constants

  // Scale of a piece while it is held and dragged.
  static constexpr float SCALE_MOVE = 1.11f;
  // Platform-preference key of the player's name.
  static inline const std::string KEY_NAME_PLAYER = "Zumbar2KtName";
  // Game identifier sent as "mode_game" with every leaderboard request.
  static inline const std::string GAME_MODE = "Zumbar2Kt0808";
  // Settings-store key of the sound switch.
  static inline const std::string KEY_SOUND = "Zumbar2KtSound";
  // Text shared by the share feature: the store page link (PLORVANE_LINK_SHARE, SetLinkShare).
  static std::string LINK_SHARE;
  // Page opened by the rate prompts: the store page link (PLORVANE_LINK_RATE, SetLinkRate).
  static std::string LINK_RATE;
  // Leaderboard server base address, always ending in "/" (PLORVANE_LEADERBOARD_URL, SetDomain).
  static std::string DOMAIN;
  // Settings-store key of the last chosen mode.
  static inline const std::string KEY_ID_TYPE_GAME = "Zumbar2KtIDTypeGame";
  // Spacing of the squares inside a piece template, in world units.
  static constexpr float DISTANCE_BLOCK_ROOT = 0.85f;
  // Time between successive rows of the game-over fade, in seconds.
  static constexpr float DISTANCE_EFFECT = 0.1f;
  // Settings-store key of countHelp.
  static inline const std::string KEY_HELP = "Zumbar2KtHelp";
  // countHelp once the first tutorial has ended; it runs while countHelp is below.
  static constexpr int COUNT_HELP_DONE = 6;
  // Settings-store key of countHelpTime.
  static inline const std::string KEY_HELP_TIME = "Zumbar2KtHelpTime";
  // The values the other tutorials' counters are stored with when they end.
  static constexpr int COUNT_HELP_TIME_DONE = 3;
  static constexpr int COUNT_HELP_BOMB_DONE = 2;
  static constexpr int COUNT_HELP_ROTATE_DONE = 6;
  static constexpr int COUNT_HELP_SUDOKU_DONE = 4;
  // Settings-store key of countHelpBomb.
  static inline const std::string KEY_HELP_BOMB = "Zumbar2KtHelpBomb";
  // Settings-store key of countHelpRotate.
  static inline const std::string KEY_HELP_ROTATE = "Zumbar2KtHelpRotate";
  // Settings-store key of countHelpSudoku.
  static inline const std::string KEY_HELP_SUDOKU = "Zumbar2KtHelpSudoku";
  // Settings-store key of ALLOW_RATE.
  static inline const std::string KEY_ALLOW_RATE = "Zumbar2KtAllowRate";
  // Leaderboard rows asked for per page.
  static constexpr int TAKE_RANK = 10;

  // Store page used for sharing and rating when no deployment sets one.
  static constexpr const char* DEFAULT_STORE_LINK = "https://plorvane.example/store";
  // Leaderboard base address when no deployment sets one: the local server.
  static constexpr const char* DEFAULT_DOMAIN = "http://127.0.0.1:8080/";

  // --- the mode being played. Every part of the game asks these rather than comparing
  // idTypeGame itself, so that the rule "any value but the five other modes plays as Block
  // Sudoku" (0 and values from a damaged settings file included) holds everywhere at once.

  // The mode idTypeGame plays as: itself for the six modes, GAME_SUDOKU for any other value.
  static TypeOfGame PlayedMode() { return PlayedMode(idTypeGame); }
  static TypeOfGame PlayedMode(TypeOfGame stored);
  static bool Is88() { return PlayedMode() == TypeOfGame::GAME_88; }
  static bool Is1010() { return PlayedMode() == TypeOfGame::GAME_1010; }
  static bool IsTime() { return PlayedMode() == TypeOfGame::GAME_TIME; }
  static bool IsBomb() { return PlayedMode() == TypeOfGame::GAME_BOMB; }
  static bool IsRotate() { return PlayedMode() == TypeOfGame::GAME_ROTATE; }
  static bool IsSudoku() { return PlayedMode() == TypeOfGame::GAME_SUDOKU; }
  // The mode table row mode plays with.
  static const ModeRow& RowOf(TypeOfGame mode);

  // --- operations

  // Applies the mode table row of idTypeGame (Block Sudoku for any unnamed value).
  static void Init();
  // Loads the stored settings and the player's name (generating and saving "Player100" ..
  // "Player1999" on a first start) and resets the run-wide flags.
  static void InitStatic();
  // Resets the transient flags (pause, game over, advert outcomes).
  static void ResetStatic();
  // The board cell nearest to the world position pos (row in x, column in y, status 1); not
  // clamped to the board. Exact halves go to the even number.
  static BPoint PosToMatrix(const eng::Vec3& pos);
  // The world position of the centre of cell (row i, column j), z = 0, in world units.
  static eng::Vec3 MatrixToPos(int i, int j);

  // Sets the shared store link; an empty text restores the default.
  static void SetLinkShare(const std::string& link);
  // Sets the rate page link; an empty text restores the default.
  static void SetLinkRate(const std::string& link);
  // Sets the leaderboard base address, adding the final "/" when missing; an empty text
  // restores the default.
  static void SetDomain(const std::string& url);
  // Reads LINK_SHARE, LINK_RATE and DOMAIN from PLORVANE_LINK_SHARE, PLORVANE_LINK_RATE and
  // PLORVANE_LEADERBOARD_URL, with the defaults for unset or empty variables.
  static void LoadDeploymentSettings();

  // Puts every field back to its start value and re-reads the deployment settings (tests).
  static void ResetAll();
};
