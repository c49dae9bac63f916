// Sound effects and music: the clips of "Sounds", the player pool, the sound switch, the two
// tunes and their switching, and the clip table loaded once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "board/data.h"
#include "content/sounds.h"
#include "engine/engine.h"
#include "play/ports.h"
#include "screens/game_play_ui.h"
#include "services/settings_store.h"
#include "services/sound.h"
#include "services/sound_manager.h"
#include "support/sound_calls.h"

namespace {

using eng::E;

// Every effect name the game plays, with the volume its callers use.
const std::vector<std::pair<std::string, float>> kEffects = {
    {"btn", 0.6f},           {"dropblock", 0.8f},  {"move_bad", 0.8f},     {"erase", 0.6f},
    {"sound_good", 0.6f},    {"sound_great", 0.6f}, {"sound_amazing", 0.6f}, {"sound_exilent", 0.6f},
    {"wood_door", 0.7f},     {"over", 0.6f},        {"score", 0.8f},        {"newbest", 0.6f},
    {"boomActive", 1.0f},    {"boomBreak", 1.0f},   {"boomEat", 1.0f},      {"appear", 1.0f},
    {"star", 0.3f},
};

struct Level {
  float peak = 0, rms = 0;
  bool finite = true;
};

Level Measure(const std::vector<float>& s) {
  Level l;
  double sum = 0;
  for (float v : s) {
    if (!std::isfinite(v)) l.finite = false;
    l.peak = std::max(l.peak, std::fabs(v));
    sum += static_cast<double>(v) * v;
  }
  l.rms = s.empty() ? 0.f : static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
  return l;
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    E().Reset();
    Data::ResetAll();
    Data::isSound = 1;
    SoundCalls::Reset();
    E().mixer.onPlay = [this](const std::string& n, float v) { heard.emplace_back(n, v); };
  }
  void TearDown() override {
    E().Reset();
    Data::ResetAll();
    content::InstallSoundFolder();
  }

  // One frame of the game: the step, then the 1/60 s of audio a device takes.
  std::vector<float> Frame() {
    E().Step(1.f / 60.f);
    std::vector<float> out(static_cast<size_t>(eng::Mixer::kRate / 60) * 2);
    E().mixer.Mix(out.data(), eng::Mixer::kRate / 60);
    return out;
  }
  float Seconds(float s) {
    float peak = 0;
    for (int k = 0; k < static_cast<int>(s * 60 + 0.5f); ++k) peak = std::max(peak, Measure(Frame()).peak);
    return peak;
  }
  // The players now under the pool (its template rests inactive and is not one).
  static std::vector<Sound*> Players() {
    std::vector<Sound*> out;
    for (eng::Object* c : PoolsSound::instance->gameObject->Children())
      if (c->ActiveSelf() && !c->Destroyed())
        if (auto* s = c->GetComponent<Sound>()) out.push_back(s);
    return out;
  }
  static MusicManager* Music() { return MusicManager::instance.get(); }

  std::vector<std::pair<std::string, float>> heard;
};

TEST_F(SoundTest, EveryEffectTheGamePlaysIsInTheSoundsFolderAudibleAndUnclipped) {
  content::BuildSound();
  ASSERT_TRUE(PoolsSound::instance);
  std::set<std::string> names;
  for (const auto& [name, volume] : kEffects) {
    SCOPED_TRACE(name);
    names.insert(name);
    auto it = PoolsSound::instance->audioClips.find(name);
    ASSERT_NE(it, PoolsSound::instance->audioClips.end());
    const eng::AudioClip& clip = *it->second;
    EXPECT_EQ(clip.name, name);
    ASSERT_EQ(clip.samples.size() % 2, 0u);  // stereo frames
    EXPECT_GE(clip.Length(), 0.04f);
    EXPECT_LE(clip.Length(), 2.0f);
    const Level l = Measure(clip.Floats());
    EXPECT_TRUE(l.finite);
    EXPECT_GE(l.peak, 0.3f);
    EXPECT_LT(l.peak, 0.8f);  // headroom: played at full volume it never reaches full scale
    EXPECT_GE(l.rms, 0.03f);
    // Starts and ends at rest, so it neither clicks in nor cuts off.
    for (size_t k : {size_t{0}, size_t{1}, clip.samples.size() - 2, clip.samples.size() - 1})
      EXPECT_LT(std::fabs(clip.Sample(k)), 0.01f) << "sample " << k;
    EXPECT_EQ(content::SoundClip(name), it->second);
  }
  EXPECT_EQ(PoolsSound::instance->audioClips.size(), kEffects.size());
  EXPECT_EQ(std::set<std::string>(content::SoundNames().begin(), content::SoundNames().end()), names);
}

