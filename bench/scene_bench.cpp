// The cost of entering the play scene: building it (the frame that stalls when the player
// picks a mode), measured on the headless back end after a real start-up.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "app/app.h"
#include "engine/engine.h"
#include "platform/headless/headless_host.h"
#include "platform/platform.h"

namespace {

void BM_EnterPlayScene(benchmark::State& state) {
  char tmpl[] = "/tmp/plorvane-bench-XXXXXX";
  const char* dir = ::mkdtemp(tmpl);
  plat::Services& s = plat::Current();
  s = plat::Services();
  s.dataDir = dir ? dir : "/tmp";
  s.resourceDir = PLORVANE_RES_DIR;
  plat::HeadlessHost host(720, 1280);
  host.CaptureLog(s);
  app::Options o;
  o.headless = true;
  o.seed = 1;
  o.mode = 8;
  o.skipTutorials = true;
  std::string error;
  if (!app::Boot(o, host, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    eng::E().scenes.LoadNow("GamePlay");
    app::Frame(host);
  }
  app::Shutdown();
  eng::E().Reset();
}
BENCHMARK(BM_EnterPlayScene)->Unit(benchmark::kMillisecond);

}  // namespace
