// Pictures drawn by code: signed-distance shapes with anti-aliased edges, value noise for wood.
#include "content/art.h"
#include "content/kept.h"
#include "content/paint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <map>
#include <memory>
#include <vector>

#include "engine/text.h"

namespace content::art {

eng::TexturePtr DrawTextPicture(const std::string& text, float pixelHeight, uint32_t rgb);

namespace {

using namespace content::paint;

// A bevelled block: light top-left rim, dark bottom-right rim, a soft gloss on the face.
eng::TexturePtr Block(Rgb top, Rgb bottom, Rgb rimLight, Rgb rimDark, Rgb outline, const char* name) {
  const int n = 128;
  auto t = eng::MakeTexture(n, n, name);
  const float h = n / 2.f - 1.5f, radius = n * 0.16f, bevel = n * 0.11f;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float px = x + 0.5f - n / 2.f, py = y + 0.5f - n / 2.f;
      const float d = RoundBox(px, py, h, h, radius);
      const float cover = Clamp01(0.5f - d);
      if (cover <= 0) continue;
      const float fy = (py + h) / (2 * h), fx = (px + h) / (2 * h);
      Rgb c = Mix(top, bottom, Smooth(0.f, 1.f, fy));
      // The bevel: inside a band along the edge, lit from the top-left.
      const float inner = -d;
      if (inner < bevel) {
        const float k = 1 - inner / bevel;
        const float light = Clamp01((1 - fx) * 0.5f + (1 - fy) * 0.9f - 0.35f);
        c = Mix(c, Mix(rimDark, rimLight, light), k * 0.85f);
      }
      // Gloss on the upper face.
      const float gloss = Smooth(0.55f, 0.05f, fy) * Smooth(bevel * 1.2f, bevel * 2.2f, inner) * 0.28f;
      c = Mix(c, Hex(0xffffff), gloss);
      // A thin outline keeps blocks apart on the board.
      c = Mix(c, outline, Smooth(2.5f, 0.f, inner) * 0.9f);
      Put(*t, x, y, c, cover);
    }
  return t;
}

}  // namespace

eng::TexturePtr BlockFace() {
  static eng::TexturePtr t =
      Block(Hex(0xffc94f), Hex(0xf08a24), Hex(0xfff1b8), Hex(0xa9531a), Hex(0x6b3411), "block");
  return t;
}

eng::TexturePtr ClearFace() {
  static eng::TexturePtr t =
      Block(Hex(0xfffbe6), Hex(0xffe27a), Hex(0xffffff), Hex(0xf0b43c), Hex(0xc9862a), "block-clear");
  return t;
}

eng::TexturePtr EndFace() {
  static eng::TexturePtr t =
      Block(Hex(0x8d8580), Hex(0x5f5854), Hex(0xb8b0aa), Hex(0x3c3633), Hex(0x2a2523), "block-end");
  return t;
}

eng::TexturePtr BoardCanvas(int n, float cell, float margin, float ppu) {
  const float span = n * cell + 2 * margin;
  const int size = std::max(16, static_cast<int>(std::lround(span * ppu)));
  return eng::MakeTexture(size, size, "board" + std::to_string(n));
}

