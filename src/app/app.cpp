// Command line, start-up and the frame shared by every program.
#include "app/app.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>


#include "board/data.h"
#include "content/scenes.h"
#include "content/sounds.h"
#include "engine/engine.h"
#include "engine/text.h"
#include "engine/timer.h"
#include "engine/tween.h"
#include "platform/files.h"
#include "platform/json.h"
#include "services/ads_controller.h"
#include "services/settings_store.h"
#include "services/view_helpers.h"

namespace app {

namespace {

bool ParseInt64(const std::string& s, int64_t& out) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// --skip-tutorials stores every tutorial counter at its finished value, as a player who has
// been through them has it; --mode stores the mode as the menu would.
void ApplyStartOptions(const Options& options) {
  if (options.skipTutorials) {
    SettingsStore::SetInt(Data::KEY_HELP, 6);
    SettingsStore::SetInt(Data::KEY_HELP_TIME, 3);
    SettingsStore::SetInt(Data::KEY_HELP_BOMB, 2);
    SettingsStore::SetInt(Data::KEY_HELP_ROTATE, 6);
    SettingsStore::SetInt(Data::KEY_HELP_SUDOKU, 4);
  }
  // Without --mode the stored choice stands; a player who never chose one meets the menu.
  const int mode = options.mode;
  if (mode != 0) SettingsStore::SetInt(Data::KEY_ID_TYPE_GAME, mode);
  if (options.skipTutorials || mode != 0) SettingsStore::Flush();
}

bool g_quit = false;
bool g_paused = false;

}  // namespace

std::string Usage() {
  return "usage: plorvane [--headless] [--size WxH] [--frames N] [--seed S] [--data-dir DIR]\n"
         "                [--script FILE] [--screenshot FILE.png] [--mode 8..13] [--skip-tutorials]\n"
         "                [--fps]";
}

bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
  out = Options();
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i], value;
    bool inlineValue = false;
    if (auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      inlineValue = true;
    }
    auto take = [&](std::string& v) {
      if (inlineValue) {
        v = value;
        return true;
      }
      if (i + 1 >= args.size()) {
        error = name + " needs a value";
        return false;
      }
      v = args[++i];
      return true;
    };
    std::string v;
    if (name == "--headless" && !inlineValue) {
      out.headless = true;
    } else if (name == "--size") {
      if (!take(v)) return false;
      const auto x = v.find('x');
      int64_t w = 0, h = 0;
      if (x == std::string::npos || !ParseInt64(v.substr(0, x), w) || !ParseInt64(v.substr(x + 1), h) || w < 16 ||
          h < 16 || w > 8192 || h > 8192) {
        error = "--size wants WxH with each side from 16 to 8192, got '" + v + "'";
        return false;
      }
      out.width = static_cast<int>(w);
      out.height = static_cast<int>(h);
    } else if (name == "--frames") {
      if (!take(v)) return false;
      if (!ParseInt64(v, out.frames) || out.frames < 1) {
        error = "--frames wants a positive whole number, got '" + v + "'";
        return false;
      }
    } else if (name == "--seed") {
      if (!take(v)) return false;
      int64_t s = 0;
      if (!ParseInt64(v, s) || s < 0) {
        error = "--seed wants a whole number from 0, got '" + v + "'";
        return false;
      }
      out.seed = static_cast<uint64_t>(s);
    } else if (name == "--data-dir") {
      if (!take(v)) return false;
      if (v.empty()) {
        error = "--data-dir wants a folder";
        return false;
      }
      out.dataDir = v;
    } else if (name == "--script") {
      if (!take(v)) return false;
      out.scriptFile = v;
    } else if (name == "--screenshot") {
      if (!take(v)) return false;
      if (v.size() < 5 || v.substr(v.size() - 4) != ".png") {
        error = "--screenshot wants a file name ending in .png, got '" + v + "'";
        return false;
      }
      out.screenshot = v;
    } else if (name == "--mode") {
      if (!take(v)) return false;
      int64_t m = 0;
      if (!ParseInt64(v, m) || m < 8 || m > 13) {
        error = "--mode wants a mode from 8 to 13, got '" + v + "'";
        return false;
      }
      out.mode = static_cast<int>(m);
    } else if (name == "--skip-tutorials" && !inlineValue) {
      out.skipTutorials = true;
    } else if (name == "--fps" && !inlineValue) {
      out.fps = true;
    } else {
      error = "unknown option '" + args[i] + "'";
      return false;
    }
  }
  return true;
}

