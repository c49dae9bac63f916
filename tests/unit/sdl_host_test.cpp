// Tests of the desktop back end on SDL's dummy drivers: drawing, texture cache, input mapping, audio, folders.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio.h"
#include "engine/input.h"
#include "engine/render.h"
#include "platform/platform.h"
#include "platform/sdl/desktop_paths.h"
#include "platform/sdl/sdl_host.h"

namespace {

using eng::Color;
using eng::TouchPhase;
using eng::Vec2;
using plat::sdl::HostOptions;
using plat::sdl::SdlHost;

// Sets an environment variable for one test and puts the old value back afterwards.
class ScopedEnv {
 public:
  // The old value is copied into a string before the change, because setenv may invalidate the
  // pointer that getenv returned. A null value means that the variable is to be unset, which is
  // not the same as setting it to an empty string.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // An empty optional means the variable did not exist before, so it is removed again. Nested
  // guards unwind in reverse order: a test that sets the audio driver to "disk" gets the fixture's
  // "dummy" back when its own guard ends.
  ~ScopedEnv() {
    if (old_)
      setenv(name_.c_str(), old_->c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Every test runs on SDL's dummy video and audio drivers, with the platform log captured.
class SdlHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The callback captures this fixture while the platform object is global, so TearDown has to
    // remove it. Otherwise a later log line would write into a destroyed vector.
    plat::Current().log = [this](const std::string& line) { logs.push_back(line); };
  }
  void TearDown() override { plat::Current().log = nullptr; }

  // Both variables are set while the fixture is constructed, so they are in place before a test
  // body opens its host. As members they also outlast the hosts created in the body.
  ScopedEnv video_{"SDL_VIDEODRIVER", "dummy"};
  ScopedEnv audio_{"SDL_AUDIODRIVER", "dummy"};
  std::vector<std::string> logs;
};

struct Rgba {
  int r, g, b, a;
};

Rgba PixelAt(const std::vector<uint8_t>& rgba, int width, int x, int y) {
  // Rows are packed without padding, four bytes to a pixel. In a 64 px wide frame pixel (5, 5)
  // starts at byte (5 * 64 + 5) * 4 = 1300. There is no range check, so callers must stay inside
  // the frame.
  const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// Channels may differ by rounding between blenders.
::testing::AssertionResult Near(Rgba got, Rgba want, int tolerance = 2) {
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance && std::abs(got.a - want.a) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.r << "," << got.g << "," << got.b << "," << got.a
                                       << ") want (" << want.r << "," << want.g << "," << want.b << ","
                                       << want.a << ")";
}

// Blends one channel of a source over an opaque background, with alpha from 0 to 255. White at
// alpha 128 over 0 gives 128; over the clear colour's red of 20 it gives 128 + 9.96, rounded to
// 138.
int Over(int src, int dst, int alpha) { return static_cast<int>(std::lround(src * alpha / 255.0 + dst * (1 - alpha / 255.0))); }

eng::TexturePtr SolidTexture(Rgba c, int w = 1, int h = 1) {
  auto t = eng::MakeTexture(w, h, "solid");
  // With nearest sampling a stretched copy keeps the exact colour right up to its edges.
  t->smooth = false;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = t->At(x, y);
      p[0] = static_cast<uint8_t>(c.r), p[1] = static_cast<uint8_t>(c.g), p[2] = static_cast<uint8_t>(c.b),
      p[3] = static_cast<uint8_t>(c.a);
    }
  return t;
}

// Changes the pixels but deliberately leaves version alone, which is what the upload test relies
// on. It steps four bytes at a time, so it suits RGBA pictures and not one-channel ones.
void Fill(const eng::TexturePtr& t, Rgba c) {
  for (size_t i = 0; i < t->rgba.size(); i += 4) {
    t->rgba[i] = static_cast<uint8_t>(c.r), t->rgba[i + 1] = static_cast<uint8_t>(c.g),
    t->rgba[i + 2] = static_cast<uint8_t>(c.b), t->rgba[i + 3] = static_cast<uint8_t>(c.a);
  }
}

// ---------------------------------------------------------------- drawing

constexpr Rgba kClear{20, 30, 60, 255};

TEST_F(SdlHostTest, OffscreenFrameMatchesExpectedColoursAndTheSoftwareRasterizer) {
  SdlHost host(HostOptions{.offscreen = true, .audio = false});
  ASSERT_TRUE(host.Open(64, 32, "test")) << host.Error();
  ASSERT_EQ(host.Width(), 64);
  ASSERT_EQ(host.Height(), 32);

  // A 2x2 picture, sampled nearest, drawn 24 px wide: one colour per quadrant.
  auto tex = eng::MakeTexture(2, 2, "quadrants");
  tex->smooth = false;
  const Rgba texels[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
  // The index runs row by row: i % 2 is the column and i / 2 the row, so texel 2, the blue one,
  // lands at (0, 1).
  for (int i = 0; i < 4; ++i) {
    uint8_t* p = tex->At(i % 2, i / 2);
    p[0] = static_cast<uint8_t>(texels[i].r), p[1] = static_cast<uint8_t>(texels[i].g),
    p[2] = static_cast<uint8_t>(texels[i].b), p[3] = static_cast<uint8_t>(texels[i].a);
  }

  eng::DrawList list;
  list.Clear(64, 32, Color::Bytes(kClear.r, kClear.g, kClear.b));
  list.Rect(nullptr, 2, 2, 14, 14, Color::Bytes(255, 0, 0));                  // opaque red
  // This quad covers x 10 to 24 and y 6 to 20, while the red one ends at 16 both ways. The probe
  // at (13, 10) therefore lies where they overlap, and (20, 16) only over the clear colour.
  list.Rect(nullptr, 10, 6, 14, 14, Color::Bytes(255, 255, 255, 128));        // half white, partly over red
  // The picture spans x 36 to 60 and y 2 to 26, so each texel is 12 px wide and high, and the
  // probes at 42 and 54 by 8 and 20 hit the texel centres. The tint multiplies channels: a blue of
  // 255 becomes 255 * 128 / 255 = 128, while red and green stay as they are.
  list.Rect(tex, 36, 2, 24, 24, Color::Bytes(255, 255, 128));                 // tinted: blue halved
  host.Present(list);

  std::vector<uint8_t> got;
  ASSERT_TRUE(host.ReadPixels(got));
  ASSERT_EQ(got.size(), 64u * 32u * 4u);

  struct Probe {
    int x, y;
    Rgba want;
    const char* what;
  };
  const Probe probes[] = {
      {5, 5, {255, 0, 0, 255}, "red quad"},
      {13, 10, {255, Over(255, 0, 128), Over(255, 0, 128), 255}, "half white over red"},
      {20, 16, {Over(255, kClear.r, 128), Over(255, kClear.g, 128), Over(255, kClear.b, 128), 255},
       "half white over the clear colour"},
      {42, 8, {255, 0, 0, 255}, "texel 0,0"},
      {54, 8, {0, 255, 0, 255}, "texel 1,0"},
      {42, 20, {0, 0, 128, 255}, "texel 0,1 tinted"},
      {54, 20, {255, 255, 128, 255}, "texel 1,1 tinted"},
      {62, 30, kClear, "nothing drawn"},
      {0, 0, kClear, "corner"},
  };
  std::vector<uint8_t> reference;
  eng::Rasterize(list, reference);
  ASSERT_EQ(reference.size(), got.size());
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.what);
    // Comparing with fixed colours comes first because the two renderers could agree on a wrong
    // result. The second check then holds the host to the software rasterizer at the same pixel.
    EXPECT_TRUE(Near(PixelAt(got, 64, p.x, p.y), p.want));
    EXPECT_TRUE(Near(PixelAt(got, 64, p.x, p.y), PixelAt(reference, 64, p.x, p.y)));
  }
}

TEST_F(SdlHostTest, TextureIsUploadedAgainOnlyWhenItsVersionChanges) {
  SdlHost host(HostOptions{.offscreen = true, .audio = false});
  ASSERT_TRUE(host.Open(8, 8, "test")) << host.Error();
  auto tex = SolidTexture({0, 0, 255, 255});
  eng::DrawList list;
  list.Clear(8, 8, Color::Bytes(0, 0, 0));
  list.Rect(tex, 0, 0, 8, 8, Color::White());
  std::vector<uint8_t> px;

  host.Present(list);
  ASSERT_TRUE(host.ReadPixels(px));
  EXPECT_TRUE(Near(PixelAt(px, 8, 4, 4), {0, 0, 255, 255}));

  // Edited but not bumped: the uploaded copy is still drawn.
  Fill(tex, {0, 255, 0, 255});
  host.Present(list);
  ASSERT_TRUE(host.ReadPixels(px));
  EXPECT_TRUE(Near(PixelAt(px, 8, 4, 4), {0, 0, 255, 255}));

  // The version number is the signal for a new upload; the host does not look for changes in the
  // pixels themselves.
  ++tex->version;
  host.Present(list);
  ASSERT_TRUE(host.ReadPixels(px));
  EXPECT_TRUE(Near(PixelAt(px, 8, 4, 4), {0, 255, 0, 255}));
  // The new upload takes the place of the old one. An entry per version would give 2 here and let
  // the cache grow with each edit.
  EXPECT_EQ(host.CachedTextures(), 1u);
}

TEST_F(SdlHostTest, SmoothFlagChoosesLinearOrNearestSampling) {
  SdlHost host(HostOptions{.offscreen = true, .audio = false});
  ASSERT_TRUE(host.Open(20, 2, "test")) << host.Error();
  // Black then white, stretched to 20 px: nearest gives a hard edge, linear a ramp.
  auto tex = eng::MakeTexture(2, 1, "edge");
  tex->rgba = {0, 0, 0, 255, 255, 255, 255, 255};
  eng::DrawList list;
  list.Clear(20, 2, Color::Bytes(0, 0, 0));
  list.Rect(tex, 0, 0, 20, 2, Color::White());
  // Presents the list again on each call, so a change to the texture's flag since the last call
  // can take effect. The picture is grey, so the red channel of the top row is enough to describe
  // it.
  auto row = [&] {
    host.Present(list);
    std::vector<uint8_t> px;
    EXPECT_TRUE(host.ReadPixels(px));
    std::vector<int> red;
    for (int x = 0; x < 20; ++x) red.push_back(PixelAt(px, 20, x, 0).r);
    return red;
  };
  // Counts the in-between values and leaves a margin of 5 at both ends for rounding. The texel
  // centres fall at 5 px and 15 px, so a linear ramp fills about ten columns; asking for six
  // leaves room for differences between renderers. A nearest edge has none.
  auto greys = [](const std::vector<int>& red) {
    return std::count_if(red.begin(), red.end(), [](int v) { return v > 5 && v < 250; });
  };
  // Flipping the flag on a texture already uploaded takes effect without a version bump.
  for (bool smooth : {false, true, false}) {
    SCOPED_TRACE(smooth ? "smooth" : "nearest");
    tex->smooth = smooth;
    const std::vector<int> red = row();
    EXPECT_EQ(red.front(), 0);
    EXPECT_EQ(red.back(), 255);
    if (smooth) {
      EXPECT_GE(greys(red), 6);
      EXPECT_TRUE(std::is_sorted(red.begin(), red.end()));
    } else {
      EXPECT_EQ(greys(red), 0);
    }
  }
}

TEST_F(SdlHostTest, TexturesWhoseEngineTextureIsGoneAreDropped) {
  SdlHost host(HostOptions{.offscreen = true, .audio = false});
  ASSERT_TRUE(host.Open(8, 8, "test")) << host.Error();
  auto keep = SolidTexture({255, 0, 0, 255});
  auto gone = SolidTexture({0, 255, 0, 255});
  {
    // The block ends the first list before gone is reset, so that no reference held by the list
    // can keep the texture alive.
    eng::DrawList list;
    list.Clear(8, 8, Color::Bytes(0, 0, 0));
    list.Rect(keep, 0, 0, 4, 8, Color::White());
    list.Rect(gone, 4, 0, 4, 8, Color::White());
    host.Present(list);
  }
  EXPECT_EQ(host.CachedTextures(), 2u);
  gone.reset();
  eng::DrawList list;
  list.Clear(8, 8, Color::Bytes(0, 0, 0));
  list.Rect(keep, 0, 0, 8, 8, Color::White());
  // The count is read only after another frame has been presented, and that frame no longer draws
  // the lost texture. The kept one must survive the clean-up and still draw.
  host.Present(list);
  EXPECT_EQ(host.CachedTextures(), 1u);
  std::vector<uint8_t> px;
  ASSERT_TRUE(host.ReadPixels(px));
  EXPECT_TRUE(Near(PixelAt(px, 8, 6, 4), {255, 0, 0, 255}));
}

TEST_F(SdlHostTest, ListOfAnotherSizeIsScaledToFitAndCentred) {
  struct Case {
    int listW, listH;
    // Probe columns/rows in the 100x100 target and whether each is covered by the list's full-size quad.
    std::vector<std::pair<Vec2, bool>> probes;
  };
  // The scale is the largest that fits both sides. A 50 x 100 list keeps scale 1 in the 100 x 100
  // target and is centred 25 px in, so it covers x 25 to 75: columns 30 and 70 are red, 10 and 90
  // are bars. The square lists fill the target, so even pixels near the corners are covered.
  const Case cases[] = {
      {50, 100, {{{10, 50}, false}, {{30, 50}, true}, {{70, 50}, true}, {{90, 50}, false}}},   // narrow: bars left/right
      {100, 50, {{{50, 10}, false}, {{50, 30}, true}, {{50, 70}, true}, {{50, 90}, false}}},   // wide: bars top/bottom
      {50, 50, {{{2, 2}, true}, {{97, 97}, true}, {{50, 50}, true}}},                          // doubled
      {200, 200, {{{2, 2}, true}, {{97, 97}, true}}},                                          // halved
  };
  SdlHost host(HostOptions{.offscreen = true, .audio = false});
  ASSERT_TRUE(host.Open(100, 100, "test")) << host.Error();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.listW) + "x" + std::to_string(c.listH));
    eng::DrawList list;
    list.Clear(c.listW, c.listH, Color::Bytes(0, 0, 0));
    list.Rect(nullptr, 0, 0, static_cast<float>(c.listW), static_cast<float>(c.listH), Color::Bytes(255, 0, 0));
    host.Present(list);
    std::vector<uint8_t> px;
    ASSERT_TRUE(host.ReadPixels(px));
    for (auto [p, covered] : c.probes) {
      SCOPED_TRACE("at " + std::to_string(p.x) + "," + std::to_string(p.y));
      EXPECT_TRUE(Near(PixelAt(px, 100, static_cast<int>(p.x), static_cast<int>(p.y)),
                       covered ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 0, 255}));
    }
  }
}

