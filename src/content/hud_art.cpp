// Pictures of the heads-up bar and the game-over panel, drawn as signed-distance shapes.
#include "content/hud_art.h"
#include "content/kept.h"
#include "content/paint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace content::hud_art {

namespace {

using namespace content::paint;

// --- signed distances (negative inside), in whatever unit the caller's coordinates use

struct P {
  float x, y;
};

// Exact distance to a simple polygon, signed by the even-odd rule.
float Polygon(float px, float py, const std::vector<P>& v) {
  float d = 1e9f, s = 1;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    const float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
    const float wx = px - v[i].x, wy = py - v[i].y;
    const float h = Clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
    d = std::min(d, Len(wx - ex * h, wy - ey * h));
    const bool c1 = py >= v[i].y, c2 = py < v[j].y, c3 = ex * wy > ey * wx;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * d;
}

std::vector<P> StarPoints(float cx, float cy, float outer, float inner) {
  std::vector<P> v;
  for (int k = 0; k < 10; ++k) {
    const float a = 1.5707963f + 3.14159265f * k / 5.f;
    const float r = k % 2 == 0 ? outer : inner;
    v.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r});
  }
  return v;
}

// The board's wood: grain along x, warped bands, flecks (pixel coordinates).
Rgb Wood(float x, float y, float scale) {
  const float g = Noise(x * 0.012f / scale, y * 0.15f / scale, 5) * 0.6f + Noise(x * 0.03f / scale, y * 0.3f / scale, 7) * 0.4f;
  const float bands = 0.5f + 0.5f * std::sin((y * 0.11f / scale + g * 9.f) * 1.7f);
  const float fleck = Noise(x * 0.5f, y * 0.5f, 9) * 0.06f;
  return Mix(Hex(0x9b6538), Hex(0xc99461), 0.35f + 0.45f * bands * (0.6f + 0.4f * g) + fleck);
}

// --- icons, in button units (the disk's radius is 1, y up)

float IconDistance(Icon icon, float x, float y) {
  switch (icon) {
    case Icon::Gear: {
      const float r = Len(x, y), a = std::atan2(y, x);
      const float tooth = Smooth(-0.15f, 0.35f, std::cos(a * 8.f));
      const float outer = r - (0.34f + 0.13f * tooth);
      return std::max(outer, 0.15f - r);
    }
    case Icon::SoundOn:
    case Icon::SoundOff: {
      const float sx = icon == Icon::SoundOn ? x + 0.12f : x + 0.2f;
      float d = RoundBox(sx + 0.2f, y, 0.1f, 0.14f, 0.03f);
      d = std::min(d, Polygon(sx, y, {{-0.14f, 0.14f}, {0.1f, 0.36f}, {0.1f, -0.36f}, {-0.14f, -0.14f}}) - 0.015f);
      if (icon == Icon::SoundOn) {
        // Two sound waves: arcs about the cone's mouth, cut off above and below.
        const float r = Len(x, y), ang = std::fabs(std::atan2(y, x));
        if (ang < 0.85f && x > 0.05f)
          for (float rr : {0.22f, 0.38f}) d = std::min(d, std::fabs(r - rr) - 0.05f);
      } else {
        d = std::min(d, Segment(x, y, 0.16f, -0.15f, 0.44f, 0.15f, 0.06f));
        d = std::min(d, Segment(x, y, 0.16f, 0.15f, 0.44f, -0.15f, 0.06f));
      }
      return d;
    }
    case Icon::Replay: {
      const float r = Len(x, y), a = std::atan2(y, x);
      const float deg = a * 57.29578f;
      float ring = std::fabs(r - 0.33f) - 0.075f;
      if (deg > 40.f && deg < 105.f) ring = 1.f;  // the gap the arrow points into
      const float ca = std::cos(40.f * 0.0174533f), sa = std::sin(40.f * 0.0174533f);
      const P p{0.33f * ca, 0.33f * sa}, radial{ca, sa}, tangent{-sa, ca};
      const float arrow = Polygon(x, y,
                                  {{p.x + radial.x * 0.19f, p.y + radial.y * 0.19f},
                                   {p.x + tangent.x * 0.24f, p.y + tangent.y * 0.24f},
                                   {p.x - radial.x * 0.19f, p.y - radial.y * 0.19f}});
      return std::min(ring, arrow);
    }
    case Icon::Rank: {
      float d = RoundBox(x + 0.27f, y + 0.16f, 0.11f, 0.17f, 0.03f);
      d = std::min(d, RoundBox(x, y + 0.06f, 0.11f, 0.27f, 0.03f));
      d = std::min(d, RoundBox(x - 0.27f, y + 0.21f, 0.11f, 0.12f, 0.03f));
      d = std::min(d, Polygon(x, y, StarPoints(0.f, 0.37f, 0.15f, 0.065f)));
      return d;
    }
    case Icon::Home: {
      float d = Polygon(x, y, {{-0.47f, 0.0f}, {0.f, 0.42f}, {0.47f, 0.0f}}) - 0.02f;
      d = std::min(d, RoundBox(x, y + 0.2f, 0.29f, 0.22f, 0.03f));
      d = std::min(d, RoundBox(x - 0.24f, y - 0.24f, 0.05f, 0.12f, 0.01f));
      return std::max(d, -RoundBox(x, y + 0.27f, 0.085f, 0.16f, 0.03f));
    }
    case Icon::Star:
      return Polygon(x, y + 0.03f, StarPoints(0.f, 0.f, 0.5f, 0.21f)) - 0.025f;
    case Icon::Share: {
      float d = Segment(x, y, -0.24f, 0.f, 0.22f, 0.26f, 0.045f);
      d = std::min(d, Segment(x, y, -0.24f, 0.f, 0.22f, -0.26f, 0.045f));
      d = std::min(d, Len(x + 0.24f, y) - 0.12f);
      d = std::min(d, Len(x - 0.22f, y - 0.26f) - 0.12f);
      d = std::min(d, Len(x - 0.22f, y + 0.26f) - 0.12f);
      return d;
    }
  }
  return 1.f;
}

}  // namespace

