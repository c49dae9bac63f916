// Single instances: the one live component of a kind, found through its kind's slot.
//
// A component that is the single instance of its kind derives from SingleInstance<Self, Base>
// (or LatestInstance<Self, Base>). When it wakes, before its Awake, it claims the slot of its
// own kind and the slot of every interface above it that has one (a class deriving from
// Port<I>); its slots read as null at once when its object is destroyed. Tests empty every
// slot with ResetInstances().
//
//   class Cells : public eng::SingleInstance<Cells> { ... };              // Cells::instance
//   class GamePlayUI : public eng::SingleInstance<GamePlayUI, port::GamePlayUI> { ... };
//
// A port is what a lower part of the game sees of a component that lives higher up (or does
// not exist yet). Its virtual methods have bodies that say what the game does when no such
// component lives; callers that must not care use Port<I>::Any(), which answers with those
// bodies when the slot is empty, instead of testing the slot at every call.
#pragma once

#include <vector>

#include "engine/object.h"
#include "engine/timer.h"

namespace eng {

// Empties every slot ever claimed (tests).
void ResetInstances();

namespace detail {
// The untyped part of a slot: the value and a handle to the object that owns it.
class SlotBase {
 public:
  SlotBase() = default;
  SlotBase(const SlotBase&) = delete;
  SlotBase& operator=(const SlotBase&) = delete;

 protected:
  // owner null: the value is not bound to an object and stays until cleared.
  void SetRaw(void* value, Object* owner);
  void* GetRaw() const { return owner_ ? value_ : (bound_ ? nullptr : value_); }

 private:
  friend void eng::ResetInstances();
  void* value_ = nullptr;
  ObjRef owner_;
  bool bound_ = false;
  bool listed_ = false;
};
}  // namespace detail

// The slot of one kind: the live instance, or null.
template <class T>
class Slot : public detail::SlotBase {
 public:
  T* get() const { return static_cast<T*>(GetRaw()); }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  friend bool operator==(const Slot& s, const T* p) { return s.get() == p; }
  // Registers value, bound to the lifetime of its object (or unbound when it has none yet, as
  // a test's stand-alone fake). Null empties the slot.
  void Set(T* value) { SetRaw(value, value ? value->gameObject : nullptr); }
  void Clear() { SetRaw(nullptr, nullptr); }
};

// Claims of one component, collected from its bases; the engine claims them before Awake.
class Claimant : public Behaviour {
 public:
  // Claims every slot now, as waking does (for a component kept asleep on an inactive object);
  // false, taking none, when a live component holds one of them.
  bool ClaimSlots() {
    if (!CanClaim()) return false;
    TakeSlots();
    return true;
  }

 protected:
  // False when a live component already holds one of the slots this one must hold alone.
  virtual bool CanClaim() const { return true; }
  // Takes every slot.
  virtual void TakeSlots() {}

 private:
  bool TryClaim() final { return ClaimSlots(); }
};

// How a second claimant of a slot is met: First keeps the live holder (the newcomer destroys
// its own object); Latest hands the slot to the newcomer and the older one lives on.
enum class Claim { First, Latest };

// An interface with a slot of its own. I derives from Port<I> (directly or through Base).
template <class I, class Base = Claimant, Claim kClaim = Claim::First>
class Port : public Base {
 public:
  static inline Slot<I> instance;
  // The live instance, or a stand-in whose methods are the interface's own bodies.
  static I& Any() {
    static I standIn;
    I* live = instance.get();
    return live ? *live : standIn;
  }

 protected:
  bool CanClaim() const override {
    const I* self = static_cast<const I*>(this);
    if (kClaim == Claim::First && instance && instance.get() != self) return false;
    return Base::CanClaim();
  }
  void TakeSlots() override {
    Base::TakeSlots();
    instance.Set(static_cast<I*>(this));
  }
};

// The single instance of Self: a second one destroys its own object when it wakes.
template <class Self, class Base = Claimant>
class SingleInstance : public Base {
 public:
  static inline Slot<Self> instance;

 protected:
  bool CanClaim() const override {
    const Self* self = static_cast<const Self*>(this);
    return !(instance && instance.get() != self) && Base::CanClaim();
  }
  void TakeSlots() override {
    Base::TakeSlots();
    instance.Set(static_cast<Self*>(this));
  }
};

// The latest instance of Self: a new one takes the slot over from an older one, which lives on.
template <class Self, class Base = Claimant>
class LatestInstance : public Base {
 public:
  static inline Slot<Self> instance;

 protected:
  void TakeSlots() override {
    Base::TakeSlots();
    instance.Set(static_cast<Self*>(this));
  }
};

}  // namespace eng
