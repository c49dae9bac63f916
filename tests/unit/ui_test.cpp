// Canvas scaling, anchored layout, screen rectangles, and the routing of touches and text to
// buttons and input fields.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/ui.h"

namespace {

using eng::Button;
using eng::Canvas;
using eng::E;
using eng::Image;
using eng::InputField;
using eng::Object;
using eng::Rect;
using eng::RectTransform;
using eng::Vec2;

// Uses EXPECT rather than ASSERT, so one wrong rectangle reports all four fields, and a failing
// row in a table of cases does not stop the rows after it. The tolerance is absolute: a thousandth
// of a unit or pixel.
void ExpectRect(const Rect& got, const Rect& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
  EXPECT_NEAR(got.width, want.width, 1e-3f) << what;
  EXPECT_NEAR(got.height, want.height, 1e-3f) << what;
}

class UiTest : public ::testing::Test {
 protected:
  // The screen size is set after Reset(), so nothing Reset() does to the camera can undo it. Tests
  // that call Reset() again inside a loop repeat the same pair in the same order.
  void SetUp() override {
    E().Reset();
    Screen(720, 1280);
  }
  void TearDown() override { E().Reset(); }

  static void Screen(int w, int h) {
    E().camera.screenWidth = w;
    E().camera.screenHeight = h;
  }

  static Object* MakeCanvas(int sortOrder = 0) {
    Object* o = eng::CreateObject("Canvas");
    o->AddComponent<Canvas>()->sortOrder = sortOrder;
    return o;
  }

  // An element of size w x h whose centre sits at canvas point (cx, cy) of a 720 x 1280 canvas.
  static Object* Element(Object* parent, float cx, float cy, float w, float h, const std::string& name = "e") {
    Object* o = eng::CreateObject(name, parent);
    auto* rt = o->AddComponent<RectTransform>();
    // Both anchors sit on the parent's lower-left corner, so (cx, cy) is measured from there. It
    // is a canvas point only when the parent is the canvas itself; under a smaller parent it is
    // relative to that parent. The pivot keeps its default, which the expected rectangles put at
    // the centre.
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->anchoredPosition = {cx, cy};
    rt->sizeDelta = {w, h};
    return o;
  }

  // A button centred at canvas point (cx, cy) that counts its clicks into *clicks.
  static Button* MakeButton(Object* parent, float cx, float cy, float w, float h, int* clicks) {
    Object* o = Element(parent, cx, cy, w, h, "button");
    o->AddComponent<Image>();
    auto* b = o->AddComponent<Button>();
    // The lambda keeps the raw pointer, so the caller's counter must still be in scope whenever a
    // frame can deliver a click.
    b->onClick = [clicks] { ++*clicks; };
    return b;
  }

  static void Frame() { E().Step(1.f / 60); }

  // Down at a, up at b, with frames enough for every phase.
  static void Tap(Vec2 a, Vec2 b) {
    // The press and the release each get their own frame. The third frame lets the finished touch
    // go, since the ending frame still counts as part of it, so a following Tap starts clean.
    E().input.PointerDown(a);
    Frame();
    E().input.PointerUp(b);
    Frame();
    Frame();
  }

