// The browser's advert back end. When the page offers the web-game advert placement API
// (window.adBreak and window.adConfig), interstitials and rewarded videos are placed through
// it; the banner, and every advert the page cannot place (no API, a call that throws, a break
// that ends without an advert, or no answer at all), are served by the house back end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/object.h"
#include "platform/house_adverts.h"
#include "platform/platform.h"

namespace plat::web {

class WebAdverts : public eng::Component, public Adverts {
 public:
  // Seconds a placement may take to start its advert or to say it has none; after that the
  // house serves instead.
  static constexpr float kStartWithin = 5.f;
  // Seconds after a rewarded break that offered no video before another is asked for.
  static constexpr float kRewardRetryAfter = 20.f;

  // Adds the web back end and its house fallback to owner; the house takes its mode and seed
  // from the environment as it does everywhere.
  static WebAdverts* Create(eng::Object* owner);

  HouseAdverts* house = nullptr;

  // Adverts.
  void Init(const std::string& appKey, const std::vector<std::string>& units) override;
  void TrackNetwork(bool on) override;
  void LoadBanner() override;
  void DisplayBanner() override;
  void HideBanner() override;
  void SetBannerCeiling(float worldY) override { house->SetBannerCeiling(worldY); }
  void LoadInterstitial() override;
  bool IsInterstitialReady() const override;
  void ShowInterstitial() override;
  bool IsRewardedAvailable() const override;
  void ShowRewarded() override;
  void SetPaused(bool paused) override;
  void Watch() override;
  void CloseNow() override;

  void Update() override;
  void OnDestroy() override;

 private:
  // One adBreak call and what became of it.
  struct Break {
    int id = 0;
    AdKind kind = AdKind::Interstitial;
    bool asked = false;   // the game asked to show it (a rewarded break waits for that)
    bool opened = false;  // beforeAd came: the page's advert is on screen
    bool closed = false;  // afterAd came
    float waited = 0;     // seconds since it was asked for with nothing heard
  };
  void Emit(AdKind kind, AdEvent event, const std::string& how = "page");
  void ArmReward();
  void Handle(int id, const std::string& what, const std::string& status);
  void Open(Break& b);
  void Close(Break& b);
  void Fallback(Break& b, const std::string& why);
  Break* Find(int id);

  bool page = false;    // the page offers the placement API
  bool rewardReady = false;  // the armed rewarded break offered a video (beforeReward)
  int rewardBreak = 0;  // id of the armed rewarded break, 0 for none
  float rewardRetry = -1;  // seconds until the next rewarded break is asked for; < 0: none due
  std::vector<Break> breaks;
  float mutedVolume = -1;  // the game's volume while the page's advert plays, < 0 when none does
};

}  // namespace plat::web
