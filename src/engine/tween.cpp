// Tweens: a table of running animations and sequences, advanced by the frame step.
#include "engine/tween.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine/detail/step.h"
#include "engine/engine.h"
#include "engine/random.h"

namespace eng {

namespace {

// Frame steps of 1/60 s summed in floats land a hair short of round durations; anything
// this close (seconds) to a due time counts as due so it happens in the frame it belongs to.
constexpr double kDueSlack = 1e-5;
constexpr float kOvershoot = 1.70158f;
constexpr uint64_t kShakeSeed = 0x7e3779b9u;

// Exact at both ends so a finished tween lands on its end value, and a yoyo back on its start.
float Mix(float a, float b, float u) {
  if (u == 0.f) return a;
  if (u == 1.f) return b;
  return a + (b - a) * u;
}
Vec2 Mix(Vec2 a, Vec2 b, float u) { return {Mix(a.x, b.x, u), Mix(a.y, b.y, u)}; }
Vec3 Mix(Vec3 a, Vec3 b, float u) { return {Mix(a.x, b.x, u), Mix(a.y, b.y, u), Mix(a.z, b.z, u)}; }
Color Mix(Color a, Color b, float u) { return {Mix(a.r, b.r, u), Mix(a.g, b.g, u), Mix(a.b, b.b, u), Mix(a.a, b.a, u)}; }

// Shakes draw from their own generator so an animation never shifts the game's random sequence.
Random& ShakeRng() {
  static Random r(kShakeSeed);
  return r;
}

class Tween {
 public:
  virtual ~Tween() = default;

  uint64_t id = 0;
  ObjRef owner;
  bool owned = false;  // an unowned tween lives until it ends or is killed
  const void* target = nullptr;
  Ease ease = Ease::OutQuad;
  float delay = 0;
  float duration = 0;
  int loops = 1;
  Loop loopType = Loop::Restart;
  bool unscaled = false;
  bool paused = false;
  bool dead = false;
  bool started = false;
  uint64_t parent = 0;  // the sequence that drives it, 0 when free-running
  double position = 0;  // seconds since it was placed, delay included
  std::function<void()> onComplete;

  bool OwnerAlive() const { return !owned || static_cast<bool>(owner); }
  bool Live() const { return !dead && OwnerAlive(); }
  virtual bool IsSequence() const { return false; }
  virtual float LoopDuration() const { return duration; }
  // A tween inside a sequence cannot be endless: the timeline needs an end.
  int Loops() const { return loops < 0 && parent ? 1 : loops; }
  // Seconds from placement to the end (delay and every loop); negative when endless.
  double Span() const {
    const int n = Loops();
    return n < 0 ? -1.0 : delay + static_cast<double>(LoopDuration()) * n;
  }

  // Shows the state tau seconds after placement; true once it is at or past its end.
  virtual bool Goto(double tau) {
    if (tau < delay - kDueSlack && !started) return false;
    if (!started) {
      started = true;
      Capture();
    }
    const double p = std::max(0.0, tau - delay);
    const int n = Loops();
    const double d = duration;
    if (d <= 0) {
      Apply(n < 0 ? 1.f : FinalU());
      return n >= 0;
    }
    if (n >= 0 && p >= d * n - kDueSlack) {
      Apply(FinalU());
      return true;
    }
    const double k = std::floor((p + kDueSlack) / d);
    const double frac = std::clamp((p - k * d) / d, 0.0, 1.0);
    const bool back = loopType == Loop::Yoyo && std::fmod(k, 2.0) == 1.0;
    Apply(Evaluate(ease, static_cast<float>(back ? 1.0 - frac : frac)));
    return false;
  }
  // Jumps to the final state, reading the start value first when it has not started yet.
  virtual void JumpToEnd() {
    if (!started) {
      started = true;
      Capture();
    }
    Apply(FinalU());
  }
  // Puts a started tween back on its start value (a restarting sequence replays from there).
  virtual void ShowStart() {
    if (started) Apply(0.f);
  }
  virtual void OnKilled() {}

