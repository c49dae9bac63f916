// Textures, draw-list building from the scene, and the software rasterizer.
#include "engine/render.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <system_error>
#include <thread>

#include "engine/engine.h"
#include "engine/sprite.h"
#include "engine/text.h"
#include "engine/ui.h"

namespace eng {

namespace {
// Pictures are also made on the start-up worker thread.
std::atomic<uint64_t> g_textureId{0};
}

Texture::Texture(int w, int h, int c)
    : id(++g_textureId), width(std::max(1, w)), height(std::max(1, h)), channels(c == 1 ? 1 : 4),
      rgba(static_cast<size_t>(width) * height * channels, 0) {}

std::vector<uint8_t> Texture::ToRgba() const {
  if (channels == 4) return rgba;
  std::vector<uint8_t> out(rgba.size() * 4, 255);
  for (size_t i = 0; i < rgba.size(); ++i) out[i * 4 + 3] = rgba[i];
  return out;
}

TexturePtr MakeTexture(int w, int h, const std::string& name) {
  auto t = std::make_shared<Texture>(w, h);
  t->name = name;
  return t;
}

TexturePtr MakeAlphaTexture(int w, int h, const std::string& name) {
  auto t = std::make_shared<Texture>(w, h, 1);
  t->name = name;
  return t;
}

const TexturePtr& WhiteTexture() {
  static TexturePtr white = [] {
    auto t = MakeTexture(1, 1, "white");
    std::fill(t->rgba.begin(), t->rgba.end(), 255);
    t->smooth = false;
    return t;
  }();
  return white;
}

void DrawList::Clear(int w, int h, Color c) {
  width = w;
  height = h;
  clear = c;
  vertices.clear();
  batches.clear();
}

namespace {
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }
}  // namespace

void DrawList::Quad(const TexturePtr& tex, const Vec2 corners[4], const Vec2 uv[4], Color tint) {
  if (tint.a <= 0) return;
  const TexturePtr& t = tex ? tex : WhiteTexture();
  if (batches.empty() || batches.back().texture != t)
    batches.push_back({t, static_cast<uint32_t>(vertices.size()), 0});
  const uint8_t r = ToByte(tint.r), g = ToByte(tint.g), b = ToByte(tint.b), a = ToByte(tint.a);
  for (int k : {0, 1, 2, 0, 2, 3}) vertices.push_back({corners[k].x, corners[k].y, uv[k].x, uv[k].y, r, g, b, a});
  batches.back().count += 6;
}

