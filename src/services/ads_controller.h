// The game's one bridge to the advert back end: starts it, keeps a banner loaded at the
// bottom and shows it only in the play scene, shows interstitials on request, and runs the
// rewarded video that pays for the continue, reporting its outcome through Data's flags.
#pragma once

#include <memory>
#include <string>

#include "engine/single.h"
#include "platform/platform.h"
#include "services/ads_port.h"

class AdsController : public eng::SingleInstance<AdsController, port::AdsController> {
 public:
  // The application key: PLORVANE_ADS_KEY, or the default.
  static constexpr const char* kDefaultAppKey = "b7e3c5a0";
  static std::string AppKey();

  // The back end; when none is set before the controller wakes, it asks the platform for its
  // own (Services::makeAdverts), and else adds the house back end to its own object.
  plat::Adverts* adverts = nullptr;

  void Awake() override;
  void Start() override;

  void ShowBanner() override;
  void HideBanner() override;
  bool IsLoadedReward() override;
  bool IsLoadedInterstitial() override;
  void ShowInterstitial() override;
  void ShowReward() override;
  // Reached twice for one pause: by the engine's broadcast and by the scenes that forward
  // theirs. The back end is told only when the state changes.
  void OnApplicationPause(bool paused) override;

  void RequestBanner();
  void RequestInterstitial();
  void RequestReward();

 private:
  void OnEvent(plat::AdKind kind, plat::AdEvent event);
  bool started = false;
  int pausedState = -1;  // unknown until the first pause notice
};
