// The keyframe animation runtime: sampling, binding bones, completions, looping, clearing on
// disable, the per-frame update and the skeleton's opacity.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/skeleton.h"
#include "engine/sprite.h"
#include "engine/ui.h"

namespace {

using eng::BoneKey;
using eng::BonePose;
using eng::BoneTrack;
using eng::E;
using eng::SkeletonAnimation;

// Each field uses EXPECT rather than ASSERT, so one failing case reports all its wrong fields, and
// `what` tells which table row failed. Rotation gets ten times the tolerance because its values
// run up to 90, where float rounding is coarser than near 1.
void ExpectPose(const BonePose& got, const BonePose& want, const std::string& what) {
  EXPECT_NEAR(got.position.x, want.position.x, 1e-5f) << what;
  EXPECT_NEAR(got.position.y, want.position.y, 1e-5f) << what;
  EXPECT_NEAR(got.rotation, want.rotation, 1e-4f) << what;
  EXPECT_NEAR(got.scale.x, want.scale.x, 1e-5f) << what;
  EXPECT_NEAR(got.scale.y, want.scale.y, 1e-5f) << what;
  EXPECT_NEAR(got.alpha, want.alpha, 1e-5f) << what;
}

TEST(BoneTrackTest, SamplesHoldOutsideTheKeysAndInterpolateBetween) {
  // b and c differ only in alpha, and their keys lie 2 s apart while a and b lie 1 s apart. A
  // sampler that forgot to divide by the length of the segment would pass between a and b but fail
  // at t=2, where halfway from 0 to 0.5 must give 0.25.
  const BonePose a{{0, 0}, 0, {1, 1}, 1}, b{{2, 4}, 90, {2, 3}, 0}, c{{2, 4}, 90, {2, 3}, 0.5f};
  const BoneTrack track{"arm", {{0, a}, {1, b}, {3, c}}};
  struct Case {
    float t;
    BonePose want;
  };
  const Case cases[] = {
      {-1, a},
      {0, a},
      {0.25f, {{0.5f, 1}, 22.5f, {1.25f, 1.5f}, 0.75f}},
      {0.5f, {{1, 2}, 45, {1.5f, 2}, 0.5f}},
      {1, b},
      {2, {{2, 4}, 90, {2, 3}, 0.25f}},
      {3, c},
      {7, c},
  };
  // No key holds a 9, so a setup value leaking into a track that has keys shows up at once.
  const BonePose setup{{9, 9}, 9, {9, 9}, 9};
  for (const Case& k : cases) ExpectPose(track.Sample(k.t, setup), k.want, "t=" + std::to_string(k.t));
  ExpectPose(BoneTrack{"arm", {}}.Sample(0.5f, setup), setup, "a track without keys keeps the setup pose");
}

TEST(SkeletonClipTest, LengthIsTheLastKeyUnlessSet) {
  // A duration of 0 means unset, so the length is the latest last key over the tracks: 1.5 from
  // "a" beats 0.75 from "b", and "c", having no keys, adds nothing.
  eng::SkeletonClip clip{"x", 0, {{"a", {{0, {}}, {1.5f, {}}}}, {"b", {{0, {}}, {0.75f, {}}}}, {"c", {}}}};
  EXPECT_FLOAT_EQ(clip.Length(), 1.5f);
  clip.duration = 2;
  EXPECT_FLOAT_EQ(clip.Length(), 2);
  EXPECT_FLOAT_EQ((eng::SkeletonClip{"empty", 0, {}}).Length(), 0);
}

class SkeletonTest : public ::testing::Test {
 protected:
  // The animation is left uninitialised: a test either calls Initialize itself or lets the first
  // Step do it. Resetting the engine first also allows a test to call this again for a fresh
  // scene, though `completions` is not emptied.
  void SetUp() override {
    E().Reset();
    root = eng::CreateObject("Fairy");
    arm = eng::CreateObject("Arm", root);
    // Position, rotation and alpha of the arm all differ from the first key of "wave", so a bone
    // back in its setup pose cannot be mistaken for one at time 0.
    arm->localPosition = {1, 2, 3};
    arm->localEuler = {0, 0, 10};
    armSprite = arm->AddComponent<eng::Sprite>();
    armSprite->color = eng::Color(1, 0.5f, 0.25f, 0.8f);
    wing = eng::CreateObject("Wing", eng::CreateObject("Shoulder", root));
    wingImage = wing->AddComponent<eng::Image>();
    anim = root->AddComponent<SkeletonAnimation>();
    // "wave": the arm swings over 1 s. "fly": the wing flaps over 0.5 s, the arm is left alone.
    anim->animations.push_back({"wave", 0, {{"Arm", {{0, Pose(0, 0)}, {1, Pose(4, 90)}}}}});
    anim->animations.push_back({"fly", 0, {{"Wing", {{0, Pose(0, 0, 1)}, {0.5f, Pose(0, 40, 0)}}}}});
    anim->onComplete = [this](const std::string& name) { completions.push_back(name); };
  }
  void TearDown() override { E().Reset(); }
  static BonePose Pose(float x, float rotation, float alpha = 1) { return {{x, 0}, rotation, {1, 1}, alpha}; }