  // All the text is queued before the backspaces and both land in one frame, so Type("a", 1) adds
  // a letter and takes it away again.
  static void Type(const std::string& text, int backspaces = 0) {
    E().input.TypeText(text);
    for (int k = 0; k < backspaces; ++k) E().input.Backspace();
    Frame();
  }
};

// Screen points (top-left origin) for canvas points at scale 1 on a 720 x 1280 screen.
Vec2 At(float cx, float cy) { return {cx, 1280 - cy}; }

TEST_F(UiTest, ScaleFactorBlendsRatiosLogarithmically) {
  struct Case {
    int w, h;
    float match;
  };
  // Match 0 follows the width alone (1080 wide gives 1.5) and match 1 the height alone (2400 high
  // gives 1.875). The 1440 x 1280 row has ratios 2 and 1, where a plain average would give 1.5 but
  // the logarithmic blend gives about 1.414.
  const Case cases[] = {{720, 1280, 0.5f},  {1080, 2400, 0.5f}, {1536, 2048, 0.5f}, {1080, 2400, 0.f},
                        {1080, 2400, 1.f},  {1536, 2048, 0.f},  {1536, 2048, 1.f},  {360, 640, 0.25f},
                        {2048, 1536, 0.5f}, {1440, 1280, 0.5f}};
  for (const Case& c : cases) {
    Canvas cv;
    cv.matchWidthOrHeight = c.match;
    // Written as a weighted geometric mean, a different route to the same blend.
    const double want = std::pow(c.w / 720.0, 1.0 - c.match) * std::pow(c.h / 1280.0, c.match);
    EXPECT_NEAR(cv.ScaleFactor(c.w, c.h), want, 1e-4) << c.w << "x" << c.h << " match " << c.match;
  }
  Canvas cv;
  EXPECT_FLOAT_EQ(cv.ScaleFactor(720, 1280), 1.f);
  // These rely on the canvas's default match being an even blend: sqrt(1.5 * 1.875) = sqrt(2.8125)
  // = 1.677051.
  EXPECT_NEAR(cv.ScaleFactor(1080, 2400), 1.677051f, 1e-5f);
  EXPECT_NEAR(cv.ScaleFactor(1536, 2048), 1.847521f, 1e-5f);
  // A zero width has no usable logarithm, so the factor falls back to 1.
  EXPECT_FLOAT_EQ(cv.ScaleFactor(0, 1280), 1.f);
}

TEST_F(UiTest, AnchorsPivotAndOffsetsPlaceTheRect) {
  struct Case {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, pos, size;
    Rect want;
  };
  // The size is the anchor box plus sizeDelta, and the pivot point is the same fraction of the
  // anchor box, moved by the position. For "top band" the box is 720 x 0 at y 1280, so the size is
  // 680 x 200. The pivot lands at (360, 1250), and taking off half the width and the full height
  // gives (20, 1050).
  const Case cases[] = {
      {"stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 720, 1280}},
      {"stretch inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {5, -10}, {-20, -40}, {15, 10, 700, 1240}},
      {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, {310, 590, 100, 100}},
      {"centre, top-left pivot", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {0, 0}, {100, 100}, {360, 540, 100, 100}},
      {"lower-left", {0, 0}, {0, 0}, {0, 0}, {5, 6}, {10, 20}, {5, 6, 10, 20}},
      {"upper-right", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {610, 1210, 100, 50}},
      {"top band", {0, 1}, {1, 1}, {0.5f, 1}, {0, -30}, {-40, 200}, {20, 1050, 680, 200}},
      {"right half", {0.5f, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}, {360, 0, 360, 1280}},
  };
  Object* canvas = MakeCanvas();
  for (const Case& c : cases) {
    Object* o = eng::CreateObject(c.what, canvas);
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = c.anchorMin;
    rt->anchorMax = c.anchorMax;
    rt->pivot = c.pivot;
    rt->anchoredPosition = c.pos;
    rt->sizeDelta = c.size;
    ExpectRect(rt->CanvasRect(), c.want, c.what);
    // At scale 1 the screen rect is the same box with y flipped.
    ExpectRect(eng::ui::ScreenRect(o), {c.want.x, 1280 - c.want.y - c.want.height, c.want.width, c.want.height}, c.what);
  }
  // The rect transform is added to the canvas object itself, whose rectangle is the whole screen
  // in canvas units.
  ExpectRect(canvas->AddComponent<RectTransform>()->CanvasRect(), {0, 0, 720, 1280}, "the canvas is the screen");
}

TEST_F(UiTest, OffsetsRoundTripAndKeepTheOtherCorner) {
  Object* canvas = MakeCanvas();
  Object* o = eng::CreateObject("panel", canvas);
  auto* rt = o->AddComponent<RectTransform>();
  rt->Stretch();
  // An off-centre pivot makes the setters weigh position against size. Offsets (10, 20) and (-30,
  // -40) give sizeDelta (-40, -60) and an anchored position of (0, -25). A setter that assumed a
  // centred pivot would fail here.
  rt->pivot = {0.25f, 0.75f};
  rt->SetOffsetMin({10, 20});
  rt->SetOffsetMax({-30, -40});
  // Exact comparison works because the quarter fractions used here are held exactly by a float.
  EXPECT_EQ(rt->OffsetMin(), (Vec2{10, 20}));
  EXPECT_EQ(rt->OffsetMax(), (Vec2{-30, -40}));
  EXPECT_EQ(rt->sizeDelta, (Vec2{-40, -60}));
  ExpectRect(rt->CanvasRect(), {10, 20, 680, 1220}, "inset panel");
  // Changing one corner leaves the other where it was.
  rt->SetOffsetMin({0, 0});
  EXPECT_EQ(rt->OffsetMax(), (Vec2{-30, -40}));
  ExpectRect(rt->CanvasRect(), {0, 0, 690, 1240}, "lower-left corner moved");
}

TEST_F(UiTest, ChildRectsFollowTheParentChain) {
  Object* canvas = MakeCanvas();
  Object* panel = Element(canvas, 360, 640, 200, 400, "panel");  // {260, 440, 200, 400}
  Object* plain = eng::CreateObject("group", panel);              // no rect transform: covers the panel
  Object* child = eng::CreateObject("child", plain);
  auto* rt = child->AddComponent<RectTransform>();
  // The anchors span x 360..460 and y 440..640 of the panel, a 100 x 200 box. The sizeDelta takes
  // 10 off each dimension around the centre (410, 540), which puts the lower-left corner at (365,
  // 445).
  rt->anchorMin = {0.5f, 0};
  rt->anchorMax = {1, 0.5f};
  rt->sizeDelta = {-10, -10};
  ExpectRect(rt->CanvasRect(), {365, 445, 90, 190}, "lower-right quarter of the panel, inset");
  ExpectRect(eng::ui::ScreenRect(child), {365, 1280 - 635, 90, 190}, "same in pixels");
}

TEST_F(UiTest, ScreenRectScalesCanvasUnitsToPixels) {
  Screen(1440, 2560);  // twice the reference: scale 2, canvas still 720 x 1280 units
  Object* canvas = MakeCanvas();
  Object* o = eng::CreateObject("corner", canvas);
  auto* rt = o->AddComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = {0, 1};
  rt->pivot = {0, 1};
  // The top-left corner lies 10 units in and 20 units down from the screen's corner. Pixels count
  // from the top, so at scale 2 that is (20, 40), while in canvas units the lower edge is at 1280
  // - 20 - 50 = 1210.
  rt->anchoredPosition = {10, -20};
  rt->sizeDelta = {100, 50};
  ExpectRect(rt->CanvasRect(), {10, 1210, 100, 50}, "canvas units");
  ExpectRect(eng::ui::ScreenRect(o), {20, 40, 200, 100}, "pixels");

  // A wider screen: the canvas grows in units and stretched children with it.
  Screen(1080, 2400);
  // The canvas was made before the screen changed, so this also shows that layout reads the
  // current screen size. With s about 1.677 the canvas is roughly 644 x 1431 units, narrower and
  // taller than the reference.
  const float s = canvas->GetComponent<Canvas>()->ScaleFactor(1080, 2400);
  Object* full = eng::CreateObject("full", canvas);
  full->AddComponent<RectTransform>()->Stretch();
  ExpectRect(full->GetComponent<RectTransform>()->CanvasRect(), {0, 0, 1080 / s, 2400 / s}, "whole canvas");
  ExpectRect(eng::ui::ScreenRect(full), {0, 0, 1080, 2400}, "whole screen");
}

TEST_F(UiTest, LocalScaleActsAboutThePivotAlongTheChain) {
  Object* canvas = MakeCanvas();
  Object* centred = Element(canvas, 360, 640, 100, 100, "centred");
  centred->localScale = {2, 2, 1};
  ExpectRect(eng::ui::ScreenRect(centred), {260, 540, 200, 200}, "grows about its centre");

  Object* corner = Element(canvas, 310, 590, 100, 100, "corner");
  // With the pivot at the lower-left, the anchored position names that corner instead of the
  // centre. Doubling then spans y 590..790, and the flipped top edge is 1280 - 790 = 490.
  corner->GetComponent<RectTransform>()->pivot = {0, 0};
  corner->GetComponent<RectTransform>()->anchoredPosition = {310, 590};
  corner->localScale = {2, 2, 1};
  ExpectRect(eng::ui::ScreenRect(corner), {310, 490, 200, 200}, "grows right and up from its lower-left pivot");

  Object* parent = Element(canvas, 360, 640, 200, 200, "parent");  // {260, 540, 200, 200}
  parent->localScale = {0.5f, 0.5f, 1};
  Object* child = eng::CreateObject("child", parent);
  auto* rt = child->AddComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = rt->pivot = {1, 1};
  rt->sizeDelta = {50, 50};  // canvas {410, 690, 50, 50} before the parent's scale
  // CanvasRect() leaves out every localScale and only ScreenRect() applies them. The parent halves
  // distances from its pivot (360, 640), so the child's x 410..460 becomes 385..410 and its y
  // 690..740 becomes 665..690, with its top at 1280 - 690 = 590.
  ExpectRect(rt->CanvasRect(), {410, 690, 50, 50}, "layout ignores scale");
  ExpectRect(eng::ui::ScreenRect(child), {385, 590, 25, 25}, "parent's scale about the parent's pivot");

  // Mirroring about x 460 turns 410..460 into 460..510, which the parent's scale then brings to
  // 410..435. The rectangle still has a positive width, so the flipped corners are put back in
  // order.
  child->localScale = {-1, 1, 1};  // mirrored about its own upper-right pivot
  ExpectRect(eng::ui::ScreenRect(child), {410, 590, 25, 25}, "mirrored");
}

TEST_F(UiTest, CanvasOfIsTheOutermostCanvasAbove) {
  Object* canvas = MakeCanvas();
  Object* inner = Element(canvas, 360, 640, 100, 100, "inner");
  // The inner canvas would be the nearest one above the leaf, so a search that stopped at the
  // first canvas it met would fail here.
  inner->AddComponent<Canvas>();
  Object* leaf = Element(inner, 0, 0, 10, 10, "leaf");
  Object* world = eng::CreateObject("world");
  EXPECT_EQ(eng::ui::CanvasOf(leaf), canvas->GetComponent<Canvas>());
  EXPECT_EQ(eng::ui::CanvasOf(inner), canvas->GetComponent<Canvas>());
  EXPECT_EQ(eng::ui::CanvasOf(canvas), canvas->GetComponent<Canvas>());
  EXPECT_EQ(eng::ui::CanvasOf(world), nullptr);
  EXPECT_EQ(eng::ui::CanvasOf(nullptr), nullptr);
  // A nested canvas lays out like an element of its parent, not as a second screen.
  ExpectRect(inner->GetComponent<RectTransform>()->CanvasRect(), {310, 590, 100, 100}, "nested canvas");
}

TEST_F(UiTest, ButtonFiresOnceOnlyWhenDownAndUpAreBothInside) {
  struct Case {
    const char* what;
    Vec2 down, up;
    int clicks;
  };
  // The button covers canvas x 260..460, y 590..690.
  const Case cases[] = {
      {"inside, inside", At(360, 640), At(300, 600), 1},
      {"on the edges", At(260, 690), At(460, 590), 1},
      {"inside, outside", At(360, 640), At(360, 700), 0},
      {"outside, inside", At(200, 640), At(360, 640), 0},
      {"outside, outside", At(10, 10), At(10, 10), 0},
  };
  for (const Case& c : cases) {
    // SetUp() runs once for the whole test, not once per row. Resetting here removes the previous
    // row's button, whose callback points at a counter that has gone out of scope.
    E().Reset();
    Screen(720, 1280);
    int clicks = 0;
    MakeButton(MakeCanvas(), 360, 640, 200, 100, &clicks);
    E().input.PointerDown(c.down);
    // The press gets a frame of its own, so a button that fired on the press would be caught
    // before the release is sent.
    Frame();
    EXPECT_EQ(clicks, 0) << c.what << ": nothing on the press";
    E().input.PointerUp(c.up);
    Frame();
    EXPECT_EQ(clicks, c.clicks) << c.what;
    for (int k = 0; k < 5; ++k) Frame();
    EXPECT_EQ(clicks, c.clicks) << c.what << ": still once after more frames";
  }
}

TEST_F(UiTest, DraggingOutAndBackStillClicksAndCancelDoesNot) {
  int clicks = 0;
  MakeButton(MakeCanvas(), 360, 640, 200, 100, &clicks);
  E().input.PointerDown(At(360, 640));
  Frame();
  // Leaving the button does not drop the press. Only where the release lands matters, so coming
  // back inside still counts.
  E().input.PointerMove(At(10, 10));
  Frame();
  E().input.PointerMove(At(350, 630));
  Frame();
  E().input.PointerUp(At(350, 630));
  Frame();
  EXPECT_EQ(clicks, 1);

  E().input.PointerDown(At(360, 640));
  Frame();
  // A cancel ends the touch without a release. The pointer is still over the button, so only the
  // cancel itself can explain the count staying at 1.
  E().input.PointerCancel();
  Frame();
  Frame();
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, TopmostButtonWins) {
  // Later siblings, children and higher canvases are drawn over earlier ones.
  Object* front = MakeCanvas(5);
  Object* back = MakeCanvas(0);
  int a = 0, b = 0, child = 0, frontClicks = 0, backClicks = 0;
  Button* first = MakeButton(back, 360, 640, 200, 200, &a);
  MakeButton(back, 400, 640, 200, 200, &b);
  // The first button spans x 260..460 and y 540..740, the second x 300..500, and this child x
  // 230..290 and y 510..570. So (280, 560) hits the child and the first, (290, 600) the first
  // alone, and (380, 640) both siblings.
  MakeButton(first->gameObject, 0, 0, 60, 60, &child);  // centred on the first button's lower-left corner
  MakeButton(back, 100, 100, 100, 100, &backClicks);
  MakeButton(front, 100, 100, 100, 100, &frontClicks);

  Tap(At(380, 640), At(380, 640));  // both siblings: the later one
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  Tap(At(280, 560), At(280, 560));  // only the first, over its child
  EXPECT_EQ(child, 1);
  EXPECT_EQ(a, 0);
  Tap(At(290, 600), At(290, 600));  // only the first
  EXPECT_EQ(a, 1);
  Tap(At(100, 100), At(100, 100));  // the canvas with the higher sort order, though created first
  EXPECT_EQ(frontClicks, 1);
  EXPECT_EQ(backClicks, 0);
}

TEST_F(UiTest, ImagesBlockButtonsBeneathButChildrenOfAButtonPassTheTap) {
  Object* canvas = MakeCanvas();
  int clicks = 0;
  Button* b = MakeButton(canvas, 360, 640, 200, 100, &clicks);
  // The position counts from the button's lower-left corner (260, 590), so the label is centred on
  // (360, 640), right under the tap. The topmost image hit is then the label's, and the click has
  // to find its way up to the button.
  Object* label = Element(b->gameObject, 100, 50, 100, 40, "label");
  label->AddComponent<Image>();
  Tap(At(360, 640), At(360, 640));
  EXPECT_EQ(clicks, 1) << "a tap on the button's picture belongs to the button";

  Object* shade = Element(canvas, 360, 640, 720, 1280, "shade");
  auto* img = shade->AddComponent<Image>();
  Tap(At(360, 640), At(360, 640));
  EXPECT_EQ(clicks, 1) << "a full-screen image over the button takes the tap";
  EXPECT_TRUE(eng::ui::PointerOverUI(At(10, 10)));
  // The flag governs both questions at once: taps pass through the image, and it no longer counts
  // as UI under the pointer. Nothing else lies at (10, 10), so that check depends on the shade
  // alone.
  img->raycastTarget = false;
  Tap(At(360, 640), At(360, 640));
  EXPECT_EQ(clicks, 2) << "an image that is no raycast target lets it through";
  EXPECT_FALSE(eng::ui::PointerOverUI(At(10, 10)));
}

TEST_F(UiTest, DisabledOrInactiveButtonsDoNotFire) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*spoil)(Button*);
    bool beforePress;
  };
  const Case cases[] = {
      {"not interactable", [](Button* b) { b->interactable = false; }, true},
      {"not interactable by the release", [](Button* b) { b->interactable = false; }, false},
      {"object inactive", [](Button* b) { b->gameObject->SetActive(false); }, true},
      {"hidden before the release", [](Button* b) { b->gameObject->SetActive(false); }, false},
      {"parent inactive", [](Button* b) { b->gameObject->Parent()->SetActive(false); }, true},
      {"component disabled", [](Button* b) { b->enabled = false; }, true},
      {"destroyed before the release", [](Button* b) { eng::Destroy(b->gameObject); }, false},
  };
  for (const Case& c : cases) {
    E().Reset();
    Screen(720, 1280);
    int clicks = 0;
    Button* b = MakeButton(MakeCanvas(), 360, 640, 200, 100, &clicks);
    if (c.beforePress) c.spoil(b);
    E().input.PointerDown(At(360, 640));
    Frame();
    // The press has already landed on a working button, so these rows need its state looked at
    // again on release. One of them destroys the object, so b must not be used after this line.
    if (!c.beforePress) c.spoil(b);
    E().input.PointerUp(At(360, 640));
    Frame();
    Frame();
    EXPECT_EQ(clicks, 0) << c.what;
  }
}

