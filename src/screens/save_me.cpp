// The continue offer's open, close and three exits.
#include "screens/save_me.h"

#include <cmath>

#include "board/board_items.h"
#include "board/data.h"
#include "engine/engine.h"
#include "play/manager.h"
#include "services/sound.h"

// Runs the timed offer to continue a lost game. Show pauses play, switches the tune and starts the
// bar, whose completion counts as declining. Both answers go through Hide, which undoes that
// state, before the video is requested or the game ends. The isActive flag ties these together: it
// drives the spin and lets one answer through per offer.
void SaveMe::Update() {
  if (!isActive || !cube) return;
  const float d = 100.f * eng::E().clock.deltaTime;
  const eng::Vec3 e = cube->localEuler + eng::Vec3{d, d, d};
  // Wrapping keeps the angles small: 359 plus a step of 2 becomes 1.
  cube->localEuler = {std::fmod(e.x, 360.f), std::fmod(e.y, 360.f), std::fmod(e.z, 360.f)};
}

void SaveMe::Pulse(std::function<void()> done) {
  if (!Frame) {
    if (done) done();
    return;
  }
  auto t = eng::tween::PulseFromRest(Frame->gameObject);
  if (done) t.OnComplete(std::move(done));
}

void SaveMe::Show(int /*score*/) {
  if (Data::IsTime()) port::TimeCount::Any().PauseTime(true);
  if (Data::IsRotate()) port::PoolsStar::Any().SetActive(false);
  if (MusicManager::instance) {
    MusicManager::instance->Pause();
    MusicManager::instance->PlaySave(1.f);
  }
  isActive = true;
  if (load) fill_ = eng::tween::FillAmount(load.get(), 1.f, 10.f).OnComplete([this] { ButtonNoThank(); });
  if (imageShadow) imageShadow->gameObject->SetActive(true);
  if (Frame) Frame->gameObject->SetActive(true);
  Pulse(nullptr);
  Data::idPopup = 7;
}

void SaveMe::Hide() {
  // Cleared before anything else, so a second answer during the closing pulse returns early.
  isActive = false;
  if (Data::IsTime()) port::TimeCount::Any().PauseTime(false);
  if (MusicManager::instance) {
    MusicManager::instance->PauseSave();
    MusicManager::instance->Play(1.f);
  }
  // The bar is stopped before it is emptied, or it would go on filling and decline an offer
  // already answered. Emptying it lets the next offer start from 0.
  fill_.Kill();
  if (load) load->fillAmount = 0.f;
  Pulse([this] {
    if (imageShadow) imageShadow->gameObject->SetActive(false);
    if (Frame) Frame->gameObject->SetActive(false);
    if (Data::IsRotate()) port::PoolsStar::Any().SetActive(true);
  });
  Data::idPopup = 0;
}

// Both answers are taken only while the offer runs: a tap during the closing pulse would
// otherwise close it a second time.
void SaveMe::ButtonOK() {
  if (!isActive) return;
  Hide();
  port::AdsController::Any().ShowReward();
}

void SaveMe::ButtonNoThank() {
  if (!isActive) return;
  Hide();
  if (Manager* m = Manager::instance.get()) {
    m->SetTxtEnd(true, true);
    m->GameOverFunction();
  }
}
