// Procedural synthesis of the effects and music loops, and the builder of the sound objects.
#include "content/sounds.h"
#include "content/kept.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "services/sound.h"

namespace content {

namespace {

constexpr int kRate = eng::Mixer::kRate;
constexpr double kTwoPi = 6.283185307179586;

// While a clip's maker is recorded (see Recorded), where its notes go instead of into its buffer
// (which then holds no samples).
struct Recording;
thread_local Recording* g_recording = nullptr;

// A stereo buffer being written. A looping buffer wraps writes past its end to its start, so
// a note ringing over the seam is heard at the start of the next turn and the loop has no cut.
// A part of a buffer (Part) writes into the same frames but changes only those from lo to hi.
struct Buf {
  float* l = nullptr;
  float* r = nullptr;
  bool wrap = false;
  size_t lo = 0, hi = 0;
  explicit Buf(float seconds, bool loops = false) {
    const auto frames = static_cast<size_t>(seconds * kRate + 0.5f);
    if (!g_recording) {
      ownL_.resize(frames);
      ownR_.resize(frames);
    }
    l = ownL_.data();
    r = ownR_.data();
    wrap = loops;
    size_ = hi = frames;
  }
  Buf(const Buf&) = delete;
  Buf& operator=(const Buf&) = delete;
  static Buf Part(const Buf& of, size_t from, size_t to) { return Buf(of, from, to); }
  // A buffer of that many frames.
  static std::unique_ptr<Buf> OfFrames(size_t frames, bool loops) {
    auto b = std::unique_ptr<Buf>(new Buf(0.f, loops));
    b->ownL_.assign(frames, 0.f);
    b->ownR_.assign(frames, 0.f);
    b->l = b->ownL_.data();
    b->r = b->ownR_.data();
    b->size_ = b->hi = frames;
    return b;
  }
  size_t Size() const { return size_; }
  bool Mine(size_t i) const { return i >= lo && i < hi; }
  // Whether count frames written from first on (wrapping as Add does) change any of this part's.
  bool Touches(size_t first, size_t count) const {
    if (lo == 0 && hi == size_) return true;
    if (!wrap) return first < hi && first + count > lo;
    if (count >= size_) return true;
    const size_t a = first % size_;
    return (a < hi && a + count > lo) || (a < hi + size_ && a + count > lo + size_);
  }
  // Adds v at frame i, placed by pan (-1 left, 0 both, 1 right).
  void Add(size_t i, float v, float pan) {
    if (i >= size_) {
      if (!wrap) return;
      i %= size_;
    }
    if (!Mine(i)) return;
    l[i] += v * std::min(1.f, 1.f - pan);
    r[i] += v * std::min(1.f, 1.f + pan);
  }

 private:
  Buf(const Buf& of, size_t from, size_t to)
      : l(of.l), r(of.r), wrap(of.wrap), lo(from), hi(std::min(to, of.size_)), size_(of.size_) {}
  std::vector<float> ownL_, ownR_;
  size_t size_ = 0;
};

// Runs make(0) .. make(count - 1), on a few threads where there are threads.
void SideBySide(size_t count, const std::function<void(size_t)>& make) {
#if defined(__EMSCRIPTEN__)
  for (size_t k = 0; k < count; ++k) make(k);
#else
  std::atomic<size_t> next{0};
  auto run = [&] {
    for (size_t k = next++; k < count; k = next++) make(k);
  };
  std::vector<std::thread> threads;
  const size_t n = std::min<size_t>(count, std::clamp<unsigned>(std::thread::hardware_concurrency(), 1u, 4u));
  try {
    for (size_t t = 1; t < n; ++t) threads.emplace_back(run);
  } catch (const std::system_error&) {
    // Fewer threads: the ones running (and this one) take the rest.
  }
  run();
  for (std::thread& t : threads) t.join();
#endif
}

// Runs compose (a list of notes written into a buffer) over the whole buffer. Where there are
// threads, the buffer is cut into parts made side by side: each part runs every note that
// reaches it and writes only its own frames, so every frame gets the same sums in the same
// order as in one pass, to the bit.
void Compose(Buf& b, const std::function<void(Buf&)>& compose, int parts) {
#if defined(__EMSCRIPTEN__)
  parts = 1;  // the browser build is single-threaded: parts would only run the notes at their edges twice
#endif
  if (parts <= 1 || b.Size() == 0) {
    compose(b);
    return;
  }
  const size_t n = static_cast<size_t>(parts);
  SideBySide(n, [&](size_t k) {
    Buf part = Buf::Part(b, b.Size() * k / n, b.Size() * (k + 1) / n);
    compose(part);
  });
}

size_t At(float seconds) { return static_cast<size_t>(std::max(0.f, seconds) * kRate + 0.5f); }

// Our own noise, so the clips never touch the game's seeded generator and are the same on
// every run.
struct Noise {
  uint32_t s;
  explicit Noise(uint32_t seed) : s(seed ? seed : 1u) {}
  float Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s) / 2147483648.f - 1.f;
  }
};

