// The recycling list: rows asked for by index only while in view, row objects reused from
// the pool of their own template, scrolling by finger and wheel with momentum and edge bounce,
// and a row count changed without moving the scroll position.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/list_view.h"
#include "engine/ui.h"

namespace {

using eng::E;
using eng::ListView;
using eng::Object;

class ListViewTest : public ::testing::Test {
 protected:
  // A 720 x 1280 canvas at scale 1 (canvas units are pixels), the list's viewport 400 x 500
  // centred on the screen: screen pixels x 160..560, y 390..890. Rows 90 high, 10 apart.
  void SetUp() override {
    E().Reset();
    E().camera.screenWidth = 720;
    E().camera.screenHeight = 1280;
    Object* canvas = eng::CreateObject("Canvas");
    canvas->AddComponent<eng::Canvas>();
    Object* view = eng::CreateObject("View", canvas);
    auto* rt = view->AddComponent<eng::RectTransform>();
    rt->sizeDelta = {400, 500};
    list = view->AddComponent<ListView>();
    list->rowHeight = 90;
    list->spacing = 10;
    for (const char* name : {"A", "B"}) {
      Object* t = eng::CreateObject(std::string("template") + name, canvas);
      t->AddComponent<eng::RectTransform>()->sizeDelta = {400, 90};
      t->tag = name;
      list->AddTemplate(name, t);
    }
  }
  void TearDown() override { E().Reset(); }

  // Even rows from template A, odd ones from B; every request is recorded.
  void Start(int count) {
    list->Init(count, [this](ListView& l, int index) -> Object* {
      asked.push_back(index);
      bool created = false;
      Object* row = l.NewRow(index % 2 ? "B" : "A", &created);
      made += created;
      return row;
    });
  }
  void Step(int frames = 1) {
    for (int k = 0; k < frames; ++k) E().Step(1.f / 60.f);
  }
  std::vector<int> ShownIndexes() const {
    std::vector<int> out;
    for (const auto& s : list->ShownRows()) out.push_back(s.index);
    return out;
  }
  // A finger drag from y0 to y1 (screen pixels) at x 360 in steps of 20 px a frame, then up.
  void Drag(float y0, float y1) {
    E().input.PointerDown({360, y0});
    Step();
    const float dir = y1 > y0 ? 1.f : -1.f;
    for (float y = y0 + 20 * dir; dir * (y1 - y) >= 0; y += 20 * dir) {
      E().input.PointerMove({360, y});
      Step();
    }
    E().input.PointerUp({360, y1});
    Step();
  }

