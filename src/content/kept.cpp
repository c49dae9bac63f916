// The kept pictures' files: a line "WIDTH HEIGHT SMOOTH CHECK BUILD", a line with the key, a line
// with the texture's name, then the RGBA pixels. The file name is a hash of the key; the key line
// tells two keys of the same hash apart. A kept clip's file: a line "clip16 SAMPLES CHECK BUILD",
// the key, the clip's name, then its 16-bit samples in this machine's byte order. (Files of the
// float clips of older builds began "clip": they no longer match and are made again.) CHECK is a
// hash of the pixels or samples, 16 hex digits: the files are written without waiting for the
// disk, so after a crash of the system one may be cut short or hold zeros where its data was
// lost; such a file fails its check (or its length) and is made again.
#include "content/kept.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/files.h"
#include "platform/platform.h"

namespace content::kept {

namespace {

// The build that drew the pictures: another build may draw them differently.
constexpr const char* kBuild = __DATE__ " " __TIME__;

// Counts(): the start-up worker thread counts too.
std::atomic<int> g_picturesRead{0}, g_picturesDrawn{0}, g_clipsRead{0}, g_clipsMade{0};

eng::TexturePtr Drawn(const std::function<eng::TexturePtr()>& draw) {
  eng::TexturePtr t = draw();
  if (t) ++g_picturesDrawn;
  return t;
}

eng::ClipPtr Made(const std::function<eng::ClipPtr()>& make) {
  eng::ClipPtr clip = make();
  if (clip) ++g_clipsMade;
  return clip;
}

// 16 hex digits, lower case.
std::string Hex(uint64_t v) {
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, v >>= 4) text[static_cast<size_t>(i)] = "0123456789abcdef"[v & 15];
  return text;
}

// Reads the decimal number at `at` in a head line and the one space after it, as Picture and
// Clip write them; false for anything else, or a number above limit.
bool Number(const std::string& text, size_t& at, uint64_t limit, uint64_t& out) {
  size_t i = at;
  uint64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + static_cast<uint64_t>(text[i] - '0');
    if (v > limit) return false;
  }
  if (i == at || i >= text.size() || text[i] != ' ') return false;
  out = v;
  at = i + 1;
  return true;
}

std::string FileName(const std::string& key, const char* suffix = ".picture") {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : key) h = (h ^ c) * 1099511628211ull;
  return Hex(h) + suffix;
}

// The check of a file's pixels or samples: 64-bit words through four multiply-xor lanes (fast
// enough to cost little beside the read itself), then the bytes left over and the length.
uint64_t Check(std::string_view bytes) {
  constexpr uint64_t kPrime = 0x100000001b3ull;
  uint64_t lane[4] = {0x9e3779b97f4a7c15ull, 0xc2b2ae3d27d4eb4full, 0x165667b19e3779f9ull, 0x27d4eb2f165667c5ull};
  const char* p = bytes.data();
  size_t left = bytes.size();
  for (; left >= 32; p += 32, left -= 32)
    for (int k = 0; k < 4; ++k) {
      uint64_t w;
      std::memcpy(&w, p + 8 * k, 8);
      lane[k] = ((lane[k] ^ w) * kPrime) ^ (lane[k] >> 29);
    }
  uint64_t h = 1469598103934665603ull ^ bytes.size();
  for (; left > 0; ++p, --left) h = (h ^ static_cast<unsigned char>(*p)) * kPrime;
  for (uint64_t l : lane) h = ((h ^ l) * kPrime) ^ (h >> 31);
  return h;
}


// The check and the build at the end of a head line ("CHECK BUILD").
bool CheckAndBuild(const std::string& rest, std::string_view payload) {
  return rest.size() == 17 + std::string_view(kBuild).size() && rest[16] == ' ' && rest.substr(17) == kBuild &&
         rest.compare(0, 16, Hex(Check(payload))) == 0;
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
  uint64_t w = 0, h = 0, smooth = 0;
  size_t used = 0;
  if (!Number(head, used, 8192, w) || !Number(head, used, 8192, h) || !Number(head, used, 1, smooth)) return nullptr;
  if (w == 0 || h == 0 || data.size() - at != w * h * 4) return nullptr;
  if (!CheckAndBuild(head.substr(used), std::string_view(data).substr(at))) return nullptr;
  auto t = eng::MakeTexture(static_cast<int>(w), static_cast<int>(h), name);
  t->rgba.assign(data.begin() + static_cast<std::ptrdiff_t>(at), data.end());
  t->smooth = smooth != 0;
  return t;
}

}  // namespace

