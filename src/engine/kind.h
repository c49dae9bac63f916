// Component kinds: which class a component is, asked without the compiler's run-time type
// information (the browser build is compiled without it, for a smaller download).
//
// A component class that is looked up by its type (Object::GetComponent<T>, eng::As<T>)
// declares its kind with one line in its body:
//
//   class Sprite : public Copyable<Sprite> {
//     ENG_KIND(Sprite);
//
//    public:
//     ...
//
// A component is of kind T when its class is T or derives from T. The compiler finds the
// nearest base that declares a kind, so no base is named and a class in between needs no line
// of its own. Looking up a class that declares none is a compile error: it would otherwise
// answer with the kind of its nearest declaring base. The line changes no access: it may stand
// anywhere in the body.
#pragma once

#include <type_traits>

namespace eng {

class Component;

// The identity of one declared kind: the address of a byte of its own.
using KindId = const void*;

namespace detail {

template <class T>
inline constexpr char kKindByte = 0;

template <class T>
constexpr KindId KindOf() {
  return &kKindByte<T>;
}

// True when T itself declares its kind. EngKindOf is found in the class and its bases; the
// overload of the nearest declaring one is chosen.
template <class T>
constexpr bool DeclaresKind() {
  if constexpr (requires(T* p) { EngKindOf(p); })
    return std::is_same_v<decltype(EngKindOf(static_cast<T*>(nullptr))), T*>;
  else
    return false;
}

// Whether kind is T's or that of a declaring base of T, nearest first: a comparison per
// declaring class of the chain, with no calls.
template <class T>
constexpr bool KindChain(KindId kind) {
  if (kind == KindOf<T>()) return true;
  if constexpr (requires(T* p) { EngKindBaseOf(p, p); })
    return KindChain<std::remove_pointer_t<decltype(EngKindBaseOf(static_cast<T*>(nullptr), static_cast<T*>(nullptr)))>>(kind);
  else
    return false;
}

// Engine-side access to Component's private kind question.
struct KindAccess {
  template <class C, class Base = Component>  // Base: Component, complete where this is used
  static bool Is(const C& c, KindId kind) {
    const Base& base = c;  // a class's own declaration of IsKind may be private
    return base.IsKind(kind);
  }
};

}  // namespace detail

// The component as a T when it is a T (its class is T or derives from T); else null, as for a
// null component. A const component gives a const T.
template <class T, class C>
auto As(C* c) -> std::conditional_t<std::is_const_v<C>, const T, T>* {
  using U = std::remove_cv_t<T>;
  using Result = std::conditional_t<std::is_const_v<C>, const T, T>*;
  static_assert(std::is_base_of_v<Component, U> && std::is_base_of_v<Component, std::remove_cv_t<C>>,
                "As<T> casts between components");
  static_assert(detail::DeclaresKind<U>(), "a component looked up by its type declares its kind: ENG_KIND(Class) in its body");
  if (c && detail::KindAccess::Is(*c, detail::KindOf<U>())) return static_cast<Result>(c);
  return nullptr;
}

}  // namespace eng

// Declares that Self is a kind of component of its own (see above).
#define ENG_KIND(Self)                                                                    \
  friend constexpr Self* EngKindOf(Self* p) { return p; }                                 \
  template <class EngDerived>                                                             \
  friend constexpr auto EngKindBaseOf(Self* p, EngDerived*)                               \
      ->std::enable_if_t<!std::is_same_v<EngDerived, Self>, Self*> {                      \
    return p;                                                                             \
  }                                                                                       \
  bool IsKind(::eng::KindId kind) const override { return ::eng::detail::KindChain<Self>(kind); } \
  static_assert(true)
