// The desktop back end: window and renderer set-up, draw-list playback, event mapping, audio ring.
#include "platform/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plat::sdl {

namespace {

uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

constexpr int kAudioChannels = 2;

// Runs on whichever thread pushes an event: wakes a WaitForEvent that has no display to wait on.
int SDLCALL WakeOnEvent(void* wake, SDL_Event*) {
  if (SDL_SemValue(static_cast<SDL_sem*>(wake)) == 0) SDL_SemPost(static_cast<SDL_sem*>(wake));
  return 0;
}

// Runs on SDL's audio thread with the device locked: it touches the ring alone, never the engine.
void SDLCALL ReadRing(void* ring, Uint8* stream, int bytes) {
  static_cast<eng::AudioRing*>(ring)->Read(reinterpret_cast<float*>(stream), bytes / static_cast<int>(kAudioChannels * sizeof(float)));
}

}  // namespace

SdlHost::SdlHost(HostOptions options) : options_(options) {}

SdlHost::~SdlHost() {
  DropAllTextures();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
  if (window_) SDL_DestroyWindow(window_);
  CloseAudio();
  if (wake_) {
    SDL_DelEventWatch(WakeOnEvent, wake_);
    SDL_DestroySemaphore(wake_);
  }
  if (sdlSystems_) {
    SDL_StopTextInput();
    SDL_QuitSubSystem(sdlSystems_);
  }
  // Hosts in tests come and go; only the last one out tears SDL down completely.
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

bool SdlHost::Open(int width, int height, const std::string& title) {
  error_.clear();
  if (renderer_) {
    error_ = "the host is already open";
    return false;
  }
  if (width <= 0) width = kDefaultWidth;
  if (height <= 0) height = kDefaultHeight;
  if (!(options_.offscreen ? OpenOffscreen(width, height) : OpenWindow(width, height, title))) return false;
  // Text events are on by default on desktops, but not where an on-screen keyboard must be asked for.
  SDL_StartTextInput();
  UpdateSize();
  if (options_.audio) OpenAudio();
  return true;
}

bool SdlHost::OpenWindow(int width, int height, const std::string& title) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error_ = std::string("cannot start SDL video: ") + SDL_GetError();
    return false;
  }
  sdlSystems_ |= SDL_INIT_VIDEO;
  if (const char* video = SDL_GetCurrentVideoDriver(); video && (!std::strcmp(video, "dummy") || !std::strcmp(video, "offscreen")))
    WaitOnPushedEvents();
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
  if (!window_) {
    error_ = std::string("cannot create the window: ") + SDL_GetError();
    return false;
  }
  // A window shrunk to nothing has no drawable to scale the frame into.
  SDL_SetWindowMinimumSize(window_, 120, 200);
  if (!options_.softwareRenderer)
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer_) {
    if (!options_.softwareRenderer) Log(std::string("sdl: no GPU renderer (") + SDL_GetError() + "), using software");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_PRESENTVSYNC);
    // Some builds refuse vsync on the software renderer; drawing matters more than pacing.
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer_) {
    error_ = std::string("cannot create a renderer: ") + SDL_GetError();
    return false;
  }
  return true;
}

bool SdlHost::OpenOffscreen(int width, int height) {
  // Only the event queue: no display is needed to draw into memory.
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
    error_ = std::string("cannot start SDL events: ") + SDL_GetError();
    return false;
  }
  sdlSystems_ |= SDL_INIT_EVENTS;
  WaitOnPushedEvents();
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface_) {
    error_ = std::string("cannot create a ") + std::to_string(width) + "x" + std::to_string(height) +
             " surface: " + SDL_GetError();
    return false;
  }
  renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (!renderer_) {
    error_ = std::string("cannot create the software renderer: ") + SDL_GetError();
    return false;
  }
  return true;
}

void SdlHost::UpdateSize() {
  if (surface_) {
    drawW_ = surface_->w;
    drawH_ = surface_->h;
    return;
  }
  int w = 0, h = 0;
  if (renderer_ && SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && w > 0 && h > 0) {
    drawW_ = w;
    drawH_ = h;
  } else if (window_) {
    SDL_GetWindowSizeInPixels(window_, &drawW_, &drawH_);
  }
}