eng::TexturePtr Picture(const std::string& key, const std::function<eng::TexturePtr()>& draw, const std::string& file) {
  const plat::Services& services = plat::Current();
  // A cache kept in memory would hold each picture twice for nothing.
  if (services.cacheDir.empty() || !services.cacheOutlivesRun || key.find('\n') != std::string::npos) return Drawn(draw);
  const std::string path = services.cacheDir + "/" + (file.empty() ? FileName(key) : file + ".picture");
  std::string data;
  if (plat::files::ReadRegularFile(path, data, nullptr) == plat::files::ReadOutcome::Read)
    if (eng::TexturePtr t = Read(data, key)) {
      ++g_picturesRead;
      return t;
    }
  eng::TexturePtr t = Drawn(draw);
  if (!t || t->channels != 4 || t->name.find('\n') != std::string::npos) return t;
  const std::string_view pixels(reinterpret_cast<const char*>(t->rgba.data()), t->rgba.size());
  const std::string head = std::to_string(t->width) + " " + std::to_string(t->height) + " " + (t->smooth ? "1" : "0") +
                           " " + Hex(Check(pixels)) + " " + kBuild + "\n" + key + "\n" + t->name + "\n";
  // The pixels are written from the picture itself (a copy would hold them twice). Not kept on
  // failure: the next start draws it again.
  plat::files::WriteFileAtomicUnsynced(path, {head, pixels}, nullptr);
  return t;
}

eng::ClipPtr Clip(const std::string& key, const std::function<eng::ClipPtr()>& make) {
  const plat::Services& services = plat::Current();
  if (services.cacheDir.empty() || !services.cacheOutlivesRun || key.find('\n') != std::string::npos) return Made(make);
  const std::string path = services.cacheDir + "/" + FileName(key, ".clip");
  std::string data;
  if (plat::files::ReadRegularFile(path, data, nullptr) == plat::files::ReadOutcome::Read) {
    size_t at = 0;
    std::string head, keyLine, name;
    uint64_t count = 0;
    size_t used = 7;  // after "clip16 "
    using Sample = decltype(eng::AudioClip::samples)::value_type;
    if (Line(data, at, head, 128) && Line(data, at, keyLine, key.size()) && keyLine == key && Line(data, at, name, 256) &&
        head.compare(0, 7, "clip16 ") == 0 && Number(head, used, uint64_t{1} << 40, count) && count % 2 == 0 &&
        data.size() - at == count * sizeof(Sample) &&
        CheckAndBuild(head.substr(used), std::string_view(data).substr(at))) {
      auto clip = std::make_shared<eng::AudioClip>();
      clip->name = name;
      clip->samples.resize(count);
      std::memcpy(clip->samples.data(), data.data() + at, count * sizeof(Sample));
      ++g_clipsRead;
      return clip;
    }
  }
  eng::ClipPtr clip = Made(make);
  if (!clip || clip->name.find('\n') != std::string::npos) return clip;
  // Written from the clip's own samples, as pictures are.
  const std::string_view samples(reinterpret_cast<const char*>(clip->samples.data()),
                                 clip->samples.size() * sizeof(clip->samples[0]));
  const std::string head = "clip16 " + std::to_string(clip->samples.size()) + " " + Hex(Check(samples)) + " " + kBuild +
                           "\n" + key + "\n" + clip->name + "\n";
  plat::files::WriteFileAtomicUnsynced(path, {head, samples}, nullptr);
  return clip;
}

Tally Counts() { return {g_picturesRead, g_picturesDrawn, g_clipsRead, g_clipsMade}; }

}  // namespace content::kept