TEST_F(SoundTest, TheTwoTunesAreQuietSeamlessLoopsOnLoopingPlayers) {
  content::BuildSound();
  ASSERT_NE(Music(), nullptr);
  ASSERT_TRUE(Music()->audioSourceBG && Music()->audioSourceSave);
  struct Case {
    eng::AudioSource* player;
    eng::ClipPtr clip;
    float seconds;
  } cases[] = {{Music()->audioSourceBG.get(), content::MusicBackground(), 19.2f},
               {Music()->audioSourceSave.get(), content::MusicSave(), 8.0f}};
  for (const Case& c : cases) {
    ASSERT_TRUE(c.clip);
    SCOPED_TRACE(c.clip->name);
    EXPECT_EQ(c.player->clip, c.clip);
    EXPECT_TRUE(c.player->loop);
    EXPECT_NEAR(c.clip->Length(), c.seconds, 0.001f);
    const Level l = Measure(c.clip->Floats());
    EXPECT_TRUE(l.finite);
    EXPECT_GE(l.peak, 0.2f);
    EXPECT_LE(l.peak, 0.5f);  // under the effects
    EXPECT_GE(l.rms, 0.03f);
    // The step across the seam is no bigger than the largest step inside the loop.
    const std::vector<float> s = c.clip->Floats();
    float largest = 0;
    for (size_t k = 2; k < s.size(); ++k) largest = std::max(largest, std::fabs(s[k] - s[k - 2]));
    EXPECT_LE(std::fabs(s[0] - s[s.size() - 2]), largest);
    EXPECT_LE(std::fabs(s[1] - s[s.size() - 1]), largest);
  }
  EXPECT_NE(content::MusicBackground(), content::MusicSave());
}

// The tunes are written in parts side by side; notes ringing across a part's edge and over the
// loop's seam must land in every part exactly as in one pass.
TEST(SoundMusic, EveryPartCountGivesTheSamplesOfOnePass) {
  for (bool save : {false, true}) {
    SCOPED_TRACE(save ? "music_save" : "music_background");
    const eng::ClipPtr whole = content::MakeMusic(save, 1);
    ASSERT_TRUE(whole);
    ASSERT_FALSE(whole->samples.empty());
    for (int parts : {2, 3, 4, 7}) {
      const eng::ClipPtr cut = content::MakeMusic(save, parts);
      ASSERT_TRUE(cut);
      EXPECT_EQ(cut->name, whole->name);
      EXPECT_TRUE(cut->samples == whole->samples) << parts << " parts";
    }
  }
}

TEST_F(SoundTest, AnEffectPlaysOnItsOwnPlayerUnderThePoolWhichGoesWhenTheClipEnds) {
  content::BuildSound();
  SoundManager::PlaySound("dropblock", 0.8f);
  ASSERT_EQ(Players().size(), 1u);
  Sound* player = Players()[0];
  EXPECT_EQ(player->gameObject->name, "Sound");
  ASSERT_NE(player->audioSource, nullptr);
  EXPECT_EQ(player->audioSource->clip, content::SoundClip("dropblock"));
  EXPECT_FLOAT_EQ(player->audioSource->volume, 0.8f);
  EXPECT_FALSE(player->audioSource->loop);
  EXPECT_TRUE(player->audioSource->IsPlaying());
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], std::make_pair(std::string("dropblock"), 0.8f));
  ASSERT_EQ(SoundCalls::All().size(), 1u);

  // Heard at its volume: the first frame's peak is the clip's peak within it times 0.8.
  const std::vector<float> first = Frame();
  float want = 0;
  const std::vector<float> pcm = content::SoundClip("dropblock")->Floats();
  for (size_t k = 0; k < first.size(); ++k) want = std::max(want, std::fabs(pcm[k]) * 0.8f);
  EXPECT_NEAR(Measure(first).peak, want, 1e-6f);

  const eng::ObjRef ref(player->gameObject);
  Seconds(content::SoundClip("dropblock")->Length() + 2.f / 60.f);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(Players().empty());
  EXPECT_EQ(Measure(Frame()).peak, 0.f);
  EXPECT_TRUE(PoolsSound::instance->pooledObjects.empty());  // nothing is put back
}

