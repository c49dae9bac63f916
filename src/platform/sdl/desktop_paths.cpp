// XDG folder lookup and the random install identifier for the desktop build.
#include "platform/sdl/desktop_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace plat::sdl {

namespace {

constexpr const char* kAppFolder = "plorvane";

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string Home() {
  std::string home = Env("HOME");
  if (!home.empty()) return home;
  // Services started without a login environment still have a password-file entry.
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0]) return pw->pw_dir;
  return "/tmp";
}

// The XDG rule: a variable counts only when it holds an absolute path.
std::string XdgDir(const char* variable, const char* homeRelative) {
  std::string base = Env(variable);
  if (base.empty() || base[0] != '/') base = Home() + "/" + homeRelative;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/" + kAppFolder;
}

}  // namespace

std::string DefaultDataDir() { return XdgDir("XDG_DATA_HOME", ".local/share"); }
std::string DefaultCacheDir() { return XdgDir("XDG_CACHE_HOME", ".cache"); }
std::string DefaultConfigDir() { return XdgDir("XDG_CONFIG_HOME", ".config"); }

std::string MakeDeviceId() {
  uint8_t bytes[16] = {};
  size_t got = 0;
  if (FILE* f = std::fopen("/dev/urandom", "rb")) {
    got = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
  }
  if (got != sizeof bytes) {
    // No /dev/urandom (a locked-down sandbox): still unique enough to tell installs apart.
    std::random_device rd;
    std::seed_seq seq{rd(), rd(), rd(), rd(), static_cast<unsigned>(getpid()),
                      static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())};
    std::mt19937_64 gen(seq);
    for (auto& b : bytes) b = static_cast<uint8_t>(gen() >> 56);
  }
  static const char kHex[] = "0123456789abcdef";
  std::string id;
  id.reserve(32);
  for (uint8_t b : bytes) {
    id += kHex[b >> 4];
    id += kHex[b & 15];
  }
  return id;
}

}  // namespace plat::sdl
