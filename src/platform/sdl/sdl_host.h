// The desktop back end: an SDL2 window (or an offscreen surface), its renderer, input and audio queue.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <unordered_map>
#include <vector>

#include "engine/audio_ring.h"
#include "platform/platform.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Vertex;
struct SDL_semaphore;
union SDL_Event;

namespace plat::sdl {

// How the host shows its frames.
struct HostOptions {
  // Draw into a software RGBA32 surface with no window (tests, screenshots, no display needed).
  bool offscreen = false;
  // Use SDL's software renderer even in a window (pixel-exact screenshots).
  bool softwareRenderer = false;
  // Open an audio device; false keeps the host silent.
  bool audio = true;
};

// The desktop host: one resizable portrait window drawn with SDL's renderer, mouse and touch as
// the game's finger, Escape as back, and audio that an SDL
// callback reads from a ring the frame loop writes ahead.
class SdlHost : public Host {
 public:
  // The window's size in logical (window-manager) units when the caller asks for none.
  static constexpr int kDefaultWidth = 450, kDefaultHeight = 800;
  // Mixed audio written ahead of the device, in frames at eng::Mixer::kRate (0.3 s). The
  // frame loop sleeps at most 0.1 s, so a still window wakes only for its own reasons, and
  // writes the end only once fewer than kQueueLowFrames (0.2 s) are left. A change (a sound
  // started or stopped, a volume) rewrites what the device has not taken, so it is heard at
  // the device's next read of 1024 frames.
  static constexpr int kQueueFrames = 14400;
  static constexpr int kQueueLowFrames = 9600;

  // Nothing is opened until Open.
  explicit SdlHost(HostOptions options = {});
  // Frees textures, renderer, window and audio device, and quits the SDL parts it started.
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // Opens the window (width x height logical units, <= 0 for the defaults) or, offscreen, a
  // surface of width x height pixels, and the audio device. On failure returns false and
  // Error() says why in one line; audio problems never fail it (the host then runs silent).
  bool Open(int width, int height, const std::string& title);
  const std::string& Error() const { return error_; }

  // Drawable size in pixels (on a high-DPI screen larger than the window's logical size).
  int Width() const override { return drawW_; }
  int Height() const override { return drawH_; }
  bool TakeRedraw() override { return std::exchange(redraw_, false); }
  // Feeds pointer, back key and text to input; sets quit, and paused/resumed once per change.
  void Poll(eng::Input& input, HostEvents& events) override;
  // Draws the list (scaled to fit, centred, when it was built for another size) and shows it.
  void Present(const eng::DrawList& list) override;
  // Moves the mixer on by what the device played and writes the next kQueueFrames of it over
  // what the device has not taken yet; does nothing when silent.
  void FeedAudio(eng::Mixer& mixer) override;
  bool WaitForEvent(double seconds) override;

  // Copies the last presented frame (offscreen mode only) as RGBA8 rows, top to bottom,
  // Width() x Height() pixels. Returns false in window mode or before Open.
  bool ReadPixels(std::vector<uint8_t>& rgba) const;

  // The renderer in use ("software", "opengl", ...), empty before Open.
  std::string RendererName() const;
  // The audio driver in use ("pulseaudio", "dummy", ...), empty when silent.
  const std::string& AudioDriver() const { return audioDriver_; }
  // Mixed audio written and not yet taken by the device, in frames; 0 when silent.
  int QueuedAudioFrames() const;
  // Number of textures currently uploaded (tests read it to see dead textures dropped).
  size_t CachedTextures() const { return textures_.size(); }
  // The SDL window, null offscreen (for the app's own window calls).
  SDL_Window* Window() const { return window_; }

 private:
  struct CachedTexture {
    SDL_Texture* texture = nullptr;
    uint32_t version = 0;
    bool smooth = false;
    std::weak_ptr<eng::Texture> source;
  };

  bool OpenWindow(int width, int height, const std::string& title);
  bool OpenOffscreen(int width, int height);
  void OpenAudio();
  void CloseAudio();
  void UpdateSize();
  void HandleEvent(const SDL_Event& e, eng::Input& input, HostEvents& events);
  eng::Vec2 MouseToDrawable(int x, int y) const;
  SDL_Texture* TextureFor(const eng::TexturePtr& t);
  void DropDeadTextures();
  void DropAllTextures();

  HostOptions options_;
  std::string error_;
  uint32_t sdlSystems_ = 0;  // SDL subsystems this host initialised (and quits)
  // Without a display: posted by a watch on every pushed event, waited on by WaitForEvent.
  SDL_semaphore* wake_ = nullptr;
  void WaitOnPushedEvents();
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  int drawW_ = 0, drawH_ = 0;
  std::unordered_map<uint64_t, CachedTexture> textures_;
  std::vector<SDL_Vertex> vertices_;  // reused every frame
  bool geometryErrorLogged_ = false;

  // The one pointer the game sees comes from the left mouse button or the first finger.
  enum class Pointer { None, Mouse, Finger };
  Pointer pointer_ = Pointer::None;
  int64_t finger_ = 0;  // SDL_FingerID of the followed finger
  eng::Vec2 pointerPos_;

  bool minimised_ = false, focused_ = true;

  uint32_t audioDevice_ = 0;
  bool audioSubsystem_ = false;
  std::string audioDriver_;
  // Filled by the frame loop, read by the device's thread, both under the device's lock.
  eng::AudioRing ring_{kQueueFrames + 4096};
  eng::AudioFeed feed_{kQueueFrames, kQueueLowFrames};
  bool redraw_ = true;
};

}  // namespace plat::sdl