void DrawList::Rect(const TexturePtr& tex, float x, float y, float w, float h, Color tint) {
  const Vec2 c[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
  const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  Quad(tex, c, uv, tint);
}

// ---------------------------------------------------------------- scene to draw list

namespace {

// Corners of a w x h box centred at c, turned by deg (screen y grows down, so a positive
// world angle turns counter-clockwise on screen).
void Box(Vec2 c, float w, float h, float deg, Vec2 out[4]) {
  const float r = -deg * kDegToRad, cs = std::cos(r), sn = std::sin(r);
  const Vec2 local[4] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
  for (int k = 0; k < 4; ++k)
    out[k] = {c.x + local[k].x * cs - local[k].y * sn, c.y + local[k].x * sn + local[k].y * cs};
}

struct WorldItem {
  float z;
  int order;
  uint64_t serial;
  const Component* comp;
};

void DrawSprite(DrawList& list, const Camera& cam, const Sprite& s) {
  const Object* o = s.gameObject;
  const Vec3 p = o->Position();
  const Vec3 sc = o->LossyScale();
  const Vec3 e = o->Euler();
  const float ppu = cam.PixelsPerUnit();
  // Turning about x or y shows as a squash of the other axis.
  const float w = s.size.x * sc.x * ppu * std::cos(e.y * kDegToRad);
  const float h = s.size.y * sc.y * ppu * std::cos(e.x * kDegToRad);
  if (std::fabs(w) < 0.01f || std::fabs(h) < 0.01f) return;
  Vec2 c[4];
  Box(cam.WorldToScreenPoint(p), std::fabs(w), std::fabs(h), e.z, c);
  Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  if (w < 0) std::swap(uv[0], uv[1]), std::swap(uv[2], uv[3]);
  if (h < 0) std::swap(uv[0], uv[3]), std::swap(uv[1], uv[2]);
  list.Quad(s.picture, c, uv, s.color);
}

void DrawLabel(DrawList& list, const Camera& cam, const TextLabel& t) {
  if (t.text.empty()) return;
  const Object* o = t.gameObject;
  const float px = t.fontSize * std::fabs(o->LossyScale().y) * cam.PixelsPerUnit();
  if (px < 1) return;
  const Vec2 at = cam.WorldToScreenPoint(o->Position());
  text::Draw(list, t.text, at.x, at.y, px, t.align, t.color, o->Euler().z);
}

// A point on the border of rect r seen from its centre at angle a (radians, 0 up, clockwise).
Vec2 RadialPoint(const eng::Rect& r, float a) {
  const float cx = r.x + r.width / 2, cy = r.y + r.height / 2;
  float dx = std::sin(a), dy = -std::cos(a);
  const float sx = dx != 0 ? (r.width / 2) / std::fabs(dx) : 1e9f;
  const float sy = dy != 0 ? (r.height / 2) / std::fabs(dy) : 1e9f;
  const float s = std::min(sx, sy);
  return {cx + dx * s, cy + dy * s};
}

void DrawImage(DrawList& list, const Image& img, float scale) {
  const eng::Rect r = ui::ScreenRect(img.gameObject);
  if (r.width <= 0 || r.height <= 0) return;
  const float fill = std::clamp(img.fillAmount, 0.f, 1.f);
  const float deg = img.gameObject->Euler().z;
  (void)scale;
  if (img.fillMethod == FillMethod::Radial360 && fill < 1) {
    if (fill <= 0) return;
    const TexturePtr& t = img.picture ? img.picture : WhiteTexture();
    const Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
    const int steps = std::max(2, static_cast<int>(std::ceil(fill * 64)));
    auto uvOf = [&](Vec2 p) { return Vec2{(p.x - r.x) / r.width, (p.y - r.y) / r.height}; };
    for (int k = 0; k < steps; ++k) {
      const float a0 = 6.2831853f * fill * k / steps, a1 = 6.2831853f * fill * (k + 1) / steps;
      const Vec2 p0 = RadialPoint(r, a0), p1 = RadialPoint(r, a1);
      const Vec2 c[4] = {centre, p0, p1, p1};
      const Vec2 uv[4] = {uvOf(centre), uvOf(p0), uvOf(p1), uvOf(p1)};
      list.Quad(t, c, uv, img.color);
    }
    return;
  }
  float x0 = 0, x1 = 1, y0 = 0, y1 = 1;  // fractions of the rect, y from the top
  if (img.fillMethod == FillMethod::Horizontal) {
    if (img.fillOrigin == 0) x1 = fill; else x0 = 1 - fill;
  } else if (img.fillMethod == FillMethod::Vertical) {
    if (img.fillOrigin == 0) y0 = 1 - fill; else y1 = fill;
  }
  if (x1 <= x0 || y1 <= y0) return;
  const float w = r.width * (x1 - x0), h = r.height * (y1 - y0);
  const Vec2 centre{r.x + r.width * (x0 + x1) / 2, r.y + r.height * (y0 + y1) / 2};
  Vec2 c[4];
  Box(centre, w, h, deg, c);
  const Vec2 uv[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  list.Quad(img.picture, c, uv, img.color);
}

void DrawUIText(DrawList& list, const UIText& t, float scale) {
  if (t.text.empty()) return;
  const eng::Rect r = ui::ScreenRect(t.gameObject);
  const float px = t.fontSize * scale * std::fabs(t.gameObject->LossyScale().y);
  if (px < 1) return;
  float x = r.x + r.width / 2;
  if (t.align == Align::Left) x = r.x;
  if (t.align == Align::Right) x = r.x + r.width;
  text::Draw(list, t.text, x, r.y + r.height / 2, px, t.align, t.color, t.gameObject->Euler().z);
}

void DrawUITree(DrawList& list, const Object* o, float scale) {
  if (!o->ActiveSelf() || o->Destroyed()) return;
  for (auto& c : o->Components()) {
    if (!c->enabled) continue;
    if (auto* img = As<const Image>(c.get())) DrawImage(list, *img, scale);
    if (auto* txt = As<const UIText>(c.get())) DrawUIText(list, *txt, scale);
  }
  for (const Object* ch : o->Children()) DrawUITree(list, ch, scale);
}

}  // namespace

namespace {

// Moves a list drawn for the camera's screen into its window: everything shifts to the
// screen's corner, and the window beside the screen is covered with the background colour
// (world sprites reaching past the screen's edges are hidden under it).
void PlaceInWindow(DrawList& list, const Camera& camera) {
  const int ww = camera.windowWidth, wh = camera.windowHeight;
  if (ww <= 0 || wh <= 0 || (ww == camera.screenWidth && wh == camera.screenHeight)) return;
  const float dx = static_cast<float>(camera.screenX), dy = static_cast<float>(camera.screenY);
  for (Vertex& v : list.vertices) {
    v.x += dx;
    v.y += dy;
  }
  list.width = ww;
  list.height = wh;
  const float sw = static_cast<float>(camera.screenWidth), sh = static_cast<float>(camera.screenHeight);
  const float W = static_cast<float>(ww), H = static_cast<float>(wh);
  const Color c = camera.background;
  if (dx > 0) list.Rect(WhiteTexture(), 0, 0, dx, H, c);
  if (dx + sw < W) list.Rect(WhiteTexture(), dx + sw, 0, W - dx - sw, H, c);
  if (dy > 0) list.Rect(WhiteTexture(), dx, 0, sw, dy, c);
  if (dy + sh < H) list.Rect(WhiteTexture(), dx, dy + sh, sw, H - dy - sh, c);
}

}  // namespace

void Engine::BuildDrawList() {
  DrawList& list = drawList;
  list.Clear(camera.screenWidth, camera.screenHeight, camera.background);
  std::vector<WorldItem> items;
  std::vector<std::pair<const Canvas*, const Object*>> canvases;
  for (auto& sp : objects_) {
    const Object* o = sp.get();
    if (!o->ActiveInHierarchy()) continue;
    for (auto& c : o->Components()) {
      if (!c->enabled) continue;
      if (auto* s = As<const Sprite>(c.get())) {
        if (ui::CanvasOf(o) == nullptr) items.push_back({o->Position().z, s->sortingOrder, o->Serial(), s});
      } else if (auto* t = As<const TextLabel>(c.get())) {
        items.push_back({o->Position().z, t->sortingOrder, o->Serial(), t});
      } else if (auto* cv = As<const Canvas>(c.get())) {
        const Object* p = o->Parent();
        while (p && !p->GetComponent<Canvas>()) p = p->Parent();
        if (!p) canvases.emplace_back(cv, o);
      }
    }
  }
  // Far to near: larger z first; then sorting order, then creation.
  std::stable_sort(items.begin(), items.end(), [](const WorldItem& a, const WorldItem& b) {
    if (a.z != b.z) return a.z > b.z;
    if (a.order != b.order) return a.order < b.order;
    return a.serial < b.serial;
  });
  for (auto& it : items) {
    if (auto* s = As<Sprite>(it.comp))
      DrawSprite(list, camera, *s);
    else
      DrawLabel(list, camera, *static_cast<const TextLabel*>(it.comp));
  }
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](auto& a, auto& b) { return a.first->sortOrder < b.first->sortOrder; });
  for (auto& [cv, root] : canvases) DrawUITree(list, root, cv->ScaleFactor(camera.screenWidth, camera.screenHeight));
  PlaceInWindow(list, camera);
}

