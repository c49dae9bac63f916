// The play controller's input step: back key, touch routing by tag, the held piece, the
// score of a drop and the per-drop hooks of Bomb Mode and Game Time (the piece runs the drop).
#include <algorithm>
#include <cstdint>
#include <string>

#include "board/cells.h"
#include "board/data.h"
#include "engine/engine.h"
#include "engine/hit.h"
#include "play/block.h"
#include "play/ports.h"
#include "play/tutorial.h"
#include "play/manager.h"
#include "services/sound_manager.h"

namespace {

// Turns one finger and the back key into calls on the pieces, the rotate button and the menus.
// Update drives the chain: Down picks a target when a touch begins, Drag and Up follow the held
// piece, and UpRotate releases the button. isBlockTouched and blockTouched carry the hold from
// frame to frame, while Data::isPauseGame and Data::idPopup decide whether a tap goes to the menu
// or to play. The scoring and mode hooks at the end work on the controller's counters and the
// board.
bool TagHas(const eng::Object* o, const char* part) { return o->tag.find(part) != std::string::npos; }

// Colliders may sit on a square rather than on the piece's root.
Block* BlockOf(eng::Object* o) {
  for (; o; o = o->Parent())
    if (auto* b = o->GetComponent<Block>()) return b;
  return nullptr;
}

void SettingClick() {
  port::GamePlayUI::Any().SettingClick();
}

bool Ended(eng::TouchPhase p) { return p == eng::TouchPhase::Ended || p == eng::TouchPhase::Canceled; }

}  // namespace

void Manager::Update() {
  auto& input = eng::E().input;
  // The back key is read after a game over too: it closes the panels of the end.
  if (input.BackPressed() && !Data::isTutorial) BackKey();
  if (Data::isGameOver) return;
  if (input.TouchCount() == 0) {
    isBlockTouched = false;
    return;
  }
  const eng::Touch& touch = input.GetTouch(0);
  const eng::Vec2 point = Cam().ScreenToWorldPoint(touch.position).xy();
  if (touch.phase == eng::TouchPhase::Began) Down(point);
  if (isBlockTouched) {
    if (touch.phase == eng::TouchPhase::Moved) Drag(point);
    if (isBlockTouched && Ended(touch.phase)) Up();
  }
  // The release has no hit test, so sliding the finger off the rotate button before lifting it
  // still lets the button up.
  if (isButtonRotateTouched && Ended(touch.phase)) UpRotate();
}

void Manager::BackKey() {
  switch (Data::idPopup) {
    case 0:
    case 1:
      SettingClick();
      break;
    case 2:
      port::GameOver::Any().ReSetButton();
      break;
    case 3:
      port::LeaderBoard::Any().Hide();
      break;
    case 4:
      port::LeaderBoard::Any().SetActiveNoti(false, "");
      break;
    case 7:
      // Back on this panel goes on to the end of the game, not back to play.
      port::SaveMe::Any().Hide();
      SetTxtEnd(true, true);
      GameOverFunction();
      break;
    case 12:
      port::Rate::Any().SetActive(false);
      break;
    default:
      break;
  }
}

void Manager::ButtonResponse(eng::Object* o, float pulse) {
  SoundManager::PlaySound("btn", 0.6f);
  eng::tween::Pulse(o, pulse);
}