double Midi(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// A pitched note: partials at ratios of freq with their amplitudes; higher partials die
// sooner, as in struck wood, metal and bars.
struct Tone {
  double freq = 440;
  double freqEnd = 0;  // glides to this frequency over the note when above 0
  float amp = 1, dur = 0.3f, attack = 0.002f, tau = 0.1f, pan = 0;
  float vibrato = 0;  // depth as a fraction of the frequency, at 5.5 Hz
  // None means the plain frequency alone.
  std::vector<std::pair<float, float>> partials;
};

// Ramps in and out of a note (s): the attack and the short release that end every note at zero.
float Ramps(float t, float dur, float attack) {
  float e = attack > 0 && t < attack ? t / attack : 1.f;
  const float release = std::min(0.008f, dur * 0.25f);
  if (t > dur - release) e *= std::max(0.f, dur - t) / release;
  return e;
}

// A note being written into a buffer, a stretch of blocks at a time (Write), as AddTone writes it
// in one go: the same operations in the same order, so the same samples.
class ToneWriter {
 public:
  ToneWriter(const Buf& b, float start, const Tone& n) : n_(n) {
    first_ = At(start);
    count_ = At(n.dur);
    const size_t size = b.Size();
    if (size == 0 || (!b.wrap && first_ >= size) || !b.Touches(first_, count_)) {
      done_ = true;
      return;
    }
    gl_ = std::min(1.f, 1.f - n.pan);
    gr_ = std::min(1.f, 1.f + n.pan);
    attackEnd_ = At(n.attack);
    releaseFrom_ = count_ - std::min(count_, At(std::min(0.008f, n.dur * 0.25f)));
    static const std::vector<std::pair<float, float>> kPlain(1, {1.f, 1.f});
    for (const auto& [ratio, pamp] : n.partials.empty() ? kPlain : n.partials) {
      const float tau = n.tau / std::sqrt(std::max(1.f, ratio));
      Partial p;
      p.ratio = ratio;
      p.env = static_cast<double>(n.amp) * pamp;
      p.decay = tau > 0 ? std::exp(-1.0 / (static_cast<double>(tau) * kRate)) : 1.0;
      parts_.push_back(p);
    }
    steady_ = n.freqEnd <= 0 && n.vibrato <= 0;
    Aim(0);
    floor_ = 1e-4 * std::max(1e-9, static_cast<double>(n.amp));
    i_ = b.wrap ? first_ % size : first_;
  }
  bool Done() const { return done_; }
  // Writes up to blocks blocks of the note; true once it is all written.
  bool Write(Buf& b, size_t blocks) {
    const size_t size = b.Size();
    for (; !done_ && blocks > 0; --blocks) {
      if (k0_ >= count_) {
        done_ = true;
        break;
      }
      const size_t k0 = k0_;
      const size_t len = std::min(kBlock, count_ - k0);
      if (!steady_) Aim(k0);
      double acc[kBlock];
      std::fill(acc, acc + kBlock, 0.0);  // the whole block: a fixed size fills without a call
      double loudest = 0;
      for (Partial& p : parts_) {
        // Phasor m holds the phase of sample m of the group of four; each group turns them by
        // four steps. The state kept is the phase of the block's last sample.
        double c[4], sn[4], e[4];
        double pc = p.c, ps = p.s, pe = p.env;
        for (int m = 0; m < 4; ++m) {
          const double nc = pc * p.cw - ps * p.sw;
          ps = ps * p.cw + pc * p.sw;
          pc = nc;
          c[m] = pc;
          sn[m] = ps;
          e[m] = pe;
          pe *= p.decay;
        }
        const double c2 = p.cw * p.cw - p.sw * p.sw, s2 = 2 * p.cw * p.sw;
        const double c4 = c2 * c2 - s2 * s2, s4 = 2 * c2 * s2;
        const double d4 = e[0] > 0 ? pe / e[0] : 0.0;
        // The groups before the one that holds the block's last sample: four lanes that never
        // branch, which the compiler runs two or four at a time.
        const size_t last = (len - 1) & ~size_t{3};
        for (size_t j = 0; j < last; j += 4) {
          for (size_t m = 0; m < 4; ++m) acc[j + m] += sn[m] * e[m];
          for (size_t m = 0; m < 4; ++m) {
            const double nc = c[m] * c4 - sn[m] * s4;
            sn[m] = sn[m] * c4 + c[m] * s4;
            c[m] = nc;
            e[m] *= d4;
          }
        }
        // The last group: the samples left in the block, and the state of its last sample kept.
        for (size_t m = 0; last + m < len; ++m) acc[last + m] += sn[m] * e[m];
        const size_t end = len - 1 - last;
        p.c = c[end];
        p.s = sn[end];
        p.env = e[end] * p.decay;
        const double norm = 1.0 / std::sqrt(p.c * p.c + p.s * p.s);
        p.c *= norm;
        p.s *= norm;
        loudest = std::max(loudest, p.env);
      }
      for (size_t j = 0; j < len; ++j) {
        const size_t k = k0 + j;
        float out = static_cast<float>(acc[j]);
        if (k < attackEnd_ || k >= releaseFrom_) out *= Ramps(static_cast<float>(k) / kRate, n_.dur, n_.attack);
        if (b.Mine(i_)) {
          b.l[i_] += out * gl_;
          b.r[i_] += out * gr_;
        }
        if (++i_ == size) {
          if (!b.wrap) {
            done_ = true;
            return true;
          }
          i_ = 0;
        }
      }
      k0_ = k0 + kBlock;
      if (loudest < floor_ && k0 + len > attackEnd_) done_ = true;
    }
    if (k0_ >= count_) done_ = true;
    return done_;
  }

 private:
  static constexpr size_t kBlock = 32;
  struct Partial {
    double ratio, c = 1, s = 0, cw = 1, sw = 0, env, decay;
  };
  void Aim(size_t k) {
    const double t = static_cast<double>(k) / kRate;
    double f = n_.freq;
    if (n_.freqEnd > 0) f *= std::pow(n_.freqEnd / n_.freq, t / n_.dur);
    if (n_.vibrato > 0) f *= 1.0 + n_.vibrato * std::sin(kTwoPi * 5.5 * t);
    for (Partial& p : parts_) {
      const double w = kTwoPi * f * p.ratio / kRate;
      p.cw = std::cos(w);
      p.sw = std::sin(w);
    }
  }
  Tone n_;
  size_t first_ = 0, count_ = 0, attackEnd_ = 0, releaseFrom_ = 0, i_ = 0, k0_ = 0;
  float gl_ = 1, gr_ = 1;
  std::vector<Partial> parts_;
  bool steady_ = true, done_ = false;
  double floor_ = 0;
};

struct Hiss;
// Where the notes of a clip go instead of into its buffer while it is recorded (see Recorded):
// the notes in their order, and the buffer's frames, loop and the clip's name and peak.
struct Recording {
  struct Note {
    float start;
    std::unique_ptr<Tone> tone;  // a tone, or else
    std::unique_ptr<Hiss> hiss;  // a burst of noise
  };
  std::vector<Note> notes;
  size_t frames = 0;
  bool wrap = false;
  std::string name;
  float peak = 0;
};

// Each partial runs on rotating phasors and a running decay factor instead of a sine and an
// exponential per sample (the music alone is millions of samples, made at start-up). Four
// phasors a quarter apart run side by side, so the processor is not held up by one long
// chain of multiplications. A gliding or wavering note re-aims its phasors every block of 32
// samples (0.7 ms), far finer than any change of pitch it makes. The note stops once every
// partial has died away (-80 dB).
void AddTone(Buf& b, float start, const Tone& n) {
  if (g_recording) {
    g_recording->notes.push_back({start, std::make_unique<Tone>(n), nullptr});
    return;
  }
  ToneWriter w(b, start, n);
  w.Write(b, SIZE_MAX);
}

enum class Filter { Low, Band, High };

// Filtered noise: the cutoff slides from fcFrom to fcTo (Hz) over the burst; damping below 1
// rings (a resonant band), above 1 is smooth. tau 0 shapes the burst as one swell instead.
struct Hiss {
  float dur = 0.1f, amp = 1, attack = 0.002f, tau = 0.05f, pan = 0;
  Filter filter = Filter::Band;
  float fcFrom = 1000, fcTo = 1000, damping = 1.f;
  uint32_t seed = 1;
};

void AddHiss(Buf& b, float start, const Hiss& h) {
  if (g_recording) {
    g_recording->notes.push_back({start, nullptr, std::make_unique<Hiss>(h)});
    return;
  }
  Noise noise(h.seed);
  const size_t first = At(start);
  const size_t count = At(h.dur);
  if (!b.Touches(first, count)) return;
  float low = 0, band = 0, f = 0;
  const double decay = h.tau > 0 ? std::exp(-1.0 / (static_cast<double>(h.tau) * kRate)) : 1.0;
  double fall = 1;
  for (size_t k = 0; k < count; ++k) {
    const float t = static_cast<float>(k) / kRate;
    const float u = t / h.dur;
    // The state-variable filter is stable well below a sixth of the rate; its cutoff moves
    // slowly enough to be set every 16 samples.
    if ((k & 15) == 0) {
      const float fc = std::min(7000.f, h.fcFrom * std::pow(h.fcTo / h.fcFrom, u));
      f = 2.f * std::sin(3.14159265f * fc / kRate);
    }
    const float in = noise.Next();
    low += f * band;
    const float high = in - low - h.damping * band;
    band += f * high;
    const float out = h.filter == Filter::Low ? low : h.filter == Filter::Band ? band : high;
    const float shape = h.tau > 0 ? static_cast<float>(fall) : std::sin(3.14159265f * u);
    b.Add(first + k, out * h.amp * shape * Ramps(t, h.dur, h.attack), h.pan);
    fall *= decay;
  }
}

// Sparse crackles: rate tiny bursts a second at random moments, random sides.
void AddCrackle(Buf& b, float start, float dur, float rate, float amp, uint32_t seed) {
  Noise pick(seed);
  const int clicks = static_cast<int>(dur * rate);
  for (int c = 0; c < clicks; ++c) {
    const float at = start + (pick.Next() * 0.5f + 0.5f) * dur * 0.95f;
    Hiss h;
    h.dur = 0.004f + 0.004f * (pick.Next() * 0.5f + 0.5f);
    h.amp = amp * (0.5f + 0.5f * std::fabs(pick.Next()));
    h.attack = 0.0005f;
    h.tau = 0.0015f;
    h.filter = Filter::High;
    h.fcFrom = h.fcTo = 2500;
    h.pan = pick.Next() * 0.6f;
    h.seed = seed * 7919u + static_cast<uint32_t>(c) * 104729u + 1u;
    AddHiss(b, at, h);
  }
}

// A bell or chime note.
Tone Bell(double freq, float amp, float tau, float pan) {
  Tone t;
  t.freq = freq;
  t.amp = amp;
  t.tau = tau;
  t.dur = std::min(2.0f, tau * 5.f);
  t.attack = 0.002f;
  t.pan = pan;
  t.partials = {{1.f, 1.f}, {2.f, 0.3f}, {3.01f, 0.12f}, {4.23f, 0.07f}};
  return t;
}

// A struck bar, warm and short (the music's melody and bass).
Tone Mallet(double freq, float amp, float dur, float pan) {
  Tone t;
  t.freq = freq;
  t.amp = amp;
  t.dur = dur;
  t.tau = std::min(0.45f, dur * 0.6f);
  t.attack = 0.004f;
  t.pan = pan;
  t.partials = {{1.f, 1.f}, {4.0f, 0.12f}, {10.0f, 0.02f}};
  return t;
}

// A soft held chord tone with a slow swell (the music's pad).
Tone Pad(double freq, float amp, float dur, float pan) {
  Tone t;
  t.freq = freq;
  t.amp = amp;
  t.dur = dur;
  t.attack = std::min(0.25f, dur * 0.3f);
  t.tau = dur * 1.5f;
  t.pan = pan;
  t.partials = {{1.f, 1.f}, {2.f, 0.18f}, {3.f, 0.05f}};
  return t;
}

// A brass-like note for the fanfare: many harmonics, a firm attack, held.
Tone Brass(double freq, float amp, float dur, float pan) {
  Tone t;
  t.freq = freq;
  t.amp = amp;
  t.dur = dur;
  t.attack = 0.018f;
  t.tau = 0.9f;
  t.pan = pan;
  t.vibrato = 0.004f;
  t.partials = {{1.f, 1.f}, {2.f, 0.5f}, {3.f, 0.33f}, {4.f, 0.2f}, {5.f, 0.12f}, {6.f, 0.07f}};
  return t;
}

// A one-shot fades out over its last 5 ms.
void FadeOut(Buf& b) {
  if (b.wrap) return;
  const size_t fade = std::min(b.Size(), At(0.005f));
  for (size_t k = 0; k < fade; ++k) {
    const float g = static_cast<float>(k) / static_cast<float>(fade);
    b.l[b.Size() - 1 - k] *= g;
    b.r[b.Size() - 1 - k] *= g;
  }
}
// The loudest sample of frames from up to (not including) to.
float Loudest(const Buf& b, size_t from, size_t to) {
  float top = 0;
  for (size_t k = from; k < to; ++k) top = std::max({top, std::fabs(b.l[k]), std::fabs(b.r[k])});
  return top;
}
// What the samples are scaled by to make the loudest one peak.
float Gain(float top, float peak) { return top > 0 ? peak / top : 0.f; }
// Frames from up to (not including) to, scaled by gain, into the clip.
void Convert(const Buf& b, float gain, size_t from, size_t to, eng::AudioClip& clip) {
  for (size_t k = from; k < to; ++k) {
    clip.samples[2 * k] = eng::AudioClip::ToSample(b.l[k] * gain);
    clip.samples[2 * k + 1] = eng::AudioClip::ToSample(b.r[k] * gain);
  }
}

// Scales the clip to the given peak; a one-shot also fades out over its last 5 ms.
eng::ClipPtr Finish(const std::string& name, Buf& b, float peak) {
  if (g_recording) {
    g_recording->frames = b.Size();
    g_recording->wrap = b.wrap;
    g_recording->name = name;
    g_recording->peak = peak;
    return nullptr;
  }
  FadeOut(b);
  // A long clip (the music) is measured and converted in pieces side by side: the loudest sample
  // is the same found in any order, and each sample is converted on its own.
  const size_t size = b.Size(), pieces = size >= static_cast<size_t>(4 * kRate) ? 4 : 1;
  auto from = [&](size_t k) { return size * k / pieces; };
  std::vector<float> tops(pieces, 0.f);
  SideBySide(pieces, [&](size_t piece) { tops[piece] = Loudest(b, from(piece), from(piece + 1)); });
  const float gain = Gain(*std::max_element(tops.begin(), tops.end()), peak);
  auto clip = std::make_shared<eng::AudioClip>();
  clip->name = name;
  clip->samples.resize(size * 2);
  SideBySide(pieces, [&](size_t piece) { Convert(b, gain, from(piece), from(piece + 1), *clip); });
  return clip;
}

constexpr float kEffectPeak = 0.7f;
constexpr float kMusicPeak = 0.4f;

// A wooden knock: a few fast-dying body modes and a short click of the hit.
eng::ClipPtr DropBlock() {
  Buf b(0.2f);
  Tone body;
  body.freq = 210;
  body.freqEnd = 185;
  body.dur = 0.2f;
  body.tau = 0.045f;
  body.attack = 0.001f;
  body.partials = {{1.f, 1.f}, {2.62f, 0.45f}, {5.1f, 0.2f}};
  AddTone(b, 0, body);
  Hiss hit;
  hit.dur = 0.012f;
  hit.amp = 1.6f;
  hit.attack = 0.0005f;
  hit.tau = 0.003f;
  hit.fcFrom = hit.fcTo = 2600;
  hit.damping = 0.8f;
  hit.seed = 11;
  AddHiss(b, 0, hit);
  return Finish("dropblock", b, kEffectPeak);
}

// A low thud with a dull, beating buzz: the piece will not go there.
eng::ClipPtr MoveBad() {
  Buf b(0.32f);
  Tone thud;
  thud.freq = 125;
  thud.freqEnd = 55;
  thud.dur = 0.32f;
  thud.tau = 0.09f;
  thud.attack = 0.002f;
  AddTone(b, 0, thud);
  for (double f : {98.0, 104.0}) {
    Tone buzz;
    buzz.freq = f;
    buzz.amp = 0.3f;
    buzz.dur = 0.3f;
    buzz.tau = 0.11f;
    buzz.attack = 0.004f;
    buzz.partials = {{1.f, 1.f}, {3.f, 0.35f}, {5.f, 0.15f}};
    AddTone(b, 0.01f, buzz);
  }
  Hiss bump;
  bump.dur = 0.03f;
  bump.amp = 1.2f;
  bump.tau = 0.01f;
  bump.filter = Filter::Low;
  bump.fcFrom = 600;
  bump.fcTo = 200;
  bump.seed = 23;
  AddHiss(b, 0, bump);
  return Finish("move_bad", b, kEffectPeak);
}

// A bright sparkle: high chimes scattered over a rising shimmer.
void Sparkle(Buf& b, float start, float spread, int count, uint32_t seed, float amp) {
  static const double kNotes[] = {84, 86, 88, 91, 93, 96, 98, 100};  // C6 pentatonic up to E7
  Noise pick(seed);
  for (int k = 0; k < count; ++k) {
    const float at = start + spread * static_cast<float>(k) / static_cast<float>(count) +
                     0.01f * (pick.Next() * 0.5f + 0.5f);
    const double note = kNotes[static_cast<size_t>((pick.Next() * 0.5f + 0.5f) * 7.99f)];
    AddTone(b, at, Bell(Midi(note), amp * (0.6f + 0.4f * std::fabs(pick.Next())), 0.07f, pick.Next() * 0.7f));
  }
}

eng::ClipPtr Erase() {
  Buf b(0.5f);
  Sparkle(b, 0, 0.28f, 14, 31, 0.5f);
  Hiss shimmer;
  shimmer.dur = 0.42f;
  shimmer.amp = 0.6f;
  shimmer.tau = 0;  // a swell
  shimmer.attack = 0.01f;
  shimmer.fcFrom = 3000;
  shimmer.fcTo = 7000;
  shimmer.damping = 0.5f;
  shimmer.seed = 37;
  AddHiss(b, 0, shimmer);
  return Finish("erase", b, kEffectPeak);
}

// Praise for a clear of several lines: notes rising by level (2 lines: two notes ... 5 or
// more: five notes and a sparkle), each level a little higher.
eng::ClipPtr Praise(const std::string& name, int level) {
  static const int kSteps[] = {0, 4, 7, 12, 16};
  const int notes = level;
  const double base = 72 + 2 * (level - 2);
  const float gap = 0.075f;
  Buf b(gap * static_cast<float>(notes - 1) + 1.0f);
  for (int k = 0; k < notes; ++k) {
    const bool last = k == notes - 1;
    const float pan = notes > 1 ? -0.5f + static_cast<float>(k) / static_cast<float>(notes - 1) : 0.f;
    AddTone(b, gap * static_cast<float>(k), Bell(Midi(base + kSteps[k]), last ? 0.9f : 0.7f, last ? 0.19f : 0.12f, pan));
    // A soft octave below gives the chime body.
    AddTone(b, gap * static_cast<float>(k), Bell(Midi(base + kSteps[k] - 12), 0.25f, 0.1f, pan));
  }
  if (level >= 5) Sparkle(b, gap * static_cast<float>(notes - 1), 0.35f, 10, 41, 0.3f);
  return Finish(name, b, kEffectPeak);
}

// A short click of a button.
eng::ClipPtr Button() {
  Buf b(0.07f);
  Tone c;
  c.freq = 1800;
  c.dur = 0.07f;
  c.tau = 0.008f;
  c.attack = 0.0005f;
  c.partials = {{1.f, 1.f}, {0.5f, 0.6f}};
  AddTone(b, 0, c);
  Hiss tick;
  tick.dur = 0.004f;
  tick.amp = 1.0f;
  tick.attack = 0.0003f;
  tick.tau = 0.001f;
  tick.filter = Filter::High;
  tick.fcFrom = tick.fcTo = 4000;
  tick.seed = 53;
  AddHiss(b, 0, tick);
  return Finish("btn", b, kEffectPeak);
}

// The tick of the score count.
eng::ClipPtr ScoreTick() {
  Buf b(0.06f);
  Tone t;
  t.freq = 2600;
  t.dur = 0.06f;
  t.tau = 0.01f;
  t.attack = 0.0005f;
  t.partials = {{1.f, 1.f}, {2.f, 0.3f}};
  AddTone(b, 0, t);
  return Finish("score", b, kEffectPeak);
}

// A fanfare for a new best score: a rising call and a held major chord with a sparkle.
eng::ClipPtr NewBest() {
  Buf b(1.6f);
  const double call[] = {67, 72, 76};  // G4 C5 E5
  for (int k = 0; k < 3; ++k) AddTone(b, 0.12f * static_cast<float>(k), Brass(Midi(call[k]), 0.5f, 0.13f, -0.2f + 0.2f * k));
  const double chord[] = {72, 76, 79, 84};  // C5 E5 G5 C6
  for (int k = 0; k < 4; ++k) AddTone(b, 0.36f, Brass(Midi(chord[k]), 0.35f, 1.2f, -0.3f + 0.2f * k));
  Sparkle(b, 0.4f, 0.5f, 10, 61, 0.25f);
  return Finish("newbest", b, kEffectPeak);
}

// Three soft falling notes: the game is over.
eng::ClipPtr Over() {
  Buf b(1.3f);
  const double notes[] = {67, 64, 60};  // G4 E4 C4
  for (int k = 0; k < 3; ++k) {
    const bool last = k == 2;
    Tone t = Mallet(Midi(notes[k]), 0.8f, last ? 0.85f : 0.3f, 0);
    t.tau = last ? 0.4f : 0.18f;
    t.partials = {{1.f, 1.f}, {2.f, 0.25f}, {3.f, 0.08f}};
    AddTone(b, 0.22f * static_cast<float>(k), t);
  }
  return Finish("over", b, kEffectPeak);
}

// A wooden door sliding open: a creaking slide that swells, and a knock as it stops.
eng::ClipPtr WoodDoor() {
  Buf b(0.72f);
  Hiss slide;
  slide.dur = 0.6f;
  slide.amp = 1.f;
  slide.tau = 0;
  slide.attack = 0.02f;
  slide.fcFrom = 300;
  slide.fcTo = 900;
  slide.damping = 0.35f;
  slide.seed = 71;
  AddHiss(b, 0, slide);
  // Stick-slip creak: a buzzy tone that wavers.
  Tone creak;
  creak.freq = 92;
  creak.freqEnd = 118;
  creak.amp = 0.12f;
  creak.dur = 0.55f;
  creak.attack = 0.06f;
  creak.tau = 0.5f;
  creak.vibrato = 0.05f;
  creak.partials = {{1.f, 1.f}, {2.f, 0.6f}, {3.f, 0.45f}, {4.f, 0.3f}, {5.f, 0.2f}};
  AddTone(b, 0.02f, creak);
  Tone knock;
  knock.freq = 150;
  knock.dur = 0.15f;
  knock.tau = 0.04f;
  knock.attack = 0.001f;
  knock.amp = 0.5f;
  knock.partials = {{1.f, 1.f}, {2.62f, 0.4f}};
  AddTone(b, 0.56f, knock);
  return Finish("wood_door", b, kEffectPeak);
}

// A lit fuse: a pop of ignition, then a hiss full of crackles.
eng::ClipPtr BoomActive() {
  Buf b(0.7f);
  Hiss pop;
  pop.dur = 0.03f;
  pop.amp = 1.2f;
  pop.tau = 0.008f;
  pop.fcFrom = 1800;
  pop.fcTo = 900;
  pop.seed = 81;
  AddHiss(b, 0, pop);
  Hiss fuse;
  fuse.dur = 0.66f;
  fuse.amp = 0.5f;
  fuse.tau = 0;
  fuse.attack = 0.02f;
  fuse.filter = Filter::High;
  fuse.fcFrom = 4500;
  fuse.fcTo = 6000;
  fuse.damping = 1.2f;
  fuse.seed = 83;
  AddHiss(b, 0.02f, fuse);
  AddCrackle(b, 0.03f, 0.62f, 45, 0.6f, 89);
  return Finish("boomActive", b, kEffectPeak);
}

// An explosion: a deep thump under noise that darkens as it dies, with falling debris.
eng::ClipPtr BoomBreak() {
  Buf b(1.2f);
  Tone thump;
  thump.freq = 75;
  thump.freqEnd = 32;
  thump.dur = 0.7f;
  thump.tau = 0.22f;
  thump.attack = 0.003f;
  AddTone(b, 0, thump);
  Hiss blast;
  blast.dur = 1.2f;
  blast.amp = 1.6f;
  blast.tau = 0.3f;
  blast.attack = 0.003f;
  blast.filter = Filter::Low;
  blast.fcFrom = 3200;
  blast.fcTo = 160;
  blast.damping = 1.0f;
  blast.seed = 97;
  AddHiss(b, 0, blast);
  AddCrackle(b, 0.1f, 0.8f, 30, 0.25f, 101);
  return Finish("boomBreak", b, kEffectPeak);
}

// A defused bomb: a soft pop and two bright notes (it is a good thing).
eng::ClipPtr BoomEat() {
  Buf b(0.45f);
  Tone pomf;
  pomf.freq = 170;
  pomf.freqEnd = 80;
  pomf.dur = 0.2f;
  pomf.tau = 0.06f;
  pomf.attack = 0.002f;
  AddTone(b, 0, pomf);
  Hiss puff;
  puff.dur = 0.15f;
  puff.amp = 1.2f;
  puff.tau = 0.04f;
  puff.filter = Filter::Low;
  puff.fcFrom = 1600;
  puff.fcTo = 300;
  puff.seed = 103;
  AddHiss(b, 0, puff);
  AddTone(b, 0.05f, Bell(Midi(88), 0.35f, 0.08f, -0.3f));
  AddTone(b, 0.11f, Bell(Midi(95), 0.35f, 0.09f, 0.3f));
  return Finish("boomEat", b, kEffectPeak);
}

// A whoosh that rises and ends in a small glint (something appears or vanishes).
eng::ClipPtr Appear() {
  Buf b(0.45f);
  Hiss whoosh;
  whoosh.dur = 0.38f;
  whoosh.amp = 1.f;
  whoosh.tau = 0;
  whoosh.attack = 0.01f;
  whoosh.fcFrom = 400;
  whoosh.fcTo = 4000;
  whoosh.damping = 0.6f;
  whoosh.seed = 107;
  AddHiss(b, 0, whoosh);
  Tone glide;
  glide.freq = 600;
  glide.freqEnd = 1400;
  glide.amp = 0.12f;
  glide.dur = 0.33f;
  glide.attack = 0.05f;
  glide.tau = 0.5f;
  AddTone(b, 0.02f, glide);
  AddTone(b, 0.3f, Bell(Midi(96), 0.3f, 0.05f, 0));
  return Finish("appear", b, kEffectPeak);
}

// A twinkle of a collected star.
eng::ClipPtr StarTwinkle() {
  Buf b(0.32f);
  AddTone(b, 0, Bell(Midi(88), 0.6f, 0.06f, -0.2f));
  AddTone(b, 0.06f, Bell(Midi(95), 0.7f, 0.08f, 0.2f));
  return Finish("star", b, kEffectPeak);
}

// A quiet off-beat shaker tick for the music.
void Shaker(Buf& b, float at, float amp, uint32_t seed) {
  Hiss h;
  h.dur = 0.05f;
  h.amp = amp;
  h.attack = 0.004f;
  h.tau = 0.015f;
  h.filter = Filter::High;
  h.fcFrom = h.fcTo = 6000;
  h.seed = seed;
  AddHiss(b, at, h);
}

struct Note {
  float beat, length;
  double midi;
};

// The tunes: their length, their notes, their name.
struct Tune {
  float seconds;
  void (*notes)(Buf&);
  const char* name;
};

void BackgroundNotes(Buf& b) {
  constexpr float kBeat = 0.6f;  // 100 beats a minute
  {
    // C  Am  F  G  C  Am  Dm  G, one chord a bar.
    const double roots[8] = {48, 45, 41, 43, 48, 45, 50, 43};
    const bool minor[8] = {false, true, false, false, false, true, true, false};
    for (int bar = 0; bar < 8; ++bar) {
      const float t0 = static_cast<float>(bar) * 4 * kBeat;
      const double r = roots[bar];
      const double third = r + (minor[bar] ? 3 : 4);
      for (double n : {r + 12, third + 12, r + 19})
        AddTone(b, t0, Pad(Midi(n), 0.09f, 4 * kBeat + 0.3f, n == r + 12 ? -0.3f : 0.3f));
      AddTone(b, t0, Mallet(Midi(r - 12), 0.45f, 2 * kBeat, 0));
      AddTone(b, t0 + 2 * kBeat, Mallet(Midi(r - 12 + 7), 0.35f, 2 * kBeat, 0));
      for (int k = 0; k < 4; ++k) Shaker(b, t0 + (static_cast<float>(k) + 0.5f) * kBeat, 0.05f, 200u + static_cast<uint32_t>(bar * 4 + k));
    }
    const Note melody[] = {
        // bar 1 (C)
        {0, 1, 76}, {1, 1, 79}, {2, 0.5f, 81}, {2.5f, 0.5f, 79}, {3, 1, 76},
        // bar 2 (Am)
        {4, 1, 72}, {5, 0.5f, 74}, {5.5f, 0.5f, 76}, {6, 2, 69},
        // bar 3 (F)
        {8, 0.5f, 69}, {8.5f, 0.5f, 72}, {9, 1, 74}, {10, 1, 72}, {11, 1, 69},
        // bar 4 (G)
        {12, 1, 67}, {13, 1, 71}, {14, 2, 74},
        // bar 5 (C)
        {16, 0.5f, 76}, {16.5f, 0.5f, 79}, {17, 1, 84}, {18, 1, 79}, {19, 1, 76},
        // bar 6 (Am)
        {20, 1, 81}, {21, 0.5f, 79}, {21.5f, 0.5f, 76}, {22, 2, 72},
        // bar 7 (Dm)
        {24, 1, 74}, {25, 1, 77}, {26, 1, 81}, {27, 1, 77},
        // bar 8 (G), leading back to the first note
        {28, 1, 79}, {29, 1, 74}, {30, 1, 71}, {31, 1, 67},
    };
    for (const Note& n : melody) AddTone(b, n.beat * kBeat, Mallet(Midi(n.midi), 0.5f, n.length * kBeat + 0.25f, 0.15f));
  }
}
constexpr Tune kBackground{32 * 0.6f, BackgroundNotes, "music_background"};

void SaveNotes(Buf& b) {
  constexpr float kBeat = 0.5f;  // 120 beats a minute
  {
    // Am  F  G  E: a pulsing bass, rising arpeggios and a clock-like tick on every beat.
    const double roots[4] = {45, 41, 43, 40};
    const int thirds[4] = {3, 4, 4, 4};
    for (int bar = 0; bar < 4; ++bar) {
      const float t0 = static_cast<float>(bar) * 4 * kBeat;
      const double r = roots[bar];
      for (int e = 0; e < 8; ++e) AddTone(b, t0 + static_cast<float>(e) * kBeat / 2, Mallet(Midi(r - 12), e % 2 ? 0.3f : 0.45f, kBeat / 2, 0));
      const double arp[4] = {r + 24, r + 24 + thirds[bar], r + 31, r + 24 + thirds[bar]};
      for (int e = 0; e < 8; ++e)
        AddTone(b, t0 + static_cast<float>(e) * kBeat / 2, Mallet(Midi(arp[e % 4]), 0.28f, kBeat / 2 + 0.1f, e % 2 ? 0.35f : -0.35f));
      for (double n : {r + 12, r + 12 + thirds[bar]}) AddTone(b, t0, Pad(Midi(n), 0.08f, 4 * kBeat + 0.2f, 0));
      for (int k = 0; k < 4; ++k) {
        Tone tick;
        tick.freq = k == 0 ? 2400 : 2000;
        tick.amp = 0.12f;
        tick.dur = 0.04f;
        tick.tau = 0.008f;
        tick.attack = 0.0005f;
        AddTone(b, t0 + static_cast<float>(k) * kBeat, tick);
      }
    }
  }
}
constexpr Tune kSave{16 * 0.5f, SaveNotes, "music_save"};

// A tune made whole: the longest clips, made in parts side by side.
eng::ClipPtr MakeTune(const Tune& tune, int parts) {
  Buf song(tune.seconds, true);
  Compose(song, tune.notes, parts);
  return Finish(tune.name, song, kMusicPeak);
}
eng::ClipPtr Background(int parts) { return MakeTune(kBackground, parts); }
eng::ClipPtr SaveTune(int parts) { return MakeTune(kSave, parts); }

// What the clips are made from, in the order they are made: the two tunes (the longest) first,
// then the effects; each kept in the cache folder by its key, so that the next start reads them
// instead of making them again.
struct Work {
  std::string key;
  std::function<eng::ClipPtr()> make;    // made whole
  std::function<eng::ClipPtr()> record;  // the same in one pass on this thread (see Recorded)
};
constexpr size_t kTunes = 2;
const std::vector<Work>& Works() {
  static const std::vector<Work> works = [] {
    const std::vector<std::function<eng::ClipPtr()>> effects = {
        DropBlock, MoveBad, Erase, [] { return Praise("sound_good", 2); }, [] { return Praise("sound_great", 3); },
        [] { return Praise("sound_amazing", 4); }, [] { return Praise("sound_exilent", 5); }, Button, ScoreTick,
        NewBest, Over, WoodDoor, BoomActive, BoomBreak, BoomEat, Appear, StarTwinkle};
    std::vector<Work> w = {{"music background", [] { return Background(4); }, [] { return Background(1); }},
                           {"music save", [] { return SaveTune(2); }, [] { return SaveTune(1); }}};
    for (size_t k = 0; k < effects.size(); ++k) w.push_back({"effect " + std::to_string(k), effects[k], effects[k]});
    return w;
  }();
  return works;
}

// How long one of MakeSoundsStep's steps works: stretches of notes or frames, until this has
// gone (at least one).
constexpr double kStepMs = 1;
// Frames searched or converted at a time.
constexpr size_t kFramesAtATime = 8192;

// The notes of a clip, as its maker writes them, and its buffer's settings: the maker run with
// its notes (and its finish) recorded instead of written (a tune composed in one pass).
Recording Recorded(const std::function<eng::ClipPtr()>& make) {
  Recording r;
  g_recording = &r;
  make();
  g_recording = nullptr;
  return r;
}

// A clip being made in steps from its recording: its notes one after another (a long one a
// stretch of blocks at a time), then the one-shot's fade, the search for its loudest sample and
// the conversion, a stretch of frames at a time: what Finish does after the notes, so the clip
// has the samples of its maker's, to the bit.
struct ClipSteps {
  explicit ClipSteps(Recording r) : rec(std::move(r)), buf(Buf::OfFrames(rec.frames, rec.wrap)) {}
  Recording rec;
  std::unique_ptr<Buf> buf;
  size_t note = 0;                     // the note under way
  std::unique_ptr<ToneWriter> writer;  // its writer, for a tone
  bool faded = false;
  size_t searched = 0;  // frames searched for the loudest sample
  float top = 0;
  std::shared_ptr<eng::AudioClip> clip;
  size_t converted = 0;  // frames converted
  // A stretch of the work; true once the clip is made.
  bool Step() {
    Buf& b = *buf;
    const size_t size = b.Size();
    if (note < rec.notes.size()) {
      const Recording::Note& n = rec.notes[note];
      if (n.hiss) {
        AddHiss(b, n.start, *n.hiss);
        ++note;
        return false;
      }
      if (!writer) writer = std::make_unique<ToneWriter>(b, n.start, *n.tone);
      // 64 blocks: 2048 samples of each partial.
      if (writer->Done() || writer->Write(b, 64)) {
        writer.reset();
        ++note;
      }
      return false;
    }
    if (!faded) {
      FadeOut(b);
      faded = true;
      return false;
    }
    if (searched < size) {
      const size_t to = std::min(size, searched + kFramesAtATime);
      top = std::max(top, Loudest(b, searched, to));
      searched = to;
      return false;
    }
    if (!clip) {
      clip = std::make_shared<eng::AudioClip>();
      clip->name = rec.name;
      clip->samples.resize(size * 2);
    }
    const size_t to = std::min(size, converted + kFramesAtATime);
    Convert(b, Gain(top, rec.peak), converted, to, *clip);
    converted = to;
    return converted >= size;
  }
  // The share of it done, 0 to 1.
  float Share() const {
    const float size = static_cast<float>(std::max<size_t>(1, buf->Size()));
    const float written = rec.notes.empty() ? 1.f : static_cast<float>(note) / static_cast<float>(rec.notes.size());
    return 0.8f * written + 0.1f * static_cast<float>(searched) / size + 0.1f * static_cast<float>(converted) / size;
  }
};

// Makes a clip from its recording in steps until it is made, or until kStepMs has gone; the clip
// once made, else null.
eng::ClipPtr StepFor(ClipSteps& c) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(kStepMs);
  bool done = false;
  do done = c.Step();
  while (!done && std::chrono::steady_clock::now() < until);
  return done ? std::move(c.clip) : nullptr;
}