 protected:
  virtual void Capture() {}
  virtual void Apply(float /*u*/) {}
  float FinalU() const { return loopType == Loop::Yoyo && Loops() % 2 == 0 ? 0.f : 1.f; }
};

std::map<uint64_t, std::unique_ptr<Tween>>& Table() {
  static std::map<uint64_t, std::unique_ptr<Tween>> t;
  return t;
}
uint64_t g_nextId = 0;  // never reset, so an old handle never names a new tween
bool g_stepping = false;

Tween* Find(uint64_t id) {
  if (id == 0) return nullptr;
  auto& table = Table();
  auto it = table.find(id);
  return it == table.end() ? nullptr : it->second.get();
}

// A live tween or sequence, or null.
Tween* FindLive(uint64_t id) {
  Tween* t = Find(id);
  return t && t->Live() ? t : nullptr;
}

void Fire(const std::function<void()>& fn) {
  if (!fn) return;
  std::function<void()> copy = fn;  // the call may replace or free the original
  copy();
}

// Ends a tween; with complete (and a finite run) it lands on its end and fires OnComplete.
bool KillTween(Tween* t, bool complete) {
  if (!t || t->dead) return false;
  if (!t->OwnerAlive()) {
    t->dead = true;
    t->OnKilled();
    return false;
  }
  if (complete && t->Loops() >= 0) {
    t->JumpToEnd();
    if (t->dead) return true;  // the setter ended it
    t->dead = true;
    t->OnKilled();
    Fire(t->onComplete);
    return true;
  }
  t->dead = true;
  t->OnKilled();
  return true;
}

// --- value tweens

template <class V>
class PropTween : public Tween {
 public:
  std::function<V()> get;
  std::function<void(V)> set;
  V from{}, to{};

 protected:
  void Capture() override { from = get(); }
  void Apply(float u) override { set(Mix(from, to, u)); }
};

float Wrap360(float a) {
  float r = std::fmod(a, 360.f);
  if (r < 0) r += 360.f;
  if (r >= 360.f) r -= 360.f;
  return r;
}

float WrapHalfTurn(float d) {
  float r = std::fmod(d, 360.f);
  if (r > 180.f) r -= 360.f;
  if (r <= -180.f) r += 360.f;
  return r;
}

class RotateTween : public Tween {
 public:
  Object* obj = nullptr;
  bool world = true;
  RotateMode mode = RotateMode::Fast;
  Vec3 to;

 protected:
  void Capture() override {
    from_ = world ? obj->Euler() : obj->localEuler;
    if (mode == RotateMode::Beyond360) {
      // Angles read back in [0, 360), so a turn from 360 to 0 is no turn at all.
      from_ = {Wrap360(from_.x), Wrap360(from_.y), Wrap360(from_.z)};
      delta_ = to - from_;
    } else {
      delta_ = {WrapHalfTurn(to.x - from_.x), WrapHalfTurn(to.y - from_.y), WrapHalfTurn(to.z - from_.z)};
    }
  }
  void Apply(float u) override {
    const Vec3 v = u == 1.f ? to : (u == 0.f ? from_ : from_ + delta_ * u);
    if (world)
      obj->SetEuler(v);
    else
      obj->localEuler = v;
  }

 private:
  Vec3 from_, delta_;
};

class ShakeTween : public Tween {
 public:
  Object* obj = nullptr;
  Vec3 strength;
  int vibrato = 10;
  float randomness = 90;

