// The browser back end: a full-screen WebGL 1 canvas, touch, mouse, keys, page events, WebAudio.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/platform.h"
#include "platform/web/web_audio.h"

namespace plat::web {

// A page event the browser reported outside the frame loop (values shared with the page script).
enum class PageEvent : int { Hidden = 1, Shown = 2, Back = 3 };

class WebHost : public Host {
 public:
  WebHost() = default;
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  // Creates the WebGL context on the canvas with this CSS selector and hooks the page's
  // events. Returns false (and sets error to one line) when WebGL is missing.
  bool Open(const std::string& canvasSelector, std::string& error);

  // Drawing-buffer size in pixels: the canvas' CSS size times the device pixel ratio.
  int Width() const override { return bufferW_; }
  int Height() const override { return bufferH_; }
  // The page's safe-area insets in drawing-buffer pixels, read at each resize.
  Insets SafeInsets() const override { return insets_; }
  void Poll(eng::Input& input, HostEvents& events) override;
  void Present(const eng::DrawList& list) override;
  void FeedAudio(eng::Mixer& mixer) override;

  // Runs when the page is being hidden, from inside the browser's event, so the app can
  // deliver the pause while the page still runs (animation frames stop right after).
  std::function<void()> onHidden;
  // Runs when input or a page event arrives, from inside the browser's event (a still game
  // that stopped its frames starts them again here).
  std::function<void()> onEvent;

  // Called by the page glue; public so the C entry points can reach it.
  void OnPageEvent(PageEvent e);
  // Pointer events in CSS pixels relative to the page (converted to buffer pixels here).
  void OnPointer(int kind, double clientX, double clientY);
  // Typed text (UTF-8), a backspace, or the back key.
  void OnText(const std::string& utf8) {
    text_ += utf8;
    Woken();
  }
  void OnBackspace() {
    text_ += '\b';  // kept in order with the text
    Woken();
  }
  void OnBackKey() {
    back_ = true;
    Woken();
  }
  // Enter (ends typing), and mouse-wheel notches (positive: towards the top).
  void OnSubmit() {
    submit_ = true;
    Woken();
  }
  void OnWheel(float notches) {
    wheel_ += notches;
    Woken();
  }
  // The first touch being followed, or -1.
  long activeTouch = -1;
  // True while a mouse button held on the canvas is down.
  bool mouseDown = false;

  // Number of textures currently uploaded (a test reads it to see dead textures dropped).
  size_t CachedTextures() const { return textures_.size(); }

 private:
  Insets insets_;
  struct Pointer {
    int kind;  // 0 down, 1 move, 2 up, 3 cancel
    eng::Vec2 pos;
  };
  struct GpuTexture {
    unsigned tex = 0;
    uint32_t version = 0;
    bool smooth = true;
    bool opaque = false;  // every pixel's alpha is 255 (read at upload)
    std::weak_ptr<eng::Texture> source;
  };

  void Resize();
  void Woken() {
    if (onEvent) onEvent();
  }
  GpuTexture& TextureFor(const eng::TexturePtr& t);
  void DropDeadTextures();

  std::string canvas_;
  intptr_t context_ = 0;
  unsigned program_ = 0, buffer_ = 0;
  int uScreen_ = -1, uTex_ = -1;
  int bufferW_ = 1, bufferH_ = 1;
  double cssW_ = 1, cssH_ = 1, rectLeft_ = 0, rectTop_ = 0;
  std::unordered_map<uint64_t, GpuTexture> textures_;
  int presents_ = 0;

  std::vector<Pointer> pointers_;
  std::string text_;
  bool back_ = false, paused_ = false, resumed_ = false, hidden_ = false;
  bool submit_ = false, textWanted_ = false;
  float wheel_ = 0;

  WebAudio audio_;
};

}  // namespace plat::web