void ButtonRows(eng::Texture& t, Icon icon, Face face, int y0, int y1) {
  const int n = t.width;
  const float half = n / 2.f, unit = half - 1.5f;  // pixels per button unit
  const bool honey = face == Face::Honey;
  const Rgb top = honey ? Hex(0xffd266) : Hex(0x2f6a78), bottom = honey ? Hex(0xf08a24) : Hex(0x163847);
  const Rgb rimLight = honey ? Hex(0xfff1b8) : Hex(0xffd98a), rimDark = honey ? Hex(0xa9531a) : Hex(0xb5661e);
  const Rgb outline = Hex(0x4a240c);
  const Rgb ink = honey ? Hex(0x5a2a0c) : Hex(0xfff4de);
  for (int y = std::max(0, y0); y < std::min(n, y1); ++y)
    for (int x = 0; x < n; ++x) {
      const float px = (x + 0.5f - half) / unit, py = -(y + 0.5f - half) / unit;
      const float r = Len(px, py);
      const float d = (r - 1.f) * unit;  // pixels
      const float cover = Clamp01(0.5f - d);
      if (cover <= 0) continue;
      const float inner = -d;
      const float bevel = unit * 0.13f;
      Rgb c = Mix(top, bottom, Smooth(0.9f, -0.9f, py));
      if (inner < bevel) {
        const float k = 1 - inner / bevel;
        const float light = Clamp01(0.5f + 0.5f * (py * 0.8f - px * 0.4f));
        c = Mix(c, Mix(rimDark, rimLight, light), k * 0.9f);
      }
      const float gloss = Smooth(0.05f, 0.75f, py) * Smooth(bevel * 1.3f, bevel * 2.4f, inner) * 0.22f;
      c = Mix(c, Hex(0xffffff), gloss);
      c = Mix(c, outline, Smooth(2.5f, 0.f, inner) * 0.9f);
      // The icon with a soft drop shadow below it, so it reads on either face.
      const float shadow = IconDistance(icon, px, py + 0.05f) * unit;
      c = Mix(c, Scale(bottom, 0.45f), Clamp01(0.5f - shadow) * 0.45f);
      const float id = IconDistance(icon, px, py) * unit;
      c = Mix(c, ink, Clamp01(0.5f - id));
      Put(t, x, y, c, cover);
    }
}