TEST_F(SoundTest, TwoEffectsInOneFrameEachPlayInFullOnTheirOwnPlayers) {
  content::BuildSound();
  SoundManager::PlaySound("erase", 0.6f);
  SoundManager::PlaySound("btn", 0.6f);
  ASSERT_EQ(Players().size(), 2u);
  EXPECT_NE(Players()[0], Players()[1]);
  // The mix is the sum of both clips at their volume, frame for frame.
  const std::vector<float> a = content::SoundClip("erase")->Floats();
  const std::vector<float> b = content::SoundClip("btn")->Floats();
  const std::vector<float> mix = Frame();
  for (size_t k = 0; k < mix.size(); ++k) {
    const float want = a[k] * 0.6f + (k < b.size() ? b[k] * 0.6f : 0.f);
    ASSERT_NEAR(mix[k], want, 1e-6f) << "sample " << k;
  }
  // The click ends first; the sparkle plays on to its own end.
  Seconds(0.1f);
  ASSERT_EQ(Players().size(), 1u);
  EXPECT_EQ(Players()[0]->audioSource->clip, content::SoundClip("erase"));
  EXPECT_GT(Seconds(0.2f), 0.f);
  Seconds(0.3f);
  EXPECT_TRUE(Players().empty());
}

TEST_F(SoundTest, WithSoundOffNoEffectPlaysAndNoMusicStarts) {
  for (int off : {0, 2}) {
    SCOPED_TRACE(off);
    E().Reset();
    heard.clear();
    SoundCalls::Reset();
    E().mixer.onPlay = [this](const std::string& n, float v) { heard.emplace_back(n, v); };
    content::BuildSound();
    Data::isSound = off;
    for (const auto& [name, volume] : kEffects) SoundManager::PlaySound(name, volume);
    EXPECT_TRUE(Players().empty());
    EXPECT_EQ(SoundCalls::All().size(), kEffects.size());  // still recorded
    MusicManager::instance->Play(1.f);
    MusicManager::instance->PlaySave(1.f);
    EXPECT_FALSE(MusicManager::instance->IsPlaying());
    EXPECT_FALSE(Music()->IsPlaying(Music()->audioSourceSave.get()));
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(Seconds(0.5f), 0.f);
  }
}

TEST_F(SoundTest, TheSoundButtonPausesTheMusicAndSwitchingOnStartsItAtOnce) {
  char dir[] = "/tmp/plorvane-sound-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  SettingsStore::Reset();
  SettingsStore::Configure(std::string(dir) + "/settings.dat");
  content::BuildSound();
  auto* ui = eng::CreateObject("GamePlayUI")->AddComponent<GamePlayUI>();
  MusicManager::instance->Play(1.f);
  ASSERT_TRUE(MusicManager::instance->IsPlaying());

  ui->SoundButton();
  EXPECT_EQ(Data::isSound, 0);
  EXPECT_FALSE(MusicManager::instance->IsPlaying());
  EXPECT_EQ(Seconds(0.2f), 0.f);
  SoundManager::PlaySound("btn", 0.6f);
  EXPECT_TRUE(Players().empty());

  heard.clear();
  ui->SoundButton();
  EXPECT_EQ(Data::isSound, 1);
  EXPECT_TRUE(MusicManager::instance->IsPlaying());
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], std::make_pair(content::MusicBackground()->name, 1.f));
  EXPECT_GT(Seconds(0.5f), 0.f);
  SettingsStore::Reset();
}

// The music actions of the continue offer as the offer makes them.
void OfferOpens() {
  MusicManager::instance->Pause();
  MusicManager::instance->PlaySave(1.f);
}
void OfferCloses() {
  MusicManager::instance->PauseSave();
  MusicManager::instance->Play(1.f);
}

