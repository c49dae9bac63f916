// Textures and the per-frame draw list handed to a back end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"

namespace eng {

// An RGBA8 picture (straight alpha, rows top to bottom). A back end uploads it once per version.
// A picture of one channel (a font atlas) holds only the alpha of white pixels: a quarter of
// the memory, drawn exactly as the RGBA picture (255, 255, 255, alpha) would be.
struct Texture {
  Texture(int w, int h, int channels = 4);
  const uint64_t id;      // unique in the run
  const int width, height;
  const int channels;     // 4: RGBA; 1: alpha of white
  std::vector<uint8_t> rgba;  // width * height * channels bytes
  uint32_t version = 1;   // bump after editing rgba
  bool smooth = true;     // bilinear sampling
  std::string name;
  // Pixel (x, y) from the top-left (its channels bytes).
  uint8_t* At(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * channels]; }
  // The pixels as RGBA (a copy made for a back end's upload when the picture has one channel).
  std::vector<uint8_t> ToRgba() const;
};
using TexturePtr = std::shared_ptr<Texture>;
TexturePtr MakeTexture(int w, int h, const std::string& name = "");
// A picture of one channel: the alpha of white pixels.
TexturePtr MakeAlphaTexture(int w, int h, const std::string& name = "");
// The 1x1 white picture used for plain coloured quads.
const TexturePtr& WhiteTexture();

// One vertex in screen pixels (origin top-left), texture coordinates 0..1 and a tint.
struct Vertex {
  float x, y;
  float u, v;
  uint8_t r, g, b, a;
};

// A run of triangles (three vertices each) drawn with one texture.
struct DrawBatch {
  TexturePtr texture;
  uint32_t first = 0;  // first vertex
  uint32_t count = 0;  // vertex count, a multiple of 3
};

// Everything to draw this frame, in order, over a clear colour. Blending is straight alpha.
struct DrawList {
  int width = 0, height = 0;
  Color clear = Color::Bytes(0, 0, 0);
  std::vector<Vertex> vertices;
  std::vector<DrawBatch> batches;

  void Clear(int w, int h, Color c);
  // A quad from four corners (screen px) in order top-left, top-right, bottom-right, bottom-left.
  void Quad(const TexturePtr& tex, const Vec2 corners[4], const Vec2 uv[4], Color tint);
  // An axis-aligned quad with the whole texture.
  void Rect(const TexturePtr& tex, float x, float y, float w, float h, Color tint);
};

// Draws a draw list into an RGBA8 buffer of its size (software, deterministic).
void Rasterize(const DrawList& list, std::vector<uint8_t>& rgba);
// The same pixels as Rasterize, made faster for a list of masks (text): every texture of one
// channel and smooth, over a transparent clear. The buffer is finished one row at a time, each
// row taking every triangle that crosses it in the list's order, with the one-channel sampling
// and the blend done as Rasterize does them to the bit. Any other list is handed to Rasterize.
void RasterizeMasks(const DrawList& list, std::vector<uint8_t>& rgba);
// RasterizeMasks a band of rows at a time, for work that must not run long in one go. Made from
// a list (kept with it), Draw fills the buffer's rows from y0 up to (not including) y1, first
// sizing the buffer to the list and clearing it when it is not of that size. Rows drawn in bands
// of any size and order hold the bytes RasterizeMasks gives. A list that is not all masks is
// rasterised whole for each band, its band's rows taken.
class MaskRows {
 public:
  explicit MaskRows(DrawList list);
  ~MaskRows();
  MaskRows(const MaskRows&) = delete;
  MaskRows& operator=(const MaskRows&) = delete;
  int Width() const;
  int Height() const;
  void Draw(std::vector<uint8_t>& rgba, int y0, int y1) const;

 private:
  struct Triangles;
  DrawList list_;
  bool masks_ = false;
  std::unique_ptr<Triangles> tris_;
};

}  // namespace eng
