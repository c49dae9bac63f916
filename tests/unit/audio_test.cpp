// Audio players and the mixer: sums, volumes, looping, one-shots, pause, clamping, play hook.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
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
  // Builds interleaved stereo, so three values become six samples and three frames. The unequal
  // channels let a test notice when left and right are swapped or mixed up.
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

// Every test plays through the one mixer in E(), so the reset on either side keeps sources and
// volumes of one test from being heard in the next.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override { E().Reset(); }
  void TearDown() override { E().Reset(); }

  // Returns a source that is set up but not started; a test calls Play itself, which lets it
  // choose the order in which sources reach the mixer. The clip may be null.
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
    // Mix moves the sources on, so successive calls hear successive frames: Left(2) followed by
    // Left(3) on one clip gives its frames 0 and 1, then 2 to 4.
    E().mixer.Mix(out.data(), n);
    std::vector<float> left;
    for (int f = 0; f < n; ++f) {
      // Below full scale nothing is clamped, so the right channel is still half the left.
      if (std::fabs(out[2 * f]) < 1) {
        // Volumes and sums act alike on both channels, so the half ratio of each clip carries over
        // to the mix. Clamping is what breaks it: 1.6 and 0.8 come out as 1 and 0.8.
        EXPECT_NEAR(out[2 * f + 1], out[2 * f] / 2, kTolerance) << "right channel of frame " << f;
      }
      left.push_back(out[2 * f]);
    }
    return left;
  }
};

void ExpectFrames(const std::vector<float>& got, const std::vector<float>& want, const char* what) {
  // ASSERT leaves only this helper, not the test that called it, but it does keep the loop from
  // reading past the shorter list.
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], kTolerance) << what << ", frame " << i;
}

// The rate is 48000 frames a second, so 12000 frames last a quarter of one. A clip without samples
// has length 0.
TEST_F(AudioTest, LengthIsFramesAtTheMixerRate) {
  EXPECT_FLOAT_EQ(Clip("a", std::vector<float>(48000, 0))->Length(), 1.f);
  EXPECT_FLOAT_EQ(Clip("a", std::vector<float>(12000, 0))->Length(), 0.25f);
  EXPECT_FLOAT_EQ(AudioClip{}.Length(), 0.f);
}

TEST_F(AudioTest, SilenceWithoutSources) { ExpectFrames(Left(4), {0, 0, 0, 0}, "nothing playing"); }

TEST_F(AudioTest, TwoSourcesSumWithTheirVolumes) {
  Source(Clip("a", {0.25f, 0.25f, 0.25f}))->Play();
  Source(Clip("b", {0.125f, 0.5f, -0.25f}), 0.5f)->Play();
  // The second source plays at half volume: 0.25 + 0.0625, 0.25 + 0.25 and 0.25 - 0.125.
  ExpectFrames(Left(3), {0.3125f, 0.5f, 0.125f}, "sum");
  E().mixer.masterVolume = 0.5f;
  // Both earlier one-shots ended with the three frames just mixed, so this clip is heard alone at
  // 0.4 times the master volume of 0.5.
  Source(Clip("c", {0.4f, 0.4f}))->Play();
  ExpectFrames(Left(2), {0.2f, 0.2f}, "master volume");
  E().Reset();
  EXPECT_FLOAT_EQ(E().mixer.masterVolume, 1.f) << "a reset restores the master volume";
}

TEST_F(AudioTest, LoopWrapsAndOneShotStops) {
  AudioSource* loop = Source(Clip("loop", {0.1f, 0.2f, 0.3f}), 1, true);
  loop->Play();
  // Seven frames of a three-frame loop end one frame into the third round, which is why the next
  // call must begin at 0.2.
  ExpectFrames(Left(7), {0.1f, 0.2f, 0.3f, 0.1f, 0.2f, 0.3f, 0.1f}, "loop");
  EXPECT_TRUE(loop->IsPlaying());
  ExpectFrames(Left(2), {0.2f, 0.3f}, "loop carries on across calls");
  // The loop is stopped here so that it does not add to the one-shot checks that follow.
  loop->Stop();
  EXPECT_FALSE(loop->IsPlaying());

  AudioSource* once = Source(Clip("once", {0.1f, 0.2f, 0.3f}));
  once->Play();
  ExpectFrames(Left(5), {0.1f, 0.2f, 0.3f, 0, 0}, "one-shot");
  EXPECT_FALSE(once->IsPlaying());
  ExpectFrames(Left(2), {0, 0}, "stays stopped");

  once->Play();
  // The buffer takes exactly the frames the clip has. The source must count as stopped right after
  // this mix, not only once a later mix finds nothing left.
  ExpectFrames(Left(3), {0.1f, 0.2f, 0.3f}, "ending exactly at the buffer's end");
  EXPECT_FALSE(once->IsPlaying());
}

