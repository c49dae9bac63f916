// The play controller's continue check, continue offer, game-over sequence, bomb explosion
// and the best-score writes.
#include <cmath>

#include "board/board_items.h"
#include "board/cells.h"
#include "board/data.h"
#include "engine/engine.h"
#include "play/block.h"
#include "play/ports.h"
#include "play/manager.h"
#include "services/my_resources.h"
#include "board/pools.h"
#include "services/settings_store.h"
#include "services/sound_manager.h"

namespace {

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

  if (Data::IsRotate() && Data::countRotate > 0) {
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
  // Nothing scored yet: a game is never lost before it has begun; deal a new tray instead. The
  // pieces that fit nowhere make room, so that no slot ever holds two.
  ResetBlock();
  SpawBlock(3);
  BlocksIn();
  const auto refreshed = blocks;
  for (auto& b : refreshed)
    if (b) CheckAbilitiBlock(b.get());
}

void Manager::ShowSaveMe() {
  StoreBestAndDropSnapshot(bestScore);
  Data::isGameOver = true;
  isSaveMe = true;
  port::SaveMe::Any().Show(score);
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
  if (Data::IsBomb()) port::PoolsBomb::Any().PoolObject();
  const int last = Data::MATRIX_N - 6;
  const int x = eng::E().random.Range(0, last);
  const int y = eng::E().random.Range(0, last);
  if (Cells::instance) Cells::instance->EatCellsSaveMe(x, y);
}

void Manager::GameOverFunction() {
  Data::isGameOver = true;
  Data::isPauseGame = true;
  if (Data::IsTime()) port::TimeCount::Any().PauseTime(true);
  if (Data::IsRotate()) port::ButtonRotate::Any().ResetRotate();
  if (Cells::instance) Cells::instance->ResetUnique();
  countStep = 0;
  SoundManager::PlaySound("over", 0.6f);
  port::GameOver::Any().ResetScore();
  StoreBestAndDropSnapshot(bestScore);
  if (Cells::instance) Cells::instance->GameOverEffect();
  port::PoolsStar::Any().PoolObject();
  port::PoolsBomb::Any().PoolObject();
  port::PoolAddTime::Any().PoolObject();
  if (PoolsCellShadown::instance) PoolsCellShadown::instance->PoolObject();
  After(2.5f, [this] {
    SetTxtEnd(false, false);
    Data::idPopup = 2;
    if (port::AdsController::Any().IsLoadedInterstitial() && Data::isShowInterstitial) {
      port::AdsController::Any().ShowInterstitial();
      return;  // the panel opens when the application resumes
    }
    Data::isShowInterstitial = true;
    port::GameOver::Any().SetActive(true, isHighScore, bestScore);
  });
  if (isHighScore) port::DataServer::Any().Request(4, false);
}

void Manager::SetTxtEnd(bool isActive, bool isNoMove) {
  if (!spriteEnd) return;
  eng::Object* label = spriteEnd->gameObject;
  if (isActive) {
    size_t picture = 0;
    if (!(isNoMove || Data::Is88() || Data::Is1010() || Data::IsRotate()))
      picture = Data::IsTime() ? 1 : 2;
    if (MyResources::instance && picture < MyResources::instance->endsName.size()) {
      spriteEnd->picture = MyResources::instance->endsName[picture];
      // The pictures differ in length ("Time Up!" is short): each keeps its own proportions.
      if (const eng::Texture* t = spriteEnd->picture.get(); t && t->height > 0)
        spriteEnd->size.x = spriteEnd->size.y * static_cast<float>(t->width) / static_cast<float>(t->height);
    }
    label->SetActive(true);
    eng::ObjRef ref(label);
    After(0.5f, [ref] {
      if (ref) PulseScale(ref.get());
    });
  } else {
    // Hidden at once: it closes as the game-over panel opens, and a closing pulse of a label
    // wider than the panel would show either side of it.
    eng::tween::Kill(label, true);
    label->SetActive(false);
  }
}

void Manager::CheckBomb() {
  if (!Data::IsBomb() || !Cells::instance) return;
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

void Manager::SynchronizedBestScore(int best) {
  bestScore = best;
  port::GamePlayUI::Any().SetBest(bestScore);
}

void Manager::EffectScore() {
  port::GameOver::Any().SetScore(score);
  port::GameOver::Any().SetBest(bestScore);
}