// ---------------------------------------------------------------- software rasterizer

namespace {

struct Sample {
  float r, g, b, a;
};

Sample Fetch(const Texture& t, int x, int y) {
  x = std::clamp(x, 0, t.width - 1);
  y = std::clamp(y, 0, t.height - 1);
  if (t.channels == 1) return {1.f, 1.f, 1.f, t.rgba[static_cast<size_t>(y) * t.width + x] / 255.f};
  const uint8_t* p = &t.rgba[(static_cast<size_t>(y) * t.width + x) * 4];
  return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

Sample SampleTex(const Texture& t, float u, float v) {
  if (!t.smooth) return Fetch(t, static_cast<int>(std::floor(u * t.width)), static_cast<int>(std::floor(v * t.height)));
  const float fx = u * t.width - 0.5f, fy = v * t.height - 0.5f;
  const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  const float ax = fx - x0, ay = fy - y0;
  const Sample s00 = Fetch(t, x0, y0), s10 = Fetch(t, x0 + 1, y0), s01 = Fetch(t, x0, y0 + 1),
               s11 = Fetch(t, x0 + 1, y0 + 1);
  // Weight colour by alpha so transparent texels don't darken edges.
  auto mix = [&](auto get) {
    return (get(s00) * (1 - ax) + get(s10) * ax) * (1 - ay) + (get(s01) * (1 - ax) + get(s11) * ax) * ay;
  };
  const float a = mix([](const Sample& s) { return s.a; });
  if (a <= 0) return {0, 0, 0, 0};
  return {mix([](const Sample& s) { return s.r * s.a; }) / a, mix([](const Sample& s) { return s.g * s.a; }) / a,
          mix([](const Sample& s) { return s.b * s.a; }) / a, a};
}

// Edge function and the top-left rule so shared edges are filled once.
float Edge(const Vertex& a, const Vertex& b, float x, float y) { return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x); }
bool TopLeft(const Vertex& a, const Vertex& b) { return (a.y == b.y && b.x < a.x) || b.y < a.y; }

void Triangle(const Texture& tex, Vertex v0, Vertex v1, Vertex v2, int W, int H, std::vector<uint8_t>& out) {
  float area = Edge(v0, v1, v2.x, v2.y);
  if (area == 0) return;
  if (area < 0) {
    std::swap(v1, v2);
    area = -area;
  }
  const int minX = std::max(0, static_cast<int>(std::floor(std::min({v0.x, v1.x, v2.x}))));
  const int maxX = std::min(W - 1, static_cast<int>(std::ceil(std::max({v0.x, v1.x, v2.x}))));
  const int minY = std::max(0, static_cast<int>(std::floor(std::min({v0.y, v1.y, v2.y}))));
  const int maxY = std::min(H - 1, static_cast<int>(std::ceil(std::max({v0.y, v1.y, v2.y}))));
  // With y down and positive area, the inside has all three edge functions >= 0 for this winding.
  const bool tl0 = TopLeft(v1, v2), tl1 = TopLeft(v2, v0), tl2 = TopLeft(v0, v1);
  const bool plain = tex.width == 1 && tex.height == 1;
  const Sample white = plain ? Fetch(tex, 0, 0) : Sample{1, 1, 1, 1};
  for (int y = minY; y <= maxY; ++y) {
    const float py = y + 0.5f;
    for (int x = minX; x <= maxX; ++x) {
      const float px = x + 0.5f;
      const float w0 = Edge(v1, v2, px, py), w1 = Edge(v2, v0, px, py), w2 = Edge(v0, v1, px, py);
      if (w0 < 0 || w1 < 0 || w2 < 0) continue;
      if ((w0 == 0 && !tl0) || (w1 == 0 && !tl1) || (w2 == 0 && !tl2)) continue;
      const float b0 = w0 / area, b1 = w1 / area, b2 = w2 / area;
      Sample s = white;
      if (!plain) s = SampleTex(tex, v0.u * b0 + v1.u * b1 + v2.u * b2, v0.v * b0 + v1.v * b1 + v2.v * b2);
      const float tr = (v0.r * b0 + v1.r * b1 + v2.r * b2) / 255.f, tg = (v0.g * b0 + v1.g * b1 + v2.g * b2) / 255.f,
                  tb = (v0.b * b0 + v1.b * b1 + v2.b * b2) / 255.f, ta = (v0.a * b0 + v1.a * b1 + v2.a * b2) / 255.f;
      const float a = s.a * ta;
      if (a <= 0) continue;
      uint8_t* d = &out[(static_cast<size_t>(y) * W + x) * 4];
      const float da = d[3] / 255.f, oa = a + da * (1 - a);
      auto blend = [&](float src, uint8_t dst) {
        const float v = oa > 0 ? (src * a + dst / 255.f * da * (1 - a)) / oa : 0;
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
      };
      d[0] = blend(s.r * tr, d[0]);
      d[1] = blend(s.g * tg, d[1]);
      d[2] = blend(s.b * tb, d[2]);
      d[3] = static_cast<uint8_t>(std::lround(std::clamp(oa, 0.f, 1.f) * 255.f));
    }
  }
}

// A triangle of a mask list, set up as Triangle sets it up.
struct MaskTriangle {
  Vertex v0, v1, v2;
  float area;
  int minX, maxX, minY, maxY;
  bool tl0, tl1, tl2;
  const Texture* tex;
};

// std::lround(v) for v in [0, 255]: v - (int)v is exact there.
inline uint8_t RoundUnit(float v) {
  const int r = static_cast<int>(v);
  return static_cast<uint8_t>(r + (v - static_cast<float>(r) >= 0.5f ? 1 : 0));
}

uint8_t MaskFetch(const Texture& t, int x, int y) {
  x = std::clamp(x, 0, t.width - 1);
  y = std::clamp(y, 0, t.height - 1);
  return t.rgba[static_cast<size_t>(y) * t.width + x];
}

// One row of one triangle: the pixels Triangle would draw in row y, drawn the same way.
void MaskRow(const MaskTriangle& m, int y, uint8_t* row) {
  const Vertex &v0 = m.v0, &v1 = m.v1, &v2 = m.v2;
  const Texture& tex = *m.tex;
  const float area = m.area;
  const float py = y + 0.5f;
  // Each edge function is monotonic along the row (so is its rounding): the pixels inside make
  // one run, and the first pixel outside after it ends the row.
  bool inside = false;
  for (int x = m.minX; x <= m.maxX; ++x) {
    const float px = x + 0.5f;
    const float w0 = Edge(v1, v2, px, py), w1 = Edge(v2, v0, px, py), w2 = Edge(v0, v1, px, py);
    if (w0 < 0 || w1 < 0 || w2 < 0 || (w0 == 0 && !m.tl0) || (w1 == 0 && !m.tl1) || (w2 == 0 && !m.tl2)) {
      if (inside) return;
      continue;
    }
    inside = true;
    const float b0 = w0 / area, b1 = w1 / area, b2 = w2 / area;
    // SampleTex of a smooth one-channel texture: its colour is white (a / a is exactly 1).
    const float u = v0.u * b0 + v1.u * b1 + v2.u * b2, v = v0.v * b0 + v1.v * b1 + v2.v * b2;
    const float fx = u * tex.width - 0.5f, fy = v * tex.height - 0.5f;
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const uint8_t t00 = MaskFetch(tex, x0, y0), t10 = MaskFetch(tex, x0 + 1, y0), t01 = MaskFetch(tex, x0, y0 + 1),
                  t11 = MaskFetch(tex, x0 + 1, y0 + 1);
    if ((t00 | t10 | t01 | t11) == 0) continue;  // the mix is 0: nothing drawn
    const float ax = fx - x0, ay = fy - y0;
    const float a00 = t00 / 255.f, a10 = t10 / 255.f, a01 = t01 / 255.f, a11 = t11 / 255.f;
    const float sa = (a00 * (1 - ax) + a10 * ax) * (1 - ay) + (a01 * (1 - ax) + a11 * ax) * ay;
    if (sa <= 0) continue;
    const float tr = (v0.r * b0 + v1.r * b1 + v2.r * b2) / 255.f, tg = (v0.g * b0 + v1.g * b1 + v2.g * b2) / 255.f,
                tb = (v0.b * b0 + v1.b * b1 + v2.b * b2) / 255.f, ta = (v0.a * b0 + v1.a * b1 + v2.a * b2) / 255.f;
    const float a = sa * ta;
    if (a <= 0) continue;
    uint8_t* d = row + static_cast<size_t>(x) * 4;
    const float da = d[3] / 255.f, oa = a + da * (1 - a);
    auto blend = [&](float src, uint8_t dst) {
      const float c = oa > 0 ? (src * a + dst / 255.f * da * (1 - a)) / oa : 0;
      return RoundUnit(std::clamp(c, 0.f, 1.f) * 255.f);
    };
    d[0] = blend(tr, d[0]);
    d[1] = blend(tg, d[1]);
    d[2] = blend(tb, d[2]);
    d[3] = RoundUnit(std::clamp(oa, 0.f, 1.f) * 255.f);
  }
}

}  // namespace

