// The browser program: services, the WebGL host, the data folder read-in, then the frame loop.
#include <emscripten.h>
#include <emscripten/eventloop.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "app/app.h"
#include "board/data.h"
#include "content/kept.h"
#include "content/preload.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/web/web_adverts.h"
#include "platform/web/web_cache.h"
#include "platform/web/web_files.h"
#include "platform/web/web_host.h"
#include "platform/web/web_http.h"
#include "platform/web/web_services.h"
#include "platform/web/web_storage.h"

namespace {

plat::web::WebHost g_host;
plat::web::WebPreferences g_preferences;
plat::web::WebHttp g_http;
bool g_booted = false;

// Shows a line over the canvas (empty hides it): loading, or why the game cannot start.
EM_JS(void, plorvane_status, (const char* text), {
  var el = document.getElementById('status');
  if (!el) return;
  var t = UTF8ToString(text);
  el.textContent = t;
  el.style.display = t ? 'block' : 'none';
});

double g_lastFrame = 0;

// The start-up work runs in tasks of its own between the animation frames, each posted to a
// message channel of the page's when the last has ended, so that the browser runs its frames
// and the player's input between them; a frame holds none of it. (A timer's task would do
// too, but the browser holds back nested timers by 4 ms each.)
EM_JS(void, plorvane_post_work, (), {
  var w = Module.plorvaneWork;
  if (!w) {
    var channel = new MessageChannel();
    w = Module.plorvaneWork = { port: channel.port2, posted: false };
    channel.port1.onmessage = function() {
      w.posted = false;
      if (_plorvane_work()) { w.posted = true; w.port.postMessage(0); }
    };
  }
  if (w.posted) return;
  w.posted = true;
  w.port.postMessage(0);
});

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE int plorvane_work() { return content::preload::WorkAWhile() ? 1 : 0; }

namespace {

// A still game stops its animation frames until input arrives or its next timer is due.
bool g_sleeping = false;
long g_wakeTimer = 0;

void WakeUp() {
  if (!g_sleeping) return;
  g_sleeping = false;
  emscripten_clear_timeout(g_wakeTimer);
  emscripten_resume_main_loop();
}

void Frame();

// The sleep's time is up with nothing else having woken the game. Most such frames find it
// still and go back to sleep: they run right here, since asking for an animation frame costs
// the browser a whole rendering pass for nothing. A frame that finds something moving goes
// back to animation frames.
void TimeUp() {
  if (!g_sleeping) return;
  g_sleeping = false;
  Frame();
  if (!g_sleeping && g_booted) emscripten_resume_main_loop();
}

void Sleep(double seconds) {
  if (g_sleeping) emscripten_clear_timeout(g_wakeTimer);
  g_sleeping = true;
  emscripten_pause_main_loop();
  g_wakeTimer = emscripten_set_timeout([](void*) { TimeUp(); }, seconds * 1000.0, nullptr);
}

void Frame() {
  // Real time between animation frames: displays run at 60, 90 or 120 Hz, slow phones lower.
  const double now = emscripten_get_now() / 1000.0;
  const float dt = g_lastFrame > 0 ? app::ClampFrameTime(now - g_lastFrame) : 1.f / 60.f;
  g_lastFrame = now;
  if (app::Frame(g_host, dt)) {
    // Work the frame began (or left) goes on in tasks of its own.
    if (content::preload::WorkLeftInFrames()) plorvane_post_work();
    // Counted from the frame's start, as the next frame's time step is.
    if (const double idle = app::IdleFor(); idle > 0) Sleep(std::max(0.0, idle - (emscripten_get_now() / 1000.0 - now)));
    return;
  }
  // The app has already delivered its final pause.
  emscripten_cancel_main_loop();
  g_booted = false;
}

app::Options WebOptions() {
  app::Options options;
  options.dataDir = "/data";
  // ?seed=N replays a game, the same as the desktop's --seed.
  if (auto seed = plat::web::UrlParameter("seed")) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(seed->c_str(), &end, 10);
    if (!seed->empty() && end && *end == '\0' && errno == 0)
      options.seed = v;
    else
      plat::Log("ignoring ?seed=" + *seed + ": not a number");
  }
  // ?skip-tutorials=1 and ?mode=N, the same as the desktop's --skip-tutorials and --mode.
  if (auto skip = plat::web::UrlParameter("skip-tutorials")) options.skipTutorials = *skip != "0";
  if (auto mode = plat::web::UrlParameter("mode")) {
    const int m = std::atoi(mode->c_str());
    if (m >= 8 && m <= 13 && *mode == std::to_string(m))
      options.mode = m;
    else
      plat::Log("ignoring ?mode=" + *mode + ": not a mode from 8 to 13");
  }
  // ?leaderboard=URL: the leaderboard server's base address (the desktop's
  // PLORVANE_LEADERBOARD_URL); only an http or https address is taken.
  if (auto lb = plat::web::UrlParameter("leaderboard")) {
    if (lb->rfind("http://", 0) == 0 || lb->rfind("https://", 0) == 0)
      Data::SetDomain(*lb);
    else
      plat::Log("ignoring ?leaderboard=" + *lb + ": not an http or https address");
  }
  return options;
}

// Runs once the data folder holds what was saved before.
void Start() {
  std::string error;
  if (!app::Boot(WebOptions(), g_host, error)) {
    plat::Log("boot failed: " + error);
    plorvane_status(("Plorvane could not start: " + error).c_str());
    return;
  }
  g_booted = true;
  plorvane_status("");
  // The pause must reach the game while the page still runs: animation frames stop as soon
  // as it is hidden, so one frame is run right inside the browser's event.
  g_host.onHidden = [] {
    if (g_booted) Frame();
  };
  g_host.onEvent = [] {
    if (g_booted) WakeUp();
  };
  // Not simulating an endless loop: this runs inside a storage callback, not in main().
  emscripten_set_main_loop(Frame, 0, 0);
}

}  // namespace