TEST_F(UiTest, InactiveCanvasTakesNoTouches) {
  Object* canvas = MakeCanvas();
  int clicks = 0;
  MakeButton(canvas, 360, 640, 200, 100, &clicks);
  EXPECT_TRUE(eng::ui::PointerOverUI(At(360, 640)));
  canvas->SetActive(false);
  EXPECT_FALSE(eng::ui::PointerOverUI(At(360, 640)));
  Tap(At(360, 640), At(360, 640));
  EXPECT_EQ(clicks, 0);
  // The object is switched back on so that the disabled Canvas component is the only thing left
  // that can turn the pointer away. No frame runs in between, so PointerOverUI() works from the
  // current state.
  canvas->SetActive(true);
  canvas->GetComponent<Canvas>()->enabled = false;
  EXPECT_FALSE(eng::ui::PointerOverUI(At(360, 640)));
}

TEST_F(UiTest, PointerOverUIHonoursRotation) {
  Object* canvas = MakeCanvas();
  Object* bar = Element(canvas, 360, 640, 400, 40, "bar");
  bar->AddComponent<Image>();
  // Unrotated, the bar spans x 160..560 and y 620..660. Upright it spans x 340..380 and y
  // 440..840, so the two probe points swap answers.
  EXPECT_TRUE(eng::ui::PointerOverUI(At(540, 640)));
  EXPECT_FALSE(eng::ui::PointerOverUI(At(360, 800)));
  bar->localEuler.z = 90;  // now standing upright
  EXPECT_FALSE(eng::ui::PointerOverUI(At(540, 640)));
  EXPECT_TRUE(eng::ui::PointerOverUI(At(360, 800)));
  bar->localEuler.z = 30;  // counter-clockwise, as drawn: up to the right
  // The probe is 150 units along an axis rising at 30 degrees, well inside the bar's half length
  // of 200. Its mirror image below lies about 130 units off that axis against a half thickness of
  // 20, so rotating the wrong way would swap both results.
  EXPECT_TRUE(eng::ui::PointerOverUI(At(360 + 150 * 0.8660254f, 640 + 150 * 0.5f)));
  EXPECT_FALSE(eng::ui::PointerOverUI(At(360 + 150 * 0.8660254f, 640 - 150 * 0.5f)));
}