// The clips made so far, by MakeSoundsStep or all at once, and what waits for them.
struct Clips {
  std::mutex lock;
  std::vector<eng::ClipPtr> made = std::vector<eng::ClipPtr>(Works().size());  // null until made
  size_t next = 0;                   // the first work not made yet, in steps
  std::unique_ptr<ClipSteps> making;  // the clip under way
  bool inSteps = false;              // made by MakeSoundsStep: nothing waits for them
  // The music players holding a stand-in for a tune not made yet, and the tune's work.
  std::vector<std::pair<eng::CompRef<eng::AudioSource>, size_t>> waiting;
};
Clips& TheClips() {
  static Clips c;
  return c;
}

// The weight of a work in the share of the clips made: a tune is many effects' work.
float WeightOf(size_t k) {
  if (k >= kTunes) return 1.f;
  return k == 0 ? 8.f : 4.f;
}

// The music players waiting for work k's tune take it, now made; one playing its stand-in starts
// the tune from its beginning.
void GiveTune(Clips& c, size_t k) {
  for (auto& [player, work] : c.waiting) {
    eng::AudioSource* source = player.get();
    if (work != k || !source) continue;
    const bool playing = source->IsPlaying();
    source->clip = c.made[k];
    if (playing) source->Play();
  }
  c.waiting.erase(std::remove_if(c.waiting.begin(), c.waiting.end(), [&](const auto& w) { return w.second == k || !w.first.get(); }),
                  c.waiting.end());
}