namespace {

// What the screen shows now: the last list presented, with the version of each texture it drew.
struct Shown {
  eng::DrawList list;
  std::vector<uint32_t> versions;
  bool valid = false;
};
Shown g_shown;
bool g_presented = false;
int g_unchanged = 0;  // frames in a row that presented nothing

bool SameAsShown(const eng::DrawList& list) {
  const eng::DrawList& s = g_shown.list;
  if (!g_shown.valid || s.width != list.width || s.height != list.height || !(s.clear == list.clear) ||
      s.vertices.size() != list.vertices.size() || s.batches.size() != list.batches.size())
    return false;
  for (size_t k = 0; k < list.batches.size(); ++k) {
    const eng::DrawBatch &a = s.batches[k], &b = list.batches[k];
    if (a.texture != b.texture || a.first != b.first || a.count != b.count) return false;
    if (b.texture && g_shown.versions[k] != b.texture->version) return false;
  }
  return list.vertices.empty() ||
         std::memcmp(s.vertices.data(), list.vertices.data(), list.vertices.size() * sizeof(eng::Vertex)) == 0;
}

void Show(plat::Host& host, const eng::DrawList& list) {
  // A frame that shows what the screen already shows is not drawn again: a still game costs
  // the drawing of nothing (the update of the game still runs every frame).
  if (SameAsShown(list) && !host.TakeRedraw()) return;
  host.Present(list);
  g_presented = true;
  g_shown.list = list;
  g_shown.versions.resize(list.batches.size());
  for (size_t k = 0; k < list.batches.size(); ++k)
    g_shown.versions[k] = list.batches[k].texture ? list.batches[k].texture->version : 0;
  g_shown.valid = true;
}

}  // namespace

