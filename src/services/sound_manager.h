// The single entry for sound effects: every effect the game plays goes through PlaySound.
#pragma once

#include <functional>
#include <string>

class SoundManager {
 public:
  // Plays the effect called name once at volume (0..1) on a player of its own, fire and
  // forget; silent while sound is switched off (Data::isSound not 1) and when no clip has
  // that name.
  static void PlaySound(const std::string& name, float volume);
  // Told of every call of PlaySound, name and volume, also while silent; unset in the game,
  // tests install a recorder here.
  static inline std::function<void(const std::string&, float)> onPlay;
};