std::string SdlHost::RendererName() const {
  SDL_RendererInfo info;
  if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0) return "";
  return info.name ? info.name : "";
}

// ---------------------------------------------------------------- drawing

SDL_Texture* SdlHost::TextureFor(const eng::TexturePtr& t) {
  auto it = textures_.find(t->id);
  if (it != textures_.end() && it->second.source.expired()) {
    SDL_DestroyTexture(it->second.texture);
    textures_.erase(it);
    it = textures_.end();
  }
  if (it == textures_.end()) {
    if (t->rgba.size() != static_cast<size_t>(t->width) * t->height * t->channels) {
      Log("sdl: texture '" + t->name + "' has " + std::to_string(t->rgba.size()) + " bytes for " +
          std::to_string(t->width) + "x" + std::to_string(t->height) + ", not drawn");
      return nullptr;
    }
    SDL_Texture* tex =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, t->width, t->height);
    if (!tex) {
      Log("sdl: cannot create texture '" + t->name + "': " + SDL_GetError());
      return nullptr;
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, t->smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    // Version 0 never matches, so the first use uploads.
    it = textures_.emplace(t->id, CachedTexture{tex, 0, t->smooth, t}).first;
  }
  CachedTexture& c = it->second;
  if (c.version != t->version) {
    if (t->rgba.size() != static_cast<size_t>(t->width) * t->height * t->channels) return c.texture;  // keep the old pixels
    if (t->channels == 4) {
      SDL_UpdateTexture(c.texture, nullptr, t->rgba.data(), t->width * 4);
    } else {
      const std::vector<uint8_t> rgba = t->ToRgba();  // only for the upload
      SDL_UpdateTexture(c.texture, nullptr, rgba.data(), t->width * 4);
    }
    c.version = t->version;
  }
  if (c.smooth != t->smooth) {
    SDL_SetTextureScaleMode(c.texture, t->smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    c.smooth = t->smooth;
  }
  return c.texture;
}

void SdlHost::DropDeadTextures() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.source.expired()) {
      SDL_DestroyTexture(it->second.texture);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

void SdlHost::DropAllTextures() {
  for (auto& [id, c] : textures_) SDL_DestroyTexture(c.texture);
  textures_.clear();
}

void SdlHost::Present(const eng::DrawList& list) {
  if (!renderer_) return;
  int outW = drawW_, outH = drawH_;
  if (!surface_) SDL_GetRendererOutputSize(renderer_, &outW, &outH);

  SDL_SetRenderDrawColor(renderer_, ToByte(list.clear.r), ToByte(list.clear.g), ToByte(list.clear.b),
                         ToByte(list.clear.a));
  SDL_RenderClear(renderer_);

  // A list built for another size (the frame right after a resize) is scaled to fit, centred.
  const float listW = list.width > 0 ? static_cast<float>(list.width) : static_cast<float>(outW);
  const float listH = list.height > 0 ? static_cast<float>(list.height) : static_cast<float>(outH);
  const float scale = std::min(outW / listW, outH / listH);
  const float offX = (outW - listW * scale) * 0.5f, offY = (outH - listH * scale) * 0.5f;
  const bool identity = scale == 1.f && offX == 0.f && offY == 0.f;

  const size_t total = list.vertices.size();
  for (const eng::DrawBatch& b : list.batches) {
    if (b.first >= total) continue;
    size_t count = std::min<size_t>(b.count, total - b.first);
    count -= count % 3;
    if (count == 0) continue;
    SDL_Texture* tex = TextureFor(b.texture ? b.texture : eng::WhiteTexture());
    if (!tex) continue;
    vertices_.resize(count);
    for (size_t i = 0; i < count; ++i) {
      const eng::Vertex& v = list.vertices[b.first + i];
      SDL_Vertex& o = vertices_[i];
      o.position = identity ? SDL_FPoint{v.x, v.y} : SDL_FPoint{offX + v.x * scale, offY + v.y * scale};
      o.color = SDL_Color{v.r, v.g, v.b, v.a};
      o.tex_coord = SDL_FPoint{v.u, v.v};
    }
    if (SDL_RenderGeometry(renderer_, tex, vertices_.data(), static_cast<int>(count), nullptr, 0) != 0 &&
        !geometryErrorLogged_) {
      Log(std::string("sdl: drawing failed: ") + SDL_GetError());
      geometryErrorLogged_ = true;
    }
  }
  SDL_RenderPresent(renderer_);
  DropDeadTextures();
}

bool SdlHost::ReadPixels(std::vector<uint8_t>& rgba) const {
  if (!surface_ || !renderer_) return false;
  SDL_RenderFlush(renderer_);
  const int w = surface_->w, h = surface_->h;
  rgba.resize(static_cast<size_t>(w) * h * 4);
  if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
  const auto* src = static_cast<const uint8_t*>(surface_->pixels);
  for (int y = 0; y < h; ++y)
    std::memcpy(&rgba[static_cast<size_t>(y) * w * 4], src + static_cast<size_t>(y) * surface_->pitch,
                static_cast<size_t>(w) * 4);
  if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  return true;
}

// ---------------------------------------------------------------- events

eng::Vec2 SdlHost::MouseToDrawable(int x, int y) const {
  // Mouse events come in window units; on a high-DPI screen the drawable has more pixels.
  int winW = 0, winH = 0;
  if (window_) SDL_GetWindowSize(window_, &winW, &winH);
  const float sx = winW > 0 ? static_cast<float>(drawW_) / winW : 1.f;
  const float sy = winH > 0 ? static_cast<float>(drawH_) / winH : 1.f;
  return {x * sx, y * sy};
}

void SdlHost::Poll(eng::Input& input, HostEvents& events) {
  const bool wasBackground = minimised_ || !focused_;
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e, input, events);
  UpdateSize();
  // Report the net change only: a flicker of focus inside one frame is no pause.
  const bool background = minimised_ || !focused_;
  if (background && !wasBackground) {
    events.paused = true;
    // The button or finger may come up while we are away; the game must not keep a stuck touch.
    if (pointer_ != Pointer::None) {
      input.PointerCancel();
      pointer_ = Pointer::None;
    }
  } else if (!background && wasBackground) {
    events.resumed = true;
  }
}

