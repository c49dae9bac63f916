// The scenario harness: the real application booted on the headless back end, driven by
// touches aimed at tray slots and board cells, on the stepped clock.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/app.h"
#include "board/cells.h"
#include "board/data.h"
#include "engine/engine.h"
#include "play/block.h"
#include "play/manager.h"
#include "platform/file_preferences.h"
#include "platform/files.h"
#include "platform/headless/headless_host.h"
#include "services/settings_store.h"
#include "services/sound_manager.h"
#include "support/sound_calls.h"

namespace scenario {

// One run of the game in a fresh data folder (or a given one, to play "the next start").
class Game {
 public:
  explicit Game(std::string dataDir = "") : dir(dataDir.empty() ? MakeTemp() : std::move(dataDir)) {}
  ~Game() { Stop(); }

  // Boots the app (mode 8..13, tutorials stored as finished unless told otherwise).
  bool Boot(int mode = 8, uint64_t seed = 1, bool skipTutorials = true) {
    eng::E().Reset();
    Data::ResetAll();
    SettingsStore::Reset();
    SoundCalls::Reset();
    prefs = std::make_unique<plat::FilePreferences>(dir + "/preferences.txt");
    plat::Services& s = plat::Current();
    s = plat::Services();
    s.preferences = prefs.get();
    s.dataDir = dir;
    s.cacheDir = dir + "/cache";
    s.cacheOutlivesRun = cacheOutlivesRun;
    s.cacheReadOnce = cacheReadOnce;
    s.resourceDir = PLORVANE_RES_DIR;
    // The advert back end's mode (PLORVANE_ADS): none unless a test asks for adverts.
    setenv("PLORVANE_ADS", adverts.c_str(), 1);
    setenv("PLORVANE_ADS_SEED", std::to_string(advertSeed).c_str(), 1);
    host = std::make_unique<plat::HeadlessHost>(720, 1280);
    host->SetSafeInsets(insets);
    host->CaptureLog(s);
    app::Options o;
    o.headless = true;
    o.seed = seed;
    o.mode = mode;
    o.skipTutorials = skipTutorials;
    std::string error;
    if (!app::Boot(o, *host, error)) {
      ADD_FAILURE() << error;
      return false;
    }
    booted = true;
    return true;
  }

  // Boots and waits until the content is dealt (the cells and the tray exist).
  bool Start(int mode = 8, uint64_t seed = 1) {
    if (!Boot(mode, seed)) return false;
    // The loading screen hands over to the play scene after about 2 s.
    for (int k = 0; k < 600 && eng::E().scenes.ActiveName() != "GamePlay"; ++k) Frames(1);
    Seconds(2.0f);
    return Manager::instance && Cells::instance && !Cells::instance->cells.empty();
  }

