// The play controller's saved game: writing and restoring the mode's snapshot, the tutorial
// boards in the same format, the board-authoring file, and the application's pause (which
// saves) and resume.
#include <string>

#include "board/cells.h"
#include "board/data.h"
#include "play/block.h"
#include "play/game_data.h"
#include "play/ports.h"
#include "play/tutorial.h"
#include "play/manager.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "services/settings_store.h"

namespace {

// The piece catalogue holds ids 0 to 44.
constexpr int kCatalogueSize = 45;
// Game Time's full clock, in seconds: a saved clock is never above it.
constexpr float kFullClock = 120.f;

}  // namespace

GameData Manager::MakeGameData() const {
  GameData d;
  d.score = score;
  if (Cells::instance) d.cells = Cells::instance->GetCellsData();
  d.countRotate = Data::countRotate;
  d.countStep = countStep;
  d.isSaveMe = isSaveMe;
  d.countTimeLeft = Data::IsTime() ? port::TimeCount::Any().CountTimeLeft() : 0.f;
  d.countLoad = Data::IsRotate() ? port::ButtonRotate::Any().GetCountLoad() : 0;
  for (const auto& b : blocks)
    if (b) d.blocks.push_back(b->GetBlockData());  // a held piece is saved with its tray slot
  return d;
}

void Manager::SaveGameData() {
  // Before the content has been loaded the board and tray are still empty: writing them would
  // replace the stored game with an empty one.
  if (!contentLoaded_) return;
  // A tutorial's prepared board is not the player's game: stored, it would come back on top
  // of the next start's tutorial and into the game that follows it.
  if (tutorialBoard_) return;
  SettingsStore::SetString(Data::KEY_GAME_DATA, ToJson(MakeGameData()));
  SettingsStore::Flush();
}

void Manager::SaveBestScore() {
  if (bestScore <= SettingsStore::GetInt(Data::KEY_BEST_SCORE, 0)) return;
  SettingsStore::SetInt(Data::KEY_BEST_SCORE, bestScore);
  SettingsStore::Flush();
}

std::string Manager::CheckGameData(const GameData& data) const {
  if (data.score < 0 || data.score > MAX_SCORE)
    return "score " + std::to_string(data.score) + " is outside 0 to " + std::to_string(MAX_SCORE);
  // A clock beyond its full time (or below zero) would overrun its bar, or never run out.
  if (Data::IsTime() && !(data.countTimeLeft >= 0.f && data.countTimeLeft <= kFullClock))
    return "clock of " + std::to_string(data.countTimeLeft) + " s is outside 0 to " + std::to_string(kFullClock);
  const int n = Data::MATRIX_N;
  for (const auto& c : data.cells) {
    if (c.i < 0 || c.i >= n || c.j < 0 || c.j >= n)
      return "cell (" + std::to_string(c.i) + ", " + std::to_string(c.j) + ") is off the " + std::to_string(n) +
             "x" + std::to_string(n) + " board";
    if (c.status < static_cast<int>(CellStatus::VISIBLE) || c.status > static_cast<int>(CellStatus::BONUS_TIME))
      return "cell (" + std::to_string(c.i) + ", " + std::to_string(c.j) + ") has status " + std::to_string(c.status) +
             ", not a filled cell";
  }
  for (const auto& b : data.blocks) {
    if (b.id < 0 || b.id >= kCatalogueSize) return "piece id " + std::to_string(b.id) + " is not in the catalogue";
    if (b.idPosInBot < 0 || b.idPosInBot > 2) return "tray slot " + std::to_string(b.idPosInBot) + " does not exist";
  }
  return "";
}

void Manager::ApplyCells(const GameData& data) {
  if (!Cells::instance) return;
  for (const auto& c : data.cells) {
    Cells::instance->SetActiveCell(true, c.idSprite, static_cast<CellStatus>(c.status), c.i, c.j);
    if (Data::IsBomb() && c.status == static_cast<int>(CellStatus::BOMB))
      Cells::instance->CreateBomb(c.i, c.j, c.count);
    if (Data::IsTime() && c.status == static_cast<int>(CellStatus::BONUS_TIME))
      Cells::instance->CreateAddTime(c.i, c.j, c.addTime);
  }
}