void SdlHost::HandleEvent(const SDL_Event& e, eng::Input& input, HostEvents& events) {
  switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      events.quit = true;
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      minimised_ = true;
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      minimised_ = false;
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: events.quit = true; break;
        case SDL_WINDOWEVENT_MINIMIZED: minimised_ = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN: minimised_ = false; break;
        case SDL_WINDOWEVENT_HIDDEN: minimised_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          UpdateSize();
          redraw_ = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED: redraw_ = true; break;
        default: break;
      }
      break;
    case SDL_RENDER_DEVICE_RESET:
      // The GPU lost every texture; they come back from the engine's pixels on next use.
      DropAllTextures();
      break;

    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      if (pointer_ != Pointer::None) break;
      pointer_ = Pointer::Mouse;
      pointerPos_ = MouseToDrawable(e.button.x, e.button.y);
      input.PointerDown(pointerPos_);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || pointer_ != Pointer::Mouse) break;
      pointerPos_ = MouseToDrawable(e.motion.x, e.motion.y);
      input.PointerMove(pointerPos_);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      if (pointer_ != Pointer::Mouse) break;
      pointer_ = Pointer::None;
      pointerPos_ = MouseToDrawable(e.button.x, e.button.y);
      input.PointerUp(pointerPos_);
      break;

    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      // Finger positions are fractions of the window.
      const eng::Vec2 p{e.tfinger.x * drawW_, e.tfinger.y * drawH_};
      if (e.type == SDL_FINGERDOWN) {
        if (pointer_ != Pointer::None) break;  // only the first finger plays
        pointer_ = Pointer::Finger;
        finger_ = e.tfinger.fingerId;
        pointerPos_ = p;
        input.PointerDown(p);
      } else if (pointer_ == Pointer::Finger && e.tfinger.fingerId == finger_) {
        pointerPos_ = p;
        if (e.type == SDL_FINGERMOTION) {
          input.PointerMove(p);
        } else {
          pointer_ = Pointer::None;
          input.PointerUp(p);
        }
      }
      break;
    }

    case SDL_KEYDOWN:
      if (e.key.keysym.scancode == SDL_SCANCODE_BACKSPACE) {
        input.Backspace();  // held down it repeats, as in any text field
      } else if (e.key.keysym.scancode == SDL_SCANCODE_RETURN || e.key.keysym.scancode == SDL_SCANCODE_KP_ENTER) {
        input.Submit();  // ends typing in a text field
      } else if ((e.key.keysym.scancode == SDL_SCANCODE_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK) &&
                 !e.key.repeat) {
        input.BackKey();
      }
      break;
    case SDL_TEXTINPUT:
      input.TypeText(e.text.text);
      break;
    case SDL_MOUSEWHEEL:
      input.Wheel(static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y));
      break;

    case SDL_AUDIODEVICEREMOVED:
      if (!e.adevice.iscapture && audioDevice_ && e.adevice.which == audioDevice_) {
        Log("sdl: the audio device went away; reopening");
        CloseAudio();
        OpenAudio();
      }
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- audio

