// Small view components: camera fitting, safe-area and notch insets, skeleton tickers, the
// button press effect, a spinning decoration and two development aids (frame rate, skeleton fade).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/skeleton.h"
#include "engine/timer.h"
#include "engine/tween.h"
#include "engine/ui.h"

// Fits the world camera to the screen between a smallest and a largest visible area, and
// refits whenever the screen size changes.
class CCamera : public eng::Behaviour {
  ENG_KIND(CCamera);
 public:
  CCamera() = default;
  // The scene's settings: orientation and the visible area's bounds in reference pixels
  // (100 per world unit).
  CCamera(bool landscape_, float minWidth_, float maxWidth_, float minHeight_, float maxHeight_)
      : landscape(landscape_), minWidth(minWidth_), minHeight(minHeight_), maxWidth(maxWidth_), maxHeight(maxHeight_) {}

  // The screen is held sideways (aspects are width / height).
  bool landscape = false;
  // Smallest and largest visible area, in reference pixels (100 per world unit).
  float minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
  // The width is fixed (minWidth equals maxWidth).
  bool matchWidth = false;
  // Aspect bounds and the last screen's aspect (width / height in landscape, else height / width).
  float minAspect = 0, maxAspect = 0, aspect = 0;
  // The fitted visible half-width and half-height, in world units.
  float width = 0, height = 0;
  // The visible area in reference pixels.
  float virtualWidth = 0, virtualHeight = 0;
  // The last screen size fitted, in pixels.
  int screenWidth = 0, screenHeight = 0;
  // The camera fitted: the engine's one world camera.
  eng::Camera* cam = nullptr;
  // Run after each fit.
  std::vector<std::function<void()>> onScreenSizeChanged;

  // Takes the camera, derives the aspect bounds and fits once.
  void Awake() override;
  // Refits when the screen's pixel size differs from the last fitted.
  void Update() override;
  // Fits the camera's half-height to the current screen size.
  void Fit();
};

// Anchors a UI element to the screen's safe area (once, before its first frame).
class SafeArea : public eng::Behaviour {
 public:
  // The element to fit; its own object's rect transform when left unset.
  eng::CompRef<eng::RectTransform> Panel;
  // The safe area last applied, in pixels from the bottom-left.
  eng::Rect LastSafeArea;

  // Applies the screen's safe area once.
  void Start() override;
  // Sets the panel's anchors to r (pixels) as fractions of the screen, when r differs from the last.
  void ApplySafeArea(eng::Rect r);
};

// Insets a UI element from the notch and the home bar on the one phone screen that needs it
// (1125 x 2436 pixels, either way round); changes nothing on any other screen.
class AutoSetAnchorPosForIphonex : public eng::Behaviour {
 public:
  // The canvas whose reference height scales the insets; the element's own canvas when unset.
  eng::CompRef<eng::Canvas> mCanvas;

  // Sets the element's corner offsets for the matching screen, once.
  void Start() override;
};

// Runs a world skeleton's animation at a fixed tick instead of every frame.
class SkeletonAnimTicker : public eng::Behaviour {
 public:
  // The animation to drive; the one on this object when unset.
  eng::CompRef<eng::SkeletonAnimation> skeletonAnimation;
  // Seconds between ticks.
  float timeInterval = 1.f / 24.f;
  // Frame time gathered since the last tick, in seconds (the first tick leaves -timeInterval).
  float deltaTime = 0;

  // Takes and readies the animation, then ticks once.
  void Start() override;
  // Gathers the frame time and ticks when an interval is full.
  void Update() override;
  // Advances the animation by deltaTime, rebuilds its mesh and takes one interval off deltaTime.
  void Tick();

 protected:
  // Readies the animation before the first tick.
  virtual void Prepare(eng::SkeletonAnimation& anim);
};

// The same ticker for a skeleton drawn on the UI canvas.
class SkeletonAnimTickerUI : public SkeletonAnimTicker {
 protected:
  // Initialises the animation and turns its own per-frame advance off.
  void Prepare(eng::SkeletonAnimation& anim) override;
};

// The press effect of a button: "btn" and a pulse, one press at a time.
class ButtonClickEffect : public eng::Behaviour {
 public:
  // True while a press is being shown.
  bool isClick = false;
  // The button reacts only once.
  bool oneClick = false;

  // Plays "btn" at 0.6 and pulses the button (to 1.1 over 0.2 s and back); ignored while a
  // press is being shown.
  void ClickEffect();
  // Puts ClickEffect in front of whatever the button's onClick does now.
  void BindTo(eng::Button* button);
};

// A decoration that spins around all three axes at 100 degrees per second.
class CubeController : public eng::Behaviour {
 public:
  // Turns the object by 100 times the frame time, in degrees, about x, y and z.
  void Update() override;
};

// A frame-rate window for development that survives scene loads.
class HUDFPS : public eng::Behaviour {
 public:
  // The window, in screen pixels from the top-left.
  eng::Rect startRect{10, 10, 75, 50};
  // Tint the text with the rate's colour.
  bool updateColor = true;
  // The window can be dragged by a touch.
  bool allowDrag = true;
  // Seconds between updates of the shown rate.
  float frequency = 0.5f;
  // Decimals shown (clamped to 0..10).
  int nbDecimal = 1;
  // Frame rates summed and frames counted since the last update.
  float accum = 0;
  int frames = 0;
  // Green at 30 frames per second or more, red above 10, yellow at 10 or less.
  eng::Color color = eng::Color::White();
  // The shown rate.
  std::string sFPS;
  // The window's picture and text, made by Create.
  eng::CompRef<eng::RectTransform> window;
  eng::CompRef<eng::Image> windowImage;
  eng::CompRef<eng::UIText> label;

  // Builds the window on its own canvas, kept across scene loads.
  static HUDFPS* Create();
  // Keeps its object across scene loads.
  void Awake() override;
  // Starts the update every frequency seconds.
  void Start() override;
  // Counts the frame, follows a drag and lays the window out in screen pixels.
  void Update() override;
  // Turns the rates gathered since the last call into sFPS and color, and starts again.
  void Measure();

 private:
  bool dragging_ = false;
  eng::Vec2 grab_;
};

// A development aid: fades the object's skeleton in and out with the typed keys "a" and "h".
class AnphalSkereton : public eng::Behaviour {
 public:
  // The skeleton of this object's animation.
  eng::Skeleton* skeleton = nullptr;
  // Its opacity, 0 to 1.
  float anphal = 0;
  // The opacity, 0 to 1.
  float Anphal() const { return anphal; }
  // Sets the opacity of both the skeleton and anphal.
  void Anphal(float value);

  // Finds the skeleton and makes it invisible.
  void Awake() override;
  // Finds the skeleton if it was added after this component.
  void Start() override;
  // Starts a 5 s fade to 1 on "a" and to 0 on "h" (either case).
  void Update() override;

 private:
  void Bind();
  eng::TweenRef fade_;
};