void BoardRows(eng::Texture& t, int n, float cell, float margin, float ppu, int y0, int y1) {
  const int size = t.width;
  const float half = size / 2.f;
  const float radius = margin * ppu * 1.1f, frame = margin * ppu * 0.55f;
  const Rgb woodLight = Hex(0xc99461), woodDark = Hex(0x9b6538), frameLight = Hex(0x8a5330), frameDark = Hex(0x5a3119);
  const Rgb well = Hex(0x5b3217), wellShadow = Hex(0x2e1608);
  const float cellPx = cell * ppu, wellHalf = cellPx * 0.46f, wellRadius = cellPx * 0.14f;
  for (int y = std::max(0, y0); y < std::min(size, y1); ++y)
    for (int x = 0; x < size; ++x) {
      const float px = x + 0.5f - half, py = y + 0.5f - half;
      const float d = RoundBox(px, py, half - 1, half - 1, radius);
      const float cover = Clamp01(0.5f - d);
      if (cover <= 0) continue;
      // Grain runs along x: stretched noise warps thin bands.
      const float g = Fbm(x * 0.006f, y * 0.09f, 3);
      const float bands = 0.5f + 0.5f * std::sin((y * 0.11f + g * 9.f) * 1.7f);
      const float fleck = Noise(x * 0.5f, y * 0.5f, 9) * 0.06f;
      Rgb c = Mix(woodDark, woodLight, 0.35f + 0.45f * bands * (0.6f + 0.4f * g) + fleck);
      // The frame: a darker rim, lit along its top edge.
      const float inner = -d;
      if (inner < frame) {
        const float k = Smooth(frame, frame * 0.6f, inner);
        c = Mix(c, Mix(frameDark, frameLight, Clamp01(1 - (py + half) / size * 1.6f)), k);
      }
      c = Mix(c, Hex(0x2a1408), Smooth(2.f, 0.f, inner) * 0.8f);
      // Cell wells, each a soft recess with a shadow along its top.
      const float gx = (px + n * cellPx / 2) / cellPx, gy = (py + n * cellPx / 2) / cellPx;
      const int cx = static_cast<int>(std::floor(gx)), cy = static_cast<int>(std::floor(gy));
      if (cx >= 0 && cy >= 0 && cx < n && cy < n) {
        const float lx = (gx - cx - 0.5f) * cellPx, ly = (gy - cy - 0.5f) * cellPx;
        const float wd = RoundBox(lx, ly, wellHalf, wellHalf, wellRadius);
        const float wcover = Clamp01(0.5f - wd);
        if (wcover > 0) {
          const float depth = Smooth(0.f, cellPx * 0.18f, -wd);
          Rgb w = Mix(wellShadow, well, 0.55f + 0.45f * Smooth(-wellHalf, wellHalf * 0.2f, ly));
          // On the 9x9 board every other 3x3 square is a shade lighter, so the squares read.
          if (n == 9 && ((cx / 3 + cy / 3) % 2) == 1) w = Mix(w, Hex(0xa8703f), 0.45f);
          w = Mix(w, Scale(c, 0.55f), 0.35f * depth);
          c = Mix(c, w, wcover * 0.92f);
        } else {
          // A faint light lip below each well.
          const float lip = Smooth(2.5f, 0.f, wd) * Smooth(0.f, wellHalf, ly) * 0.25f;
          c = Mix(c, Hex(0xe8b57e), lip);
        }
      }
      Put(t, x, y, c, cover);
    }
}

eng::TexturePtr Board(int n, float cell, float margin, float ppu) {
  eng::TexturePtr t = BoardCanvas(n, cell, margin, ppu);
  BoardRows(*t, n, cell, margin, ppu, 0, t->height);
  return t;
}

eng::TexturePtr Backdrop() {
  static eng::TexturePtr t = [] {
    const int w = 90, h = 160;
    auto tex = eng::MakeTexture(w, h, "backdrop");
    const Rgb top = Hex(0x24445a), bottom = Hex(0x0e1c29);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const float fx = (x + 0.5f) / w - 0.5f, fy = (y + 0.5f) / h - 0.4f;
        const float vignette = 1 - 0.45f * Clamp01(std::sqrt(fx * fx * 1.2f + fy * fy) * 1.1f);
        Put(*tex, x, y, Scale(Mix(top, bottom, static_cast<float>(y) / h), vignette), 1);
      }
    return tex;
  }();
  return t;
}

eng::TexturePtr Sparkle() {
  static eng::TexturePtr t = [] {
    const int n = 96;
    auto tex = eng::MakeTexture(n, n, "sparkle");
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const float px = (x + 0.5f) / n * 2 - 1, py = (y + 0.5f) / n * 2 - 1;
        const float r = std::sqrt(px * px + py * py);
        const float ang = std::atan2(py, px);
        const float star = std::pow(std::fabs(std::cos(ang * 2)), 12.f) * Smooth(1.f, 0.f, r);
        const float glow = Smooth(0.75f, 0.f, r) * 0.7f;
        const float ring = Smooth(0.12f, 0.f, std::fabs(r - 0.62f)) * 0.6f;
        const float a = Clamp01(star + glow * glow + ring);
        Put(*tex, x, y, Mix(Hex(0xffd56b), Hex(0xffffff), Clamp01(glow + star)), a);
      }
    return tex;
  }();
  return t;
}

