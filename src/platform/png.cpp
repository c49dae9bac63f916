// PNG output through stb_image_write.
#include "platform/png.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_WINDOWS_UTF8
#ifdef __EMSCRIPTEN__
// The page has no file system of the C library's: the picture is made in memory and written
// through plat::files.
#define STBI_WRITE_NO_STDIO
#include "platform/files.h"
#endif
#include <stb_image_write.h>

namespace plat {

bool WritePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
  if (w <= 0 || h <= 0 || rgba.size() < static_cast<size_t>(w) * h * 4) return false;
#ifdef __EMSCRIPTEN__
  std::string png;
  auto append = [](void* to, void* data, int size) { static_cast<std::string*>(to)->append(static_cast<const char*>(data), static_cast<size_t>(size)); };
  if (!stbi_write_png_to_func(append, &png, w, h, 4, rgba.data(), w * 4)) return false;
  return files::WriteFileAtomicUnsynced(path, {png}, nullptr);
#else
  return stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4) != 0;
#endif
}

}  // namespace plat
