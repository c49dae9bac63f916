// Font atlases baked on demand per size band, UTF-8 decoding and line layout.
#include "engine/text.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

namespace eng {
namespace text {

namespace {

// Code points baked into every atlas: ASCII, Latin-1 and a few symbols the game shows.
const std::vector<std::pair<int, int>>& Ranges() {
  static const std::vector<std::pair<int, int>> r = {{32, 95}, {160, 96}, {0x2022, 1}, {0x2026, 1},
                                                     {0x2605, 1}, {0x2606, 1}, {0x2190, 4}, {0x00D7, 1}};
  return r;
}

struct Atlas {
  float pixelHeight = 0;
  TexturePtr texture;
  std::map<int, stbtt_packedchar> glyphs;
  float ascent = 0, descent = 0;  // pixels; descent negative
};

struct FontState {
  std::vector<uint8_t> ttf;
  stbtt_fontinfo info{};
  bool ok = false;
  uint64_t key = 0;
  std::map<int, std::unique_ptr<Atlas>> atlases;  // by band height
  // Guards atlases and baking: text pictures are also drawn on the start-up worker thread. An
  // atlas is never changed once made, so what AtlasFor returns is read without it; nor is it held
  // while an atlas is baked, so a thread that needs another band does not wait for that one.
  std::mutex lock;
  std::condition_variable changed;
  std::set<int> baking;  // bands being baked now (by another thread, to those that find them here)
};

FontState& Font() {
  static FontState f;
  return f;
}

// Bands keep a handful of atlases and draw each size from one at least as large.
constexpr int kBands[] = {16, 24, 32, 48, 64, 96, 128};
int BandFor(float px) {
  for (int b : kBands)
    if (px <= b) return b;
  return 128;
}

std::unique_ptr<Atlas> Bake(const FontState& f, int band);

Atlas* AtlasFor(float px) {
  FontState& f = Font();
  if (!f.ok) return nullptr;
  const int band = BandFor(px);
  std::unique_lock<std::mutex> guard(f.lock);
  f.changed.wait(guard, [&] { return f.baking.count(band) == 0; });
  auto it = f.atlases.find(band);
  if (it != f.atlases.end()) return it->second.get();
  f.baking.insert(band);
  guard.unlock();
  std::unique_ptr<Atlas> atlas = Bake(f, band);
  guard.lock();
  f.baking.erase(band);
  f.changed.notify_all();
  if (!atlas) return nullptr;
  Atlas* raw = atlas.get();
  f.atlases[band] = std::move(atlas);
  return raw;
}

// Waits for the bakes under way (LoadFont and Reset change what they read).
void WaitForBakes(FontState& f, std::unique_lock<std::mutex>& guard) {
  f.changed.wait(guard, [&] { return f.baking.empty(); });
}

// The sheet of a band: the glyphs go in rows from the top left, as many to a row as its width
// holds. Its width is the first of 256, 512, ... 4096 whose square holds them all; its height is
// only the power of two that holds the rows they fill (at least one empty row below them, so a
// glyph's last row is sampled beside zeros as in the square). Where each glyph goes is found
// first without drawing any, so they are drawn once, into a sheet of that size: the same places
// and pixels as in the square, in a half or a quarter of its memory.
std::unique_ptr<Atlas> Bake(const FontState& f, int band) {
  auto atlas = std::make_unique<Atlas>();
  atlas->pixelHeight = static_cast<float>(band);
  std::vector<std::vector<stbtt_packedchar>> packed;
  std::vector<stbtt_pack_range> ranges;
  int glyphs = 0;
  for (auto [first, count] : Ranges()) {
    packed.emplace_back(count);
    stbtt_pack_range r{};
    r.font_size = static_cast<float>(band);
    r.first_unicode_codepoint_in_range = first;
    r.num_chars = count;
    r.chardata_for_range = packed.back().data();
    ranges.push_back(r);
    glyphs += count;
  }
  for (int size = 256; size <= 4096; size *= 2) {
    // The rows the glyphs fill on a square sheet of this width, or none when they do not fit.
    int bottom = 0;
    {
      stbtt_pack_context pc;
      if (!stbtt_PackBegin(&pc, nullptr, size, size, 0, 1, nullptr)) break;
      stbtt_PackSetOversampling(&pc, 1, 1);
      std::vector<stbrp_rect> rects(static_cast<size_t>(glyphs));
      const int n = stbtt_PackFontRangesGatherRects(&pc, &f.info, ranges.data(), static_cast<int>(ranges.size()), rects.data());
      stbtt_PackFontRangesPackRects(&pc, rects.data(), n);
      stbtt_PackEnd(&pc);
      for (int k = 0; k < n && bottom >= 0; ++k)
        bottom = rects[static_cast<size_t>(k)].was_packed ? std::max(bottom, rects[static_cast<size_t>(k)].y + rects[static_cast<size_t>(k)].h) : -1;
      if (bottom < 0) continue;  // too small: try a larger sheet
    }
    int rows = 1;
    while (rows < bottom + 2 && rows < size) rows *= 2;
    std::vector<uint8_t> alpha(static_cast<size_t>(size) * static_cast<size_t>(rows));
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, alpha.data(), size, rows, 0, 1, nullptr)) break;
    stbtt_PackSetOversampling(&pc, 1, 1);
    const int ok = stbtt_PackFontRanges(&pc, f.ttf.data(), 0, ranges.data(), static_cast<int>(ranges.size()));
    stbtt_PackEnd(&pc);
    if (!ok) continue;  // a glyph the font cannot give: as the square would, try a larger sheet
    // One channel: the glyphs are white, their coverage is the alpha.
    atlas->texture = MakeAlphaTexture(size, rows, "font" + std::to_string(band));
    atlas->texture->rgba = std::move(alpha);
    size_t k = 0;
    for (auto [first, count] : Ranges()) {
      for (int c = 0; c < count; ++c) atlas->glyphs[first + c] = packed[k][c];
      ++k;
    }
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&f.info, &asc, &desc, &gap);
    const float scale = stbtt_ScaleForPixelHeight(&f.info, static_cast<float>(band));
    atlas->ascent = asc * scale;
    atlas->descent = desc * scale;
    break;
  }
  if (!atlas->texture) return nullptr;
  return atlas;
}

