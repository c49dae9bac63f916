// Start-up shared by the desktop and web programs: options, services, scenes, the frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace app {

struct Options {
  bool headless = false;
  int width = 0, height = 0;  // 0: the back end's default
  int64_t frames = -1;        // stop after this many frames (-1: run until closed)
  std::optional<uint64_t> seed;
  std::string dataDir;        // replaces the persistent data folder
  std::string scriptFile;
  std::string screenshot;     // PNG of the last frame
  int mode = 0;               // 8..13: play this mode (stored as the last chosen one); 0: as stored
  bool skipTutorials = false; // store every tutorial as finished
  bool fps = false;           // show the frame-rate display
};

// Parses the command line. On a bad option returns false and sets error to one line.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
std::string Usage();

// One scripted input event of --script.
struct ScriptEvent {
  int64_t frame = 0;
  enum class Kind { Down, Move, Up, Back, Pause, Resume, Text, AdWatch, AdClose } kind = Kind::Down;
  float x = 0, y = 0;
  std::string text;  // Text: what is typed (UTF-8)
};
// Parses a script: one event per line, "FRAME down|move|up X Y", "FRAME back|pause|resume",
// "FRAME text STRING" (STRING: the rest of the line, blanks inside it kept, typed at once) or
// "FRAME ad watch|close" (the advert on screen plays to its end and closes, or closes at once),
// words separated by any blanks (spaces, tabs, form feeds, vertical tabs, CRs); blank lines
// and lines whose first word starts with "#" are skipped. Lines may come in any frame order.
// On a bad line returns false with out empty and names the line in error.
bool ParseScript(const std::string& text, std::vector<ScriptEvent>& out, std::string& error);
// The number of frames a headless run of script takes without --frames: a second (60 frames)
// after its latest event, at least 120, and the largest int64_t when that is beyond it.
int64_t HeadlessRunFrames(const std::vector<ScriptEvent>& script);

// Sets the game's screen for a window of width x height pixels: the whole window, or a centred
// 9 : 16 column of it when the window is wider than 3 : 4.
// insets are the window's pixels covered by a notch or rounded corners; what remains of the
// column is the camera's safe area.
void FitWindow(int width, int height, plat::Host::Insets insets = {});
// Fonts, services, scenes, first scene. The host must outlive the run.
bool Boot(const Options& options, plat::Host& host, std::string& error);
// One frame: poll the host, step the engine by dt seconds (headless runs use exactly 1/60;
// a window or a page passes the time since its last frame), present, feed audio.
// Returns false when the application should end.
bool Frame(plat::Host& host, float dt = 1.f / 60.f);
// Whether the latest Frame presented a picture (false when the screen already showed it).
bool Presented();
// How long (seconds) a window may sleep waiting for input after this frame: 0 while anything
// moves or may move (a tween, a held pointer, a request in flight, a changing picture in the
// last frames); else until the next timer is due, at most a tenth of a second, and a thirtieth
// while sound plays (it is fed by the frames). Headless runs never wait.
double IdleFor();
// The step a window or page takes for a measured frame interval: a stall (the page was
// hidden, the process stopped in a debugger) does not jump the game ahead.
float ClampFrameTime(double seconds);
// Ends the run: the app delivers an application pause so state is saved, then stops.
void Shutdown();
// A small JSON text of the game's observable state for browser tests and tools.
std::string StateJson();

}  // namespace app
