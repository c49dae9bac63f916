// The tutorials' guide objects and pictures (guide_objects.h).
#include "content/guide_objects.h"

#include <cmath>
#include <mutex>
#include <utility>

#include "content/art.h"
#include "content/hud_layout.h"
#include "content/objects.h"
#include "content/paint.h"
#include "engine/engine.h"
#include "engine/sprite.h"
#include "play/manager.h"
#include "play/tutorial_guide.h"

namespace content {

namespace {

using namespace content::paint;

// The overlay is scaled (7.01, 9) by the guide; its picture spans kOverlayW x kOverlayH of
// those units below its top edge (its object's origin), which covers every screen shape.
constexpr float kOverlayScaleX = 7.01f, kOverlayScaleY = 9.f;
constexpr float kOverlayW = 2.2f, kOverlayH = 1.7f;
// The bright hole over the button, in world units.
constexpr float kHoleRadius = 0.62f;
// Resolution of the overlay's picture.
constexpr float kPixelsPerWorld = 40.f;

}  // namespace

namespace art {

RowArt GuideOverlayArt(float holeX, float holeY) {
  const float worldW = kOverlayW * kOverlayScaleX, worldH = kOverlayH * kOverlayScaleY;
  const int w = static_cast<int>(worldW * kPixelsPerWorld), h = static_cast<int>(worldH * kPixelsPerWorld);
  return {w, h, "guide-overlay",
          [](eng::Texture& t, const RowArt& a, int y0, int y1) {
            const float hx = a.args[0], hy = a.args[1], ww = a.args[2];
            for (int y = std::max(0, y0); y < std::min(t.height, y1); ++y)
              for (int x = 0; x < t.width; ++x) {
                const float wx = (x + 0.5f) / kPixelsPerWorld - ww / 2.f, wy = -(y + 0.5f) / kPixelsPerWorld;
                const float d = Len(wx - hx, wy - hy) - kHoleRadius;
                // Dark outside, clear inside, with a soft light ring round the hole.
                const float dark = Smooth(0.f, 0.12f, d) * 0.72f;
                const float ring = Smooth(0.1f, 0.f, std::fabs(d - 0.02f)) * 0.5f;
                Put(t, x, y, Hex(0x05080d), dark);
                Put(t, x, y, Hex(0xffe8a6), ring);
              }
          },
          {holeX, holeY, worldW}};
}

namespace {
// The overlay of the run: the one last asked for (every play scene asks for the same one), and
// the one the start-up work is drawing a band at a time.
struct Overlays {
  eng::TexturePtr made, drawing;
  float madeX = 0, madeY = 0, drawingX = 0, drawingY = 0;
  int next = 0;
};
Overlays& TheOverlays() {
  static Overlays o;
  return o;
}
}  // namespace

eng::TexturePtr GuideOverlay(float holeX, float holeY) {
  const std::lock_guard<std::recursive_mutex> lock(paint::PictureLock());
  Overlays& o = TheOverlays();
  if (o.made && o.madeX == holeX && o.madeY == holeY) return o.made;
  const RowArt art = GuideOverlayArt(holeX, holeY);
  eng::TexturePtr t;
  if (o.drawing && o.drawingX == holeX && o.drawingY == holeY) {
    t = std::exchange(o.drawing, nullptr);
    art.Rows(*t, o.next, art.height);
  } else {
    t = art.Draw();
  }
  o.made = t;
  o.madeX = holeX;
  o.madeY = holeY;
  return t;
}

float GuideOverlayStep(float holeX, float holeY) {
  const std::lock_guard<std::recursive_mutex> lock(paint::PictureLock());
  Overlays& o = TheOverlays();
  if (o.made && o.madeX == holeX && o.madeY == holeY) return 1;
  const RowArt art = GuideOverlayArt(holeX, holeY);
  if (!o.drawing || o.drawingX != holeX || o.drawingY != holeY) {
    o.drawing = art.Canvas();
    o.drawingX = holeX;
    o.drawingY = holeY;
    o.next = 0;
  }
  o.next = DrawBand(art, *o.drawing, o.next);
  if (o.next < art.height) return static_cast<float>(o.next) / static_cast<float>(art.height);
  o.made = std::exchange(o.drawing, nullptr);
  o.madeX = holeX;
  o.madeY = holeY;
  return 1;
}

}  // namespace art

namespace {

// The dark overlay with a round hole at (holeX, holeY) world units from its top-centre origin.
eng::TexturePtr Overlay(float holeX, float holeY) { return art::GuideOverlay(holeX, holeY); }

// The overlay's origin is on the top edge midway between the two buttons, so that the mirrored
// overlay of the last step has its hole over the menu button; the hole sits 0.5 below the top.
constexpr float kHoleBelowTop = 0.5f;
float OverlayX(float pauseX, float menuX) { return (pauseX + menuX) / 2.f; }

}  // namespace

namespace art {

eng::TexturePtr GuideHand() {
  const std::lock_guard<std::recursive_mutex> lock(paint::PictureLock());
  static eng::TexturePtr t = [] {
    constexpr int n = 160;
    auto tex = eng::MakeTexture(n, n, "guide-hand");
    const float px = n / 2.f;  // pixels per picture unit
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const float u = (x + 0.5f) / n * 2 - 1, v = -((y + 0.5f) / n * 2 - 1);
        // Index finger up (its tip at (-0.5, 0.71)), three folded fingers, the thumb across
        // them, the palm, and a cuff at the wrist.
        const float finger = RoundBox(u + 0.5f, v - 0.3f, 0.13f, 0.41f, 0.13f);
        float folded = 1e9f;
        for (int k = 0; k < 3; ++k)
          folded = std::min(folded, RoundBox(u + 0.22f - 0.24f * k, v + 0.02f + 0.03f * k, 0.12f, 0.17f, 0.11f));
        const float palm = RoundBox(u + 0.02f, v + 0.36f, 0.45f, 0.3f, 0.2f);
        const float thumb = Segment(u, v, -0.62f, -0.12f, -0.3f, -0.3f, 0.11f);
        const float hand = std::min({finger, folded, palm, thumb});
        const float cuff = RoundBox(u - 0.08f, v + 0.8f, 0.36f, 0.14f, 0.05f);
        const float edge = 2.2f / px;  // outline width
        // Drop shadow first, then the cuff and the hand with their dark outlines.
        const float shadow = std::min(RoundBox(u + 0.44f, v - 0.24f, 0.13f, 0.41f, 0.13f),
                                      RoundBox(u - 0.04f, v + 0.42f, 0.45f, 0.3f, 0.2f));
        Put(*tex, x, y, Hex(0x000000), Smooth(0.06f, -0.02f, shadow) * 0.3f);
        const float cuffCover = Clamp01(0.5f - cuff * px);
        Put(*tex, x, y, Mix(Hex(0x2f6fd6), Hex(0x0f2a5a), Smooth(-edge * 1.5f, 0.f, cuff)), cuffCover);
        const float cover = Clamp01(0.5f - hand * px);
        if (cover <= 0) continue;
        Rgb skin = Mix(Hex(0xffe3c4), Hex(0xf3b98f), Clamp01(0.4f - v * 0.5f + u * 0.2f));
        skin = Mix(skin, Hex(0xffffff), Smooth(0.3f, 0.f, Len(u + 0.55f, v - 0.55f)) * 0.35f);
        // The lines between the folded fingers and round the thumb.
        const float inner = std::min({std::fabs(folded), std::fabs(thumb)});
        skin = Mix(skin, Hex(0x8a4b2a), Smooth(edge, 0.f, inner) * 0.6f * (hand < -edge ? 1.f : 0.f));
        skin = Mix(skin, Hex(0x5a2a14), Smooth(-edge * 1.4f, 0.f, hand));
        Put(*tex, x, y, skin, cover);
      }
    return tex;
  }();
  return t;
}

// The dark plate behind the guide's text.
eng::TexturePtr GuidePlate() {
  const std::lock_guard<std::recursive_mutex> lock(paint::PictureLock());
  static const eng::TexturePtr t = art::Panel(640, 96, 0x0b1622, 0.78f, "guide-plate");
  return t;
}

}  // namespace art

