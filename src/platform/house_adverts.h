// Our own advert back end: no network and no tracking. The banner is a strip at the bottom
// promoting another of the game's modes; the interstitial is a full-screen card that can be
// closed after 3 s; the rewarded video is a 5 s animated card with a countdown that grants the
// reward when it runs to its end. While a full-screen advert is on screen the game gets the
// application pause and, when it closes, the resume, as a phone sends them.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/ui.h"
#include "platform/platform.h"

namespace plat {

class HouseAdverts : public eng::Component, public Adverts {
 public:
  // house: everything loads; none: nothing ever loads; flaky: each load fails at random
  // (seeded), and so does each show.
  enum class Mode { House, None, Flaky };
  static constexpr float kInterstitialCloseAfter = 3.f;
  static constexpr float kVideoLength = 5.f;
  // The banner's height and its message's width, in canvas units (a 720 x 1280 reference).
  static constexpr float kBannerHeight = 90.f;
  static constexpr float kBannerContentWidth = 680.f;

  // The mode of PLORVANE_ADS (house when unset or unknown); the seed of PLORVANE_ADS_SEED.
  static Mode ModeFromEnvironment();
  static uint32_t SeedFromEnvironment();

  Mode mode = Mode::House;
  uint32_t seed = 1;

  // Adverts.
  void Init(const std::string& appKey, const std::vector<std::string>& units) override;
  void TrackNetwork(bool on) override { tracking = on; }
  void LoadBanner() override;
  void DisplayBanner() override;
  void HideBanner() override;
  void LoadInterstitial() override;
  bool IsInterstitialReady() const override { return interstitialReady; }
  void ShowInterstitial() override;
  bool IsRewardedAvailable() const override { return rewardedReady; }
  void ShowRewarded() override;
  void SetPaused(bool paused) override { appPaused = paused; }
  void SetBannerCeiling(float worldY) override { ceilingY = worldY; }

  // What a player does to the advert on screen: close it now (its close button or the back
  // key, which work only once it may be closed), let it run to its end and close it, or close
  // it whatever its time. Each is a logged no-op with no advert on screen.
  void PressClose();
  void Watch() override;
  void CloseNow() override;

  // Test controls: what loads and whether the next show fails.
  void SetInterstitialReady(bool ready) { interstitialReady = ready; }
  void SetRewardedReady(bool ready) { rewardedReady = ready; }
  bool failNextShow = false;

  // What is on screen.
  bool BannerVisible() const { return bannerShown && bannerLoaded; }
  bool Showing() const { return showing != Showing_::Nothing; }
  AdKind ShowingKind() const { return showing == Showing_::Video ? AdKind::Rewarded : AdKind::Interstitial; }
  float Elapsed() const { return elapsed; }
  std::string initialisedKey;
  std::vector<std::string> initialisedUnits;
  bool tracking = false;
  bool appPaused = false;

  void Update() override;
  void OnDestroy() override;

 private:
  enum class Showing_ { Nothing, Card, Video };
  void Emit(AdKind kind, AdEvent event);
  bool LoadSucceeds();
  void Open(Showing_ what);
  void Finish();
  void BuildBanner();
  void LayoutBanner();
  void BuildCard();
  void Refresh();

  bool bannerLoaded = false, bannerShown = false;
  bool interstitialReady = false, rewardedReady = false;
  bool pendingBannerLoad = false, pendingInterstitialLoad = false, pendingRewardedLoad = false;
  Showing_ pending = Showing_::Nothing;
  Showing_ showing = Showing_::Nothing;
  float elapsed = 0;
  bool granted = false;
  uint32_t state = 1;
  eng::ObjRef bannerRoot, cardRoot;
  eng::Object* bannerContent = nullptr;
  eng::Object* bannerEdge = nullptr;
  float ceilingY = std::numeric_limits<float>::quiet_NaN();
  eng::UIText* countdown = nullptr;
  eng::Image* progress = nullptr;
  eng::Object* closeButton = nullptr;
  eng::UIText* cardTitle = nullptr;
  eng::UIText* cardLine = nullptr;
  eng::Object* cardPulse = nullptr;
};

}  // namespace plat
