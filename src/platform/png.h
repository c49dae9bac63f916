// Writing RGBA pictures as PNG files (screenshots).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// Writes w x h RGBA8 pixels (rows top to bottom) to path. False on failure.
bool WritePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba);

}  // namespace plat
