// What the game sees of the advertising controller (services/ads_controller.h), and the
// outcome flags of its rewarded video, which the game settings know as Data's flags.
#pragma once

#include "engine/single.h"

// The flags a rewarded video sets; the game settings know them as Data::isViewVideo,
// Data::isFinishVideoReward and Data::isShowInterstitial, and reset them.
struct AdsFlags {
  // A rewarded video has been started and its end is awaited.
  static inline bool isViewVideo = false;
  // The rewarded video has paid out its reward.
  static inline bool isFinishVideoReward = false;
  // An interstitial advert may be shown at the next game over.
  static inline bool isShowInterstitial = true;
};

namespace port {

// The advertising controller. Without one: no banner, no video, no interstitial. The latest
// claimant holds the slot (a stand-in of a test's scene replaces the game's controller; a
// second real controller still destroys itself, by its own single-instance slot).
class AdsController : public eng::Port<AdsController, eng::Claimant, eng::Claim::Latest> {
 public:
  virtual void ShowBanner() {}
  // Hides the banner (the loading screen and the menu show none).
  virtual void HideBanner() {}
  // True when a rewarded video is ready to be shown.
  virtual bool IsLoadedReward() { return false; }
  // True when an interstitial is ready to be shown.
  virtual bool IsLoadedInterstitial() { return false; }
  virtual void ShowInterstitial() {}
  // Starts a rewarded video; its outcome comes back through Data::isViewVideo and
  // Data::isFinishVideoReward.
  virtual void ShowReward() {}
  // Tells the advertising side that the application was paused (true) or resumed.
  virtual void OnApplicationPause(bool /*paused*/) override {}
};

}  // namespace port