void BarRows(eng::Texture& t, const RowArt&, int y0, int y1) {
  const int w = t.width, h = t.height;
  const Rgb teal0 = Hex(0x17323f), teal1 = Hex(0x10232f);
  for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
    for (int x = 0; x < w; ++x) {
      Rgb c = Mix(teal0, teal1, Clamp01((y - 100.f) / 80.f));
      if (y >= 178) {
        // The wooden rail, lit along its top edge, dark along its bottom.
        c = Wood(x * 1.f, y * 1.f, 1.f);
        c = Mix(c, Hex(0xe8b57e), Smooth(181.f, 178.f, y) * 0.6f);
        c = Mix(c, Hex(0x3a1c0a), Smooth(194.f, 200.f, y) * 0.8f);
      } else if (y >= 172) {
        c = Mix(Hex(0xffc94f), Hex(0xf08a24), (y - 172.f) / 6.f);  // a honey inlay over the rail
      } else {
        c = Mix(c, Hex(0x07121a), Smooth(150.f, 172.f, y) * 0.35f);  // the panel's shadow on the inlay
      }
      Put(t, x, y, c, 1);
    }
}

void CornerDecoRows(eng::Texture& t, const RowArt&, int y0, int y1) {
  const int n = t.width;
  const float R = n * 0.96f;
  for (int y = std::max(0, y0); y < std::min(n, y1); ++y)
    for (int x = 0; x < n; ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      const float d = Len(px, py) - R;
      const float cover = Clamp01(0.5f - d);
      if (cover <= 0) continue;
      Rgb c = Wood(px * 2.f, py * 2.f + px * 0.7f, 1.f);
      const float inner = -d;
      c = Mix(c, Hex(0x5a3119), Smooth(n * 0.12f, n * 0.06f, inner) * 0.8f);
      c = Mix(c, Hex(0xe8b57e), Smooth(n * 0.06f, n * 0.045f, inner) * Smooth(n * 0.03f, n * 0.05f, inner) * 0.7f);
      c = Mix(c, Hex(0x2a1408), Smooth(2.f, 0.f, inner) * 0.8f);
      // A carved groove following the rim: an ornament of the wood, not something to press.
      const float groove = std::fabs(Len(px, py) - R * 0.62f) - n * 0.018f;
      c = Mix(c, Hex(0x5a3119), Clamp01(0.5f - groove) * 0.7f);
      c = Mix(c, Hex(0xe8b57e), Clamp01(0.5f - std::fabs(Len(px, py) - R * 0.62f - n * 0.03f) + n * 0.008f) * 0.35f);
      Put(t, x, y, c, cover);
    }
}

static eng::TexturePtr DrawRateStar(int n) {
  auto t = eng::MakeTexture(n, n, "rate-star");
  const std::vector<P> star = StarPoints(0.f, 0.f, 0.96f, 0.42f);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Star units: radius 1, y up.
      const float px = (x + 0.5f) / n * 2 - 1, py = -((y + 0.5f) / n * 2 - 1) + 0.04f;
      const float d = Polygon(px, py, star);
      const float cover = Clamp01(0.5f - d * n / 2);
      if (cover <= 0) continue;
      Rgb c = Mix(Hex(0xf08a24), Hex(0xffe08a), Clamp01(0.5f + py * 0.6f));
      const float inner = -d * n / 2;
      c = Mix(c, Hex(0xfff6cf), Smooth(n * 0.06f, 0.f, inner) * Clamp01(0.6f - px * 0.4f + py * 0.4f) * 0.8f);
      c = Mix(c, Hex(0x8a4512), Smooth(2.f, 0.f, inner) * 0.85f);
      Put(*t, x, y, c, cover);
    }
  return t;
}

