// The house advert back end: its state, its timing and its pictures, drawn by code in the
// game's own canvas.
#include "platform/house_adverts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/engine.h"

namespace plat {

namespace {

eng::Object* UiElement(const std::string& name, eng::Object* parent, eng::Vec2 anchorMin, eng::Vec2 anchorMax,
                       eng::Vec2 position, eng::Vec2 size) {
  eng::Object* o = eng::CreateObject(name, parent);
  auto* rt = o->AddComponent<eng::RectTransform>();
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  rt->anchoredPosition = position;
  rt->sizeDelta = size;
  return o;
}

eng::Image* Panel(const std::string& name, eng::Object* parent, eng::Vec2 position, eng::Vec2 size, eng::Color color,
                  bool blocksTouches = false) {
  eng::Object* o = UiElement(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
  auto* image = o->AddComponent<eng::Image>();
  image->color = color;
  image->raycastTarget = blocksTouches;
  return image;
}

eng::UIText* Label(const std::string& name, eng::Object* parent, const std::string& text, eng::Vec2 position,
                   float fontSize, eng::Color color) {
  eng::Object* o = UiElement(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, position, {640, fontSize * 1.4f});
  auto* t = o->AddComponent<eng::UIText>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  return t;
}

eng::Object* CanvasRoot(const std::string& name, int sortOrder) {
  eng::Object* root = eng::CreateObject(name);
  eng::DontDestroyOnLoad(root);
  root->AddComponent<eng::Canvas>()->sortOrder = sortOrder;
  return root;
}

constexpr eng::Color kInk = eng::Color::Bytes(255, 236, 190);
constexpr eng::Color kGold = eng::Color::Bytes(255, 196, 84);

}  // namespace

HouseAdverts::Mode HouseAdverts::ModeFromEnvironment() {
  const char* v = std::getenv("PLORVANE_ADS");
  const std::string mode = v ? v : "";
  if (mode == "none") return Mode::None;
  if (mode == "flaky") return Mode::Flaky;
  return Mode::House;
}

uint32_t HouseAdverts::SeedFromEnvironment() {
  const char* v = std::getenv("PLORVANE_ADS_SEED");
  if (!v || !*v) return 1;
  return static_cast<uint32_t>(std::strtoul(v, nullptr, 10));
}

void HouseAdverts::Emit(AdKind kind, AdEvent event) {
  Log(std::string("advert: ") + AdKindName(kind) + " " + AdEventName(event));
  if (onEvent) onEvent(kind, event);
}

bool HouseAdverts::LoadSucceeds() {
  if (mode == Mode::None) return false;
  if (mode == Mode::House) return true;
  // A small generator of its own: the game's seeded sequence is not disturbed.
  state = state * 1664525u + 1013904223u;
  return (state >> 16) % 2 == 0;
}

void HouseAdverts::Init(const std::string& appKey, const std::vector<std::string>& units) {
  initialisedKey = appKey;
  initialisedUnits = units;
  state = seed ? seed : 1;
  // Rewarded videos load by themselves from now on.
  Emit(AdKind::Rewarded, AdEvent::Requested);
  pendingRewardedLoad = true;
}

void HouseAdverts::LoadBanner() {
  Emit(AdKind::Banner, AdEvent::Requested);
  pendingBannerLoad = true;
}

void HouseAdverts::DisplayBanner() {
  bannerShown = true;
  Refresh();
}

void HouseAdverts::HideBanner() {
  bannerShown = false;
  Refresh();
}

void HouseAdverts::LoadInterstitial() {
  Emit(AdKind::Interstitial, AdEvent::Requested);
  pendingInterstitialLoad = true;
}

void HouseAdverts::ShowInterstitial() {
  if (Showing() || pending != Showing_::Nothing || !interstitialReady || failNextShow ||
      (mode == Mode::Flaky && !LoadSucceeds())) {
    failNextShow = false;
    Emit(AdKind::Interstitial, AdEvent::ShowFailed);
    return;
  }
  interstitialReady = false;
  pending = Showing_::Card;
}

void HouseAdverts::ShowRewarded() {
  if (Showing() || pending != Showing_::Nothing || !rewardedReady || failNextShow ||
      (mode == Mode::Flaky && !LoadSucceeds())) {
    failNextShow = false;
    Emit(AdKind::Rewarded, AdEvent::ShowFailed);
    return;
  }
  rewardedReady = false;
  pending = Showing_::Video;
}

void HouseAdverts::Open(Showing_ what) {
  showing = what;
  elapsed = 0;
  granted = false;
  Refresh();
  Emit(ShowingKind(), AdEvent::Opened);
  // The advert covers the game: it is paused as a phone pauses an app under an advert.
  eng::E().SetApplicationPaused(eng::Engine::PauseCause::Covered, true);
}

void HouseAdverts::Finish() {
  const AdKind kind = ShowingKind();
  const bool video = showing == Showing_::Video;
  showing = Showing_::Nothing;
  Refresh();
  Emit(kind, AdEvent::Closed);
  // The next video loads by itself.
  if (video) pendingRewardedLoad = true;
  eng::E().SetApplicationPaused(eng::Engine::PauseCause::Covered, false);
}

void HouseAdverts::PressClose() {
  if (!Showing()) {
    Log("advert: nothing on screen to close");
    return;
  }
  // The interstitial's button works after its 3 s; the video's at any time (closing it early
  // forfeits the reward).
  if (showing == Showing_::Card && elapsed < kInterstitialCloseAfter) return;
  Finish();
}

void HouseAdverts::Watch() {
  if (!Showing()) {
    Log("advert: nothing on screen to watch");
    return;
  }
  if (showing == Showing_::Video && !granted) {
    granted = true;
    Emit(AdKind::Rewarded, AdEvent::Rewarded);
  }
  Finish();
}

void HouseAdverts::CloseNow() {
  if (!Showing()) {
    Log("advert: nothing on screen to close");
    return;
  }
  Finish();
}

void HouseAdverts::Update() {
  // Loads finish a frame after they are asked for, as a kit's answer comes later.
  if (pendingBannerLoad) {
    pendingBannerLoad = false;
    bannerLoaded = LoadSucceeds();
    Emit(AdKind::Banner, bannerLoaded ? AdEvent::Loaded : AdEvent::LoadFailed);
    Refresh();
  }
  if (pendingInterstitialLoad) {
    pendingInterstitialLoad = false;
    interstitialReady = LoadSucceeds();
    Emit(AdKind::Interstitial, interstitialReady ? AdEvent::Loaded : AdEvent::LoadFailed);
  }
  if (pendingRewardedLoad) {
    pendingRewardedLoad = false;
    rewardedReady = LoadSucceeds();
    Emit(AdKind::Rewarded, rewardedReady ? AdEvent::Loaded : AdEvent::LoadFailed);
  }
  if (pending != Showing_::Nothing) {
    const Showing_ what = pending;
    pending = Showing_::Nothing;
    Open(what);
    return;
  }
  if (!Showing()) {
    // The screen may have changed its size or its covered edges.
    if (BannerVisible()) LayoutBanner();
    return;
  }
  // Sent to the background, the advert stands still as a phone's does: its countdown does not
  // run on and no reward comes while nobody can watch.
  if (eng::E().ApplicationPausedBy(eng::Engine::PauseCause::Background)) return;
  elapsed += eng::E().clock.unscaledDeltaTime;
  if (eng::E().input.BackPressed()) {
    eng::E().input.ConsumeBack();
    PressClose();
    if (!Showing()) return;
  }
  if (showing == Showing_::Video && !granted && elapsed >= kVideoLength) {
    granted = true;
    Emit(AdKind::Rewarded, AdEvent::Rewarded);
  }
  Refresh();
}

void HouseAdverts::OnDestroy() {
  if (bannerRoot) eng::Destroy(bannerRoot.get());
  if (cardRoot) eng::Destroy(cardRoot.get());
}

void HouseAdverts::BuildBanner() {
  eng::Object* root = CanvasRoot("HouseBanner", 90);
  bannerRoot = root;
  eng::Object* strip = UiElement("Strip", root, {0, 0}, {1, 0}, {0, kBannerHeight / 2}, {0, kBannerHeight});
  auto* back = strip->AddComponent<eng::Image>();
  back->color = eng::Color::Bytes(38, 22, 60);
  back->raycastTarget = true;
  bannerEdge = Panel("Edge", strip, {0, kBannerHeight / 2 - 1}, {4000, 3}, kGold)->gameObject;
  // The message, kept whole within the screen's uncovered part (LayoutBanner).
  bannerContent = UiElement("BannerContent", strip, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {kBannerContentWidth, kBannerHeight});
  Panel("Square1", bannerContent, {-318, -14}, {26, 26}, eng::Color::Bytes(255, 120, 80));
  Panel("Square2", bannerContent, {-290, -14}, {26, 26}, eng::Color::Bytes(255, 120, 80));
  Panel("Square3", bannerContent, {-290, 14}, {26, 26}, eng::Color::Bytes(255, 120, 80));
  Label("Line", bannerContent, "Try Bomb Mode: clear the line before it blows!", {30, 0}, 26, kInk);
  root->SetActive(false);
}

void HouseAdverts::LayoutBanner() {
  const eng::Camera& cam = eng::E().camera;
  const float scale = bannerRoot->GetComponent<eng::Canvas>()->ScaleFactor(cam.screenWidth, cam.screenHeight);
  if (!(scale > 0)) return;
  // Like a phone's banner, it sits on the screen's uncovered part: above a home indicator, clear
  // of rounded corners; its background reaches down over the covered edge.
  const eng::Rect safe = cam.SafeArea();
  const float below = safe.y / scale;
  float fit = std::min(1.f, (safe.width / scale - 16.f) / kBannerContentWidth);
  // Where the scene keeps a part of the screen clear (the play scene's tray), the banner stays
  // under it: on a squat screen with a covered bottom edge it is made shorter.
  if (!std::isnan(ceilingY)) {
    const float room = (static_cast<float>(cam.screenHeight) - cam.WorldToScreenPoint({0, ceilingY, 0}).y) / scale - below;
    fit = std::min(fit, (room - 8.f) / kBannerHeight);  // with a little gap
  }
  fit = std::max(fit, 0.25f);
  const float height = kBannerHeight * fit;
  auto* strip = bannerContent->Parent()->GetComponent<eng::RectTransform>();
  strip->anchoredPosition = {0, (height + below) / 2};
  strip->sizeDelta = {0, height + below};
  bannerEdge->GetComponent<eng::RectTransform>()->anchoredPosition = {0, (height + below) / 2 - 1};
  auto* content = bannerContent->GetComponent<eng::RectTransform>();
  content->anchoredPosition = {(safe.x + safe.width / 2 - static_cast<float>(cam.screenWidth) / 2) / scale, below / 2};
  bannerContent->localScale = {fit, fit, 1};
}

void HouseAdverts::BuildCard() {
  eng::Object* root = CanvasRoot("HouseAdvert", 100);
  cardRoot = root;
  eng::Object* shade = UiElement("Shade", root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  auto* shadeImage = shade->AddComponent<eng::Image>();
  shadeImage->color = eng::Color::Bytes(8, 12, 24, 240);
  shadeImage->raycastTarget = true;  // nothing under the advert can be touched
  Panel("Card", root, {0, 0}, {600, 900}, eng::Color::Bytes(28, 52, 78));
  Panel("CardEdge", root, {0, 452}, {600, 6}, kGold);
  Label("Brand", root, "PLORVANE", {0, 340}, 72, kGold);
  cardTitle = Label("Title", root, "", {0, 250}, 38, kInk);
  // A little board of 5x5 squares whose middle one pulses.
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) {
      const bool lit = (i + j) % 2 == 0;
      Panel("Square", root, {-120.f + 60.f * j, 80.f - 60.f * i}, {54, 54},
            lit ? eng::Color::Bytes(255, 150, 70) : eng::Color::Bytes(70, 110, 150));
    }
  cardPulse = Panel("Pulse", root, {0, -40}, {54, 54}, kGold)->gameObject;
  cardLine = Label("Line", root, "", {0, -250}, 30, kInk);
  countdown = Label("Countdown", root, "", {0, -330}, 40, kGold);
  Panel("Track", root, {0, -390}, {500, 16}, eng::Color::Bytes(60, 84, 110));
  eng::Object* bar = UiElement("Bar", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -390}, {500, 16});
  progress = bar->AddComponent<eng::Image>();
  progress->color = kGold;
  progress->fillMethod = eng::FillMethod::Horizontal;
  progress->raycastTarget = false;
  closeButton = UiElement("AdvertClose", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {250, 400}, {80, 80});
  auto* closeImage = closeButton->AddComponent<eng::Image>();
  closeImage->color = eng::Color::Bytes(200, 60, 60);
  closeButton->AddComponent<eng::Button>()->onClick = [this] { PressClose(); };
  Label("X", closeButton, "X", {0, 0}, 44, eng::Color::White());
  root->SetActive(false);
}

void HouseAdverts::Refresh() {
  if (!bannerRoot) BuildBanner();
  if (!cardRoot) BuildCard();
  // The banner sits under a full-screen advert, as a kit's own banner does.
  const bool bannerOnScreen = BannerVisible() && !Showing();
  if (bannerOnScreen != bannerRoot->ActiveSelf()) Log(bannerOnScreen ? "advert: banner shown" : "advert: banner hidden");
  bannerRoot->SetActive(bannerOnScreen);
  if (BannerVisible() && !Showing()) LayoutBanner();
  cardRoot->SetActive(Showing());
  if (!Showing()) return;
  const bool video = showing == Showing_::Video;
  cardTitle->text = video ? "Watch to keep playing" : "Try Rotate Mode";
  cardLine->text = video ? "A 5x5 square clears for your comeback" : "Turn the pieces to fit the board!";
  const float length = video ? kVideoLength : kInterstitialCloseAfter;
  const float left = std::max(0.f, length - elapsed);
  if (video)
    countdown->text = left > 0 ? "Reward in " + std::to_string(static_cast<int>(std::ceil(left))) : "Reward granted!";
  else
    countdown->text = left > 0 ? "Close in " + std::to_string(static_cast<int>(std::ceil(left))) : "";
  progress->fillAmount = std::min(1.f, elapsed / length);
  // The interstitial's close button appears after its 3 s; the video's is always there.
  closeButton->SetActive(video || left <= 0);
  const float s = 1.f + 0.25f * std::sin(elapsed * 6.f);
  if (auto* rt = cardPulse->GetComponent<eng::RectTransform>()) rt->sizeDelta = {54 * s, 54 * s};
}

}  // namespace plat
