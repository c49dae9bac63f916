// Audio players and the mixer: sums, volumes, looping, one-shots, pause, clamping, play hook.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio.h"
#include "engine/engine.h"

namespace {

using eng::AudioClip;
using eng::AudioSource;
using eng::ClipPtr;
using eng::E;

// Clips hold 16-bit samples: each value is stored to the nearest step, so what is heard is
// within a step of what was asked for (a mix of two sources within two half steps).
constexpr float kTolerance = AudioClip::kStep;

// A clip whose left and right channels carry the given frame values (right is left / 2).
ClipPtr Clip(const std::string& name, std::vector<float> left) {
  auto c = std::make_shared<AudioClip>();
  c->name = name;
  std::vector<float> pcm;
  for (float v : left) {
    pcm.push_back(v);
    pcm.push_back(v / 2);
  }
  c->SetFloats(pcm);
  return c;
}

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override { E().Reset(); }
  void TearDown() override { E().Reset(); }

  static AudioSource* Source(ClipPtr clip, float volume = 1, bool loop = false) {
    auto* s = eng::CreateObject("speaker")->AddComponent<AudioSource>();
    s->clip = std::move(clip);
    s->volume = volume;
    s->loop = loop;
    return s;
  }

  // The left channel of the next n frames.
  static std::vector<float> Left(int n) {
    std::vector<float> out(static_cast<size_t>(n) * 2, 7.f);  // garbage the mixer must clear
    E().mixer.Mix(out.data(), n);
    std::vector<float> left;
    for (int f = 0; f < n; ++f) {
      // Below full scale nothing is clamped, so the right channel is still half the left.
      if (std::fabs(out[2 * f]) < 1) {
        EXPECT_NEAR(out[2 * f + 1], out[2 * f] / 2, kTolerance) << "right channel of frame " << f;
      }
      left.push_back(out[2 * f]);
    }
    return left;
  }
};

void ExpectFrames(const std::vector<float>& got, const std::vector<float>& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], kTolerance) << what << ", frame " << i;
}

TEST_F(AudioTest, LengthIsFramesAtTheMixerRate) {
  EXPECT_FLOAT_EQ(Clip("a", std::vector<float>(48000, 0))->Length(), 1.f);
  EXPECT_FLOAT_EQ(Clip("a", std::vector<float>(12000, 0))->Length(), 0.25f);
  EXPECT_FLOAT_EQ(AudioClip{}.Length(), 0.f);
}

TEST_F(AudioTest, SilenceWithoutSources) { ExpectFrames(Left(4), {0, 0, 0, 0}, "nothing playing"); }

TEST_F(AudioTest, TwoSourcesSumWithTheirVolumes) {
  Source(Clip("a", {0.25f, 0.25f, 0.25f}))->Play();
  Source(Clip("b", {0.125f, 0.5f, -0.25f}), 0.5f)->Play();
  ExpectFrames(Left(3), {0.3125f, 0.5f, 0.125f}, "sum");
  E().mixer.masterVolume = 0.5f;
  Source(Clip("c", {0.4f, 0.4f}))->Play();
  ExpectFrames(Left(2), {0.2f, 0.2f}, "master volume");
  E().Reset();
  EXPECT_FLOAT_EQ(E().mixer.masterVolume, 1.f) << "a reset restores the master volume";
}

TEST_F(AudioTest, LoopWrapsAndOneShotStops) {
  AudioSource* loop = Source(Clip("loop", {0.1f, 0.2f, 0.3f}), 1, true);
  loop->Play();
  ExpectFrames(Left(7), {0.1f, 0.2f, 0.3f, 0.1f, 0.2f, 0.3f, 0.1f}, "loop");
  EXPECT_TRUE(loop->IsPlaying());
  ExpectFrames(Left(2), {0.2f, 0.3f}, "loop carries on across calls");
  loop->Stop();
  EXPECT_FALSE(loop->IsPlaying());

  AudioSource* once = Source(Clip("once", {0.1f, 0.2f, 0.3f}));
  once->Play();
  ExpectFrames(Left(5), {0.1f, 0.2f, 0.3f, 0, 0}, "one-shot");
  EXPECT_FALSE(once->IsPlaying());
  ExpectFrames(Left(2), {0, 0}, "stays stopped");

  once->Play();
  ExpectFrames(Left(3), {0.1f, 0.2f, 0.3f}, "ending exactly at the buffer's end");
  EXPECT_FALSE(once->IsPlaying());
}

