// The tutorials' guide in the play scene: the pointing hand, the text label, the first
// tutorial's dark overlay, their pictures, and the guide component that drives them.
#pragma once

#include <vector>

#include "content/preload.h"
#include "engine/object.h"
#include "engine/render.h"

class Manager;

namespace content {

namespace art {
// A pointing hand, index finger up, on a picture spanning 2 x 2 units; its fingertip is at
// (-0.5, 0.71) of the picture's centre.
eng::TexturePtr GuideHand();
// The dark plate behind the guide's text (one picture for every play scene).
eng::TexturePtr GuidePlate();
}  // namespace art

// The guide's pictures drawn ahead of its first play scene (start-up work), a part each (each
// weighs 1): where the work runs in the frames, no frame holds them all.
std::vector<preload::Job> GuidePictureParts();

// Builds the guide's objects and component and hands them to the controller. pauseX and menuX
// are the world x of the heads-up display's pause and menu buttons (on the bar, 0.5 below the
// top edge of the screen).
void BuildGuide(Manager* m, float pauseX, float menuX);

}  // namespace content
