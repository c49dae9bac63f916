// The play controller from creation to the first move: start-up, the deal, the tray, and the
// new-game paths that stay in the scene with the buttons that start them.
#include <string>

#include "board/cells.h"
#include "board/data.h"
#include "engine/engine.h"
#include "engine/hit.h"
#include "play/block.h"
#include "play/ports.h"
#include "play/manager.h"
#include "platform/platform.h"
#include "services/my_resources.h"
#include "board/pools.h"
#include "services/settings_store.h"
#include "services/sound_manager.h"
#include "services/sound.h"

namespace {

// Brings the scene to a playable state and keeps the tray supplied. Start settles the mode and
// clears the counters, EffectIn slides the board in, and a delayed LoadScene restores or deals the
// pieces. SpawBlock chooses ids and CreateBlock builds each piece to the right of its slot, from
// where BlocksIn or BlocksSort slides it home. After a drop, CheckAndCreateBlocks removes the used
// piece and refills by mode. The blocks list, the score and the two big-piece flags are shared by
// these steps, so they must be reset before a load or a replay.
int StoredBest() { return SettingsStore::GetInt(Data::KEY_BEST_SCORE, 0); }

}  // namespace

eng::Camera& Manager::Cam() const { return cameraMain ? *cameraMain : eng::E().camera; }

// An out-of-range slot is pulled to the nearest end, so -1 reads slot 0 and 5 reads slot 2, and
// the table is not indexed outside its three entries.
float Manager::SlotX(int s) {
  if (s < 0 || s > 2) s = s < 0 ? 0 : 2;
  return Data::POS_BLOCK_BOT[static_cast<size_t>(s)];
}

void Manager::Awake() {
  eng::E().clock.targetFrameRate = 60;
  delta = 0.f;
  isNotch = false;
}

void Manager::Start() {
  // The flag lives in Data, not in this object, so a later Start skips the block and does not make
  // a second copy of the object kept across scene loads.
  if (!Data::isCreateTogetther) {
    Data::isCreateTogetther = true;
    Data::InitStatic();
    if (togetherObject) {
      eng::Object* together = eng::Instantiate(togetherObject.get());
      if (together) {
        together->SetActive(true);
        eng::DontDestroyOnLoad(together);
      }
    }
    if (Data::isTutorial) Data::idTypeGame = TypeOfGame::GAME_88;
    SettingsStore::SetInt(Data::KEY_ID_TYPE_GAME, static_cast<int>(Data::idTypeGame));
    SettingsStore::Flush();
    Data::Init();
  }
  if (Data::isSound == 1 && MusicManager::instance && !MusicManager::instance->IsPlaying())
    MusicManager::instance->Play(1.f);
  port::GamePlayUI::Any().SetStatesSound();

  if (sprBGBoardGame && MyResources::instance) {
    if (Data::Is1010())
      sprBGBoardGame->picture = MyResources::instance->Board(10);
    else if (Data::IsSudoku())
      sprBGBoardGame->picture = MyResources::instance->Board(9);
  }

  if (Data::IsRotate()) {
    if (boardRotate) boardRotate->SetActive(true);
    if (shadownBot) shadownBot->SetActive(false);
  }
  // Must come before LoadScene is scheduled: it can switch Data::isTutorial on or off, and
  // LoadScene picks its branch from that flag.
  StartTutorial();

  // The load that follows appends to blocks and adds the saved score to score, so both have to
  // start empty.
  blocks.clear();
  score = 0;
  isSaveMe = false;
  isHighScore = false;
  isAllowHaveBlockBig = true;
  isHaveBlockBig = false;

  Data::isPauseGame = false;
  Data::idPopup = 0;
  port::AdsController::Any().ShowBanner();
  // A notch above the screen's safe area: the bar slides in below it, its background behind it.
  const eng::Camera& cam = Cam();
  // Pixels between the top of the safe area and the top of the screen: a height of 2400 with a
  // safe area from 0 to 2300 gives 100, and at 200 pixels per unit delta becomes 0.5. Less than
  // one pixel counts as no notch.
  const float covered = static_cast<float>(cam.screenHeight) - (cam.SafeArea().y + cam.SafeArea().height);
  isNotch = covered >= 1.f;
  delta = isNotch ? covered / cam.PixelsPerUnit() : 0.f;
  EffectIn();
  // The one-second wait covers the 0.5 s fade and the 0.5 s slide started by EffectIn, so the
  // pieces arrive once the board is in place.
  LoadScene(1.f);
  Data::IS_CLICKED = false;
  port::DataServer::Any().Request(4, false);
}