// The menu's mode pictures: a small wooden tile carrying the mode's sign.
static eng::TexturePtr DrawModeIcon(int mode, int n) {
  auto t = eng::MakeTexture(n, n, "mode-icon-" + std::to_string(mode));
  const float h = n / 2.f - 1.5f;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float px = x + 0.5f - n / 2.f, py = y + 0.5f - n / 2.f;
      const float d = RoundBox(px, py, h, h, n * 0.18f);
      const float cover = Clamp01(0.5f - d);
      if (cover <= 0) continue;
      const float inner = -d;
      Rgb c = Mix(Hex(0x1f3b4f), Hex(0x10222f), Clamp01((py + h) / (2 * h)));
      c = Mix(c, Hex(0xffc94f), Smooth(2.5f, 0.f, inner) * 0.9f);  // a honey rim
      // The sign, in units of the tile (-1..1, y down).
      const float u = px / h, v = py / h;
      float sign = 0;  // coverage of the honey sign
      auto grid = [&](int cells, float gap) {
        const float span = 1.36f, cell = span / cells;
        const float gx = (u + span / 2) / cell, gy = (v + span / 2) / cell;
        if (gx < 0 || gy < 0 || gx >= cells || gy >= cells) return 0.f;
        const float lx = (gx - std::floor(gx) - 0.5f) * cell, ly = (gy - std::floor(gy) - 0.5f) * cell;
        const float bd = RoundBox(lx, ly, cell / 2 - gap, cell / 2 - gap, cell * 0.18f) * h;
        return Clamp01(0.5f - bd);
      };
      switch (mode) {
        case 8: sign = grid(4, 0.05f); break;
        case 10: sign = grid(5, 0.045f); break;
        case 13: {
          // Three by three squares with a wide gap between the squares.
          const float sq = grid(3, 0.07f);
          sign = sq;
          break;
        }
        case 11: {
          const float r = Len(u + 0.08f, v - 0.12f) - 0.52f;
          const float fuse = Segment(u, v, 0.22f, -0.34f, 0.52f, -0.66f, 0.07f);
          const float spark = Len(u - 0.6f, v + 0.74f) - 0.14f;
          sign = Clamp01(0.5f - std::min(r, fuse) * h) + Clamp01(0.5f - spark * h) * 0.9f;
          break;
        }
        case 12: {
          // A ring broken at the top right, ending in an arrowhead.
          const float ring = std::fabs(Len(u, v) - 0.5f) - 0.12f;
          const float ang = std::atan2(-v, u);
          const float gap = (ang > 0.15f && ang < 1.05f) ? 1.f : 0.f;
          const std::vector<P> head = {{0.70f, 0.02f}, {0.26f, 0.02f}, {0.48f, -0.38f}};
          float dh = Polygon(u, -v, head);
          sign = std::max(gap > 0 ? 0.f : Clamp01(0.5f - ring * h), Clamp01(0.5f - dh * h));
          break;
        }
        default: {
          // Game Time: a clock face with two hands.
          const float face = std::fabs(Len(u, v) - 0.56f) - 0.09f;
          const float hands = std::min(Segment(u, v, 0, 0, 0, -0.4f, 0.07f), Segment(u, v, 0, 0, 0.3f, 0.1f, 0.07f));
          sign = Clamp01(0.5f - std::min(face, hands) * h);
        }
      }
      c = Mix(c, Mix(Hex(0xffd266), Hex(0xf08a24), Clamp01((v + 1) / 2)), Clamp01(sign));
      Put(*t, x, y, c, cover);
    }
  return t;
}

void PanelFrameRows(eng::Texture& t, const RowArt&, int y0, int y1) {
  const int w = t.width, h = t.height;
  const float m = static_cast<float>(std::min(w, h));
  const float radius = m * 0.075f, frame = m * 0.05f;
  for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
    for (int x = 0; x < w; ++x) {
      const float px = x + 0.5f - w / 2.f, py = y + 0.5f - h / 2.f;
      const float d = RoundBox(px, py, w / 2.f - 1, h / 2.f - 1, radius);
      const float cover = Clamp01(0.5f - d);
      if (cover <= 0) continue;
      const float inner = -d;
      Rgb c;
      if (inner < frame) {
        c = Wood(x * 1.f, y * 1.f, m / 400.f);
        c = Mix(c, Hex(0xe8b57e), Smooth(frame * 0.35f, 0.f, std::fabs(inner - frame * 0.25f)) * 0.35f);
        c = Mix(c, Hex(0x2a1408), Smooth(2.5f, 0.f, inner) * 0.85f);
        c = Mix(c, Hex(0x3a1c0a), Smooth(frame - 3.f, frame, inner) * 0.7f);
      } else {
        const float fy = static_cast<float>(y) / h;
        c = Mix(Hex(0x1f4152), Hex(0x0f212d), fy);
        const float fx = px / (w / 2.f);
        c = Scale(c, 1.f - 0.18f * fx * fx);
        // A shadow under the frame's inner edge: the inset sits below the wood.
        c = Mix(c, Hex(0x050c11), Smooth(frame + m * 0.04f, frame, inner) * 0.6f);
      }
      Put(t, x, y, c, cover);
    }
}

