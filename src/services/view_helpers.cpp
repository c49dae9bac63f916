// The view components: camera fitting, insets, skeleton tickers, press effect and development aids.
#include "services/view_helpers.h"

#include <algorithm>
#include <cstdio>

#include "engine/engine.h"
#include "engine/text.h"
#include "services/sound_manager.h"

// ---------------------------------------------------------------- CCamera

void CCamera::Awake() {
  cam = &eng::E().camera;
  matchWidth = minWidth == maxWidth;
  // The smallest aspect pairs the narrowest side with the longest other side. In landscape the
  // heights are taken the other way round from the widths, or with two different heights the
  // bounds would cross and the clamp below would pin every screen to one of them.
  if (landscape) {
    minAspect = minWidth / std::max(minHeight, maxHeight);
    maxAspect = maxWidth / std::min(minHeight, maxHeight);
  } else {
    minAspect = minHeight / std::max(minWidth, maxWidth);
    maxAspect = maxHeight / std::min(minWidth, maxWidth);
  }
  Fit();
}

void CCamera::Update() {
  if (!cam) return;
  if (cam->screenWidth != screenWidth || cam->screenHeight != screenHeight) Fit();
}

void CCamera::Fit() {
  if (!cam) return;
  screenWidth = cam->screenWidth;
  screenHeight = cam->screenHeight;
  const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
  aspect = landscape ? w / h : h / w;
  // Not std::clamp: crossed bounds from the scene would be undefined there.
  const float a = std::max(minAspect, std::min(aspect, maxAspect));
  if (landscape) {
    if (matchWidth) {
      width = minWidth / 200.f;
      height = width / a;
    } else {
      height = minHeight / 200.f;
      width = a * height;
    }
    cam->orthographicSize = aspect < minAspect ? width / aspect : height;
  } else {
    if (matchWidth) {
      width = minWidth / 200.f;
      height = a * width;
    } else {
      height = minHeight / 200.f;
      width = height / a;
    }
    cam->orthographicSize = aspect < maxAspect ? height : aspect * width;
  }
  virtualHeight = cam->orthographicSize * 200.f;
  virtualWidth = landscape ? virtualHeight * aspect : virtualHeight / aspect;
  // A callback may register another; index so the vector may grow.
  for (size_t i = 0; i < onScreenSizeChanged.size(); ++i)
    if (onScreenSizeChanged[i]) onScreenSizeChanged[i]();
}

// ---------------------------------------------------------------- SafeArea

// Builders set the panel after adding the component, so the fit waits for the first frame.
void SafeArea::Start() {
  if (!Panel) Panel = gameObject->GetComponent<eng::RectTransform>();
  ApplySafeArea(eng::E().camera.SafeArea());
}

void SafeArea::ApplySafeArea(eng::Rect r) {
  if (r == LastSafeArea) return;
  LastSafeArea = r;
  eng::RectTransform* panel = Panel.get();
  if (!panel) return;
  const eng::Camera& c = eng::E().camera;
  const float w = static_cast<float>(c.screenWidth), h = static_cast<float>(c.screenHeight);
  panel->anchorMin = {r.x / w, r.y / h};
  panel->anchorMax = {(r.x + r.width) / w, (r.y + r.height) / h};
}

// ---------------------------------------------------------------- AutoSetAnchorPosForIphonex

void AutoSetAnchorPosForIphonex::Start() {
  if (!mCanvas) mCanvas = eng::ui::CanvasOf(gameObject);
  auto* rt = gameObject->GetComponent<eng::RectTransform>();
  if (!mCanvas || !rt) return;
  const float R = mCanvas->referenceResolution.y;
  const eng::Camera& c = eng::E().camera;
  if (c.screenWidth == 1125 && c.screenHeight == 2436) {
    const float inset = R * 0.054187193f;  // 132 of 2436 pixels
    rt->SetOffsetMin({0, inset});
    rt->SetOffsetMax({0, -inset});
  } else if (c.screenWidth == 2436 && c.screenHeight == 1125) {
    const float s = R / 1125.f * 132.f;
    rt->SetOffsetMin({s, R * 0.056f});
    rt->SetOffsetMax({-s, 0});
  }
}

// ---------------------------------------------------------------- skeleton tickers

void SkeletonAnimTicker::Start() {
  if (!skeletonAnimation) skeletonAnimation = gameObject->GetComponent<eng::SkeletonAnimation>();
  eng::SkeletonAnimation* anim = skeletonAnimation.get();
  if (!anim) return;
  Prepare(*anim);
  Tick();
}

void SkeletonAnimTicker::Prepare(eng::SkeletonAnimation& anim) {
  anim.Initialize();
  anim.clearStateOnDisable = false;
  anim.updateEveryFrame = false;
}

// The UI skeleton keeps its clear-on-disable; its own per-frame advance is turned off as well,
// since running it besides the ticks would play the animation at more than its speed.
void SkeletonAnimTickerUI::Prepare(eng::SkeletonAnimation& anim) {
  anim.Initialize();
  anim.updateEveryFrame = false;
}

void SkeletonAnimTicker::Update() {
  if (!skeletonAnimation) return;
  deltaTime += eng::E().clock.deltaTime;
  if (deltaTime >= timeInterval) Tick();
}

void SkeletonAnimTicker::Tick() {
  eng::SkeletonAnimation* anim = skeletonAnimation.get();
  if (!anim) return;
  anim->Advance(deltaTime);
  anim->RebuildMesh();
  deltaTime -= timeInterval;
}

// ---------------------------------------------------------------- ButtonClickEffect