float Manager::EffectIn() {
  auto finish = [this] {
    SoundManager::PlaySound("wood_door", 0.7f);
    if (board) eng::tween::MoveY(board.get(), 2.4f, 0.5f).SetEase(eng::Ease::OutBack);
    if (bot) eng::tween::MoveY(bot.get(), -4.1f, 0.5f).SetEase(eng::Ease::OutBack);
    port::GamePlayUI::Any().MoveIn(Cam().ScreenToWorldPoint({0.f, 0.f}), delta, isNotch);
    // SetTitleGame measures where the top bar and the board are, so it waits until the 0.5 s board
    // slide is over.
    After(0.7f, [this] { SetTitleGame(); });
    if (blackOut) blackOut->gameObject->SetActive(false);
  };
  if (blackOut)
    eng::tween::Fade(blackOut.get(), 0.f, 0.5f).OnComplete(finish);
  else
    finish();
  return 1.f;
}

void Manager::SetTitleGame() {
  for (auto& t : listTitle)
    if (t) t->SetActive(false);
  // The mode's value less 8 is the place in listTitle, so value 8 shows the first title; a mode
  // that falls outside the list shows none.
  const int index = static_cast<int>(Data::PlayedMode()) - 8;
  if (index < 0 || index >= static_cast<int>(listTitle.size()) || !listTitle[static_cast<size_t>(index)]) return;
  eng::Object* title = listTitle[static_cast<size_t>(index)].get();
  const float top = botTopBar ? botTopBar->Position().y : 0.f;
  const float boardTop = topBoardGame ? topBoardGame->Position().y : 0.f;
  // Centres the title between bar and board: 4 and 3 give 3.5. The next two lines then fix x and z
  // in the parent's space, leaving y as the part taken from the world position.
  title->SetPosition({0.f, (top + boardTop) / 2.f, -0.2f});
  title->localPosition.x = 0.f;
  title->localPosition.z = -0.2f;
  title->SetActive(true);
}

void Manager::LoadScene() {
  if (Data::isTutorial) {
    LoadTutorialScene();
    return;
  }
  LoadGameData();
  BlocksIn();
}

void Manager::LoadScene(float timeDelay) {
  After(timeDelay, [this] { LoadScene(); });
}

bool Manager::IsBlockBig(int id) {
  if (Data::IsSudoku()) return id >= 33 && id <= 43;
  return id == 3;
}

// The score sets the mix. In Sudoku at 4000, a roll of 5 draws from the 33 group, 10 gives 44 and
// 50 draws an ordinary id from 14 up; from 5000 the 39 group joins, so 5 draws from it and 10 from
// the 33 group. In the other modes the upper bound just rises by one at 3000 and again at 5000.
int Manager::GeBlockID() {
  auto& rnd = eng::E().random;
  if (!Data::IsSudoku()) {
    if (score < 3000) return rnd.Range(0, 11);
    if (score < 5000) return rnd.Range(0, 12);
    return rnd.Range(0, 13);
  }
  if (score < 3000) return rnd.Range(14, 32);
  const float r = rnd.Range(1.f, 100.f);
  if (score < 5000) {
    if (r < 7.f) return rnd.Range(33, 38);
    if (r < 21.f) return 44;
    return rnd.Range(14, 32);
  }
  if (r < 7.f) return rnd.Range(39, 43);
  if (r < 14.f) return rnd.Range(33, 38);
  if (r < 28.f) return 44;
  return rnd.Range(14, 32);
}

void Manager::SpawBlock(int countMax) {
  // A deal with a big piece bars big pieces from the next one. If slot 1 draws one, slot 2 is
  // redrawn until small, the following deal has none, and the deal after that may have one again.
  if (isHaveBlockBig) {
    isHaveBlockBig = false;
    isAllowHaveBlockBig = false;
  } else {
    isAllowHaveBlockBig = true;
  }
  for (int slot = 0; slot < countMax; ++slot) {
    int id = GeBlockID();
    if (!isAllowHaveBlockBig) {
      while (IsBlockBig(id)) id = GeBlockID();
    } else if (IsBlockBig(id)) {
      isAllowHaveBlockBig = false;
      isHaveBlockBig = true;
    }
    const int jewel = eng::E().random.Range(0, 5);
    if (Block* b = CreateBlock(id, slot, jewel, true)) blocks.emplace_back(b);
  }
}

Block* Manager::CreateBlock(int id, int idPosInBot, int idTypeJewel, bool isEnableCreateStar) {
  // Callers must test for null before adding the result to blocks; a failed piece leaves its slot
  // empty and the rest of the deal goes on.
  if (id < 0 || id >= static_cast<int>(pieceTemplates.size()) || !pieceTemplates[static_cast<size_t>(id)]) {
    plat::Log("Piece " + std::to_string(id) + " has no template; no piece created");
    return nullptr;
  }
  eng::Object* copy = eng::Instantiate(pieceTemplates[static_cast<size_t>(id)].get(), bot.get());
  if (!copy) return nullptr;
  copy->SetActive(true);  // templates are kept inactive; the copy's creation step runs now
  Block* block = copy->GetComponent<Block>();
  if (!block) {
    plat::Log("Piece template " + std::to_string(id) + " carries no Block; no piece created");
    eng::Destroy(copy);
    return nullptr;
  }
  const float s = Data::SCALE_BOT;
  // Starts 7 units right of the slot, at tray scale; the piece stays there until a slide is
  // started.
  block->SetTransform(SlotX(idPosInBot) + 7.f, eng::Vec3{s, s, s});
  block->id = id;
  block->idPosInBot = idPosInBot;
  block->idSprite = idTypeJewel;
  block->SetSprites();
  // Restored and tutorial pieces pass false, so chance does not add a star to a piece whose state
  // was already decided.
  if (isEnableCreateStar && Data::IsRotate() && eng::E().random.Range(0, 99) < 50) block->SetStar(true);
  return block;
}