TEST_F(SdlHostTest, WindowModeOpensOnTheSoftwareFallbackAndFollowsResizes) {
  SdlHost host;
  // A size of 0 x 0 asks for the host's default size, which is checked below.
  ASSERT_TRUE(host.Open(0, 0, "Plorvane test")) << host.Error();
  ASSERT_NE(host.Window(), nullptr);
  // The dummy display has no GPU, so this is the fallback path.
  EXPECT_EQ(host.RendererName(), "software");
  EXPECT_EQ(host.Width(), SdlHost::kDefaultWidth);
  EXPECT_EQ(host.Height(), SdlHost::kDefaultHeight);

  // The new size is checked after Poll, which is where the host takes in the window's resize
  // events.
  SDL_SetWindowSize(host.Window(), 300, 520);
  eng::Input input;
  plat::HostEvents events;
  host.Poll(input, events);
  EXPECT_EQ(host.Width(), 300);
  EXPECT_EQ(host.Height(), 520);
  EXPECT_FALSE(events.quit);

  eng::DrawList list;
  list.Clear(300, 520, Color::Bytes(10, 10, 10));
  list.Rect(nullptr, 10, 10, 50, 50, Color::White());
  host.Present(list);
  std::vector<uint8_t> px;
  EXPECT_FALSE(host.ReadPixels(px)) << "a window's frame cannot be read back after it is shown";
}

