// The tutorials: their rules (tutorial.h) and the play controller's tutorial branches of
// start-up, loading and refill, and the guide it drives.
#include <array>
#include <string>

#include "board/data.h"
#include "play/manager.h"
#include "play/ports.h"
#include "play/tutorial.h"
#include "platform/platform.h"

namespace tutorial {

namespace {

// One mode's tutorial: its step counter and the folder of its prepared boards.
struct Course {
  TypeOfGame mode;
  int* step;
  const char* boards;
};

const std::array<Course, 5>& Courses() {
  static const std::array<Course, 5> courses = {{
      {TypeOfGame::GAME_88, &Data::countHelp, "Help/help_start_"},
      {TypeOfGame::GAME_TIME, &Data::countHelpTime, "HelpTime/help_start_"},
      {TypeOfGame::GAME_BOMB, &Data::countHelpBomb, "HelpBomb/help_start_"},
      {TypeOfGame::GAME_ROTATE, &Data::countHelpRotate, "HelpRotate/help_start_"},
      {TypeOfGame::GAME_SUDOKU, &Data::countHelpSudoku, "HelpSudoku/help_start_"},
  }};
  return courses;
}

const Course* Current() {
  const TypeOfGame mode = Data::PlayedMode();
  for (const Course& c : Courses())
    if (c.mode == mode) return &c;
  return nullptr;
}

bool RotateAt(int step) { return Data::isTutorial && Data::IsRotate() && Data::countHelpRotate == step; }

}  // namespace

int Step() {
  const Course* c = Current();
  return c ? *c->step : -1;
}

bool StartsWithMode() {
  const Course* c = Current();
  return c && c->mode != TypeOfGame::GAME_88 && *c->step == 0;
}

std::string BoardPath() {
  // Classic 10X10 has no boards of its own (it never runs a tutorial): it would read Sudoku's.
  const Course* c = Current();
  if (!c) c = &Courses().back();
  return c->boards + std::to_string(*c->step);
}

bool AllowsPiece() {
  switch (Data::PlayedMode()) {
    case TypeOfGame::GAME_88: return FirstOnBoards();
    case TypeOfGame::GAME_TIME: return Data::countHelpTime > 1;
    case TypeOfGame::GAME_BOMB: return Data::countHelpBomb > 0;
    case TypeOfGame::GAME_ROTATE:
      return Data::countHelpRotate == kRotateDrop || Data::countHelpRotate == kRotateTurn ||
             Data::countHelpRotate == kRotateDropTurned;
    case TypeOfGame::GAME_1010: return false;
    default: return true;  // Block Sudoku
  }
}

bool AllowsDrag() {
  return !(Data::isTutorial && Data::IsRotate()) || Data::countHelpRotate == kRotateDrop ||
         Data::countHelpRotate == kRotateDropTurned;
}

bool DimsEveryPiece() { return RotateAt(0) || RotateAt(2); }

bool AcceptsDropAt(int i, int j) {
  auto at = [i, j](int r, int c) { return i == r && j == c; };
  switch (Data::PlayedMode()) {
    case TypeOfGame::GAME_88:
      if (Data::countHelp == 0) return at(3, 2);
      if (Data::countHelp == 1) return at(5, 4);
      if (Data::countHelp == 2 || Data::countHelp == 3) return at(4, 3);
      return true;
    case TypeOfGame::GAME_TIME: return Data::countHelpTime == 2 ? at(3, 2) : true;
    case TypeOfGame::GAME_BOMB: return Data::countHelpBomb == 1 ? at(5, 4) : true;
    case TypeOfGame::GAME_ROTATE:
      if (Data::countHelpRotate == kRotateDrop) return at(4, 3);
      if (Data::countHelpRotate == kRotateTurn) return false;
      if (Data::countHelpRotate == kRotateDropTurned) return at(2, 4);
      return true;
    case TypeOfGame::GAME_1010: return true;
    default:  // Block Sudoku
      if (Data::countHelpSudoku == 0 || Data::countHelpSudoku == 2 || Data::countHelpSudoku == 3) return at(4, 3);
      if (Data::countHelpSudoku == 1) return at(3, 4);
      return true;
  }
}

}  // namespace tutorial

void Manager::StartTutorial() {
  if (tutorial::StartsWithMode()) {
    Data::isTutorial = true;
    // Game Time's tutorial shows its clock full and stopped.
    if (Data::IsTime()) {
      port::TimeCount::Any().SetActive(true, 120.f);
      port::TimeCount::Any().PauseTime(true);
    }
  }
  // A tutorial without its guide would leave the player facing fixed drop cells and gated
  // touches with nothing to explain them; play an ordinary game instead, for this run only
  // (the help counters are not touched, so the tutorial runs once it exists).
  if (Data::isTutorial && !port::TutorialGuide::instance) {
    plat::Log("Tutorial guide not available: playing a normal game instead of the tutorial");
    Data::isTutorial = false;
  }
}

void Manager::LoadTutorialScene() {
  if (Data::Is88() && !tutorial::FirstOnBoards()) {
    LoadGameData();
    BlocksIn();
  } else if (Data::IsTime()) {
    SetGuilHand(true);  // its board is read at the first tap
    BlocksIn();
  } else {
    ReadFile();
    SetGuilHand(true);
    BlocksIn();
  }
}

void Manager::RefillTutorial() {
  if (Data::Is88()) {
    if (tutorial::FirstOnBoards()) {
      ReadFile();
      SetGuilHand(true);
      BlocksIn();
    } else {
      LoadScene();
    }
  } else if (Data::IsRotate()) {
    ReadFile();
    BlocksIn();
  } else if (Data::IsSudoku()) {
    ReadFile();
    SetGuilHand(true);
    BlocksIn();
  }
}

void Manager::SetGuilHand(bool isActive) { port::TutorialGuide::Any().SetGuilHand(isActive); }