TEST_F(UiTest, TouchStartedOverUIFollowsTheTouch) {
  int clicks = 0;
  MakeButton(MakeCanvas(), 360, 640, 200, 100, &clicks);
  EXPECT_FALSE(eng::ui::TouchStartedOverUI());
  E().input.PointerDown(At(360, 640));
  Frame();
  EXPECT_TRUE(eng::ui::TouchStartedOverUI());
  E().input.PointerMove(At(10, 10));  // leaving the button does not change where it began
  Frame();
  EXPECT_TRUE(eng::ui::TouchStartedOverUI());
  E().input.PointerUp(At(10, 10));
  Frame();
  EXPECT_TRUE(eng::ui::TouchStartedOverUI()) << "the ending frame still belongs to that touch";
  Frame();
  EXPECT_FALSE(eng::ui::TouchStartedOverUI()) << "no touch";

  // The reverse case: a touch that begins on empty screen stays outside the UI even when it later
  // moves over the button.
  E().input.PointerDown(At(10, 10));
  Frame();
  EXPECT_FALSE(eng::ui::TouchStartedOverUI());
  E().input.PointerMove(At(360, 640));
  Frame();
  EXPECT_FALSE(eng::ui::TouchStartedOverUI());
}

TEST_F(UiTest, ProcessInputCanBeDrivenWithoutAWholeStep) {
  int clicks = 0;
  MakeButton(MakeCanvas(), 360, 640, 200, 100, &clicks);
  // Both events are queued before any frame begins, yet they are handed out over two: the first
  // BeginFrame() brings the press, the second the release. A tap shorter than a frame is therefore
  // not lost. Each ProcessInput() needs its own BeginFrame() before it.
  E().input.PointerDown(At(360, 640));
  E().input.PointerUp(At(360, 640));
  E().input.BeginFrame();
  eng::ui::ProcessInput();
  EXPECT_EQ(clicks, 0);
  E().input.BeginFrame();
  eng::ui::ProcessInput();
  EXPECT_EQ(clicks, 1);
}