// One step of the clips (c locked): the share of them made.
float StepLocked(Clips& c) {
  const std::vector<Work>& works = Works();
  auto share = [&] {
    float all = 0, done = 0;
    for (size_t k = 0; k < works.size(); ++k) {
      all += WeightOf(k);
      if (k < c.next) done += WeightOf(k);
    }
    if (c.making) done += WeightOf(c.next) * c.making->Share();
    return done / all;
  };
  if (c.next >= works.size()) return 1;
  const size_t k = c.next;
  const Work& w = works[k];
  if (c.made[k]) {
    ++c.next;
    return share();
  }
  if (!c.making) {
    // Kept by an earlier start: read back whole.
    if (eng::ClipPtr kept = kept::Clip(w.key, [] { return eng::ClipPtr(); })) {
      c.made[k] = kept;
      ++c.next;
      GiveTune(c, k);
      return share();
    }
    c.making = std::make_unique<ClipSteps>(Recorded(w.record));
  }
  if (eng::ClipPtr clip = StepFor(*c.making)) {
    c.making.reset();
    c.made[k] = kept::Clip(w.key, [&clip] { return clip; });
    ++c.next;
    GiveTune(c, k);
  }
  return share();
}

struct Library {
  std::vector<eng::ClipPtr> effects;
  std::map<std::string, eng::ClipPtr> byName;
  eng::ClipPtr background, save;
};

