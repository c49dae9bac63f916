// Effect animations and fitting.
#include "content/effects.h"

#include <algorithm>
#include <cmath>

#include "board/data.h"
#include "engine/engine.h"
#include "engine/tween.h"
#include "engine/ui.h"

void BurstEffect::Start() {
  eng::Object* o = gameObject;
  const eng::Vec3 s = o->localScale;
  o->localScale = s * 0.5f;
  eng::tween::Scale(o, s * 1.5f, 0.45f).SetEase(eng::Ease::OutQuad);
  if (auto* spr = o->GetComponent<eng::Sprite>()) eng::tween::Fade(spr, 0.f, 0.45f).SetEase(eng::Ease::InQuad);
}

void PulseEffect::Start() {
  eng::Object* o = gameObject;
  eng::tween::Scale(o, o->localScale * 1.08f, 0.45f).SetLoops(-1, eng::Loop::Yoyo).SetEase(eng::Ease::InQuad);
  if (auto* spr = o->GetComponent<eng::Sprite>()) eng::tween::Fade(spr, 0.55f, 0.45f).SetLoops(-1, eng::Loop::Yoyo);
}

void CupSheen::Update() {
  if (!sheen) return;
  eng::Object* shown = sheen->gameObject;
  const bool on = flash && flash->gameObject->ActiveSelf() && !frames.empty();
  if (shown->ActiveSelf() != on) shown->SetActive(on);
  if (!on) return;
  const eng::Vec2 path = to - from, at = flash->anchoredPosition - from;
  const float len2 = path.x * path.x + path.y * path.y;
  const float t = len2 > 0 ? std::clamp((at.x * path.x + at.y * path.y) / len2, 0.f, 1.f) : 0.f;
  const auto k = static_cast<size_t>(std::lround(t * static_cast<float>(frames.size() - 1)));
  sheen->picture = frames[k];
}

void FitUnderBar::Update() {
  const eng::Canvas* canvas = eng::ui::CanvasOf(gameObject);
  const eng::Camera& cam = eng::E().camera;
  float fit = 1.f;
  if (barBottom && canvas) {
    const float scale = canvas->ScaleFactor(cam.screenWidth, cam.screenHeight);
    const float room = (cam.screenHeight * 0.5f - cam.WorldToScreenPoint(barBottom->Position()).y) / scale;
    if (room < top + gap) fit = std::max(0.5f, room / (top + gap));
  }
  if (gameObject->localScale.x != fit) gameObject->localScale = {fit, fit, 1.f};
}

void FitBoardPicture::Start() {
  if (!sprite) return;
  const int n = Data::MATRIX_N;
  const float d = Data::DISTANCE_CELL, span = n * d + 0.4f;  // the pictures have a 0.2 margin
  sprite->size = {span, span};
  sprite->gameObject->localPosition = {Data::B_LEFT + (n - 1) * d / 2, Data::B_BOT + (n - 1) * d / 2 - frameY, 1};
}