namespace {

// Whether every texture of the list is a mask (one channel, smooth) over a transparent clear.
bool AllMasks(const DrawList& list) {
  bool masks = ToByte(list.clear.r) == 0 && ToByte(list.clear.g) == 0 && ToByte(list.clear.b) == 0 &&
               ToByte(list.clear.a) == 0;
  for (const DrawBatch& b : list.batches) {
    const Texture& tex = b.texture ? *b.texture : *WhiteTexture();
    masks = masks && tex.channels == 1 && tex.smooth && !(tex.width == 1 && tex.height == 1);
  }
  return masks;
}

// The list's triangles with what drawing them by rows needs, in the list's order.
void MaskTriangles(const DrawList& list, std::vector<MaskTriangle>& tris) {
  const int W = std::max(1, list.width), H = std::max(1, list.height);
  for (const DrawBatch& b : list.batches) {
    const Texture& tex = *b.texture;
    for (uint32_t i = b.first; i + 2 < b.first + b.count && i + 2 < list.vertices.size(); i += 3) {
      MaskTriangle m{list.vertices[i], list.vertices[i + 1], list.vertices[i + 2], 0, 0, 0, 0, 0, false, false, false, &tex};
      m.area = Edge(m.v0, m.v1, m.v2.x, m.v2.y);
      if (m.area == 0) continue;
      if (m.area < 0) {
        std::swap(m.v1, m.v2);
        m.area = -m.area;
      }
      m.minX = std::max(0, static_cast<int>(std::floor(std::min({m.v0.x, m.v1.x, m.v2.x}))));
      m.maxX = std::min(W - 1, static_cast<int>(std::ceil(std::max({m.v0.x, m.v1.x, m.v2.x}))));
      m.minY = std::max(0, static_cast<int>(std::floor(std::min({m.v0.y, m.v1.y, m.v2.y}))));
      m.maxY = std::min(H - 1, static_cast<int>(std::ceil(std::max({m.v0.y, m.v1.y, m.v2.y}))));
      if (m.minX > m.maxX || m.minY > m.maxY) continue;
      m.tl0 = TopLeft(m.v1, m.v2);
      m.tl1 = TopLeft(m.v2, m.v0);
      m.tl2 = TopLeft(m.v0, m.v1);
      tris.push_back(m);
    }
  }
}

// Rows y from `first` up to y1, every `step`-th, of a buffer W pixels wide. Row by row: a pixel
// meets the triangles in the list's order, as in Rasterize, while its row stays in the cache for
// all of them.
void MaskRowsOf(const std::vector<MaskTriangle>& tris, int W, int first, int y1, int step, std::vector<uint8_t>& rgba) {
  std::vector<const MaskTriangle*> crossing;
  for (int y = first; y < y1; y += step) {
    crossing.clear();
    for (const MaskTriangle& m : tris)
      if (m.minY <= y && y <= m.maxY) crossing.push_back(&m);
    uint8_t* row = &rgba[static_cast<size_t>(y) * W * 4];
    for (const MaskTriangle* m : crossing) MaskRow(*m, y, row);
  }
}

// Rows y0 up to y1 of a buffer W pixels wide, on the calling thread.
void MaskBand(const std::vector<MaskTriangle>& tris, int W, int y0, int y1, std::vector<uint8_t>& rgba) {
  MaskRowsOf(tris, W, y0, y1, 1, rgba);
}

// All H rows. Rows are independent of each other, so a large picture (a title's outlined text:
// its seventeen copies of each glyph) is drawn by a few threads side by side where there are
// threads, each taking every n-th row: the same bytes in less time.
void MaskAll(const std::vector<MaskTriangle>& tris, int W, int H, std::vector<uint8_t>& rgba) {
#if defined(__EMSCRIPTEN__)
  MaskBand(tris, W, 0, H, rgba);  // the browser build is single-threaded
#else
  // The pixels the triangles' boxes cover: a few milliseconds' work per kMostPerThread.
  constexpr double kMostPerThread = 250000;
  double cover = 0;
  for (const MaskTriangle& m : tris) cover += double(m.maxX - m.minX + 1) * double(m.maxY - m.minY + 1);
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const int step = static_cast<int>(std::clamp(cover / kMostPerThread, 1.0, static_cast<double>(std::min(8u, cores))));
  auto rows = [&](int first) { MaskRowsOf(tris, W, first, H, step, rgba); };
  std::vector<std::thread> helpers;
  int started = 1;
  try {
    for (; started < step; ++started) helpers.emplace_back(rows, started);
  } catch (const std::system_error&) {
    // Fewer threads could be started: this one draws the rows of those that were not.
  }
  rows(0);
  for (int first = started; first < step; ++first) rows(first);
  for (std::thread& t : helpers) t.join();
#endif
}

}  // namespace