// A still window sleeps in WaitForEvent: an event ends the sleep at once and stays for the
// next Poll; without one the sleep lasts its time.
TEST_F(SdlHostTest, WaitingForAnEventEndsWhenOneArrivesAndLeavesItForPoll) {
  SdlHost host;
  ASSERT_TRUE(host.Open(200, 300, "Plorvane test")) << host.Error();
  eng::Input input;
  plat::HostEvents events;
  host.Poll(input, events);  // the window's own opening events
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  auto t0 = Clock::now();
  // The result is true after a plain time-out as well as after an event, so only the measured time
  // tells the two apart. The limit of 100 ms for a wait of 120 ms leaves room for coarse timers.
  EXPECT_TRUE(host.WaitForEvent(0.12));
  EXPECT_GE(ms(Clock::now() - t0), 100.0);

  // The key has to come from another thread because this one is asleep in WaitForEvent.
  // SDL_PushEvent may be called from any thread. The 30 ms delay gives the wait time to begin
  // before the key arrives.
  std::thread key([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_AC_BACK;
    e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    SDL_PushEvent(&e);
  });
  t0 = Clock::now();
  EXPECT_TRUE(host.WaitForEvent(1.0));
  const double waited = ms(Clock::now() - t0);
  // A thread must be joined before its object is destroyed, or the program terminates. The check
  // above is therefore an EXPECT, which cannot leave the test early, and the time is taken before
  // the join so that joining does not count.
  key.join();
  EXPECT_LT(waited, 900.0) << "the key did not end the wait";
  host.Poll(input, events);
  input.BeginFrame();
  EXPECT_TRUE(input.BackPressed()) << "the key that ended the wait was lost";
}