eng::TexturePtr Bomb() {
  static eng::TexturePtr t = [] {
    const int n = 128;
    auto tex = eng::MakeTexture(n, n, "bomb");
    // Picture y grows downwards: the body sits low, the fuse rises to the top right.
    const float cx = n * 0.47f, cy = n * 0.56f, r = n * 0.38f;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const float px = x + 0.5f, py = y + 0.5f;
        const float dx = px - cx, dy = py - cy;
        const float body = Len(dx, dy) - r;
        // The fuse: a cap on the body, then a short cord curving right.
        const float cap = RoundBox(px - (cx + r * 0.55f), py - (cy - r * 0.86f), n * 0.075f, n * 0.06f, 3.f);
        const float cord = std::min(Segment(px, py, cx + r * 0.6f, cy - r * 1.0f, cx + r * 0.82f, cy - r * 1.22f, 2.6f),
                                    Segment(px, py, cx + r * 0.82f, cy - r * 1.22f, cx + r * 1.02f, cy - r * 1.2f, 2.6f));
        const float sx = px - (cx + r * 1.06f), sy = py - (cy - r * 1.2f);
        const float sr = Len(sx, sy), sa = std::atan2(sy, sx);
        const float spark = Clamp01(Smooth(n * 0.11f, 0.f, sr) * (0.35f + 0.65f * std::pow(std::fabs(std::cos(sa * 3)), 6.f)));
        if (cord < 1) Put(*tex, x, y, Hex(0xc9a16a), Clamp01(0.5f - cord) * 0.95f);
        if (cap < 1) Put(*tex, x, y, Mix(Hex(0x8d949e), Hex(0x4a5058), Clamp01((py - cy + r) / (r * 0.4f))), Clamp01(0.5f - cap));
        if (body < 1) {
          // Lit from the top left, with a rim light opposite and a bright glint.
          const float lx = dx / r, ly = dy / r;
          const float light = Clamp01(0.55f - 0.45f * (lx * 0.6f + ly * 0.8f));
          Rgb c = Mix(Hex(0x11141a), Hex(0x4b5361), light);
          c = Mix(c, Hex(0x7d8796), Smooth(0.75f, 1.0f, Len(lx, ly)) * Clamp01(lx * 0.5f + ly * 0.7f) * 0.6f);
          const float glint = Smooth(0.22f, 0.05f, Len(lx + 0.42f, ly + 0.46f));
          c = Mix(c, Hex(0xffffff), glint * 0.85f);
          c = Mix(c, Hex(0x07080b), Smooth(2.5f, 0.f, -body) * 0.9f);
          Put(*tex, x, y, c, Clamp01(0.5f - body));
        }
        if (spark > 0) Put(*tex, x, y, Mix(Hex(0xff7a1a), Hex(0xfff4b0), Clamp01(1 - sr / (n * 0.06f))), spark);
      }
    return tex;
  }();
  return t;
}

eng::TexturePtr Explosion() {
  static eng::TexturePtr t = [] {
    const int n = 128;
    auto tex = eng::MakeTexture(n, n, "explosion");
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const float px = (x + 0.5f) / n * 2 - 1, py = (y + 0.5f) / n * 2 - 1;
        const float r = Len(px, py), ang = std::atan2(py, px);
        // A ragged fireball: its edge wobbles with the angle, rays reach beyond it.
        const float edge = 0.62f + 0.1f * std::sin(ang * 7) + 0.06f * std::sin(ang * 13 + 1.3f);
        const float ball = Smooth(edge, edge - 0.25f, r);
        const float rays = std::pow(std::fabs(std::cos(ang * 5)), 16.f) * Smooth(1.f, 0.3f, r) * 0.8f;
        const float a = Clamp01(ball + rays);
        if (a <= 0) continue;
        const Rgb c = Mix(Mix(Hex(0xd8321e), Hex(0xff9a2a), Smooth(edge, edge * 0.45f, r)), Hex(0xfff3c4), Smooth(0.35f, 0.f, r));
        Put(*tex, x, y, c, a);
      }
    return tex;
  }();
  return t;
}