namespace {
// What kept had made before the stored cache folder was in (the first frame's pictures, which
// do not wait for it).
content::kept::Tally g_beforeStored;
}  // namespace

// For browser tests: the pictures and clips the run read from the cache folder and those it
// made (and the pictures drawn before the stored ones were in), whether start-up work is left,
// the module's memory, and how the stored cache folder was read, as JSON; valid until the next
// call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* plorvane_cache_state() {
  static std::string text;
  const content::kept::Tally t = content::kept::Counts();
  text = "{\"drawnBeforeStored\":" + std::to_string(g_beforeStored.picturesDrawn) +
         ",\"picturesRead\":" + std::to_string(t.picturesRead) + ",\"picturesDrawn\":" + std::to_string(t.picturesDrawn) +
         ",\"clipsRead\":" + std::to_string(t.clipsRead) + ",\"clipsMade\":" + std::to_string(t.clipsMade) +
         ",\"workLeft\":" + (content::preload::WorkLeftInFrames() ? "true" : "false") +
         ",\"heapBytes\":" + std::to_string(__builtin_wasm_memory_size(0) * 65536) +
         ",\"stored\":" + plat::web::CacheStateJson() + "}";
  return text.c_str();
}

// The game's observable state as JSON for browser tests; valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* plorvane_state() {
  static std::string text;
  text = g_booted ? app::StateJson() : std::string("{\"booted\":false}");
  return text.c_str();
}

int main() {
  plat::Services& s = plat::Current();
  s.preferences = &g_preferences;
  s.http = &g_http;
  s.dataDir = "/data";
  s.cacheDir = "/tmp/cache";
  // Kept in the browser's storage, each file handed over when read (MountCacheDir).
  s.cacheOutlivesRun = true;
  s.cacheReadOnce = true;
  s.resourceDir = "/res";
  s.deterministic = false;  // the start-up work runs between the frames, as it goes
  content::preload::WorkBetweenFrames(true);
  s.log = plat::web::ConsoleLog;
  s.quit = [] {};  // a page is closed by its user, not by the game
  plat::web::InstallServices(s);
  // Interstitials and rewarded videos go through the page's advert placement when it has one.
  s.makeAdverts = [](eng::Object* owner) -> plat::Adverts* { return plat::web::WebAdverts::Create(owner); };
  // The page's files live in memory: the resources built into the program, the cache folder,
  // and the data folder, which MountDataDir reads in from the browser's storage.
  plat::web::AddResources(s.resourceDir);
  plat::files::MakeDirs(s.cacheDir);
  s.deviceId = plat::web::DeviceId();

  std::string error;
  if (!g_host.Open("#canvas", error)) {
    plat::Log(error);
    plorvane_status(("Plorvane needs WebGL: " + error).c_str());
    return 1;
  }
  // The first frame does not wait for the stored cache folder: the start-up work does, so that
  // it reads what the last run kept instead of making it again.
  content::preload::Hold(true);
  plat::web::MountCacheDir(s.cacheDir, [] {
    g_beforeStored = content::kept::Counts();
    content::preload::Hold(false);
    if (content::preload::WorkLeftInFrames()) plorvane_post_work();
  });
  plat::web::MountDataDir(s.dataDir, Start);
  return 0;
}