void Manager::CheckAndCreateBlocks(Block* block, int countSpaw) {
  // Removal comes first because the refill below depends on whether the tray is now empty.
  RemoveBlock(block);
  if (Data::isGameOver) return;
  if (Data::isTutorial) {
    RefillTutorial();
  } else if (Data::IsTime() || Data::IsBomb()) {
    if (blocks.empty()) {
      SpawBlock(3);
    } else {
      // The new piece is made for slot 0 but sits last in the list. With pieces left in slots 1
      // and 2, BlocksSort moves them to 0 and 1 and gives the newcomer slot 2.
      SpawBlock(1);
      BlocksSort();
    }
    BlocksIn();
  } else if (blocks.empty()) {
    SpawBlock(countSpaw);
    BlocksIn();
  }
  CheckAbilitiContinue();
}

// Takes the piece off the list without destroying its object, unlike ResetBlock.
void Manager::RemoveBlock(Block* block) {
  for (auto it = blocks.begin(); it != blocks.end();) {
    // A piece destroyed behind our back reads as null; drop it too.
    if (!*it || it->get() == block)
      it = blocks.erase(it);
    else
      ++it;
  }
}

void Manager::BlocksIn() {
  for (auto& b : blocks)
    if (b) eng::tween::MoveX(b->gameObject, SlotX(b->idPosInBot), 0.5f);
}

void Manager::BlocksSort() {
  int i = 0;
  for (auto& b : blocks) {
    if (!b) continue;
    eng::tween::MoveX(b->gameObject, SlotX(i), 0.5f);
    b->idPosInBot = i;
    ++i;
  }
}

void Manager::ResetBlock() {
  for (auto& b : blocks)
    if (b) eng::Destroy(b->gameObject);
  blocks.clear();
}

void Manager::ResetGame(bool isNow) {
  ResetBlock();
  SpawBlock(3);
  score = 0;
  countStep = 0;
  isAllowHaveBlockBig = true;
  isHaveBlockBig = false;
  bestScore = StoredBest();
  port::GamePlayUI::Any().ResetScore();
  auto finish = [this] {
    Data::idPopup = 0;
    CheckAbilitiContinue();
    if (Cells::instance) Cells::instance->ResetEffect();
    BlocksIn();
    if (Data::IsTime()) port::TimeCount::Any().SetActive(true, 120.f);
    if (Data::IsRotate()) port::ButtonRotate::Any().ResetRotate();
  };
  if (isNow) {
    finish();
  } else {
    // finish is copied into the callback because the local one is gone when the delay ends.
    // Running tweens are completed first, so they do not compete with the new slides.
    After(1.f, [finish] {
      eng::tween::CompleteAll();
      finish();
    });
  }
}

void Manager::ResetStart() {
  score = 0;
  isSaveMe = false;
  isHighScore = false;
  bestScore = StoredBest();
  port::GamePlayUI::Any().ResetScore();
  SpawBlock(3);
  CheckAbilitiContinue();
  BlocksIn();
  if (Data::IsTime()) port::TimeCount::Any().SetActive(true, 120.f);
}

void Manager::RePlayButton() {
  if (spriteEnd) {
    spriteEnd->gameObject->SetActive(false);
    spriteEnd->gameObject->localScale = {1.5f, 1.5f, 1.5f};
  }
  ResetBlock();
  if (PoolsBlockEnd::instance) PoolsBlockEnd::instance->PoolObject();
  eng::tween::CompleteAll();
  // The cells and the flags are cleared before ResetStart, which deals and then runs
  // CheckAbilitiContinue on the new game.
  if (Cells::instance) Cells::instance->ResetCells();
  Data::idPopup = 0;
  Data::isPauseGame = false;
  Data::isGameOver = false;
  countStep = 0;
  ResetStart();
  if (Data::ALLOW_RATE && eng::E().random.Range(0, 99) < 30) port::Rate::Any().SetActive(true);
}

void Manager::ResetButton() {
  // Must precede ResetGame, which reads the best score back from the store: with 1200 in memory
  // and 1000 stored, the record would otherwise drop to 1000.
  SaveBestScore();
  Data::isPauseGame = false;
  Data::isGameOver = false;
  Data::countRotate = 0;
  isSaveMe = false;
  SettingsStore::DeleteKey(Data::KEY_GAME_DATA);
  SettingsStore::Flush();
  const bool cleared = Cells::instance && Cells::instance->EatCells();
  // When EatCells reports success, the new game waits a second; otherwise it begins at once.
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
