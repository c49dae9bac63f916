// Text layout over fonts baked with stb_truetype from the TTF bytes the app provides.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render.h"
#include "engine/sprite.h"

namespace eng {

// One glyph quad in pixels relative to the line's start at the baseline, with its atlas.
struct GlyphQuad {
  float x0, y0, x1, y1;  // y grows down
  float s0, t0, s1, t1;
  TexturePtr atlas;
};

namespace text {
// Hands the engine its font (a TTF file's bytes). False when they are not a font.
bool LoadFont(std::vector<uint8_t> ttf);
bool HasFont();
// A hash of the loaded font's bytes: what a picture drawn with the font depends on.
uint64_t FontKey();
// Lays out one line of UTF-8 text at a pixel height; returns its advance width in pixels.
float LayoutLine(const std::string& utf8, float pixelHeight, std::vector<GlyphQuad>& out);
// Bakes the atlas of every size band now (each is otherwise baked when text of its size is
// first laid out): the start-up work calls it so that no frame of play waits for one.
void BakeAtlases();
// Bakes now the atlas that text of this pixel height is drawn from, if it is not baked yet.
void BakeAtlas(float pixelHeight);
// The pixel height of each atlas BakeAtlases bakes, smallest first (BakeAtlas of each bakes them
// one at a time).
std::vector<int> AtlasSizes();
// Width in pixels of a line at a pixel height.
float MeasureLine(const std::string& utf8, float pixelHeight);
// Appends text to a draw list: lines split at '\n', aligned about x, centred vertically on y.
void Draw(DrawList& list, const std::string& utf8, float x, float y, float pixelHeight, Align align, Color color,
          float angleDeg = 0);
void Reset();
}  // namespace text

}  // namespace eng
