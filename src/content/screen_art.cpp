// Signed-distance pictures in the board's palette, and small builders of canvas elements.
#include "content/screen_art.h"
#include "content/kept.h"
#include "content/paint.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>

namespace content::screen_art {

namespace {

using namespace content::paint;

// Pictures are drawn once per size and kept for the run.
using Key = std::pair<int, std::pair<int, int>>;
// The spaces keep sizes apart: kind 1 at 12 x 3 gives "screen 1 12 3", not the key of 1 x 23. Kind
// 0 belongs to the planks, so a picture made through Cached needs another number.
std::string CacheKey(int kind, int w, int h) {
  return "screen " + std::to_string(kind) + " " + std::to_string(w) + " " + std::to_string(h);
}
// One map serves every kind, looked up before kept::Picture. The key holds only kind and size, so
// make must depend on nothing else; a picture with a further parameter would need it in both keys.
eng::TexturePtr Cached(int kind, int w, int h, const std::function<eng::TexturePtr()>& make) {
  static PictureCache<Key> cache;
  return cache.Get({kind, {w, h}}, [&] { return kept::Picture(CacheKey(kind, w, h), make); });
}

// Rows y0 up to y1 of a rounded face of the picture's size: colour from fn(fy in 0..1 top to
// bottom, inner distance from the edge).
template <class Fn>
void FaceRows(eng::Texture& t, float radius, int y0, int y1, Fn fn) {
  const int w = t.width, h = t.height;
  // Clamping to the picture lets a caller pass a last band that runs past the bottom.
  for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
    for (int x = 0; x < w; ++x) {
      // Pixel centres measured from the middle of the picture: with w = 4, px runs -1.5, -0.5,
      // 0.5, 1.5.
      const float px = x + 0.5f - w / 2.f, py = y + 0.5f - h / 2.f;
      // Half sizes one pixel short leave room for the soft edge inside the texture.
      const float d = RoundBox(px, py, w / 2.f - 1, h / 2.f - 1, radius);
      // Coverage fades over one pixel across the edge: d = -0.5 is full, 0 is half, 0.5 is none.
      const float cover = Clamp01(0.5f - d);
      if (cover <= 0) continue;
      float alpha = 1;
      // fy is taken from the whole picture's height, not the band's, so shading runs on unbroken
      // from band to band. fn may lower alpha, which starts at 1 for each pixel.
      const Rgb c = fn(x, y, (py + h / 2.f) / h, -d, alpha);
      Set(t, x, y, c, cover * alpha);
    }
}
// A whole rounded face.
template <class Fn>
eng::TexturePtr Face(int w, int h, float radius, const char* name, Fn fn) {
  auto t = eng::MakeTexture(w, h, name);
  FaceRows(*t, radius, 0, h, fn);
  return t;
}

// The plank's face: its corner radius, and rows y0 up to y1 of its grain and rim.
float PlankRadius(int w, int h) { return std::min(w, h) * 0.18f; }
// Each pixel depends only on its position and the picture's size, never on y0 or on rows drawn
// earlier. Banded and one-pass planks match only while that holds.
void PlankRows(eng::Texture& t, int y0, int y1) {
  const int w = t.width, h = t.height;
  const Rgb light = Hex(0xc99461), dark = Hex(0x9b6538), rimDark = Hex(0x5a3119), rimLight = Hex(0x8a5330);
  // 7% of the shorter side: 600 x 200 gives 14 pixels, and sides under about 86 get the minimum of
  // 6.
  const float rim = std::max(6.f, std::min(w, h) * 0.07f);
  FaceRows(t, PlankRadius(w, h), y0, y1, [&](int x, int y, float fy, float inner, float&) {
    // Noise changes ten to twelve times slower along x than along y, which draws the grain out
    // into horizontal streaks.
    const float g = Noise(x * 0.01f, y * 0.12f) * 0.6f + Noise(x * 0.03f, y * 0.3f) * 0.4f;
    // With g constant a band repeats about every 30 rows; g shifts the phase and so bends the
    // lines.
    const float bands = 0.5f + 0.5f * std::sin((y * 0.13f + g * 8.f) * 1.6f);
    Rgb c = Mix(dark, light, 0.35f + 0.45f * bands * (0.6f + 0.4f * g));
    // The rim is at full strength from half its width outwards. Its light tone fades down the
    // plank and is gone at fy = 0.625.
    if (inner < rim) c = Mix(c, Mix(rimDark, rimLight, Clamp01(1 - fy * 1.6f)), Smooth(rim, rim * 0.5f, inner));
    return Mix(c, Hex(0x2a1408), Smooth(2.f, 0.f, inner) * 0.8f);
  });
}

// A plank being drawn a band of rows at a time: nothing sees it until its last band.
struct PlankDrawing {
  eng::TexturePtr picture;
  // The first row not drawn yet; all rows above it are finished.
  int next = 0;
};
// The planks of the run (kind 0 of the cache folder's screen pictures).
SteppedPictureCache<std::pair<int, int>, PlankDrawing>& Planks() {
  // WoodPlank and WoodPlankStep must share this one cache, or a plank begun in steps would be
  // unknown to WoodPlank.
  static SteppedPictureCache<std::pair<int, int>, PlankDrawing> planks;
  return planks;
}
// Draws the rows left of a plank begun in bands and keeps it in the cache folder.
eng::TexturePtr FinishPlank(PlankDrawing& d) {
  const eng::TexturePtr t = d.picture;
  // After the last step next equals the height and this draws nothing; when WoodPlank cuts in
  // early, it draws the remainder.
  PlankRows(*t, d.next, t->height);
  d.next = t->height;
  // The maker just hands over the finished picture, so storing it costs no second drawing.
  return kept::Picture(CacheKey(0, t->width, t->height), [&t] { return t; });
}

}  // namespace

eng::TexturePtr WoodPlank(int w, int h) {
  return Planks().Get(
      {w, h}, [w, h] { return kept::Picture(CacheKey(0, w, h), [w, h] { return DrawWoodPlank(w, h); }); }, FinishPlank);
}

eng::TexturePtr DrawWoodPlank(int w, int h) {
  auto t = eng::MakeTexture(w, h, "plank");
  PlankRows(*t, 0, h);
  return t;
}

float WoodPlankStep(int w, int h) {
  // Rows a step: a plank 600 wide takes about 0.06 ms a row (up to twice that in the browser).
  constexpr int kBand = 16;
  // The first function begins a plank, the second draws a band and the third finishes it. The
  // lookup's maker returns null, so a plank that is not kept is begun in bands instead of being
  // drawn whole within one step.
  return Planks().Step(
      {w, h},
      [w, h](PlankDrawing& d) {
        // Kept by an earlier start: read back whole.
        if (eng::TexturePtr kept = kept::Picture(CacheKey(0, w, h), [] { return eng::TexturePtr(); })) return kept;
        d = {eng::MakeTexture(w, h, "plank"), 0};
        return eng::TexturePtr();
      },
      [h](PlankDrawing& d) {
        PlankRows(*d.picture, d.next, d.next + kBand);
        // Stopping at h makes the share end at exactly 1: for h = 100, six bands reach row 96 and
        // the seventh ends at 100.
        d.next = std::min(h, d.next + kBand);
        return static_cast<float>(d.next) / static_cast<float>(h);
      },
      FinishPlank);
}

eng::TexturePtr HoneyPill(int w, int h) {
  return Cached(1, w, h, [w, h] {
    const float bevel = std::min(w, h) * 0.12f;
    return Face(w, h, std::min(w, h) * 0.4f, "honey", [&](int, int, float fy, float inner, float&) {
      Rgb c = Mix(Hex(0xffd36b), Hex(0xf08a24), Smooth(0.f, 1.f, fy));
      // The bevel is light at the top and brown from fy = 0.67 down. Its weight falls from 0.8 at
      // the edge to 0 at the bevel's width, so no seam shows there.
      if (inner < bevel) c = Mix(c, Mix(Hex(0xa9531a), Hex(0xfff1b8), Clamp01(1.2f - fy * 1.8f)), (1 - inner / bevel) * 0.8f);
      // A faint gloss in the upper half only, starting where the bevel ends.
      c = Mix(c, Hex(0xffffff), Smooth(0.5f, 0.05f, fy) * Smooth(bevel, bevel * 2, inner) * 0.25f);
      return Mix(c, Hex(0x6b3411), Smooth(2.5f, 0.f, inner) * 0.9f);
    });
  });
}

eng::TexturePtr TealPill(int w, int h) {
  return Cached(2, w, h, [w, h] {
    return Face(w, h, std::min(w, h) * 0.4f, "teal", [&](int, int, float fy, float inner, float&) {
      Rgb c = Mix(Hex(0x2f5d72), Hex(0x17303f), fy);
      // The rim is 3 pixels wide whatever the button's size.
      c = Mix(c, Hex(0xbfe3e8), Smooth(3.f, 0.f, inner) * 0.55f);
      return c;
    });
  });
}

eng::TexturePtr Track(int w, int h) {
  return Cached(3, w, h, [w, h] {
    // This radius equals the half height FaceRows uses, so the ends are full half circles when w
    // is at least h.
    return Face(w, h, h * 0.5f - 1, "track", [&](int, int, float fy, float inner, float&) {
      Rgb c = Mix(Hex(0x2e1608), Hex(0x5b3217), Smooth(0.f, 0.7f, fy));
      // The highlight is limited to the lower half of the edge, which makes the track look sunk
      // in.
      return Mix(c, Hex(0xe8b57e), Smooth(2.5f, 0.f, inner) * Smooth(0.5f, 1.f, fy) * 0.6f);
    });
  });
}

eng::TexturePtr Glow(int n) {
  return Cached(4, n, n, [n] {
    auto t = eng::MakeTexture(n, n, "glow");
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const float px = (x + 0.5f) / n * 2 - 1, py = (y + 0.5f) / n * 2 - 1;
        const float r = std::sqrt(px * px + py * py);
        // Falls to 0 at r = 1, so the corners stay clear and the glow has no square outline.
        const float a = Smooth(1.f, 0.f, r);
        Set(*t, x, y, Mix(Hex(0xffc94f), Hex(0xfff4de), a), a * a * 0.8f);
      }
    return t;
  });
}