eng::TexturePtr SuggestMarker() {
  static eng::TexturePtr t = [] {
    const int n = 128;
    auto tex = eng::MakeTexture(n, n, "suggest");
    const float h = n / 2.f - 3, r = n * 0.16f;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const float px = x + 0.5f - n / 2.f, py = y + 0.5f - n / 2.f;
        const float d = RoundBox(px, py, h, h, r);
        // A bright rim with a soft glow on both sides, and a faint fill.
        const float rim = Smooth(5.f, 1.5f, std::fabs(d + 4));
        const float glow = Smooth(14.f, 0.f, std::fabs(d + 4)) * 0.45f;
        const float fill = d < 0 ? 0.18f : 0.f;
        const float a = Clamp01(rim + glow * glow + fill);
        Put(*tex, x, y, Mix(Hex(0xfff2a8), Hex(0xffffff), rim), a);
      }
    return tex;
  }();
  return t;
}

// ---- Game Time

eng::TexturePtr Stopwatch() {
  static eng::TexturePtr t = [] {
    const int n = 128;
    auto tex = eng::MakeTexture(n, n, "stopwatch");
    // Picture y grows downwards: the crown on top, the round body below it.
    const float cx = n * 0.5f, cy = n * 0.56f, r = n * 0.4f, rim = n * 0.075f;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const float px = x + 0.5f, py = y + 0.5f;
        const float dx = px - cx, dy = py - cy;
        const float body = Len(dx, dy) - r;
        // The crown: a stem and a cap above the body; a side button at the upper right.
        const float stem = RoundBox(px - cx, py - (cy - r - n * 0.035f), n * 0.04f, n * 0.05f, 2.f);
        const float cap = RoundBox(px - cx, py - (cy - r - n * 0.1f), n * 0.1f, n * 0.04f, 3.f);
        const float bx = px - (cx + r * 0.78f), by = py - (cy - r * 0.78f);
        const float side = RoundBox((bx - by) * 0.7071f, (bx + by) * 0.7071f, n * 0.035f, n * 0.07f, 2.f);
        const float crown = std::min({stem, cap, side});
        if (crown < 1) {
          const Rgb c = Mix(Hex(0x8fd8f2), Hex(0x1f6f9a), Clamp01((py - (cy - r - n * 0.14f)) / (n * 0.16f)));
          Put(*tex, x, y, c, Clamp01(0.5f - crown));
        }
        if (body >= 1) continue;
        const float lx = dx / r, ly = dy / r;
        Rgb c;
        if (-body < rim) {
          // The rim, lit from the top left, with a dark outer edge.
          const float light = Clamp01(0.55f - 0.5f * (lx * 0.6f + ly * 0.8f));
          c = Mix(Hex(0x125a83), Hex(0x4cc3ec), light);
          c = Mix(c, Hex(0x082b40), Smooth(2.f, 0.f, -body) * 0.8f);
        } else {
          // The face: warm cream, a soft inner shadow under the rim, faint marks for the seconds.
          c = Mix(Hex(0xfffaf0), Hex(0xf0dfbf), Clamp01(0.5f + ly * 0.5f));
          c = Mix(c, Hex(0xb89c70), Smooth(rim + 5.f, rim, -body) * 0.45f);
          const float ang = std::atan2(dy, dx);
          const float mark = std::pow(std::fabs(std::cos(ang * 6)), 40.f) * Smooth(rim + 9.f, rim + 3.f, -body);
          c = Mix(c, Hex(0x2b4d66), mark * 0.7f);
        }
        const float glint = Smooth(0.2f, 0.04f, Len(lx + 0.5f, ly + 0.55f));
        c = Mix(c, Hex(0xffffff), glint * 0.7f);
        Put(*tex, x, y, c, Clamp01(0.5f - body));
      }
    return tex;
  }();
  return t;
}

eng::TexturePtr TimeBar() {
  static eng::TexturePtr t = [] {
    const int w = 64, h = 16;
    auto tex = eng::MakeTexture(w, h, "timeBar");
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const float fy = (y + 0.5f) / h;
        Rgb c = Mix(Hex(0x8ff5c8), Hex(0x139a78), Smooth(0.1f, 1.f, fy));
        c = Mix(c, Hex(0xffffff), Smooth(0.35f, 0.15f, fy) * 0.35f);
        Set(*tex, x, y, c, 1.f);
      }
    return tex;
  }();
  return t;
}

