// Component kinds: a component is of its own declared kind and of every declared kind it
// derives from, of no other, whichever classes in between declare one; GetComponent finds
// components by those answers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <typeinfo>
#include <vector>

#include "board/cell.h"
#include "board/pools.h"
#include "content/effects.h"
#include "content/hud_layout.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/hit.h"
#include "engine/skeleton.h"
#include "engine/sprite.h"
#include "engine/ui.h"
#include "leaderboard/leader_board.h"
#include "modes/bomb.h"
#include "modes/star.h"
#include "modes/time_add.h"
#include "play/block.h"
#include "screens/loading.h"
#include "screens/menu.h"
#include "services/sound.h"
#include "services/view_helpers.h"

namespace {

// A family of test components: Shape declares a kind straight under Component; Rounded
// declares none and sits between Shape and Circle, which declares one; Dot derives from
// Circle and declares none; Other is unrelated; Plain declares nothing at all.
class Shape : public eng::Component {
  ENG_KIND(Shape);
};
class Rounded : public Shape {};
class Circle : public Rounded {
  ENG_KIND(Circle);
};
class Dot : public Circle {};
class Other : public eng::Behaviour {
  ENG_KIND(Other);
};
class Plain : public eng::Component {};
// A component whose Component part does not start the object (a cast must move the pointer).
struct Extra {
  virtual ~Extra() = default;
  int pad[5] = {1, 2, 3, 4, 5};
};
class Mixed : public Extra, public Shape {
  ENG_KIND(Mixed);
};
// Declared below a template base (Copyable), as most of the engine's components are.
class Copied : public eng::Copyable<Copied, Circle> {
  ENG_KIND(Copied);
};

// Only a class that declares a kind of its own can be looked up: one that inherits its base's
// would answer for the base.
static_assert(eng::detail::DeclaresKind<Shape>());
static_assert(!eng::detail::DeclaresKind<Rounded>());
static_assert(eng::detail::DeclaresKind<Circle>());
static_assert(!eng::detail::DeclaresKind<Dot>());
static_assert(eng::detail::DeclaresKind<Mixed>());
static_assert(eng::detail::DeclaresKind<Copied>());
static_assert(!eng::detail::DeclaresKind<Plain>());
static_assert(!eng::detail::DeclaresKind<eng::Component>());
static_assert(!eng::detail::DeclaresKind<eng::Behaviour>());
// A const component gives a const result.
static_assert(std::is_same_v<decltype(eng::As<Shape>(static_cast<const eng::Component*>(nullptr))), const Shape*>);
static_assert(std::is_same_v<decltype(eng::As<Shape>(static_cast<eng::Component*>(nullptr))), Shape*>);

// What each object answers as Shape, Circle, Other, Mixed, Copied.
struct Case {
  std::string name;
  std::unique_ptr<eng::Component> (*make)();
  bool shape, circle, other, mixed, copied;
};

template <class T>
std::unique_ptr<eng::Component> Make() {
  return std::make_unique<T>();
}

// The address the object's own class gives for its T part (the compiler's conversion), or
// null when it has none; As must give the same.
template <class T, class O>
const void* PartOf(const O* o) {
  if constexpr (std::is_base_of_v<T, O>)
    return static_cast<const T*>(o);
  else
    return nullptr;
}

template <class O>
std::vector<const void*> Parts(const eng::Component* c) {
  const O* o = static_cast<const O*>(c);
  return {PartOf<Shape>(o), PartOf<Circle>(o), PartOf<Other>(o), PartOf<Mixed>(o), PartOf<Copied>(o)};
}

TEST(Kind, EachClassIsItsOwnKindAndEveryDeclaredKindAboveItAndNoOther) {
  struct Row {
    Case c;
    std::vector<const void*> (*parts)(const eng::Component*);
  };
  const Row rows[] = {
      {{"Shape", Make<Shape>, true, false, false, false, false}, Parts<Shape>},
      {{"Rounded (declares none, below Shape)", Make<Rounded>, true, false, false, false, false}, Parts<Rounded>},
      {{"Circle (nearest declaring base two levels up)", Make<Circle>, true, true, false, false, false}, Parts<Circle>},
      {{"Dot (declares none, below Circle)", Make<Dot>, true, true, false, false, false}, Parts<Dot>},
      {{"Other", Make<Other>, false, false, true, false, false}, Parts<Other>},
      {{"Plain (no kind anywhere)", Make<Plain>, false, false, false, false, false}, Parts<Plain>},
      {{"Mixed (Component part not first)", Make<Mixed>, true, false, false, true, false}, Parts<Mixed>},
      {{"Copied (through a template base)", Make<Copied>, true, true, false, false, true}, Parts<Copied>},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.c.name);
    std::unique_ptr<eng::Component> owned = row.c.make();
    eng::Component* c = owned.get();
    const eng::Component* cc = c;
    const std::vector<const void*> got = {eng::As<Shape>(c), eng::As<Circle>(c), eng::As<Other>(c),
                                          eng::As<Mixed>(c), eng::As<Copied>(c)};
    const std::vector<const void*> gotConst = {eng::As<Shape>(cc), eng::As<Circle>(cc), eng::As<Other>(cc),
                                               eng::As<Mixed>(cc), eng::As<Copied>(cc)};
    const bool want[] = {row.c.shape, row.c.circle, row.c.other, row.c.mixed, row.c.copied};
    const std::vector<const void*> parts = row.parts(c);
    for (size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k] != nullptr, want[k]) << "kind " << k;
      EXPECT_EQ(got[k], parts[k]) << "kind " << k;
      EXPECT_EQ(gotConst[k], got[k]) << "kind " << k;
    }
  }
}

