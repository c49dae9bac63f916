// Drawing primitives shared by our procedural pictures: colours, smooth steps, signed
// distances, value noise and blending into a texture.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "content/preload.h"
#include "engine/render.h"

namespace content::paint {

// Held while one of the smaller picture caches is read or filled: the start-up work draws
// pictures on a worker thread while the main thread may ask for the same ones (it then waits for
// them). A picture drawn under it may ask a PictureCache or a SteppedPictureCache for another one
// and wait there for a drawing on another thread, so nothing those caches draw takes this lock.
inline std::recursive_mutex& PictureLock() {
  static std::recursive_mutex m;
  return m;
}

// Pictures drawn once per run and kept by key, asked for from several threads (the start-up work
// draws on a worker while the main thread builds its scenes). The lock is held only to find or
// to enter a key, never while a picture is drawn, so pictures of different keys are drawn side by
// side and the main thread never queues behind a worker's long drawing; a thread that asks for a
// picture another one is drawing waits for that one. A drawing that gives nothing is not kept:
// the next ask draws again.
template <class Key>
class PictureCache {
 public:
  eng::TexturePtr Get(const Key& key, const std::function<eng::TexturePtr()>& draw) {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
      auto it = made_.find(key);
      if (it == made_.end()) break;
      if (it->second.done) return it->second.picture;
      changed_.wait(guard);
    }
    made_.emplace(key, Slot{});
    guard.unlock();
    eng::TexturePtr picture = draw();
    guard.lock();
    auto it = made_.find(key);
    if (picture) {
      it->second.picture = picture;
      it->second.done = true;
    } else {
      made_.erase(it);
    }
    changed_.notify_all();
    return picture;
  }

 private:
  struct Slot {
    eng::TexturePtr picture;
    bool done = false;
  };
  std::mutex lock_;
  std::condition_variable changed_;
  std::map<Key, Slot> made_;
};

// A PictureCache whose pictures can also be drawn a band at a time (where the start-up work runs
// in slices of the frames, no frame then holds a whole large picture). A key is in one thread's
// hands at a time, for a whole drawing or for one band, and the lock is held only to find a key
// or to hand it back, never while drawing. A picture asked for whole while it is half drawn in
// bands is finished from the bands drawn, so it is drawn once, and the same bytes as a whole
// drawing. A thread that waits here for another one's drawing must hold no lock that the drawing
// takes.
template <class Key, class Partial>
class SteppedPictureCache {
 public:
  using Finish = std::function<eng::TexturePtr(Partial&)>;

  // The picture: drawn by draw(), or by finish(partial) when bands of it have been drawn.
  eng::TexturePtr Get(const Key& key, const std::function<eng::TexturePtr()>& draw, const Finish& finish) {
    std::unique_lock<std::mutex> guard(lock_);
    Entry* e = Take(guard, key);
    if (!e) return made_.find(key)->second.picture;
    std::optional<Partial> partial = std::exchange(e->partial, std::nullopt);
    guard.unlock();
    eng::TexturePtr picture = partial ? finish(*partial) : draw();
    guard.lock();
    Give(key, picture, std::nullopt);
    return picture;
  }

  // One band more of the picture; the share of it done, 0 to 1. The first call's begin(partial)
  // readies a drawing in partial, or gives the whole picture at once (one kept from an earlier
  // start); band(partial) draws the next band and returns the share done; at 1 finish(partial)
  // gives the picture.
  float Step(const Key& key, const Finish& begin, const std::function<float(Partial&)>& band, const Finish& finish) {
    std::unique_lock<std::mutex> guard(lock_);
    Entry* e = Take(guard, key);
    if (!e) return 1;
    std::optional<Partial> partial = std::exchange(e->partial, std::nullopt);
    guard.unlock();
    eng::TexturePtr picture;
    float share = 1;
    if (!partial) picture = begin(partial.emplace());
    if (!picture) {
      share = band(*partial);
      if (share >= 1) picture = finish(*partial);
    }
    guard.lock();
    if (picture || share >= 1) {
      Give(key, picture, std::nullopt);
      return 1;
    }
    Give(key, nullptr, std::move(partial));
    return share;
  }

 private:
  struct Entry {
    eng::TexturePtr picture;                 // set once it is done
    std::optional<Partial> partial;          // the bands drawn so far
    bool busy = false;                       // in a thread's hands
  };
  // The key's entry, now in this thread's hands, after any other thread has handed it back; null
  // when its picture is done.
  Entry* Take(std::unique_lock<std::mutex>& guard, const Key& key) {
    auto it = made_.find(key);
    for (; it != made_.end() && it->second.busy; it = made_.find(key)) changed_.wait(guard);
    if (it == made_.end()) it = made_.emplace(key, Entry{}).first;
    if (it->second.picture) return nullptr;
    it->second.busy = true;
    return &it->second;
  }
  // Hands the key back: done with its picture, or with its bands so far, or (neither) forgotten,
  // so that the next ask draws again.
  void Give(const Key& key, eng::TexturePtr picture, std::optional<Partial> partial) {
    auto it = made_.find(key);
    if (!picture && !partial) {
      made_.erase(it);
    } else {
      it->second.picture = std::move(picture);
      it->second.partial = std::move(partial);
      it->second.busy = false;
    }
    changed_.notify_all();
  }
  std::mutex lock_;
  std::condition_variable changed_;
  std::map<Key, Entry> made_;
};