  void Frames(int n) {
    for (int k = 0; k < n; ++k) app::Frame(*host);
  }
  void Seconds(float s) { Frames(static_cast<int>(s * 60 + 0.5f)); }
  // Steps frames in real time (for work in another process, such as a server) until pred
  // holds or seconds of wall time pass; true when it held.
  bool FramesUntil(const std::function<bool()>& pred, double seconds = 10) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!pred()) {
      if (std::chrono::steady_clock::now() > until) return false;
      Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  // The application goes to the background and comes back (or stays away).
  void Pause() { Event(plat::HeadlessHost::Event::Kind::Pause, 0, 0); }
  void Resume() { Event(plat::HeadlessHost::Event::Kind::Resume, 0, 0); }
  void Back() { Event(plat::HeadlessHost::Event::Kind::Back, 0, 0); }
  // The scripted "ad watch" and "ad close": the advert on screen plays to its end, or closes.
  void AdWatch() { Event(plat::HeadlessHost::Event::Kind::AdWatch, 0, 0); }
  void AdClose() { Event(plat::HeadlessHost::Event::Kind::AdClose, 0, 0); }

  // Ends the run as closing the window does (the game gets its pause first).
  void Stop() {
    if (!booted) return;
    app::Shutdown();
    eng::E().Reset();
    booted = false;
  }

  // World point to screen pixel at 720x1280: (360 + 100x, 640 - 100y).
  static eng::Vec2 Screen(eng::Vec3 w) { return eng::E().camera.WorldToScreenPoint(w); }

  Block* Piece(int slot) const {
    if (!Manager::instance) return nullptr;
    for (auto& b : Manager::instance->blocks)
      if (b && b->idPosInBot == slot) return b.get();
    return nullptr;
  }

  // The finger point at which the held piece's anchor square lies over cell (i, j).
  static eng::Vec2 FingerFor(const Block& b, int i, int j) {
    const eng::Vec3 l = b.trans[0]->localPosition;
    // A turned piece carries its anchor square round with it.
    const float a = b.zRotation * 3.14159265f / 180.f, c = std::cos(a), s = std::sin(a);
    const eng::Vec3 local{l.x * c - l.y * s, l.x * s + l.y * c, 0};
    const eng::Vec3 cell = Data::MatrixToPos(i, j);
    return Screen({cell.x - local.x * Data::SCALE_MOVE, cell.y - local.y * Data::SCALE_MOVE - Block::LIFT, 0});
  }

  // Drags the piece in tray slot to put its anchor on cell (i, j), and lets the drop play.
  void Drag(int slot, int i, int j, float settle = 1.0f) {
    Block* b = Piece(slot);
    ASSERT_NE(b, nullptr) << "no piece in slot " << slot;
    const eng::Vec2 from = Screen(b->trans[0]->Position());
    const eng::Vec2 to = FingerFor(*b, i, j);
    DragPath(from, to, settle);
  }

  // A finger down at from, moved in steps to to, held, lifted.
  void DragPath(eng::Vec2 from, eng::Vec2 to, float settle = 1.0f) {
    Event(plat::HeadlessHost::Event::Kind::Down, from.x, from.y);
    Frames(10);  // the pick-up tween (0.1 s) completes
    for (int k = 1; k <= 8; ++k) {
      const float t = k / 8.f;
      Event(plat::HeadlessHost::Event::Kind::Move, from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
    }
    Frames(2);
    Event(plat::HeadlessHost::Event::Kind::Up, to.x, to.y);
    Seconds(settle);
  }

  void Tap(eng::Vec2 p) {
    Down(p);
    Up(p);
  }
  // One phase of a touch at screen pixel p, each in a frame of its own.
  void Down(eng::Vec2 p) { Event(plat::HeadlessHost::Event::Kind::Down, p.x, p.y); }
  void Move(eng::Vec2 p) { Event(plat::HeadlessHost::Event::Kind::Move, p.x, p.y); }
  void Up(eng::Vec2 p) { Event(plat::HeadlessHost::Event::Kind::Up, p.x, p.y); }

  // Fills board cells directly (a board prepared for a test), by rows of '#' and '.', top row first.
  static void SetBoard(const std::vector<std::string>& rows) {
    const int n = Data::MATRIX_N;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
      const int i = n - 1 - r;
      for (int j = 0; j < n && j < static_cast<int>(rows[r].size()); ++j)
        Cells::instance->SetActiveCell(rows[r][j] == '#', 0, rows[r][j] == '#' ? CellStatus::VISIBLE : CellStatus::IN_VISIBLE,
                                       i, j);
    }
  }
  static int Filled() {
    int k = 0;
    for (int i = 0; i < Data::MATRIX_N; ++i)
      for (int j = 0; j < Data::MATRIX_N; ++j) k += Cells::instance->IsActiveCell(i, j);
    return k;
  }

  // With PLORVANE_SHOTS set, saves the current frame there as name.png, to be looked at.
  void Shot(const std::string& name) const {
    const char* shots = std::getenv("PLORVANE_SHOTS");
    if (!shots || !*shots) return;
    std::string error;
    EXPECT_TRUE(host->SaveScreenshot(std::string(shots) + "/" + name + ".png", &error)) << error;
  }

  std::string SettingsText() const {
    std::string t;
    plat::files::ReadFile(dir + "/settings.dat", t);
    return t;
  }

  std::string dir;
  // The advert back end of the run: none (no advert ever loads), house or flaky.
  std::string adverts = "none";
  uint32_t advertSeed = 1;
  // Whether the cache folder lasts from one start to the next (as the desktop's does).
  bool cacheOutlivesRun = false;
  // Whether each file of that folder is read back at most once a run (as the browser's are).
  bool cacheReadOnce = false;
  // The screen's covered edges (a notched phone), applied when the game boots.
  plat::Host::Insets insets;
  std::unique_ptr<plat::FilePreferences> prefs;
  std::unique_ptr<plat::HeadlessHost> host;
  bool booted = false;

 private:
  // An event at the next polled frame; each event takes a frame of its own.
  void Event(plat::HeadlessHost::Event::Kind kind, float x, float y) {
    host->Script({{host->Frame() + 1, kind, x, y}});
    Frames(1);
  }
  static std::string MakeTemp() {
    char tmpl[] = "/tmp/plorvane-game-XXXXXX";
    const char* d = mkdtemp(tmpl);
    return d ? d : "/tmp";
  }
};

// Writes settings into a data folder before the app starts, as an earlier run left them.
inline void StoreSettings(const std::string& dir, const std::function<void()>& write) {
  SettingsStore::Reset();
  SettingsStore::Configure(dir + "/settings.dat");
  write();
  SettingsStore::Flush();
  SettingsStore::Reset();
}

}  // namespace scenario
