// The kept pictures' files: a line "WIDTH HEIGHT SMOOTH BUILD", a line with the key, a line with
// the texture's name, then the RGBA pixels. The file name is a hash of the key; the key line
// tells two keys of the same hash apart. A kept clip's file: a line "clip16 SAMPLES BUILD", the
// key, the clip's name, then its 16-bit samples in this machine's byte order. (Files of the
// float clips of older builds began "clip": they no longer match and are made again.)
#include "content/kept.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/files.h"
#include "platform/platform.h"

namespace content::kept {

namespace {

// The build that drew the pictures: another build may draw them differently.
constexpr const char* kBuild = __DATE__ " " __TIME__;

std::string FileName(const std::string& key, const char* suffix = ".picture") {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : key) h = (h ^ c) * 1099511628211ull;
  char name[32];
  std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(h));
  return std::string(name) + suffix;
}

// Reads the next line of data from at; false when there is none within limit bytes.
bool Line(const std::string& data, size_t& at, std::string& out, size_t limit) {
  const size_t eol = data.find('\n', at);
  if (eol == std::string::npos || eol - at > limit) return false;
  out = data.substr(at, eol - at);
  at = eol + 1;
  return true;
}

eng::TexturePtr Read(const std::string& data, const std::string& key) {
  size_t at = 0;
  std::string head, keyLine, name;
  if (!Line(data, at, head, 128) || !Line(data, at, keyLine, key.size()) || keyLine != key || !Line(data, at, name, 256))
    return nullptr;
  int w = 0, h = 0, smooth = 0, used = 0;
  if (std::sscanf(head.c_str(), "%d %d %d %n", &w, &h, &smooth, &used) != 3 || used <= 0 || head.substr(used) != kBuild)
    return nullptr;
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192 || data.size() - at != static_cast<size_t>(w) * static_cast<size_t>(h) * 4)
    return nullptr;
  auto t = eng::MakeTexture(w, h, name);
  t->rgba.assign(data.begin() + static_cast<std::ptrdiff_t>(at), data.end());
  t->smooth = smooth != 0;
  return t;
}

}  // namespace

eng::TexturePtr Picture(const std::string& key, const std::function<eng::TexturePtr()>& draw, const std::string& file) {
  const plat::Services& services = plat::Current();
  // A cache kept in memory would hold each picture twice for nothing.
  if (services.cacheDir.empty() || !services.cacheOutlivesRun || key.find('\n') != std::string::npos) return draw();
  const std::string path = services.cacheDir + "/" + (file.empty() ? FileName(key) : file + ".picture");
  std::string data;
  if (plat::files::ReadRegularFile(path, data, nullptr) == plat::files::ReadOutcome::Read)
    if (eng::TexturePtr t = Read(data, key)) return t;
  eng::TexturePtr t = draw();
  if (!t || t->channels != 4 || t->name.find('\n') != std::string::npos) return t;
  const std::string head = std::to_string(t->width) + " " + std::to_string(t->height) + " " + (t->smooth ? "1" : "0") +
                           " " + kBuild + "\n" + key + "\n" + t->name + "\n";
  // The pixels are written from the picture itself (a copy would hold them twice). Not kept on
  // failure: the next start draws it again.
  plat::files::WriteFileAtomic(
      path, {head, std::string_view(reinterpret_cast<const char*>(t->rgba.data()), t->rgba.size())}, nullptr);
  return t;
}

eng::ClipPtr Clip(const std::string& key, const std::function<eng::ClipPtr()>& make) {
  const plat::Services& services = plat::Current();
  if (services.cacheDir.empty() || !services.cacheOutlivesRun || key.find('\n') != std::string::npos) return make();
  const std::string path = services.cacheDir + "/" + FileName(key, ".clip");
  std::string data;
  if (plat::files::ReadRegularFile(path, data, nullptr) == plat::files::ReadOutcome::Read) {
    size_t at = 0;
    std::string head, keyLine, name;
    unsigned long long count = 0;
    int used = 0;
    using Sample = decltype(eng::AudioClip::samples)::value_type;
    if (Line(data, at, head, 128) && Line(data, at, keyLine, key.size()) && keyLine == key && Line(data, at, name, 256) &&
        std::sscanf(head.c_str(), "clip16 %llu %n", &count, &used) == 1 && used > 0 && head.substr(used) == kBuild &&
        count % 2 == 0 && data.size() - at == count * sizeof(Sample)) {
      auto clip = std::make_shared<eng::AudioClip>();
      clip->name = name;
      clip->samples.resize(count);
      std::memcpy(clip->samples.data(), data.data() + at, count * sizeof(Sample));
      return clip;
    }
  }
  eng::ClipPtr clip = make();
  if (!clip || clip->name.find('\n') != std::string::npos) return clip;
  const std::string head =
      "clip16 " + std::to_string(clip->samples.size()) + " " + kBuild + "\n" + key + "\n" + clip->name + "\n";
  // Written from the clip's own samples, as pictures are.
  const std::string_view samples(reinterpret_cast<const char*>(clip->samples.data()),
                                 clip->samples.size() * sizeof(clip->samples[0]));
  plat::files::WriteFileAtomic(path, {head, samples}, nullptr);
  return clip;
}

}  // namespace content::kept