void FitWindow(int width, int height, plat::Host::Insets insets) {
  eng::Engine& e = eng::E();
  eng::Camera& c = e.camera;
  // A portrait game: phones and tablets up to 3 : 4 lay it out on the whole screen; a wider
  // window (a desktop monitor, a phone held sideways) shows it as a centred 9 : 16 column, the
  // shape every screen of the game is laid out for.
  int screen = width;
  if (static_cast<int64_t>(width) * 4 > static_cast<int64_t>(height) * 3)
    screen = std::max(1, static_cast<int>(static_cast<int64_t>(height) * 9 / 16));
  c.windowWidth = width;
  c.windowHeight = height;
  c.screenWidth = screen;
  c.screenHeight = height;
  c.screenX = (width - screen) / 2;
  c.screenY = 0;
  e.input.SetOrigin({static_cast<float>(c.screenX), 0.f});
  // The safe area in the column's pixels, from its bottom-left; empty means all of it.
  if (insets.top > 0 || insets.right > 0 || insets.bottom > 0 || insets.left > 0) {
    const float x0 = std::max(insets.left, static_cast<float>(c.screenX)) - static_cast<float>(c.screenX);
    const float x1 = std::min(static_cast<float>(width) - insets.right, static_cast<float>(c.screenX + screen)) -
                     static_cast<float>(c.screenX);
    const float y0 = insets.bottom, y1 = static_cast<float>(height) - insets.top;
    c.safeArea = {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
  } else {
    c.safeArea = {};
  }
}

bool Boot(const Options& options, plat::Host& host, std::string& error) {
  // The start-up work of an earlier run in this process ends before anything is made anew.
  content::StopPreload();
  plat::Services& services = plat::Current();
  eng::Engine& e = eng::E();
  e.logSink = [](const std::string& line) { plat::Log(line); };
  if (options.seed) e.random.Seed(*options.seed);
  g_shown = Shown();  // a new host shows nothing yet
  g_unchanged = 0;
  FitWindow(host.Width(), host.Height(), host.SafeInsets());
  g_quit = false;
  g_paused = false;
  if (!services.quit) services.quit = [] { g_quit = true; };

  if (!plat::files::MakeDirs(services.dataDir)) {
    error = "cannot create the data folder " + services.dataDir;
    return false;
  }
  if (!services.cacheDir.empty()) plat::files::MakeDirs(services.cacheDir);
  SettingsStore::Configure(services.dataDir + "/settings.dat");
  ApplyStartOptions(options);

  std::string font;
  const std::string fontPath = services.resourceDir + "/Fonts/DejaVuSans-Bold.ttf";
  if (!plat::files::ReadFile(fontPath, font) || !eng::text::LoadFont(std::vector<uint8_t>(font.begin(), font.end()))) {
    error = "cannot load the font " + fontPath;
    return false;
  }
  content::RegisterScenes();
  // The sounds are made on a thread of their own while the loading screen is built and the
  // start-up work begins; its sound objects then take them (the first frame starts its music).
  content::StartSoundWork();
  content::InstallSoundFolder();
  // The pictures of the scenes after the loading screen are drawn while it is built and while it
  // runs (its first frame waits for the first few of them).
  content::StartPreload();
  e.scenes.LoadNow(content::kFirstScene);
  content::CreateSoundObjects();
  if (options.fps) HUDFPS::Create();
  return true;
}

float ClampFrameTime(double seconds) {
  if (!(seconds > 0)) return 1.f / 60.f;
  return static_cast<float>(std::min(seconds, 0.1));
}

bool Frame(plat::Host& host, float dt) {
  eng::Engine& e = eng::E();
  plat::HostEvents events;
  g_presented = false;
  // Pointer events arrive in window pixels, measured from the game's column as it is now.
  FitWindow(host.Width(), host.Height(), host.SafeInsets());
  host.Poll(e.input, events);
  if (events.paused && !g_paused) {
    g_paused = true;
    e.SetApplicationPaused(eng::Engine::PauseCause::Background, true);
  }
  if (events.resumed && g_paused) {
    g_paused = false;
    e.SetApplicationPaused(eng::Engine::PauseCause::Background, false);
  }
  if (events.quit) {
    Shutdown();
    return false;
  }
  if (events.advertWatch || events.advertClose) {
    plat::Adverts* adverts = AdsController::instance ? AdsController::instance->adverts : nullptr;
    if (!adverts)
      plat::Log("advert: no advert back end to " + std::string(events.advertWatch ? "watch" : "close"));
    else if (events.advertWatch)
      adverts->Watch();
    else
      adverts->CloseNow();
  }
  FitWindow(host.Width(), host.Height(), host.SafeInsets());
  // Replies that arrived since the last frame are handled in this one; nothing waits for them.
  if (plat::Http* http = plat::Current().http) http->Poll();
  e.Step(dt);
  Show(host, e.drawList);
  host.FeedAudio(e.mixer);
  g_unchanged = g_presented ? 0 : g_unchanged + 1;
  if (g_quit) {
    Shutdown();
    return false;
  }
  return true;
}

bool Presented() { return g_presented; }

double IdleFor() {
  // Still for a few frames in a row: something that moves by frame time alone (a skeleton's
  // ticks) shows itself within them.
  constexpr int kStillFrames = 12;
  // Game time follows real time in steps of at most a tenth of a second (ClampFrameTime).
  // Playing sound needs no wakes of its own: the live back ends write it further ahead than
  // this, and the device plays on while the loop sleeps.
  constexpr double kLongest = 0.1;
  eng::Engine& e = eng::E();
  if (g_unchanged < kStillFrames || eng::tween::Count() > 0 || e.input.PointerIsDown()) return 0;
  if (const plat::Http* http = plat::Current().http; http && http->InFlight() > 0) return 0;
  double wait = kLongest;
  const double due = eng::timer::NextDue(e.clock.timeScale);
  if (due >= 0) wait = std::min(wait, due);
  // A timer due in the next frame or so is met by the frame's usual pacing.
  return wait >= 1.0 / 60.0 ? wait : 0;
}

void Shutdown() {
  content::StopPreload();
  // Leaving is a pause the game never comes back from: it saves as a phone app would.
  if (!g_paused) {
    g_paused = true;
    eng::E().SetApplicationPaused(eng::Engine::PauseCause::Background, true);
  }
}

std::string StateJson() {
  plat::json::Value j;
  j["scene"] = eng::E().scenes.ActiveName();
  j["frame"] = eng::E().clock.frameCount;
  content::DescribeState(j);
  return j.Dump();
}

}  // namespace app
