// Scene objects: hierarchy, transforms, lifecycle order, copies, deferred destroy, scenes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/single.h"
#include "engine/sprite.h"
#include "engine/timer.h"

namespace {

// Exercises the engine's scene objects through the shared eng::E() instance, which is reset before
// and after each test so that objects and paused states do not carry over. Tests build small
// trees, attach the component kinds defined here, and advance time with Step, since Start, Update,
// OnDestroy and queued scene loads happen only inside a frame. Probe writes its callbacks to
// g_log, Linker and Keeper hold references that Instantiate has to copy, and the Single, Greeter
// and Newest kinds compete for instance slots.
class ObjectTest : public ::testing::Test {
 protected:
  void SetUp() override { eng::E().Reset(); }
  void TearDown() override { eng::E().Reset(); }
};

// Holds the Probe callbacks in call order as id.Method. The fixture does not clear it, so a test
// that reads it must clear it first.
std::vector<std::string> g_log;

// Being Copyable lets Instantiate duplicate it together with its id, so a copy logs under the same
// name as its original.
class Probe : public eng::Copyable<Probe, eng::Behaviour> {
  ENG_KIND(Probe);
 public:
  std::string id;
  explicit Probe(std::string i = "") : id(std::move(i)) {}
  void Awake() override { g_log.push_back(id + ".Awake"); }
  void Start() override { g_log.push_back(id + ".Start"); }
  void Update() override { g_log.push_back(id + ".Update"); }
  void OnApplicationPause(bool p) override { g_log.push_back(id + (p ? ".Pause" : ".Resume")); }
  void OnDestroy() override { g_log.push_back(id + ".OnDestroy"); }
};

// Compares each axis within 1e-4, because turning a position by 90 degrees goes through
// floating-point arithmetic and may miss the exact value slightly.
bool Near(eng::Vec3 a, eng::Vec3 b) {
  return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
}

TEST_F(ObjectTest, WorldTransformFollowsTheChainAndReparentingKeepsWorldPosition) {
  eng::Object* a = eng::CreateObject("a");
  a->localPosition = {1, 2, 3};
  a->localScale = {2, 2, 1};
  a->localEuler = {0, 0, 90};
  eng::Object* b = eng::CreateObject("b", a);
  b->localPosition = {1, 0, 0};
  // Scaled by 2 then turned a quarter: (1,0) -> (2,0) -> (0,2), plus the parent's offset.
  EXPECT_TRUE(Near(b->Position(), {1, 4, 3}));
  EXPECT_FLOAT_EQ(b->Euler().z, 90);
  EXPECT_FLOAT_EQ(b->LossyScale().x, 2);

  eng::Object* c = eng::CreateObject("c");
  c->localPosition = {-5, 0, 0};
  b->SetParent(c);  // keeps the world position
  EXPECT_TRUE(Near(b->Position(), {1, 4, 3}));
  // The new parent sits at (-5, 0, 0) without turn or scale, so keeping world (1, 4, 3) needs
  // local (1 + 5, 4, 3).
  EXPECT_TRUE(Near(b->localPosition, {6, 4, 3}));
  EXPECT_FLOAT_EQ(b->Euler().z, 90);
  EXPECT_FLOAT_EQ(b->LossyScale().x, 2);
  EXPECT_TRUE(a->Children().empty());
  ASSERT_EQ(c->Children().size(), 1u);

  // With the same local values under a's scale and quarter turn, the object itself moves: (6, 4)
  // becomes (12, 8), then (-8, 12), and a's offset brings it to (-7, 14, 6).
  b->SetParent(a, false);  // keeps the local values instead
  EXPECT_TRUE(Near(b->localPosition, {6, 4, 3}));

  // Takes a world position, so the local one has to be worked back through the parent's offset,
  // turn and scale.
  b->SetPosition({0, 0, 0});
  EXPECT_TRUE(Near(b->Position(), {0, 0, 0}));
  // A cycle is refused.
  a->SetParent(b);
  // b is still a child of a here, so the call must leave a as a root.
  EXPECT_EQ(a->Parent(), nullptr);
}

TEST_F(ObjectTest, LifecycleRunsAwakeAtOnceStartBeforeFirstUpdateAndDestroyAtFrameEnd) {
  g_log.clear();
  eng::Object* o = eng::CreateObject("o");
  o->AddComponent<Probe>("p");
  EXPECT_EQ(g_log, (std::vector<std::string>{"p.Awake"}));
  // The first frame runs Start and then Update for the new component. The second adds only an
  // Update, which gives one Start and two Updates in the log.
  eng::E().Step(1.f / 60);
  eng::E().Step(1.f / 60);
  EXPECT_EQ(g_log, (std::vector<std::string>{"p.Awake", "p.Start", "p.Update", "p.Update"}));

  g_log.clear();
  eng::ObjRef ref(o);
  eng::Destroy(o);
  EXPECT_FALSE(ref);  // handles read null at once
  EXPECT_TRUE(g_log.empty());
  eng::E().Step(1.f / 60);  // no Update after destroy; OnDestroy at the end of the frame
  EXPECT_EQ(g_log, (std::vector<std::string>{"p.OnDestroy"}));
  EXPECT_EQ(eng::E().ObjectCount(), 0u);
}

TEST_F(ObjectTest, InactiveObjectsWakeWhenActivatedAndGetNoUpdates) {
  g_log.clear();
  eng::Object* parent = eng::CreateObject("parent");
  parent->SetActive(false);
  // The child is active itself but its parent is not, so adding a component must not wake it yet.
  eng::Object* child = eng::CreateObject("child", parent);
  child->AddComponent<Probe>("c");
  EXPECT_TRUE(g_log.empty());
  EXPECT_FALSE(child->ActiveInHierarchy());
  eng::E().Step(1.f / 60);
  EXPECT_TRUE(g_log.empty());
  // Awake runs inside SetActive, without waiting for a frame, while Start still waits for the next
  // Step.
  parent->SetActive(true);
  EXPECT_EQ(g_log, (std::vector<std::string>{"c.Awake"}));
  eng::E().Step(1.f / 60);
  EXPECT_EQ(g_log, (std::vector<std::string>{"c.Awake", "c.Start", "c.Update"}));
  eng::E().BroadcastApplicationPause(true);
  EXPECT_EQ(g_log.back(), "c.Pause");
}

// The application sent away while an advert covers it, or covered while away: one pause when
// the first cause begins, one resume when the last ends, nothing for a cause already on or off.
TEST_F(ObjectTest, PauseCausesOverlapIntoOnePauseAndOneResume) {
  using C = eng::Engine::PauseCause;
  // One call to SetApplicationPaused and the single log line it should produce.
  struct Step {
    C cause;
    bool paused;
    const char* heard;  // "" for nothing
  };
  // The first two rows overlap two causes, one nested and one staggered. The third shows that a
  // repeated cause is not counted: two Covered calls with true are undone by one with false. The
  // last clears a cause that was never set.
  const std::vector<std::vector<Step>> cases = {
      {{C::Covered, true, "p.Pause"}, {C::Background, true, ""}, {C::Background, false, ""}, {C::Covered, false, "p.Resume"}},
      {{C::Background, true, "p.Pause"}, {C::Covered, true, ""}, {C::Background, false, ""}, {C::Covered, false, "p.Resume"}},
      {{C::Covered, true, "p.Pause"}, {C::Covered, true, ""}, {C::Covered, false, "p.Resume"}, {C::Covered, false, ""}},
      {{C::Background, false, ""}, {C::Background, true, "p.Pause"}, {C::Background, false, "p.Resume"}},
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(k);
    // Each row starts with no cause set and a single Probe. Without the reset, Probes from earlier
    // rows would add their own lines to the log.
    eng::E().Reset();
    eng::CreateObject("o")->AddComponent<Probe>("p");
    for (const Step& step : cases[k]) {
      g_log.clear();
      eng::E().SetApplicationPaused(step.cause, step.paused);
      EXPECT_EQ(g_log, std::string(step.heard).empty() ? std::vector<std::string>{} : std::vector<std::string>{step.heard});
      // The state of each cause is kept even when the call made no sound in the log, as when
      // Background begins under Covered.
      EXPECT_EQ(eng::E().ApplicationPausedBy(step.cause), step.paused);
    }
  }
}

TEST_F(ObjectTest, InstantiateCopiesTheTreeAndWakesTheCopyOnce) {
  g_log.clear();
  eng::Object* tmpl = eng::CreateObject("Tmpl");
  tmpl->tag = "Block";
  tmpl->localPosition = {1, 1, 0};
  tmpl->AddComponent<eng::Sprite>()->size = {2, 3};
  eng::Object* kid = eng::CreateObject("Kid", tmpl);
  kid->AddComponent<Probe>("k");
  eng::Object* hidden = eng::CreateObject("Hidden", tmpl);
  hidden->SetActive(false);
  tmpl->SetActive(false);
  // The Probe woke when it was added to the still active tree, so that line is dropped before the
  // copy is made.
  g_log.clear();

  eng::Object* holder = eng::CreateObject("holder");
  eng::Object* copy = eng::Instantiate(tmpl, holder);
  EXPECT_EQ(copy->name, "Tmpl");
  EXPECT_EQ(copy->tag, "Block");
  EXPECT_FALSE(copy->ActiveSelf());  // copies keep the template's active state
  EXPECT_TRUE(g_log.empty());
  // Waking reaches down the tree: the Probe sits on the child, yet activating the copied root
  // wakes it, and only once.
  copy->SetActive(true);
  EXPECT_EQ(g_log, (std::vector<std::string>{"k.Awake"}));
  ASSERT_EQ(copy->Children().size(), 2u);
  EXPECT_FALSE(copy->Find("Hidden")->ActiveSelf());
  EXPECT_EQ(copy->GetComponent<eng::Sprite>()->size, (eng::Vec2{2, 3}));
  // Equal sizes alone would also pass if both objects shared one Sprite, so the pointers must
  // differ.
  EXPECT_NE(copy->GetComponent<eng::Sprite>(), tmpl->GetComponent<eng::Sprite>());
  EXPECT_EQ(copy->Parent(), holder);
  // The holder stands at the origin, so the template's local position is also the copy's world
  // position.
  EXPECT_TRUE(Near(copy->Position(), {1, 1, 0}));
}

TEST_F(ObjectTest, DestroyTakesTheChildrenAndTheirTimersWithIt) {
  eng::Object* a = eng::CreateObject("a");
  eng::Object* b = eng::CreateObject("b", a);
  int fired = 0;
  eng::timer::After(b, 0.1f, [&] { ++fired; });
  eng::Destroy(a);
  // Twenty frames are about 0.33 s, well past the 0.1 s delay, so a timer that outlived its object
  // would have fired.
  for (int k = 0; k < 20; ++k) eng::E().Step(1.f / 60);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(eng::E().ObjectCount(), 0u);
}

// A copyable component with references: its copies point them into the copy.
class Linker : public eng::Copyable<Linker, eng::Behaviour> {
  ENG_KIND(Linker);
 public:
  std::vector<eng::ObjRef> refs;
  // What each reference pointed at when Awake ran, by name; "-" for null.
  std::vector<std::string> atAwake;
  // Turns false for good once a non-null reference leads outside this object's own tree.
  bool inOwnTreeAtAwake = true;
  // Find gives the copy's counterpart for an object inside the copied tree and null for the rest,
  // so a reference to something outside is lost unless the hook keeps it.
  void RemapReferences(const eng::RefMap& map) override {
    for (eng::ObjRef& r : refs) r = map.Find(r);
  }
  // Records what the references hold at wake time, which shows whether remapping came first. An
  // original wakes in AddComponent, before the test fills refs, so its atAwake stays empty and a
  // copy starts with an empty list too.
  void Awake() override {
    for (const eng::ObjRef& r : refs) {
      atAwake.push_back(r ? r->name : "-");
      if (!r) continue;
      // Climbs the parents until it meets this object or a root. Ending anywhere but here means
      // the target belongs to another tree.
      const eng::Object* top = r.get();
      while (top->Parent() && top != gameObject) top = top->Parent();
      inOwnTreeAtAwake = inOwnTreeAtAwake && top == gameObject;
    }
  }
};

// A copyable component that keeps the copied references as they are.
class Keeper : public eng::Copyable<Keeper, eng::Behaviour> {
  ENG_KIND(Keeper);
 public:
  eng::ObjRef ref;
};

TEST_F(ObjectTest, InstantiatePointsCopiedReferencesIntoTheCopyBeforeItWakes) {
  eng::Object* outside = eng::CreateObject("outside");
  eng::Object* root = eng::CreateObject("root");
  eng::Object* a = eng::CreateObject("a", root);
  eng::Object* gone = eng::CreateObject("gone", root);
  eng::Object* b = eng::CreateObject("b", root);
  eng::Object* deep = eng::CreateObject("deep", b);
  auto* link = root->AddComponent<Linker>();
  // A child component too, pointing back up at the root and across at a sibling.
  auto* childLink = deep->AddComponent<Linker>();
  childLink->refs = {root, a};
  // One reference of each kind, in the same order as the expect table below. A new entry needs a
  // row there as well as changes to the size check and the loop bound.
  link->refs = {a, b, deep, root, outside, nullptr, gone};
  // Handles to it read null from now on, though the object is not removed until a frame ends and
  // so is still pending when the copy is made.
  eng::Destroy(gone);
  root->SetActive(false);  // a template: the copy wakes only when shown

  eng::Object* copy = eng::Instantiate(root);
  ASSERT_NE(copy, nullptr);
  auto* l = copy->GetComponent<Linker>();
  ASSERT_NE(l, nullptr);
  // The copy has not woken yet, so the references checked next were set by Instantiate itself and
  // not by some later step.
  ASSERT_FALSE(l->Awoken());
  ASSERT_EQ(l->refs.size(), 7u);
  ASSERT_EQ(copy->Children().size(), 2u) << "the destroyed child is not copied";
  // Children keep their order in the copy, and the destroyed one is skipped, so index 0 matches a
  // and index 1 matches b.
  eng::Object* ca = copy->Children()[0];
  eng::Object* cb = copy->Children()[1];
  eng::Object* cdeep = cb->Children().at(0);
  const struct {
    const char* what;
    eng::Object* want;
  } expect[] = {{"child", ca}, {"second child", cb}, {"grandchild", cdeep}, {"the root itself", copy},
                {"outside the tree", nullptr}, {"null", nullptr}, {"destroyed", nullptr}};
  for (size_t k = 0; k < 7; ++k) EXPECT_EQ(l->refs[k].get(), expect[k].want) << expect[k].what;
  auto* cl = cdeep->GetComponent<Linker>();
  ASSERT_NE(cl, nullptr);
  EXPECT_EQ(cl->refs[0].get(), copy);
  EXPECT_EQ(cl->refs[1].get(), ca);
  // The original is untouched.
  EXPECT_EQ(link->refs[0].get(), a);
  EXPECT_EQ(link->refs[4].get(), outside);

  copy->SetActive(true);
  ASSERT_TRUE(l->Awoken());
  // A copy has the same names as its original, so this list shows only which entries were filled.
  // The check after it shows that they point into the copy.
  EXPECT_EQ(l->atAwake, (std::vector<std::string>{"a", "b", "deep", "root", "-", "-", "-"}));
  EXPECT_TRUE(l->inOwnTreeAtAwake);
}

TEST_F(ObjectTest, ComponentsWithoutTheHookKeepTheirCopiedReferences) {
  eng::Object* root = eng::CreateObject("root");
  eng::Object* child = eng::CreateObject("child", root);
  root->AddComponent<Keeper>()->ref = child;
  eng::Object* copy = eng::Instantiate(root);
  // Keeper does not override RemapReferences, so the copy still refers to the original's child and
  // not to its own.
  EXPECT_EQ(copy->GetComponent<Keeper>()->ref.get(), child);
}

TEST_F(ObjectTest, ACopiedComponentStartsItsOwnLifecycle) {
  eng::Object* root = eng::CreateObject("root");
  auto* p = root->AddComponent<Probe>("p");
  // A disabled component still wakes but does not start, which leaves the original in a half-begun
  // state for the copy to differ from.
  p->enabled = false;
  eng::E().Step(1.f / 60);
  ASSERT_TRUE(p->Awoken());
  eng::Object* copy = eng::Instantiate(root);
  auto* c = copy->GetComponent<Probe>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->gameObject, copy);
  EXPECT_FALSE(c->enabled) << "settings are copied";
  EXPECT_TRUE(c->Awoken()) << "woken by Instantiate, as a new component";
  EXPECT_FALSE(c->Started());
  // Only the copy is enabled, so the next frame must start it and leave the original unstarted.
  // The two do not share their flags.
  c->enabled = true;
  eng::E().Step(1.f / 60);
  EXPECT_TRUE(c->Started());
  EXPECT_FALSE(p->Started()) << "the disabled original has not started";
}

