// Sound and music in the real application: what the mixer plays from boot to a move, and a
// run with sound stored as off.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "content/sounds.h"
#include "play/ports.h"
#include "services/sound.h"
#include "support/scenario.h"
#include "support/sound_calls.h"

namespace {

using scenario::Game;

int Heard(const Game& g, const std::string& name) {
  return static_cast<int>(std::count_if(g.host->sounds.begin(), g.host->sounds.end(),
                                        [&](const auto& s) { return s.first == name; }));
}

class SoundScenarioTest : public ::testing::Test {
 protected:
  void TearDown() override { game.Stop(); }
  Game game;
};

TEST_F(SoundScenarioTest, TheMusicStartsWithTheLoadingScreenAndPlaysOnIntoTheGameWithItsEffects) {
  ASSERT_TRUE(game.Boot(8));
  game.host->RecordSounds(eng::E().mixer);
  game.Frames(2);
  ASSERT_NE(MusicManager::instance.get(), nullptr);
  EXPECT_TRUE(MusicManager::instance->IsPlaying());
  EXPECT_EQ(Heard(game, content::MusicBackground()->name), 1);
  MusicManager* music = MusicManager::instance.get();
  PoolsSound* pool = PoolsSound::instance.get();

  for (int k = 0; k < 600 && eng::E().scenes.ActiveName() != "GamePlay"; ++k) game.Frames(1);
  game.Seconds(2.0f);
  ASSERT_TRUE(Manager::instance && Cells::instance);
  // The same players carried on through the scene change; the play scene did not restart it.
  EXPECT_EQ(MusicManager::instance.get(), music);
  EXPECT_EQ(PoolsSound::instance.get(), pool);
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_EQ(Heard(game, content::MusicBackground()->name), 1);
  EXPECT_EQ(Heard(game, "wood_door"), 1);

  Manager* m = Manager::instance.get();
  m->ResetBlock();
  m->blocks.emplace_back(m->CreateBlock(0, 0, 0, false));  // a single square
  m->BlocksIn();
  game.Seconds(0.6f);
  game.Drag(0, 0, 0);
  EXPECT_EQ(Heard(game, "dropblock"), 1);
  const auto it = std::find_if(game.host->sounds.begin(), game.host->sounds.end(),
                               [](const auto& s) { return s.first == "dropblock"; });
  ASSERT_NE(it, game.host->sounds.end());
  EXPECT_FLOAT_EQ(it->second, 0.8f);
  // Every effect the game asked for was heard (sound is on and every name has a clip).
  for (const auto& [name, volume] : SoundCalls::All()) EXPECT_GE(Heard(game, name), 1) << name;
}

TEST_F(SoundScenarioTest, WithSoundStoredOffNothingIsHeardFromBootToAMove) {
  SettingsStore::Reset();
  SettingsStore::Configure(game.dir + "/settings.dat");
  SettingsStore::SetInt(Data::KEY_SOUND, 0);
  SettingsStore::Flush();
  ASSERT_TRUE(game.Boot(8));
  game.host->RecordSounds(eng::E().mixer);
  for (int k = 0; k < 600 && eng::E().scenes.ActiveName() != "GamePlay"; ++k) game.Frames(1);
  game.Seconds(2.0f);
  ASSERT_TRUE(Manager::instance && Cells::instance);
  EXPECT_EQ(Data::isSound, 0);
  Manager* m = Manager::instance.get();
  m->ResetBlock();
  m->blocks.emplace_back(m->CreateBlock(0, 0, 0, false));
  m->BlocksIn();
  game.Seconds(0.6f);
  game.Drag(0, 0, 0);
  EXPECT_GE(SoundCalls::All().size(), 2u);  // asked for (the door, the drop) but silent
  EXPECT_TRUE(game.host->sounds.empty());
  EXPECT_FALSE(MusicManager::instance->IsPlaying());
}

}  // namespace
