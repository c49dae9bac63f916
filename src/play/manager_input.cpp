// The play controller's input step: back key, touch routing by tag, the held piece, the
// score of a drop and the per-drop hooks of Bomb Mode and Game Time (the piece runs the drop).
#include <string>

#include "board/cells.h"
#include "board/data.h"
#include "engine/engine.h"
#include "engine/hit.h"
#include "play/block.h"
#include "play/ports.h"
#include "play/manager.h"
#include "screens/game_play_ui.h"
#include "services/sound_manager.h"

namespace {

bool TagHas(const eng::Object* o, const char* part) { return o->tag.find(part) != std::string::npos; }

bool Is(TypeOfGame t) { return Data::idTypeGame == t; }

// Colliders may sit on a square rather than on the piece's root.
Block* BlockOf(eng::Object* o) {
  for (; o; o = o->Parent())
    if (auto* b = o->GetComponent<Block>()) return b;
  return nullptr;
}

// The tutorial states in which a tray piece may be picked up.
bool TutorialAllowsPiece() {
  switch (Data::idTypeGame) {
    case TypeOfGame::GAME_88:
      return Data::countHelp < 4;
    case TypeOfGame::GAME_TIME:
      return Data::countHelpTime > 1;
    case TypeOfGame::GAME_BOMB:
      return Data::countHelpBomb > 0;
    case TypeOfGame::GAME_ROTATE:
      return Data::countHelpRotate == 1 || Data::countHelpRotate == 4 || Data::countHelpRotate == 5;
    case TypeOfGame::GAME_1010:
      return false;
    default:
      return true;  // Block Sudoku
  }
}

void SettingClick() {
  if (port::GamePlayUI::instance) port::GamePlayUI::instance->SettingClick();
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
  if (isButtonRotateTouched && Ended(touch.phase)) UpRotate();
}

void Manager::BackKey() {
  switch (Data::idPopup) {
    case 0:
    case 1:
      SettingClick();
      break;
    case 2:
      if (port::GameOver::instance) port::GameOver::instance->ReSetButton();
      break;
    case 3:
      if (port::LeaderBoard::instance) port::LeaderBoard::instance->Hide();
      break;
    case 4:
      if (port::LeaderBoard::instance) port::LeaderBoard::instance->SetActiveNoti(false, "");
      break;
    case 7:
      if (port::SaveMe::instance) port::SaveMe::instance->Hide();
      SetTxtEnd(true, true);
      GameOverFunction();
      break;
    case 12:
      if (port::Rate::instance) port::Rate::instance->SetActive(false);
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
      if (port::TutorialGuide::instance) port::TutorialGuide::instance->TapEmpty();
    } else if (Data::isPauseGame && Data::idPopup == 1) {
      SettingClick();
    }
    return;
  }

  if (Data::isPauseGame) {
    const bool menuOpen = !Data::isTutorial && Data::idPopup == 1;
    auto* hud = port::GamePlayUI::instance.get();
    if (TagHas(hit, "ButtonSetting")) {
      if (!Data::isTutorial && (Data::idPopup == 0 || Data::idPopup == 1)) {
        ButtonResponse(hit, 1.1f);
        SettingClick();
      }
    } else if (TagHas(hit, "ButtonMusic")) {
      if (menuOpen) {
        ButtonResponse(hit, 1.f);
        if (hud) hud->SoundButton();
      }
    } else if (TagHas(hit, "ButtonReplay")) {
      if (menuOpen) {
        ButtonResponse(hit, 1.f);
        if (hud) hud->ReSetButton();
      }
    } else if (TagHas(hit, "ButtonRank")) {
      if (menuOpen) {
        ButtonResponse(hit, 1.f);
        if (hud) hud->RankButton();
      }
    } else if (TagHas(hit, "ButtonMenu")) {
      if (Data::idPopup == 1) {
        ButtonResponse(hit, 1.f);
        if (hud) hud->MenuButton();
      }
    } else if (Data::idPopup == 1 && Data::countHelp > 5) {
      SettingClick();
    }
    return;
  }

  if (TagHas(hit, "ButtonSetting")) {
    if (Data::isTutorial) {
      if (!(Is(TypeOfGame::GAME_88) && Data::countHelp >= 4)) return;
      Data::countHelp += 1;
      SetGuilHand(false);
    }
    ButtonResponse(hit, 1.1f);
    SettingClick();
  } else if (TagHas(hit, "buttonRotate")) {
    if (Data::isTutorial) {
      if (Data::countHelpRotate != 3) return;
      Data::countHelpRotate = 4;
      SetGuilHand(true);
    }
    isButtonRotateTouched = true;
    if (port::ButtonRotate::instance) port::ButtonRotate::instance->Down();
  } else if (TagHas(hit, "Block")) {
    if (Data::isTutorial && !TutorialAllowsPiece()) return;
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
  if (port::ButtonRotate::instance) port::ButtonRotate::instance->Up();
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

void Manager::SetScore(int points) {
  score += points;
  if (GamePlayUI::instance) GamePlayUI::instance->SetScore(score);
  if (score > bestScore) {
    isHighScore = true;
    bestScore = score;
    if (GamePlayUI::instance) GamePlayUI::instance->SetBest(bestScore);
  }
}

void Manager::CreateBomb() {
  if (!Is(TypeOfGame::GAME_BOMB)) return;
  countStep += 1;
  if (countStep >= 5 && Cells::instance && Cells::instance->SetActiveBomb()) {
    SoundManager::PlaySound("boomActive", 1.f);
    countStep = 0;
  }
}

void Manager::CreateAddTime() {
  if (!Is(TypeOfGame::GAME_TIME)) return;
  const int r = eng::E().random.Range(1, 999);
  if (r % 100 < 20) {
    const int seconds = eng::E().random.Range(1, 4);
    if (Cells::instance) Cells::instance->SetActiveAddTime(seconds);
  }
}