void PlaqueRows(eng::Texture& t, const RowArt&, int y0, int y1) {
  const int w = t.width, h = t.height;
  const float r = std::min(w, h) * 0.45f;
  for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
    for (int x = 0; x < w; ++x) {
      const float px = x + 0.5f - w / 2.f, py = y + 0.5f - h / 2.f;
      const float d = RoundBox(px, py, w / 2.f - 1, h / 2.f - 1, r);
      const float cover = Clamp01(0.5f - d);
      if (cover <= 0) continue;
      const float inner = -d;
      Rgb c = Mix(Hex(0x0b1820), Hex(0x132a36), Clamp01(static_cast<float>(y) / h));
      c = Mix(c, Hex(0xb5772f), Smooth(3.5f, 1.f, inner) * 0.9f);
      c = Mix(c, Hex(0x2a1408), Smooth(1.2f, 0.f, inner));
      Put(t, x, y, c, cover * 0.92f);
    }
}

// The cup's shape at pixel (x, y) of an n x n picture: cup units (radius about 1, y up) and
// the signed distances, in cup units, to its gold (bowl, rim, handles, stem) and its foot.
struct CupPoint {
  float px, py, unit, gold, base;
};
static CupPoint CupAt(int n, int x, int y) {
  const float half = n / 2.f, unit = half - 1.5f;
  const float px = (x + 0.5f - half) / unit, py = -(y + 0.5f - half) / unit;
  // The bowl: the lower half of an ellipse under a rim.
  const float ex = px / 0.46f, ey = (py - 0.5f) / 0.62f;
  float bowl = (Len(ex, ey) - 1.f) * 0.46f;
  bowl = std::max(bowl, py - 0.52f);
  const float rim = RoundBox(px, py - 0.54f, 0.52f, 0.06f, 0.04f);
  const float handleR = Len(std::fabs(px) - 0.44f, py - 0.3f);
  float handle = std::fabs(handleR - 0.17f) - 0.05f;
  handle = std::max(handle, 0.4f - std::fabs(px));
  const float stem = std::min(Polygon(px, py, {{-0.07f, 0.f}, {0.07f, 0.f}, {0.12f, -0.4f}, {-0.12f, -0.4f}}),
                              Len(px, py + 0.12f) - 0.09f);
  return {px, py, unit, std::min({bowl, rim, handle, stem}), RoundBox(px, py + 0.52f, 0.34f, 0.12f, 0.04f)};
}

void CupRows(eng::Texture& t, const RowArt&, int y0, int y1) {
  const int n = t.width;
  const Rgb goldLight = Hex(0xfff0b0), gold = Hex(0xffc23d), goldDark = Hex(0xb8701a), outline = Hex(0x5a2a0c);
  for (int y = std::max(0, y0); y < std::min(n, y1); ++y)
    for (int x = 0; x < n; ++x) {
      const CupPoint cp = CupAt(n, x, y);
      const float px = cp.px, py = cp.py, unit = cp.unit, gold_d = cp.gold, base = cp.base;
      const float all = std::min(gold_d, base) * unit;
      const float cover = Clamp01(0.5f - all);
      if (cover <= 0) continue;
      Rgb c;
      if (base * unit < gold_d * unit) {
        c = Wood(x * 2.f, y * 2.f, 1.f);
        c = Mix(c, Hex(0x5a3119), Smooth(0.f, 0.2f, -(py + 0.4f)) * 0.5f);
        // A gold name plate on the foot.
        const float plate = RoundBox(px, py + 0.52f, 0.17f, 0.05f, 0.02f) * unit;
        c = Mix(c, Mix(gold, goldLight, 0.3f), Clamp01(0.5f - plate));
      } else {
        // A polished cylinder: lit from the left, a highlight band, darker at the sides.
        const float k = 0.5f + 0.5f * std::cos((px + 0.12f) * 3.3f);
        c = Mix(goldDark, gold, k);
        c = Mix(c, goldLight, Smooth(0.12f, 0.f, std::fabs(px + 0.2f)) * 0.8f * (py > -0.05f ? 1.f : 0.4f));
        const float emblem = Polygon(px, py - 0.2f, StarPoints(0.f, 0.f, 0.17f, 0.075f)) * unit;
        c = Mix(c, Mix(goldLight, Hex(0xffffff), 0.4f), Clamp01(0.5f - emblem) * 0.85f);
        c = Mix(c, goldDark, Clamp01(0.5f - (std::fabs(emblem + 1.5f) - 1.2f)) * 0.5f);
      }
      c = Mix(c, outline, Smooth(3.f, 0.f, -all) * 0.9f);
      Put(t, x, y, c, cover);
    }
}

