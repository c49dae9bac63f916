// The view components: camera fitting and refits, the play scene's camera, safe area and notch
// insets, skeleton tickers, the button press effect, the spinning decoration, the frame-rate
// window and the skeleton fade.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "board/data.h"
#include "content/scenes.h"
#include "engine/engine.h"
#include "engine/skeleton.h"
#include "engine/ui.h"
#include "services/settings_store.h"
#include "services/sound_manager.h"
#include "services/view_helpers.h"
#include "support/sound_calls.h"

namespace {

using eng::E;
using eng::Vec2;

// Steps a real engine by hand with chosen frame times and compares what the view components leave
// in cameras, rectangles, skeletons, labels and recorded sounds with numbers worked out
// beforehand. The engine is one shared object reached through E(), so the fixtures reset it before
// and after a test, and several tests that loop over cases call SetUp again for a fresh start.
// SetUp puts the screen back to 720 x 1280, so another size has to be set after it. Components are
// then added and frames stepped, and the checks read the components' fields and the engine's state
// directly.
void SetScreen(int w, int h) {
  E().camera.screenWidth = w;
  E().camera.screenHeight = h;
}

class ViewHelpersTest : public ::testing::Test {
 protected:
  // Runs before each test and again inside some test bodies, so it has to clear everything a case
  // can leave behind: engine objects, board data and the recorded sound calls.
  void SetUp() override {
    E().Reset();
    Data::ResetAll();
    SoundCalls::Reset();
    SetScreen(720, 1280);
  }
  void TearDown() override { E().Reset(); }
  static void Frame(float dt = 1.f / 60) { E().Step(dt); }
  // All frames get the same length, so n frames at the default add up to n/60 s: 24 frames are 0.4
  // s.
  static void Frames(int n, float dt = 1.f / 60) {
    for (int k = 0; k < n; ++k) Frame(dt);
  }
  // A camera fitter made at the current screen size.
  static CCamera* MakeCamera(bool landscape, float minW, float maxW, float minH, float maxH) {
    return eng::CreateObject("Main Camera")->AddComponent<CCamera>(landscape, minW, maxW, minH, maxH);
  }
};

// ---------------------------------------------------------------- CCamera

struct FitCase {
  // Streamed into every expectation of the row, since one loop runs all of them and a bare number
  // would not tell which failed.
  const char* what;
  bool landscape;
  // Reference pixels, 100 to a world unit. Equal widths make the fitter hold the width
  // (matchWidth); otherwise the rows here have the height held or ranged.
  float minW, maxW, minH, maxH;
  int screenW, screenH;
  float halfHeight;          // the camera's orthographic size
  // These stay within the allowed aspect range while the camera's own size follows the real
  // screen. At 400 x 1600 the aspect is 4, so the camera shows 3.6 * 4 = 14.4 but the fitter's
  // height stops at 3.6 * 3.5556 = 12.8.
  float width, height;       // the fitter's half-width and half-height
  // What the camera really shows, in both directions: 200 times the orthographic size is the
  // height, and the screen's shape gives the width. For 1536 x 2048 that is 6.4 * 200 = 1280 high
  // and 1280 * 0.75 = 960 wide.
  float virtualW, virtualH;  // reference pixels
};

// Each orientation is tried below, inside and above its aspect range where the range allows it.
// The aspect is the long side over the short one as the orientation names them: height over width
// in portrait, width over height in landscape. So 1200 x 900 in landscape is 1.3333, under the
// minimum of 1.6: the width 6.4 is kept, the size becomes 6.4 / 1.3333 = 4.8, and the fitter's
// height is 6.4 / 1.6 = 4.0.
TEST_F(ViewHelpersTest, CameraFitsEachOrientationAndAspectRange) {
  // Portrait 720 wide, 1280..2560 high: minAspect 1.7778, maxAspect 3.5556.
  // Portrait 600..800 wide, 1000..1600 high: minAspect 1.25, maxAspect 2.6667.
  // Landscape 1280 wide, 600..800 high: minAspect 1.6, maxAspect 2.1333.
  const FitCase cases[] = {
      {"portrait, the reference screen", false, 720, 720, 1280, 2560, 720, 1280, 6.4f, 3.6f, 6.4f, 720, 1280},
      {"portrait, squatter than the minimum: the minimum height", false, 720, 720, 1280, 2560, 1536, 2048, 6.4f, 3.6f,
       6.4f, 960, 1280},
      {"portrait, taller: the width stays", false, 720, 720, 1280, 2560, 1080, 2400, 8.0f, 3.6f, 8.0f, 720, 1600},
      {"portrait, beyond the maximum: the half-height grows with the aspect", false, 720, 720, 1280, 2560, 400, 1600,
       14.4f, 3.6f, 12.8f, 720, 2880},
      {"portrait by height, squat", false, 600, 800, 1000, 1600, 1000, 1000, 5.0f, 4.0f, 5.0f, 1000, 1000},
      {"portrait by height, between", false, 600, 800, 1000, 1600, 720, 1280, 5.0f, 2.8125f, 5.0f, 562.5f, 1000},
      {"portrait by height, beyond the maximum", false, 600, 800, 1000, 1600, 500, 2000, 7.5f, 1.875f, 5.0f, 375,
       1500},
      {"landscape by width, between", true, 1280, 1280, 600, 800, 1280, 720, 3.6f, 6.4f, 3.6f, 1280, 720},
      {"landscape by width, narrower: the whole width", true, 1280, 1280, 600, 800, 1200, 900, 4.8f, 6.4f, 4.0f, 1280,
       960},
      {"landscape by width, wider than the maximum: the minimum height", true, 1280, 1280, 600, 800, 2400, 900, 3.0f,
       6.4f, 3.0f, 1600, 600},
      {"landscape by height, narrower", true, 1000, 1400, 700, 700, 1000, 1000, 5.0f, 5.0f, 3.5f, 1000, 1000},
      {"landscape by height, wider", true, 1000, 1400, 700, 700, 3000, 1000, 3.5f, 7.0f, 3.5f, 2100, 700},
  };
  for (const FitCase& c : cases) {
    // Has to come before SetScreen, as it sets the screen back to 720 x 1280.
    SetUp();
    SetScreen(c.screenW, c.screenH);
    // No frame is stepped before the checks, so the fit must already be done when the component is
    // added.
    CCamera* cam = MakeCamera(c.landscape, c.minW, c.maxW, c.minH, c.maxH);
    EXPECT_EQ(cam->cam, &E().camera) << c.what;
    EXPECT_NEAR(E().camera.orthographicSize, c.halfHeight, 1e-4f) << c.what;
    EXPECT_NEAR(cam->width, c.width, 1e-4f) << c.what;
    EXPECT_NEAR(cam->height, c.height, 1e-4f) << c.what;
    EXPECT_NEAR(cam->virtualWidth, c.virtualW, 1e-2f) << c.what;
    EXPECT_NEAR(cam->virtualHeight, c.virtualH, 1e-2f) << c.what;
    EXPECT_EQ(cam->screenWidth, c.screenW) << c.what;
    EXPECT_EQ(cam->screenHeight, c.screenH) << c.what;
    EXPECT_EQ(cam->matchWidth, c.minW == c.maxW) << c.what;
  }
}

// The smallest aspect pairs the smallest long side with the largest short side, and the largest
// aspect does the reverse. Swapping the orientation swaps which range is divided by which:
// portrait gives 1000/800 and 1600/600, landscape 1000/800 and 1400/600.
TEST_F(ViewHelpersTest, AspectBoundsFollowTheOrientation) {
  CCamera* portrait = MakeCamera(false, 600, 800, 1000, 1600);
  EXPECT_FLOAT_EQ(portrait->minAspect, 1000.f / 800.f);
  EXPECT_FLOAT_EQ(portrait->maxAspect, 1600.f / 600.f);
  CCamera* landscape = MakeCamera(true, 1000, 1400, 600, 800);
  EXPECT_FLOAT_EQ(landscape->minAspect, 1000.f / 800.f);
  EXPECT_FLOAT_EQ(landscape->maxAspect, 1400.f / 600.f);
  EXPECT_LT(landscape->minAspect, landscape->maxAspect);
}

TEST_F(ViewHelpersTest, AScreenSizeChangeRefitsExactlyOnce) {
  CCamera* cam = MakeCamera(false, 720, 720, 1280, 2560);
  int fits = 0;
  // Added after the camera was made, so the first fit is not counted and fits holds refits alone.
  cam->onScreenSizeChanged.push_back([&fits] { ++fits; });
  Frames(5);
  EXPECT_EQ(fits, 0) << "an unchanged screen is not refitted";
  SetScreen(1080, 2400);
  // Five frames but one refit: the fitter has to remember the new size after the first of them.
  Frames(5);
  EXPECT_EQ(fits, 1);
  EXPECT_NEAR(E().camera.orthographicSize, 8.0f, 1e-4f);
  SetScreen(1280, 720);  // turned: only the height changed relative to the width
  Frame();
  // One pixel in a single dimension is enough. With the turn before it, which got its own frame,
  // the count goes from 1 to 3; without that frame the two changes would be seen as one.
  SetScreen(1280, 721);  // only the height
  Frames(3);
  EXPECT_EQ(fits, 3);
  EXPECT_EQ(cam->screenHeight, 721);
}

// The world-to-pixel mapping the whole game's touches are aimed with.
class PlaySceneCameraTest : public ViewHelpersTest {
 protected:
  // The play scene runs with a settings file of its own. The process id in the folder name keeps
  // test processes running at the same time from sharing it.
  void SetUp() override {
    ViewHelpersTest::SetUp();
    SettingsStore::Reset();
    dir = std::filesystem::temp_directory_path() / ("view_helpers_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    SettingsStore::Configure((dir / "settings.dat").string());
  }
  // The engine goes first, then the store lets go of its path, and the folder is deleted last, so
  // nothing still set up refers to a removed file.
  void TearDown() override {
    ViewHelpersTest::TearDown();
    SettingsStore::Reset();
    std::filesystem::remove_all(dir);
  }
  // Gives null when the scene does not load, the object is absent or it has no fitter. A gtest
  // ASSERT cannot be used in a function that returns a value, so callers have to assert on the
  // result.
  static CCamera* LoadPlayScene() {
    content::RegisterScenes();
    if (!E().scenes.LoadNow("GamePlay")) return nullptr;
    eng::Object* o = eng::FindObject("Main Camera");
    return o ? o->GetComponent<CCamera>() : nullptr;
  }
  std::filesystem::path dir;
};

// A half-height of 6.4 units on 1280 pixels gives 100 pixels a unit. The world origin is at pixel
// (360, 640), and y is subtracted because world y grows upward and pixel y downward: (2.9, 4.1)
// lands on (650, 230). The way back must give the same world point, or touches would miss what is
// drawn.
TEST_F(PlaySceneCameraTest, At720x1280WorldPointsLandOnTheReferencePixels) {
  CCamera* cam = LoadPlayScene();
  ASSERT_NE(cam, nullptr);
  Frame();
  const eng::Vec3 points[] = {{0, 0, 0}, {1, 1, 0}, {-2.9f, -1.7f, 0}, {2.9f, 4.1f, 0}, {-3.6f, 6.4f, 0}, {3.6f, -6.4f, 0}};
  for (const eng::Vec3& w : points) {
    const Vec2 p = E().camera.WorldToScreenPoint(w);
    EXPECT_NEAR(p.x, 360 + 100 * w.x, 1e-3f) << w.x << "," << w.y;
    EXPECT_NEAR(p.y, 640 - 100 * w.y, 1e-3f) << w.x << "," << w.y;
    const eng::Vec3 back = E().camera.ScreenToWorldPoint(p);
    EXPECT_NEAR(back.x, w.x, 1e-5f);
    EXPECT_NEAR(back.y, w.y, 1e-5f);
  }
}

TEST_F(PlaySceneCameraTest, EveryPortraitScreenShowsTheWholeReferenceArea) {
  CCamera* cam = LoadPlayScene();
  ASSERT_NE(cam, nullptr);
  // From a tablet to the tallest phones: at least 7.2 x 12.8 world units are visible.
  const int screens[][2] = {{1536, 2048}, {720, 1280}, {1080, 2400}, {1125, 2436}, {1440, 3200}, {600, 800}, {900, 2600}};
  for (const auto& s : screens) {
    // Changed after the scene has loaded, so the frame below is what makes the camera refit to
    // each size.
    SetScreen(s[0], s[1]);
    Frame();
    const eng::Camera& c = E().camera;
    // The camera stores only a half-height, and the half-width follows from the screen's shape. At
    // 1080 x 2400 the size is 8.0 and the half-width 8.0 * 0.45 = 3.6; at 1536 x 2048 they are 6.4
    // and 4.8.
    const float halfW = c.orthographicSize * static_cast<float>(s[0]) / static_cast<float>(s[1]);
    EXPECT_GE(c.orthographicSize, 6.4f - 1e-4f) << s[0] << "x" << s[1];
    EXPECT_GE(halfW, 3.6f - 1e-4f) << s[0] << "x" << s[1];
    // One side is always exactly the reference, so nothing is shown smaller than it must be.
    EXPECT_TRUE(std::fabs(c.orthographicSize - 6.4f) < 1e-4f || std::fabs(halfW - 3.6f) < 1e-4f) << s[0] << "x" << s[1];
  }
}

// ---------------------------------------------------------------- SafeArea, notch insets

// A canvas of reference 720 x 1280 with one stretched element.
eng::RectTransform* StretchedElement(eng::Object** out = nullptr) {
  eng::Object* canvas = eng::CreateObject("Canvas");
  canvas->AddComponent<eng::Canvas>();
  eng::Object* panel = eng::CreateObject("Panel", canvas);
  auto* rt = panel->AddComponent<eng::RectTransform>();
  rt->Stretch();
  if (out) *out = panel;
  return rt;
}

TEST_F(ViewHelpersTest, SafeAreaAnchorsThePanelToTheSafePartOfTheScreen) {
  SetScreen(1125, 2436);
  // A rectangle of x, y, width and height in pixels. The upper anchor is therefore (102 + 2232) /
  // 2436 = 2334 / 2436, not 2232 / 2436.
  E().camera.safeArea = {0, 102, 1125, 2232};
  eng::Object* o = nullptr;
  eng::RectTransform* rt = StretchedElement(&o);
  auto* safe = o->AddComponent<SafeArea>();
  Frame();
  // Panel was not set by the test, so the component must have found the rectangle on its own
  // object.
  EXPECT_EQ(safe->Panel.get(), rt);
  EXPECT_FLOAT_EQ(rt->anchorMin.x, 0);
  EXPECT_FLOAT_EQ(rt->anchorMin.y, 102.f / 2436.f);
  EXPECT_FLOAT_EQ(rt->anchorMax.x, 1);
  EXPECT_FLOAT_EQ(rt->anchorMax.y, 2334.f / 2436.f);
  EXPECT_EQ(safe->LastSafeArea, (eng::Rect{0, 102, 1125, 2232}));
  // Applied once: a later change of the safe area leaves the panel alone.
  E().camera.safeArea = {0, 0, 1125, 2436};
  Frames(3);
  EXPECT_FLOAT_EQ(rt->anchorMin.y, 102.f / 2436.f);
}

TEST_F(ViewHelpersTest, WithoutNotchesTheSafeAreaIsTheWholeScreen) {
  SetScreen(1080, 2340);
  // No safe area was set after the reset, and the camera then answers with the full screen size.
  EXPECT_EQ(E().camera.SafeArea(), (eng::Rect{0, 0, 1080, 2340}));
  eng::Object* o = nullptr;
  eng::RectTransform* rt = StretchedElement(&o);
  rt->anchorMin = {0.2f, 0.2f};  // a panel set smaller in the scene is stretched to the screen
  o->AddComponent<SafeArea>();
  Frame();
  EXPECT_EQ(rt->anchorMin, (Vec2{0, 0}));
  EXPECT_EQ(rt->anchorMax, (Vec2{1, 1}));
}

// The insets replace the scene's offsets at exactly 1125 x 2436 or 2436 x 1125. The row 1125 x
// 2435 is one pixel off and keeps (5, 6) and (-7, -8), as do the ordinary screens.
TEST_F(ViewHelpersTest, NotchInsetsOnlyOnTheOneScreenSize) {
  struct Case {
    int w, h;
    Vec2 offsetMin, offsetMax;
  };
  const float R = 1280;
  // In canvas units: inset is about 69.36 and side is 1280 / 1125 * 132, about 150.19. A positive
  // minimum offset and a negative maximum offset both move an edge inward, which is why the table
  // uses the same amount with opposite signs.
  const float inset = R * 0.054187193f, side = R / 1125.f * 132.f;
  const Vec2 sceneMin{5, 6}, sceneMax{-7, -8};
  const Case cases[] = {
      {1080, 2340, sceneMin, sceneMax},
      {720, 1280, sceneMin, sceneMax},
      {1125, 2435, sceneMin, sceneMax},
      {1125, 2436, {0, inset}, {0, -inset}},
      {2436, 1125, {side, R * 0.056f}, {-side, 0}},
  };
  for (const Case& c : cases) {
    SetUp();
    SetScreen(c.w, c.h);
    eng::Object* o = nullptr;
    eng::RectTransform* rt = StretchedElement(&o);
    // Nonzero on all four edges, so an edge that is overwritten with 0 can be told from one left
    // alone.
    rt->SetOffsetMin(sceneMin);
    rt->SetOffsetMax(sceneMax);
    auto* fix = o->AddComponent<AutoSetAnchorPosForIphonex>();
    Frame();
    EXPECT_EQ(fix->mCanvas.get(), eng::ui::CanvasOf(o));
    EXPECT_NEAR(rt->OffsetMin().x, c.offsetMin.x, 1e-3f) << c.w << "x" << c.h;
    EXPECT_NEAR(rt->OffsetMin().y, c.offsetMin.y, 1e-3f) << c.w << "x" << c.h;
    EXPECT_NEAR(rt->OffsetMax().x, c.offsetMax.x, 1e-3f) << c.w << "x" << c.h;
    EXPECT_NEAR(rt->OffsetMax().y, c.offsetMax.y, 1e-3f) << c.w << "x" << c.h;
    // The insets work through the offsets alone; the element must stay stretched to its parent.
    EXPECT_EQ(rt->anchorMin, (Vec2{0, 0}));
    EXPECT_EQ(rt->anchorMax, (Vec2{1, 1}));
  }
  EXPECT_NEAR(inset, 69.36f, 1e-2f);  // 132 of 2436 pixels of the 1280 reference height
}

// ---------------------------------------------------------------- skeleton tickers

// A skeleton on its own object with one 10-second animation of its bone "Bone".
eng::SkeletonAnimation* Skeleton(eng::Object* o) {
  eng::Object* bone = eng::CreateObject("Bone", o);
  bone->AddComponent<eng::Sprite>();
  auto* anim = o->AddComponent<eng::SkeletonAnimation>();
  anim->animations.push_back({"idle", 0, {{"Bone", {{0, {{0, 0}, 0, {1, 1}, 1}}, {10, {{10, 0}, 0, {1, 1}, 1}}}}}});
  anim->animationName = "idle";
  return anim;
}

// After its first frame a ticker has found the skeleton on its own object and turned off that
// skeleton's per-frame updates, otherwise the animation would be advanced twice. The world and UI
// versions differ in clearStateOnDisable.
TEST_F(ViewHelpersTest, TickersTakeOverTheAnimationBeforeTheFirstFrame) {
  eng::Object* world = eng::CreateObject("World");
  eng::SkeletonAnimation* w = Skeleton(world);
  auto* tw = world->AddComponent<SkeletonAnimTicker>();
  eng::Object* ui = eng::CreateObject("UI");
  eng::SkeletonAnimation* u = Skeleton(ui);
  auto* tu = ui->AddComponent<SkeletonAnimTickerUI>();
  EXPECT_FLOAT_EQ(tw->timeInterval, 1.f / 24.f);
  EXPECT_FLOAT_EQ(tw->deltaTime, 0);
  // With a frame time of 0, the values seen afterwards come from the start alone: a tick that
  // advances by 0 and then takes off one interval.
  Frame(0);  // Start, and a frame that adds nothing
  EXPECT_EQ(tw->skeletonAnimation.get(), w);
  EXPECT_EQ(tu->skeletonAnimation.get(), u);
  for (eng::SkeletonAnimation* a : {w, u}) {
    EXPECT_TRUE(a->Valid());
    EXPECT_FALSE(a->updateEveryFrame);
    ASSERT_NE(a->Current(), nullptr);
    EXPECT_FLOAT_EQ(a->TrackTime(), 0);
  }
  EXPECT_FALSE(w->clearStateOnDisable);
  EXPECT_TRUE(u->clearStateOnDisable);
  EXPECT_FLOAT_EQ(tw->deltaTime, -1.f / 24.f) << "the first tick leaves minus one interval";
  EXPECT_FLOAT_EQ(tu->deltaTime, -1.f / 24.f);
}

// A tick is due when the gathered time reaches the interval. It advances the animation by all that
// was gathered and then subtracts one interval, keeping the rest for the next. With 0.125 s, frame
// 3 has 0.0625 + 0.09375 = 0.15625: the track moves to 0.15625 and 0.03125 stays. Frame 4 brings
// that to exactly 0.125, so the track reaches 0.28125 and nothing stays.
TEST_F(ViewHelpersTest, TickerAdvancesByTheGatheredTimeAndCarriesTheRest) {
  eng::Object* o = eng::CreateObject("World");
  eng::SkeletonAnimation* anim = Skeleton(o);
  auto* ticker = o->AddComponent<SkeletonAnimTicker>();
  ticker->timeInterval = 0.125f;
  eng::Object* bone = o->Find("Bone");
  // Frames of 3/32 s: every value below is exact in binary.
  struct Step {
    float deltaTime, trackTime;
  };
  const Step steps[] = {
      {-0.03125f, 0},             // the start tick took one interval, the frame added 0.09375
      {0.0625f, 0},               // not due
      {0.03125f, 0.15625f},       // 0.15625 gathered: advanced by all of it, one interval off
      {0.0f, 0.28125f},           // 0.125: due exactly
      {0.09375f, 0.28125f},
      {0.0625f, 0.46875f},
  };
  int k = 0;
  for (const Step& s : steps) {
    Frame(0.09375f);
    ++k;
    EXPECT_FLOAT_EQ(ticker->deltaTime, s.deltaTime) << "frame " << k;
    EXPECT_FLOAT_EQ(anim->TrackTime(), s.trackTime) << "frame " << k;
    // The mesh follows each tick (the bone moves 1 unit a second).
    EXPECT_NEAR(bone->localPosition.x, s.trackTime, 1e-5f) << "frame " << k;
  }
}

// With quarter-second frames the gathered time reads -0.25, 0, 0.25 and then 0.5, which is due.
// One tick therefore moves the track by 0.5 although a full second has passed.
TEST_F(ViewHelpersTest, TheUiSkeletonMovesOnlyAtTheTicks) {
  eng::Object* o = eng::CreateObject("UI");
  eng::SkeletonAnimation* anim = Skeleton(o);
  auto* ticker = o->AddComponent<SkeletonAnimTickerUI>();
  ticker->timeInterval = 0.5f;
  Frames(4, 0.25f);  // 1 s: -0.5 after the start tick, ticks at 0.5 gathered
  EXPECT_FLOAT_EQ(anim->TrackTime(), 0.5f);
  EXPECT_FLOAT_EQ(ticker->deltaTime, 0);
}

TEST_F(ViewHelpersTest, AnExplicitAnimationIsUsedOverTheObjectsOwn) {
  eng::Object* own = eng::CreateObject("Own");
  eng::SkeletonAnimation* ownAnim = Skeleton(own);
  eng::Object* other = eng::CreateObject("Other");
  eng::SkeletonAnimation* otherAnim = Skeleton(other);
  auto* ticker = own->AddComponent<SkeletonAnimTicker>();
  // Set before the first frame, so the start finds a skeleton already chosen and does not look for
  // the object's own.
  ticker->skeletonAnimation = otherAnim;
  ticker->timeInterval = 0.25f;
  Frames(4, 0.25f);
  EXPECT_FALSE(otherAnim->updateEveryFrame);
  // The start tick costs one interval: frame 1 ends at 0 gathered, and each later frame brings
  // exactly one interval of 0.25.
  EXPECT_FLOAT_EQ(otherAnim->TrackTime(), 0.75f);  // ticks in frames 2, 3 and 4
  EXPECT_TRUE(ownAnim->updateEveryFrame) << "the object's own animation is left to itself";
  EXPECT_FLOAT_EQ(ownAnim->TrackTime(), 1.0f);
}

// ---------------------------------------------------------------- ButtonClickEffect

class ButtonClickEffectTest : public ViewHelpersTest {
 protected:
  void SetUp() override {
    ViewHelpersTest::SetUp();
    eng::Object* canvas = eng::CreateObject("Canvas");
    canvas->AddComponent<eng::Canvas>();
    button = eng::CreateObject("Button", canvas);
    auto* rt = button->AddComponent<eng::RectTransform>();
    rt->sizeDelta = {200, 100};
    button->AddComponent<eng::Image>();
    auto* b = button->AddComponent<eng::Button>();
    // Refers to the fixture, which is still alive when TearDown resets the engine and its objects.
    // Counted apart from the sounds, to tell the button's action from the effect's.
    b->onClick = [this] { ++actions; };
    effect = button->AddComponent<ButtonClickEffect>();
    effect->BindTo(b);
  }
  // A tap on the button's centre (screen 360, 640): down in one frame, up in the next.
  void Tap() {
    // Both events are queued before any frame runs, and the two frames then take them one after
    // the other.
    E().input.PointerDown({360, 640});
    E().input.PointerUp({360, 640});
    Frames(2);
  }
  // Counts every sound recorded since SetUp and checks each on the way, so a sound of another name
  // or volume fails the test as well.
  int Btns() const {
    int n = 0;
    for (auto& [name, volume] : SoundCalls::All()) {
      EXPECT_EQ(name, "btn");
      EXPECT_FLOAT_EQ(volume, 0.6f);
      ++n;
    }
    return n;
  }
  eng::Object* button = nullptr;
  ButtonClickEffect* effect = nullptr;
  int actions = 0;
};

// isClick is the guard: set by the first tap and cleared when the pulse ends, it makes the effect
// ignore taps in between. The second tap comes two frames later, well inside the 0.4 s pulse, so
// two actions but one sound are expected.
TEST_F(ButtonClickEffectTest, ADoubleTapPlaysOnceUntilThePulseEnds) {
  Tap();
  EXPECT_TRUE(effect->isClick);
  Tap();
  EXPECT_GT(button->localScale.x, 1.0f) << "pulsing";
  EXPECT_EQ(Btns(), 1);
  EXPECT_EQ(actions, 2) << "the button's own action is not the effect's to block";
  Frames(24);  // 0.4 s of pulse in all
  EXPECT_FALSE(effect->isClick);
  EXPECT_NEAR(button->localScale.x, 1.0f, 1e-5f);
  Tap();
  EXPECT_EQ(Btns(), 2);
}

// Calls the effect directly, so the pulse starts at a known moment with no input frames before it:
// 1.0 to 1.1 in the first 0.2 s and back to 1.0 in the next.
TEST_F(ButtonClickEffectTest, ThePulseReachesTheLargerScaleHalfway) {
  effect->ClickEffect();
  Frames(12);  // 0.2 s
  EXPECT_NEAR(button->localScale.x, 1.1f, 1e-4f);
  EXPECT_NEAR(button->localScale.y, 1.1f, 1e-4f);
  Frames(12);
  EXPECT_NEAR(button->localScale.x, 1.0f, 1e-4f);
}

// With oneClick the guard is not cleared when the pulse ends, so the later taps stay silent even a
// full second after it. The pulse itself still runs to its end and returns the scale to 1.
TEST_F(ButtonClickEffectTest, WithOneClickTheButtonNeverReactsAgain) {
  effect->oneClick = true;
  Tap();
  Frames(60);
  EXPECT_TRUE(effect->isClick);
  Tap();
  Frames(60);
  Tap();
  EXPECT_EQ(Btns(), 1);
  EXPECT_NEAR(button->localScale.x, 1.0f, 1e-5f);
}

// ---------------------------------------------------------------- CubeController

TEST_F(ViewHelpersTest, CubeTurnsAHundredDegreesASecondOnEachAxis) {
  eng::Object* cube = eng::CreateObject("Cube");
  cube->localEuler = {10, 20, 30};
  cube->AddComponent<CubeController>();
  Frame(0.5f);
  EXPECT_EQ(cube->localEuler, (eng::Vec3{60, 70, 80}));
  E().clock.timeScale = 0.5f;
  Frame(0.5f);
  EXPECT_EQ(cube->localEuler, (eng::Vec3{85, 95, 105}));
}

// ---------------------------------------------------------------- HUDFPS

TEST_F(ViewHelpersTest, FrameRateWindowShowsTheRateAndItsColour) {
  struct Case {
    float dt;
    int frames, decimals;
    const char* text;
    eng::Color color;
  };
  const eng::Color green(0, 1, 0), red(1, 0, 0), yellow(1, 1, 0);
  const Case cases[] = {
      {1.f / 64, 40, 1, "64.0", green},  {1.f / 32, 20, 1, "32.0", green},
      {1.f / 16, 10, 1, "16.0", red},    {1.f / 20, 12, 1, "20.0", red},
      {1.f / 8, 5, 1, "8.0", yellow},    {1.f / 10, 6, 0, "10", yellow},
      {1.f / 64, 40, 12, "64.0000000000", green},  // at most ten decimals
      {1.f / 64, 40, -3, "64", green},             // at least none
  };
  for (const Case& c : cases) {
    SetUp();
    HUDFPS* hud = HUDFPS::Create();
    hud->nbDecimal = c.decimals;
    Frames(c.frames, c.dt);
    EXPECT_EQ(hud->sFPS, c.text) << c.dt;
    EXPECT_EQ(hud->color, c.color) << c.dt;
    ASSERT_TRUE(hud->label);
    EXPECT_EQ(hud->label->text, std::string(c.text) + " FPS");
    EXPECT_EQ(hud->label->color, c.color);
    // A count below the number of frames stepped shows that the window began a new sum after its
    // update instead of averaging since the start.
    EXPECT_LT(hud->frames, c.frames) << "the sums restart at each update";
  }
}

TEST_F(ViewHelpersTest, FrameRateWindowSitsAtItsRectangleAndCanBeDragged) {
  SetScreen(1080, 2400);
  HUDFPS* hud = HUDFPS::Create();
  // At 60 frames a second the text would otherwise turn green, so white shows that the switch is
  // obeyed.
  hud->updateColor = false;
  Frames(40);
  EXPECT_EQ(hud->label->color, eng::Color::White());
  const eng::Rect r = eng::ui::ScreenRect(hud->window->gameObject);
  EXPECT_NEAR(r.x, 10, 1e-2f);
  EXPECT_NEAR(r.y, 10, 1e-2f);
  EXPECT_NEAR(r.width, 75, 1e-2f);
  EXPECT_NEAR(r.height, 50, 1e-2f);
  // Inside the window, which covers 10 to 85 across and 10 to 60 down. The drag adds the finger's
  // movement of (500, 1000) to the corner, giving (510, 1010), rather than putting the corner
  // under the finger.
  E().input.PointerDown({20, 30});
  // The press needs a frame of its own so that the window sees where it was grabbed before the
  // pointer moves.
  Frame();
  E().input.PointerMove({520, 1030});
  Frame();
  E().input.PointerUp({520, 1030});
  Frames(2);
  EXPECT_FLOAT_EQ(hud->startRect.x, 510);
  EXPECT_FLOAT_EQ(hud->startRect.y, 1010);
  const eng::Rect moved = eng::ui::ScreenRect(hud->window->gameObject);
  EXPECT_NEAR(moved.x, 510, 1e-2f);
  EXPECT_NEAR(moved.y, 1010, 1e-2f);
  // A touch elsewhere does not move it, and without allowDrag nothing does.
  E().input.PointerDown({900, 2000});
  Frame();
  E().input.PointerMove({100, 100});
  Frame();
  E().input.PointerUp({100, 100});
  Frames(2);
  EXPECT_FLOAT_EQ(hud->startRect.x, 510);
  hud->allowDrag = false;
  // Inside the moved window, which now starts at (510, 1010), so only allowDrag can be what stops
  // the drag.
  E().input.PointerDown({520, 1020});
  Frame();
  E().input.PointerMove({100, 100});
  Frame();
  E().input.PointerUp({100, 100});
  Frames(2);
  EXPECT_FLOAT_EQ(hud->startRect.x, 510);
}

TEST_F(ViewHelpersTest, FrameRateWindowSurvivesSceneLoads) {
  E().scenes.Register("A", [] { eng::CreateObject("SceneObject"); });
  E().scenes.LoadNow("A");
  HUDFPS* hud = HUDFPS::Create();
  // Asked after the load instead of the raw pointer, which would give no sign that its object had
  // been destroyed.
  eng::CompRef<HUDFPS> ref(hud);
  // The load is asked for here and takes place in the following frame, as in a running game.
  E().scenes.Load("A");
  Frame();
  ASSERT_TRUE(ref);
  EXPECT_NE(eng::FindObject("HUDFPS"), nullptr);
  EXPECT_NE(eng::FindObject("SceneObject"), nullptr);
  // About 0.67 s, enough for a fresh reading: the window has to go on counting, not merely exist.
  Frames(40);
  EXPECT_EQ(ref->sFPS, "60.0");
}

// ---------------------------------------------------------------- AnphalSkereton

TEST_F(ViewHelpersTest, TypedKeysFadeTheSkeletonOverFiveSeconds) {
  eng::Object* o = eng::CreateObject("Fairy");
  eng::SkeletonAnimation* anim = Skeleton(o);
  auto* fade = o->AddComponent<AnphalSkereton>();
  // The fade works on the animation's own skeleton by address, not on a copy, so the animation has
  // to be on the object before the fade is added.
  ASSERT_EQ(fade->skeleton, &anim->skeleton);
  EXPECT_FLOAT_EQ(anim->skeleton.color.a, 0) << "invisible when created";
  EXPECT_FLOAT_EQ(fade->Anphal(), 0);
  E().input.TypeText("a");
  Frames(150);  // 2.5 s
  const float mid = fade->Anphal();
  // Loose bounds around the half-way time: they prove a gradual fade without fixing the shape of
  // its curve.
  EXPECT_GT(mid, 0.3f);
  EXPECT_LT(mid, 1.0f);
  EXPECT_FLOAT_EQ(anim->skeleton.color.a, mid) << "the setter writes both";
  // 310 frames in all, about 5.17 s, a few more than the fade needs so that rounding cannot leave
  // it short of 1.
  Frames(160);
  EXPECT_FLOAT_EQ(fade->Anphal(), 1);
  EXPECT_NEAR(o->Find("Bone")->GetComponent<eng::Sprite>()->color.a, 1, 1e-6f) << "the mesh shows it";
  E().input.TypeText("x");  // other keys do nothing
  Frames(30);
  EXPECT_FLOAT_EQ(fade->Anphal(), 1);
  E().input.TypeText("H");
  Frames(310);
  EXPECT_FLOAT_EQ(fade->Anphal(), 0);
  EXPECT_FLOAT_EQ(anim->skeleton.color.a, 0);
}

}  // namespace
