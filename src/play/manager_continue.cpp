// The play controller's continue check, continue offer, game-over sequence, bomb explosion,
// application pause and resume, the two replay actions and the best-score writes.
#include <cmath>

#include "board/board_items.h"
#include "board/cells.h"
#include "board/data.h"
#include "engine/engine.h"
#include "play/block.h"
#include "play/ports.h"
#include "play/manager.h"
#include "screens/game_play_ui.h"
#include "services/my_resources.h"
#include "services/pools.h"
#include "services/settings_store.h"
#include "services/sound_manager.h"

namespace {

bool Is(TypeOfGame t) { return Data::idTypeGame == t; }

// The best score is written, and the snapshot dropped, together and at once: a game that has
// ended must not be resumable after a restart, and its best must not be lost.
void StoreBestAndDropSnapshot(int best) {
  SettingsStore::SetInt(Data::KEY_BEST_SCORE, best);
  SettingsStore::DeleteKey(Data::KEY_GAME_DATA);
  SettingsStore::Flush();
}

// Calls fn(row, column) for every empty anchor cell, row by row from row 0; fn returns false
// to stop the scan.
template <class Fn>
void ForEachEmptyAnchor(Fn fn) {
  Cells* cells = Cells::instance.get();
  const int n = Data::MATRIX_N;
  // A board whose cells are not built yet cannot be asked about them.
  if (!cells || n <= 0 || static_cast<int>(cells->cells.size()) < n || !cells->cells[n - 1][n - 1]) return;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (!cells->IsActiveCell(i, j) && !fn(i, j)) return;
}

void PulseScale(eng::Object* o, std::function<void()> done = nullptr) {
  auto t = eng::tween::Pulse(o, 2.f);
  if (done) t.OnComplete(std::move(done));
}

}  // namespace

bool Manager::CheckAbilitiBlock(Block* block) {
  if (!block) return false;
  bool fits = false;
  ForEachEmptyAnchor([&](int i, int j) {
    fits = block->CheckAbilitiInMatrixBlock(i, j);
    return !fits;
  });
  block->SetColors(fits);
  return fits;
}

void Manager::SetUnique(Block* block) {
  if (!block || !Cells::instance) return;
  int count = 0, row = 0, column = 0;
  ForEachEmptyAnchor([&](int i, int j) {
    if (block->CheckAbilitiInMatrixBlock(i, j)) {
      ++count;
      row = i;
      column = j;
    }
    return count < 2;
  });
  if (count == 1) Cells::instance->SetUnique(block->GetMatrixWorld(row, column));
}

void Manager::CheckAbilitiContinue() {
  int fitting = 0;
  Block* lastFitting = nullptr;
  // A copy of the list: tinting cannot change it, but the pointers are read once.
  const auto tray = blocks;
  for (auto& b : tray) {
    if (!b) continue;
    if (CheckAbilitiBlock(b.get())) {
      ++fitting;
      lastFitting = b.get();
    }
  }
  if (fitting == 1) {
    SetUnique(lastFitting);
    return;
  }
  if (fitting >= 2) return;

  if (Is(TypeOfGame::GAME_ROTATE) && Data::countRotate > 0) {
    for (auto& b : tray) {
      if (!b) continue;
      Block* copy = CreateBlock(b->id, 0, 0, false);
      if (!copy) continue;
      bool found = false;
      for (int a = 0; a < 360 && !found; a += 90) {
        copy->Rotate(std::fmod(b->zRotation + static_cast<float>(a), 360.f));
        if (CheckAbilitiBlock(copy)) {
          SetUnique(copy);
          found = true;
        }
      }
      eng::tween::KillAllOn(copy->gameObject);
      eng::Destroy(copy->gameObject);
      if (found) return;
    }
  }

  if (score > 0) {
    if (!isSaveMe && port::AdsController::Any().IsLoadedReward()) {
      ShowSaveMe();
    } else {
      SetTxtEnd(true, true);
      GameOverFunction();
    }
    return;
  }
  // Nothing scored yet: a game is never lost before it has begun; deal more instead.
  SpawBlock(3);
  const auto refreshed = blocks;
  for (auto& b : refreshed)
    if (b) CheckAbilitiBlock(b.get());
}

void Manager::ShowSaveMe() {
  StoreBestAndDropSnapshot(bestScore);
  Data::isGameOver = true;
  isSaveMe = true;
  if (port::SaveMe::instance) port::SaveMe::instance->Show(score);
}

void Manager::CheckEndVideo() {
  After(1.f, [this] {
    if (Data::isFinishVideoReward) {
      SaveMeEat();
      Data::isFinishVideoReward = false;
    } else {
      After(0.5f, [this] { SetTxtEnd(true, true); });
      After(0.5f, [this] { GameOverFunction(); });
    }
    Data::isViewVideo = false;
  });
}

void Manager::SaveMeEat() {
  Data::isGameOver = false;
  if (Is(TypeOfGame::GAME_BOMB) && port::PoolsBomb::instance) port::PoolsBomb::instance->PoolObject();
  const int last = Data::MATRIX_N - 6;
  const int x = eng::E().random.Range(0, last);
  const int y = eng::E().random.Range(0, last);
  if (Cells::instance) Cells::instance->EatCellsSaveMe(x, y);
}

