// The desktop program: a window through SDL2, or --headless for tests and screenshots.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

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

// With PLORVANE_FRAME_LOG set to a file, a line per frame for the benchmarks: the frame's
// number, when it ended and how long it took (milliseconds since main began), whether it
// presented a picture, and the scene.
class FrameLog {
 public:
  explicit FrameLog(std::chrono::steady_clock::time_point start) : start_(start) {
    if (const char* path = std::getenv("PLORVANE_FRAME_LOG")) file_ = std::fopen(path, "w");
  }
  ~FrameLog() {
    if (file_) std::fclose(file_);
  }
  void Begin() {
    if (file_) begun_ = std::chrono::steady_clock::now();
  }
  void End(int64_t n) {
    if (!file_) return;
    const auto now = std::chrono::steady_clock::now();
    const auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::fprintf(file_, "%lld %.3f %.3f %d %s\n", static_cast<long long>(n), ms(now - start_), ms(now - begun_),
                 app::Presented() ? 1 : 0, eng::E().scenes.ActiveName().c_str());
  }

 private:
  std::chrono::steady_clock::time_point start_, begun_;
  std::FILE* file_ = nullptr;
};

int main(int argc, char** argv) {
  FrameLog frameLog(std::chrono::steady_clock::now());
#if defined(__GLIBC__)
  // Pictures and sounds of megabytes are made and let go on the start-up threads. After the
  // first such buffer is freed glibc would raise its threshold for mapping large blocks and keep
  // the later ones in the threads' arenas, where memory freed stays with the process; a fixed
  // threshold gives each a mapping of its own, handed back when it is freed.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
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
  // A headless run comes out the same every time; a window never waits for work behind it.
  services.deterministic = options.headless;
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
    frameLog.Begin();
    if (!app::Frame(*host, dt)) break;
    frameLog.End(n);
    if (!options.headless) {
      // Nothing moves: sleep until input arrives (drawn at once) or the game has work due,
      // counted from the frame's start, as the next frame's time step is.
      const double idle = app::IdleFor();
      const double left = idle - std::chrono::duration<double>(std::chrono::steady_clock::now() - last).count();
      if (idle > 0 && left > 0 && host->WaitForEvent(left)) {
        next = std::chrono::steady_clock::now();
        continue;
      }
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
