// The look-ahead ring a live device reads, and the feed that keeps the mixer in step with it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/audio.h"
#include "engine/audio_ring.h"
#include "engine/engine.h"

namespace {

using eng::AudioClip;
using eng::AudioFeed;
using eng::AudioRing;
using eng::AudioSource;
using eng::E;

// n stereo frames whose left sample is base + k and right sample -(base + k).
std::vector<float> Frames(float base, int n) {
  std::vector<float> v;
  for (int k = 0; k < n; ++k) {
    v.push_back(base + static_cast<float>(k));
    v.push_back(-(base + static_cast<float>(k)));
  }
  return v;
}

std::vector<float> Left(const std::vector<float>& stereo) {
  std::vector<float> l;
  for (size_t k = 0; k < stereo.size(); k += 2) l.push_back(stereo[k]);
  return l;
}

std::vector<float> Take(AudioRing& ring, int n) {
  std::vector<float> out(static_cast<size_t>(n) * 2, 42.f);
  ring.Read(out.data(), n);
  return out;
}

TEST(AudioRing, PlaysWhatWasWrittenThenSilence) {
  AudioRing ring(64);
  const std::vector<float> a = Frames(1, 10);
  EXPECT_EQ(ring.Write(0, a.data(), 10), 10);
  EXPECT_EQ(ring.End(), 10);
  const std::vector<float> got = Take(ring, 14);
  EXPECT_EQ(std::vector<float>(got.begin(), got.begin() + 20), a);
  EXPECT_EQ(std::vector<float>(got.begin() + 20, got.end()), std::vector<float>(8, 0.f));
  EXPECT_EQ(ring.Played(), 14);
  EXPECT_EQ(ring.Underruns(), 4);
  EXPECT_EQ(ring.End(), 14) << "nothing is queued";
}

TEST(AudioRing, WritingAgainReplacesOnlyWhatIsNotPlayed) {
  struct Case {
    const char* what;
    int64_t at;       // where the second write starts
    int frames;       // and its length
    std::vector<float> heard;  // left samples of frames 4..11 after 4 were played
    int stored;
  } cases[] = {
      {"from the device's position", 4, 4, {100, 101, 102, 103, 0, 0, 0, 0}, 4},
      {"over frames already played", 2, 6, {102, 103, 104, 105, 0, 0, 0, 0}, 4},
      {"entirely in the past", 0, 3, {0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {"later, leaving a silent gap", 7, 3, {5, 6, 7, 100, 101, 102, 0, 0}, 3},
      {"past the old end", 14, 2, {5, 6, 7, 8, 9, 10, 11, 12}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AudioRing ring(64);
    const std::vector<float> first = Frames(1, 12), second = Frames(100, c.frames);
    ring.Write(0, first.data(), 12);
    Take(ring, 4);
    EXPECT_EQ(ring.Write(c.at, second.data(), c.frames), c.stored);
    EXPECT_EQ(Left(Take(ring, 8)), c.heard);
  }
}

TEST(AudioRing, AGapIsSilentEvenWhereTheRingHeldOlderFrames) {
  AudioRing ring(8);
  const std::vector<float> ones(16, 1.f), twos(4, 2.f);
  ring.Write(0, ones.data(), 8);
  Take(ring, 8);
  ring.Write(12, twos.data(), 2);
  EXPECT_EQ(Left(Take(ring, 6)), (std::vector<float>{0, 0, 0, 0, 2, 2}));
  EXPECT_EQ(ring.Underruns(), 0) << "a written gap is not an underrun";
}

TEST(AudioRing, HoldsNoMoreThanItsRoomAndClearDropsTheRest) {
  AudioRing ring(16);
  const std::vector<float> a = Frames(1, 40);
  EXPECT_EQ(ring.Write(0, a.data(), 40), 16);
  EXPECT_EQ(ring.End(), 16);
  EXPECT_EQ(Left(Take(ring, 3)), (std::vector<float>{1, 2, 3}));
  ring.Clear();
  EXPECT_EQ(ring.End(), ring.Played());
  EXPECT_EQ(Left(Take(ring, 2)), (std::vector<float>{0, 0}));
  // Frames numbered beyond the room ahead of the device are left out too.
  EXPECT_EQ(ring.Write(ring.Played() + 10, a.data(), 10), 6);
}

// A device that takes blocks from a ring, fed by an AudioFeed on E().mixer.
class AudioFeedTest : public ::testing::Test {
 protected:
  void SetUp() override { E().Reset(); }
  void TearDown() override { E().Reset(); }

  static AudioSource* Source(std::vector<float> stereo, bool loop) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "c";
    clip->SetFloats(stereo);
    auto* s = eng::CreateObject("speaker")->AddComponent<AudioSource>();
    s->clip = clip;
    s->loop = loop;
    return s;
  }
  void Feed() {
    feed.Feed(E().mixer, ring.Played());
    ring.Write(feed.At(), feed.Samples().data(), feed.Frames());
  }
  std::vector<float> Device(int blocks) {
    std::vector<float> heard;
    for (int b = 0; b < blocks; ++b) {
      const std::vector<float> got = Take(ring, kBlock);
      heard.insert(heard.end(), got.begin(), got.end());
    }
    return heard;
  }

  static constexpr int kBlock = 256;
  AudioRing ring{2048};
  AudioFeed feed{1200};
};

// Stereo values of a quiet tune: no two neighbours alike, all exact 16-bit steps.
std::vector<float> Tune(int frames) {
  std::vector<float> v;
  for (int k = 0; k < frames; ++k) {
    v.push_back(static_cast<float>((k * 37) % 200 - 100) / 1024.f);
    v.push_back(static_cast<float>((k * 11) % 150 - 75) / 1024.f);
  }
  return v;
}

TEST_F(AudioFeedTest, TheDeviceHearsOneUnbrokenMixHoweverTheFeedsFall) {
  const std::vector<float> tune = Tune(1000);
  // The device takes 1, 2 or 3 blocks between feeds (never more than the look-ahead holds).
  const int gaps[] = {1, 3, 2, 2, 1, 1, 3, 2, 3, 1, 2, 1, 3, 3, 1, 2};
  std::vector<float> heard;
  AudioSource* s = Source(tune, true);
  s->Play();
  int blocks = 0;
  for (int gap : gaps) {
    Feed();
    const std::vector<float> got = Device(gap);
    heard.insert(heard.end(), got.begin(), got.end());
    blocks += gap;
  }
  EXPECT_EQ(ring.Underruns(), 0);
  // The same tune mixed straight through, as the headless back end does.
  E().Reset();
  Source(tune, true)->Play();
  std::vector<float> want(static_cast<size_t>(blocks * kBlock) * 2);
  E().mixer.Mix(want.data(), blocks * kBlock);
  EXPECT_EQ(heard, want);
}

TEST_F(AudioFeedTest, ASoundStartedNowBeginsAtTheDevicesNextFrame) {
  AudioSource* music = Source(Tune(500), true);
  music->Play();
  Feed();
  Device(3);
  // A one-shot starts; the device has 1200 - 768 frames of the old mix still ahead of it.
  std::vector<float> tap(200, 0.f);
  for (int k = 0; k < 100; ++k) tap[static_cast<size_t>(2 * k)] = tap[static_cast<size_t>(2 * k + 1)] = 0.25f;
  AudioSource* one = Source(tap, false);
  one->Play();
  Feed();
  EXPECT_EQ(one->Cursor(), 0u) << "the one-shot was not moved on by what the device played before it began";
  EXPECT_EQ(music->Cursor(), static_cast<size_t>(3 * kBlock) % 500);
  const std::vector<float> heard = Device(1);
  // Music and the one-shot together from the first frame the device takes.
  E().Reset();
  AudioSource* m2 = Source(Tune(500), true);
  m2->Play();
  std::vector<float> skip(3 * kBlock * 2);
  E().mixer.Mix(skip.data(), 3 * kBlock);
  Source(tap, false)->Play();
  std::vector<float> want(kBlock * 2);
  E().mixer.Mix(want.data(), kBlock);
  EXPECT_EQ(heard, want);
}

TEST_F(AudioFeedTest, AStopIsHeardAtTheDevicesNextFrameAndSilenceFollowsTheClock) {
  AudioSource* music = Source(Tune(300), true);
  music->Play();
  Feed();
  Device(2);
  music->Stop();
  Feed();
  EXPECT_EQ(Device(2), std::vector<float>(2 * kBlock * 2, 0.f));
  // Played again and then left unfed for longer than the look-ahead: the device hears the
  // look-ahead, then silence, and the next feed moves the sources on by all it played.
  music->Play();
  Feed();
  const int64_t from = ring.Played();
  Device(6);
  EXPECT_EQ(ring.Underruns(), 6 * kBlock - 1200);
  Feed();
  EXPECT_EQ(music->Cursor(), static_cast<size_t>((ring.Played() - from - 1) % 300 + 1));
}

TEST_F(AudioFeedTest, WhileOnlyTimeChangesOnlyTheNewEndIsWrittenAndAChangeRewritesTheRest) {
  AudioSource* music = Source(Tune(700), true);
  music->Play();
  Feed();
  EXPECT_EQ(feed.At(), 0);
  EXPECT_EQ(feed.Frames(), 1200);
  Device(2);
  Feed();
  EXPECT_EQ(feed.At(), 1200) << "what was written stands";
  EXPECT_EQ(feed.Frames(), 2 * kBlock);
  // Quieter from the device's next frame on, without waiting behind what was written.
  music->volume = 0.5f;
  Feed();
  EXPECT_EQ(feed.At(), 2 * kBlock);
  EXPECT_EQ(feed.Frames(), 1200);
  const std::vector<float> heard = Device(1);
  E().Reset();
  AudioSource* m2 = Source(Tune(700), true);
  m2->Play();
  m2->volume = 0.5f;
  std::vector<float> want(3 * kBlock * 2);
  E().mixer.Mix(want.data(), 3 * kBlock);
  EXPECT_EQ(heard, std::vector<float>(want.begin() + 2 * kBlock * 2, want.end()));
}

TEST_F(AudioFeedTest, WithALowMarkTheEndIsWrittenOnlyOnceLittleIsLeft) {
  AudioFeed batched(1200, 700);
  AudioSource* music = Source(Tune(700), true);
  music->Play();
  const auto feed = [&] {
    batched.Feed(E().mixer, ring.Played());
    ring.Write(batched.At(), batched.Samples().data(), batched.Frames());
    return batched.Frames();
  };
  EXPECT_EQ(feed(), 1200);
  std::vector<float> heard = Device(1);
  EXPECT_EQ(feed(), 0) << "944 frames left: nothing to write";
  for (const int blocks : {1, 1, 1}) {
    const std::vector<float> got = Device(blocks);
    heard.insert(heard.end(), got.begin(), got.end());
    const int64_t left = ring.End() - ring.Played();
    EXPECT_EQ(feed(), left < 700 ? 1200 - left : 0) << left << " frames left";
  }
  // A change still rewrites at once.
  music->volume = 0.25f;
  EXPECT_EQ(feed(), 1200);
  const std::vector<float> got = Device(2);
  heard.insert(heard.end(), got.begin(), got.end());
  EXPECT_EQ(ring.Underruns(), 0);
  E().Reset();
  AudioSource* m2 = Source(Tune(700), true);
  m2->Play();
  std::vector<float> want(4 * kBlock * 2), rest(2 * kBlock * 2);
  E().mixer.Mix(want.data(), 4 * kBlock);
  m2->volume = 0.25f;
  E().mixer.Mix(rest.data(), 2 * kBlock);
  want.insert(want.end(), rest.begin(), rest.end());
  EXPECT_EQ(heard, want);
}

TEST_F(AudioFeedTest, AfterAnUnderrunOrARestartTheWholeLookAheadIsWritten) {
  AudioSource* music = Source(Tune(700), true);
  music->Play();
  Feed();
  Device(6);  // past everything written
  Feed();
  EXPECT_EQ(feed.At(), 6 * kBlock);
  EXPECT_EQ(feed.Frames(), 1200);
  feed.Restart();
  Feed();
  EXPECT_EQ(feed.At(), 6 * kBlock);
  EXPECT_EQ(feed.Frames(), 1200);
}

TEST_F(AudioFeedTest, AfterARestartTheDevicesPositionIsTakenAsItIs) {
  AudioSource* once = Source(Tune(100), false);
  once->Play();
  Feed();
  Device(4);  // well past the one-shot's end
  feed.Restart();
  Feed();
  EXPECT_TRUE(once->IsPlaying()) << "the frames before the restart are not the mixer's";
  EXPECT_EQ(once->Cursor(), 0u);
}

}  // namespace
