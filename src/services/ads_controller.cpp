// The advertising controller's start-up, operations and event handlers.
#include "services/ads_controller.h"

#include <cstdlib>

#include "engine/engine.h"
#include "engine/tween.h"
#include "platform/house_adverts.h"

std::string AdsController::AppKey() {
  const char* v = std::getenv("PLORVANE_ADS_KEY");
  return v && *v ? v : kDefaultAppKey;
}

void AdsController::Awake() {
  if (!adverts && plat::Current().makeAdverts) adverts = plat::Current().makeAdverts(gameObject);
  if (!adverts) {
    auto* house = gameObject->AddComponent<plat::HouseAdverts>();
    house->mode = plat::HouseAdverts::ModeFromEnvironment();
    house->seed = plat::HouseAdverts::SeedFromEnvironment();
    adverts = house;
  }
  adverts->onEvent = [this](plat::AdKind kind, plat::AdEvent event) { OnEvent(kind, event); };
}

void AdsController::Start() {
  if (started || !adverts) return;
  started = true;
  adverts->Init(AppKey(), {"rewardedvideo", "interstitial", "banner"});
  adverts->TrackNetwork(true);
  RequestBanner();
  RequestInterstitial();
  RequestReward();
}

void AdsController::RequestBanner() {
  if (adverts) adverts->LoadBanner();
}

void AdsController::RequestInterstitial() {
  if (adverts) adverts->LoadInterstitial();
}

// The handlers are connected once, in Awake; videos load by themselves.
void AdsController::RequestReward() {}

void AdsController::ShowBanner() {
  if (adverts) adverts->DisplayBanner();
}

void AdsController::HideBanner() {
  if (adverts) adverts->HideBanner();
}

bool AdsController::IsLoadedReward() { return adverts && adverts->IsRewardedAvailable(); }

bool AdsController::IsLoadedInterstitial() { return adverts && adverts->IsInterstitialReady(); }

void AdsController::ShowInterstitial() {
  if (adverts) adverts->ShowInterstitial();
}

namespace {

// An advert that never came on screen: the game hears the pause and resume it would have
// heard around it, so the flow waiting for them (the video's outcome, the game-over panel)
// goes on instead of waiting for ever.
void AsIfAnAdvertHadShown() {
  // An advert still on screen (one asked for over another) keeps the game paused and its
  // animations still; its own close resumes them.
  if (eng::E().ApplicationPausedBy(eng::Engine::PauseCause::Covered)) return;
  eng::tween::PlayAll();
  eng::E().SetApplicationPaused(eng::Engine::PauseCause::Covered, true);
  eng::E().SetApplicationPaused(eng::Engine::PauseCause::Covered, false);
}

}  // namespace

void AdsController::ShowReward() {
  AdsFlags::isFinishVideoReward = false;
  AdsFlags::isViewVideo = true;
  if (!IsLoadedReward()) {
    // The video went between the offer and the answer: no reward, and the game goes on to
    // its end.
    plat::Log("advert: rewarded not available");
    AsIfAnAdvertHadShown();
    return;
  }
  eng::tween::PauseAll();
  adverts->ShowRewarded();
}

void AdsController::OnApplicationPause(bool paused) {
  const int now = paused ? 1 : 0;
  if (now == pausedState || !adverts) return;
  pausedState = now;
  adverts->SetPaused(paused);
}

void AdsController::OnEvent(plat::AdKind kind, plat::AdEvent event) {
  using plat::AdEvent;
  using plat::AdKind;
  switch (kind) {
    case AdKind::Banner:
      if (event == AdEvent::Loaded) {
        if (eng::E().scenes.ActiveName() == "GamePlay")
          adverts->DisplayBanner();
        else
          adverts->HideBanner();
      }
      break;
    case AdKind::Interstitial:
      if (event == AdEvent::Opened) eng::tween::PauseAll();
      if (event == AdEvent::ShowFailed) AsIfAnAdvertHadShown();
      if (event == AdEvent::Closed) {
        eng::tween::PlayAll();
        RequestInterstitial();
      }
      break;
    case AdKind::Rewarded:
      if (event == AdEvent::Rewarded) AdsFlags::isFinishVideoReward = true;
      if (event == AdEvent::Closed) {
        eng::tween::PlayAll();
        if (!AdsFlags::isFinishVideoReward) AdsFlags::isShowInterstitial = false;
      }
      // A video that never showed pays nothing: the continue flow ends in a game over.
      if (event == AdEvent::ShowFailed) AsIfAnAdvertHadShown();
      break;
  }
}
