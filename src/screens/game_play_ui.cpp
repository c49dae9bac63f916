// The heads-up display: score and best labels with their rolls, the bar's slide-in and the
// pause panel's choreography and buttons.
#include "screens/game_play_ui.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "board/data.h"
#include "engine/engine.h"
#include "play/manager.h"
#include "screens/menu_fade.h"
#include "services/settings_store.h"
#include "services/sound.h"

namespace {

// The labels' places: at rest in the bar, and off its left edge while the panel is open.
constexpr float kBestRestX = -1.28f, kScoreRestX = 1.29f;
constexpr float kBestAwayX = -10.18f, kScoreAwayX = -7.38f;
// The buttons' size while the panel is open.
constexpr float kButtonOpenScale = 0.87f;
// Half the width of the bar's background at scale 1, in world units.
constexpr float kBarHalfWidth = 3.6f;

// Tween completions call this, so the manager is looked up when a slide ends, and nothing happens
// if there is none by then.
void ResetPauseButton() {
  if (Manager::instance) Manager::instance->ResetButtonPause();
}

}  // namespace

void GamePlayUI::Start() { SetStatesSound(); }

void GamePlayUI::Score(int value) { scoreRoll.Show(value); }

void GamePlayUI::Best(int value) { bestRoll.Show(value); }

void GamePlayUI::SetScore(int target) { scoreRoll.RollTo(target, 2.0f); }

void GamePlayUI::SetBest(int target) { bestRoll.RollTo(target, 2.0f); }

// A best that was never stored reads as 0, and then both labels roll to 0.
void GamePlayUI::ResetScore() {
  const int best = SettingsStore::GetInt(Data::KEY_BEST_SCORE, 0);
  bestRoll.Hold(best);
  SetScore(0);
  SetBest(best);
}

// The offset and the screen's size are noted before the slide starts, so Update can already catch
// a resize during the slide and Relayout can repeat the placement without the arguments.
void GamePlayUI::MoveIn(eng::Vec3 topLeft, float delta, bool isNotch) {
  isIn_ = true;
  delta_ = delta;
  isNotch_ = isNotch;
  NoteLayout();
  // With the left edge at x -5.4 the scale is 5.4 / 3.6 = 1.5; a screen no wider than the
  // background leaves the scale alone.
  if (bg && std::fabs(topLeft.x) > kBarHalfWidth) bg->localScale = {std::fabs(topLeft.x) / kBarHalfWidth, 1, 1};
  eng::TweenRef move;
  if (isNotch) {
    move = eng::tween::MoveY(gameObject, topLeft.y - delta, 0.5f).SetEase(eng::Ease::OutBack);
    if (bg) {
      // The background reaches up by delta so that it covers the notch above the bar.
      bg->localPosition = {0, delta, -0.3f};
      // The background is 2 units tall, so this adds delta at both ends and the shift above takes
      // it back at the bottom: with delta 0.5 it spans -1 to 2 instead of -1 to 1.
      bg->localScale.y = 1 + delta;
    }
  } else {
    move = eng::tween::MoveY(gameObject, topLeft.y, 0.5f).SetEase(eng::Ease::OutBack);
  }
  // The completion runs half a second later, so it holds its own reference and tests it in case
  // the decoration has gone.
  eng::ObjRef decoRef = deco;
  move.OnComplete([decoRef, topLeft] {
    if (decoRef) decoRef->SetPosition({topLeft.x, topLeft.y, -0.3f});
  });
}

void GamePlayUI::NoteLayout() {
  const eng::Camera& cam = eng::E().camera;
  laidWidth_ = cam.screenWidth;
  laidHeight_ = cam.screenHeight;
  laidSize_ = cam.orthographicSize;
}

void GamePlayUI::Update() {
  const eng::Camera& cam = eng::E().camera;
  // Exact comparison works even for the float, because the noted values are plain copies of these
  // same camera fields.
  if (isIn_ && (cam.screenWidth != laidWidth_ || cam.screenHeight != laidHeight_ || cam.orthographicSize != laidSize_))
    Relayout();
}

void GamePlayUI::Relayout() {
  // Noting the new size first stops Update from laying the bar out again on the next frame.
  NoteLayout();
  const eng::Vec3 topLeft = eng::E().camera.ScreenToWorldPoint({0.f, 0.f});
  // A slide still running would carry the bar to the old edge.
  eng::tween::Kill(gameObject);
  const eng::Vec3 at = gameObject->Position();
  gameObject->SetPosition({at.x, topLeft.y - (isNotch_ ? delta_ : 0.f), at.z});
  // Unlike MoveIn, this also shrinks a stretched background: a half width of 3 gives 0.83, which
  // is raised to 1.
  if (bg) bg->localScale.x = std::max(1.f, std::fabs(topLeft.x) / kBarHalfWidth);
  if (deco) deco->SetPosition({topLeft.x, topLeft.y, -0.3f});
}

float GamePlayUI::PosYMenuButton(float delta) const { return (btMenu ? btMenu->Position().y : 0.f) + delta; }