 protected:
  void Capture() override {
    from_ = obj->localEuler;
    const int n = std::max(2, static_cast<int>(std::lround(static_cast<double>(vibrato) * duration)));
    Random& rng = ShakeRng();
    float angle = rng.Range(0.f, 360.f);
    points_.clear();
    for (int k = 1; k < n; ++k) {
      // Each kick swings roughly to the other side, by randomness degrees either way.
      angle += 180.f + rng.Range(-randomness, randomness);
      const float decay = static_cast<float>(n - k) / static_cast<float>(n);
      const float a = angle * kDegToRad;
      points_.push_back({strength.x * decay * std::cos(a), strength.y * decay * std::cos(a + 2.0944f),
                         strength.z * decay * std::cos(a + 4.1888f)});
    }
    points_.push_back({});
  }
  void Apply(float u) override {
    if (u <= 0.f || u >= 1.f || points_.empty()) {
      obj->localEuler = from_;
      return;
    }
    const float pos = u * static_cast<float>(points_.size());
    const size_t seg = std::min(points_.size() - 1, static_cast<size_t>(pos));
    const Vec3 a = seg == 0 ? Vec3{} : points_[seg - 1];
    obj->localEuler = from_ + Lerp(a, points_[seg], pos - static_cast<float>(seg));
  }

 private:
  Vec3 from_;
  std::vector<Vec3> points_;
};

// --- sequences

class SeqTween : public Tween {
 public:
  struct Item {
    double at;
    uint64_t child;            // a tween, or 0
    std::function<void()> fn;  // a callback when set; an interval when neither
    double span;               // seconds it covers on the timeline
    bool done;                 // reached in the current pass
  };
  std::vector<Item> items;
  double lastStart = 0;

  bool IsSequence() const override { return true; }
  float LoopDuration() const override {
    double d = 0;
    for (const Item& it : items) d = std::max(d, it.at + it.span);
    return static_cast<float>(d);
  }
  // Takes the spans of live children again: their options may change after they were placed.
  void Refresh() {
    for (Item& it : items)
      if (Tween* c = FindLive(it.child)) it.span = std::max(0.0, c->Span());
  }
  double Cursor() {
    Refresh();
    return LoopDuration();
  }

  bool Goto(double tau) override {
    if (tau < delay - kDueSlack && !started) return false;
    started = true;
    Refresh();
    const double p = std::max(0.0, tau - delay);
    const int n = Loops();
    const double d = LoopDuration();
    if (d < kDueSlack) {
      // No length: one pass at time 0, never repeated.
      Pass(0, 0);
      return n >= 0;
    }
    long tk;
    double tl;
    bool finished = false;
    if (n >= 0 && p >= d * n - kDueSlack) {
      tk = n - 1;
      tl = d;
      finished = true;
    } else {
      tk = static_cast<long>(std::floor((p + kDueSlack) / d));
      tl = std::clamp(p - static_cast<double>(tk) * d, 0.0, d);
    }
    while (loop_ < tk) {
      Pass(loop_, d);
      if (dead) return false;
      ++loop_;
      for (Item& it : items) it.done = false;
      if (loopType == Loop::Restart) ShowStartOfChildren();
    }
    Pass(loop_, tl);
    return finished;
  }

  void JumpToEnd() override {
    // Internal callbacks and the children's OnComplete stay silent: only the sequence completes.
    silent_ = true;
    Goto(delay + static_cast<double>(LoopDuration()) * std::max(1, Loops()));
    silent_ = false;
  }

  void OnKilled() override {
    for (Item& it : items)
      if (Tween* c = Find(it.child)) {
        c->dead = true;
        c->OnKilled();
      }
  }

 private:
  long loop_ = 0;
  bool silent_ = false;

  std::vector<size_t> Order() const {
    std::vector<size_t> order(items.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) { return items[a].at < items[b].at; });
    return order;
  }

  void ShowStartOfChildren() {
    const std::vector<size_t> order = Order();
    // Latest first, so where two children share a property the earliest start value wins.
    for (auto i = order.rbegin(); i != order.rend(); ++i)
      if (Tween* c = FindLive(items[*i].child)) c->ShowStart();
  }