TEST_F(AudioTest, AOneShotEndingMidBufferLeavesLaterSourcesMixed) {
  Source(Clip("short", {0.5f}))->Play();
  Source(Clip("long", {0.1f, 0.1f, 0.1f, 0.1f}))->Play();
  ExpectFrames(Left(4), {0.6f, 0.1f, 0.1f, 0.1f}, "removal during the mix");
}

TEST_F(AudioTest, PlayRestartsAndIsNotAddedTwice) {
  AudioSource* s = Source(Clip("s", {0.1f, 0.2f, 0.3f, 0.4f}));
  s->Play();
  ExpectFrames(Left(2), {0.1f, 0.2f}, "first part");
  s->Play();
  ExpectFrames(Left(2), {0.1f, 0.2f}, "from the beginning, heard once");
}

TEST_F(AudioTest, PauseHoldsThePlace) {
  AudioSource* s = Source(Clip("s", {0.1f, 0.2f, 0.3f, 0.4f}));
  s->Pause();
  EXPECT_FALSE(s->IsPlaying()) << "pausing a stopped source starts nothing";
  s->Play();
  ExpectFrames(Left(2), {0.1f, 0.2f}, "before the pause");
  s->Pause();
  EXPECT_FALSE(s->IsPlaying());
  ExpectFrames(Left(2), {0, 0}, "paused");
  s->UnPause();
  EXPECT_TRUE(s->IsPlaying());
  ExpectFrames(Left(3), {0.3f, 0.4f, 0}, "resumed where it was");
}

TEST_F(AudioTest, InactiveObjectsAreNotHeardAndHoldTheirPlace) {
  AudioSource* s = Source(Clip("s", {0.1f, 0.2f, 0.3f}));
  s->Play();
  ExpectFrames(Left(1), {0.1f}, "heard");
  s->gameObject->SetActive(false);
  ExpectFrames(Left(2), {0, 0}, "object hidden");
  s->gameObject->SetActive(true);
  ExpectFrames(Left(2), {0.2f, 0.3f}, "shown again");
}

TEST_F(AudioTest, OutputIsClamped) {
  Source(Clip("a", {0.8f, -0.8f, 0.3f, 1.5f}))->Play();
  Source(Clip("b", {0.8f, -0.8f, 0.3f, 1.5f}))->Play();
  float out[8];
  E().mixer.Mix(out, 4);
  const float want[8] = {1.f, 0.8f, -1.f, -0.8f, 0.6f, 0.3f, 1.f, 1.f};
  for (int k = 0; k < 8; ++k) EXPECT_NEAR(out[k], want[k], kTolerance) << "sample " << k;
}

TEST_F(AudioTest, PlayTellsTheHookNameAndVolume) {
  std::vector<std::pair<std::string, float>> played;
  E().mixer.onPlay = [&played](const std::string& n, float v) { played.emplace_back(n, v); };
  Source(Clip("btn", {0.1f}), 0.7f)->Play();
  AudioSource* s = Source(Clip("clear", {0.1f}));
  s->Play();
  s->volume = 0.25f;
  s->Play();
  Source(nullptr)->Play();  // no clip: nothing to report
  const std::vector<std::pair<std::string, float>> want{{"btn", 0.7f}, {"clear", 1.f}, {"clear", 0.25f}};
  EXPECT_EQ(played, want);
}

TEST_F(AudioTest, DestroyedSourcesLeaveTheMixer) {
  AudioSource* s = Source(Clip("s", {0.5f, 0.5f}), 1, true);
  s->Play();
  ExpectFrames(Left(1), {0.5f}, "playing");
  eng::Destroy(s->gameObject);
  E().FlushDestroyed();
  ExpectFrames(Left(2), {0, 0}, "gone");
}

}  // namespace
