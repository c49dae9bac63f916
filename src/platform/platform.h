// The game's window on the outside world: preferences, folders, device id, log, quit,
// and the host interface every back end (headless, desktop, web) implements.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/input.h"
#include "engine/render.h"

namespace eng {
class Object;
}

namespace plat {

// The platform's small key-value preference store (text values).
class Preferences {
 public:
  virtual ~Preferences() = default;
  virtual bool HasKey(const std::string& key) const = 0;
  virtual std::string GetString(const std::string& key, const std::string& defaultValue) const = 0;
  virtual void SetString(const std::string& key, const std::string& value) = 0;
  // Makes the values written so far persistent.
  virtual void Save() = 0;
};

// How a share request was served: a share sheet opened, the text went to the clipboard
// (no sheet on this platform), or nothing could be done.
enum class ShareOutcome { Sheet, Clipboard, Failed };

// How an HTTP request ended. Unreachable: the host could not be resolved or connected to (or
// the page is offline); TimedOut: no whole reply within the time allowed; Status: a reply
// with an HTTP status outside 200..299; Other: any other failure of the transfer.
enum class HttpFailure { None, Unreachable, TimedOut, Status, Other };

// The outcome of one HTTP request.
struct HttpReply {
  HttpFailure failure = HttpFailure::None;
  int status = 0;        // the HTTP status, 0 when no reply arrived
  std::string body;      // the reply's body as received (any bytes)
  std::string error;     // what went wrong, for the log; empty on success
  double seconds = 0;    // from the start of the request to its end, in seconds
  bool Ok() const { return failure == HttpFailure::None; }
};

// Asynchronous HTTP GET. Nothing waits: Get only starts a request, and the frame loop calls
// Poll once a frame, which moves transfers on and reports the finished ones.
class Http {
 public:
  using Done = std::function<void(const HttpReply&)>;
  virtual ~Http() = default;
  // Starts a GET of url, allowed timeoutSeconds in all (0: no limit). done is called once,
  // from a later Poll, never from inside Get. Returns the request's id (never 0).
  virtual uint64_t Get(const std::string& url, double timeoutSeconds, Done done) = 0;
  // Abandons a request: its done is never called. Unknown or finished ids are ignored.
  virtual void Cancel(uint64_t id) = 0;
  // Moves every transfer on without waiting and calls done of those that ended.
  virtual void Poll() = 0;
  // Requests started and not yet reported or cancelled.
  virtual int InFlight() const = 0;
  // False when the platform says the internet is not reachable: the page is offline, or the
  // latest request to end failed to resolve or connect to its host.
  virtual bool InternetReachable() const = 0;
};

class Adverts;

// What the game may use of the platform, set up by the app before the first scene.
struct Services {
  Preferences* preferences = nullptr;
  std::string dataDir;      // persistent, writable, survives restarts
  std::string cacheDir;     // temporary files
  // The cache folder is kept from one run to the next (on disk, or in the browser's storage).
  bool cacheOutlivesRun = false;
  // Each file of the cache folder is read back at most once a run: the browser's are read in
  // from its storage at start and handed over, so that the page holds them once. A picture to
  // be seen again is then held in memory rather than read from the folder again.
  bool cacheReadOnce = false;
  // Work done behind the screens (the start-up pictures) is waited for at fixed frames, so a run
  // comes out the same every time (headless runs and tests); the window and the page say
  // false and never wait for it.
  bool deterministic = true;
  std::string resourceDir;  // read-only game resources (assets/)
  std::string deviceId;     // made once per install and kept
  // HTTP client (polled by the frame loop); null where there is none: requests then fail.
  Http* http = nullptr;
  // Writes a line to the platform log (stderr, the browser console, or a test's capture).
  std::function<void(const std::string&)> log;
  // Called after a file in dataDir was written.
  std::function<void()> dataWritten;
  // Ends the application at the end of the frame.
  std::function<void()> quit;
  // Opens a link in the system's browser or store app; false when it could not.
  std::function<bool(const std::string& url)> openUrl;
  // Offers subject and text (and the file at filePath unless empty) to the system's share sheet.
  std::function<ShareOutcome(const std::string& subject, const std::string& text, const std::string& filePath)> share;
  // Puts a text on the system clipboard; false when it could not.
  std::function<bool(const std::string& text)> setClipboardText;
  // Makes this platform's advert back end as components of owner (the advertising controller's
  // object); unset, or returning null, means the house back end.
  std::function<Adverts*(eng::Object* owner)> makeAdverts;
};

// The three kinds of advert and what an advert back end reports of them.
enum class AdKind { Banner, Interstitial, Rewarded };
enum class AdEvent { Requested, Loaded, LoadFailed, Opened, Rewarded, Closed, ShowFailed };
const char* AdKindName(AdKind kind);
const char* AdEventName(AdEvent event);

// An advertising back end, shaped like a phone's advertising kit. Its events reach onEvent on
// the main thread, inside a frame.
class Adverts {
 public:
  virtual ~Adverts() = default;
  // Starts the kit with the application key and the advert unit names.
  virtual void Init(const std::string& appKey, const std::vector<std::string>& units) = 0;
  // Follow the connection's changes (true) or not.
  virtual void TrackNetwork(bool on) = 0;
  // Loads the device-width banner at the bottom of the screen; Loaded or LoadFailed follows.
  virtual void LoadBanner() = 0;
  virtual void DisplayBanner() = 0;
  virtual void HideBanner() = 0;
  // The banner keeps its top at or below world height worldY, the part of the scene above it
  // being the game's to keep clear; where the screen leaves less room it is made shorter.
  virtual void SetBannerCeiling(float /*worldY*/) {}
  // Loads an interstitial; Loaded or LoadFailed follows.
  virtual void LoadInterstitial() = 0;
  virtual bool IsInterstitialReady() const = 0;
  // Opened then Closed, or ShowFailed.
  virtual void ShowInterstitial() = 0;
  // Rewarded videos load by themselves after Init.
  virtual bool IsRewardedAvailable() const = 0;
  // Opened, Rewarded (when watched to its end), Closed; or ShowFailed.
  virtual void ShowRewarded() = 0;
  // The application was paused (true) or resumed.
  virtual void SetPaused(bool paused) = 0;
  // What a player does to the interstitial or video on screen: let it play to its end and
  // close it (a video pays), or close it at once (a video does not pay). With none on screen,
  // or one the game cannot reach (the page's own), each logs that and does nothing.
  virtual void Watch() = 0;
  virtual void CloseNow() = 0;
  std::function<void(AdKind, AdEvent)> onEvent;
};

// The services of this run. Tests and the app install their own.
Services& Current();
void Log(const std::string& line);

// Events a back end saw since the last poll.
struct HostEvents {
  bool quit = false;    // the window was closed or the app is ending
  bool paused = false;  // the application went to the background (minimised, page hidden)
  bool resumed = false;
  // What the player does to the advert on screen (headless scripts): let it play to its end
  // and close it, or close it at once.
  bool advertWatch = false;
  bool advertClose = false;
};

// A back end: gives the engine its screen, input and audio, and shows its frames.
class Host {
 public:
  virtual ~Host() = default;
  // Drawable size in pixels (touch positions use the same pixels).
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Pixels at each edge that a notch, rounded corners or a home indicator cover (top, right,
  // bottom, left); none by default.
  struct Insets {
    float top = 0, right = 0, bottom = 0, left = 0;
  };
  virtual Insets SafeInsets() const { return {}; }
  // Feeds input and reports window and application events.
  virtual void Poll(eng::Input& input, HostEvents& events) = 0;
  // Shows a frame.
  virtual void Present(const eng::DrawList& list) = 0;
  // The window's content was lost (uncovered, restored) and must be drawn again even when the
  // frame is the one shown last. Reading it clears it.
  virtual bool TakeRedraw() { return false; }
  // Pulls as much mixed audio as the device wants now.
  virtual void FeedAudio(eng::Mixer& mixer) = 0;
  // Sleeps until an event arrives (left for the next Poll) or seconds have passed; false
  // where the host cannot wait for events (the caller then paces its frames itself).
  virtual bool WaitForEvent(double /*seconds*/) { return false; }
};

}  // namespace plat