// A one-channel picture (a font atlas) goes up as white RGBA: drawn, it shows as its twin.
TEST_F(SdlHostTest, AOneChannelPictureDrawsAsItsWhiteRgbaTwin) {
  SdlHost host(HostOptions{.offscreen = true, .audio = false});
  ASSERT_TRUE(host.Open(32, 16, "test")) << host.Error();
  auto alpha = eng::MakeAlphaTexture(4, 4, "alpha");
  auto twin = eng::MakeTexture(4, 4, "twin");
  alpha->smooth = twin->smooth = false;
  for (size_t k = 0; k < 16; ++k) {
    // The alpha picture holds one byte per pixel and its twin four, hence k here and k * 4 below.
    // Multiplying by 17 spreads the 16 pixels evenly over 0 to 255, so both fully clear and fully
    // opaque are included.
    alpha->rgba[k] = static_cast<uint8_t>(k * 17);
    twin->rgba[k * 4] = twin->rgba[k * 4 + 1] = twin->rgba[k * 4 + 2] = 255;
    twin->rgba[k * 4 + 3] = static_cast<uint8_t>(k * 17);
  }
  std::vector<uint8_t> shown[2];
  for (int k = 0; k < 2; ++k) {
    eng::DrawList list;
    list.Clear(32, 16, Color::Bytes(kClear.r, kClear.g, kClear.b));
    list.Rect(k == 0 ? alpha : twin, 2, 2, 12, 12, Color::Bytes(200, 100, 50));
    host.Present(list);
    ASSERT_TRUE(host.ReadPixels(shown[k]));
  }
  // Both pictures go through the same renderer, so the frames must match byte for byte and no
  // rounding tolerance is given.
  EXPECT_EQ(shown[0], shown[1]);
  // The message is built only when the check fails, and then logs has at least one line, so
  // front() is never called on an empty vector.
  EXPECT_TRUE(logs.empty()) << logs.front();
}

TEST_F(SdlHostTest, OpeningTwiceFailsWithAReason) {
  SdlHost host(HostOptions{.offscreen = true, .audio = false});
  ASSERT_TRUE(host.Open(10, 10, "test"));
  EXPECT_FALSE(host.Open(10, 10, "test"));
  EXPECT_FALSE(host.Error().empty());
}

// ---------------------------------------------------------------- input

SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  // SDL_Event is a union, so only the member that belongs to the type may be filled in. Motion
  // events always report the left button as held; the hover case therefore passes only if the host
  // goes by a press it has seen and not by this mask.
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = SDL_BUTTON_LMASK;
  } else {
    e.button.which = which;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
  }
  return e;
}

// Positions are fractions of the window, not pixels: in the 200 x 400 host (0.25, 0.5) must come
// out as (50, 200). The device number tells real touch screens from touches that SDL makes up from
// the mouse.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID device = 1) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = device;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  e.tfinger.pressure = 1;
  return e;
}

// The key symbol is looked up from the scancode, so both fields agree with the current layout. The
// repeat flag marks the events that a held key goes on sending.
SDL_Event Key(SDL_Scancode code, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = code;
  e.key.keysym.sym = SDL_GetKeyFromScancode(code);
  return e;
}

SDL_Event Window(Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  return e;
}

SDL_Event Typed(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // The event carries its text in a small fixed array. snprintf cuts longer text to fit and always
  // ends it with a zero byte.
  std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
  return e;
}