// Adds a canvas with one input field whose finished edits are collected in ended. The base SetUp()
// has to run first, because it resets the engine these objects are then created in.
class InputFieldTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    canvas = MakeCanvas();
    field = MakeField(360, 640, &ended);
  }
  InputField* MakeField(float cx, float cy, std::vector<std::string>* log) {
    Object* o = Element(canvas, cx, cy, 400, 80, "field");
    o->AddComponent<Image>();
    auto* f = o->AddComponent<InputField>();
    // The callback holds the raw log pointer, so the vector must outlive any edit that can still
    // end.
    f->onEndEdit = [log](const std::string& s) { log->push_back(s); };
    return f;
  }
  Object* canvas = nullptr;
  InputField* field = nullptr;
  std::vector<std::string> ended;
};

TEST_F(InputFieldTest, TapFocusesTypingEditsAndATapElsewhereEnds) {
  Type("no");
  EXPECT_EQ(field->text, "") << "an unfocused field ignores typing";
  Tap(At(360, 640), At(360, 640));
  // A hard stop, because the typing checks below mean nothing without focus.
  ASSERT_TRUE(field->focused);
  Type("Ann");
  Type("a", 1);
  EXPECT_EQ(field->text, "Ann") << "text first, then the backspace";
  Tap(At(360, 640), At(360, 640));
  EXPECT_TRUE(field->focused) << "tapping the focused field keeps it";
  EXPECT_TRUE(ended.empty());
  Tap(At(360, 100), At(360, 100));
  EXPECT_FALSE(field->focused);
  // Checks the size with ASSERT before ended[0] is read, since indexing an empty vector is
  // undefined.
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0], "Ann");
  Type("zz");
  EXPECT_EQ(field->text, "Ann");
}