  // Moves through loop k up to b seconds into it; odd yoyo loops run the timeline backward.
  // Where it came from needs no record: items already reached in this loop are marked done.
  void Pass(long k, double b) {
    const double d = LoopDuration();
    if (loopType == Loop::Yoyo && k % 2 == 1)
      Backward(d - b);
    else
      Forward(b);
  }

  // Items this pass reaches, ordered by when the pass leaves them: a callback at its time,
  // a child at its end (or, still running, at the pass's end). Ties keep the order of placing.
  // Items added by a callback during a pass join from the next step.
  std::vector<size_t> Reached(double tb, bool forward) const {
    std::vector<std::pair<double, size_t>> keyed;
    for (size_t i = 0; i < items.size(); ++i) {
      const Item& it = items[i];
      if (it.done) continue;
      if (forward) {
        if (tb < it.at - kDueSlack) continue;
        const bool atEnd = tb - it.at >= it.span - kDueSlack;
        keyed.emplace_back(it.child && !atEnd ? tb : it.at + (it.child ? it.span : 0.0), i);
      } else {
        if (tb > it.at + it.span + kDueSlack) continue;
        const bool atStart = tb - it.at <= kDueSlack;
        keyed.emplace_back(-(it.child && !atStart ? tb : it.at), i);
      }
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (!forward) {
      // Backward, later placings go first among equal times, mirroring the forward pass.
      for (size_t i = 0; i < keyed.size();) {
        size_t j = i;
        while (j < keyed.size() && keyed[j].first == keyed[i].first) ++j;
        std::reverse(keyed.begin() + static_cast<std::ptrdiff_t>(i), keyed.begin() + static_cast<std::ptrdiff_t>(j));
        i = j;
      }
    }
    std::vector<size_t> order;
    for (auto& [key, idx] : keyed) order.push_back(idx);
    return order;
  }

  // A live child to drive, or null (a child whose target is gone dies without firing).
  Tween* Child(size_t idx) {
    Tween* c = Find(items[idx].child);
    if (c && !c->dead && !c->OwnerAlive()) KillTween(c, false);
    if (!c || c->dead) {
      items[idx].done = true;
      return nullptr;
    }
    return c;
  }

  void Forward(double tb) {
    for (size_t idx : Reached(tb, true)) {
      if (dead) return;
      const Item it = items[idx];
      const bool reachedEnd = tb - it.at >= it.span - kDueSlack;
      items[idx].done = reachedEnd || !it.child;
      if (it.child) {
        Tween* c = Child(idx);
        if (!c) continue;
        const bool fin = c->Goto(std::min(tb - it.at, it.span));
        if (reachedEnd && fin && !silent_) Fire(c->onComplete);
      } else if (it.fn && !silent_) {
        Fire(it.fn);
      }
    }
  }

  void Backward(double tb) {
    for (size_t idx : Reached(tb, false)) {
      if (dead) return;
      const Item it = items[idx];
      items[idx].done = tb - it.at <= kDueSlack || !it.child;
      if (it.child) {
        if (Tween* c = Child(idx)) c->Goto(std::max(tb - it.at, 0.0));
      } else if (it.fn && !silent_) {
        Fire(it.fn);
      }
    }
  }
};

SeqTween* FindSeq(TweenRef r) {
  Tween* t = FindLive(r.Id());
  return t && t->IsSequence() ? static_cast<SeqTween*>(t) : nullptr;
}

TweenRef Add(std::unique_ptr<Tween> t, Object* owner, const void* target, float duration) {
  t->id = ++g_nextId;
  t->owned = owner != nullptr;
  t->owner = ObjRef(owner);
  t->target = target;
  t->duration = std::max(0.f, duration);
  const uint64_t id = t->id;
  Table().emplace(id, std::move(t));
  return TweenRef(id);
}

bool Usable(const Object* o) { return o && !o->Destroyed(); }

template <class V>
TweenRef Prop(Object* owner, const void* target, std::function<V()> get, std::function<void(V)> set, V end,
              float duration) {
  auto t = std::make_unique<PropTween<V>>();
  t->get = std::move(get);
  t->set = std::move(set);
  t->to = end;
  return Add(std::move(t), owner, target, duration);
}

// A tween of one axis of the world position; the other axes are read fresh each step so
// tweens of different axes run side by side.
TweenRef MoveAxis(Object* o, int axis, float end, float duration) {
  if (!Usable(o)) return {};
  return Prop<float>(
      o, o,
      [o, axis] {
        const Vec3 p = o->Position();
        return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
      },
      [o, axis](float v) {
        Vec3 p = o->Position();
        (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = v;
        o->SetPosition(p);
      },
      end, duration);
}

TweenRef LocalMoveAxis(Object* o, int axis, float end, float duration) {
  if (!Usable(o)) return {};
  return Prop<float>(
      o, o, [o, axis] { return axis == 0 ? o->localPosition.x : o->localPosition.y; },
      [o, axis](float v) { (axis == 0 ? o->localPosition.x : o->localPosition.y) = v; }, end, duration);
}

template <class C>
TweenRef ColorOf(C* c, Color end, float duration) {
  if (!c || !Usable(c->gameObject)) return {};
  return Prop<Color>(
      c->gameObject, c, [c] { return c->color; }, [c](Color v) { c->color = v; }, end, duration);
}

template <class C>
TweenRef AlphaOf(C* c, float alpha, float duration) {
  if (!c || !Usable(c->gameObject)) return {};
  return Prop<float>(
      c->gameObject, c, [c] { return c->color.a; }, [c](float v) { c->color.a = v; }, alpha, duration);
}

TweenRef RotateImpl(Object* o, Vec3 end, float duration, RotateMode mode, bool world) {
  if (!Usable(o)) return {};
  auto t = std::make_unique<RotateTween>();
  t->obj = o;
  t->world = world;
  t->mode = mode;
  t->to = end;
  return Add(std::move(t), o, o, duration);
}

// Free-running tweens and sequences, in creation order.
std::vector<uint64_t> TopLevelIds() {
  std::vector<uint64_t> ids;
  for (auto& [id, t] : Table())
    if (!t->dead && !t->parent) ids.push_back(id);
  return ids;
}

void Sweep() {
  auto& table = Table();
  for (auto it = table.begin(); it != table.end();) {
    if (it->second->dead)
      it = table.erase(it);
    else
      ++it;
  }
}

}  // namespace

// --- eases

float Evaluate(Ease e, float t) {
  if (t <= 0.f) return 0.f;
  if (t >= 1.f) return 1.f;
  switch (e) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2.f - t);
    case Ease::OutQuart: {
      const float u = 1.f - t;
      return 1.f - u * u * u * u;
    }
    case Ease::InBack:
      return t * t * ((kOvershoot + 1.f) * t - kOvershoot);
    case Ease::OutBack: {
      const float u = t - 1.f;
      return u * u * ((kOvershoot + 1.f) * u + kOvershoot) + 1.f;
    }
    case Ease::InOutBack: {
      const float s = kOvershoot * 1.525f;
      float u = t * 2.f;
      if (u < 1.f) return 0.5f * (u * u * ((s + 1.f) * u - s));
      u -= 2.f;
      return 0.5f * (u * u * ((s + 1.f) * u + s) + 2.f);
    }
    case Ease::OutBounce: {
      constexpr float n = 7.5625f, d = 2.75f;
      if (t < 1.f / d) return n * t * t;
      if (t < 2.f / d) {
        const float u = t - 1.5f / d;
        return n * u * u + 0.75f;
      }
      if (t < 2.5f / d) {
        const float u = t - 2.25f / d;
        return n * u * u + 0.9375f;
      }
      const float u = t - 2.625f / d;
      return n * u * u + 0.984375f;
    }
  }
  return t;
}

