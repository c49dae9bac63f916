// The game's sound effects and two music loops, made by code, and the run-wide sound objects.
#pragma once

#include <string>
#include <vector>

#include "engine/audio.h"

namespace content {

// The names of every effect in the resource folder "Sounds", as the game plays them.
const std::vector<std::string>& SoundNames();
// Every effect clip (48 kHz stereo, peak 0.7), made on first use and kept for the process.
const std::vector<eng::ClipPtr>& SoundClips();
// The effect called name, or null.
eng::ClipPtr SoundClip(const std::string& name);
// The background music: a seamless loop of 8 bars at 100 beats a minute (19.2 s, peak 0.4).
eng::ClipPtr MusicBackground();
// The continue offer's tune: a seamless, more urgent loop of 4 bars at 120 beats a minute
// (8 s, peak 0.4).
eng::ClipPtr MusicSave();
// One of the two tunes made anew, not kept: its notes written in that many parts side by side
// (1: in one pass). The game makes them in parts; every part count gives the same samples.
eng::ClipPtr MakeMusic(bool save, int parts);

// Makes the resource folder "Sounds" serve the effect clips above.
void InstallSoundFolder();
// Creates the sound objects kept across scene loads: the player pool with its template (the
// pool loads the folder's clips as it is made) and the music manager with its two looping
// players. A second call adds objects that remove themselves.
void CreateSoundObjects();
// Both of the above: called once per run, before the first scene.
void BuildSound();

}  // namespace content