TEST_F(InputFieldTest, FocusMovesBetweenFields) {
  std::vector<std::string> otherEnded;
  // This field spans y 260..340 and the fixture's spans 600..680, so each tap can only hit one of
  // them.
  InputField* other = MakeField(360, 300, &otherEnded);
  Tap(At(360, 640), At(360, 640));
  Type("one");
  Tap(At(360, 300), At(360, 300));
  EXPECT_FALSE(field->focused);
  EXPECT_TRUE(other->focused);
  EXPECT_EQ(ended, (std::vector<std::string>{"one"}));
  Type("two");
  EXPECT_EQ(field->text, "one");
  EXPECT_EQ(other->text, "two");
  EXPECT_TRUE(otherEnded.empty());
}

TEST_F(InputFieldTest, LimitAndBackspaceCountCodePoints) {
  struct Case {
    const char* what;
    int limit;
    std::string start, typed;
    int backspaces;
    std::string want;
  };
  // A limit of 0 means no limit. In "mixed widths" the result is four code points but nine bytes,
  // and c is refused. In the refused row q finds the field full, then the backspace takes the
  // second letter; the other order would leave room for q. Some literals are split because a hex
  // escape would swallow a following b or c as more digits.
  const Case cases[] = {
      {"two-byte letters fill the limit", 3, "", "\xC3\xA9\xC3\xBC\xC3\xB1x", 0, "\xC3\xA9\xC3\xBC\xC3\xB1"},
      {"mixed widths", 4, "a", "\xE2\x82\xAC\xF0\x9F\x98\x80" "bc", 0, "a\xE2\x82\xAC\xF0\x9F\x98\x80" "b"},
      {"backspace takes a whole euro sign", 0, "ab\xE2\x82\xAC", "", 1, "ab"},
      {"backspace takes a whole emoji", 0, "\xC3\xA9\xF0\x9F\x98\x80", "", 1, "\xC3\xA9"},
      {"more backspaces than letters", 0, "\xC3\xA9z", "", 5, ""},
      {"typed before the backspace, so refused at the limit", 2, "\xC3\xA9\xC3\xBC", "q", 1, "\xC3\xA9"},
      {"no limit", 0, "", "long name here", 0, "long name here"},
      {"line breaks and tabs dropped", 0, "", "a\nb\tc\r", 0, "abc"},
      {"malformed bytes dropped", 0, "", "a\xFF" "b\xC3", 0, "ab"},
      {"text already over the limit is kept", 2, "abcd", "e", 0, "abcd"},
  };
  for (const Case& c : cases) {
    field->characterLimit = c.limit;
    field->text = c.start;
    // Focus is set directly, without a tap. The same field serves every row, so its limit, text
    // and focus are all set afresh each time.
    field->focused = true;
    Type(c.typed, c.backspaces);
    EXPECT_EQ(field->text, c.want) << c.what;
  }
}