// --- handle

TweenRef& TweenRef::SetEase(Ease e) {
  if (Tween* t = FindLive(id_)) t->ease = e;
  return *this;
}

TweenRef& TweenRef::SetDelay(float seconds) {
  if (Tween* t = FindLive(id_)) t->delay = std::max(0.f, seconds);
  return *this;
}

TweenRef& TweenRef::SetLoops(int loops, Loop type) {
  if (Tween* t = FindLive(id_)) {
    t->loops = loops == 0 ? 1 : std::max(-1, loops);
    t->loopType = type;
  }
  return *this;
}

TweenRef& TweenRef::SetUnscaled(bool unscaled) {
  if (Tween* t = FindLive(id_)) t->unscaled = unscaled;
  return *this;
}

TweenRef& TweenRef::OnComplete(std::function<void()> fn) {
  if (Tween* t = FindLive(id_)) t->onComplete = std::move(fn);
  return *this;
}

bool TweenRef::IsActive() const { return FindLive(id_) != nullptr; }

void TweenRef::Kill(bool complete) {
  Tween* t = FindLive(id_);
  if (t && !t->parent) KillTween(t, complete);
}

void TweenRef::Complete() { Kill(true); }

namespace tween {

TweenRef Move(Object* o, Vec3 worldEnd, float duration) {
  if (!Usable(o)) return {};
  return Prop<Vec3>(
      o, o, [o] { return o->Position(); }, [o](Vec3 v) { o->SetPosition(v); }, worldEnd, duration);
}
TweenRef MoveX(Object* o, float worldX, float duration) { return MoveAxis(o, 0, worldX, duration); }
TweenRef MoveY(Object* o, float worldY, float duration) { return MoveAxis(o, 1, worldY, duration); }
TweenRef MoveZ(Object* o, float worldZ, float duration) { return MoveAxis(o, 2, worldZ, duration); }

TweenRef LocalMove(Object* o, Vec3 localEnd, float duration) {
  if (!Usable(o)) return {};
  return Prop<Vec3>(
      o, o, [o] { return o->localPosition; }, [o](Vec3 v) { o->localPosition = v; }, localEnd, duration);
}
TweenRef LocalMoveX(Object* o, float x, float duration) { return LocalMoveAxis(o, 0, x, duration); }
TweenRef LocalMoveY(Object* o, float y, float duration) { return LocalMoveAxis(o, 1, y, duration); }

TweenRef Scale(Object* o, Vec3 end, float duration) {
  if (!Usable(o)) return {};
  return Prop<Vec3>(
      o, o, [o] { return o->localScale; }, [o](Vec3 v) { o->localScale = v; }, end, duration);
}
TweenRef Scale(Object* o, float uniform, float duration) { return Scale(o, Vec3{uniform, uniform, uniform}, duration); }

TweenRef Pulse(Object* o, float scale, float half) { return Scale(o, scale, half).SetLoops(2, Loop::Yoyo); }

TweenRef PulseFromRest(Object* o, float scale, float half) {
  if (!Usable(o)) return {};
  Kill(o);
  o->localScale = Vec3::One();
  return Pulse(o, scale, half);
}

TweenRef Rotate(Object* o, Vec3 worldEulerEnd, float duration, RotateMode mode) {
  return RotateImpl(o, worldEulerEnd, duration, mode, true);
}
TweenRef LocalRotate(Object* o, Vec3 localEulerEnd, float duration, RotateMode mode) {
  return RotateImpl(o, localEulerEnd, duration, mode, false);
}

TweenRef ShakeRotation(Object* o, float duration, Vec3 strength, int vibrato, float randomness) {
  if (!Usable(o)) return {};
  auto t = std::make_unique<ShakeTween>();
  t->obj = o;
  t->strength = strength;
  t->vibrato = std::max(1, vibrato);
  t->randomness = std::clamp(randomness, 0.f, 180.f);
  return Add(std::move(t), o, o, duration);
}

TweenRef ColorTo(Sprite* s, Color end, float duration) { return ColorOf(s, end, duration); }
TweenRef Fade(Sprite* s, float alpha, float duration) { return AlphaOf(s, alpha, duration); }
TweenRef ColorTo(TextLabel* t, Color end, float duration) { return ColorOf(t, end, duration); }
TweenRef Fade(TextLabel* t, float alpha, float duration) { return AlphaOf(t, alpha, duration); }
TweenRef ColorTo(Image* i, Color end, float duration) { return ColorOf(i, end, duration); }
TweenRef Fade(Image* i, float alpha, float duration) { return AlphaOf(i, alpha, duration); }
TweenRef ColorTo(UIText* t, Color end, float duration) { return ColorOf(t, end, duration); }
TweenRef Fade(UIText* t, float alpha, float duration) { return AlphaOf(t, alpha, duration); }

TweenRef FillAmount(Image* i, float end, float duration) {
  if (!i || !Usable(i->gameObject)) return {};
  return Prop<float>(
      i->gameObject, i, [i] { return i->fillAmount; }, [i](float v) { i->fillAmount = v; }, end, duration);
}

TweenRef AnchorPos(RectTransform* r, Vec2 end, float duration) {
  if (!r || !Usable(r->gameObject)) return {};
  return Prop<Vec2>(
      r->gameObject, r, [r] { return r->anchoredPosition; }, [r](Vec2 v) { r->anchoredPosition = v; }, end,
      duration);
}
TweenRef AnchorPosX(RectTransform* r, float x, float duration) {
  if (!r || !Usable(r->gameObject)) return {};
  return Prop<float>(
      r->gameObject, r, [r] { return r->anchoredPosition.x; }, [r](float v) { r->anchoredPosition.x = v; }, x,
      duration);
}
TweenRef AnchorPosY(RectTransform* r, float y, float duration) {
  if (!r || !Usable(r->gameObject)) return {};
  return Prop<float>(
      r->gameObject, r, [r] { return r->anchoredPosition.y; }, [r](float v) { r->anchoredPosition.y = v; }, y,
      duration);
}

TweenRef To(Object* owner, std::function<float()> get, std::function<void(float)> set, float end, float duration) {
  if (owner && owner->Destroyed()) return {};
  if (!get || !set) return {};
  return Prop<float>(owner, owner, std::move(get), std::move(set), end, duration);
}

TweenRef ToInt(Object* owner, std::function<int()> get, std::function<void(int)> set, int end, float duration) {
  if (owner && owner->Destroyed()) return {};
  if (!get || !set) return {};
  return Prop<float>(
      owner, owner, [get = std::move(get)] { return static_cast<float>(get()); },
      [set = std::move(set)](float v) { set(static_cast<int>(std::lround(v))); }, static_cast<float>(end),
      duration);
}

int Kill(const void* target, bool complete) {
  int n = 0;
  for (uint64_t id : TopLevelIds()) {
    Tween* t = FindLive(id);
    if (t && !t->parent && t->target == target && KillTween(t, complete)) ++n;
  }
  return n;
}

int KillAllOn(const Object* o, bool complete) {
  if (!o) return 0;
  int n = 0;
  for (uint64_t id : TopLevelIds()) {
    Tween* t = FindLive(id);
    if (t && !t->parent && t->owned && t->owner.get() == o && KillTween(t, complete)) ++n;
  }
  return n;
}

int Complete(const void* target) { return Kill(target, true); }

void KillAll(bool complete) {
  for (uint64_t id : TopLevelIds())
    if (Tween* t = Find(id); t && !t->parent) KillTween(t, complete);
}

void CompleteAll() { KillAll(true); }

void PauseAll() {
  for (auto& [id, t] : Table())
    if (!t->parent) t->paused = true;
}

void PlayAll() {
  for (auto& [id, t] : Table()) t->paused = false;
}

bool IsTweening(const void* target) {
  for (auto& [id, t] : Table())
    if (t->Live() && !t->parent && t->target == target) return true;
  return false;
}

size_t Count() {
  size_t n = 0;
  for (auto& [id, t] : Table())
    if (t->Live()) ++n;
  return n;
}

}  // namespace tween