  eng::Object *root = nullptr, *arm = nullptr, *wing = nullptr;
  eng::Sprite* armSprite = nullptr;
  eng::Image* wingImage = nullptr;
  SkeletonAnimation* anim = nullptr;
  std::vector<std::string> completions;
};

TEST_F(SkeletonTest, InitializeBindsTheNamedBonesWithTheirSetupPose) {
  EXPECT_FALSE(anim->Valid());
  anim->Initialize();
  ASSERT_TRUE(anim->Valid());
  // Bones come from the track names of the clips, not from the hierarchy: the scene has four
  // objects, but only "Arm" and "Wing" are named by a track.
  ASSERT_EQ(anim->skeleton.bones.size(), 2u);
  eng::Skeleton::Bone* a = anim->skeleton.FindBone("Arm");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->object.get(), arm);
  // The setup pose takes x and y from the local position, the rotation from the z angle and the
  // alpha from the sprite's colour.
  ExpectPose(a->setup, {{1, 2}, 10, {1, 1}, 0.8f}, "arm setup");
  eng::Skeleton::Bone* w = anim->skeleton.FindBone("Wing");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->object.get(), wing) << "a bone is found at any depth";
  EXPECT_EQ(anim->skeleton.FindBone("Tail"), nullptr);
  EXPECT_EQ(anim->Current(), nullptr) << "no starting animation was named";
}

TEST_F(SkeletonTest, TheNamedAnimationStartsWithTheFirstFrame) {
  anim->animationName = "wave";
  anim->loop = false;
  E().Step(0.25f);  // Start initialises, then the frame advances it
  ASSERT_NE(anim->Current(), nullptr);
  EXPECT_EQ(anim->Current()->name, "wave");
  EXPECT_FALSE(anim->Looping());
  EXPECT_FLOAT_EQ(anim->TrackTime(), 0.25f);
  EXPECT_FLOAT_EQ(arm->localPosition.x, 1);
  EXPECT_FLOAT_EQ(arm->localEuler.z, 22.5f);
  EXPECT_FLOAT_EQ(arm->localPosition.z, 3) << "depth stays as the scene set it";
}

TEST_F(SkeletonTest, ANonLoopingAnimationCompletesOnceAndHoldsItsEnd) {
  anim->Initialize();
  ASSERT_TRUE(anim->SetAnimation("wave", false));
  anim->Advance(0.5f);
  EXPECT_TRUE(completions.empty());
  // The two halves add up to exactly 1 s, so completion has to fire on reaching the end, not only
  // on passing it.
  anim->Advance(0.5f);
  EXPECT_EQ(completions, std::vector<std::string>{"wave"});
  anim->Advance(3);
  EXPECT_EQ(completions.size(), 1u);
  anim->RebuildMesh();
  EXPECT_FLOAT_EQ(arm->localPosition.x, 4);
  EXPECT_FLOAT_EQ(arm->localEuler.z, 90);
  // Setting it again plays and completes it again.
  anim->SetAnimation("wave", false);
  anim->Advance(1.5f);
  EXPECT_EQ(completions.size(), 2u);
}