TEST_F(SoundTest, TheContinueOfferSwitchesToItsTuneAndBack) {
  content::BuildSound();
  eng::AudioSource* bg = Music()->audioSourceBG.get();
  eng::AudioSource* save = Music()->audioSourceSave.get();
  MusicManager::instance->Play(1.f);
  Seconds(1.f);
  EXPECT_TRUE(Music()->IsPlaying(bg));

  OfferOpens();
  EXPECT_FALSE(Music()->IsPlaying(bg));
  EXPECT_TRUE(Music()->IsPlaying(save));
  // Only the offer's tune is heard, from its start.
  const std::vector<float> mix = Frame();
  const std::vector<float> pcm = content::MusicSave()->Floats();
  for (size_t k = 0; k < mix.size(); ++k) ASSERT_FLOAT_EQ(mix[k], pcm[k]) << "sample " << k;
  // Longer than the tune itself: it loops.
  Seconds(9.f);
  EXPECT_TRUE(Music()->IsPlaying(save));

  OfferCloses();
  EXPECT_TRUE(Music()->IsPlaying(bg));
  EXPECT_FALSE(Music()->IsPlaying(save));
  EXPECT_EQ(bg->Cursor(), 0u);  // the background music starts again
  const std::vector<float> back = Frame();
  const std::vector<float> bgPcm = content::MusicBackground()->Floats();
  for (size_t k = 0; k < back.size(); ++k) ASSERT_FLOAT_EQ(back[k], bgPcm[k]) << "sample " << k;
}

TEST_F(SoundTest, WithSoundOffTheOfferStartsNeitherTuneAndAPlayingOfferTuneStopsOnlyWhenItCloses) {
  content::BuildSound();
  eng::AudioSource* bg = Music()->audioSourceBG.get();
  eng::AudioSource* save = Music()->audioSourceSave.get();
  Data::isSound = 0;
  OfferOpens();
  EXPECT_FALSE(Music()->IsPlaying(save));
  OfferCloses();
  EXPECT_FALSE(Music()->IsPlaying(bg));
  EXPECT_EQ(Seconds(0.3f), 0.f);

  // Sound switched off while the offer's tune plays: the switch pauses only the background.
  Data::isSound = 1;
  MusicManager::instance->Play(1.f);
  OfferOpens();
  Data::isSound = 0;
  if (MusicManager::instance->IsPlaying()) MusicManager::instance->Pause();
  EXPECT_TRUE(Music()->IsPlaying(save));
  EXPECT_GT(Seconds(0.3f), 0.f);
  OfferCloses();
  EXPECT_FALSE(Music()->IsPlaying(save));
  EXPECT_FALSE(Music()->IsPlaying(bg));
  EXPECT_EQ(Seconds(0.3f), 0.f);
}

TEST_F(SoundTest, ThePoolHandsOutAnIdlePlayerBeforeMakingANewOne) {
  content::BuildSound();
  PoolsSound* pool = PoolsSound::instance.get();
  Frame();  // the pool's first frame: it starts with no idle players
  // An idle player waiting in the list, and one removed behind the pool's back.
  Sound* idle = pool->GetObjectForType("Sound", false, false);
  ASSERT_NE(idle, nullptr);
  idle->gameObject->SetActive(false);
  Sound* gone = pool->GetObjectForType("Sound", false, false);
  eng::Destroy(gone->gameObject);
  pool->pooledObjects = {eng::CompRef<Sound>(gone), eng::CompRef<Sound>(idle)};

  Sound* got = pool->GetObjectForType("Sound", false, true);
  EXPECT_EQ(got, idle);
  EXPECT_TRUE(got->gameObject->ActiveSelf());
  EXPECT_EQ(got->gameObject->Parent(), pool->gameObject);
  EXPECT_TRUE(pool->pooledObjects.empty());

  struct Case {
    bool onlyPooled, isParent;
    bool made;
  } cases[] = {{true, true, false}, {false, true, true}, {false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.onlyPooled) + std::to_string(c.isParent));
    Sound* s = pool->GetObjectForType("anything", c.onlyPooled, c.isParent);
    ASSERT_EQ(s != nullptr, c.made);
    if (!s) continue;
    EXPECT_NE(s, idle);
    EXPECT_EQ(s->gameObject->name, "Sound");
    EXPECT_TRUE(s->gameObject->ActiveInHierarchy());
    ASSERT_NE(s->audioSource, nullptr);
    EXPECT_EQ(s->gameObject->GetComponent<eng::AudioSource>(), s->audioSource);
    EXPECT_EQ(s->gameObject->Parent(), c.isParent ? pool->gameObject : nullptr);
  }
}