eng::Color Cream() { return eng::Color::Bytes(255, 244, 222); }
eng::Color Gold() { return eng::Color::Bytes(255, 214, 140); }
eng::Color Ink() { return eng::Color::Bytes(74, 36, 12); }

eng::Object* MakeCanvas(const std::string& name, int sortOrder) {
  eng::Object* o = eng::CreateObject(name);
  o->AddComponent<eng::Canvas>()->sortOrder = sortOrder;
  return o;
}

eng::RectTransform* Node(const std::string& name, eng::Object* parent, eng::Vec2 anchor, eng::Vec2 pos,
                         eng::Vec2 size) {
  eng::Object* o = eng::CreateObject(name, parent);
  auto* rt = o->AddComponent<eng::RectTransform>();
  // Equal anchors pin the element to one point of its parent, so sizeDelta is its whole size.
  rt->anchorMin = rt->anchorMax = anchor;
  rt->anchoredPosition = pos;
  rt->sizeDelta = size;
  return rt;
}

eng::Image* Picture(const std::string& name, eng::Object* parent, const eng::TexturePtr& pic, eng::Vec2 anchor,
                    eng::Vec2 pos, eng::Vec2 size, eng::Color color, bool raycast) {
  auto* img = Node(name, parent, anchor, pos, size)->gameObject->AddComponent<eng::Image>();
  img->picture = pic;
  img->color = color;
  img->raycastTarget = raycast;
  return img;
}

