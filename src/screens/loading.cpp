// The loading sequence and its hand-over to the play scene or the menu.
#include "screens/loading.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "board/data.h"
#include "engine/engine.h"
#include "play/ports.h"
#include "services/sound.h"

void LoadingController::Awake() { Data::InitStatic(); }

namespace {
constexpr float kCount = 1.5f;  // seconds of the count
}  // namespace

void LoadingController::Start() {
  if (Data::isSound == 1 && MusicManager::instance && !MusicManager::instance->IsPlaying())
    MusicManager::instance->Play(1.f);
  port::AdsController::Any().HideBanner();
  if (title) eng::tween::Scale(title.get(), 1.f, 1.0f).SetEase(eng::Ease::OutBack);
  if (particle) eng::tween::LocalRotate(particle.get(), {0, 0, -360.f}, 1.5f, eng::RotateMode::Beyond360);
  // Both follow the clock, held back to the work done (see Follow).
  eng::tween::ToInt(gameObject, [this] { return percent; },
                    [this](int v) { Percent(std::min(v, static_cast<int>(std::floor(work * 100.f)))); }, 100, kCount);
  if (barLoading) {
    eng::Image* bar = barLoading.get();
    eng::tween::To(bar->gameObject, [bar] { return bar->fillAmount; }, [this, bar](float v) { bar->fillAmount = std::min(v, work); },
                   1.f, kCount)
        .SetEase(eng::Ease::OutQuad)
        .OnComplete([this] {
          barFull = true;
          if (work >= 1) BarFull();
        });
  }
}

// Reads how far the work behind the bar has come; a run that must repeat itself first waits
// until the work has reached what the count will show at the end of this frame.
void LoadingController::Follow() {
  if (!workProgress) {
    work = 1;
    return;
  }
  if (waitForWork && !barFull) {
    const float t = std::min(1.f, (elapsed + eng::E().clock.deltaTime) / kCount);
    // The bar eases out; a little more than it will show keeps the percentage's rounding in.
    waitForWork(std::min(1.f, eng::Evaluate(eng::Ease::OutQuad, t) + 0.01f));
  }
  work = std::clamp(workProgress(), 0.f, 1.f);
}

void LoadingController::BarFull() {
  if (particle) particle->SetActive(false);
  if (barLoading) eng::tween::Kill(barLoading.get());
  if (cube) cube->SetActive(false);
  if (lightParticle) lightParticle->SetActive(false);
  if (!blackIn) {
    FadeDone();
    return;
  }
  blackIn->gameObject->SetActive(true);
  eng::tween::Fade(blackIn.get(), 1.f, 0.5f).OnComplete([this] { FadeDone(); });
}

void LoadingController::FadeDone() {
  eng::tween::CompleteAll();
  eng::E().scenes.Load(NextScene());
}

std::string LoadingController::NextScene() {
  if (Data::isTutorial) {
    Data::idTypeGame = TypeOfGame::GAME_88;
  } else if (Data::idTypeGame == TypeOfGame{0}) {
    return "Menu";
  }
  Data::Init();
  return "GamePlay";
}

void LoadingController::Update() {
  const bool waiting = barFull && work < 1;
  Follow();
  elapsed += eng::E().clock.deltaTime;
  if (waiting) {
    // The count is over and the work is not: the bar shows the work until it is done.
    Percent(static_cast<int>(std::floor(work * 100.f)));
    if (barLoading) barLoading->fillAmount = work;
    if (work >= 1) BarFull();
  }
  if (!cube) return;
  // Kept within a turn so the angles never lose precision on a long run.
  const float d = 100.f * eng::E().clock.deltaTime;
  const eng::Vec3 e = cube->localEuler + eng::Vec3{d, d, d};
  cube->localEuler = {std::fmod(e.x, 360.f), std::fmod(e.y, 360.f), std::fmod(e.z, 360.f)};
}

void LoadingController::OnApplicationPause(bool paused) {
  port::AdsController::Any().OnApplicationPause(paused);
}

void LoadingController::Percent(int value) {
  percent = value;
  if (txtPercent) txtPercent->text = GroupDigits(value) + "%";
}

std::string LoadingController::GroupDigits(int value) {
  const long long v = value;
  std::string digits = std::to_string(std::llabs(v));
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return v < 0 ? "-" + out : out;
}
