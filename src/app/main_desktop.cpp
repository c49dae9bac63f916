// The desktop program: a window through SDL2, or --headless for tests and screenshots.
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "app/app.h"
#include "engine/engine.h"
#include "platform/file_preferences.h"
#include "platform/curl/curl_http.h"
#include "platform/files.h"
#include "platform/headless/headless_host.h"
#include "platform/headless/headless_services.h"
#include "platform/png.h"
#include "platform/sdl/desktop_paths.h"
#include "platform/sdl/sdl_host.h"
#include "platform/sdl/sdl_services.h"

namespace {

int Fail(const std::string& line, bool usage) {
  std::fprintf(stderr, "plorvane: %s\n", line.c_str());
  if (usage) std::fprintf(stderr, "%s\n", app::Usage().c_str());
  return 2;
}

plat::HeadlessHost::Event::Kind ToHost(app::ScriptEvent::Kind k) {
  using K = plat::HeadlessHost::Event::Kind;
  switch (k) {
    case app::ScriptEvent::Kind::Down: return K::Down;
    case app::ScriptEvent::Kind::Move: return K::Move;
    case app::ScriptEvent::Kind::Up: return K::Up;
    case app::ScriptEvent::Kind::Back: return K::Back;
    case app::ScriptEvent::Kind::Pause: return K::Pause;
    case app::ScriptEvent::Kind::Resume: return K::Resume;
    case app::ScriptEvent::Kind::Text: return K::Text;
    case app::ScriptEvent::Kind::AdWatch: return K::AdWatch;
    case app::ScriptEvent::Kind::AdClose: return K::AdClose;
  }
  return K::Down;
}

// The device identifier, made once and kept in the given file.
std::string DeviceId(const std::string& path) {
  std::string id;
  // Never waits on a FIFO or a device in its place (such a file is not written over either).
  if (plat::files::ReadRegularFile(path, id, nullptr) == plat::files::ReadOutcome::Read && id.size() >= 16) return id;
  id = plat::sdl::MakeDeviceId();
  plat::files::WriteFileAtomic(path, id, nullptr);
  return id;
}

}  // namespace

int main(int argc, char** argv) {
  app::Options options;
  std::string error;
  if (!app::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) return Fail(error, true);

  std::vector<app::ScriptEvent> script;
  if (!options.scriptFile.empty()) {
    std::string text;
    if (!plat::files::ReadFile(options.scriptFile, text)) return Fail("cannot read the script " + options.scriptFile, false);
    if (!app::ParseScript(text, script, error)) return Fail(error, false);
  }

  if (!script.empty() && !options.headless) return Fail("--script needs --headless", true);

  // Folders: --data-dir holds everything of a run (settings, preferences, cache).
  plat::Services& services = plat::Current();
  std::string configDir;
  if (!options.dataDir.empty()) {
    services.dataDir = options.dataDir;
    services.cacheDir = options.dataDir + "/cache";
    configDir = options.dataDir;
  } else {
    services.dataDir = plat::sdl::DefaultDataDir();
    services.cacheDir = plat::sdl::DefaultCacheDir();
    configDir = plat::sdl::DefaultConfigDir();
  }
  if (!plat::files::MakeDirs(configDir)) return Fail("cannot create the folder " + configDir, false);
  services.cacheOutlivesRun = true;
  services.resourceDir = PLORVANE_RES_DIR;
  if (const char* res = std::getenv("PLORVANE_RESOURCES")) services.resourceDir = res;
  plat::FilePreferences preferences(configDir + "/preferences.txt");
  services.preferences = &preferences;
  services.deviceId = DeviceId(configDir + "/device-id");
  // Window and headless runs alike talk to the real leaderboard server; requests still in
  // flight when main returns are abandoned.
  plat::curl::CurlHttp http;
  if (!http.Ready()) plat::Log("http: libcurl could not be set up; leaderboard requests will fail");
  services.http = &http;
  if (!options.seed) options.seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());

  std::unique_ptr<plat::Host> host;
  plat::HeadlessHost* headless = nullptr;
  // A headless run opens no links and shares nothing: the requests go to its log.
  plat::ServiceRecorder recorder;
  if (options.headless) {
    auto h = std::make_unique<plat::HeadlessHost>(options.width ? options.width : 720, options.height ? options.height : 1280);
    std::vector<plat::HeadlessHost::Event> events;
    for (const auto& e : script) events.push_back({e.frame, ToHost(e.kind), e.x, e.y, e.text});
    h->Script(std::move(events));
    h->RecordSounds(eng::E().mixer);
    h->CaptureLog(services, true);
    recorder.Install(services, true);
    headless = h.get();
    host = std::move(h);
  } else {
    auto h = std::make_unique<plat::sdl::SdlHost>();
    if (!h->Open(options.width, options.height, "Plorvane")) return Fail(h->Error(), false);
    plat::sdl::InstallServices(services);
    host = std::move(h);
  }
  if (!app::Boot(options, *host, error)) return Fail(error, false);

  // Headless runs stop on their own: after --frames, or a second after the script's latest event.
  int64_t frames = options.frames;
  if (frames < 0 && options.headless) frames = app::HeadlessRunFrames(script);
  const auto period = std::chrono::microseconds(1000000 / 60);
  auto next = std::chrono::steady_clock::now();
  auto last = std::chrono::steady_clock::now();
  for (int64_t n = 0; frames < 0 || n < frames; ++n) {
    // Headless frames are exactly 1/60 s; a window steps by the time that really passed.
    float dt = 1.f / 60.f;
    if (!options.headless) {
      const auto now = std::chrono::steady_clock::now();
      if (n > 0) dt = app::ClampFrameTime(std::chrono::duration<double>(now - last).count());
      last = now;
    }
    if (!app::Frame(*host, dt)) break;
    if (!options.headless) {
      next += period;
      const auto now = std::chrono::steady_clock::now();
      if (next > now)
        std::this_thread::sleep_until(next);
      else if (now - next > period * 4)
        next = now;  // fell far behind (a stall): don't rush to catch up
    }
  }
  app::Shutdown();

  if (!options.screenshot.empty()) {
    if (headless) {
      if (!headless->SaveScreenshot(options.screenshot, &error)) return Fail(error, false);
    } else {
      std::vector<uint8_t> rgba;
      const eng::DrawList& list = eng::E().drawList;
      eng::Rasterize(list, rgba);
      if (!plat::WritePng(options.screenshot, list.width, list.height, rgba))
        return Fail("cannot write " + options.screenshot, false);
    }
  }
  return 0;
}