// Counts its own Awake calls, so a test can tell an instance that was refused from one that woke
// and was then destroyed.
class Single : public eng::SingleInstance<Single> {
  ENG_KIND(Single);
 public:
  int awoken = 0;
  void Awake() override { ++awoken; }
};

// A port with a stand-in answer, its implementation, and a kind where the latest one wins.
class Greeter : public eng::Port<Greeter> {
 public:
  virtual int Hello() const { return 0; }
};
// Naming the port as the second argument makes one component fill two slots, LoudGreeter::instance
// and Greeter::instance, and both empty together.
class LoudGreeter : public eng::SingleInstance<LoudGreeter, Greeter> {
 public:
  int Hello() const override { return 7; }
};
class Newest : public eng::LatestInstance<Newest> {};

TEST_F(ObjectTest, ASecondSingleInstanceDestroysItsOwnObject) {
  eng::Object* first = eng::CreateObject("first");
  first->AddComponent<Single>();
  eng::Object* second = eng::CreateObject("second");
  second->AddComponent<Single>();
  EXPECT_EQ(Single::instance.get(), first->GetComponent<Single>());
  // The newcomer loses as soon as it is added, before a frame runs, and takes its whole object
  // with it.
  EXPECT_TRUE(second->Destroyed());
  eng::Destroy(first);
  eng::E().Step(1.f / 60);
  EXPECT_FALSE(Single::instance);
  // The slot is empty after the first is gone, so a later instance can claim it and is not treated
  // as a second one.
  eng::Object* third = eng::CreateObject("third");
  third->AddComponent<Single>();
  EXPECT_EQ(Single::instance.get(), third->GetComponent<Single>());
}

