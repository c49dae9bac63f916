// One-shot delays in scaled or unscaled time and repeating timers named per component.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/object.h"

namespace eng {

enum class TimeKind { Scaled, Unscaled };

namespace detail {
struct TimerTable;
}

// A cheap handle to a timer (one-shot or repeating). Using the handle of a finished or
// cancelled timer does nothing; ids are never reused, so an old handle never names a new timer.
class TimerRef {
 public:
  TimerRef() = default;
  // Still due to fire: not fired (one-shot), not cancelled, and its owner not destroyed.
  bool IsActive() const;
  explicit operator bool() const { return IsActive(); }
  // Stops it without firing.
  void Cancel();

 private:
  friend struct detail::TimerTable;
  explicit TimerRef(uint64_t id) : id_(id) {}
  uint64_t id_ = 0;
};

namespace timer {
// Calls fn after delay seconds; it belongs to owner and dies with it without firing.
TimerRef After(Object* owner, float delay, std::function<void()> fn, TimeKind kind = TimeKind::Scaled);
// Calls fn after first seconds, then every interval seconds, until cancelled. The key
// (component, name) names it: starting a name again adds a second timer, as the game expects
// of repeating calls.
TimerRef Repeat(Component* owner, const std::string& name, float first, float interval, std::function<void()> fn,
                TimeKind kind = TimeKind::Scaled);
// Cancels the named repeating timers of a component (every one when name is empty).
void CancelNamed(const Component* owner, const std::string& name);
bool IsNamedRunning(const Component* owner, const std::string& name);
size_t Count();
// Seconds of real time until the next live timer is due (scaled timers at the given time
// scale; none stand still while it is 0); a negative number when none is.
double NextDue(float timeScale);
}  // namespace timer

// A component with the timer conveniences the game code uses.
class Behaviour : public Component {
 public:
  TimerRef After(float delay, std::function<void()> fn, TimeKind kind = TimeKind::Scaled) {
    return timer::After(gameObject, delay, std::move(fn), kind);
  }
  void InvokeRepeating(const std::string& name, float first, float interval, std::function<void()> fn) {
    timer::Repeat(this, name, first, interval, std::move(fn));
  }
  void CancelInvoke(const std::string& name) { timer::CancelNamed(this, name); }
  void CancelInvoke() { timer::CancelNamed(this, ""); }
  bool IsInvoking(const std::string& name) const { return timer::IsNamedRunning(this, name); }
};

}  // namespace eng
