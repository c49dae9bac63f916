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
// Every clip made anew as MakeSoundsStep makes it, a note or a stretch of a note or of frames at
// a time (steps: how many stretches they took), not kept: the tunes, then the effects in the
// order of SoundClips.
std::vector<eng::ClipPtr> MakeClipsInSteps(int* steps = nullptr);

// From now on the clips are made in steps, by MakeSoundsStep (the start-up work, where it runs in
// the frames), and until every clip is made nothing waits for them: the folder below serves only
// the effects made so far, so that an effect played before its clip is made is not heard (its
// player goes at once, as for a missing clip); a music player made before its tune holds a silent
// stand-in of the tune's name, and takes the tune once it is made: a player playing the stand-in
// then starts the tune from its beginning. The functions above still wait (they make what is
// left at once).
void MakeSoundsInSteps();
// One step of the clips: an effect, or about a millisecond's work on a tune (a few of its notes,
// or a stretch of its frames); returns the share of them made, 0 to 1. Every clip has the samples
// of one made whole.
float MakeSoundsStep();

// Makes the resource folder "Sounds" serve the effect clips above.
void InstallSoundFolder();
// Creates the sound objects kept across scene loads: the player pool with its template (the
// pool loads the folder's clips as it is made) and the music manager with its two looping
// players. A second call adds objects that remove themselves.
void CreateSoundObjects();
// Both of the above: called once per run, before the first scene.
void BuildSound();

}  // namespace content
