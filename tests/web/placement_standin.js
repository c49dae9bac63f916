// A stand-in for the web-game advert placement API, for the browser tests only: window.adConfig
// and window.adBreak, calling a break's callbacks in the documented order. It shows a plain
// overlay for its advert and reaches no network.
//
//   adConfig({preloadAdBreaks, sound, onReady})   onReady() is called once the stand-in is ready.
//   adBreak({type, name, beforeAd, afterAd, beforeReward, adDismissed, adViewed, adBreakDone})
//     type 'reward': with a video ready, beforeReward(showAdFn); showAdFn() shows it once:
//       beforeAd(), then adViewed() when it has played to its end or adDismissed() when
//       skipped, then afterAd(), then adBreakDone(info). With no video ready: only
//       adBreakDone(info) with breakStatus 'noAdPreloaded'.
//     other types (interstitials): beforeAd(), afterAd(), adBreakDone(info) with breakStatus
//       'viewed'; or, with none ready, only adBreakDone(info) with 'frequencyCapped'.
//     A break without a type or a name, or a reward break without its three reward callbacks,
//     gets only adBreakDone(info) with breakStatus 'error'.
//   info = {breakType, breakName, breakFormat ('reward' or 'interstitial'), breakStatus}.
//
// Settings, read at each break from window.__placementSetup (all optional):
//   reward (true): a rewarded video is ready;   interstitial (true): an interstitial is ready;
//   videoMs (1500) and interstitialMs (800): how long each plays;
//   skip (false): the viewer skips the video half-way;   broken (false): adBreak throws;
//   silent (false): adBreak takes the break and never calls anything back.
// What happened is in window.__placement: calls (names in order), showing (an advert is on
// screen), config (the last adConfig).
(function () {
  'use strict';
  var state = { calls: [], showing: false, config: null };
  window.__placement = state;
  var setup = function () { return window.__placementSetup || {}; };
  var note = function (what) { state.calls.push(what); };
  var call = function (o, name, arg) {
    if (typeof o[name] != 'function') return;
    note(name);
    o[name](arg);
  };

  var overlay = function (text) {
    var d = document.createElement('div');
    d.id = 'placement-standin';
    d.style.cssText = 'position:fixed;left:0;top:0;right:0;bottom:0;z-index:1000;background:#223;color:#fff;' +
        'font:24px sans-serif;display:flex;align-items:center;justify-content:center;text-align:center';
    d.textContent = text;
    document.body.appendChild(d);
    state.showing = true;
    return function () {
      d.remove();
      state.showing = false;
    };
  };

  var done = function (o, format, status) {
    call(o, 'adBreakDone', { breakType: o.type, breakName: o.name, breakFormat: format, breakStatus: status });
    note('status:' + status);
  };

  window.adConfig = function (o) {
    note('adConfig');
    state.config = o || {};
    if (o && typeof o.onReady == 'function') setTimeout(function () { call(o, 'onReady'); }, 0);
  };

  window.adBreak = function (o) {
    var s = setup();
    if (s.broken) throw new Error('the stand-in is broken on purpose');
    o = o || {};
    note('adBreak:' + o.type);
    if (s.silent) return;
    var reward = o.type === 'reward';
    var format = reward ? 'reward' : 'interstitial';
    if (!o.type || !o.name ||
        (reward && (typeof o.beforeReward != 'function' || typeof o.adDismissed != 'function' ||
                    typeof o.adViewed != 'function'))) {
      setTimeout(function () { done(o, format, 'error'); }, 0);
      return;
    }
    if (!reward) {
      if (s.interstitial === false) {
        setTimeout(function () { done(o, format, 'frequencyCapped'); }, 50);
        return;
      }
      setTimeout(function () {
        call(o, 'beforeAd');
        var close = overlay('Advert (stand-in interstitial)');
        setTimeout(function () {
          close();
          call(o, 'afterAd');
          done(o, format, 'viewed');
        }, s.interstitialMs || 800);
      }, 50);
      return;
    }
    if (s.reward === false) {
      setTimeout(function () { done(o, format, 'noAdPreloaded'); }, 50);
      return;
    }
    var used = false;
    var showAdFn = function () {
      if (used) return;
      used = true;
      note('showAdFn');
      setTimeout(function () {
        call(o, 'beforeAd');
        var close = overlay('Advert (stand-in rewarded video)');
        var length = s.videoMs || 1500;
        setTimeout(function () {
          close();
          if (s.skip) call(o, 'adDismissed'); else call(o, 'adViewed');
          call(o, 'afterAd');
          done(o, format, s.skip ? 'dismissed' : 'viewed');
        }, s.skip ? length / 2 : length);
      }, 50);
    };
    setTimeout(function () { call(o, 'beforeReward', showAdFn); }, 100);
  };
})();