eng::UIText* Text(const std::string& name, eng::Object* parent, const std::string& text, float fontSize,
                  eng::Color color, eng::Vec2 pos, eng::Vec2 size, eng::Align align) {
  auto* t = Node(name, parent, {0.5f, 0.5f}, pos, size)->gameObject->AddComponent<eng::UIText>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->align = align;
  return t;
}

eng::Image* FullScreen(const std::string& name, eng::Object* canvas, eng::Color color, bool raycast) {
  eng::Object* o = eng::CreateObject(name, canvas);
  o->AddComponent<eng::RectTransform>()->Stretch();
  auto* img = o->AddComponent<eng::Image>();
  img->color = color;
  img->raycastTarget = raycast;
  return img;
}

eng::Button* LabelButton(const std::string& name, eng::Object* parent, const eng::TexturePtr& face, eng::Vec2 pos,
                         eng::Vec2 size, const std::string& label, float fontSize, eng::Color labelColor,
                         std::function<void()> onClick) {
  // The face takes raycasts because the button sits on the same object.
  eng::Image* img = Picture(name, parent, face, {0.5f, 0.5f}, pos, size, eng::Color(1, 1, 1, 1), true);
  auto* b = img->gameObject->AddComponent<eng::Button>();
  b->onClick = std::move(onClick);
  Text("Label", img->gameObject, label, fontSize, labelColor, {0, 0}, size);
  return b;
}

void SquashByTurn::Update() {
  constexpr float kDeg = 3.14159265f / 180.f;
  const eng::Vec3 e = gameObject->localEuler;
  // A turn about x squashes the height and one about y the width: 60 degrees gives 0.5, and past
  // 90 the scale turns negative. Every update overwrites localScale, so a scale set elsewhere on
  // this object is lost.
  gameObject->localScale = {std::cos(e.y * kDeg), std::cos(e.x * kDeg), 1};
}

}  // namespace content::screen_art
