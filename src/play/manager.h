// The play scene's controller: start-up and tray, touch input and drops, the continue check
// and game over, and the saved game, one section per concern.
#pragma once

#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/sprite.h"
#include "engine/single.h"
#include "engine/tween.h"
#include "engine/ui.h"
#include "board/board_items.h"
#include "play/game_data.h"

class Block;

class Manager : public eng::SingleInstance<Manager, port::Manager> {
 public:
  // The highest score a game can reach, in points: the running score stops there, and a saved
  // game claiming more (or less than 0) is damaged.
  static constexpr int MAX_SCORE = 1'000'000'000;

  // --- fields (scene fields are set by the scene builder and may be null)

  // The scene camera; the engine's camera when not set.
  eng::Camera* cameraMain = nullptr;
  // The pieces in the tray, normally in slot order.
  std::vector<eng::CompRef<Block>> blocks;
  // Score of the game in progress, in points.
  int score = 0;
  // Best score of the current mode, in points, raised live when score passes it.
  int bestScore = 0;
  // The end-of-game label (no move left, time up, bomb exploded).
  eng::CompRef<eng::Sprite> spriteEnd;
  // The continue offer has been used up for this game.
  bool isSaveMe = false;
  // score has passed the stored best during this game.
  bool isHighScore = false;
  // Bomb Mode: drops that cleared nothing since the last bomb appeared.
  int countStep = 0;
  // Black full-screen overlay used to fade the scene in.
  eng::CompRef<eng::Image> blackOut;
  // The piece catalogue: template objects carrying a Block; a piece id indexes it.
  std::vector<eng::ObjRef> pieceTemplates;
  // A piece is being held.
  bool isBlockTouched = false;
  // The held piece, or none.
  eng::CompRef<Block> blockTouched;
  // Root of the board; moved in at start.
  eng::ObjRef board;
  // Root of the tray; pieces are its children.
  eng::ObjRef bot;
  // Rotate-mode part of the board scene; shown only in Rotate Mode.
  eng::ObjRef boardRotate;
  // Shadow of the tray area; hidden in Rotate Mode.
  eng::ObjRef shadownBot;
  // The tutorial's pointing hand.
  eng::ObjRef guid_hand;
  // The hand's running animation.
  eng::TweenRef mySequence;
  // The pause (settings) button.
  eng::ObjRef buttonPause;
  // A big piece may still be dealt in the deal in progress.
  bool isAllowHaveBlockBig = true;
  // The last deal contained a big piece.
  bool isHaveBlockBig = false;
  // The finger went down on the rotate button.
  bool isButtonRotateTouched = false;
  // Dark overlay of the last Classic 8X8 tutorial steps.
  eng::ObjRef blackGuild;
  // Tutorial text.
  eng::CompRef<eng::TextLabel> textGuild;
  // The board's background picture.
  eng::CompRef<eng::Sprite> sprBGBoardGame;
  // One title object per mode, index = mode id - 8.
  std::vector<eng::ObjRef> listTitle;
  // Template of the objects that live for the whole run; copied once per run and kept.
  eng::ObjRef togetherObject;
  // Reference point: top of the board.
  eng::ObjRef topBoardGame;
  // Reference point: bottom of the top bar.
  eng::ObjRef botTopBar;
  // Screen-notch flag handed to the heads-up display.
  bool isNotch = false;
  // Notch offset handed to the heads-up display, in world units.
  float delta = 0.f;

  // --- lifecycle (engine calls)

  // Frame rate target 60; registers as instance or destroys its own object.
  void Awake() override;
  // The start-up sequence.
  void Start() override;
  // The input step (manager_input.cpp).
  void Update() override;
  // Advert side first, then save the game on pause / reopen the game-over panel on resume
  // (manager_save.cpp).
  void OnApplicationPause(bool paused) override;

  // --- start-up and tray (manager_start.cpp)

  // The scene's opening animation; always 1.
  float EffectIn();
  // Shows the current mode's title between the top bar and the board.
  void SetTitleGame();
  // Loads the saved game or a fresh deal, or the tutorial board, into the open scene.
  void LoadScene();
  // The same after timeDelay seconds.
  void LoadScene(float timeDelay);
  // Deals countMax new pieces into slots 0 .. countMax - 1 and appends them to blocks.
  void SpawBlock(int countMax);
  // Draws one piece id from the score tier of the current mode.
  int GeBlockID();
  // A big piece: id 3 outside Block Sudoku, ids 33 to 43 in it.
  static bool IsBlockBig(int id);
  // Creates one piece waiting 7 units right of its slot; null when id has no template.
  Block* CreateBlock(int id, int idPosInBot, int idTypeJewel, bool isEnableCreateStar);
  // After a drop: takes the dropped piece out of the tray, refills it, runs the continue check.
  void CheckAndCreateBlocks(Block* block, int countSpaw);
  // Removes a piece from blocks if it is there.
  void RemoveBlock(Block* block);
  // Slides every tray piece to its slot over 0.5 s.
  void BlocksIn();
  // Renumbers the tray pieces by list order and slides them to their new slots over 0.5 s.
  void BlocksSort();
  // Destroys every tray piece and empties blocks.
  void ResetBlock();
  // New game in the same scene from the pause menu; the finish waits 1 s unless isNow.
  void ResetGame(bool isNow);
  // New game in the same scene from the game-over panel.
  void ResetStart();
  // The game-over panel's replay button: clears the board and starts a new game.
  void RePlayButton();
  // The pause panel's replay button: a new game, the saved game deleted.
  void ResetButton();
  // A resume control: unpauses and closes pop-ups.
  void ResumeButton();
  // Tweens the pause button back to scale 1 over 0.2 s when it is not.
  void ResetButtonPause();
  // The world x of tray slot s (0 to 2).
  static float SlotX(int s);