TEST_F(SkeletonTest, ALoopingAnimationCompletesAtTheEndOfEveryLoop) {
  anim->Initialize();
  anim->SetAnimation("fly", true);
  struct Step {
    float advance;
    size_t completions;
    float wingRotation;
  };
  // Total times are 0.25, 0.5, 1.625, 1.75 and 1.75 on a 0.5 s clip. At 0.5 the first loop
  // completes and the wing wraps to 0. The third step crosses 1.0 and 1.5, giving two completions
  // in one call, and lands 0.125 into the loop: 40 * 0.25 = 10. Advancing by 0 must not report
  // anything again.
  const Step steps[] = {{0.25f, 0, 20}, {0.25f, 1, 0}, {1.125f, 3, 10}, {0.125f, 3, 20}, {0, 3, 20}};
  for (const Step& s : steps) {
    anim->Advance(s.advance);
    anim->RebuildMesh();
    EXPECT_EQ(completions.size(), s.completions) << anim->TrackTime();
    EXPECT_NEAR(wing->localEuler.z, s.wingRotation, 1e-4f) << anim->TrackTime();
  }
  for (const std::string& n : completions) EXPECT_EQ(n, "fly");
}

TEST_F(SkeletonTest, ACompletionThatSetsAnotherAnimationEndsTheOldOnesCallbacks) {
  anim->Initialize();
  // This replaces the recording callback of the fixture and calls SetAnimation from inside
  // Advance, so Advance has to cope with its current animation changing under it.
  anim->onComplete = [this](const std::string& name) {
    completions.push_back(name);
    if (name == "fly") anim->SetAnimation("wave", false);
  };
  anim->SetAnimation("fly", true);
  anim->Advance(2.0f);  // four loops of "fly" pass, but the first switches to "wave"
  EXPECT_EQ(completions, std::vector<std::string>{"fly"});
  ASSERT_NE(anim->Current(), nullptr);
  EXPECT_EQ(anim->Current()->name, "wave");
  // The 1.5 s left over from the step are dropped, not handed on to "wave".
  EXPECT_FLOAT_EQ(anim->TrackTime(), 0);
}

TEST_F(SkeletonTest, AnUnknownAnimationChangesNothing) {
  std::vector<std::string> log;
  E().logSink = [&log](const std::string& line) { log.push_back(line); };
  anim->Initialize();
  anim->SetAnimation("wave", true);
  // Moving off time 0 first lets the check below tell an untouched animation from one that was
  // restarted.
  anim->Advance(0.5f);
  EXPECT_FALSE(anim->SetAnimation("dance", false));
  EXPECT_EQ(anim->Current()->name, "wave");
  EXPECT_FLOAT_EQ(anim->TrackTime(), 0.5f);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("dance"), std::string::npos);
}

TEST_F(SkeletonTest, OnlyTheAnimatedBonesMoveAndTheOthersKeepTheirSetupPose) {
  anim->Initialize();
  anim->SetAnimation("fly", true);
  // Halfway through the 0.5 s clip the rotation is 20 of 40 and the alpha has fallen from 1 to
  // 0.5.
  anim->Advance(0.25f);
  anim->RebuildMesh();
  EXPECT_FLOAT_EQ(wing->localEuler.z, 20);
  EXPECT_FLOAT_EQ(wingImage->color.a, 0.5f) << "the wing fades through the image";
  EXPECT_EQ(arm->localPosition, (eng::Vec3{1, 2, 3}));
  EXPECT_FLOAT_EQ(arm->localEuler.z, 10);
  EXPECT_FLOAT_EQ(armSprite->color.a, 0.8f);
  EXPECT_FLOAT_EQ(armSprite->color.g, 0.5f) << "only the opacity of a bone is touched";
}