void RasterizeMasks(const DrawList& list, std::vector<uint8_t>& rgba) {
  if (!AllMasks(list)) {
    Rasterize(list, rgba);
    return;
  }
  const int W = std::max(1, list.width), H = std::max(1, list.height);
  rgba.assign(static_cast<size_t>(W) * H * 4, 0);
  std::vector<MaskTriangle> tris;
  MaskTriangles(list, tris);
  MaskAll(tris, W, H, rgba);
}

struct MaskRows::Triangles {
  std::vector<MaskTriangle> list;
};

MaskRows::MaskRows(DrawList list) : list_(std::move(list)), masks_(AllMasks(list_)), tris_(std::make_unique<Triangles>()) {
  if (masks_) MaskTriangles(list_, tris_->list);
}

MaskRows::~MaskRows() = default;

int MaskRows::Width() const { return std::max(1, list_.width); }

int MaskRows::Height() const { return std::max(1, list_.height); }

void MaskRows::Draw(std::vector<uint8_t>& rgba, int y0, int y1) const {
  const int W = Width(), H = Height();
  const size_t size = static_cast<size_t>(W) * H * 4;
  if (rgba.size() != size) rgba.assign(size, 0);
  y0 = std::max(0, y0);
  y1 = std::min(H, y1);
  if (y0 >= y1) return;
  if (masks_) {
    MaskBand(tris_->list, W, y0, y1, rgba);
    return;
  }
  std::vector<uint8_t> whole;
  Rasterize(list_, whole);
  const size_t row = static_cast<size_t>(W) * 4;
  std::copy(whole.begin() + static_cast<std::ptrdiff_t>(row * y0), whole.begin() + static_cast<std::ptrdiff_t>(row * y1),
            rgba.begin() + static_cast<std::ptrdiff_t>(row * y0));
}

void Rasterize(const DrawList& list, std::vector<uint8_t>& rgba) {
  const int W = std::max(1, list.width), H = std::max(1, list.height);
  rgba.assign(static_cast<size_t>(W) * H * 4, 0);
  const uint8_t c[4] = {ToByte(list.clear.r), ToByte(list.clear.g), ToByte(list.clear.b), ToByte(list.clear.a)};
  for (size_t i = 0; i < rgba.size(); i += 4) std::copy(c, c + 4, &rgba[i]);
  for (const DrawBatch& b : list.batches) {
    const Texture& tex = b.texture ? *b.texture : *WhiteTexture();
    for (uint32_t i = b.first; i + 2 < b.first + b.count && i + 2 < list.vertices.size(); i += 3)
      Triangle(tex, list.vertices[i], list.vertices[i + 1], list.vertices[i + 2], W, H, rgba);
  }
}

}  // namespace eng