void Manager::GameOverFunction() {
  Data::isGameOver = true;
  Data::isPauseGame = true;
  if (Is(TypeOfGame::GAME_TIME) && port::TimeCount::instance) port::TimeCount::instance->PauseTime(true);
  if (Is(TypeOfGame::GAME_ROTATE) && port::ButtonRotate::instance) port::ButtonRotate::instance->ResetRotate();
  if (Cells::instance) Cells::instance->ResetUnique();
  countStep = 0;
  SoundManager::PlaySound("over", 0.6f);
  if (port::GameOver::instance) port::GameOver::instance->ResetScore();
  StoreBestAndDropSnapshot(bestScore);
  if (Cells::instance) Cells::instance->GameOverEffect();
  // Stars: the star pool offers no remove-all yet; its stars are left to the scene's end.
  if (port::PoolsBomb::instance) port::PoolsBomb::instance->PoolObject();
  if (port::PoolAddTime::instance) port::PoolAddTime::instance->PoolObject();
  if (PoolsCellShadown::instance) PoolsCellShadown::instance->PoolObject();
  After(2.5f, [this] {
    SetTxtEnd(false, false);
    Data::idPopup = 2;
    if (port::AdsController::Any().IsLoadedInterstitial() && Data::isShowInterstitial) {
      port::AdsController::instance->ShowInterstitial();
      return;  // the panel opens when the application resumes
    }
    Data::isShowInterstitial = true;
    if (port::GameOver::instance) port::GameOver::instance->SetActive(true, isHighScore, bestScore);
  });
  if (isHighScore && port::DataServer::instance) port::DataServer::instance->Request(4, false);
}

void Manager::SetTxtEnd(bool isActive, bool isNoMove) {
  if (!spriteEnd) return;
  eng::Object* label = spriteEnd->gameObject;
  if (isActive) {
    size_t picture = 0;
    if (!(isNoMove || Is(TypeOfGame::GAME_88) || Is(TypeOfGame::GAME_1010) || Is(TypeOfGame::GAME_ROTATE)))
      picture = Is(TypeOfGame::GAME_TIME) ? 1 : 2;
    if (MyResources::instance && picture < MyResources::instance->endsName.size())
      spriteEnd->picture = MyResources::instance->endsName[picture];
    label->SetActive(true);
    eng::ObjRef ref(label);
    After(0.5f, [ref] {
      if (ref) PulseScale(ref.get());
    });
  } else {
    eng::ObjRef ref(label);
    PulseScale(label, [ref] {
      if (ref) ref->SetActive(false);
    });
  }
}

void Manager::CheckBomb() {
  if (!Is(TypeOfGame::GAME_BOMB) || !Cells::instance) return;
  if (!Cells::instance->CheckExplose()) return;
  Data::isPauseGame = true;
  Data::isGameOver = true;
  SoundManager::PlaySound("boomBreak", 1.f);
  StoreBestAndDropSnapshot(bestScore);
  After(1.5f, [this] {
    SetTxtEnd(true, false);
    After(1.f, [this] { GameOverFunction(); });
  });
}

void Manager::OnApplicationPause(bool paused) {
  if (port::AdsController::instance) port::AdsController::instance->OnApplicationPause(paused);
  if (paused) {
    if (!Data::isGameOver) SaveGameData();
    if (blockTouched) {
      blockTouched->ResetPosition();
      blockTouched = eng::CompRef<Block>();
      isBlockTouched = false;
    }
    if (isHighScore && port::DataServer::instance) port::DataServer::instance->Request(4, false);
    return;
  }
  if (Data::isViewVideo) {
    CheckEndVideo();
  } else if (Data::idPopup != 7 && Data::isGameOver && port::GameOver::instance &&
             !port::GameOver::instance->IsActive()) {
    port::GameOver::instance->SetActive(true, isHighScore, bestScore);
  }
}

void Manager::RePlayButton() {
  if (spriteEnd) {
    spriteEnd->gameObject->SetActive(false);
    spriteEnd->gameObject->localScale = {1.5f, 1.5f, 1.5f};
  }
  ResetBlock();
  if (PoolsBlockEnd::instance) PoolsBlockEnd::instance->PoolObject();
  eng::tween::CompleteAll();
  if (Cells::instance) Cells::instance->ResetCells();
  Data::idPopup = 0;
  Data::isPauseGame = false;
  Data::isGameOver = false;
  countStep = 0;
  ResetStart();
  if (Data::ALLOW_RATE && eng::E().random.Range(0, 99) < 30 && port::Rate::instance)
    port::Rate::instance->SetActive(true);
}

void Manager::ResetButton() {
  Data::isPauseGame = false;
  Data::isGameOver = false;
  Data::countRotate = 0;
  isSaveMe = false;
  SettingsStore::DeleteKey(Data::KEY_GAME_DATA);
  SettingsStore::Flush();
  const bool cleared = Cells::instance && Cells::instance->EatCells();
  ResetGame(!cleared);
  if (Cells::instance) Cells::instance->ResetUnique();
}

void Manager::ResumeButton() {
  Data::isPauseGame = false;
  Data::idPopup = 0;
}

void Manager::ResetButtonPause() {
  if (buttonPause && !(buttonPause->localScale == eng::Vec3::One())) eng::tween::Scale(buttonPause.get(), 1.f, 0.2f);
}

void Manager::SynchronizedBestScore(int best) {
  bestScore = best;
  if (GamePlayUI::instance) GamePlayUI::instance->SetBest(bestScore);
}

void Manager::EffectScore() {
  if (!port::GameOver::instance) return;
  port::GameOver::instance->SetScore(score);
  port::GameOver::instance->SetBest(bestScore);
}