// The short clip is started first and ends after one frame, while the mixer is still going through
// its sources. If its removal made the mixer skip the next one, the 0.1 of the long clip would be
// missing; as it is, the first frame is 0.5 + 0.1.
TEST_F(AudioTest, AOneShotEndingMidBufferLeavesLaterSourcesMixed) {
  Source(Clip("short", {0.5f}))->Play();
  Source(Clip("long", {0.1f, 0.1f, 0.1f, 0.1f}))->Play();
  ExpectFrames(Left(4), {0.6f, 0.1f, 0.1f, 0.1f}, "removal during the mix");
}

TEST_F(AudioTest, PlayRestartsAndIsNotAddedTwice) {
  AudioSource* s = Source(Clip("s", {0.1f, 0.2f, 0.3f, 0.4f}));
  s->Play();
  ExpectFrames(Left(2), {0.1f, 0.2f}, "first part");
  // The source is still playing at its third frame here. Play must send it back to the start
  // without entering it a second time, which would make the samples louder or run through them
  // twice as fast.
  s->Play();
  ExpectFrames(Left(2), {0.1f, 0.2f}, "from the beginning, heard once");
}

// Pause and UnPause keep the cursor, unlike Play, which starts again from the first frame.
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
  // The two silent frames taken during the pause cost the clip nothing: it goes on with its third
  // value, and the final 0 is the silence after its end.
  ExpectFrames(Left(3), {0.3f, 0.4f, 0}, "resumed where it was");
}

TEST_F(AudioTest, InactiveObjectsAreNotHeardAndHoldTheirPlace) {
  AudioSource* s = Source(Clip("s", {0.1f, 0.2f, 0.3f}));
  s->Play();
  ExpectFrames(Left(1), {0.1f}, "heard");
  // Nothing is called on the source itself, so the mixer has to look at the object's state when it
  // mixes. The source is passed over without being moved, and 0.2 is next when the object returns.
  s->gameObject->SetActive(false);
  ExpectFrames(Left(2), {0, 0}, "object hidden");
  s->gameObject->SetActive(true);
  ExpectFrames(Left(2), {0.2f, 0.3f}, "shown again");
}

// Clamping applies to each channel of the sum: 0.8 + 0.8 is cut to 1 on the left while the right
// reaches only 0.8. In the last frame the right is 0.75 + 0.75 and is cut too. Mix is called
// directly because Left drops the right channel.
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
  // The hook writes to this local vector by reference, so it may only fire while the test body
  // runs.
  E().mixer.onPlay = [&played](const std::string& n, float v) { played.emplace_back(n, v); };
  Source(Clip("btn", {0.1f}), 0.7f)->Play();
  AudioSource* s = Source(Clip("clear", {0.1f}));
  s->Play();
  s->volume = 0.25f;
  // The clear source is started twice, and each start reports the volume it has at that moment, so
  // the record holds 1 and then 0.25.
  s->Play();
  Source(nullptr)->Play();  // no clip: nothing to report
  const std::vector<std::pair<std::string, float>> want{{"btn", 0.7f}, {"clear", 1.f}, {"clear", 0.25f}};
  EXPECT_EQ(played, want);
}

TEST_F(AudioTest, DestroyedSourcesLeaveTheMixer) {
  // The clip loops, so the silence at the end can only come from the source being gone and not
  // from the clip running out.
  AudioSource* s = Source(Clip("s", {0.5f, 0.5f}), 1, true);
  s->Play();
  ExpectFrames(Left(1), {0.5f}, "playing");
  eng::Destroy(s->gameObject);
  // Destruction is completed by the flush, after which s must not be used again.
  E().FlushDestroyed();
  ExpectFrames(Left(2), {0, 0}, "gone");
}

}  // namespace