  // --- touch input and dropping (manager_input.cpp)

  // A touch began at the world point posDown.
  void Down(eng::Vec2 posDown);
  // The touch moved to the world point posDrag.
  void Drag(eng::Vec2 posDrag);
  // The touch ended or was cancelled while a piece was held.
  void Up();
  // The touch ended or was cancelled after it began on the rotate button.
  void UpRotate();
  // Arms or disarms the rotate marker on every tray piece.
  void RotateBlocks(bool isRotate);
  // Sends every tray piece back to its slot.
  void ResetPositionBlocks();
  // Adds points to score; shows the total and a new best.
  void SetScore(int points) override;
  // Bomb Mode drop hook: every fifth drop that cleared nothing asks the board for a bomb.
  void CreateBomb();
  // Game Time drop hook: sometimes asks the board for bonus-time items.
  void CreateAddTime();

  // --- continue check and game over (manager_continue.cpp)

  // Does the piece fit anywhere on the board; tints it bright or dim.
  bool CheckAbilitiBlock(Block* block);
  // Marks the board's only placement when the piece fits in exactly one place.
  void SetUnique(Block* block);
  // After every change of board or tray: tints, hints, continue offer or game over.
  void CheckAbilitiContinue() override;
  // Opens the continue offer (the saved game is deleted, the best written).
  void ShowSaveMe();
  // The continue after a watched video: clears a random 5 x 5 area.
  void SaveMeEat();
  // The wait after a rewarded video when the app resumes.
  void CheckEndVideo();
  // Ends the game; the game-over panel follows 2.5 s later.
  void GameOverFunction();
  // Shows (with the picture for no move, time up or bomb; it pulses 0.5 s later) or hides the
  // end label at once.
  void SetTxtEnd(bool isActive, bool isNoMove);
  // Bomb Mode countdown after each drop; a bomb that explodes ends the game.
  void CheckBomb();
  // Takes a higher best (points) reported by the leaderboard server.
  void SynchronizedBestScore(int best);
  // Hands score and bestScore to the game-over panel.
  void EffectScore();

  // --- saved game (manager_save.cpp)

  // Writes the snapshot of the game in progress under the mode's saved-game key and flushes.
  void SaveGameData();
  // Writes bestScore under the mode's best-score key when it is above the stored one, and
  // flushes: a game left before its end (replay, menu, quit) keeps the best it reached.
  void SaveBestScore();
  // Restores the mode's snapshot, or deals a fresh game when there is none or it is unusable.
  void LoadGameData();
  // Loads the tutorial board of the current step on top of the board and tray.
  void ReadFile();
  // Authoring aid: writes the board and tray to name + ".json" in the data folder.
  void SaveFile(const std::string& name);
  // The snapshot of the game in progress as SaveGameData writes it.
  GameData MakeGameData() const;
  // Why data cannot be restored in the current mode and catalogue ("" when it can).
  std::string CheckGameData(const GameData& data) const;

  // --- tutorial (manager_tutorial.cpp; the rules themselves are in tutorial.h)

  // Refreshes the guide, showing the hand when isActive.
  void SetGuilHand(bool isActive);
  // At scene start: switches on the played mode's own tutorial when it was never finished
  // (and plays a normal game while the game has no guide to run it).
  void StartTutorial();
  // LoadScene during a tutorial: the step's prepared board, or the player's game for the first
  // tutorial's pause-panel steps.
  void LoadTutorialScene();
  // CheckAndCreateBlocks during a tutorial: the next step's board instead of a deal.
  void RefillTutorial();

 private:
  eng::Camera& Cam() const;
  // Input-step helpers (manager_input.cpp).
  void BackKey();
  void ButtonResponse(eng::Object* o, float scale);
  // Applies the cells and pieces of a record (manager_save.cpp).
  void ApplyCells(const GameData& data);
  // LoadScene has put the saved game, a deal or a tutorial board on the board and tray.
  bool contentLoaded_ = false;
  // The board and tray hold a tutorial's prepared board (ReadFile), not the player's game.
  bool tutorialBoard_ = false;
};
