// One-shot delays in scaled or unscaled time and repeating timers named per component.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/object.h"

namespace eng {

enum class TimeKind { Scaled, Unscaled };

// A cheap handle to a timer; cancelling a finished timer does nothing.
struct TimerRef {
  uint64_t id = 0;
  explicit operator bool() const;  // still pending
};

namespace timer {
// Calls fn after delay seconds; it belongs to owner and dies with it without firing.
TimerRef After(Object* owner, float delay, std::function<void()> fn, TimeKind kind = TimeKind::Scaled);
// Calls fn after first seconds, then every interval seconds, until cancelled. The key
// (component, name) names it: starting a name again adds a second timer, as the game expects
// of repeating calls.
TimerRef Repeat(Component* owner, const std::string& name, float first, float interval, std::function<void()> fn,
                TimeKind kind = TimeKind::Scaled);
void Cancel(TimerRef t);
// Cancels the named repeating timers of a component (every one when name is empty).
void CancelNamed(const Component* owner, const std::string& name);
bool IsNamedRunning(const Component* owner, const std::string& name);
size_t Count();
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
