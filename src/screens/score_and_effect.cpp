// Picking the pictures for a clear and the throw-and-fall of each pop-up.
#include "screens/score_and_effect.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"

// Pops up the score and praise pictures for a clear. SetActive picks them by the number of rows,
// Show fits each picture to a fixed height, and FallObject throws the object up, drops it and
// finally hides and resets it for reuse.
void ScoreAndEffect::Show(eng::Sprite* sprite, const eng::TexturePtr& picture, float height) {
  if (!sprite) return;
  sprite->picture = picture;
  // The width follows the picture's proportions: 200 x 100 pixels at height 1 gives 2 x 1. The
  // height test avoids a division by zero.
  if (picture && picture->height > 0)
    sprite->size = {height * static_cast<float>(picture->width) / static_cast<float>(picture->height), height};
}

void ScoreAndEffect::SetActive(int row, int /*typeBlockID*/, eng::Vec3 po, int /*score*/) {
  // A row below 1 would give a negative index into the score pictures.
  if (row < 1) return;
  if (score) {
    // One row takes picture 0, and five or more share picture 4. The effects start at two rows, so
    // theirs run from 0 to 3.
    Show(sprScore.get(), scores[static_cast<size_t>(std::min(row - 1, 4))], scoreHeight);
    score->localPosition = {po.x, po.y, -9};
    score->SetActive(true);
    FallObject(score.get(), false, 2.9f);
  }
  if (row >= 2 && effect) {
    Show(sprEffect.get(), effects[static_cast<size_t>(std::min(row - 2, 3))], effectHeight);
    effect->localPosition = {po.x, po.y, -9};
    effect->SetActive(true);
    FallObject(effect.get(), true, 2.09f);
  }
}

void ScoreAndEffect::FallObject(eng::Object* t, bool isScale, float limitX) {
  if (!t) return;
  eng::Random& rnd = eng::E().random;
  // A pop-up thrown again while still falling starts over from where it is.
  eng::tween::Kill(t);
  t->localEuler = {0, 0, 0};
  const float deltaX = rnd.Range(-0.4f, 0.4f);
  const float d = deltaX < 0 ? -1.f : 1.f;
  const int r = rnd.Range(14, 29);
  // The tilt is opposite in sign to the sideways drift: a drift of 0.2 with r 20 turns to -20
  // degrees.
  eng::tween::Rotate(t, {0, 0, -d * static_cast<float>(r)}, 1.0f);
  float h = rnd.Range(0.5f, 0.7f);
  if (isScale) {
    h = rnd.Range(1.5f, 1.7f);
    eng::tween::Scale(t, 1.2f, 0.3f);
  }
  const eng::Vec3 p = t->Position();
  // Clamping x keeps the pop-up's centre within limitX of the middle, here and in the fall.
  const eng::Vec3 up{std::clamp(p.x + deltaX, -limitX, limitX), p.y + h, -9};
  eng::ObjRef ref(t);
  eng::tween::Move(t, up, 0.3f).SetEase(eng::Ease::OutQuart).OnComplete([ref, d, limitX] {
    eng::Object* o = ref.get();
    if (!o) return;
    eng::Random& rng = eng::E().random;
    const float s = rng.Range(0.3f, 0.7f);
    const eng::Vec3 p1 = o->Position();
    const eng::Vec3 down{std::clamp(p1.x + d * s, -limitX, limitX), p1.y - 7.f, -9};
    const float dx = down.x - p1.x, dy = down.y - p1.y, dz = down.z - p1.z;
    // Distance over 15 units per second: a straight drop of 7 takes about 0.47 s.
    const float time = std::sqrt(dx * dx + dy * dy + dz * dz) / 15.f;
    eng::tween::Move(o, down, time).SetEase(eng::Ease::InQuad).OnComplete([ref] {
      eng::Object* q = ref.get();
      if (!q) return;
      // The turn lasts 1.0 s and can outlive the throw and fall, so it is stopped before the
      // object is hidden.
      eng::tween::Kill(q);
      q->SetActive(false);
      q->localPosition = {0, 0, 0};
      q->localScale = eng::Vec3::One();
    });
  });
}