std::vector<preload::Job> GuidePictureParts() {
  return {{[] { art::GuideHand(); }, 1},
          {[] { art::GuidePlate(); }, 1},
          {[] { Overlay(kPauseButtonX - OverlayX(kPauseButtonX, kMenuButtonX), -kHoleBelowTop); }, 1,
           [] { return art::GuideOverlayStep(kPauseButtonX - OverlayX(kPauseButtonX, kMenuButtonX), -kHoleBelowTop); }}};
}

void BuildGuide(Manager* m, float pauseX, float menuX) {
  eng::Object* root = eng::CreateObject("Guide");
  auto* guide = root->AddComponent<TutorialGuide>();
  guide->pauseButtonX = pauseX;
  guide->menuButtonX = menuX;

  // The hand: its object's origin is the point of the guide table, the picture offset so that
  // the fingertip leans up and left of it.
  eng::Object* hand = eng::CreateObject("GuideHand", root);
  hand->localPosition = {0, 0, tutorial::kGuideZ};
  hand->localScale = {tutorial::kHandRest, tutorial::kHandRest, 1.f};
  auto* handSprite = SpriteObject("HandPicture", hand, art::GuideHand(), {2.f, 2.f}, {0, 0, 0})->GetComponent<eng::Sprite>();
  handSprite->sortingOrder = 20;
  hand->SetActive(false);

  eng::TextLabel* text = WorldText("TextGuild", root, "", 0.3f, {0, 0, tutorial::kGuideZ}, eng::Color::Bytes(255, 244, 214));
  text->sortingOrder = 20;
  text->gameObject->SetActive(false);
  // A dark plate behind the text keeps it legible over the board; the guide fits its height
  // to the text's lines.
  eng::Object* plate = SpriteObject("TextPlate", text->gameObject, art::GuidePlate(),
                                    {6.9f, 0.5f}, {0, 0, 0.05f});
  plate->GetComponent<eng::Sprite>()->sortingOrder = 19;

  // The overlay: its origin on the top edge, midway between the two buttons, so that the
  // mirrored overlay of the last step has its hole over the menu button.
  const float x0 = OverlayX(pauseX, menuX);
  eng::Object* overlay = eng::CreateObject("BlackGuild", root);
  overlay->localPosition = {x0, 0.f, -5.5f};
  overlay->localScale = {kOverlayScaleX, kOverlayScaleY, 1.f};
  SpriteObject("OverlayPicture", overlay, Overlay(pauseX - x0, -kHoleBelowTop), {kOverlayW, kOverlayH},
               {0, -kOverlayH / 2.f, 0});
  overlay->SetActive(false);

  m->guid_hand = hand;
  m->textGuild = text;
  m->blackGuild = overlay;
}

}  // namespace content