// ---------------------------------------------------------------- moving on without output

// What one source does between steps of a script.
enum class Act { None, Play, Stop, Pause, UnPause, Hide, Show, Disable, Enable, Quieter, MasterHalf };

// The defaults let a script write {7} for seven frames with nothing done beforehand, and {4, 0,
// Act::Stop} for stopping source 0 and then taking four.
struct Step {
  int frames;
  // An index into the script's clips, so it must be smaller than their number. MasterHalf ignores
  // it.
  int source = 0;  // the source the act is done to, before the frames are taken
  Act act = Act::None;
};

struct Script {
  const char* name;
  // An empty list of values stands for a clip that has no samples, not for a missing clip.
  std::vector<std::pair<std::vector<float>, bool>> clips;  // values (left) and loop, a source each
  std::vector<Step> steps;
};

// The state of every source after a step: cursor and whether it plays.
using States = std::vector<std::pair<size_t, bool>>;

// Runs a script from a fresh engine. With mix, each step is a Mix; without, a Preview whose
// output is kept followed by an Advance by the same frames. Returns the outputs and states.
std::pair<std::vector<std::vector<float>>, std::vector<States>> RunScript(const Script& script, bool mix) {
  // Both runs of a script must begin alike for their results to be comparable, and the reset at
  // the end leaves nothing behind for the next script. Only plain values are returned, never the
  // sources.
  E().Reset();
  std::vector<AudioSource*> sources;
  for (const auto& [values, loop] : script.clips) {
    auto* s = eng::CreateObject("speaker")->AddComponent<AudioSource>();
    s->clip = values.empty() ? std::make_shared<AudioClip>() : Clip("c", values);
    s->loop = loop;
    // Every source plays from the first step on. A script that wants a stopped source has to let
    // it run out or stop it.
    s->Play();
    sources.push_back(s);
  }
  std::vector<std::vector<float>> outputs;
  std::vector<States> states;
  for (const Step& st : script.steps) {
    AudioSource* s = sources[static_cast<size_t>(st.source)];
    switch (st.act) {
      case Act::None: break;
      case Act::Play: s->Play(); break;
      case Act::Stop: s->Stop(); break;
      case Act::Pause: s->Pause(); break;
      case Act::UnPause: s->UnPause(); break;
      case Act::Hide: s->gameObject->SetActive(false); break;
      case Act::Show: s->gameObject->SetActive(true); break;
      case Act::Disable: s->enabled = false; break;
      case Act::Enable: s->enabled = true; break;
      // This multiplies the present volume, so repeating the act halves it again.
      case Act::Quieter: s->volume *= 0.5f; break;
      case Act::MasterHalf: E().mixer.masterVolume = 0.5f; break;
    }
    std::vector<float> out(static_cast<size_t>(st.frames) * 2, 9.f);
    if (mix) {
      E().mixer.Mix(out.data(), st.frames);
    } else {
      // The preview has to come first: it renders from where the sources stand, and the advance
      // then moves them past those frames. The other way round each output would be one step late.
      E().mixer.Preview(out.data(), st.frames);
      E().mixer.Advance(st.frames);
    }
    outputs.push_back(std::move(out));
    States now;
    for (AudioSource* p : sources) now.emplace_back(p->Cursor(), p->IsPlaying());
    states.push_back(std::move(now));
  }
  E().Reset();
  return {outputs, states};
}

