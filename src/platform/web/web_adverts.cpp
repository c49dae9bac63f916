// The browser's advert back end: breaks placed through the page's adBreak, their callbacks
// queued in the page and handled in the next frame, and the house back end behind them.
#include "platform/web/web_adverts.h"

#include <emscripten.h>

#include <algorithm>
#include <cstddef>

#include "engine/engine.h"

namespace {

// 1 when the page offers the placement API.
EM_JS(int, plorvane_ads_page_offers, (), {
  return (typeof window.adBreak === 'function' && typeof window.adConfig === 'function') ? 1 : 0;
});

// Asks the page to preload its breaks; 0 when the call throws.
EM_JS(int, plorvane_ads_config, (), {
  try {
    window.adConfig({ preloadAdBreaks: 'on', sound: 'on' });
    return 1;
  } catch (e) {
    console.warn('advert: adConfig failed: ' + e);
    return 0;
  }
});

// Places a break (an interstitial, or a rewarded video the game shows later through the
// function beforeReward hands over). Its callbacks only queue what they report, for the next
// frame to handle; 0 when adBreak throws.
EM_JS(int, plorvane_ads_break, (int id, int rewarded, const char* name), {
  var q = Module.plorvaneAdverts || (Module.plorvaneAdverts = { queue: [], show: {} });
  var say = function(what, status) { q.queue.push({ id: id, what: what, status: status || "" }); };
  var o = {
    type: rewarded ? 'reward' : 'next',
    name: UTF8ToString(name),
    beforeAd: function() { say('beforeAd'); },
    afterAd: function() { say('afterAd'); },
    adBreakDone: function(info) { say('adBreakDone', info && info.breakStatus ? String(info.breakStatus) : ""); }
  };
  if (rewarded) {
    o.beforeReward = function(showAdFn) {
      if (typeof showAdFn != 'function') return;
      q.show[id] = showAdFn;
      say('beforeReward');
    };
    o.adDismissed = function() { say('adDismissed'); };
    o.adViewed = function() { say('adViewed'); };
  }
  try {
    window.adBreak(o);
    return 1;
  } catch (e) {
    console.warn('advert: adBreak failed: ' + e);
    return 0;
  }
});

// Shows the rewarded video a break offered; 0 when it has none to show or the call throws.
EM_JS(int, plorvane_ads_show_reward, (int id), {
  var q = Module.plorvaneAdverts;
  var show = q && q.show[id];
  if (!show) return 0;
  delete q.show[id];
  try {
    show();
    return 1;
  } catch (e) {
    console.warn('advert: showing the rewarded video failed: ' + e);
    return 0;
  }
});

// Forgets the video a break offered (the break is given up).
EM_JS(void, plorvane_ads_forget, (int id), {
  var q = Module.plorvaneAdverts;
  if (q) delete q.show[id];
});

// Takes the oldest queued report: returns its break's id (0 when none is queued) and writes
// what it is and its status.
EM_JS(int, plorvane_ads_next, (char* what, int whatSize, char* status, int statusSize), {
  var q = Module.plorvaneAdverts;
  if (!q || !q.queue.length) return 0;
  var e = q.queue.shift();
  stringToUTF8(String(e.what), what, whatSize);
  stringToUTF8(String(e.status), status, statusSize);
  return e.id;
});

int g_nextBreak = 1;

}  // namespace

