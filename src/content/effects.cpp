// Effect animations and fitting.
#include "content/effects.h"

#include <algorithm>

#include "board/data.h"
#include "engine/engine.h"
#include "engine/tween.h"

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

void FitBoardPicture::Start() {
  if (!sprite) return;
  const int n = Data::MATRIX_N;
  const float d = Data::DISTANCE_CELL, span = n * d + 0.4f;  // the pictures have a 0.2 margin
  sprite->size = {span, span};
  sprite->gameObject->localPosition = {Data::B_LEFT + (n - 1) * d / 2, Data::B_BOT + (n - 1) * d / 2 - frameY, 1};
}