TEST_F(AudioTest, PreviewThenAdvanceIsMixFrameForFrameAndStateForState) {
  const std::vector<float> three{0.1f, 0.2f, 0.3f}, five{0.5f, -0.25f, 0.75f, 0.125f, -0.5f};
  // The block lengths fall before, on and after the clip ends. Five values taken as 3 and 2 end
  // exactly with a block, taken as 4 and 4 inside one, while 4800 frames go far past the end at
  // once. The last script sums 0.9 and 0.9, so Preview has to clamp as Mix does.
  const Script scripts[] = {
      {"a loop wrapping inside blocks and at their ends", {{three, true}}, {{7}, {2}, {3}, {1}, {5}, {100000}, {4}}},
      {"a one-shot ending exactly at a block's end", {{five, false}}, {{3}, {2}, {3}}},
      {"a one-shot ending inside a block", {{five, false}}, {{4}, {4}, {1}}},
      {"a one-shot far shorter than the block", {{five, false}}, {{4800}}},
      {"a one-shot played again halfway", {{five, false}}, {{3}, {2, 0, Act::Play}, {2}, {9}}},
      {"paused and resumed", {{five, false}, {three, true}}, {{2}, {3, 0, Act::Pause}, {3}, {4, 0, Act::UnPause}, {4}}},
      {"pause on a stopped source", {{five, false}}, {{6}, {2, 0, Act::Pause}, {2, 0, Act::UnPause}}},
      {"an object hidden and shown", {{three, true}, {five, false}}, {{1}, {5, 0, Act::Hide}, {5, 0, Act::Show}, {5, 1, Act::Hide}, {2, 1, Act::Show}}},
      {"a disabled player", {{three, true}}, {{2}, {4, 0, Act::Disable}, {4, 0, Act::Enable}}},
      {"volumes changing", {{five, false}, {three, true}}, {{2}, {2, 1, Act::Quieter}, {2, 0, Act::MasterHalf}, {3}}},
      {"an empty clip stops", {{{}, true}, {three, false}}, {{2}, {2, 0, Act::Play}, {1}}},
      {"stopped mid-way", {{three, true}}, {{4}, {4, 0, Act::Stop}, {4, 0, Act::Play}}},
      {"sums past full scale", {{{0.9f, 0.9f, -0.9f}, true}, {{0.9f, -0.9f, -0.9f}, true}}, {{5}, {7}}},
  };
  for (const Script& script : scripts) {
    SCOPED_TRACE(script.name);
    const auto [mixed, mixStates] = RunScript(script, true);
    const auto [previewed, advanceStates] = RunScript(script, false);
    ASSERT_EQ(mixed.size(), previewed.size());
    for (size_t k = 0; k < mixed.size(); ++k) {
      // The outputs are compared exactly, without the usual tolerance, because both ways must do
      // the same arithmetic and not merely come close.
      EXPECT_EQ(previewed[k], mixed[k]) << "output of step " << k;
      // Equal sound in this step is not enough: a cursor or a playing flag that differs would only
      // be heard in a later one.
      EXPECT_EQ(advanceStates[k], mixStates[k]) << "sources after step " << k;
    }
  }
}

TEST_F(AudioTest, PreviewChangesNothing) {
  AudioSource* once = Source(Clip("once", {0.5f, 0.25f}));
  AudioSource* loop = Source(Clip("loop", {0.1f, 0.2f, 0.3f}), 1, true);
  once->Play();
  loop->Play();
  // Twenty values are ten stereo frames, enough to run past the end of the one-shot and to wrap
  // the loop several times.
  std::vector<float> first(20), again(20);
  E().mixer.Preview(first.data(), 10);
  E().mixer.Preview(again.data(), 10);
  EXPECT_EQ(first, again);
  EXPECT_EQ(once->Cursor(), 0u);
  EXPECT_TRUE(once->IsPlaying()) << "a one-shot that the preview ran past still plays";
  EXPECT_EQ(loop->Cursor(), 0u);
  // Both sources start from their first values: 0.5 + 0.1, 0.25 + 0.2, then the loop alone with
  // 0.3 and 0.1.
  ExpectFrames(Left(4), {0.6f, 0.45f, 0.3f, 0.1f}, "the mix after previews");
}

