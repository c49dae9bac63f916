// Integer rolls for labels: one running roll per label, started from the value shown.
#include "engine/rolling_number.h"

#include <utility>

namespace eng {

RollingNumber::RollingNumber(const Component* owner, std::function<void(int)> show)
    : owner_(owner), show_(std::move(show)) {}

void RollingNumber::Show(int value) {
  value_ = value;
  if (show_) show_(value);
}

TweenRef RollingNumber::RollTo(int target, float seconds) {
  roll_.Kill();
  roll_ = tween::ToInt(owner_ ? owner_->gameObject : nullptr, [this] { return value_; }, [this](int v) { Show(v); },
                       target, seconds);
  return roll_;
}

}  // namespace eng