void SparkRows(eng::Texture& t, const RowArt&, int y0, int y1) {
  const int n = t.width;
  for (int y = std::max(0, y0); y < std::min(n, y1); ++y)
    for (int x = 0; x < n; ++x) {
      const float px = (x + 0.5f) / n * 2 - 1, py = (y + 0.5f) / n * 2 - 1;
      const float r = Len(px, py), ang = std::atan2(py, px);
      const float rays = std::pow(std::fabs(std::cos(ang * 2)), 18.f) * Smooth(1.f, 0.05f, r);
      const float glow = Smooth(0.7f, 0.f, r);
      const float core = Smooth(0.2f, 0.05f, r);
      const float a = Clamp01(rays + glow * glow * 0.8f + core);
      Put(t, x, y, Hex(0xffffff), a);
    }
}

// The cup's gold coverage at pixel (x, y) of an n x n picture (the wooden foot left out).
static float CupCoverage(int n, int x, int y) {
  const CupPoint cp = CupAt(n, x, y);
  return Clamp01(0.5f - cp.gold * cp.unit);
}

static eng::TexturePtr DrawCupSheen(int n, eng::Vec2 centre, float flashHalf) {
  auto t = eng::MakeTexture(n, n, "cup-sheen");
  const float cx = centre.x, cy = centre.y;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float cover = CupCoverage(n, x, y);
      if (cover <= 0) continue;
      // The flash picture's band, in its own units (radius 1), centred on the flash.
      const float px = ((x + 0.5f) / n - 0.5f - cx) / flashHalf, py = (0.5f - (y + 0.5f) / n - cy) / flashHalf;
      const float across = std::fabs(px - py) * 0.7071f, along = std::fabs(px + py) * 0.7071f;
      const float band = (Smooth(0.26f, 0.f, across) * 0.55f + Smooth(0.06f, 0.f, across) * 0.45f) * Smooth(1.f, 0.35f, along);
      if (band > 0) Put(*t, x, y, Hex(0xfffbe6), band * cover);
    }
  return t;
}

void GlowRows(eng::Texture& t, const RowArt&, int y0, int y1) {
  const int n = t.width;
  for (int y = std::max(0, y0); y < std::min(n, y1); ++y)
    for (int x = 0; x < n; ++x) {
      const float px = (x + 0.5f) / n * 2 - 1, py = (y + 0.5f) / n * 2 - 1;
      const float r = Len(px, py), ang = std::atan2(py, px);
      const float rays = 0.5f + 0.5f * std::cos(ang * 12.f);
      const float a = Smooth(1.f, 0.1f, r) * (0.35f + 0.35f * rays) + Smooth(0.5f, 0.f, r) * 0.3f;
      Put(t, x, y, Mix(Hex(0xffd36b), Hex(0xfff6d0), Smooth(0.6f, 0.f, r)), a);
    }
}

namespace {
// The key a picture is kept by, in the run and in the cache folder (kind, then two numbers).
std::string HudKey(int kind, int a, int b) {
  return "hud " + std::to_string(kind) + " " + std::to_string(a) + " " + std::to_string(b);
}
std::string ButtonKey(Icon icon, Face face, int px) {
  return "button " + std::to_string(static_cast<int>(icon)) + " " + std::to_string(static_cast<int>(face)) + " " +
         std::to_string(px);
}
}  // namespace

