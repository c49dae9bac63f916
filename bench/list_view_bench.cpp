// Cost of one frame of a scrolling recycling list: the rows in view laid out again, rows that
// came into view asked for and filled, whatever the length of the list.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/engine.h"
#include "engine/list_view.h"
#include "engine/ui.h"

namespace {

void BM_ListViewScrollFrame(benchmark::State& state) {
  eng::E().Reset();
  eng::E().camera.screenWidth = 720;
  eng::E().camera.screenHeight = 1280;
  eng::Object* canvas = eng::CreateObject("Canvas");
  canvas->AddComponent<eng::Canvas>();
  eng::Object* view = eng::CreateObject("View", canvas);
  view->AddComponent<eng::RectTransform>()->sizeDelta = {600, 560};
  auto* list = view->AddComponent<eng::ListView>();
  list->rowHeight = 92;
  list->spacing = 8;
  eng::Object* row = eng::CreateObject("Row", canvas);
  row->AddComponent<eng::RectTransform>()->sizeDelta = {600, 92};
  eng::Object* label = eng::CreateObject("name", row);
  label->AddComponent<eng::RectTransform>();
  label->AddComponent<eng::UIText>();
  list->AddTemplate("Row", row);
  const int count = static_cast<int>(state.range(0));
  list->Init(count, [](eng::ListView& l, int index) {
    eng::Object* r = l.NewRow("Row");
    r->FindDeep("name")->GetComponent<eng::UIText>()->text = "Player " + std::to_string(index);
    return r;
  });
  // A fling's pace: about 37 canvas units a frame, back to the top at the end.
  float at = 0;
  for (auto _ : state) {
    at += 37;
    if (at > list->MaxScroll()) at = 0;
    list->ScrollTo(at);
    benchmark::DoNotOptimize(list->ShownRows().data());
  }
  state.counters["row_objects"] = list->RowObjectCount();
  eng::E().Reset();
}
BENCHMARK(BM_ListViewScrollFrame)->Arg(20)->Arg(10000)->Arg(1000000);

}  // namespace