// Made once per process: the same clips serve every run of the tests and every scene. What the
// steps have made is taken; the rest is made here (side by side where there are threads, or in
// the steps left when the clips are made in steps).
const Library& Lib() {
  static const Library lib = [] {
    Clips& c = TheClips();
    const std::lock_guard<std::mutex> guard(c.lock);
    const std::vector<Work>& works = Works();
    if (c.inSteps) {
      while (StepLocked(c) < 1) {
      }
    } else {
      SideBySide(works.size(), [&](size_t k) {
        if (!c.made[k]) c.made[k] = kept::Clip(works[k].key, works[k].make);
      });
      c.next = works.size();
    }
    Library l;
    l.background = c.made[0];
    l.save = c.made[1];
    l.effects.assign(c.made.begin() + kTunes, c.made.end());
    for (const eng::ClipPtr& clip : l.effects) l.byName[clip->name] = clip;
    return l;
  }();
  return lib;
}

// Whether the clips are made in steps and not all made yet: then nothing waits for them.
bool Pending() {
  Clips& c = TheClips();
  const std::lock_guard<std::mutex> guard(c.lock);
  return c.inSteps && c.next < Works().size();
}
// The effect called name if it is made, else null.
eng::ClipPtr MadeEffect(const std::string& name) {
  Clips& c = TheClips();
  const std::lock_guard<std::mutex> guard(c.lock);
  for (size_t k = kTunes; k < c.made.size(); ++k)
    if (c.made[k] && c.made[k]->name == name) return c.made[k];
  return nullptr;
}