// --- every picture is drawn once per run and size: scenes are built again on every visit

namespace {
eng::TexturePtr Cached(const std::tuple<int, int, int>& key, const std::function<eng::TexturePtr()>& draw) {
  static paint::PictureCache<std::tuple<int, int, int>> cache;
  return cache.Get(key, [&] { return kept::Picture(HudKey(std::get<0>(key), std::get<1>(key), std::get<2>(key)), draw); });
}
}  // namespace

// --- the larger pictures, which the start-up work may also make a band at a time

namespace {
// The bar is kept for the run only.
constexpr const char* kBarKey = "hud-bar";
}  // namespace

RowArt ButtonArt(Icon icon, Face face, int px) {
  return {px, px, "button",
          [](eng::Texture& t, const RowArt& a, int y0, int y1) {
            ButtonRows(t, static_cast<Icon>(static_cast<int>(a.args[0])), static_cast<Face>(static_cast<int>(a.args[1])), y0, y1);
          },
          {static_cast<float>(icon), static_cast<float>(face)}};
}
RowArt BarArt() { return {720, 200, "hud-bar", BarRows}; }
RowArt CornerDecoArt(int px) { return {px, px, "hud-deco", CornerDecoRows}; }
RowArt PanelFrameArt(int w, int h) { return {w, h, "panel-frame", PanelFrameRows}; }
RowArt PlaqueArt(int w, int h) { return {w, h, "plaque", PlaqueRows}; }
RowArt CupArt(int px) { return {px, px, "cup", CupRows}; }
RowArt SparkArt(int px) { return {px, px, "spark", SparkRows}; }
RowArt GlowArt(int px) { return {px, px, "glow", GlowRows}; }

paint::BandedPicture ButtonPicture(Icon icon, Face face, int px) { return {ButtonKey(icon, face, px), true, ButtonArt(icon, face, px)}; }
paint::BandedPicture BarPicture() { return {kBarKey, false, BarArt()}; }
paint::BandedPicture CornerDecoPicture(int px) { return {HudKey(1, px, 0), true, CornerDecoArt(px)}; }
paint::BandedPicture PanelFramePicture(int w, int h) { return {HudKey(2, w, h), true, PanelFrameArt(w, h)}; }
paint::BandedPicture PlaquePicture(int w, int h) { return {HudKey(3, w, h), true, PlaqueArt(w, h)}; }
paint::BandedPicture CupPicture(int px) { return {HudKey(4, px, 0), true, CupArt(px)}; }
paint::BandedPicture SparkPicture(int px) { return {HudKey(5, px, 0), true, SparkArt(px)}; }
paint::BandedPicture GlowPicture(int px) { return {HudKey(7, px, 0), true, GlowArt(px)}; }

eng::TexturePtr Button(Icon icon, Face face, int px) { return Banded(ButtonPicture(icon, face, px)); }
eng::TexturePtr Bar() { return Banded(BarPicture()); }
eng::TexturePtr CornerDeco(int px) { return Banded(CornerDecoPicture(px)); }
eng::TexturePtr PanelFrame(int w, int h) { return Banded(PanelFramePicture(w, h)); }
eng::TexturePtr Plaque(int w, int h) { return Banded(PlaquePicture(w, h)); }
eng::TexturePtr Cup(int px) { return Banded(CupPicture(px)); }
eng::TexturePtr Spark(int px) { return Banded(SparkPicture(px)); }
eng::TexturePtr Glow(int px) { return Banded(GlowPicture(px)); }
eng::TexturePtr CupSheen(int px, eng::Vec2 centre, float flashHalf) { return DrawCupSheen(px, centre, flashHalf); }
eng::TexturePtr RateStar(int px) { return Cached(std::tuple{8, px, 0}, [&] { return DrawRateStar(px); }); }
eng::TexturePtr ModeIcon(int mode, int px) { return Cached(std::tuple{9, px, mode}, [&] { return DrawModeIcon(mode, px); }); }

}  // namespace content::hud_art
