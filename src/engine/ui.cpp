// Canvas scaling, rect-transform layout, screen rectangles, UI hit tests, and the routing of
// the first touch and typed text to buttons and input fields.
#include "engine/ui.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/detail/access.h"
#include "engine/engine.h"

namespace eng {

float Canvas::ScaleFactor(int screenW, int screenH) const {
  if (screenW <= 0 || screenH <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
  // Blending the logarithms makes a screen twice as wide and half as tall keep scale 1 at 0.5.
  const float logW = std::log(static_cast<float>(screenW) / referenceResolution.x);
  const float logH = std::log(static_cast<float>(screenH) / referenceResolution.y);
  return std::exp(Lerp(logW, logH, matchWidthOrHeight));
}

// The offsets depend only on the element's own fields, not on the parent's size.
Vec2 RectTransform::OffsetMin() const {
  return {anchoredPosition.x - sizeDelta.x * pivot.x, anchoredPosition.y - sizeDelta.y * pivot.y};
}

Vec2 RectTransform::OffsetMax() const {
  return {anchoredPosition.x + sizeDelta.x * (1 - pivot.x), anchoredPosition.y + sizeDelta.y * (1 - pivot.y)};
}

void RectTransform::SetOffsetMin(Vec2 v) {
  const Vec2 max = OffsetMax();
  sizeDelta = max - v;
  anchoredPosition = {v.x + sizeDelta.x * pivot.x, v.y + sizeDelta.y * pivot.y};
}

void RectTransform::SetOffsetMax(Vec2 v) {
  const Vec2 min = OffsetMin();
  sizeDelta = v - min;
  anchoredPosition = {min.x + sizeDelta.x * pivot.x, min.y + sizeDelta.y * pivot.y};
}

namespace {

// The object whose Canvas is the outermost one above (or on) o: the drawing code treats it as
// the root, so layout and hit tests do the same; nested canvases lay out like plain elements.
const Object* RootCanvasObject(const Object* o) {
  const Object* root = nullptr;
  for (; o; o = o->Parent())
    if (o->GetComponent<Canvas>()) root = o;
  return root;
}

// Canvas units per screen pixel are 1 / scale; outside any canvas layout is in pixels.
float ScaleOf(const Object* root) {
  if (!root) return 1;
  return root->GetComponent<Canvas>()->ScaleFactor(E().camera.screenWidth, E().camera.screenHeight);
}

Rect ScreenInUnits(float scale) {
  return {0, 0, static_cast<float>(E().camera.screenWidth) / scale, static_cast<float>(E().camera.screenHeight) / scale};
}

Rect Layout(const RectTransform& rt, const Rect& p) {
  const float minX = p.x + p.width * rt.anchorMin.x, minY = p.y + p.height * rt.anchorMin.y;
  const float maxX = p.x + p.width * rt.anchorMax.x, maxY = p.y + p.height * rt.anchorMax.y;
  const float w = (maxX - minX) + rt.sizeDelta.x, h = (maxY - minY) + rt.sizeDelta.y;
  // The anchored position is measured from the point between the anchors that the pivot names.
  const float px = Lerp(minX, maxX, rt.pivot.x) + rt.anchoredPosition.x;
  const float py = Lerp(minY, maxY, rt.pivot.y) + rt.anchoredPosition.y;
  return {px - w * rt.pivot.x, py - h * rt.pivot.y, w, h};
}

// Canvas-unit rectangle of o: the root canvas covers the screen; an object without a rect
// transform covers its parent's rectangle.
Rect RectOf(const Object* o, const Object* root, float scale) {
  if (o == root) return ScreenInUnits(scale);
  const Rect parent = o->Parent() ? RectOf(o->Parent(), root, scale) : ScreenInUnits(scale);
  const auto* rt = o->GetComponent<RectTransform>();
  return rt ? Layout(*rt, parent) : parent;
}

// An axis-aligned affine map of canvas units: p -> p * s + t per axis.
struct Map {
  float sx = 1, sy = 1, tx = 0, ty = 0;
  Vec2 Apply(Vec2 p) const { return {p.x * sx + tx, p.y * sy + ty}; }
};

Map Then(const Map& outer, const Map& inner) {
  return {outer.sx * inner.sx, outer.sy * inner.sy, outer.sx * inner.tx + outer.tx, outer.sy * inner.ty + outer.ty};
}

// The map that carries o's rectangle into the canvas: each element of the chain below the
// root scales itself and its children about its own pivot. The root's own scale is ignored
// because the root is the screen.
Map MapOf(const Object* o, const Object* root, float scale, const Rect& ownRect) {
  if (o == root || !o) return {};
  const Object* p = o->Parent();
  const Map outer = (p && o != root) ? MapOf(p, root, scale, RectOf(p, root, scale)) : Map{};
  const auto* rt = o->GetComponent<RectTransform>();
  const Vec2 pv = rt ? rt->pivot : Vec2{0.5f, 0.5f};
  const float cx = ownRect.x + ownRect.width * pv.x, cy = ownRect.y + ownRect.height * pv.y;
  const Map own{o->localScale.x, o->localScale.y, cx - cx * o->localScale.x, cy - cy * o->localScale.y};
  return Then(outer, own);
}

// Whether the element's drawn (possibly turned) rectangle holds a screen point.
bool Holds(const Object* o, Vec2 screen) {
  const Rect r = ui::ScreenRect(o);
  if (r.width <= 0 || r.height <= 0) return false;
  const float cx = r.x + r.width / 2, cy = r.y + r.height / 2;
  float dx = screen.x - cx, dy = screen.y - cy;
  const float deg = o->Euler().z;
  if (deg != 0) {
    // The drawing turns corners by -deg on screen (y down); undo that.
    const float a = deg * kDegToRad, c = std::cos(a), s = std::sin(a);
    const float lx = dx * c - dy * s, ly = dx * s + dy * c;
    dx = lx;
    dy = ly;
  }
  return std::fabs(dx) <= r.width / 2 && std::fabs(dy) <= r.height / 2;
}

bool IsTarget(const Object* o) {
  for (auto& c : o->Components()) {
    if (!c->enabled) continue;
    if (auto* img = As<const Image>(c.get()); img && img->raycastTarget) return true;
    if (As<const Button>(c.get()) || As<const InputField>(c.get())) return true;
  }
  return false;
}

void CollectTargets(Object* o, std::vector<Object*>& out) {
  if (!o->ActiveSelf() || o->Destroyed()) return;
  if (IsTarget(o)) out.push_back(o);
  for (Object* ch : o->Children()) CollectTargets(ch, out);
}

// The raycast target drawn on top at a screen point, or null. Canvases are visited in drawing
// order (sortOrder, then creation) and each tree depth first, so the last hit is the topmost.
Object* TopmostTarget(Vec2 screen) {
  std::vector<std::pair<const Canvas*, Object*>> roots;
  for (auto& sp : detail::Access::Objects()) {
    Object* o = sp.get();
    if (!o->ActiveInHierarchy()) continue;
    const auto* cv = o->GetComponent<Canvas>();
    if (cv && cv->enabled && RootCanvasObject(o) == o) roots.emplace_back(cv, o);
  }
  std::stable_sort(roots.begin(), roots.end(), [](auto& a, auto& b) { return a.first->sortOrder < b.first->sortOrder; });
  std::vector<Object*> targets;
  for (auto& [cv, root] : roots) CollectTargets(root, targets);
  for (auto it = targets.rbegin(); it != targets.rend(); ++it)
    if (Holds(*it, screen)) return *it;
  return nullptr;
}

template <class T>
T* EnabledComponent(const Object* o) {
  for (auto& c : o->Components())
    if (auto* t = As<T>(c.get()); t && t->enabled) return t;
  return nullptr;
}

// A hit on a button's label or picture belongs to the button: the nearest button or input
// field at or above the target handles it. An image that is neither blocks what is beneath.
struct Handler {
  Button* button = nullptr;
  InputField* field = nullptr;
};

Handler HandlerAt(Vec2 screen) {
  for (const Object* o = TopmostTarget(screen); o; o = o->Parent()) {
    if (auto* b = EnabledComponent<Button>(o)) return {b, nullptr};
    if (auto* f = EnabledComponent<InputField>(o)) return {nullptr, f};
  }
  return {};
}

// --- UTF-8: the field limit counts code points, and backspace removes whole ones.

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

int CodePoints(const std::string& s) {
  int n = 0;
  for (unsigned char b : s)
    if (!IsContinuation(b)) ++n;
  return n;
}

// Splits typed text into whole code points, dropping malformed bytes and control characters
// (a one-line field takes no line breaks or tabs).
std::vector<std::string> SplitCodePoints(const std::string& s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    bool ok = len > 0 && i + len <= s.size();
    for (size_t k = 1; ok && k < len; ++k) ok = IsContinuation(static_cast<unsigned char>(s[i + k]));
    if (!ok) {
      ++i;
      continue;
    }
    if (!(len == 1 && (b < 0x20 || b == 0x7F))) out.push_back(s.substr(i, len));
    i += len;
  }
  return out;
}

void PopCodePoint(std::string& s) {
  while (!s.empty() && IsContinuation(static_cast<unsigned char>(s.back()))) s.pop_back();
  if (!s.empty()) s.pop_back();
}

void EndEdit(InputField* f) {
  f->focused = false;
  // Copied: the callback may replace itself or hide the field.
  auto fn = f->onEndEdit;
  if (fn) fn(f->text);
}

std::vector<CompRef<InputField>> FocusedFields() {
  std::vector<CompRef<InputField>> out;
  for (auto& sp : detail::Access::Objects())
    for (auto& c : sp->Components())
      if (auto* f = As<InputField>(c.get()); f && f->focused) out.emplace_back(f);
  return out;
}

// Touch state across frames. Handles read null once their objects are destroyed.
struct TouchState {
  CompRef<Button> pressed;
  int finger = -1;     // the touch that pressed it
  int overFinger = -1;  // the touch that began over UI
};
TouchState g_touch;

}  // namespace

Rect RectTransform::CanvasRect() const {
  if (!gameObject) return Layout(*this, ScreenInUnits(1));
  const Object* root = RootCanvasObject(gameObject);
  return RectOf(gameObject, root, ScaleOf(root));
}

namespace ui {

Rect ScreenRect(const Object* element) {
  if (!element) return {};
  const Object* root = RootCanvasObject(element);
  const float scale = ScaleOf(root);
  const Rect r = RectOf(element, root, scale);
  const Map m = MapOf(element, root, scale, r);
  const Vec2 a = m.Apply({r.x, r.y}), b = m.Apply({r.x + r.width, r.y + r.height});
  // A negative scale mirrors the element; its rectangle stays the same area.
  const float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
  const float y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
  const float H = static_cast<float>(E().camera.screenHeight);
  return {x0 * scale, H - y1 * scale, (x1 - x0) * scale, (y1 - y0) * scale};
}

bool PointerOverUI(Vec2 screen) { return TopmostTarget(screen) != nullptr; }

Canvas* CanvasOf(const Object* element) {
  const Object* root = RootCanvasObject(element);
  return root ? root->GetComponent<Canvas>() : nullptr;
}

// Choices: focus moves when a touch begins (like the button press), so a tap on a button while
// typing ends the edit first and then clicks. Typed text and backspaces apply in the order they
// came, also within one frame (a phone's keyboard replaces a word so). The back key ends editing and is consumed,
// as a phone's keyboard takes the first back press; Enter ends editing too. A focused field
// that is hidden loses focus without onEndEdit: hiding a panel confirms nothing.
void ProcessInput() {
  Input& in = E().input;
  if (in.TouchCount() > 0) {
    const Touch t = in.GetTouch(0);
    if (t.phase == TouchPhase::Began) {
      const Handler h = HandlerAt(t.position);
      g_touch.overFinger = PointerOverUI(t.position) ? t.fingerId : -1;
      g_touch.pressed = h.button;
      g_touch.finger = t.fingerId;
      for (auto& ref : FocusedFields())
        if (InputField* f = ref.get(); f && f != h.field && f->focused) EndEdit(f);
      if (h.field) h.field->focused = true;
    } else if (t.phase == TouchPhase::Ended) {
      Button* b = g_touch.pressed.get();
      const bool same = b && g_touch.finger == t.fingerId && HandlerAt(t.position).button == b;
      g_touch.pressed = nullptr;
      if (same && b->interactable && b->enabled && b->gameObject->ActiveInHierarchy()) {
        auto fn = b->onClick;
        if (fn) fn();
      }
    } else if (t.phase == TouchPhase::Canceled) {
      g_touch.pressed = nullptr;
    }
  }

  // Typed text and backspaces in their order: runs of text between the backspaces.
  std::vector<std::pair<std::vector<std::string>, int>> edits;
  const std::string& stream = in.Edits();
  for (size_t i = 0; i < stream.size();) {
    const size_t b = std::min(stream.find('\b', i), stream.size());
    size_t e = b;
    while (e < stream.size() && stream[e] == '\b') ++e;
    edits.emplace_back(SplitCodePoints(stream.substr(i, b - i)), static_cast<int>(e - b));
    i = e;
  }
  bool ended = false;
  for (auto& ref : FocusedFields()) {
    InputField* f = ref.get();
    if (!f || !f->focused) continue;
    if (!f->enabled || !f->gameObject->ActiveInHierarchy()) {
      f->focused = false;
      continue;
    }
    for (const auto& [typed, backspaces] : edits) {
      for (const std::string& cp : typed) {
        if (f->characterLimit > 0 && CodePoints(f->text) >= f->characterLimit) break;
        f->text += cp;
      }
      for (int k = 0; k < backspaces; ++k) PopCodePoint(f->text);
    }
    if (in.BackPressed()) {
      EndEdit(f);
      ended = true;
    } else if (in.SubmitPressed()) {
      EndEdit(f);
    }
  }
  if (ended) in.ConsumeBack();
}

bool TextFieldFocused() {
  for (auto& ref : FocusedFields())
    if (InputField* f = ref.get(); f && f->enabled && f->gameObject->ActiveInHierarchy()) return true;
  return false;
}

bool TouchStartedOverUI() {
  const Input& in = E().input;
  return in.TouchCount() > 0 && in.GetTouch(0).fingerId == g_touch.overFinger;
}

}  // namespace ui

}  // namespace eng