  ListView* list = nullptr;
  std::vector<int> asked;
  int made = 0;
};

TEST_F(ListViewTest, OnlyTheRowsInViewAreAskedForAndTheirObjectsAreReused) {
  Start(1000);
  Step();
  EXPECT_EQ(ShownIndexes(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(asked, (std::vector<int>{0, 1, 2, 3, 4})) << "no row beyond the viewport is asked for";
  list->ScrollTo(5000);  // rows 50..54 exactly
  Step();
  EXPECT_EQ(ShownIndexes(), (std::vector<int>{50, 51, 52, 53, 54}));
  list->ScrollTo(5050);  // half a row on: 50 leaves only when wholly out, 55 comes in
  Step();
  EXPECT_EQ(ShownIndexes(), (std::vector<int>{50, 51, 52, 53, 54, 55}));
  // Scrolling through the whole list asks for every row once it shows and makes few objects.
  for (float s = 0; s <= list->MaxScroll(); s += 37) {
    list->ScrollTo(s);
    Step();
  }
  EXPECT_EQ(*std::max_element(asked.begin(), asked.end()), 999);
  EXPECT_LE(list->RowObjectCount(), 8) << "rows are recycled, not made per index";
  EXPECT_EQ(made, list->RowObjectCount());
  // Each row object is still of its own template: even rows A, odd rows B.
  for (const auto& s : list->ShownRows()) EXPECT_EQ(s.row->tag, s.index % 2 ? "B" : "A") << s.index;
  // Rows in view sit at their place: row i's top is i * 100 below the list's top, less the scroll.
  for (const auto& s : list->ShownRows()) {
    const eng::Rect r = eng::ui::ScreenRect(s.row);
    EXPECT_NEAR(r.y, 390 + s.index * 100.f - list->Scroll(), 0.01f) << s.index;
  }
}

TEST_F(ListViewTest, AShortListShowsWhatItHasAndDoesNotScroll) {
  for (int count : {0, 1, 3}) {
    Start(count);
    Step();
    EXPECT_EQ(static_cast<int>(list->ShownRows().size()), count);
    EXPECT_EQ(list->MaxScroll(), 0.f);
  }
  // A provider that gives no row for an index leaves a gap, and is not asked for it again
  // every frame; a refresh asks again.
  int askedForGap = 0;
  list->Init(4, [&askedForGap](ListView& l, int index) {
    askedForGap += index == 2;
    return index == 2 ? nullptr : l.NewRow("A");
  });
  Step(10);
  EXPECT_EQ(ShownIndexes(), (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(askedForGap, 1);
  list->RefreshShown();
  EXPECT_EQ(askedForGap, 2);
}

TEST_F(ListViewTest, AFingerDragScrollsThenCoastsAndStops) {
  Start(100);
  Step();
  Drag(850, 450);  // up by 400 px: the rows follow the finger (less the press threshold)
  const float released = list->Scroll();
  EXPECT_GT(released, 300.f);
  EXPECT_TRUE(list->Dragged());
  EXPECT_GT(list->Velocity(), 0.f) << "a fling leaves speed";
  Step(30);
  EXPECT_GT(list->Scroll(), released + 50) << "the list coasts after the finger lifts";
  Step(600);
  EXPECT_EQ(list->Velocity(), 0.f) << "and comes to rest";
  const float rest = list->Scroll();
  Step(30);
  EXPECT_EQ(list->Scroll(), rest);
}

TEST_F(ListViewTest, PulledPastEitherEndItSpringsBack) {
  Start(20);  // content 1990, view 500: ends at 0 and 1490
  Step();
  Drag(450, 850);  // down at the top: pulled past the start, following the finger less
  EXPECT_LT(list->Scroll(), 0.f);
  EXPECT_GT(list->Scroll(), -160.f) << "it never follows farther than its overscroll";
  Step(120);
  EXPECT_EQ(list->Scroll(), 0.f) << "back at the top";
  list->ScrollTo(list->MaxScroll());
  Drag(850, 450);
  EXPECT_GT(list->Scroll(), list->MaxScroll());
  Step(120);
  EXPECT_EQ(list->Scroll(), list->MaxScroll()) << "back at the end";
  // A fling towards the end runs into it and settles there.
  list->ScrollTo(1000);
  Drag(850, 610);
  Step(300);
  EXPECT_EQ(list->Scroll(), list->MaxScroll());
}

TEST_F(ListViewTest, TheWheelScrollsWithMomentumAndBouncesAtTheTop) {
  Start(100);
  Step();
  E().input.Wheel(-1);  // towards the user: down the list
  Step(200);
  EXPECT_NEAR(list->Scroll(), list->wheelStep, list->wheelStep * 0.25f);
  E().input.Wheel(3);  // more than back up: stops at the top
  Step(200);
  EXPECT_EQ(list->Scroll(), 0.f);
  list->interactable = false;
  E().input.Wheel(-2);
  Step(100);
  EXPECT_EQ(list->Scroll(), 0.f) << "a covered list does not move";
}

TEST_F(ListViewTest, ATouchOutsideTheListOrOnACoveredListDoesNotScrollIt) {
  Start(100);
  Step();
  E().input.PointerDown({360, 300});  // above the viewport
  Step();
  for (float y = 300; y >= 100; y -= 20) {
    E().input.PointerMove({360, y});
    Step();
  }
  E().input.PointerUp({360, 100});
  Step(60);
  EXPECT_EQ(list->Scroll(), 0.f);
  list->interactable = false;
  Drag(850, 450);
  Step(60);
  EXPECT_EQ(list->Scroll(), 0.f);
}

TEST_F(ListViewTest, ANewCountKeepsTheScrollPositionAndAsksForTheShownRowsAgain) {
  Start(30);
  list->ScrollTo(1234);
  Step();
  const std::vector<int> before = ShownIndexes();
  asked.clear();
  list->SetCount(40);
  EXPECT_EQ(list->Scroll(), 1234.f) << "appending rows does not move the list";
  EXPECT_EQ(ShownIndexes(), before);
  EXPECT_EQ(asked, before) << "every shown row is asked for again";
  asked.clear();
  list->RefreshShown();
  EXPECT_EQ(asked, before);
  EXPECT_EQ(list->Scroll(), 1234.f);
  // Fewer rows than the position needs: the list stands at its new end.
  list->SetCount(10);
  EXPECT_EQ(list->Scroll(), list->MaxScroll());
  EXPECT_EQ(ShownIndexes().back(), 9);
  // Init starts again from the top.
  Start(10);
  EXPECT_EQ(list->Scroll(), 0.f);
}

}  // namespace
