// The game-over panel's rolls, its opening and closing, the new-best presentation and buttons.
#include "screens/game_over.h"

#include <string>

#include "board/data.h"
#include "engine/engine.h"
#include "play/manager.h"
#include "platform/platform.h"
#include "screens/menu_fade.h"
#include "screens/share.h"
#include "services/settings_store.h"
#include "services/sound_manager.h"

namespace {

// Where the best label sits: beside the small cup, or further right to leave the growing cup room.
constexpr eng::Vec2 kBestPlain{-115.f, -138.f};
constexpr eng::Vec2 kBestHigh{-69.f, -138.f};

void Show(const eng::ObjRef& o, bool on) {
  if (o) o->SetActive(on);
}

template <class C>
void Show(const eng::CompRef<C>& c, bool on) {
  if (c) c->gameObject->SetActive(on);
}

}  // namespace

void GameOver::Score(int value) { scoreRoll.Show(value); }

void GameOver::Best(int value) { bestRoll.Show(value); }

void GameOver::SetScore(int target) {
  CancelInvoke("StepTime");  // a roll that was cut short must not leave its ticking behind
  StepTime();
  InvokeRepeating("StepTime", 0.287f, 0.287f, [this] { StepTime(); });
  scoreRoll.RollTo(target, 1.0f).OnComplete([this] { CancelInvoke("StepTime"); });
}

void GameOver::StepTime() { SoundManager::PlaySound("score", 0.8f); }

void GameOver::SetBest(int target) {
  eng::CompRef<eng::RectTransform> group = resumeButton;
  bestRoll.RollTo(target, 1.0f).OnComplete([group] {
    if (group) eng::tween::Scale(group->gameObject, 1.f, 0.5f).SetEase(eng::Ease::OutBack);
  });
}

void GameOver::ResetScore() {
  scoreRoll.RollTo(0, 0.5f);
  bestRoll.RollTo(0, 0.5f);
}

void GameOver::Pulse(std::function<void()> done) {
  if (!frame) {
    if (done) done();
    return;
  }
  auto t = eng::tween::Pulse(frame.get());
  if (done) t.OnComplete(std::move(done));
}

void GameOver::SetActive(bool isActive, bool isHigh, int /*bestScore*/) {
  if (!isActive) {
    Pulse([this] {
      if (blackOut) {
        // A fade still running would carry the dimmer back to transparent after this.
        eng::tween::Kill(blackOut.get());
        blackOut->color = eng::Color::Bytes(0, 0, 0, 205);
      }
      Show(fireWork, false);
      if (image) image->enabled = false;
      Show(frame, false);
      CancelInvoke("MoveFlash");
      if (flash) {
        eng::tween::Kill(flash.get());
        // A sweep cut short would otherwise hang over the cup when the panel opens again.
        flash->gameObject->SetActive(false);
        flash->anchoredPosition = GameOver::FLASH_START;
      }
    });
    return;
  }

  if (resumeButton) resumeButton->gameObject->localScale = {0, 0, 0};
  if (Manager::instance) Manager::instance->EffectScore();
  if (image) image->enabled = true;
  Show(frame, true);
  Show(cupIcon, !isHigh);
  Show(blackOut, isHigh);
  Show(cupIconAnimation, isHigh);
  Show(newBestLabel, isHigh);
  if (cupIconAnimation && cupIcon) {
    cupIconAnimation->gameObject->localScale = {1, 1, 1};
    // Both cups are placed in canvas units: put the large one's centre on the small one's.
    const eng::Rect at = cupIcon->CanvasRect(), own = cupIconAnimation->CanvasRect();
    cupIconAnimation->anchoredPosition = cupIconAnimation->anchoredPosition +
                                         eng::Vec2{at.x + at.width / 2 - (own.x + own.width / 2),
                                                   at.y + at.height / 2 - (own.y + own.height / 2)};
  }

  if (!isHigh) {
    if (labelBest) labelBest->anchoredPosition = kBestPlain;
    Pulse(nullptr);
    return;
  }
  InvokeRepeating("MoveFlash", 3.f, 3.f, [this] { MoveFlash(); });
  if (labelBest) labelBest->anchoredPosition = kBestHigh;
  if (cupIconAnimation) {
    eng::CompRef<eng::RectTransform> big = cupIconAnimation, small = cupIcon;
    eng::ObjRef fireworks = fireWork;
    eng::tween::Scale(big->gameObject, 1.5f, 1.0f)
        .SetEase(eng::Ease::OutBack)
        .SetDelay(0.2f)
        .OnComplete([big, small, fireworks] {
          Show(fireworks, true);
          if (!big) return;
          eng::tween::Scale(big->gameObject, 1.f, 1.0f)
              .SetEase(eng::Ease::OutBack)
              .SetDelay(1.0f)
              .OnComplete([big, small] {
                Show(big, false);
                Show(small, true);
              });
        });
  }
  if (blackOut) {
    eng::CompRef<eng::Image> dim = blackOut;
    eng::tween::Fade(dim.get(), 0.f, 1.0f).SetDelay(2.2f).OnComplete([dim] { Show(dim, false); });
  }
  SoundManager::PlaySound("newbest", 0.6f);
}

void GameOver::MoveFlash() {
  if (!flash) return;
  eng::CompRef<eng::RectTransform> light = flash;
  light->gameObject->SetActive(true);
  eng::tween::AnchorPos(light.get(), GameOver::FLASH_END, 1.0f).OnComplete([light] {
    if (!light) return;
    light->gameObject->SetActive(false);
    eng::tween::AnchorPos(light.get(), GameOver::FLASH_START, 0.5f);
  });
}

bool GameOver::IsActive() const { return frame && frame->ActiveSelf(); }

void GameOver::HomeButton() {
  eng::tween::KillAll(false);
  if (!Data::isGameOver && Manager::instance) Manager::instance->SaveGameData();
  screens::FadeOutToMenu(false);
}

void GameOver::ReSetButton() {
  Data::isPauseGame = false;
  Data::idPopup = 0;
  Show(cupIconAnimation, false);
  Show(cupIcon, true);
  Show(blackOut, false);
  if (Manager::instance) Manager::instance->RePlayButton();
  SetActive(false, false, 0);
}

void GameOver::RankButton() {
  // The leaderboard panel opens on the client's answer to request 2.
  port::DataServer::Any().Request(2, true);
}

void GameOver::RateButton() {
  SettingsStore::SetBool(Data::KEY_ALLOW_RATE, false);
  SettingsStore::Flush();
  // The stored switch is read at start-up only: this run must not offer the prompt either.
  Data::ALLOW_RATE = false;
  auto& open = plat::Current().openUrl;
  if (!open || !open(Data::LINK_RATE)) plat::Log("Could not open the store page " + Data::LINK_RATE);
}

void GameOver::ShareButton() {
  if (Share::instance) Share::instance->ShareClick(false);
}

void GameOver::InterstitialAdClosed() { plat::Log("Inter closed!"); }