void detail::StepTweens(float scaledDt, float unscaledDt) {
  if (g_stepping) return;
  g_stepping = true;
  // Tweens made by a callback during this step start with the next one.
  for (uint64_t id : TopLevelIds()) {
    Tween* t = Find(id);
    if (!t || t->dead || t->parent || t->paused) continue;
    if (!t->OwnerAlive()) {
      KillTween(t, false);
      continue;
    }
    t->position += t->unscaled ? unscaledDt : scaledDt;
    const bool finished = t->Goto(t->position);
    if (finished && !t->dead) {
      t->dead = true;
      t->OnKilled();
      Fire(t->onComplete);
    }
  }
  g_stepping = false;
  Sweep();
}

void detail::ResetTweens() {
  for (auto& [id, t] : Table()) t->dead = true;
  if (!g_stepping) Table().clear();
  ShakeRng().Seed(kShakeSeed);
}

// --- sequences

Sequence::Sequence(Object* owner) {
  if (owner && owner->Destroyed()) return;
  auto s = std::make_unique<SeqTween>();
  s->ease = Ease::Linear;
  ref_ = Add(std::move(s), owner, owner, 0);
}

namespace {
// Takes a tween out of the free-running set for a sequence; null when it cannot be placed.
Tween* Adopt(SeqTween* s, TweenRef r) {
  Tween* c = FindLive(r.Id());
  if (!s || !c) return nullptr;
  if (c == s || c->IsSequence() || c->parent) {
    Log("tween: a sequence takes only free-running tweens, not sequences or placed tweens");
    return nullptr;
  }
  c->parent = s->id;
  c->paused = false;
  return c;
}

void Place(SeqTween* s, Tween* c, double at) {
  s->items.push_back({at, c->id, {}, std::max(0.0, c->Span()), false});
  s->lastStart = at;
}
}  // namespace