// ---- end Game Time

namespace {
std::string PanelKey(int w, int h, uint32_t rgb, float alpha, const char* name) {
  return "panel " + std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(rgb) + " " + std::to_string(alpha) +
         " " + name;
}
void PanelRows(eng::Texture& tex, const RowArt& art, int y0, int y1) {
  const int w = tex.width, h = tex.height;
  const auto rgb = static_cast<uint32_t>(art.args[0]);
  const float alpha = art.args[1];
  const float r = std::min(w, h) * 0.22f;
  for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
    for (int x = 0; x < w; ++x) {
      const float d = RoundBox(x + 0.5f - w / 2.f, y + 0.5f - h / 2.f, w / 2.f - 1, h / 2.f - 1, r);
      const float cover = Clamp01(0.5f - d);
      if (cover <= 0) continue;
      // Slightly lighter at the top, with a thin light edge.
      Rgb c = Scale(Hex(rgb), 1.08f - 0.16f * y / h);
      c = Mix(c, Hex(0xffffff), Smooth(2.5f, 0.f, -d) * 0.25f);
      Put(tex, x, y, c, cover * alpha);
    }
}
}  // namespace
RowArt PanelArt(int w, int h, uint32_t rgb, float alpha, const char* name) {
  // A colour of 24 bits is a float exactly.
  return {w, h, name, PanelRows, {static_cast<float>(rgb), alpha}};
}
BandedPicture PanelPicture(int w, int h, uint32_t rgb, float alpha, const char* name) {
  return {PanelKey(w, h, rgb, alpha, name), false, PanelArt(w, h, rgb, alpha, name)};
}
eng::TexturePtr Panel(int w, int h, uint32_t rgb, float alpha, const char* name) {
  return Banded(PanelPicture(w, h, rgb, alpha, name));
}
float PanelStep(int w, int h, uint32_t rgb, float alpha, const char* name) {
  return BandedStep(PanelPicture(w, h, rgb, alpha, name));
}


eng::DrawList TextList(const std::string& text, float pixelHeight, uint32_t rgb) {
  const float outline = std::max(2.f, pixelHeight * 0.06f);
  const int w = static_cast<int>(std::ceil(eng::text::MeasureLine(text, pixelHeight) + 4 * outline + 4));
  const int h = static_cast<int>(std::ceil(pixelHeight * 1.4f + 4 * outline));
  eng::DrawList list;
  list.Clear(w, h, eng::Color(0, 0, 0, 0));
  const Rgb c = Hex(rgb);
  // The outline: the text drawn dark around its place, then the text itself.
  for (int k = 0; k < 16; ++k) {
    const float a = 6.2831853f * k / 16;
    eng::text::Draw(list, text, w / 2.f + std::cos(a) * outline, h / 2.f + std::sin(a) * outline, pixelHeight,
                    eng::Align::Center, eng::Color(0.22f, 0.11f, 0.04f, 1));
  }
  eng::text::Draw(list, text, w / 2.f, h / 2.f, pixelHeight, eng::Align::Center, eng::Color(c.r, c.g, c.b, 1));
  return list;
}

namespace {

eng::TexturePtr TextTexture(int w, int h, std::vector<uint8_t> rgba) {
  auto tex = eng::MakeTexture(w, h, "text");
  tex->rgba = std::move(rgba);
  return tex;
}

// A text picture being drawn a band of rows at a time: nothing sees it until its last band.
struct TextDrawing {
  std::unique_ptr<eng::MaskRows> rows;
  int width = 0, height = 0, next = 0;
  std::vector<uint8_t> rgba;
};
// The text pictures of the run. Each outline is the text drawn sixteen times: a scene built
// again (every new game) must not pay for it again.
SteppedPictureCache<std::tuple<std::string, float, uint32_t>, TextDrawing>& MadeTexts() {
  static SteppedPictureCache<std::tuple<std::string, float, uint32_t>, TextDrawing> made;
  return made;
}
std::string TextKey(const std::string& text, float pixelHeight, uint32_t rgb) {
  return "text " + std::to_string(pixelHeight) + " " + std::to_string(rgb) + " " + std::to_string(eng::text::FontKey()) +
         " " + text;
}
// Draws the rows left of a text picture begun in bands and keeps it in the cache folder.
eng::TexturePtr FinishText(const std::string& key, TextDrawing& d) {
  d.rows->Draw(d.rgba, d.next, d.height);
  d.next = d.height;
  eng::TexturePtr drawn = TextTexture(d.width, d.height, std::move(d.rgba));
  return kept::Picture(key, [&drawn] { return drawn; });
}

}  // namespace