TEST_F(ObjectTest, ALosingSingleInstanceIsNeverWoken) {
  eng::CreateObject("first")->AddComponent<Single>();
  eng::Object* second = eng::CreateObject("second");
  second->SetActive(false);
  // Adding to an inactive object delays the contest until activation. The pointer can still be
  // read after the loss because destroyed objects are kept until the end of a frame and no Step
  // runs here.
  Single* loser = second->AddComponent<Single>();
  second->SetActive(true);  // it wakes only now, while the first still lives
  EXPECT_EQ(loser->awoken, 0);
  EXPECT_TRUE(second->Destroyed());
  EXPECT_EQ(Single::instance->awoken, 1);
}

TEST_F(ObjectTest, AnImplementationFillsItsPortsSlotUntilItsObjectIsDestroyed) {
  // Any can be called without a null check: with the slot empty, the call reaches the port's base
  // version, which returns 0.
  EXPECT_EQ(Greeter::Any().Hello(), 0);  // nobody there: the port's own answer
  eng::Object* o = eng::CreateObject("greeter");
  LoudGreeter* g = o->AddComponent<LoudGreeter>();
  EXPECT_EQ(Greeter::instance.get(), g);
  EXPECT_EQ(LoudGreeter::instance.get(), g);
  EXPECT_EQ(Greeter::Any().Hello(), 7);
  // A second implementation of the same port is a second instance too.
  eng::Object* other = eng::CreateObject("other");
  other->AddComponent<LoudGreeter>();
  EXPECT_TRUE(other->Destroyed());
  EXPECT_EQ(Greeter::instance.get(), g);
  eng::Destroy(o);  // null at once, before the end of the frame
  EXPECT_FALSE(Greeter::instance);
  EXPECT_FALSE(LoudGreeter::instance);
  EXPECT_EQ(Greeter::Any().Hello(), 0);
}

