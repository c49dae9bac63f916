// The longest frame of each flow of the game, from a real start-up on the headless back end
// (frames of 1/60 s, drawn in software): the loading screen into the play scene, the game-over
// panel, the game-over panel with a new best, and the continue offer. Each benchmark is one
// run of its flow; the figure is the counter longest_ms (the first frame of the run, the
// start-up's, is left out: bench/run measures it as a whole process). The run is a first start
// (an empty cache folder) that, like a window, never waits for the start-up work behind the
// loading screen; run each benchmark in a process of its own (bench/run does) for a fresh start.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app.h"
#include "board/cells.h"
#include "board/data.h"
#include "engine/engine.h"
#include "platform/headless/headless_host.h"
#include "platform/platform.h"
#include "play/manager.h"
#include "services/settings_store.h"

namespace {

enum class Flow { PlaySceneEntry, GameOver, NewBest, ContinueOffer };

struct Run {
  plat::HeadlessHost host{720, 1280};
  double longest = 0;  // ms
  int frames = 0;
  bool measuring = false;

  void Frames(int n) {
    for (int k = 0; k < n; ++k) {
      const auto t0 = std::chrono::steady_clock::now();
      app::Frame(host);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      if (measuring) {
        longest = std::max(longest, ms);
        ++frames;
      }
    }
  }
};

void FillBoard() {
  const int n = Data::MATRIX_N;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) Cells::instance->SetActiveCell(true, 0, CellStatus::VISIBLE, i, j);
}

void BM_LongestFrame(benchmark::State& state, Flow flow) {
  for (auto _ : state) {
    char tmpl[] = "/tmp/plorvane-bench-XXXXXX";
    const char* dir = ::mkdtemp(tmpl);
    plat::Services& s = plat::Current();
    s = plat::Services();
    s.dataDir = dir ? dir : "/tmp";
    s.cacheDir = s.dataDir + "/cache";
    s.cacheOutlivesRun = true;
    s.resourceDir = PLORVANE_RES_DIR;
    s.deterministic = false;
    Run run;
    run.host.CaptureLog(s);
    app::Options o;
    o.headless = true;
    o.seed = 1;
    o.mode = 8;
    o.skipTutorials = true;
    std::string error;
    if (!app::Boot(o, run.host, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    run.Frames(1);  // the start-up's frame
    run.measuring = flow == Flow::PlaySceneEntry;
    // Headless frames come as fast as they are made: the loading screen holds until the work
    // behind it is done (at most 20 s here).
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (eng::E().scenes.ActiveName() != "GamePlay" && std::chrono::steady_clock::now() < giveUp) run.Frames(1);
    run.Frames(120);  // the scene's entrance
    run.measuring = true;
    Manager* m = Manager::instance.get();
    if (!m) {
      state.SkipWithError("no play scene");
      return;
    }
    switch (flow) {
      case Flow::PlaySceneEntry:
        break;
      case Flow::GameOver:
      case Flow::NewBest: {
        const int best = 900, points = flow == Flow::NewBest ? 1200 : 350;
        SettingsStore::SetInt(Data::KEY_BEST_SCORE, best);
        m->bestScore = best;
        m->SetScore(points);
        FillBoard();
        Data::ALLOW_RATE = false;
        m->CheckAbilitiContinue();
        run.Frames(60 * 6);  // the end, the panel and its numbers, the cup and the flash
        break;
      }
      case Flow::ContinueOffer:
        m->score = 40;
        m->ShowSaveMe();
        run.Frames(60 * 3);
        break;
    }
    state.counters["longest_ms"] = run.longest;
    state.counters["frames"] = run.frames;
    app::Shutdown();
    eng::E().Reset();
  }
}
BENCHMARK_CAPTURE(BM_LongestFrame, PlaySceneEntry, Flow::PlaySceneEntry)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LongestFrame, GameOver, Flow::GameOver)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LongestFrame, NewBest, Flow::NewBest)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LongestFrame, ContinueOffer, Flow::ContinueOffer)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