// A picture whose rows depend on nothing but their place: a clear canvas of its size and name,
// and rows(t, art, y0, y1), which draws its rows from y0 up to (not including) y1 into that
// canvas, by the numbers in args (what they mean is the rows function's own). Rows drawn in
// bands of any size and order then hold the bytes of one pass.
struct RowArt {
  int width = 0, height = 0;
  std::string name;
  void (*rows)(eng::Texture& t, const RowArt& art, int y0, int y1) = nullptr;
  std::array<float, 4> args{};
  void Rows(eng::Texture& t, int y0, int y1) const { rows(t, *this, y0, y1); }
  eng::TexturePtr Canvas() const { return eng::MakeTexture(width, height, name); }
  // The picture drawn in one pass.
  eng::TexturePtr Draw() const {
    eng::TexturePtr t = Canvas();
    Rows(*t, 0, height);
    return t;
  }
};

// How long one step of a picture made in bands (BandedStep) draws: rows until this has gone, at
// least one, so that a step stays short whatever a row of the picture costs.
constexpr double kBandMs = 1;

// Draws the rows of art into t from next on, one at a time, until kBandMs has gone or its last row
// is drawn (at least one row); returns the row after the last one drawn.
int DrawBand(const RowArt& art, eng::Texture& t, int next);

// A picture of row art kept for the run by its key (which names everything it depends on); with
// keep, the key also names it in the cache folder (kept::Picture), so that a second start reads
// it there instead of drawing it.
struct BandedPicture {
  std::string key;
  bool keep = false;
  RowArt art;
};
// The picture: drawn whole when asked for (Banded), or made a band a step by the start-up work
// (BandedStep, which returns the share of it done, 0 to 1) and then handed out as made; a picture
// asked for half way is finished from the bands drawn. Either way the bytes are art.Draw()'s.
eng::TexturePtr Banded(const BandedPicture& p);
float BandedStep(const BandedPicture& p);
// The start-up work's job for it: whole on a worker thread, a band a step in the frames.
preload::Job BandedJob(BandedPicture p, float weight = 1);

struct Rgb {
  float r, g, b;
};
inline Rgb Hex(uint32_t v) { return {((v >> 16) & 255) / 255.f, ((v >> 8) & 255) / 255.f, (v & 255) / 255.f}; }
inline Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
inline Rgb Scale(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
inline float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }
// 0 below e0, 1 above e1 (or the other way round when e0 > e1), smooth between.
inline float Smooth(float e0, float e1, float x) {
  const float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
inline float Len(float x, float y) { return std::sqrt(x * x + y * y); }

// Signed distance (negative inside) to a rounded box centred at the origin: half sizes hx, hy,
// corner radius r, in the caller's units.
inline float RoundBox(float x, float y, float hx, float hy, float r) {
  const float qx = std::fabs(x) - hx + r, qy = std::fabs(y) - hy + r;
  return Len(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - r;
}
// Signed distance to the segment a-b thickened by thick.
inline float Segment(float px, float py, float ax, float ay, float bx, float by, float thick) {
  const float dx = bx - ax, dy = by - ay;
  const float h = Clamp01(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy));
  return Len(px - ax - dx * h, py - ay - dy * h) - thick;
}

// Blends colour c with coverage a (0..1) over the pixel (straight alpha, "over").
inline void Put(eng::Texture& t, int x, int y, Rgb c, float a) {
  if (a <= 0) return;
  a = Clamp01(a);
  uint8_t* p = t.At(x, y);
  const float da = p[3] / 255.f, oa = a + da * (1 - a);
  auto ch = [&](float s, uint8_t d) {
    return static_cast<uint8_t>(std::lround(Clamp01((s * a + d / 255.f * da * (1 - a)) / oa) * 255.f));
  };
  p[0] = ch(c.r, p[0]);
  p[1] = ch(c.g, p[1]);
  p[2] = ch(c.b, p[2]);
  p[3] = static_cast<uint8_t>(std::lround(Clamp01(oa) * 255.f));
}
// Writes the pixel as it is given.
inline void Set(eng::Texture& t, int x, int y, Rgb c, float a) {
  uint8_t* p = t.At(x, y);
  p[0] = static_cast<uint8_t>(std::lround(Clamp01(c.r) * 255));
  p[1] = static_cast<uint8_t>(std::lround(Clamp01(c.g) * 255));
  p[2] = static_cast<uint8_t>(std::lround(Clamp01(c.b) * 255));
  p[3] = static_cast<uint8_t>(std::lround(Clamp01(a) * 255));
}

// A repeatable value in [0, 1] for a lattice point.
inline float Hash(int x, int y, int seed = 0) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffffff) / static_cast<float>(0xffffff);
}
// Smooth value noise in [0, 1].
inline float Noise(float x, float y, int seed = 0) {
  const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
  const float fx = x - xi, fy = y - yi;
  const float u = fx * fx * (3 - 2 * fx), v = fy * fy * (3 - 2 * fy);
  const float a = Hash(xi, yi, seed), b = Hash(xi + 1, yi, seed), c = Hash(xi, yi + 1, seed),
              d = Hash(xi + 1, yi + 1, seed);
  return (a + (b - a) * u) * (1 - v) + (c + (d - c) * u) * v;
}
// Four octaves of value noise.
inline float Fbm(float x, float y, int seed) {
  float s = 0, amp = 0.5f;
  for (int o = 0; o < 4; ++o) {
    s += amp * Noise(x, y, seed + o * 17);
    x *= 2.03f;
    y *= 2.03f;
    amp *= 0.5f;
  }
  return s;
}

}  // namespace content::paint
