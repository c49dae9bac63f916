// Rows laid out from the scroll position every frame; touches tracked by the list itself.
#include "engine/list_view.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"

namespace eng {

namespace {
// Stiffness of the spring that pulls an overscrolled list back (per second squared); its
// damping is critical, so it settles without swinging past the end.
constexpr float kSpring = 180;
}  // namespace

void ListView::AddTemplate(const std::string& name, Object* rowTemplate) {
  if (!rowTemplate) return;
  rowTemplate->SetActive(false);
  pools_[name].rowTemplate = rowTemplate;
}

void ListView::Init(int count, Provider provider) {
  provider_ = std::move(provider);
  for (const Shown& s : shown_) Release(s.row);
  shown_.clear();
  gaps_.clear();
  count_ = std::max(0, count);
  scroll_ = 0;
  velocity_ = 0;
  Layout(false);
}

void ListView::SetCount(int count) {
  count_ = std::max(0, count);
  // Fewer rows than before: the list may not stay scrolled past its new end.
  if (scroll_ > MaxScroll() && !tracking_) scroll_ = std::max(0.f, MaxScroll());
  Layout(true);
}

void ListView::RefreshShown() { Layout(true); }

Object* ListView::NewRow(const std::string& name, bool* created) {
  if (created) *created = false;
  auto it = pools_.find(name);
  if (it == pools_.end() || !it->second.rowTemplate) return nullptr;
  Pool& pool = it->second;
  while (!pool.free.empty()) {
    Object* row = pool.free.back().get();
    pool.free.pop_back();
    if (row) return row;
  }
  Object* row = Instantiate(pool.rowTemplate.get(), gameObject);
  pool.all.emplace_back(row);
  poolOf_[row] = name;
  if (created) *created = true;
  return row;
}

bool ListView::IsShown(int index) const {
  return std::any_of(shown_.begin(), shown_.end(), [index](const Shown& s) { return s.index == index; });
}

int ListView::RowObjectCount() const {
  int n = 0;
  for (const auto& [name, pool] : pools_)
    for (const ObjRef& r : pool.all) n += r ? 1 : 0;
  return n;
}

float ListView::ViewHeight() const {
  const auto* rt = gameObject ? gameObject->GetComponent<RectTransform>() : nullptr;
  return rt ? rt->CanvasRect().height : 0;
}

float ListView::MaxScroll() const {
  const float content = count_ > 0 ? count_ * Pitch() - spacing : 0;
  return std::max(0.f, content - ViewHeight());
}

void ListView::ScrollTo(float position) {
  scroll_ = std::clamp(position, 0.f, MaxScroll());
  velocity_ = 0;
  Layout(false);
}

void ListView::Release(Object* row) {
  if (!row) return;
  row->SetActive(false);
  auto it = poolOf_.find(row);
  if (it != poolOf_.end()) pools_[it->second].free.emplace_back(row);
}

// Rows whose band [top, top + rowHeight] meets the viewport are in view. With askAll every row
// in view is asked for again (a refresh); otherwise only those that came into view.
void ListView::Layout(bool askAll) {
  const float h = ViewHeight();
  const float pitch = Pitch();
  int first = 0, last = -1;
  if (count_ > 0 && pitch > 0 && h > 0) {
    first = std::max(0, static_cast<int>(std::floor((scroll_ - rowHeight) / pitch)) + 1);
    last = std::min(count_ - 1, static_cast<int>(std::ceil((scroll_ + h) / pitch)) - 1);
  }
  std::vector<Shown> kept;
  for (const Shown& s : shown_) {
    if (askAll || s.index < first || s.index > last || !s.row || s.row->Destroyed())
      Release(s.row);
    else
      kept.push_back(s);
  }
  shown_.clear();
  std::vector<int> gaps;
  for (int i = first; i <= last; ++i) {
    auto it = std::find_if(kept.begin(), kept.end(), [i](const Shown& s) { return s.index == i; });
    Object* row = it != kept.end() ? it->row : nullptr;
    const bool fresh = !row;
    const bool gap = !askAll && std::find(gaps_.begin(), gaps_.end(), i) != gaps_.end();
    if (fresh && !gap && provider_) row = provider_(*this, i);
    if (!row) {
      gaps.push_back(i);
      continue;
    }
    if (auto* rt = row->GetComponent<RectTransform>()) {
      rt->anchorMin = rt->anchorMax = {0.5f, 1};
      rt->pivot = {0.5f, 1};
      rt->anchoredPosition = {0, -(static_cast<float>(i) * pitch - scroll_)};
    }
    if (fresh) {
      row->SetActive(true);
      if (onRowShown) onRowShown(row, i);
    }
    shown_.push_back({i, row});
  }
  gaps_ = std::move(gaps);
}

void ListView::Track() {
  const Input& in = E().input;
  if (in.TouchCount() == 0) {
    tracking_ = false;
    return;
  }
  const Touch& t = in.GetTouch(0);
  const Rect r = ui::ScreenRect(gameObject);
  const float h = ViewHeight();
  const float pxPerUnit = h > 0 ? r.height / h : 1;
  if (t.phase == TouchPhase::Began) {
    const bool inside = t.position.x >= r.x && t.position.x <= r.x + r.width && t.position.y >= r.y &&
                        t.position.y <= r.y + r.height;
    tracking_ = inside && interactable;
    dragged_ = false;
    finger_ = t.fingerId;
    pressY_ = lastY_ = t.position.y;
    if (tracking_) velocity_ = 0;
    return;
  }
  if (!tracking_ || t.fingerId != finger_) return;
  const float dt = std::max(E().clock.unscaledDeltaTime, 1e-4f);
  if (t.phase == TouchPhase::Moved) {
    if (std::fabs(t.position.y - pressY_) > dragThreshold) dragged_ = true;
    float d = -(t.position.y - lastY_) / pxPerUnit;  // a finger moving up scrolls down the list
    lastY_ = t.position.y;
    if (!dragged_) return;
    // Past an end the rows follow the finger less and less.
    const float over = scroll_ < 0 ? -scroll_ : scroll_ > MaxScroll() ? scroll_ - MaxScroll() : 0;
    if (over > 0) d *= 0.5f * std::max(0.f, 1 - over / maxOverscroll);
    scroll_ += d;
    velocity_ = 0.8f * (d / dt) + 0.2f * velocity_;
  } else if (t.phase == TouchPhase::Stationary) {
    velocity_ *= 0.5f;  // held still: let go, it does not fling
  } else {
    tracking_ = false;
  }
}

void ListView::Coast(float dt) {
  const float end = MaxScroll();
  const float bound = std::clamp(scroll_, 0.f, end);
  if (scroll_ != bound) {
    const float off = scroll_ - bound;
    velocity_ += (-kSpring * off - 2 * std::sqrt(kSpring) * velocity_) * dt;
    scroll_ += velocity_ * dt;
    // Back at the end (or swung a hair past it): rest there.
    if ((std::fabs(scroll_ - bound) < 0.5f && std::fabs(velocity_) < 20) || (off > 0) != (scroll_ - bound > 0)) {
      scroll_ = bound;
      velocity_ = 0;
    }
    return;
  }
  if (velocity_ == 0) return;
  scroll_ += velocity_ * dt;
  velocity_ *= std::pow(decelerationRate, dt);
  if (std::fabs(velocity_) < 8) velocity_ = 0;
}

void ListView::Update() {
  Track();
  const float notches = E().input.WheelNotches();
  if (notches != 0 && interactable && !tracking_) velocity_ -= notches * wheelStep * 2;
  if (!tracking_) Coast(std::max(E().clock.unscaledDeltaTime, 0.f));
  Layout(false);
}

void ListView::OnDestroy() {
  shown_.clear();
  pools_.clear();
  poolOf_.clear();
}

}  // namespace eng