// A silent loop of one frame named as tune k: what a music player holds until the tune is made.
eng::ClipPtr StandIn(size_t k) {
  static const std::vector<eng::ClipPtr> standIns = [] {
    std::vector<eng::ClipPtr> v;
    for (const Tune* t : {&kBackground, &kSave}) {
      auto clip = std::make_shared<eng::AudioClip>();
      clip->name = t->name;
      clip->samples.assign(2, 0);
      v.push_back(clip);
    }
    return v;
  }();
  return standIns[k];
}

}  // namespace

const std::vector<std::string>& SoundNames() {
  static const std::vector<std::string> names = {
      "btn",   "dropblock", "move_bad", "erase",      "sound_good", "sound_great", "sound_amazing", "sound_exilent", "wood_door",
      "over",  "score",     "newbest",  "boomActive", "boomBreak",  "boomEat",     "appear",        "star"};
  return names;
}

const std::vector<eng::ClipPtr>& SoundClips() { return Lib().effects; }

eng::ClipPtr SoundClip(const std::string& name) {
  const auto& m = Lib().byName;
  auto it = m.find(name);
  return it == m.end() ? nullptr : it->second;
}

eng::ClipPtr MusicBackground() { return Lib().background; }
eng::ClipPtr MakeMusic(bool save, int parts) { return save ? SaveTune(parts) : Background(parts); }
std::vector<eng::ClipPtr> MakeClipsInSteps(int* steps) {
  std::vector<eng::ClipPtr> out;
  int n = 0;
  for (const Work& w : Works()) {
    ClipSteps c(Recorded(w.record));
    for (++n; !c.Step(); ++n) {
    }
    out.push_back(std::move(c.clip));
  }
  if (steps) *steps = n;
  return out;
}eng::ClipPtr MusicSave() { return Lib().save; }