Sequence& Sequence::Append(TweenRef t) {
  SeqTween* s = FindSeq(ref_);
  if (Tween* c = Adopt(s, t)) Place(s, c, s->Cursor());
  return *this;
}

Sequence& Sequence::Join(TweenRef t) {
  SeqTween* s = FindSeq(ref_);
  if (Tween* c = Adopt(s, t)) Place(s, c, s->lastStart);
  return *this;
}

Sequence& Sequence::Insert(float atSeconds, TweenRef t) {
  SeqTween* s = FindSeq(ref_);
  if (Tween* c = Adopt(s, t)) Place(s, c, std::max(0.f, atSeconds));
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (SeqTween* s = FindSeq(ref_)) s->items.push_back({s->Cursor(), 0, {}, std::max(0.f, seconds), false});
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
  if (SeqTween* s = FindSeq(ref_); s && fn) s->items.push_back({s->Cursor(), 0, std::move(fn), 0, false});
  return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> fn) {
  if (SeqTween* s = FindSeq(ref_); s && fn) s->items.push_back({std::max(0.f, atSeconds), 0, std::move(fn), 0, false});
  return *this;
}

Sequence& Sequence::SetLoops(int loops, Loop type) {
  ref_.SetLoops(loops, type);
  return *this;
}

Sequence& Sequence::SetDelay(float seconds) {
  ref_.SetDelay(seconds);
  return *this;
}

Sequence& Sequence::SetUnscaled(bool unscaled) {
  ref_.SetUnscaled(unscaled);
  return *this;
}

Sequence& Sequence::OnComplete(std::function<void()> fn) {
  ref_.OnComplete(std::move(fn));
  return *this;
}

float Sequence::Duration() const {
  SeqTween* s = FindSeq(ref_);
  return s ? static_cast<float>(s->Cursor()) : 0.f;
}

}  // namespace eng