void SdlHost::OpenAudio() {
  auto tryOpen = [this]() -> bool {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    audioSubsystem_ = true;
    SDL_AudioSpec want{}, have{};
    want.freq = eng::Mixer::kRate;
    want.format = AUDIO_F32SYS;
    want.channels = kAudioChannels;
    want.samples = 1024;
    want.callback = ReadRing;
    want.userdata = &ring_;
    // No changes allowed: SDL converts to whatever the device really plays.
    audioDevice_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audioDevice_ == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      audioSubsystem_ = false;
      return false;
    }
    return true;
  };
  if (!tryOpen()) {
    // Machines without a sound card or server: the dummy driver keeps the game's timing the same.
    Log(std::string("sdl: no audio device (") + SDL_GetError() + "), trying the silent driver");
    // Override, or an SDL_AUDIODRIVER variable naming the failed driver would win again.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    const bool ok = tryOpen();
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!ok) {
      Log(std::string("sdl: audio disabled: ") + SDL_GetError());
      return;
    }
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  audioDriver_ = driver ? driver : "";
  // Whatever an earlier device left unplayed is not this one's to play.
  ring_.Clear();
  feed_.Restart();
  SDL_PauseAudioDevice(audioDevice_, 0);
}

void SdlHost::CloseAudio() {
  if (audioDevice_) SDL_CloseAudioDevice(audioDevice_);
  audioDevice_ = 0;
  if (audioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audioSubsystem_ = false;
  audioDriver_.clear();
}

int SdlHost::QueuedAudioFrames() const {
  if (!audioDevice_) return 0;
  SDL_LockAudioDevice(audioDevice_);
  const int64_t queued = ring_.End() - ring_.Played();
  SDL_UnlockAudioDevice(audioDevice_);
  return static_cast<int>(queued);
}

bool SdlHost::WaitForEvent(double seconds) {
  const int ms = static_cast<int>(std::clamp(seconds * 1000.0, 0.0, 1000.0));
  if (!wake_) {
    SDL_WaitEventTimeout(nullptr, ms);
    return true;
  }
  // Posts left from events already in the queue must not end this wait early.
  while (SDL_SemTryWait(wake_) == 0) {
  }
  if (!SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) SDL_SemWaitTimeout(wake_, static_cast<Uint32>(ms));
  return true;
}

void SdlHost::WaitOnPushedEvents() {
  // A driver without a display (dummy, offscreen) has no event source of its own to wait on:
  // SDL's wait would poll it every millisecond, a thousand wakes a second for nothing. The
  // only events are pushed ones (another thread's, a quit on a signal), and a watch sees each.
  wake_ = SDL_CreateSemaphore(0);
  if (wake_) SDL_AddEventWatch(WakeOnEvent, wake_);
}

void SdlHost::FeedAudio(eng::Mixer& mixer) {
  if (!audioDevice_) return;
  // All under the lock (a few tens of microseconds): the device cannot take frames between
  // the position the sources move on to and the write that starts there.
  SDL_LockAudioDevice(audioDevice_);
  feed_.Feed(mixer, ring_.Played());
  ring_.Write(feed_.At(), feed_.Samples().data(), feed_.Frames());
  SDL_UnlockAudioDevice(audioDevice_);
}

}  // namespace plat::sdl