TEST(Kind, NullIsOfNoKind) {
  EXPECT_EQ(eng::As<Shape>(static_cast<eng::Component*>(nullptr)), nullptr);
  EXPECT_EQ(eng::As<Mixed>(static_cast<const eng::Component*>(nullptr)), nullptr);
}

// The game's own components, each asked as every other: the answers and the addresses are the
// compiler's own dynamic_cast's (the desktop build keeps run-time type information).
using GameKinds = std::tuple<eng::Sprite, eng::TextLabel, eng::Canvas, eng::RectTransform, eng::Image, eng::UIText,
                             eng::Button, eng::InputField, eng::Collider2D, eng::AudioSource, eng::SkeletonAnimation,
                             Sound, CCamera, Cell, CellShadown, BlockEndGame, Block, Bomb, TimeAdd, StarController,
                             PoolsStar, LeaderBoardItem, LoadingController, Menu, FitUnderBar,
                             content::FireworkShow, Shape, Circle, Other, Mixed, Copied>;

template <class Object, size_t... K>
void AskAs(eng::Component* c, int& asked, std::index_sequence<K...>) {
  auto one = [&](auto* kind) {
    using T = std::remove_pointer_t<decltype(kind)>;
    const void* viaKind = eng::As<T>(c);
    const void* viaRtti = dynamic_cast<T*>(c);
    EXPECT_EQ(viaKind, viaRtti) << typeid(Object).name() << " as " << typeid(T).name();
    if constexpr (std::is_same_v<T, Object>) {
      EXPECT_NE(viaKind, nullptr) << typeid(Object).name();
    }
    ++asked;
  };
  (one(static_cast<std::tuple_element_t<K, GameKinds>*>(nullptr)), ...);
}

template <size_t... O>
int AskAll(std::index_sequence<O...>) {
  int asked = 0;
  auto one = [&](auto* object) {
    using Object = std::remove_pointer_t<decltype(object)>;
    std::unique_ptr<eng::Component> owned = std::make_unique<Object>();
    AskAs<Object>(owned.get(), asked, std::make_index_sequence<std::tuple_size_v<GameKinds>>());
  };
  (one(static_cast<std::tuple_element_t<O, GameKinds>*>(nullptr)), ...);
  return asked;
}

TEST(Kind, TheGameComponentsAnswerAsTheCompilersOwnCastDoes) {
  eng::E().Reset();
  constexpr size_t n = std::tuple_size_v<GameKinds>;
  EXPECT_EQ(AskAll(std::make_index_sequence<n>()), static_cast<int>(n * n));
  eng::E().Reset();
}

class KindLookup : public ::testing::Test {
 protected:
  void SetUp() override { eng::E().Reset(); }
  void TearDown() override { eng::E().Reset(); }
};

TEST_F(KindLookup, GetComponentFindsTheFirstComponentOfTheKindOrOfAClassBelowIt) {
  eng::Object* o = eng::CreateObject("o");
  Plain* plain = o->AddComponent<Plain>();
  Other* other = o->AddComponent<Other>();
  Dot* dot = o->AddComponent<Dot>();
  Circle* circle = o->AddComponent<Circle>();
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(o->GetComponent<Shape>(), dot);
  EXPECT_EQ(o->GetComponent<Circle>(), dot);
  EXPECT_EQ(o->GetComponent<Other>(), other);
  EXPECT_EQ(o->GetComponent<Mixed>(), nullptr);
  EXPECT_EQ(o->GetComponent<Copied>(), nullptr);
  EXPECT_NE(o->GetComponent<Circle>(), circle);  // the first one wins

  eng::Object* m = eng::CreateObject("m");
  Mixed* mixed = m->AddComponent<Mixed>();
  EXPECT_EQ(m->GetComponent<Mixed>(), mixed);
  EXPECT_EQ(m->GetComponent<Shape>(), static_cast<Shape*>(mixed));
  EXPECT_EQ(m->GetComponent<Circle>(), nullptr);
}

TEST_F(KindLookup, GetComponentInChildrenLooksHereFirstThenDepthFirst) {
  eng::Object* root = eng::CreateObject("root");
  eng::Object* a = eng::CreateObject("a", root);
  eng::Object* a1 = eng::CreateObject("a1", a);
  eng::Object* b = eng::CreateObject("b", root);
  root->AddComponent<Other>();
  Copied* deep = a1->AddComponent<Copied>();
  Circle* later = b->AddComponent<Circle>();
  EXPECT_EQ(root->GetComponentInChildren<Circle>(), static_cast<Circle*>(deep));
  EXPECT_EQ(root->GetComponentInChildren<Copied>(), deep);
  EXPECT_EQ(b->GetComponentInChildren<Shape>(), later);
  EXPECT_EQ(root->GetComponentInChildren<Mixed>(), nullptr);
  EXPECT_NE(root->GetComponentInChildren<Other>(), nullptr);
}

}  // namespace