eng::TexturePtr TextPicture(const std::string& text, float pixelHeight, uint32_t rgb) {
  const std::string key = TextKey(text, pixelHeight, rgb);
  return MadeTexts().Get(
      {text, pixelHeight, rgb}, [&] { return kept::Picture(key, [&] { return DrawTextPicture(text, pixelHeight, rgb); }); },
      [&key](TextDrawing& d) { return FinishText(key, d); });
}

float TextPictureStep(const std::string& text, float pixelHeight, uint32_t rgb) {
  // Rows a call: a row through the glyphs of a line of large text takes up to half a
  // millisecond in the browser.
  constexpr int kBand = 4;
  const std::string key = TextKey(text, pixelHeight, rgb);
  return MadeTexts().Step(
      {text, pixelHeight, rgb},
      [&](TextDrawing& d) {
        // Kept by an earlier start: read back whole.
        if (eng::TexturePtr kept = kept::Picture(key, [] { return eng::TexturePtr(); })) return kept;
        d.rows = std::make_unique<eng::MaskRows>(TextList(text, pixelHeight, rgb));
        d.width = d.rows->Width();
        d.height = d.rows->Height();
        return eng::TexturePtr();
      },
      [](TextDrawing& d) {
        d.rows->Draw(d.rgba, d.next, d.next + kBand);
        d.next = std::min(d.height, d.next + kBand);
        return static_cast<float>(d.next) / static_cast<float>(d.height);
      },
      [&key](TextDrawing& d) { return FinishText(key, d); });
}

eng::TexturePtr DrawTextPicture(const std::string& text, float pixelHeight, uint32_t rgb) {
  const eng::DrawList list = TextList(text, pixelHeight, rgb);
  std::vector<uint8_t> rgba;
  eng::RasterizeMasks(list, rgba);
  return TextTexture(list.width, list.height, std::move(rgba));
}

}  // namespace content::art

// ---------------------------------------------------------------- Rotate Mode