// Next code point of UTF-8 text; malformed bytes read as U+FFFD.
int NextCodePoint(const std::string& s, size_t& i) {
  const auto c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  int cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

}  // namespace

bool LoadFont(std::vector<uint8_t> ttf) {
  FontState& f = Font();
  std::unique_lock<std::mutex> guard(f.lock);
  WaitForBakes(f, guard);
  f.atlases.clear();
  f.ttf = std::move(ttf);
  f.key = 1469598103934665603ull;  // FNV-1a
  for (uint8_t c : f.ttf) f.key = (f.key ^ c) * 1099511628211ull;
  f.ok = !f.ttf.empty() && stbtt_GetFontOffsetForIndex(f.ttf.data(), 0) >= 0 &&
         stbtt_InitFont(&f.info, f.ttf.data(), stbtt_GetFontOffsetForIndex(f.ttf.data(), 0)) != 0;
  return f.ok;
}

bool HasFont() { return Font().ok; }

uint64_t FontKey() { return Font().key; }

float LayoutLine(const std::string& utf8, float pixelHeight, std::vector<GlyphQuad>& out) {
  Atlas* a = AtlasFor(pixelHeight);
  if (!a) return 0;
  const float k = pixelHeight / a->pixelHeight;
  const float sheetW = static_cast<float>(a->texture->width), sheetH = static_cast<float>(a->texture->height);
  float x = 0;
  for (size_t i = 0; i < utf8.size();) {
    int cp = NextCodePoint(utf8, i);
    auto it = a->glyphs.find(cp);
    if (it == a->glyphs.end()) it = a->glyphs.find('?');
    if (it == a->glyphs.end()) continue;
    const stbtt_packedchar& g = it->second;
    if (g.x1 > g.x0)
      out.push_back({x + g.xoff * k, g.yoff * k, x + g.xoff2 * k, g.yoff2 * k, g.x0 / sheetW, g.y0 / sheetH,
                     g.x1 / sheetW, g.y1 / sheetH, a->texture});
    x += g.xadvance * k;
  }
  return x;
}

void BakeAtlases() {
  for (int b : kBands) AtlasFor(static_cast<float>(b));
}

void BakeAtlas(float pixelHeight) { AtlasFor(pixelHeight); }

std::vector<int> AtlasSizes() { return std::vector<int>(std::begin(kBands), std::end(kBands)); }

float MeasureLine(const std::string& utf8, float pixelHeight) {
  std::vector<GlyphQuad> q;
  return LayoutLine(utf8, pixelHeight, q);
}

void Draw(DrawList& list, const std::string& utf8, float x, float y, float pixelHeight, Align align, Color color,
          float angleDeg) {
  Atlas* a = AtlasFor(pixelHeight);
  if (!a || color.a <= 0) return;
  std::vector<std::string> lines;
  // Split at each '\n' as std::getline does: no line after a final '\n', none for "".
  for (size_t start = 0; start < utf8.size();) {
    const size_t end = std::min(utf8.find('\n', start), utf8.size());
    lines.push_back(utf8.substr(start, end - start));
    start = end + 1;
  }
  const float k = pixelHeight / a->pixelHeight;
  const float ascent = a->ascent * k, descent = a->descent * k;
  const float lineH = pixelHeight * 1.15f;
  const float total = lineH * (lines.size() - 1) + pixelHeight;
  const float rad = -angleDeg * kDegToRad, cs = std::cos(rad), sn = std::sin(rad);
  auto turn = [&](float px, float py) {
    const float dx = px - x, dy = py - y;
    return Vec2{x + dx * cs - dy * sn, y + dx * sn + dy * cs};
  };
  for (size_t li = 0; li < lines.size(); ++li) {
    std::vector<GlyphQuad> quads;
    const float w = LayoutLine(lines[li], pixelHeight, quads);
    float startX = x;
    if (align == Align::Center) startX = x - w / 2;
    if (align == Align::Right) startX = x - w;
    // Centre the block of lines on y; each line's ascent-to-descent box centred in its slot.
    const float top = y - total / 2 + lineH * li;
    const float baseline = top + (pixelHeight + ascent + descent) / 2;
    for (const GlyphQuad& g : quads) {
      const Vec2 c[4] = {turn(startX + g.x0, baseline + g.y0), turn(startX + g.x1, baseline + g.y0),
                         turn(startX + g.x1, baseline + g.y1), turn(startX + g.x0, baseline + g.y1)};
      const Vec2 uv[4] = {{g.s0, g.t0}, {g.s1, g.t0}, {g.s1, g.t1}, {g.s0, g.t1}};
      list.Quad(g.atlas, c, uv, color);
    }
  }
}

void Reset() {
  FontState& f = Font();
  std::unique_lock<std::mutex> guard(f.lock);
  WaitForBakes(f, guard);
  f.atlases.clear();
}

}  // namespace text
}  // namespace eng