// Typed text and backspaces of one frame apply in the order they came: a phone's keyboard
// that replaces a word sends backspaces, then the new word, at once.
TEST_F(InputFieldTest, TextAndBackspacesOfOneFrameKeepTheirOrder) {
  struct Case {
    const char* what;
    std::string start;
    std::vector<std::string> steps;  // "\b" a backspace, anything else typed
    std::string want;
  };
  // Each row would come out differently if a frame applied all its text before its backspaces. The
  // first would go from "tehthe" back to "teh", the second would end as "ab" and the third as "x".
  const Case cases[] = {
      {"a word replaced", "teh", {"\b", "\b", "\b", "the"}, "the"},
      {"typed, taken back, typed", "", {"ab", "\b", "c"}, "ac"},
      {"a backspace between letters", "x", {"y", "\b", "\b", "z"}, "z"},
  };
  for (const Case& c : cases) {
    field->text = c.start;
    field->focused = true;
    for (const std::string& s : c.steps) {
      // "\b" is only this table's marker for a backspace event and is never sent as typed text.
      if (s == "\b")
        E().input.Backspace();
      else
        E().input.TypeText(s);
    }
    Frame();
    EXPECT_EQ(field->text, c.want) << c.what;
  }
}

// Enter ends the edit as the back key does, and a phone keyboard's field is then no longer
// wanted; with no field focused Enter does nothing.
TEST_F(InputFieldTest, EnterEndsEditing) {
  EXPECT_FALSE(eng::ui::TextFieldFocused());
  Tap(At(360, 640), At(360, 640));
  EXPECT_TRUE(eng::ui::TextFieldFocused());
  Type("Ed");
  E().input.Submit();
  Frame();
  EXPECT_FALSE(field->focused);
  EXPECT_FALSE(eng::ui::TextFieldFocused());
  EXPECT_EQ(ended, (std::vector<std::string>{"Ed"}));
  // The second Enter finds no focused field, so the log must stay at one entry.
  E().input.Submit();
  Frame();
  EXPECT_EQ(ended.size(), 1u);
  // A focused field on a hidden object is not one the keyboard is wanted for.
  field->focused = true;
  // No frame runs after hiding the object, so the focused flag is still set. TextFieldFocused()
  // has to check for itself that the object is active.
  field->gameObject->SetActive(false);
  EXPECT_FALSE(eng::ui::TextFieldFocused());
}