namespace content::art {

namespace {

using namespace content::paint;

// Exact signed distance to a simple polygon (even-odd rule), in the caller's units.
template <size_t N>
float PolygonDistance(float px, float py, const float (&v)[N][2]) {
  float d = 1e9f, s = 1;
  for (size_t i = 0, j = N - 1; i < N; j = i++) {
    const float ex = v[j][0] - v[i][0], ey = v[j][1] - v[i][1];
    const float wx = px - v[i][0], wy = py - v[i][1];
    const float h = Clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
    d = std::min(d, Len(wx - ex * h, wy - ey * h));
    const bool c1 = py >= v[i][1], c2 = py < v[j][1], c3 = ex * wy > ey * wx;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * d;
}

// A five-pointed star of outer radius 1 (y up), signed distance in the same units.
float StarDistance(float x, float y, float inner) {
  float v[10][2];
  for (int k = 0; k < 10; ++k) {
    const float a = 1.5707963f + 3.14159265f * static_cast<float>(k) / 5.f;
    const float r = k % 2 == 0 ? 1.f : inner;
    v[k][0] = std::cos(a) * r;
    v[k][1] = std::sin(a) * r;
  }
  return PolygonDistance(x, y, v);
}

// Two arrows on a circle of radius R (y up), each an arc with a head at its clockwise end;
// thickness t. Signed distance in the same units.
float ArrowsDistance(float x, float y, float R, float t) {
  constexpr float kPi = 3.14159265f;
  float d = 1e9f;
  for (int k = 0; k < 2; ++k) {
    // Arc from a0 (tail) clockwise to a1 (head base): clockwise is decreasing angle.
    const float a0 = kPi * 0.92f + k * kPi, a1 = kPi * 0.22f + k * kPi;
    float a = std::atan2(y, x);
    // Angle measured clockwise from the tail, in [0, 2 pi).
    float along = std::fmod(a0 - a + 4 * kPi, 2 * kPi);
    const float span = a0 - a1;
    const float r = Len(x, y);
    if (along <= span) {
      d = std::min(d, std::fabs(r - R) - t);
    } else {
      for (float e : {a0, a1}) d = std::min(d, Len(x - R * std::cos(e), y - R * std::sin(e)) - t);
    }
    // The head: a triangle at a1 pointing clockwise along the circle.
    const float cx = R * std::cos(a1), cy = R * std::sin(a1);
    const float tx = std::sin(a1), ty = -std::cos(a1);  // clockwise tangent
    const float nx = std::cos(a1), ny = std::sin(a1);   // outward normal
    const float w = t * 2.3f, len = t * 3.0f;
    const float tri[3][2] = {{cx + nx * w, cy + ny * w}, {cx + tx * len, cy + ty * len}, {cx - nx * w, cy - ny * w}};
    d = std::min(d, PolygonDistance(x, y, tri));
  }
  return d;
}

// f(x, y) -> (colour, alpha) over an n x n picture in units where the picture spans -1..1: the
// rows of such a picture (Fn holds nothing), and the picture as row art.
template <class Fn>
void FieldRows(eng::Texture& t, const RowArt&, int y0, int y1) {
  const Fn f{};
  const int n = t.width;
  for (int y = std::max(0, y0); y < std::min(n, y1); ++y)
    for (int x = 0; x < n; ++x) {
      const float px = (x + 0.5f) / n * 2 - 1, py = -((y + 0.5f) / n * 2 - 1);
      Rgb c{0, 0, 0};
      float a = 0;
      f(px, py, c, a);
      if (a > 0) Put(t, x, y, c, a);
    }
}
template <class Fn>
RowArt FieldArt(int size, const char* name, Fn) {
  return {size, size, name, FieldRows<Fn>};
}
// The same drawn in one pass.
template <class Fn>
eng::TexturePtr Draw(int n, const char* name, Fn f) {
  return FieldArt(n, name, f).Draw();
}

// The larger pictures are kept for the run by these keys (see paint::Banded).
constexpr const char* kStarKey = "rotate star";
constexpr const char* kMarkerKey = "rotate marker";
constexpr const char* kWellKey = "rotate well";

}  // namespace

RowArt StarArt() {
  // Light on the honey blocks it sits on: a cream face, a dark edge and a soft dark shadow.
  return FieldArt(128, "star", [](float x, float y, Rgb& c, float& a) {
    const float px = 128 / 2.f;  // pixels per unit
    const float d = StarDistance(x / 0.88f, y / 0.88f - 0.03f, 0.46f) * 0.88f * px;
    const float shadow = StarDistance(x / 0.88f - 0.03f, y / 0.88f + 0.04f, 0.46f) * 0.88f * px;
    const float cover = Clamp01(0.5f - d);
    const float shade = Smooth(px * 0.14f, -px * 0.02f, shadow) * 0.55f;
    Rgb face = Mix(Hex(0xfffdf2), Hex(0xffd84a), Clamp01(0.45f - 0.55f * (y * 0.8f - x * 0.3f)));
    face = Mix(face, Hex(0xffffff), Smooth(0.4f, 0.f, Len(x + 0.1f, y - 0.14f)) * 0.7f);
    face = Mix(face, Hex(0x5a2a0c), Smooth(5.f, 1.f, -d));
    c = cover > 0 ? face : Hex(0x3a1c08);
    a = Clamp01(cover + shade * (1 - cover));
  });
}
eng::TexturePtr Star() { return Banded({kStarKey, false, StarArt()}); }
float StarStep() { return BandedStep({kStarKey, false, StarArt()}); }

RowArt RotateMarkerArt() {
  return FieldArt(128, "rotate-marker", [](float x, float y, Rgb& c, float& a) {
    const float px = 128 / 2.f;
    const float d = ArrowsDistance(x, y, 0.8f, 0.07f) * px;
    const float glow = Smooth(px * 0.16f, 0.f, d) * 0.55f;
    const float cover = Clamp01(0.5f - d);
    c = Mix(Hex(0xffd56b), Hex(0xffffff), cover);
    a = Clamp01(cover + glow * (1 - cover)) * 0.95f;
  });
}
eng::TexturePtr RotateMarker() { return Banded({kMarkerKey, false, RotateMarkerArt()}); }
float RotateMarkerStep() { return BandedStep({kMarkerKey, false, RotateMarkerArt()}); }

RowArt RotateWellArt() {
  return FieldArt(128, "rotate-well", [](float x, float y, Rgb& c, float& a) {
    const float px = 128 / 2.f;
    const float d = RoundBox(x, y, 1.f, 1.f, 0.3f) * px + 1.5f;
    a = Clamp01(0.5f - d);
    c = Mix(Hex(0x0d2430), Hex(0x1d4756), Clamp01(0.5f + 0.5f * y));
  });
}
eng::TexturePtr RotateWell() { return Banded({kWellKey, false, RotateWellArt()}); }
float RotateWellStep() { return BandedStep({kWellKey, false, RotateWellArt()}); }

eng::TexturePtr RotateGauge() {
  static eng::TexturePtr t = [] {
    const int w = 32, h = 8;
    auto tex = eng::MakeTexture(w, h, "rotate-gauge");
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const float fx = (x + 0.5f) / w;
        // Rounder in the middle, deeper at the sides.
        Rgb c = Mix(Hex(0xf08a24), Hex(0xffd266), std::sin(fx * 3.14159265f));
        Put(*tex, x, y, c, 1.f);
      }
    return tex;
  }();
  return t;
}

eng::TexturePtr RotateFrame() {
  static eng::TexturePtr t = Draw(160, "rotate-frame", [](float x, float y, Rgb& c, float& a) {
    const float px = 160 / 2.f;
    const float open = 1.f / 1.24f;  // the opening's half width in picture units
    const float outer = RoundBox(x, y, 1.f, 1.f, 0.36f) * px + 1.5f;
    const float hole = RoundBox(x, y, open, open, 0.24f) * px;
    const float d = std::max(outer, -hole);
    const float cover = Clamp01(0.5f - d);
    if (cover <= 0) return;
    const float inner = -d;
    const float bevel = px * 0.06f;
    Rgb face = Mix(Hex(0xffd266), Hex(0xf08a24), Smooth(0.9f, -0.9f, y));
    const float k = Clamp01(1 - inner / bevel);
    const bool outerEdge = outer > -hole;
    const float light = Clamp01(0.5f + 0.5f * (y * 0.8f - x * 0.4f) * (outerEdge ? 1.f : -1.f));
    face = Mix(face, Mix(Hex(0xa9531a), Hex(0xfff1b8), light), k * 0.85f);
    face = Mix(face, Hex(0x4a240c), Smooth(2.5f, 0.f, inner) * 0.9f);
    c = face;
    a = cover;
  });
  return t;
}

eng::TexturePtr RotateSymbol() {
  static eng::TexturePtr t = Draw(128, "rotate-symbol", [](float x, float y, Rgb& c, float& a) {
    const float px = 128 / 2.f;
    const float d = ArrowsDistance(x, y, 0.62f, 0.13f) * px;
    const float edge = d - px * 0.06f;  // the dark edge around the arrows
    const float cover = Clamp01(0.5f - edge);
    if (cover <= 0) return;
    c = Mix(Hex(0x3a1c08), Mix(Hex(0xfff4de), Hex(0xffffff), Clamp01(0.5f + y * 0.5f)), Clamp01(0.5f - d));
    a = cover;
  });
  return t;
}

eng::TexturePtr CountBadge() {
  static eng::TexturePtr t = Draw(64, "count-badge", [](float x, float y, Rgb& c, float& a) {
    const float px = 64 / 2.f;
    const float d = (Len(x, y) - 1.f) * px + 1.5f;
    const float cover = Clamp01(0.5f - d);
    if (cover <= 0) return;
    Rgb face = Mix(Hex(0x2f6a78), Hex(0x163847), Smooth(0.9f, -0.9f, y));
    face = Mix(face, Hex(0xffd266), Smooth(px * 0.16f, px * 0.1f, -d));
    face = Mix(face, Hex(0x4a240c), Smooth(2.f, 0.f, -d) * 0.9f);
    c = face;
    a = cover;
  });
  return t;
}

}  // namespace content::art