TEST_F(SkeletonTest, TheSkeletonsOpacityMultipliesEveryBone) {
  anim->Initialize();
  anim->SetAnimation("fly", true);
  // The wing gets its sampled 0.5 times 0.5, or 0.25. The arm has no track in "fly", yet its setup
  // alpha is multiplied too: 0.8 * 0.5 = 0.4.
  anim->skeleton.color.a = 0.5f;
  anim->Advance(0.25f);
  anim->RebuildMesh();
  EXPECT_FLOAT_EQ(wingImage->color.a, 0.25f);
  EXPECT_FLOAT_EQ(armSprite->color.a, 0.4f);
  anim->skeleton.color.a = 0;
  // No time passes here; rebuilding alone is enough to apply a changed opacity.
  anim->RebuildMesh();
  EXPECT_FLOAT_EQ(wingImage->color.a, 0);
  EXPECT_FLOAT_EQ(armSprite->color.a, 0);
}

TEST_F(SkeletonTest, DisablingClearsTheStateOnlyWhenAskedTo) {
  for (bool clear : {true, false}) {
    // Each pass needs a new scene, and this also points `anim`, `arm` and the other members at the
    // new objects.
    SetUp();
    anim->clearStateOnDisable = clear;
    anim->Initialize();
    anim->SetAnimation("wave", true);
    anim->Advance(0.5f);
    anim->RebuildMesh();
    ASSERT_FLOAT_EQ(arm->localEuler.z, 45);
    anim->SetEnabled(false);
    EXPECT_FALSE(anim->enabled);
    if (clear) {
      EXPECT_EQ(anim->Current(), nullptr);
      EXPECT_EQ(arm->localPosition, (eng::Vec3{1, 2, 3})) << "back in the setup pose";
      EXPECT_FLOAT_EQ(arm->localEuler.z, 10);
    } else {
      ASSERT_NE(anim->Current(), nullptr);
      EXPECT_FLOAT_EQ(anim->TrackTime(), 0.5f);
      EXPECT_FLOAT_EQ(arm->localEuler.z, 45);
    }
    E().Step(0.5f);
    EXPECT_FLOAT_EQ(anim->TrackTime(), clear ? 0.f : 0.5f) << "a disabled animation does not run";
    anim->SetEnabled(true);
    E().Step(0.25f);
    // Without clearing, playback resumes where it stopped: 0.5 + 0.25 = 0.75. After clearing,
    // enabling does not bring "wave" back, so the time stays 0.
    EXPECT_FLOAT_EQ(anim->TrackTime(), clear ? 0.f : 0.75f);
  }
}

TEST_F(SkeletonTest, TheOwnPerFrameUpdateCanBeTurnedOff) {
  anim->animationName = "wave";
  E().Step(0.25f);
  EXPECT_FLOAT_EQ(arm->localEuler.z, 22.5f);
  anim->updateEveryFrame = false;
  E().Step(0.25f);
  EXPECT_FLOAT_EQ(anim->TrackTime(), 0.25f);
  EXPECT_FLOAT_EQ(arm->localEuler.z, 22.5f);
  anim->timeScale = 2;
  // The time scale applies to manual advances as well: 0.25 + 0.25 * 2 = 0.75, which puts the arm
  // at 90 * 0.75 = 67.5.
  anim->Advance(0.25f);  // an owner drives it by hand
  anim->RebuildMesh();
  EXPECT_FLOAT_EQ(anim->TrackTime(), 0.75f);
  EXPECT_FLOAT_EQ(arm->localEuler.z, 67.5f);
}

TEST_F(SkeletonTest, ABoneDestroyedUnderTheSkeletonIsSkipped) {
  anim->Initialize();
  anim->SetAnimation("fly", true);
  // The wing is the one bone "fly" moves, so the next step has to sample a track whose target is
  // gone.
  eng::Destroy(wing);
  E().Step(0.25f);
  // The bone's entry stays in the skeleton and can still be found; only its object reference reads
  // as empty.
  EXPECT_FALSE(anim->skeleton.FindBone("Wing")->object);
  anim->SetAnimation("wave", false);
  E().Step(0.5f);
  // The remaining bone still animates: half of the 1 s swing to 90 is 45.
  EXPECT_FLOAT_EQ(arm->localEuler.z, 45);
}

}  // namespace