void Push(const std::vector<SDL_Event>& events) {
  // SDL_PushEvent returns 1 only when the event was queued; 0 means a filter dropped it. A failed
  // ASSERT leaves just this helper, not the test that called it. The queue belongs to SDL and not
  // to a host, so unread events stay for whichever host polls next.
  for (SDL_Event e : events) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// The touch the game sees on one frame; nullopt means no touch.
struct Seen {
  TouchPhase phase;
  float x, y;
};

// SDL marks the events it makes up with these ids: a touch derived from the mouse carries the
// first, a mouse event derived from a touch the second. Without telling them apart one press could
// be counted twice.
constexpr SDL_TouchID kSyntheticTouch = SDL_MOUSE_TOUCHID;
constexpr Uint32 kSyntheticMouse = SDL_TOUCH_MOUSEID;

TEST_F(SdlHostTest, MouseAndFirstFingerBecomeTheGamesTouch) {
  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    std::vector<std::optional<Seen>> frames;  // what BeginFrame shows, frame after frame
  };
  // The host is 200 x 400 pixels; fingers report fractions of it.
  const Case cases[] = {
      {"left button drag",
       {Mouse(SDL_MOUSEBUTTONDOWN, 10, 20), Mouse(SDL_MOUSEMOTION, 30, 40), Mouse(SDL_MOUSEBUTTONUP, 35, 45)},
       {Seen{TouchPhase::Began, 10, 20}, Seen{TouchPhase::Moved, 30, 40}, Seen{TouchPhase::Ended, 35, 45},
        std::nullopt}},
      {"hover without a button is no touch", {Mouse(SDL_MOUSEMOTION, 30, 40)}, {std::nullopt}},
      {"right button is no touch",
       {Mouse(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_RIGHT), Mouse(SDL_MOUSEBUTTONUP, 10, 20, SDL_BUTTON_RIGHT)},
       {std::nullopt, std::nullopt}},
      {"mouse made up from a touch is ignored",
       {Mouse(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_LEFT, kSyntheticMouse),
        Mouse(SDL_MOUSEBUTTONUP, 10, 20, SDL_BUTTON_LEFT, kSyntheticMouse)},
       {std::nullopt, std::nullopt}},
      {"touch made up from the mouse is ignored",
       {Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, kSyntheticTouch), Finger(SDL_FINGERUP, 1, 0.5f, 0.5f, kSyntheticTouch)},
       {std::nullopt, std::nullopt}},
      {"finger in drawable pixels",
       {Finger(SDL_FINGERDOWN, 5, 0.25f, 0.5f), Finger(SDL_FINGERMOTION, 5, 0.5f, 0.75f),
        Finger(SDL_FINGERUP, 5, 0.5f, 0.75f)},
       {Seen{TouchPhase::Began, 50, 200}, Seen{TouchPhase::Moved, 100, 300}, Seen{TouchPhase::Ended, 100, 300},
        std::nullopt}},
      {"second finger is ignored",
       {Finger(SDL_FINGERDOWN, 5, 0.25f, 0.5f), Finger(SDL_FINGERDOWN, 6, 0.9f, 0.9f),
        Finger(SDL_FINGERMOTION, 6, 0.8f, 0.8f), Finger(SDL_FINGERUP, 6, 0.8f, 0.8f),
        Finger(SDL_FINGERUP, 5, 0.25f, 0.5f)},
       {Seen{TouchPhase::Began, 50, 200}, Seen{TouchPhase::Ended, 50, 200}, std::nullopt}},
      {"mouse while a finger is down is ignored",
       {Finger(SDL_FINGERDOWN, 5, 0.25f, 0.5f), Mouse(SDL_MOUSEBUTTONDOWN, 150, 350),
        Mouse(SDL_MOUSEMOTION, 160, 360), Mouse(SDL_MOUSEBUTTONUP, 160, 360), Finger(SDL_FINGERUP, 5, 0.25f, 0.5f)},
       {Seen{TouchPhase::Began, 50, 200}, Seen{TouchPhase::Ended, 50, 200}, std::nullopt}},
  };
  SdlHost host(HostOptions{.offscreen = true, .audio = false});
  ASSERT_TRUE(host.Open(200, 400, "test")) << host.Error();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::Input input;
    plat::HostEvents events;
    Push(c.events);
    // A single Poll takes in the whole gesture, and the frames below then show one phase each.
    // Press, move and release in the same poll must not collapse, or a quick tap between two
    // frames would be lost.
    host.Poll(input, events);
    for (size_t f = 0; f < c.frames.size(); ++f) {
      SCOPED_TRACE("frame " + std::to_string(f));
      input.BeginFrame();
      const auto& want = c.frames[f];
      // This has to be an ASSERT: GetTouch(0) below needs a touch to be there.
      ASSERT_EQ(input.TouchCount(), want ? 1 : 0);
      if (!want) continue;
      EXPECT_EQ(input.GetTouch(0).phase, want->phase);
      EXPECT_FLOAT_EQ(input.GetTouch(0).position.x, want->x);
      EXPECT_FLOAT_EQ(input.GetTouch(0).position.y, want->y);
    }
    // The host is shared by the cases, so each gesture has to end with the pointer up or it would
    // leak into the next one.
    EXPECT_FALSE(input.PointerIsDown());
  }
}

