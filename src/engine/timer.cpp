// Timers: a small table advanced by the frame step, fired in due order.
#include "engine/timer.h"

#include <algorithm>
#include <map>
#include <vector>

#include "engine/detail/step.h"

namespace eng {

namespace {

// Frame steps summed in floats land a hair short of round delays (0.1 s, 1 s at 60 fps):
// anything this close (seconds) to due counts as due, so it fires in the frame it belongs to.
constexpr double kDueSlack = 1e-5;

struct Timer {
  uint64_t id;
  ObjRef owner;
  const Component* comp = nullptr;  // set for named repeating timers
  std::string name;
  double remaining;  // seconds until the next firing; double so long waits do not drift
  float interval;   // < 0 for one-shot
  TimeKind kind;
  std::function<void()> fn;
  bool dead = false;
};

std::map<uint64_t, Timer>& Table() {
  static std::map<uint64_t, Timer> t;
  return t;
}
uint64_t g_next = 0;

}  // namespace

// Makes handles; the only code that sees a handle's id.
struct detail::TimerTable {
  static TimerRef Add(Timer t) {
    const uint64_t id = t.id;
    Table().emplace(id, std::move(t));
    return TimerRef(id);
  }
  static Timer* Find(const TimerRef& r) {
    auto it = Table().find(r.id_);
    return it == Table().end() ? nullptr : &it->second;
  }
};

bool TimerRef::IsActive() const {
  const Timer* t = detail::TimerTable::Find(*this);
  // A timer whose owner is destroyed will never fire, even before the next step sweeps it.
  return t && !t->dead && t->owner;
}

void TimerRef::Cancel() {
  if (Timer* t = detail::TimerTable::Find(*this)) t->dead = true;
}

namespace timer {

TimerRef After(Object* owner, float delay, std::function<void()> fn, TimeKind kind) {
  const uint64_t id = ++g_next;
  return detail::TimerTable::Add(Timer{id, ObjRef(owner), nullptr, {}, std::max(0.f, delay), -1.f, kind, std::move(fn)});
}

TimerRef Repeat(Component* owner, const std::string& name, float first, float interval, std::function<void()> fn,
                TimeKind kind) {
  const uint64_t id = ++g_next;
  return detail::TimerTable::Add(Timer{id, ObjRef(owner ? owner->gameObject : nullptr), owner, name,
                                       std::max(0.f, first), std::max(1e-4f, interval), kind, std::move(fn)});
}

void CancelNamed(const Component* owner, const std::string& name) {
  for (auto& [id, t] : Table())
    if (t.comp == owner && owner && (name.empty() || t.name == name)) t.dead = true;
}

bool IsNamedRunning(const Component* owner, const std::string& name) {
  for (auto& [id, t] : Table())
    if (!t.dead && t.comp == owner && t.name == name && t.owner) return true;
  return false;
}

}  // namespace timer

void detail::StepTimers(float scaledDt, float unscaledDt) {
  auto& table = Table();
  // Each timer's firings this frame, as fractions of the frame, fired in that order.
  struct Due {
    float at;  // 0..1 of the frame
    uint64_t id;
  };
  std::vector<Due> due;
  std::vector<uint64_t> alive;
  for (auto& [id, t] : table) {
    if (t.dead || !t.owner) {
      t.dead = true;
      continue;
    }
    const float dt = t.kind == TimeKind::Scaled ? scaledDt : unscaledDt;
    if (t.remaining <= dt + kDueSlack) due.push_back({dt > 0 ? static_cast<float>(t.remaining / dt) : 0.f, id});
    t.remaining -= dt;
  }
  // Timers created while firing count from the next frame.
  while (!due.empty()) {
    auto first = std::min_element(due.begin(), due.end(), [](const Due& a, const Due& b) {
      return a.at < b.at || (a.at == b.at && a.id < b.id);
    });
    Due d = *first;
    due.erase(first);
    auto it = table.find(d.id);
    if (it == table.end() || it->second.dead || !it->second.owner) continue;
    Timer& t = it->second;
    std::function<void()> fn = t.fn;  // the call may cancel or add timers
    const float dt = t.kind == TimeKind::Scaled ? scaledDt : unscaledDt;
    if (t.interval < 0) {
      t.dead = true;
    } else {
      t.remaining += t.interval;
      if (t.remaining <= kDueSlack) due.push_back({dt > 0 ? static_cast<float>(1.0 + t.remaining / dt) : 1.f, d.id});
    }
    if (fn) fn();
  }
  for (auto it = table.begin(); it != table.end();) {
    if (it->second.dead)
      it = table.erase(it);
    else
      ++it;
  }
}

void detail::ResetTimers() { Table().clear(); }

namespace timer {

size_t Count() {
  size_t n = 0;
  for (auto& [id, t] : Table())
    if (!t.dead && t.owner) ++n;
  return n;
}

double NextDue(float timeScale) {
  double next = -1;
  for (auto& [id, t] : Table()) {
    if (t.dead || !t.owner) continue;
    if (t.kind == TimeKind::Scaled && !(timeScale > 0)) continue;
    const double in = std::max(0.0, t.kind == TimeKind::Scaled ? t.remaining / timeScale : t.remaining);
    if (next < 0 || in < next) next = in;
  }
  return next;
}

}  // namespace timer
}  // namespace eng