void MakeSoundsInSteps() {
  Clips& c = TheClips();
  const std::lock_guard<std::mutex> guard(c.lock);
  c.inSteps = true;
}

float MakeSoundsStep() {
  Clips& c = TheClips();
  const std::lock_guard<std::mutex> guard(c.lock);
  return StepLocked(c);
}

void InstallSoundFolder() {
  // While the clips are made in steps, the folder holds none (the pool's table starts empty and
  // each clip is looked up as it is played) and a clip not made yet is missing.
  SoundResources::loadFolder = [](const std::string& folder) {
    if (folder != SoundResources::kFolder || Pending()) return std::vector<eng::ClipPtr>{};
    return SoundClips();
  };
  SoundResources::loadFile = [](const std::string& path) -> eng::ClipPtr {
    const std::string prefix = std::string(SoundResources::kFolder) + "/";
    if (path.rfind(prefix, 0) != 0) return nullptr;
    const std::string name = path.substr(prefix.size());
    if (Pending()) return MadeEffect(name);
    return SoundClip(name);
  };
}

void CreateSoundObjects() {
  eng::Object* poolObject = eng::CreateObject("PoolsSound");
  eng::DontDestroyOnLoad(poolObject);
  // The template rests inactive under the pool: it is never heard itself.
  eng::Object* player = eng::CreateObject("Sound", poolObject);
  player->SetActive(false);
  player->AddComponent<eng::AudioSource>();
  player->AddComponent<Sound>();
  poolObject->AddComponent<PoolsSound>()->soundTemplate = player;

  eng::Object* musicObject = eng::CreateObject("MusicManager");
  eng::DontDestroyOnLoad(musicObject);
  auto makePlayer = [musicObject](const char* name, eng::ClipPtr clip) {
    auto* source = eng::CreateObject(name, musicObject)->AddComponent<eng::AudioSource>();
    source->clip = std::move(clip);
    source->loop = true;
    source->volume = 1.f;
    return source;
  };
  // A tune not made yet (made in steps): a stand-in until it is.
  auto tune = [](size_t k) -> eng::ClipPtr {
    if (!Pending()) return k == 0 ? MusicBackground() : MusicSave();
    Clips& c = TheClips();
    const std::lock_guard<std::mutex> guard(c.lock);
    return c.made[k] ? c.made[k] : StandIn(k);
  };
  eng::AudioSource* bg = makePlayer("MusicBG", tune(0));
  eng::AudioSource* save = makePlayer("MusicSave", tune(1));
  for (auto [source, k] : {std::pair{bg, size_t{0}}, std::pair{save, size_t{1}}}) {
    if (source->clip != StandIn(k)) continue;
    Clips& c = TheClips();
    const std::lock_guard<std::mutex> guard(c.lock);
    c.waiting.emplace_back(eng::CompRef<eng::AudioSource>(source), k);
  }
  auto* music = musicObject->AddComponent<MusicManager>();
  music->audioSourceBG = bg;
  music->audioSourceSave = save;
}

void BuildSound() {
  InstallSoundFolder();
  CreateSoundObjects();
}

}  // namespace content
