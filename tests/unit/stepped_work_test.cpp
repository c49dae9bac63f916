// The start-up work made a little a step, as the browser runs it: each larger picture made a
// band of rows a step has the bytes of one drawn in one pass (whether its steps run to the end or
// it is asked for half way and finished), the tunes made a note a step have the samples of one
// pass, and a clip asked for before the steps have made it is missing (an effect) or stood in
// for (a tune, which then starts from its beginning).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "board/data.h"
#include "content/art.h"
#include "content/guide_objects.h"
#include "content/hud_art.h"
#include "content/hud_layout.h"
#include "content/leaderboard_objects.h"
#include "content/paint.h"
#include "content/preload.h"
#include "content/sounds.h"
#include "engine/engine.h"
#include "screens/game_over.h"
#include "services/sound.h"
#include "services/sound_manager.h"

namespace {

namespace paint = content::paint;
namespace hud = content::hud_art;

// Row art of h rows whose every row takes a while (a tenth of a band's time) and is counted.
std::vector<int>* g_drawn = nullptr;
paint::RowArt SlowArt(int w, int h) {
  return {w, h, "slow", [](eng::Texture& t, const paint::RowArt&, int y0, int y1) {
            std::vector<int>* drawn = g_drawn;
            for (int y = std::max(0, y0); y < std::min(t.height, y1); ++y) {
              const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(paint::kBandMs / 10);
              while (std::chrono::steady_clock::now() < until) {
              }
              if (drawn) ++(*drawn)[static_cast<size_t>(y)];
              for (int x = 0; x < t.width; ++x) paint::Set(t, x, y, {x / 255.f, y / 255.f, 0.5f}, 1.f);
            }
          }};
}

// A band a step: a step stops once its time is up (so a picture takes several), each row is drawn
// once, whether the steps run to the end or the picture is asked for half way; then it is handed
// out as made, and a step after that does nothing.
TEST(SteppedWorkTest, BandedPicturesDrawEachRowOnceAndGiveTheBytesOfOnePass) {
  for (int askAfter : {-1, 0, 3}) {
    SCOPED_TRACE(testing::Message() << "asked after " << askAfter << " steps");
    const std::string key = "stepped test " + std::to_string(askAfter);
    std::vector<int> drawn(60, 0);
    g_drawn = nullptr;
    const eng::TexturePtr whole = SlowArt(7, 60).Draw();
    g_drawn = &drawn;
    const paint::BandedPicture art{key, false, SlowArt(7, 60)};
    int steps = 0;
    float last = 0;
    if (askAfter < 0) {
      for (float share; (share = paint::BandedStep(art)) < 1; last = share) {
        EXPECT_GT(share, last) << "each step does more";
        ASSERT_LT(++steps, 1000);
      }
      EXPECT_GE(steps, 2) << "a step stops once its time is up";
    } else {
      for (int k = 0; k < askAfter; ++k) EXPECT_LT(paint::BandedStep(art), 1.f);
    }
    const eng::TexturePtr made = paint::Banded(art);
    EXPECT_EQ(made->name, whole->name);
    EXPECT_TRUE(made->rgba == whole->rgba);
    EXPECT_EQ(drawn, std::vector<int>(60, 1)) << "every row drawn once";
    EXPECT_FLOAT_EQ(paint::BandedStep(art), 1.f);
    EXPECT_EQ(paint::Banded(art), made) << "handed out again, not drawn again";
    EXPECT_EQ(drawn, std::vector<int>(60, 1));
    g_drawn = nullptr;
  }
}

// Every larger picture of the start-up work made in steps is its row art drawn in one pass, to the
// byte; sizes (and holes) no scene uses, so that each is made here, by steps or asked half way.
TEST(SteppedWorkTest, EveryPictureMadeInStepsIsTheOneDrawnInOnePass) {
  using hud::Face;
  using hud::Icon;
  struct Case {
    const char* what;
    std::function<float()> step;
    std::function<eng::TexturePtr()> whole;
    std::function<paint::RowArt()> art;
    int stepsBeforeAsked;  // -1: every step runs
  };
  const std::vector<Case> cases = {
      {"teal rank button", [] { return paint::BandedStep(hud::ButtonPicture(Icon::Rank, Face::Teal, 211)); }, [] { return hud::Button(Icon::Rank, Face::Teal, 211); },
       [] { return hud::ButtonArt(Icon::Rank, Face::Teal, 211); }, -1},
      {"honey gear button", [] { return paint::BandedStep(hud::ButtonPicture(Icon::Gear, Face::Honey, 173)); }, [] { return hud::Button(Icon::Gear, Face::Honey, 173); },
       [] { return hud::ButtonArt(Icon::Gear, Face::Honey, 173); }, 2},
      {"panel frame", [] { return paint::BandedStep(hud::PanelFramePicture(601, 899)); }, [] { return hud::PanelFrame(601, 899); },
       [] { return hud::PanelFrameArt(601, 899); }, -1},
      {"plaque", [] { return paint::BandedStep(hud::PlaquePicture(503, 301)); }, [] { return hud::Plaque(503, 301); }, [] { return hud::PlaqueArt(503, 301); }, 1},
      {"cup", [] { return paint::BandedStep(hud::CupPicture(301)); }, [] { return hud::Cup(301); }, [] { return hud::CupArt(301); }, -1},
      {"corner", [] { return paint::BandedStep(hud::CornerDecoPicture(333)); }, [] { return hud::CornerDeco(333); }, [] { return hud::CornerDecoArt(333); }, 0},
      {"bar", [] { return paint::BandedStep(hud::BarPicture()); }, hud::Bar, hud::BarArt, -1},
      {"glow", [] { return paint::BandedStep(hud::GlowPicture(301)); }, [] { return hud::Glow(301); }, [] { return hud::GlowArt(301); }, -1},
      {"spark", [] { return paint::BandedStep(hud::SparkPicture(203)); }, [] { return hud::Spark(203); }, [] { return hud::SparkArt(203); }, 2},
      {"row strip", [] { return content::RowStripStep(601, 97, true); }, [] { return content::RowStrip(601, 97, true); },
       [] { return content::RowStripArt(601, 97, true); }, -1},
      {"panel", [] { return content::art::PanelStep(777, 301, 0x204060, 0.7f, "test-panel"); },
       [] { return content::art::Panel(777, 301, 0x204060, 0.7f, "test-panel"); },
       [] { return content::art::PanelArt(777, 301, 0x204060, 0.7f, "test-panel"); }, 2},
      {"recess", [] { return content::RecessStep(611, 571); }, [] { return content::Recess(611, 571); },
       [] { return content::RecessArt(611, 571); }, -1},
      {"overlay", [] { return content::art::GuideOverlayStep(0.7f, -0.9f); }, [] { return content::art::GuideOverlay(0.7f, -0.9f); },
       [] { return content::art::GuideOverlayArt(0.7f, -0.9f); }, 3},
      {"star", content::art::StarStep, content::art::Star, content::art::StarArt, -1},
      {"rotate marker", content::art::RotateMarkerStep, content::art::RotateMarker, content::art::RotateMarkerArt, -1},
      {"rotate well", content::art::RotateWellStep, content::art::RotateWell, content::art::RotateWellArt, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const eng::TexturePtr drawn = c.art().Draw();
    if (c.stepsBeforeAsked < 0) {
      int steps = 0;
      for (float last = 0, share; (share = c.step()) < 1; last = share) {
        EXPECT_GT(share, last) << "each step does more";
        ASSERT_LT(++steps, 100000);
      }
    } else {
      for (int k = 0; k < c.stepsBeforeAsked; ++k) c.step();
    }
    const eng::TexturePtr made = c.whole();
    ASSERT_EQ(made->width, drawn->width);
    ASSERT_EQ(made->height, drawn->height);
    EXPECT_EQ(made->name, drawn->name);
    EXPECT_TRUE(made->rgba == drawn->rgba);
    EXPECT_TRUE(std::any_of(made->rgba.begin(), made->rgba.end(), [](uint8_t v) { return v != 0; })) << "not an empty picture";
    EXPECT_FLOAT_EQ(c.step(), 1.f);
    EXPECT_EQ(c.whole(), made) << "handed out again, not drawn again";
  }
}

// The overlay keeps the last one asked for: another hole is drawn anew, and a half drawn one for
// another hole is not what is handed out.
TEST(SteppedWorkTest, AnOverlayForAnotherHoleIsDrawnForThatHole) {
  EXPECT_LT(content::art::GuideOverlayStep(-1.1f, -0.3f), 1.f);
  const eng::TexturePtr other = content::art::GuideOverlay(1.3f, -0.6f);
  EXPECT_TRUE(other->rgba == content::art::GuideOverlayArt(1.3f, -0.6f).Draw()->rgba);
  const eng::TexturePtr first = content::art::GuideOverlay(-1.1f, -0.3f);
  EXPECT_TRUE(first->rgba == content::art::GuideOverlayArt(-1.1f, -0.3f).Draw()->rgba);
  EXPECT_FALSE(first->rgba == other->rgba);
}

// The sheen frames made one a step are the ones drawn whole, frame for frame.
TEST(SteppedWorkTest, SheenFramesMadeInStepsAreTheFramesDrawnWhole) {
  int steps = 0;
  for (float share; (share = content::SheenFramesStep()) < 1;) ASSERT_LT(++steps, 100);
  const std::vector<eng::TexturePtr>& frames = content::SheenFrames();
  ASSERT_EQ(frames.size(), 14u);
  EXPECT_FLOAT_EQ(content::SheenFramesStep(), 1.f);
  for (size_t k = 0; k < frames.size(); ++k) {
    SCOPED_TRACE(k);
    const float f = static_cast<float>(k) / 13.f;
    const eng::Vec2 at = GameOver::FLASH_START + (GameOver::FLASH_END - GameOver::FLASH_START) * f;
    EXPECT_TRUE(frames[k]->rgba == hud::CupSheen(128, {at.x / 130.f, at.y / 130.f}, 60.f / 130.f)->rgba);
  }
  EXPECT_TRUE(std::any_of(frames.begin(), frames.end(), [&](const eng::TexturePtr& t) { return t->rgba != frames.front()->rgba; }))
      << "the light moves";
}

// Every clip made in steps (a note, a stretch of a long note or of frames a step) has the samples
// of the one made whole, and the clips take many steps.
TEST(SteppedWorkTest, ClipsMadeInStepsHaveTheSamplesOfTheClipsMadeWhole) {
  int steps = 0;
  const std::vector<eng::ClipPtr> stepped = content::MakeClipsInSteps(&steps);
  std::vector<eng::ClipPtr> whole = {content::MusicBackground(), content::MusicSave()};
  for (const eng::ClipPtr& c : content::SoundClips()) whole.push_back(c);
  ASSERT_EQ(stepped.size(), whole.size());
  for (size_t k = 0; k < whole.size(); ++k) {
    SCOPED_TRACE(whole[k]->name);
    ASSERT_TRUE(stepped[k]);
    EXPECT_EQ(stepped[k]->name, whole[k]->name);
    EXPECT_TRUE(stepped[k]->samples == whole[k]->samples);
    EXPECT_NE(stepped[k], whole[k]) << "made anew";
  }
  EXPECT_GT(steps, 1000);
}

// Made in steps, before its clips are: the sound objects wait for nothing. An effect played
// before its clip is made is not heard (the folder serves only the clips made so far); the music
// players hold a silent stand-in named as their tune, which plays as the tune would be told to;
// once the tune is made it takes the stand-in's place and, where it was playing, starts from its
// first frame. Run in a process of its own: the clips are made once per process.
TEST(SteppedSoundsDeathTest, AClipAskedForBeforeItIsMadeIsMissingOrStoodInForUntilItIs) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        int failed = 0;
        auto check = [&failed](bool ok, const char* what) {
          if (!ok) {
            std::fprintf(stderr, "failed: %s\n", what);
            ++failed;
          }
        };
        eng::E().Reset();
        Data::ResetAll();
        Data::isSound = 1;
        std::vector<std::string> heard;
        eng::E().mixer.onPlay = [&heard](const std::string& n, float) { heard.push_back(n); };
        content::MakeSoundsInSteps();
        content::InstallSoundFolder();
        content::CreateSoundObjects();
        check(SoundResources::loadFolder(SoundResources::kFolder).empty(), "the folder holds no clip yet");
        check(PoolsSound::instance->Clip("btn") == nullptr, "an effect not made is missing");
        SoundManager::PlaySound("btn", 0.6f);
        check(std::find(heard.begin(), heard.end(), "btn") == heard.end(), "an effect not made is not heard");
        eng::AudioSource* bg = MusicManager::instance->audioSourceBG.get();
        eng::AudioSource* save = MusicManager::instance->audioSourceSave.get();
        check(bg->clip && bg->clip->name == "music_background" && bg->clip->Frames() == 1, "a stand-in named as the tune");
        MusicManager::instance->Play(1.f);
        check(MusicManager::instance->IsPlaying(), "the stand-in plays");
        check(heard == std::vector<std::string>{"music_background"}, "the tune's play is told");
        for (int k = 0; k < 3; ++k) eng::E().Step(1.f / 60.f);
        std::vector<float> out(1600);
        eng::E().mixer.Mix(out.data(), 800);
        check(std::all_of(out.begin(), out.end(), [](float v) { return v == 0; }), "the stand-in is silent");
        // The steps make the tunes first, then the effects in order: half way, the first effect
        // is served and the last is not.
        int steps = 0;
        while (!PoolsSound::instance->Clip("dropblock") && steps < 100000) {
          content::MakeSoundsStep();
          ++steps;
        }
        check(bg->clip->Frames() > 1000 && bg->IsPlaying() && bg->Cursor() == 0, "the tune took the stand-in's place from its start");
        check(save->clip->Frames() > 1000 && !save->IsPlaying(), "the offer's tune is there, not playing");
        check(PoolsSound::instance->Clip("star") == nullptr, "the last effect is not made yet");
        while (content::MakeSoundsStep() < 1 && steps < 100000) ++steps;
        check(bg->clip == content::MusicBackground() && save->clip == content::MusicSave(), "the tunes made are the library's");
        check(PoolsSound::instance->Clip("star") == content::SoundClip("star") && content::SoundClip("star"), "every effect is served");
        check(SoundResources::loadFolder(SoundResources::kFolder).size() == content::SoundClips().size(), "the folder holds them all");
        heard.clear();
        SoundManager::PlaySound("btn", 0.6f);
        check(heard == std::vector<std::string>{"btn"}, "an effect made is heard");
        std::exit(failed == 0 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
