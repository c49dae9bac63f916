// A small play scene for the controller's tests: a real board, a piece catalogue of simple
// shapes, the controller started the real way, and recording stand-ins for later panels.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "board/cells.h"
#include "board/data.h"
#include "engine/engine.h"
#include "engine/hit.h"
#include "play/block.h"
#include "play/ports.h"
#include "play/manager.h"
#include "platform/platform.h"
#include "screens/game_play_ui.h"
#include "services/my_resources.h"
#include "board/pools.h"
#include "services/settings_store.h"
#include "services/sound_manager.h"
#include "support/sound_calls.h"

namespace mtest {

// Grid offsets (column, row) of a piece's squares; the first is the anchor.
using Shape = std::vector<std::pair<int, int>>;

struct FakeAdverts : port::AdsController {
  bool reward = false, interstitial = false;
  int interstitialsShown = 0, banners = 0;
  std::vector<bool> pauses;
  void ShowBanner() override { ++banners; }
  bool IsLoadedReward() override { return reward; }
  bool IsLoadedInterstitial() override { return interstitial; }
  void ShowInterstitial() override { ++interstitialsShown; }
  void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
};

struct FakeOffer : port::SaveMe {
  std::vector<int> shown;
  int hidden = 0;
  void Show(int score) override { shown.push_back(score); }
  void Hide() override { ++hidden; }
};

struct FakeGameOver : port::GameOver {
  std::vector<std::pair<bool, int>> opened;
  bool active = false;
  int replays = 0, resets = 0;
  void SetActive(bool isActive, bool isHighScore, int best) override {
    active = isActive;
    if (isActive) opened.emplace_back(isHighScore, best);
  }
  bool IsActive() const override { return active; }
  void ResetScore() override { ++resets; }
  void ReSetButton() override { ++replays; }
  void SetScore(int) override {}
  void SetBest(int) override {}
};

struct FakeHud : port::GamePlayUI {
  int settingClicks = 0, sound = 0, replay = 0, rank = 0, menu = 0;
  void MoveIn(eng::Vec3, float, bool) override {}
  void SetStatesSound() override {}
  void SettingClick() override {
    ++settingClicks;
    Data::isPauseGame = !Data::isPauseGame;
  }
  void SoundButton() override { ++sound; }
  void ReSetButton() override { ++replay; }
  void RankButton() override { ++rank; }
  void MenuButton() override { ++menu; }
};

class PlayScene : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::E().Reset();
    Data::ResetAll();
    char tmpl[] = "/tmp/manager_test_XXXXXX";
    dir = mkdtemp(tmpl);
    logs.clear();
    SettingsStore::Reset();
    SettingsStore::Configure(dir + "/settings.dat");
    SoundCalls::Reset();
    plat::Current().log = [this](const std::string& line) { logs.push_back(line); };
    plat::Current().dataDir = dir;
    // Every tutorial done and the once-per-run set-up behind us: a plain game.
    Data::isCreateTogetther = true;
    Data::isTutorial = false;
    Data::countHelp = 6;
    Data::countHelpTime = 3;
    Data::countHelpBomb = 2;
    Data::countHelpRotate = 6;
    Data::countHelpSudoku = 4;
    Data::isSound = 1;
    eng::E().random.Seed(1234);
  }

  void TearDown() override {
    port::AdsController::instance.Clear();
    port::SaveMe::instance.Clear();
    port::GameOver::instance.Clear();
    port::GamePlayUI::instance.Clear();
    plat::Current().log = nullptr;
    eng::E().Reset();
    SettingsStore::Reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // Chooses the mode and applies its geometry.
  void Mode(TypeOfGame t) {
    Data::idTypeGame = t;
    Data::Init();
  }

  void StepSeconds(float seconds) {
    const int frames = static_cast<int>(seconds * 60.f + 0.5f);
    for (int k = 0; k < frames; ++k) eng::E().Step(1.f / 60.f);
  }

  // The board with its cells built, the resources and pools it uses, the score labels.
  void BuildBoard() {
    eng::Object* r = eng::CreateObject("MyResources");
    auto* res = r->AddComponent<MyResources>();
    res->spriteNet = eng::MakeTexture(1, 1, "net");
    res->spriteEat = eng::MakeTexture(1, 1, "eat");
    for (const char* n : {"end0", "end1", "end2"}) res->endsName.push_back(eng::MakeTexture(1, 1, n));
    eng::Object* p = eng::CreateObject("Pools");
    auto* pools = p->AddComponent<Pools>();
    for (const char* type : {"88", "1010", "Explosive", "Suggest"}) {
      eng::Object* t = eng::CreateObject(type, p);
      t->AddComponent<eng::Sprite>();
      t->SetActive(false);
      pools->templates.emplace_back(t);
    }
    eng::Object* ui = eng::CreateObject("GamePlayUI");
    ui->AddComponent<GamePlayUI>();
    eng::Object* b = eng::CreateObject("Board");
    cells = b->AddComponent<Cells>();
    eng::Object* cell = eng::CreateObject("Cell");
    cell->AddComponent<eng::Sprite>();
    cell->AddComponent<Cell>();
    cell->SetActive(false);
    cells->cellTemplate = cell;
    StepSeconds(1.1f);
  }

  // An inactive piece template of the given shape, tagged and clickable.
  eng::Object* MakeTemplate(int id, const Shape& shape) {
    eng::Object* t = eng::CreateObject("Piece" + std::to_string(id));
    t->tag = "Block";
    auto* col = t->AddComponent<eng::Collider2D>();
    col->size = {2.f, 2.f};
    auto* block = t->AddComponent<Block>();
    for (auto [c, r] : shape) {
      eng::Object* sq = eng::CreateObject("Square", t);
      sq->localPosition = {c * Data::DISTANCE_BLOCK_ROOT, r * Data::DISTANCE_BLOCK_ROOT, 0};
      sq->AddComponent<eng::Sprite>();
      block->trans.emplace_back(sq);
    }
    t->SetActive(false);
    return t;
  }

  // The controller with a 45-piece catalogue, started the real way (its content loads 1 s
  // after its first frame). shapeOf gives each id's shape; a single square by default.
  void StartManager(std::function<Shape(int)> shapeOf = nullptr) {
    eng::Object* m = eng::CreateObject("Manager");
    bot = eng::CreateObject("Bot");
    manager = m->AddComponent<Manager>();
    manager->bot = bot;
    eng::Object* end = eng::CreateObject("End");
    end->AddComponent<eng::Sprite>();
    end->SetActive(false);
    manager->spriteEnd = end->GetComponent<eng::Sprite>();
    for (int id = 0; id < 45; ++id) manager->pieceTemplates.emplace_back(MakeTemplate(id, shapeOf ? shapeOf(id) : Shape{{0, 0}}));
    StepSeconds(1.2f);
  }

  void Fill(int i, int j) { cells->SetActiveCell(true, 0, CellStatus::VISIBLE, i, j); }
  // Fills every cell except those listed as (row, column).
  void FillAllBut(const std::vector<std::pair<int, int>>& holes) {
    for (int i = 0; i < Data::MATRIX_N; ++i)
      for (int j = 0; j < Data::MATRIX_N; ++j) {
        bool hole = false;
        for (auto [hi, hj] : holes) hole = hole || (hi == i && hj == j);
        cells->SetActiveCell(!hole, 0, hole ? CellStatus::IN_VISIBLE : CellStatus::VISIBLE, i, j);
      }
  }

  // Replaces the tray with freshly made pieces of the given ids in slots 0, 1, ...
  void SetTray(const std::vector<int>& ids) {
    manager->ResetBlock();
    int slot = 0;
    for (int id : ids) manager->blocks.emplace_back(manager->CreateBlock(id, slot++, 0, false));
  }

  int Played(const std::string& name) const {
    int n = 0;
    for (auto& [s, v] : SoundCalls::All()) n += s == name;
    return n;
  }

  bool Logged(const std::string& part) const {
    for (auto& l : logs)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  std::string dir;
  std::vector<std::string> logs;
  Cells* cells = nullptr;
  Manager* manager = nullptr;
  eng::Object* bot = nullptr;
};

}  // namespace mtest