TEST_F(SdlHostTest, KeysAndTextReachTheInput) {
  SdlHost host(HostOptions{.offscreen = true, .audio = false});
  ASSERT_TRUE(host.Open(20, 20, "test")) << host.Error();
  // Escape and backspace differ when held: repeats of escape must not count as further back
  // presses, while repeats of backspace each delete one more character, so one press and two
  // repeats make 3.
  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    bool back;
    std::string text;
    int backspaces;
  };
  const Case cases[] = {
      {"escape", {Key(SDL_SCANCODE_ESCAPE)}, true, "", 0},
      {"system back", {Key(SDL_SCANCODE_AC_BACK)}, true, "", 0},
      {"held escape repeats nothing", {Key(SDL_SCANCODE_ESCAPE, true)}, false, "", 0},
      {"other keys are not back", {Key(SDL_SCANCODE_A), Key(SDL_SCANCODE_RETURN)}, false, "", 0},
      {"typed text in order", {Typed("Ana"), Typed("\xc3\xaf"), Typed("s")}, false, "Ana\xc3\xafs", 0},
      {"backspaces, held ones too",
       {Key(SDL_SCANCODE_BACKSPACE), Key(SDL_SCANCODE_BACKSPACE, true), Key(SDL_SCANCODE_BACKSPACE, true)},
       false, "", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::Input input;
    plat::HostEvents events;
    Push(c.events);
    host.Poll(input, events);
    input.BeginFrame();
    EXPECT_EQ(input.BackPressed(), c.back);
    EXPECT_EQ(input.TextTyped(), c.text);
    EXPECT_EQ(input.Backspaces(), c.backspaces);
    EXPECT_EQ(input.TouchCount(), 0);
  }
}

// With the flipped direction SDL reports y with the opposite sign, so the host has to negate it.
// Several wheel events in one poll add up: flipped notches of 1 and 2 give -3.
SDL_Event Wheel(int y, bool flipped) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = y;
  e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  return e;
}

// Enter ends typing in a text field, the wheel scrolls lists (towards the top for positive
// notches, whichever way the system flips it), and text and backspaces keep their order.
TEST_F(SdlHostTest, EnterTheWheelAndTheOrderOfEditsReachTheInput) {
  SdlHost host(HostOptions{.offscreen = true, .audio = false});
  ASSERT_TRUE(host.Open(20, 20, "test")) << host.Error();
  // In edits a backspace stands as the character \b between the typed text. The sequence ab,
  // backspace, c is therefore "ab\bc", and a text field can replay it to "ac"; separate text and
  // counts would lose that order.
  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    bool submit;
    float notches;
    std::string edits;
  };
  const Case cases[] = {
      {"return", {Key(SDL_SCANCODE_RETURN)}, true, 0, ""},
      {"keypad enter", {Key(SDL_SCANCODE_KP_ENTER)}, true, 0, ""},
      {"other keys", {Key(SDL_SCANCODE_A), Key(SDL_SCANCODE_ESCAPE)}, false, 0, ""},
      {"wheel away from the user", {Wheel(2, false)}, false, 2, ""},
      {"a flipped wheel", {Wheel(1, true), Wheel(2, true)}, false, -3, ""},
      {"text, a backspace, text", {Typed("ab"), Key(SDL_SCANCODE_BACKSPACE), Typed("c")}, false, 0, "ab\bc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::Input input;
    plat::HostEvents events;
    Push(c.events);
    host.Poll(input, events);
    input.BeginFrame();
    EXPECT_EQ(input.SubmitPressed(), c.submit);
    EXPECT_FLOAT_EQ(input.WheelNotches(), c.notches);
    EXPECT_EQ(input.Edits(), c.edits);
  }
}

