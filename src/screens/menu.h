// The menu: one entry per mode with its best and saved scores, the played-last mark, and the
// start of a mode.
#pragma once

#include <array>
#include <string>

#include "board/data.h"
#include "engine/object.h"
#include "engine/timer.h"
#include "engine/tween.h"
#include "engine/ui.h"

class Menu : public eng::Behaviour {
  ENG_KIND(Menu);
 public:
  // The full-screen black fader.
  eng::CompRef<eng::Image> blackIn;
  // The mode entries, slid in and out horizontally (index as in typeOfGames).
  std::array<eng::CompRef<eng::RectTransform>, 5> button;
  // Per mode: "Score: " and the score of the saved game.
  std::array<eng::CompRef<eng::UIText>, 5> textsScore;
  // Per mode: the best score.
  std::array<eng::CompRef<eng::UIText>, 5> textsBest;
  // Per mode: the best-score key.
  std::array<std::string, 5> keyBest = {"Zumbar2KtBest0808", "Zumbar2KtBest1010", "Zumbar2KtBestSudoku",
                                         "Zumbar2KtBestBomb", "Zumbar2KtBestRotate"};
  // Per mode: the saved-game key.
  std::array<std::string, 5> keyScore = {"Zumbar2KtData0808", "Zumbar2KtData1010", "Zumbar2KtDataSudoku",
                                          "Zumbar2KtDataBomb", "Zumbar2KtDataRotate"};
  // Per mode: its identifier.
  std::array<TypeOfGame, 5> typeOfGames = {TypeOfGame::GAME_88, TypeOfGame::GAME_1010, TypeOfGame::GAME_SUDOKU,
                                           TypeOfGame::GAME_BOMB, TypeOfGame::GAME_ROTATE};
  // Per mode: the played-last mark.
  std::array<eng::CompRef<eng::RectTransform>, 5> recentlyPlayeds;
  // The Game Time entry, which the five tables leave out: it slides with the others and shows
  // its best, its saved score and the played-last mark as they do, from its own keys.
  eng::CompRef<eng::RectTransform> buttonTime;
  eng::CompRef<eng::UIText> textScoreTime;
  eng::CompRef<eng::UIText> textBestTime;
  eng::CompRef<eng::RectTransform> recentlyPlayedTime;
  std::string keyBestTime = "Zumbar2KtBestTime";
  std::string keyScoreTime = "Zumbar2KtDataTime";

  // Fills the per-mode texts and shows the played-last mark.
  void Awake() override;
  // Fades in and slides the entries in.
  void Start() override;
  // The back key quits the application.
  void Update() override;
  // Passes the pause state to the advertising side.
  void OnApplicationPause(bool paused) override;

  // The score of the game saved under keyData (0 when there is none or it does not read).
  static int ReadScore(const std::string& keyData);
  // Starts the mode typeBlock: stores it and loads the play scene after a 0.5 s fade.
  void GotoGame(int typeBlock);
  // The entry that leaves to the right for a mode (0 for modes without an entry of their own).
  static int ButtonIndexOf(TypeOfGame mode);

 private:
  void SlideIn();
  // Fills one entry's texts; shows and bobs its mark when it is the mode played last and no
  // entry has been marked yet.
  void FillEntry(eng::UIText* best, eng::UIText* score, eng::RectTransform* mark, const std::string& bestKey,
                 const std::string& scoreKey, TypeOfGame mode, bool& marked);
};
