// Draws the web app's home-screen icons at build time: the Classic 8X8 menu tile on the
// game's dark teal, inside the middle 80 % that a launcher's mask always keeps.
// usage: plorvane_icons OUT_DIR   (writes icon-192.png and icon-512.png)
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "content/hud_art.h"
#include "platform/png.h"

namespace {

bool WriteIcon(const std::string& path, int px) {
  const int tile = static_cast<int>(px * 0.78f);
  const eng::TexturePtr sign = content::hud_art::ModeIcon(8, tile);
  std::vector<uint8_t> rgba(static_cast<size_t>(px) * px * 4);
  const int off = (px - tile) / 2;
  for (int y = 0; y < px; ++y)
    for (int x = 0; x < px; ++x) {
      uint8_t* o = &rgba[(static_cast<size_t>(y) * px + x) * 4];
      // The backdrop's colours, top to bottom.
      const float t = static_cast<float>(y) / (px - 1);
      float c[3] = {0x24 + (0x0e - 0x24) * t, 0x44 + (0x1c - 0x44) * t, 0x5a + (0x29 - 0x5a) * t};
      const int sx = x - off, sy = y - off;
      if (sx >= 0 && sy >= 0 && sx < tile && sy < tile) {
        const uint8_t* s = sign->At(sx, sy);
        const float a = s[3] / 255.f;
        for (int k = 0; k < 3; ++k) c[k] = s[k] * a + c[k] * (1 - a);
      }
      for (int k = 0; k < 3; ++k) o[k] = static_cast<uint8_t>(std::clamp(c[k] + 0.5f, 0.f, 255.f));
      o[3] = 255;
    }
  return plat::WritePng(path, px, px, rgba);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: plorvane_icons OUT_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  for (int px : {192, 512}) {
    const std::string path = dir + "/icon-" + std::to_string(px) + ".png";
    if (!WriteIcon(path, px)) {
      std::fprintf(stderr, "plorvane_icons: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
