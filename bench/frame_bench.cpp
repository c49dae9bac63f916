// Costs of a frame: building the draw list, drawing it in software, and the board art.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/art.h"
#include "engine/engine.h"
#include "engine/sprite.h"
#include "engine/text.h"
#include "platform/files.h"

namespace {

// A board's worth of sprites: 10 x 10 cells, a backdrop and a board picture.
void FillScene() {
  eng::E().Reset();
  eng::E().camera.screenWidth = 720;
  eng::E().camera.screenHeight = 1280;
  auto face = content::art::BlockFace();
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j) {
      eng::Object* o = eng::CreateObject("Cell");
      o->localPosition = {-2.96f + 0.66f * j, -1.772f + 0.66f * i, 0};
      auto* s = o->AddComponent<eng::Sprite>();
      s->picture = face;
      s->size = {0.64f, 0.64f};
    }
}

void BM_BuildDrawList(benchmark::State& state) {
  FillScene();
  for (auto _ : state) {
    eng::E().BuildDrawList();
    benchmark::DoNotOptimize(eng::E().drawList.vertices.data());
  }
  eng::E().Reset();
}
BENCHMARK(BM_BuildDrawList);

void BM_RasterizeFrame(benchmark::State& state) {
  FillScene();
  eng::E().BuildDrawList();
  std::vector<uint8_t> rgba;
  for (auto _ : state) {
    eng::Rasterize(eng::E().drawList, rgba);
    benchmark::DoNotOptimize(rgba.data());
  }
  eng::E().Reset();
}
BENCHMARK(BM_RasterizeFrame)->Unit(benchmark::kMillisecond);

void BM_BoardArt(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(content::art::Board(8, 0.83f, 0.2f, 150).get());
}
BENCHMARK(BM_BoardArt)->Unit(benchmark::kMillisecond);

// One outlined text picture as the game draws it ("No More Moves!" at 96 px): the text sixteen
// times around its place and once on top, drawn in rows.
bool LoadGameFont() {
  std::string ttf;
  return plat::files::ReadFile(std::string(PLORVANE_RES_DIR) + "/Fonts/DejaVuSans-Bold.ttf", ttf) &&
         eng::text::LoadFont(std::vector<uint8_t>(ttf.begin(), ttf.end()));
}

void BM_TextPicture(benchmark::State& state) {
  if (!LoadGameFont()) {
    state.SkipWithError("no font");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(content::art::DrawTextPicture("No More Moves!", 96, 0xffd36b).get());
}
BENCHMARK(BM_TextPicture)->Unit(benchmark::kMillisecond);

// The same picture's draw list drawn by each rasteriser: Rasterize (0) and RasterizeMasks (1).
void BM_TextOutlineList(benchmark::State& state) {
  if (!LoadGameFont()) {
    state.SkipWithError("no font");
    return;
  }
  const eng::DrawList list = content::art::TextList("No More Moves!", 96, 0xffd36b);
  std::vector<uint8_t> rgba;
  for (auto _ : state) {
    if (state.range(0) == 0)
      eng::Rasterize(list, rgba);
    else
      eng::RasterizeMasks(list, rgba);
    benchmark::DoNotOptimize(rgba.data());
  }
}
BENCHMARK(BM_TextOutlineList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