namespace plat::web {

WebAdverts* WebAdverts::Create(eng::Object* owner) {
  auto* web = owner->AddComponent<WebAdverts>();
  auto* house = owner->AddComponent<HouseAdverts>();
  house->mode = HouseAdverts::ModeFromEnvironment();
  house->seed = HouseAdverts::SeedFromEnvironment();
  // The house's events are the game's events, whoever asked for its advert.
  house->onEvent = [web](AdKind kind, AdEvent event) {
    if (web->onEvent) web->onEvent(kind, event);
  };
  web->house = house;
  return web;
}

void WebAdverts::Emit(AdKind kind, AdEvent event, const std::string& how) {
  Log(std::string("advert: ") + AdKindName(kind) + " " + AdEventName(event) + " (" + how + ")");
  if (onEvent) onEvent(kind, event);
}

WebAdverts::Break* WebAdverts::Find(int id) {
  for (Break& b : breaks)
    if (b.id == id) return &b;
  return nullptr;
}

void WebAdverts::Init(const std::string& appKey, const std::vector<std::string>& units) {
  house->Init(appKey, units);
  page = plorvane_ads_page_offers() && plorvane_ads_config();
  Log(page ? "advert: the page places the interstitials and rewarded videos; the house serves the banner"
           : "advert: the page has no advert placement; the house serves every advert");
  if (page) ArmReward();
}

void WebAdverts::TrackNetwork(bool on) { house->TrackNetwork(on); }
void WebAdverts::LoadBanner() { house->LoadBanner(); }
void WebAdverts::DisplayBanner() { house->DisplayBanner(); }
void WebAdverts::HideBanner() { house->HideBanner(); }
void WebAdverts::SetPaused(bool paused) { house->SetPaused(paused); }

// The house keeps one loaded as well, to serve when the page places none.
void WebAdverts::LoadInterstitial() { house->LoadInterstitial(); }

// The page decides at the break itself whether it has an advert; the house stands behind it.
bool WebAdverts::IsInterstitialReady() const { return page || house->IsInterstitialReady(); }

bool WebAdverts::IsRewardedAvailable() const { return rewardReady || house->IsRewardedAvailable(); }

void WebAdverts::ArmReward() {
  rewardRetry = -1;
  const int id = g_nextBreak++;
  Emit(AdKind::Rewarded, AdEvent::Requested);
  if (!plorvane_ads_break(id, 1, "rewardedvideo")) {
    Emit(AdKind::Rewarded, AdEvent::LoadFailed, "page: adBreak failed");
    rewardRetry = kRewardRetryAfter;
    return;
  }
  Break b;
  b.id = id;
  b.kind = AdKind::Rewarded;
  breaks.push_back(b);
  rewardBreak = id;
}

void WebAdverts::ShowInterstitial() {
  const bool busy = house->Showing() || std::any_of(breaks.begin(), breaks.end(), [](const Break& b) { return b.asked; });
  if (!page || busy) {
    // The house shows it, or says it cannot.
    house->ShowInterstitial();
    return;
  }
  Break b;
  b.id = g_nextBreak++;
  b.kind = AdKind::Interstitial;
  b.asked = true;
  if (!plorvane_ads_break(b.id, 0, "interstitial")) {
    Fallback(b, "adBreak failed");
    return;
  }
  breaks.push_back(b);
}

void WebAdverts::ShowRewarded() {
  Break* b = rewardReady ? Find(rewardBreak) : nullptr;
  const bool busy = house->Showing() || std::any_of(breaks.begin(), breaks.end(), [](const Break& x) { return x.asked; });
  if (!b || busy) {
    house->ShowRewarded();
    return;
  }
  rewardReady = false;
  rewardBreak = 0;
  b->asked = true;
  if (!plorvane_ads_show_reward(b->id)) {
    Break failed = *b;
    breaks.erase(breaks.begin() + (b - breaks.data()));
    Fallback(failed, "its video could not be shown");
    rewardRetry = 0;
  }
}

// The page's advert is not the game's to play on or close; the house's is.
void WebAdverts::Watch() {
  if (mutedVolume >= 0) {
    Log("advert: the page's advert is on screen; it plays and closes by itself");
    return;
  }
  house->Watch();
}

void WebAdverts::CloseNow() {
  if (mutedVolume >= 0) {
    Log("advert: the page's advert is on screen; it plays and closes by itself");
    return;
  }
  house->CloseNow();
}

void WebAdverts::Open(Break& b) {
  if (b.opened) return;
  b.opened = true;
  // The page's advert plays its own sound; the game is silent under it.
  eng::Mixer& mixer = eng::E().mixer;
  if (mutedVolume < 0) mutedVolume = mixer.masterVolume;
  mixer.masterVolume = 0;
  Emit(b.kind, AdEvent::Opened);
  eng::E().SetApplicationPaused(eng::Engine::PauseCause::Covered, true);
}

void WebAdverts::Close(Break& b) {
  if (!b.opened || b.closed) return;
  b.closed = true;
  if (mutedVolume >= 0) eng::E().mixer.masterVolume = mutedVolume;
  mutedVolume = -1;
  Emit(b.kind, AdEvent::Closed);
  eng::E().SetApplicationPaused(eng::Engine::PauseCause::Covered, false);
}

// The page placed no advert for a break the game asked to show: the house serves, or the game
// hears that none could be shown.
void WebAdverts::Fallback(Break& b, const std::string& why) {
  const bool video = b.kind == AdKind::Rewarded;
  const bool houseHasOne = video ? house->IsRewardedAvailable() : house->IsInterstitialReady();
  Log(std::string("advert: ") + AdKindName(b.kind) + " not placed by the page (" + why + "); " +
      (houseHasOne ? "the house serves it" : "the house has none either"));
  if (video)
    house->ShowRewarded();
  else
    house->ShowInterstitial();
}

void WebAdverts::Handle(int id, const std::string& what, const std::string& status) {
  Break* b = Find(id);
  if (!b) return;  // a break given up already
  b->waited = 0;
  if (what == "beforeReward") {
    if (id == rewardBreak && !b->asked && !rewardReady) {
      rewardReady = true;
      Emit(AdKind::Rewarded, AdEvent::Loaded);
    }
  } else if (what == "beforeAd") {
    Open(*b);
  } else if (what == "adViewed") {
    if (b->opened && !b->closed) Emit(AdKind::Rewarded, AdEvent::Rewarded);
  } else if (what == "adDismissed") {
    Log("advert: rewarded dismissed before its end (page)");
  } else if (what == "afterAd") {
    Close(*b);
  } else if (what == "adBreakDone") {
    Break done = *b;
    breaks.erase(breaks.begin() + (b - breaks.data()));
    const std::string how = "page: " + (status.empty() ? std::string("no status") : status);
    if (done.opened) {
      Close(done);
    } else if (done.asked) {
      Fallback(done, status.empty() ? "no status" : status);
    } else if (done.kind == AdKind::Rewarded) {
      // The break that was to offer a video ends without one: none is ready for now.
      if (id == rewardBreak) {
        rewardBreak = 0;
        rewardReady = false;
      }
      Emit(AdKind::Rewarded, AdEvent::LoadFailed, how);
      rewardRetry = kRewardRetryAfter;
      return;
    }
    if (done.kind == AdKind::Rewarded) rewardRetry = 0;  // the next video is asked for at once
  }
}

void WebAdverts::Update() {
  if (!page) return;
  char what[32], status[64];
  for (int guard = 0; guard < 64; ++guard) {
    const int id = plorvane_ads_next(what, sizeof what, status, sizeof status);
    if (id == 0) break;
    Handle(id, what, status);
  }
  const float dt = eng::E().clock.unscaledDeltaTime;
  // A break asked to show that neither starts its advert nor says it has none: the house
  // serves instead, and whatever the page reports of it later is ignored.
  for (size_t k = 0; k < breaks.size();) {
    Break& b = breaks[k];
    if (b.asked && !b.opened && (b.waited += dt) > kStartWithin) {
      Break late = b;
      breaks.erase(breaks.begin() + static_cast<std::ptrdiff_t>(k));
      plorvane_ads_forget(late.id);
      Fallback(late, "no answer within " + std::to_string(static_cast<int>(kStartWithin)) + " s");
      if (late.kind == AdKind::Rewarded) rewardRetry = 0;
      continue;
    }
    ++k;
  }
  if (rewardRetry >= 0 && rewardBreak == 0) {
    rewardRetry -= dt;
    if (rewardRetry <= 0) ArmReward();
  }
}

void WebAdverts::OnDestroy() {
  if (mutedVolume >= 0) eng::E().mixer.masterVolume = mutedVolume;
  mutedVolume = -1;
}

}  // namespace plat::web