void Manager::Down(eng::Vec2 posDown) {
  eng::Object* hit = eng::OverlapPoint(posDown);
  if (!hit) {
    if (Data::isTutorial) {
      port::TutorialGuide::Any().TapEmpty();
    } else if (Data::isPauseGame && Data::idPopup == 1) {
      SettingClick();
    }
    return;
  }

  // While paused, this branch returns whatever was hit, so a touch cannot pick up a piece or press
  // the rotate button behind a menu.
  if (Data::isPauseGame) {
    const bool menuOpen = !Data::isTutorial && Data::idPopup == 1;
    port::GamePlayUI& hud = port::GamePlayUI::Any();
    if (TagHas(hit, "ButtonSetting")) {
      if (!Data::isTutorial && (Data::idPopup == 0 || Data::idPopup == 1)) {
        ButtonResponse(hit, 1.1f);
        SettingClick();
      }
    } else if (TagHas(hit, "ButtonMusic")) {
      if (menuOpen) {
        ButtonResponse(hit, 1.f);
        hud.SoundButton();
      }
    } else if (TagHas(hit, "ButtonReplay")) {
      if (menuOpen) {
        ButtonResponse(hit, 1.f);
        hud.ReSetButton();
      }
    } else if (TagHas(hit, "ButtonRank")) {
      if (menuOpen) {
        ButtonResponse(hit, 1.f);
        hud.RankButton();
      }
    } else if (TagHas(hit, "ButtonMenu")) {
      if (Data::idPopup == 1) {
        ButtonResponse(hit, 1.f);
        hud.MenuButton();
      }
    } else if (Data::idPopup == 1 && !tutorial::FirstRunning()) {
      SettingClick();
    }
    return;
  }

  // Tags are matched by case-sensitive substring and the first match wins, so a tag holding two of
  // these words goes to the earlier branch.
  if (TagHas(hit, "ButtonSetting")) {
    if (Data::isTutorial) {
      if (!tutorial::FirstTeachesPause()) return;
      Data::countHelp += 1;
      SetGuilHand(false);
    }
    ButtonResponse(hit, 1.1f);
    SettingClick();
  } else if (TagHas(hit, "buttonRotate")) {
    if (Data::isTutorial) {
      // The step moves on with the press, so pressing again before the turn step is over does
      // nothing.
      if (Data::countHelpRotate != tutorial::kRotateButton) return;
      Data::countHelpRotate = tutorial::kRotateTurn;
      SetGuilHand(true);
    }
    isButtonRotateTouched = true;
    port::ButtonRotate::Any().Down();
  } else if (TagHas(hit, "Block")) {
    if (Data::isTutorial && !tutorial::AllowsPiece()) return;
    Block* block = BlockOf(hit);
    if (!block) return;
    isBlockTouched = true;
    blockTouched = block;
    block->Down(posDown);
  }
}

void Manager::Drag(eng::Vec2 posDrag) {
  if (!blockTouched) return;
  if (!Data::isPauseGame) {
    blockTouched->Drag(posDrag);
  } else {
    // A pause in mid-drag sends the piece home at once. With the reference emptied, later Drag
    // calls return on their first line and Up skips the drop.
    blockTouched->ResetPosition();
    blockTouched = eng::CompRef<Block>();  // isBlockTouched holds until the finger lifts
  }
}

void Manager::Up() {
  if (!Data::isPauseGame && blockTouched) blockTouched->Up();
  isBlockTouched = false;
  blockTouched = eng::CompRef<Block>();
}

void Manager::UpRotate() {
  isButtonRotateTouched = false;
  port::ButtonRotate::Any().Up();
}

void Manager::RotateBlocks(bool isRotate) {
  for (auto& b : blocks)
    if (b) b->SetCapableRotating(isRotate);
  if (!isRotate) Data::isSubRotate = false;
}

void Manager::ResetPositionBlocks() {
  for (auto& b : blocks)
    if (b) b->ResetPosition();
}

// Adds to the score rather than replacing it: 900 with 120 points becomes 1020. The sum is made in
// 64 bits before the clamp, so it cannot overflow int on the way. LoadGameData passes a whole
// saved total, which relies on score being 0 beforehand. A new best stays in memory here;
// SaveBestScore stores it.
void Manager::SetScore(int points) {
  // Saturates: a long game can reach the ceiling, but never wraps round to a negative score.
  score = static_cast<int>(std::clamp<int64_t>(int64_t{score} + points, 0, MAX_SCORE));
  port::GamePlayUI::Any().SetScore(score);
  if (score > bestScore) {
    isHighScore = true;
    bestScore = score;
    port::GamePlayUI::Any().SetBest(bestScore);
  }
}

// Each call in Bomb Mode counts one step. The fifth asks the board for a bomb and, on success,
// counting restarts from 0; if the board refuses, the count stays and the next call asks again at
// 6.
void Manager::CreateBomb() {
  if (!Data::IsBomb()) return;
  countStep += 1;
  if (countStep >= 5 && Cells::instance && Cells::instance->SetActiveBomb()) {
    SoundManager::PlaySound("boomActive", 1.f);
    countStep = 0;
  }
}

void Manager::CreateAddTime() {
  if (!Data::IsTime()) return;
  const int r = eng::E().random.Range(1, 999);
  // The remainder is below 20 for about a fifth of the draws: 215 leaves 15 and asks for a bonus,
  // 250 leaves 50 and does not.
  if (r % 100 < 20) {
    const int seconds = eng::E().random.Range(1, 4);
    if (Cells::instance) Cells::instance->SetActiveAddTime(seconds);
  }
}
