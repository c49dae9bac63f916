// Box and circle colliders under scale and rotation, and the nearest-object point query.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/hit.h"

namespace {

using eng::Collider2D;
using eng::E;
using eng::Object;
using eng::Vec2;

// Point queries search the whole engine, so it is emptied before and after each test to keep the
// colliders of one test from answering in another.
class HitTest : public ::testing::Test {
 protected:
  void SetUp() override { E().Reset(); }
  void TearDown() override { E().Reset(); }

  // The size is the full width and height, centred on the object. Circle tests also start from
  // this box and then set a radius.
  static Collider2D* Box(const char* name, eng::Vec3 at, Vec2 size, Object* parent = nullptr) {
    Object* o = eng::CreateObject(name, parent);
    o->localPosition = at;
    auto* c = o->AddComponent<Collider2D>();
    c->size = size;
    return c;
  }
};

struct Probe {
  Vec2 p;
  bool inside;
};

void ExpectProbes(const Collider2D* c, std::initializer_list<Probe> probes, const char* what) {
  for (const Probe& pr : probes)
    EXPECT_EQ(c->OverlapPoint(pr.p), pr.inside) << what << " at (" << pr.p.x << ", " << pr.p.y << ")";
}

// The box spans x 1 to 3 and y 2.5 to 3.5, and the corner (1, 2.5) counts as inside. The offset of
// 1 later moves the span to x 2 to 4.
TEST_F(HitTest, BoxWithOffset) {
  Collider2D* c = Box("box", {2, 3, 0}, {2, 1});
  ExpectProbes(c, {{{2, 3}, true}, {{2.99f, 3.49f}, true}, {{1, 2.5f}, true}, {{3.01f, 3}, false}, {{2, 3.51f}, false},
                   {{0, 0}, false}},
               "box");
  c->offset = {1, 0};
  ExpectProbes(c, {{{3.9f, 3}, true}, {{1.9f, 3}, false}, {{2.1f, 3}, true}}, "offset box");
}

TEST_F(HitTest, CircleUsesRadiusAroundTheOffset) {
  Collider2D* c = Box("circle", {0, 0, 0}, {10, 10});
  // A radius above zero takes over from the 10 x 10 size. From the centre (1, 0), the point (1.3,
  // 0.3) is 0.42 away and inside, while (1.4, 0.4) is 0.57 away and outside.
  c->radius = 0.5f;
  c->offset = {1, 0};
  ExpectProbes(c, {{{1, 0}, true}, {{1.49f, 0}, true}, {{1.3f, 0.3f}, true}, {{1.4f, 0.4f}, false}, {{0, 0}, false},
                   {{1, 0.51f}, false}},
               "circle, not the box size");
}

TEST_F(HitTest, RotationAndScaleAreHonoured) {
  Collider2D* bar = Box("bar", {0, 0, 0}, {4, 1});
  // Turned by 90 degrees, the 4 x 1 bar covers x -0.5 to 0.5 and y -2 to 2.
  bar->gameObject->localEuler.z = 90;
  ExpectProbes(bar, {{{0, 1.9f}, true}, {{0.4f, -1.9f}, true}, {{1.5f, 0}, false}, {{0.6f, 0}, false}}, "turned upright");

  Collider2D* sq = Box("scaled", {10, 0, 0}, {1, 1});
  sq->gameObject->localScale = {2, 3, 1};
  ExpectProbes(sq, {{{10.9f, 0}, true}, {{11.1f, 0}, false}, {{10, 1.4f}, true}, {{10, 1.6f}, false}}, "scaled 2 x 3");

  // The chain counts: a child of a scaled, turned parent.
  Object* parent = eng::CreateObject("parent");
  parent->localPosition = {0, 20, 0};
  parent->localScale = {2, 2, 1};
  parent->localEuler.z = 90;
  // The parent's scale takes the local (1, 0) to (2, 0), its turn takes that to (0, 2), and its
  // position adds 20 to y.
  Collider2D* child = Box("child", {1, 0, 0}, {1, 1}, parent);  // world centre (0, 22), 2 x 2
  ExpectProbes(child, {{{0, 22}, true}, {{0.9f, 22.9f}, true}, {{1.1f, 22}, false}, {{2, 20}, false}}, "inherited");

  Collider2D* circle = Box("oval", {0, -20, 0}, {1, 1});
  circle->radius = 1;
  circle->gameObject->localScale = {2, 1, 1};  // local units stretch the circle into an oval
  ExpectProbes(circle, {{{1.9f, -20}, true}, {{0, -18.9f}, false}, {{0, -19.1f}, true}}, "oval");
}

TEST_F(HitTest, ACollapsedObjectIsNeverHit) {
  Collider2D* c = Box("flat", {0, 0, 0}, {1, 1});
  // A zero scale has no inverse, so a world point cannot be taken back into local units. Neither
  // the object's centre nor a point beside it may count as a hit.
  c->gameObject->localScale = {0, 1, 1};
  EXPECT_FALSE(c->OverlapPoint({0, 0}));
  EXPECT_FALSE(c->OverlapPoint({5, 0}));
  EXPECT_EQ(eng::OverlapPoint({5, 0}), nullptr);
}

// The lower z is the nearer. The probes move outwards: x = 0.8 is beyond the half width 0.5 of
// near, and x = 1.8 is beyond the half width 1 of mid, so the next box behind answers.
TEST_F(HitTest, NearestZWinsAndTiesGoToTheLaterObject) {
  Collider2D* far = Box("far", {0, 0, 1}, {4, 4});
  Collider2D* near = Box("near", {0, 0, -2}, {1, 1});
  Collider2D* mid = Box("mid", {0, 0, 0}, {2, 2});
  EXPECT_EQ(eng::OverlapPoint({0, 0}), near->gameObject);
  EXPECT_EQ(eng::OverlapPoint({0.8f, 0}), mid->gameObject);
  EXPECT_EQ(eng::OverlapPoint({1.8f, 0}), far->gameObject);
  EXPECT_EQ(eng::OverlapPoint({3, 0}), nullptr);

  Collider2D* twin = Box("twin", {0, 0, 0}, {2, 2});
  EXPECT_EQ(eng::OverlapPoint({0.8f, 0}), twin->gameObject) << "same z: the later-created";

  // World z comes from the chain.
  Object* holder = eng::CreateObject("holder");
  holder->localPosition = {0, 0, -5};
  Collider2D* held = Box("held", {0, 0, 1}, {4, 4}, holder);  // world z -4
  EXPECT_EQ(eng::OverlapPoint({1.8f, 0}), held->gameObject);
}

TEST_F(HitTest, InactiveDisabledAndDestroyedAreIgnored) {
  // This box lies behind the others and answers as soon as the front one stops counting.
  Collider2D* back = Box("back", {0, 0, 1}, {2, 2});
  struct Case {
    const char* what;
    void (*spoil)(Collider2D*);
  };
  const Case cases[] = {
      {"object inactive", [](Collider2D* c) { c->gameObject->SetActive(false); }},
      {"parent inactive", [](Collider2D* c) { c->gameObject->Parent()->SetActive(false); }},
      {"collider disabled", [](Collider2D* c) { c->enabled = false; }},
      {"object destroyed", [](Collider2D* c) { eng::Destroy(c->gameObject); }},
  };
  for (const Case& k : cases) {
    Object* parent = eng::CreateObject("parent");
    Collider2D* front = Box(k.what, {0, 0, -1}, {2, 2}, parent);
    // The front box must be hit before it is spoilt, or the check after it would prove nothing.
    ASSERT_EQ(eng::OverlapPoint({0, 0}), front->gameObject) << k.what;
    k.spoil(front);
    // A destroyed object must be ignored at once, before the flush below removes it.
    EXPECT_EQ(eng::OverlapPoint({0, 0}), back->gameObject) << k.what;
    eng::Destroy(parent);
    E().FlushDestroyed();
  }
  eng::Object* plain = eng::CreateObject("no collider");
  // The lowest z in the test does not help an object that has no collider, and (5, 5) is outside
  // the back box.
  plain->localPosition = {5, 5, -9};
  EXPECT_EQ(eng::OverlapPoint({5, 5}), nullptr);
}

}  // namespace
