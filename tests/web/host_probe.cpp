// A program of the web platform layer alone, for tests/web/host.mjs: it draws known colours,
// counts what the host reports, and keeps run counters in the data folder and preferences.
#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

#include "engine/audio.h"
#include "engine/input.h"
#include "engine/render.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/web/web_host.h"
#include "platform/web/web_storage.h"

namespace {

// Opens the page's canvas, draws a fixed pattern and adds up the input and pause events that the
// host reports. main connects the platform services, opens the host and mounts the data folder;
// the frame loop starts only in the mount's callback, so no looped frame runs before the files can
// be read. Each frame polls the host, updates the counters in g, rebuilds the draw list and feeds
// the audio. plorvane_state hands those counters to the page as JSON. Everything is global because
// callbacks go on using it after main has returned.
plat::web::WebHost g_host;
plat::web::WebPreferences g_preferences;
eng::Input g_input;
eng::Mixer g_mixer;
eng::DrawList g_list;
eng::TexturePtr g_nearest, g_smooth;

struct Counts {
  long frame = 0;
  int downs = 0, ups = 0, moves = 0, cancels = 0, backs = 0, backspaces = 0;
  // dataRuns stays at -1 until the data folder is mounted, so a reader can tell waiting from a
  // first run, which gives 1.
  int paused = 0, resumed = 0, hiddenFrames = 0, texturesMade = 0, dataRuns = -1;
  std::string typed;
  eng::Vec2 last;
} g;

// A 2x2 picture: red, green / blue, white.
eng::TexturePtr Checker(bool smooth) {
  auto t = eng::MakeTexture(2, 2, "checker");
  const uint8_t c[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
  // Row by row: i = 1 goes to (1, 0) and i = 2 to (0, 1).
  for (int i = 0; i < 4; ++i) std::copy(c[i], c[i] + 4, t->At(i % 2, i / 2));
  t->smooth = smooth;
  return t;
}

void Frame() {
  plat::HostEvents events;
  // The host's events must be in g_input before BeginFrame, and the counters are read after it.
  g_host.Poll(g_input, events);
  g_input.BeginFrame();
  g.paused += events.paused;
  g.resumed += events.resumed;
  g.backs += g_input.BackPressed();
  g.typed += g_input.TextTyped();
  g.backspaces += g_input.Backspaces();
  // Only the first touch is counted. Its last position stays in g after the finger is lifted.
  if (g_input.TouchCount()) {
    const eng::Touch& t = g_input.GetTouch(0);
    g.last = t.position;
    g.downs += t.phase == eng::TouchPhase::Began;
    g.moves += t.phase == eng::TouchPhase::Moved;
    g.ups += t.phase == eng::TouchPhase::Ended;
    g.cancels += t.phase == eng::TouchPhase::Canceled;
  }
  // Layout in buffer pixels; host.mjs samples these squares.
  g_list.Clear(g_host.Width(), g_host.Height(), eng::Color::Bytes(20, 30, 60));
  g_list.Rect(g_nearest, 0, 0, 300, 300, eng::Color::White());
  g_list.Rect(g_smooth, 300, 0, 300, 300, eng::Color::White());
  g_list.Rect(nullptr, 0, 300, 300, 300, eng::Color::Bytes(0, 0, 255));
  // Half-transparent red over the opaque blue just drawn, so this square depends on both the
  // drawing order and the blending.
  g_list.Rect(nullptr, 0, 300, 300, 300, eng::Color(1, 0, 0, 0.5f));
  g_list.Rect(g_nearest, 300, 300, 300, 300, eng::Color(1, 1, 0, 1));
  // A picture made and let go every fifth frame: the host's cache must not keep it.
  eng::TexturePtr passing;
  if (g.frame % 5 == 0) {
    // The pointer lives until the function returns, so the picture is still there when Present
    // draws it. Frames 0 and 5 make one each, so ten frames give two.
    passing = Checker(true);
    ++g.texturesMade;
    g_list.Rect(passing, 600, 0, 100, 100, eng::Color::White());
  }
  if (g_input.TouchCount()) g_list.Rect(nullptr, g.last.x - 60, g.last.y - 60, 120, 120, eng::Color::Bytes(255, 220, 0));
  g_host.Present(g_list);
  g_host.FeedAudio(g_mixer);
  ++g.frame;
}

}  // namespace

// The counters as JSON; valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* plorvane_state() {
  // Static, because the returned pointer has to outlive the call; the next call overwrites the
  // text.
  static std::string text;
  std::ostringstream o;
  o << "{\"frame\":" << g.frame << ",\"w\":" << g_host.Width() << ",\"h\":" << g_host.Height()
    << ",\"downs\":" << g.downs << ",\"ups\":" << g.ups << ",\"moves\":" << g.moves << ",\"cancels\":" << g.cancels
    << ",\"last\":[" << g.last.x << "," << g.last.y << "],\"backs\":" << g.backs << ",\"typed\":\"" << g.typed
    << "\",\"backspaces\":" << g.backspaces << ",\"paused\":" << g.paused << ",\"resumed\":" << g.resumed
    << ",\"hiddenFrames\":" << g.hiddenFrames << ",\"textures\":" << g_host.CachedTextures()
    << ",\"texturesMade\":" << g.texturesMade << ",\"dataRuns\":" << g.dataRuns
    << ",\"prefRuns\":\"" << g_preferences.GetString("runs", "none") << "\",\"device\":\"" << plat::Current().deviceId << "\"}";
  text = o.str();
  return text.c_str();
}

int main() {
  plat::Services& s = plat::Current();
  s.preferences = &g_preferences;
  s.deviceId = plat::web::DeviceId();
  // Set before the host is opened, so a failure to open can be logged.
  s.log = plat::web::ConsoleLog;
  std::string error;
  if (!g_host.Open("#canvas", error)) {
    plat::Log(error);
    return 1;
  }
  g_nearest = Checker(false);
  g_smooth = Checker(true);
  // A missing value counts as 0, so the first run stores 1 and the next stores 2.
  g_preferences.SetString("runs", std::to_string(std::stoi(g_preferences.GetString("runs", "0")) + 1));
  // Counts the host's call for a hidden page and runs a normal frame for it, so hidden frames are
  // part of the frame count too.
  g_host.onHidden = [] {
    ++g.hiddenFrames;
    Frame();
  };
  plat::web::MountDataDir("/data", [] {
    int n = 0;
    // A missing or unreadable file leaves n at 0, and the run is then stored as 1.
    if (std::string text; plat::files::ReadFile("/data/runs.txt", text)) n = std::atoi(text.c_str());
    plat::files::WriteFileAtomic("/data/runs.txt", std::to_string(n + 1), nullptr);
    g.dataRuns = n + 1;
    // A rate of 0 follows the browser's animation frames, and the last 0 makes the call return at
    // once instead of holding the caller.
    emscripten_set_main_loop(Frame, 0, 0);
  });
  return 0;
}