TEST_F(ObjectTest, TheLatestInstanceTakesTheSlotAndTheOlderOneLivesOn) {
  eng::Object* a = eng::CreateObject("a");
  a->AddComponent<Newest>();
  eng::Object* b = eng::CreateObject("b");
  Newest* second = b->AddComponent<Newest>();
  EXPECT_FALSE(a->Destroyed());
  // Opposite to SingleInstance, the newcomer wins the slot and the earlier object is not
  // destroyed.
  EXPECT_EQ(Newest::instance.get(), second);
}

TEST_F(ObjectTest, ResetInstancesEmptiesEverySlotEvenUnboundOnes) {
  eng::CreateObject("single")->AddComponent<Single>();
  // No scene object owns it, so destroying objects would not empty its slot. ResetInstances has to
  // do so before this local goes out of scope, or the slot would point at a dead object.
  LoudGreeter loose;  // a stand-alone object, as a test's fake: bound to no scene object
  Greeter::instance.Set(&loose);
  ASSERT_TRUE(Single::instance);
  ASSERT_EQ(Greeter::instance.get(), &loose);
  eng::ResetInstances();
  EXPECT_FALSE(Single::instance);
  EXPECT_FALSE(Greeter::instance);
}

TEST_F(ObjectTest, SceneLoadsReplaceEverythingButKeptObjects) {
  int built = 0;
  // Registering only stores the builder. It runs when the scene is loaded, here at once through
  // LoadNow.
  eng::E().scenes.Register("A", [&] {
    ++built;
    eng::CreateObject("fromA");
  });
  eng::E().scenes.Register("B", [] { eng::CreateObject("fromB"); });
  ASSERT_TRUE(eng::E().scenes.LoadNow("A"));
  eng::Object* kept = eng::CreateObject("kept");
  // Without this mark the object would go with the rest of scene A when B replaces it.
  eng::DontDestroyOnLoad(kept);
  EXPECT_TRUE(eng::E().scenes.Load("B"));
  EXPECT_NE(eng::FindObject("fromA"), nullptr);  // loads wait for the end of the frame
  eng::E().Step(1.f / 60);
  EXPECT_EQ(eng::FindObject("fromA"), nullptr);
  EXPECT_NE(eng::FindObject("fromB"), nullptr);
  EXPECT_NE(eng::FindObject("kept"), nullptr);
  EXPECT_EQ(eng::E().scenes.ActiveName(), "B");
  // An unknown name is reported by the return value.
  EXPECT_FALSE(eng::E().scenes.Load("Nowhere"));
  // A was built only by LoadNow. Loading B and asking for an unknown scene must not run its
  // builder again.
  EXPECT_EQ(built, 1);
}

}  // namespace