TEST_F(AudioTest, AdvanceCanLeaveSourcesStartedSinceTheLastMoveAtTheirStart) {
  AudioSource* old = Source(Clip("old", std::vector<float>(100, 0.1f)), 1, true);
  old->Play();
  // The second argument holds back sources started since the last move. This call leaves old at 0
  // but is itself a move, so the same call again takes it to 10.
  E().mixer.Advance(10, true);
  EXPECT_EQ(old->Cursor(), 0u) << "started since the last move";
  E().mixer.Advance(10, true);
  EXPECT_EQ(old->Cursor(), 10u);
  AudioSource* fresh = Source(Clip("fresh", std::vector<float>(100, 0.1f)));
  fresh->Play();
  // old has been through a move before and goes from 10 to 40, while fresh was started after the
  // last one and waits.
  E().mixer.Advance(30, true);
  EXPECT_EQ(old->Cursor(), 40u);
  EXPECT_EQ(fresh->Cursor(), 0u);
  E().mixer.Advance(0, true);
  E().mixer.Advance(5, true);
  EXPECT_EQ(fresh->Cursor(), 5u) << "a move of no frames still counts as the last move";
  // Playing again puts the cursor at 0 and makes the source new once more; the plain Advance moves
  // it by 7 all the same.
  fresh->Play();
  E().mixer.Advance(7);
  EXPECT_EQ(fresh->Cursor(), 7u) << "without holdNew every source moves";
  std::vector<float> out(2);
  fresh->Play();
  E().mixer.Mix(out.data(), 1);
  // The one-frame mix took the cursor to 1 and ended the source's time as a new one, so the held
  // advance adds its 3.
  E().mixer.Advance(3, true);
  EXPECT_EQ(fresh->Cursor(), 4u) << "a mix is a move too";
}