TEST_F(SdlHostTest, PauseAndResumeAreReportedOnceEach) {
  struct Step {
    std::vector<SDL_Event> events;
    bool paused, resumed;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;  // one poll each
  };
  // The third case traces two independent reasons to be away. Losing focus and being minimised in
  // one poll give a single pause; restoring leaves the focus missing, so nothing is reported;
  // minimising again changes nothing, since the pause still holds; only when both are back does
  // resumed appear.
  const Case cases[] = {
      {"minimise then restore",
       {{{Window(SDL_WINDOWEVENT_MINIMIZED)}, true, false},
        {{}, false, false},
        {{Window(SDL_WINDOWEVENT_RESTORED)}, false, true},
        {{}, false, false}}},
      {"focus lost then gained",
       {{{Window(SDL_WINDOWEVENT_FOCUS_LOST)}, true, false}, {{Window(SDL_WINDOWEVENT_FOCUS_GAINED)}, false, true}}},
      {"minimised and unfocused: resumed only when both are back",
       {{{Window(SDL_WINDOWEVENT_FOCUS_LOST), Window(SDL_WINDOWEVENT_MINIMIZED)}, true, false},
        {{Window(SDL_WINDOWEVENT_RESTORED)}, false, false},
        {{Window(SDL_WINDOWEVENT_MINIMIZED)}, false, false},
        {{Window(SDL_WINDOWEVENT_RESTORED), Window(SDL_WINDOWEVENT_FOCUS_GAINED)}, false, true}}},
      {"repeated losses pause once",
       {{{Window(SDL_WINDOWEVENT_FOCUS_LOST)}, true, false},
        {{Window(SDL_WINDOWEVENT_FOCUS_LOST)}, false, false},
        {{Window(SDL_WINDOWEVENT_FOCUS_GAINED)}, false, true},
        {{Window(SDL_WINDOWEVENT_FOCUS_GAINED)}, false, false}}},
      {"lost and back within one poll is no pause",
       {{{Window(SDL_WINDOWEVENT_FOCUS_LOST), Window(SDL_WINDOWEVENT_FOCUS_GAINED)}, false, false}}},
      {"mobile background and foreground",
       {{{SDL_Event{SDL_APP_WILLENTERBACKGROUND}}, true, false},
        {{SDL_Event{SDL_APP_DIDENTERFOREGROUND}}, false, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Whether the app is away is remembered by the host between polls, so each case starts with a
    // new one.
    SdlHost host(HostOptions{.offscreen = true, .audio = false});
    ASSERT_TRUE(host.Open(20, 20, "test")) << host.Error();
    eng::Input input;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE("poll " + std::to_string(i));
      // Each poll gets fresh flags, so that a pause reported by an earlier poll cannot be mistaken
      // for a new one.
      plat::HostEvents events;
      Push(c.steps[i].events);
      host.Poll(input, events);
      EXPECT_EQ(events.paused, c.steps[i].paused);
      EXPECT_EQ(events.resumed, c.steps[i].resumed);
      EXPECT_FALSE(events.quit);
    }
  }
}

TEST_F(SdlHostTest, GoingToTheBackgroundCancelsAHeldTouch) {
  SdlHost host(HostOptions{.offscreen = true, .audio = false});
  ASSERT_TRUE(host.Open(100, 100, "test")) << host.Error();
  eng::Input input;
  plat::HostEvents events;
  Push({Mouse(SDL_MOUSEBUTTONDOWN, 10, 10)});
  host.Poll(input, events);
  input.BeginFrame();
  ASSERT_EQ(input.TouchCount(), 1);
  Push({Window(SDL_WINDOWEVENT_FOCUS_LOST)});
  host.Poll(input, events);
  EXPECT_TRUE(events.paused);
  input.BeginFrame();
  ASSERT_EQ(input.TouchCount(), 1);
  // Canceled and not Ended, so that the game does not take the loss of focus for a finished tap.
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Canceled);
  // The release that comes while away belongs to no touch; a new press starts a fresh one.
  plat::HostEvents later;
  // The order matters: the release arrives while the host is still away, then the focus returns,
  // then the new press comes. If the old release produced a touch of its own, the next frame would
  // not show Began at (20, 30).
  Push({Mouse(SDL_MOUSEBUTTONUP, 10, 10), Window(SDL_WINDOWEVENT_FOCUS_GAINED), Mouse(SDL_MOUSEBUTTONDOWN, 20, 30)});
  host.Poll(input, later);
  EXPECT_TRUE(later.resumed);
  input.BeginFrame();
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_FLOAT_EQ(input.GetTouch(0).position.y, 30);
}

TEST_F(SdlHostTest, QuitAndWindowCloseEndTheRun) {
  const std::vector<SDL_Event> ends[] = {{SDL_Event{SDL_QUIT}}, {Window(SDL_WINDOWEVENT_CLOSE)}};
  for (const auto& e : ends) {
    SdlHost host(HostOptions{.offscreen = true, .audio = false});
    ASSERT_TRUE(host.Open(20, 20, "test")) << host.Error();
    eng::Input input;
    plat::HostEvents quiet, events;
    // This first poll takes the events left over from opening and shows that they do not already
    // ask to quit, so the quit below can only come from the pushed event.
    host.Poll(input, quiet);
    EXPECT_FALSE(quiet.quit);
    Push(e);
    host.Poll(input, events);
    EXPECT_TRUE(events.quit);
    EXPECT_FALSE(events.paused);
  }
}

// ---------------------------------------------------------------- audio

// A clip holding one constant value, long enough for several feeds.
eng::ClipPtr ConstantClip(float value, size_t frames) {
  auto clip = std::make_shared<eng::AudioClip>();
  clip->name = "constant";
  // Two samples per frame, one for each channel, both holding the same value.
  clip->samples.assign(frames * 2, eng::AudioClip::ToSample(value));
  return clip;
}

TEST_F(SdlHostTest, FeedAudioKeepsAboutThreeFramesQueuedOnTheDummyDriver) {
  SdlHost host(HostOptions{.offscreen = true});
  ASSERT_TRUE(host.Open(20, 20, "test")) << host.Error();
  ASSERT_EQ(host.AudioDriver(), "dummy");
  eng::Mixer mixer;
  // Opening the device queues nothing by itself; sound is queued by FeedAudio.
  EXPECT_EQ(host.QueuedAudioFrames(), 0);
  host.FeedAudio(mixer);
  const int first = host.QueuedAudioFrames();
  // The device plays on its own thread and may take some frames between the feed and this reading,
  // so the queue need not be quite full. Half of it is the least accepted.
  EXPECT_GT(first, SdlHost::kQueueFrames / 2);
  EXPECT_LE(first, SdlHost::kQueueFrames);
  for (int i = 0; i < 10; ++i) {
    host.FeedAudio(mixer);
    // Feeding again without a pause must only top up what has been played. Adding a full amount
    // each time would pile up delay between the game and its sound.
    EXPECT_LE(host.QueuedAudioFrames(), SdlHost::kQueueFrames);
  }
}

TEST_F(SdlHostTest, MixedSoundReachesTheDevice) {
  // The process id keeps test runs side by side from writing to the same file.
  const std::string file = testing::TempDir() + "sdl_host_audio_" + std::to_string(getpid()) + ".raw";
  std::filesystem::remove(file);
  // These replace the fixture's dummy driver until the end of the test. SDL's disk driver writes
  // what it plays to the named file, and the short delay keeps it from pacing the writes at real
  // playing speed.
  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  ScopedEnv path("SDL_DISKAUDIOFILE", file.c_str());
  ScopedEnv delay("SDL_DISKAUDIODELAY", "1");
  {
    // The inner block destroys the host, and with it the audio device, before the file is read.
    SdlHost host(HostOptions{.offscreen = true});
    ASSERT_TRUE(host.Open(20, 20, "test")) << host.Error();
    ASSERT_EQ(host.AudioDriver(), "disk");
    eng::Mixer mixer;
    eng::AudioSource source;
    source.clip = ConstantClip(0.25f, eng::Mixer::kRate);
    source.Play();
    mixer.Add(&source);
    host.FeedAudio(mixer);
    EXPECT_EQ(source.Cursor(), 0u) << "the source moves on only as the device plays it";
    // The device may already have taken a block or two: the file shows what was written.
    EXPECT_LE(host.QueuedAudioFrames(), SdlHost::kQueueFrames);
    // The device thread writes what it plays; wait for it rather than for a fixed time.
    for (int i = 0; i < 400 && host.QueuedAudioFrames() > 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The wait gives up after 400 rounds of 10 ms, about 4 s, so an unfinished queue fails here
    // and does not hang the test.
    EXPECT_EQ(host.QueuedAudioFrames(), 0);
    // Silent from here on, so that what the file holds is what the first feed wrote.
    source.volume = 0;
    // The first feed left the cursor at 0. By now the device has played that queue, so this feed
    // is where the source catches up by at least kQueueFrames.
    host.FeedAudio(mixer);
    EXPECT_GE(source.Cursor(), static_cast<size_t>(SdlHost::kQueueFrames)) << "the source followed the device";
    // The mixer was given a pointer to a local source, so the source is taken out before it is
    // destroyed.
    mixer.Remove(&source);
  }
  std::ifstream in(file, std::ios::binary);
  ASSERT_TRUE(in) << file;
  // The file is a bare run of 32-bit floats with no header, and two of them make one frame.
  std::vector<float> played;
  float s;
  while (in.read(reinterpret_cast<char*>(&s), sizeof s)) played.push_back(s);
  std::filesystem::remove(file);
  ASSERT_GE(played.size(), static_cast<size_t>(SdlHost::kQueueFrames) * 2);
  size_t loud = 0;
  // Only samples close to 0.25 are counted, so silence before or after the clip does not matter.
  // Lost samples would make the count too small and repeated ones too large.
  for (float v : played) loud += v > 0.24f && v < 0.26f;
  EXPECT_EQ(loud, static_cast<size_t>(SdlHost::kQueueFrames) * 2) << "every queued sample is played once";
}

TEST_F(SdlHostTest, UnknownAudioDriverFallsBackToTheSilentOne) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  SdlHost host(HostOptions{.offscreen = true});
  ASSERT_TRUE(host.Open(20, 20, "test")) << host.Error();
  // An unusable driver must not stop the host from opening. It carries on with a device that
  // consumes sound without playing it, so the feed below still fills a queue.
  EXPECT_EQ(host.AudioDriver(), "dummy");
  EXPECT_FALSE(logs.empty()) << "the fallback is logged";
  eng::Mixer mixer;
  host.FeedAudio(mixer);
  EXPECT_GT(host.QueuedAudioFrames(), 0);
}

TEST_F(SdlHostTest, SilentHostLeavesTheMixerAlone) {
  SdlHost host(HostOptions{.offscreen = true, .audio = false});
  ASSERT_TRUE(host.Open(20, 20, "test")) << host.Error();
  EXPECT_EQ(host.AudioDriver(), "");
  eng::Mixer mixer;
  eng::AudioSource source;
  source.clip = ConstantClip(0.5f, 1000);
  source.Play();
  mixer.Add(&source);
  host.FeedAudio(mixer);
  // With audio switched off nothing plays the source, so feeding must not move it on.
  EXPECT_EQ(source.Cursor(), 0u);
  EXPECT_EQ(host.QueuedAudioFrames(), 0);
  mixer.Remove(&source);
}

// ---------------------------------------------------------------- folders and id

TEST(DesktopPaths, FollowXdgVariablesAndFallBackToHome) {
  struct Case {
    const char* variable;
    std::string (*get)();
    const char* homeRelative;
  };
  const Case cases[] = {
      {"XDG_DATA_HOME", plat::sdl::DefaultDataDir, "/.local/share/plorvane"},
      {"XDG_CACHE_HOME", plat::sdl::DefaultCacheDir, "/.cache/plorvane"},
      {"XDG_CONFIG_HOME", plat::sdl::DefaultConfigDir, "/.config/plorvane"},
  };
  // A fixed home makes the fallback paths predictable on any machine.
  ScopedEnv home("HOME", "/home/tester");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable);
    {
      // The trailing slash checks the joining: the result has one slash before the application's
      // folder, not two.
      ScopedEnv v(c.variable, "/srv/xdg/");
      EXPECT_EQ(c.get(), "/srv/xdg/plorvane");
    }
    {
      ScopedEnv v(c.variable, nullptr);
      EXPECT_EQ(c.get(), std::string("/home/tester") + c.homeRelative);
    }
    {
      // A variable that is set but empty counts as unset; taken literally it would put the folder
      // at the root, as /plorvane.
      ScopedEnv v(c.variable, "");
      EXPECT_EQ(c.get(), std::string("/home/tester") + c.homeRelative);
    }
    {
      ScopedEnv v(c.variable, "relative/dir");  // not absolute: ignored
      EXPECT_EQ(c.get(), std::string("/home/tester") + c.homeRelative);
    }
  }
}

TEST(DesktopPaths, DeviceIdsAreRandomHex) {
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    const std::string id = plat::sdl::MakeDeviceId();
    // 32 hex digits stand for 128 bits, so a repeat among twenty random ids is practically
    // impossible and the set must end up with 20 entries.
    ASSERT_EQ(id.size(), 32u) << id;
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 20u);
}

}  // namespace