void ButtonClickEffect::ClickEffect() {
  if (isClick) return;
  isClick = true;
  SoundManager::PlaySound("btn", 0.6f);
  // The tween dies with the button, so the callback never outlives this component.
  eng::tween::Pulse(gameObject).OnComplete([this] {
    if (!oneClick) isClick = false;
  });
}

void ButtonClickEffect::BindTo(eng::Button* button) {
  if (!button) return;
  eng::CompRef<ButtonClickEffect> self(this);
  button->onClick = [self, previous = std::move(button->onClick)] {
    if (ButtonClickEffect* e = self.get()) e->ClickEffect();
    if (previous) previous();
  };
}

// ---------------------------------------------------------------- CubeController

void CubeController::Update() {
  const float turn = 100.f * eng::E().clock.deltaTime;
  gameObject->localEuler = gameObject->localEuler + eng::Vec3{turn, turn, turn};
}

// ---------------------------------------------------------------- HUDFPS

HUDFPS* HUDFPS::Create() {
  eng::Object* root = eng::CreateObject("HUDFPS");
  auto* canvas = root->AddComponent<eng::Canvas>();
  canvas->sortOrder = 1000;  // over every panel and the scene fade
  eng::Object* win = eng::CreateObject("Window", root);
  auto* rt = win->AddComponent<eng::RectTransform>();
  rt->anchorMin = rt->anchorMax = {0, 1};
  rt->pivot = {0, 1};
  auto* img = win->AddComponent<eng::Image>();
  img->color = eng::Color(0.08f, 0.1f, 0.12f, 0.75f);
  eng::Object* txt = eng::CreateObject("Text", win);
  txt->AddComponent<eng::RectTransform>()->Stretch();
  auto* text = txt->AddComponent<eng::UIText>();
  text->align = eng::Align::Center;
  auto* hud = root->AddComponent<HUDFPS>();
  hud->window = rt;
  hud->windowImage = img;
  hud->label = text;
  return hud;
}

void HUDFPS::Awake() {
  if (!gameObject->Parent()) eng::DontDestroyOnLoad(gameObject);
}

void HUDFPS::Start() { InvokeRepeating("FPS", frequency, frequency, [this] { Measure(); }); }

void HUDFPS::Measure() {
  const float fps = frames > 0 ? accum / static_cast<float>(frames) : 0.f;
  const int decimals = std::clamp(nbDecimal, 0, 10);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(fps));
  sFPS = buf;
  if (fps >= 30)
    color = eng::Color(0, 1, 0);
  else if (fps > 10)
    color = eng::Color(1, 0, 0);
  else
    color = eng::Color(1, 1, 0);
  accum = 0;
  frames = 0;
}

void HUDFPS::Update() {
  const eng::Clock& clock = eng::E().clock;
  // timeScale / deltaTime is the real rate; a frame that took no time has none.
  if (clock.deltaTime > 0) {
    accum += clock.timeScale / clock.deltaTime;
    ++frames;
  }

  const eng::Input& in = eng::E().input;
  if (allowDrag && in.TouchCount() > 0) {
    const eng::Touch& t = in.GetTouch(0);
    if (t.phase == eng::TouchPhase::Began && startRect.Contains(t.position)) {
      dragging_ = true;
      grab_ = t.position - eng::Vec2{startRect.x, startRect.y};
    } else if (t.phase == eng::TouchPhase::Ended || t.phase == eng::TouchPhase::Canceled) {
      dragging_ = false;
    }
    if (dragging_) {
      startRect.x = t.position.x - grab_.x;
      startRect.y = t.position.y - grab_.y;
    }
  } else {
    dragging_ = false;
  }

  // The window is laid out in screen pixels, whatever the canvas scale.
  eng::RectTransform* rt = window.get();
  auto* canvas = gameObject->GetComponent<eng::Canvas>();
  if (!rt || !canvas) return;
  const eng::Camera& cam = eng::E().camera;
  const float scale = canvas->ScaleFactor(cam.screenWidth, cam.screenHeight);
  rt->anchoredPosition = {startRect.x / scale, -startRect.y / scale};
  rt->sizeDelta = {startRect.width / scale, startRect.height / scale};
  if (eng::UIText* text = label.get()) {
    text->text = sFPS + " FPS";
    // As large as the window's height allows, shrunk to keep the whole text inside its width.
    float px = startRect.height * 0.42f;
    const float wide = eng::text::MeasureLine(text->text, 100.f) / 100.f;
    if (wide > 0) px = std::min(px, startRect.width * 0.9f / wide);
    text->fontSize = px / scale;
    text->color = updateColor ? color : eng::Color::White();
  }
}

// ---------------------------------------------------------------- AnphalSkereton

void AnphalSkereton::Bind() {
  if (skeleton) return;
  if (auto* anim = gameObject->GetComponent<eng::SkeletonAnimation>()) skeleton = &anim->skeleton;
}

void AnphalSkereton::Anphal(float value) {
  anphal = value;
  if (skeleton) skeleton->color.a = value;
}

void AnphalSkereton::Awake() {
  Bind();
  Anphal(0);
}

// The animation may be added after this component; it is looked up again before the first frame.
void AnphalSkereton::Start() {
  Bind();
  Anphal(anphal);
}

// Our input has no key codes besides back: the keys arrive as typed text.
void AnphalSkereton::Update() {
  for (char ch : eng::E().input.TextTyped()) {
    float target;
    if (ch == 'h' || ch == 'H')
      target = 0;
    else if (ch == 'a' || ch == 'A')
      target = 1;
    else
      continue;
    fade_.Kill();
    fade_ = eng::tween::To(
        gameObject, [this] { return anphal; }, [this](float v) { Anphal(v); }, target, 5.f);
  }
}
