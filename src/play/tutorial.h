// The tutorials' rules: which step each mode's tutorial is at, which touches a step allows,
// the one cell where its piece may land, and the prepared board it plays on. Every tutorial
// gate of the play scene asks these; Manager's tutorial section (manager_tutorial.cpp) runs the
// branches of start-up and refill, and port::TutorialGuide shows the hand and the text.
#pragma once

#include <string>

#include "board/data.h"

namespace tutorial {

// The first tutorial (Classic 8X8): steps 0 to 3 drop pieces on prepared boards, step 4 opens
// the pause panel and step 5 leaves for the menu; Data::COUNT_HELP_DONE is stored at its end.
constexpr int kFirstBoardSteps = 4;

// Rotate Mode's tutorial: steps 0 and 2 explain the items with every piece dimmed; step 1
// drops a piece; step 3 waits for the rotate button, step 4 for a tap that turns a piece and
// step 5 for the turned piece's drop.
constexpr int kRotateDrop = 1;
constexpr int kRotateButton = 3;
constexpr int kRotateTurn = 4;
constexpr int kRotateDropTurned = 5;

// The first tutorial is still running (it runs until its counter reaches COUNT_HELP_DONE).
inline bool FirstRunning() { return Data::countHelp < Data::COUNT_HELP_DONE; }
// The first tutorial is at one of its prepared-board steps.
inline bool FirstOnBoards() { return Data::countHelp < kFirstBoardSteps; }
// The first tutorial is at the steps that teach the pause panel (played on the player's game).
inline bool FirstTeachesPause() { return Data::Is88() && Data::countHelp >= kFirstBoardSteps; }

// The step counter of the played mode's tutorial (Classic 10X10 has none: -1).
int Step();
// The played mode's own tutorial has never been finished, so it runs when the mode starts
// (Classic 8X8's first tutorial is switched on at the start of the run instead).
bool StartsWithMode();
// The prepared board of the current step, a resource path ("Help/help_start_2").
std::string BoardPath();
// A tray piece may be picked up at the current step.
bool AllowsPiece();
// A held piece may be dragged at the current step (the rotate tutorial holds it still while it
// waits for taps).
bool AllowsDrag();
// Every tray piece is shown dimmed at the current step.
bool DimsEveryPiece();
// The current step accepts a piece with its anchor on cell (row i, column j) only there.
bool AcceptsDropAt(int i, int j);

}  // namespace tutorial