TEST_F(AudioTest, ClipsStoreTheNearest16BitStep) {
  // A sample is the value times 32768, rounded and kept within -32768..32767. So 0.1 gives 3276.8
  // and is stored as 3277, 1.4e-5 gives 0.46 and becomes 0, 1.6e-5 gives 0.52 and becomes 1, and 1
  // itself is held at 32767. NaN becomes 0.
  struct Case {
    float value;
    int16_t sample;
  } cases[] = {{0.f, 0}, {0.5f, 16384}, {-0.5f, -16384}, {-1.f, -32768}, {1.f, 32767}, {2.f, 32767},
               {-3.f, -32768}, {0.1f, 3277}, {-0.1f, -3277}, {1.4e-5f, 0}, {1.6e-5f, 1}, {NAN, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(AudioClip::ToSample(c.value), c.sample) << c.value;
  }
  // Every step, every half between two steps and the floats either side of each: the step is
  // the one std::lround gives.
  auto reference = [](float v) {
    // Clamping before rounding keeps the result within what int16_t can hold. std::lround takes
    // halves away from zero, so 0.5 goes to 1 and -0.5 to -1. NaN is checked only in the table
    // above, since std::lround gives no defined result for it.
    return static_cast<int16_t>(std::lround(std::clamp(v * 32768.f, -32768.f, 32767.f)));
  };
  size_t checked = 0;
  // The range runs two steps past either end of int16_t, so the clamping is covered as well as the
  // rounding.
  for (int n = -32770; n <= 32770; ++n)
    for (float at : {static_cast<float>(n), n + 0.5f, n - 0.5f}) {
      // Dividing by a power of two is exact here, so v lies precisely on the step or the half, and
      // its two neighbours fall just to either side.
      const float v = at / 32768.f;
      for (float x : {v, std::nextafter(v, 2.f), std::nextafter(v, -2.f)}) {
        ASSERT_EQ(AudioClip::ToSample(x), reference(x)) << x;
        ++checked;
      }
    }
  // 65541 steps, three points around each and three floats at each point make 589869 checks; the
  // bound guards against loops that quietly cover less.
  EXPECT_GT(checked, 500000u);
  for (float x : {INFINITY, -INFINITY, 1e30f, -1e30f, 1e-40f, -0.f})
    EXPECT_EQ(AudioClip::ToSample(x), reference(x)) << x;
  AudioClip clip;
  clip.SetFloats({0.25f, -0.75f, 0.1f, 1.f});
  ASSERT_EQ(clip.samples.size(), 4u);
  EXPECT_EQ(clip.Frames(), 2u);
  // 0.25 and -0.75 are whole steps and come back unchanged, while 0.1 and 1 come back as the step
  // they were stored at.
  EXPECT_EQ(clip.Floats(), (std::vector<float>{0.25f, -0.75f, 3277.f / 32768.f, 32767.f / 32768.f}));
  EXPECT_FLOAT_EQ(clip.Sample(1), -0.75f);
}

// The third argument of Preview is a number of frames to pass over before rendering. Skipping 10
// frames of a three-frame loop starts at its second value, 10 being three rounds and one frame.
TEST_F(AudioTest, APreviewThatSkipsFramesIsTheTailOfALongerOne) {
  struct Case {
    const char* what;
    std::vector<float> values;
    bool loop;
    int skip, frames;
  } cases[] = {{"a loop skipped past several wraps", {0.1f, 0.2f, 0.3f}, true, 10, 5},
               {"a loop skipped to its end exactly", {0.1f, 0.2f, 0.3f}, true, 3, 4},
               {"a one-shot skipped to its middle", {0.5f, 0.25f, 0.125f, 0.75f}, false, 2, 4},
               {"a one-shot skipped past its end", {0.5f, 0.25f}, false, 2, 3},
               {"no skip", {0.5f, 0.25f}, false, 0, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    E().Reset();
    AudioSource* s = Source(Clip("s", c.values), 0.5f, c.loop);
    // A steady second source keeps the tail from being all silence, so a one-shot skipped past its
    // end must drop out without taking the other source with it.
    Source(Clip("steady", {0.0625f}), 1, true)->Play();
    s->Play();
    std::vector<float> whole(static_cast<size_t>(c.skip + c.frames) * 2), tail(static_cast<size_t>(c.frames) * 2);
    E().mixer.Preview(whole.data(), c.skip + c.frames);
    E().mixer.Preview(tail.data(), c.frames, c.skip);
    // The offset is doubled because each frame is two values. Neither preview moves the cursor, so
    // both count their frames from the same place.
    EXPECT_EQ(tail, std::vector<float>(whole.begin() + 2 * c.skip, whole.end()));
    EXPECT_EQ(s->Cursor(), 0u);
  }
}

TEST_F(AudioTest, TheDigestChangesWithWhatIsHeardButNotWithTime) {
  AudioSource* a = Source(Clip("a", {0.1f, 0.2f, 0.3f}), 1, true);
  AudioSource* b = Source(Clip("b", {0.1f, 0.2f, 0.3f, 0.4f, 0.5f}));
  a->Play();
  b->Play();
  const uint64_t start = E().mixer.Digest();
  // Two frames leave b, which has five, still playing. Its end would change what is heard and is
  // not time alone.
  E().mixer.Advance(2);
  EXPECT_EQ(E().mixer.Digest(), start) << "time alone";
  // The cases run in order on the same two sources. The undo puts back what a later case needs, as
  // b must be playing again before it is restarted and then stopped; changes without an undo
  // simply stay.
  struct Case {
    const char* what;
    std::function<void()> change, undo;
  } cases[] = {
      {"a volume", [&] { b->volume = 0.5f; }, [&] { b->volume = 1; }},
      {"the master volume", [&] { E().mixer.masterVolume = 0.25f; }, [&] { E().mixer.masterVolume = 1; }},
      {"a pause", [&] { b->Pause(); }, [&] { b->UnPause(); }},
      {"a hidden object", [&] { a->gameObject->SetActive(false); }, [&] { a->gameObject->SetActive(true); }},
      {"a disabled player", [&] { a->enabled = false; }, [&] { a->enabled = true; }},
      {"another clip", [&] { a->clip = Clip("a2", {0.1f}); }, [] {}},
      {"a loop flag", [&] { a->loop = false; }, [&] { a->loop = true; }},
      {"a restart", [&] { b->Play(); }, [] {}},
      {"a stop", [&] { b->Stop(); }, [] {}},
      {"a new source", [&] { Source(Clip("c", {0.1f}))->Play(); }, [] {}},
  };
  for (const Case& c : cases) {
    // The digest is read anew for each case, so a lasting change from an earlier one becomes part
    // of the starting point and cannot pass for this case's own.
    const uint64_t before = E().mixer.Digest();
    c.change();
    EXPECT_NE(E().mixer.Digest(), before) << c.what;
    c.undo();
  }
}