void GamePlayUI::SettingClick() {
  Data::isPauseGame = !Data::isPauseGame;
  SetActive(Data::isPauseGame);
}

void GamePlayUI::KillPanelAnimations() {
  for (const eng::ObjRef& o : {labelHighScore, labelScore, btMusic, btReplay, btRank, btMenu})
    if (o) eng::tween::Kill(o.get(), true);
}

// Opening takes 1.0 s because the buttons wait 0.3 s and grow for 0.7 s; closing takes 1.4 s
// because the labels wait 0.7 s for the buttons to shrink. Running animations are finished first,
// so a quick second tap starts from end positions. Data::isPauseGame is left to the callers.
void GamePlayUI::SetActive(bool isActive) {
  KillPanelAnimations();
  if (isActive) {
    if (labelHighScore)
      eng::tween::LocalMoveX(labelHighScore.get(), kBestAwayX, 0.7f).SetEase(eng::Ease::InOutBack);
    if (labelScore) eng::tween::LocalMoveX(labelScore.get(), kScoreAwayX, 0.7f).SetEase(eng::Ease::InOutBack);
    for (const eng::ObjRef& b : {btMusic, btReplay, btRank, btMenu}) {
      if (!b) continue;
      auto pop = eng::tween::Scale(b.get(), kButtonOpenScale, 0.7f).SetEase(eng::Ease::OutBack).SetDelay(0.3f);
      // The four buttons share one timing, so one completion is enough to mark the panel as open.
      if (b == btMenu)
        pop.OnComplete([] {
          Data::idPopup = 1;
          ResetPauseButton();
          if (Data::isTutorial && Manager::instance) Manager::instance->SetGuilHand(true);
        });
    }
    if (Data::IsTime()) port::TimeCount::Any().PauseTime(true);
  } else {
    for (const eng::ObjRef& b : {btMusic, btReplay, btRank, btMenu})
      if (b) eng::tween::Scale(b.get(), 0.f, 0.7f).SetEase(eng::Ease::InBack);
    // Delays are tween delays, not timers: a reversing tap snaps them to their ends too.
    if (labelHighScore)
      eng::tween::LocalMoveX(labelHighScore.get(), kBestRestX, 0.7f).SetEase(eng::Ease::InOutBack).SetDelay(0.7f);
    if (labelScore)
      eng::tween::LocalMoveX(labelScore.get(), kScoreRestX, 0.7f)
          .SetEase(eng::Ease::InOutBack)
          .SetDelay(0.7f)
          .OnComplete([] {
            // The pop-up number is cleared when the score label is home, not when the closing
            // starts.
            Data::idPopup = 0;
            ResetPauseButton();
          });
    if (Data::IsTime()) port::TimeCount::Any().PauseTime(false);
  }
}

void GamePlayUI::SetStatesSound() {
  // A stored value other than 1 counts as off, which also keeps the index within the two pictures.
  const int index = Data::isSound == 1 ? 1 : 0;
  if (sprSound && sprsSound[static_cast<size_t>(index)]) sprSound->picture = sprsSound[static_cast<size_t>(index)];
}

void GamePlayUI::SoundButton() {
  if (Data::isTutorial) return;
  MusicManager* music = MusicManager::instance.get();
  if (Data::isSound == 1) {
    Data::isSound = 0;
    if (music && music->IsPlaying()) music->Pause();
  } else {
    Data::isSound = 1;
    if (music && !music->IsPlaying()) music->Play(1.0f);
  }
  SetStatesSound();
  SettingsStore::SetInt(Data::KEY_SOUND, Data::isSound);
  SettingsStore::Flush();
}

void GamePlayUI::RankButton() {
  if (Data::isTutorial) return;
  // The leaderboard panel opens on the client's answer to request 2.
  port::DataServer::Any().Request(2, true);
}

// The guide is ended before the scene changes, and its end is stored at once. A finished game is
// not saved as one to resume, but the best score is saved either way.
void GamePlayUI::MenuButton() {
  if (Data::isTutorial) {
    Data::countHelp = Data::COUNT_HELP_DONE;
    if (Manager::instance) Manager::instance->SetGuilHand(false);
    SettingsStore::SetInt(Data::KEY_HELP, Data::COUNT_HELP_DONE);
    SettingsStore::Flush();
    Data::isTutorial = false;
  }
  if (Manager::instance) {
    if (!Data::isGameOver) Manager::instance->SaveGameData();
    Manager::instance->SaveBestScore();
  }
  // Closing needs 1.4 s but the fade lasts 0.5 s, so passing true below stops the unfinished
  // slides before the menu loads.
  SetActive(false);
  screens::FadeOutToMenu(true);
}

void GamePlayUI::ReSetButton() {
  if (Data::isTutorial) return;
  if (Manager::instance) Manager::instance->ResetButton();
  Data::isPauseGame = false;
  // Cleared here at once, since the closing slide would do it 1.4 s later.
  Data::idPopup = 0;
  SetActive(false);
}