TEST_F(SoundTest, ALoopingPlayerStaysAndAMissingClipIsSilentAndGoesAtOnce) {
  content::BuildSound();
  Sound* loop = PoolsSound::instance->GetObjectForType("Sound", false, true);
  loop->PlaySound(content::SoundClip("btn"), 0.5f, true);
  Seconds(0.5f);  // about seven turns of the click
  EXPECT_FALSE(loop->gameObject->Destroyed());
  EXPECT_TRUE(loop->audioSource->IsPlaying());
  loop->audioSource->Stop();

  std::vector<std::string> asked;
  auto plain = SoundResources::loadFile;
  SoundResources::loadFile = [&asked, plain](const std::string& path) {
    asked.push_back(path);
    return plain(path);
  };
  heard.clear();
  SoundManager::PlaySound("no_such_sound", 1.f);
  EXPECT_EQ(asked, std::vector<std::string>{"Sounds/no_such_sound"});
  EXPECT_TRUE(heard.empty());
  Frame();
  Frame();
  EXPECT_EQ(Players().size(), 1u);  // only the stopped loop is left
  EXPECT_EQ(SoundCalls::All().back().first, "no_such_sound");
}

TEST_F(SoundTest, ClipsAreLoadedOnceAndTheSoundObjectsSurviveSceneLoads) {
  content::InstallSoundFolder();
  int folderLoads = 0, fileLoads = 0;
  auto folder = SoundResources::loadFolder;
  auto file = SoundResources::loadFile;
  SoundResources::loadFolder = [&folderLoads, folder](const std::string& f) {
    ++folderLoads;
    EXPECT_EQ(f, "Sounds");
    return folder(f);
  };
  SoundResources::loadFile = [&fileLoads, file](const std::string& p) {
    ++fileLoads;
    return file(p);
  };
  E().scenes.Register("A", [] { eng::CreateObject("scene A"); });
  E().scenes.Register("B", [] { eng::CreateObject("scene B"); });
  E().scenes.LoadNow("A");
  content::CreateSoundObjects();
  PoolsSound* pool = PoolsSound::instance.get();
  MusicManager* music = MusicManager::instance.get();
  // A scene that makes its own set again: the second pool and manager remove themselves.
  content::CreateSoundObjects();
  Frame();
  EXPECT_EQ(PoolsSound::instance.get(), pool);
  EXPECT_EQ(MusicManager::instance.get(), music);
  EXPECT_EQ(folderLoads, 1);

  music->Play(1.f);
  SoundManager::PlaySound("over", 0.6f);  // 1.3 s long
  ASSERT_EQ(Players().size(), 1u);
  const eng::ObjRef player(Players()[0]->gameObject);
  E().scenes.Load("B");
  Seconds(0.5f);
  ASSERT_EQ(E().scenes.ActiveName(), "B");
  EXPECT_EQ(eng::FindObject("scene A"), nullptr);
  ASSERT_TRUE(player);  // still heard after the scene changed
  EXPECT_TRUE(player->GetComponent<eng::AudioSource>()->IsPlaying());
  EXPECT_EQ(PoolsSound::instance.get(), pool);
  EXPECT_TRUE(music->IsPlaying());
  Seconds(1.0f);
  EXPECT_FALSE(player);

  for (const auto& [name, volume] : kEffects) SoundManager::PlaySound(name, volume);
  E().scenes.Load("A");
  Frame();
  EXPECT_EQ(folderLoads, 1);
  EXPECT_EQ(fileLoads, 0);  // every effect came from the start-up table
  EXPECT_EQ(Players().size(), kEffects.size());
  // The clips themselves are made once per process.
  EXPECT_EQ(content::SoundClip("btn"), pool->audioClips.at("btn"));
  EXPECT_EQ(&content::SoundClips(), &content::SoundClips());
}

}  // namespace