TEST_F(InputFieldTest, BackKeyEndsEditingAndIsTaken) {
  Tap(At(360, 640), At(360, 640));
  Type("Bo");
  E().input.BackKey();
  // Driven by hand rather than with Frame(), so that BackPressed() can be read right after the UI
  // has had its turn in the same frame.
  E().input.BeginFrame();
  eng::ui::ProcessInput();
  EXPECT_FALSE(field->focused);
  EXPECT_EQ(ended, (std::vector<std::string>{"Bo"}));
  EXPECT_FALSE(E().input.BackPressed()) << "the game does not also see the back key";

  E().input.BackKey();
  E().input.BeginFrame();
  eng::ui::ProcessInput();
  EXPECT_TRUE(E().input.BackPressed()) << "with no field focused the back key is the game's";
  EXPECT_EQ(ended.size(), 1u);
}

TEST_F(InputFieldTest, AHiddenFieldLosesFocusWithoutEndingTheEdit) {
  Tap(At(360, 640), At(360, 640));
  Type("Cy");
  field->gameObject->SetActive(false);
  // This frame is the one that drops the focus, and the letter queued with it must not reach the
  // text. The edit is abandoned rather than finished: the text typed so far stays, but onEndEdit
  // is not called.
  Type("x");
  EXPECT_FALSE(field->focused);
  EXPECT_EQ(field->text, "Cy");
  EXPECT_TRUE(ended.empty());
  // Showing the field again does not bring the focus back; it needs a new tap.
  field->gameObject->SetActive(true);
  Type("x");
  EXPECT_EQ(field->text, "Cy");
}

TEST_F(InputFieldTest, ATapOnAButtonEndsTheEditBeforeTheClick) {
  std::vector<std::string> order;
  // Replaces the fixture's callback so that the end of the edit and the click go into one list,
  // where their order can be compared.
  field->onEndEdit = [&order](const std::string& s) { order.push_back("end " + s); };
  int clicks = 0;
  Button* ok = MakeButton(canvas, 360, 200, 200, 100, &clicks);
  // Replaces the counting callback, so clicks is there only to satisfy MakeButton(). The order
  // matters to a button that acts on what was entered: the edit has been reported by the time its
  // click runs.
  ok->onClick = [&order] { order.push_back("click"); };
  Tap(At(360, 640), At(360, 640));
  Type("Dee");
  Tap(At(360, 200), At(360, 200));
  EXPECT_EQ(order, (std::vector<std::string>{"end Dee", "click"}));
}

}  // namespace