void Manager::LoadGameData() {
  contentLoaded_ = true;
  tutorialBoard_ = false;
  if (tutorial::FirstRunning()) SetGuilHand(true);
  bestScore = SettingsStore::GetInt(Data::KEY_BEST_SCORE, 0);
  port::GamePlayUI::Any().SetBest(bestScore);

  const std::string text = SettingsStore::GetString(Data::KEY_GAME_DATA, "");
  std::optional<GameData> data;
  if (!text.empty()) {
    std::string why;
    data = FromJson(text, &why);
    if (data) why = CheckGameData(*data);
    if (!why.empty()) {
      // The stored text is left as it is; the next save of this game replaces it.
      plat::Log("Saved game under " + Data::KEY_GAME_DATA + " not restored (" + why + "): starting a new game");
      data.reset();
    }
  }

  if (!data) {
    SpawBlock(3);
    if (Data::IsTime()) port::TimeCount::Any().SetActive(true, 120.f);
  } else {
    SetScore(data->score);
    ApplyCells(*data);
    isSaveMe = data->isSaveMe;
    for (const auto& b : data->blocks) {
      Block* block = CreateBlock(b.id, b.idPosInBot, b.idTypeJewel, false);
      if (!block) continue;
      blocks.emplace_back(block);
      if (Data::IsRotate() && b.idParentStar != -1) block->SetStar(b.idParentStar);
    }
    if (Data::IsTime()) port::TimeCount::Any().SetActive(true, data->countTimeLeft);
    if (Data::IsBomb()) countStep = data->countStep;
    if (Data::IsRotate()) port::ButtonRotate::Any().SetData(data->countRotate, data->countLoad);
  }
  CheckAbilitiContinue();
}

void Manager::ReadFile() {
  contentLoaded_ = true;
  tutorialBoard_ = true;
  const std::string path = tutorial::BoardPath();
  const std::string file = plat::Current().resourceDir + "/" + path + ".json";
  std::string text;
  std::optional<GameData> data;
  std::string why = "missing";
  if (plat::files::ReadFile(file, text)) {
    data = FromJson(text, &why);
    if (data) why = CheckGameData(*data);
    if (!why.empty()) data.reset();
  }
  if (!data) {
    plat::Log("Tutorial board " + path + " not loaded (" + why + ")");
  } else {
    SetScore(data->score);
    ApplyCells(*data);
    for (const auto& b : data->blocks)
      if (Block* block = CreateBlock(b.id, b.idPosInBot, b.idTypeJewel, false)) blocks.emplace_back(block);
  }
  CheckAbilitiContinue();
}

void Manager::SaveFile(const std::string& name) {
  GameData d;
  d.score = score;
  if (Cells::instance) d.cells = Cells::instance->GetCellsData();
  d.countStep = countStep;
  for (const auto& b : blocks)
    if (b) d.blocks.push_back(b->GetBlockData());
  const std::string path = plat::Current().dataDir + "/" + name + ".json";
  std::string error;
  if (!plat::files::WriteFileAtomic(path, ToJson(d), &error)) plat::Log("Board not written: " + error);
}

void Manager::OnApplicationPause(bool paused) {
  port::AdsController::Any().OnApplicationPause(paused);
  if (paused) {
    if (!Data::isGameOver) SaveGameData();
    SaveBestScore();
    if (blockTouched) {
      blockTouched->ResetPosition();
      blockTouched = eng::CompRef<Block>();
      isBlockTouched = false;
    }
    if (isHighScore) port::DataServer::Any().Request(4, false);
    return;
  }
  if (Data::isViewVideo) {
    CheckEndVideo();
  } else if (Data::idPopup != 7 && Data::isGameOver && !port::GameOver::Any().IsActive()) {
    port::GameOver::Any().SetActive(true, isHighScore, bestScore);
  }
}
