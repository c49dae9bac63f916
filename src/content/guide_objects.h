// The tutorials' guide in the play scene: the pointing hand, the text label, the first
// tutorial's dark overlay, their pictures, and the guide component that drives them.
#pragma once

#include "content/paint.h"
#include <vector>

#include "content/paint.h"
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
// The first tutorial's dark overlay with a round bright hole at (holeX, holeY) world units from
// its top-centre origin; the last one asked for is kept for the run (every play scene asks for
// the same one). As row art (paint::RowArt), and made a band a step by the start-up work: the
// share of it done, 0 to 1. Once that is 1, GuideOverlay hands it out as made; one asked for
// before then is finished from the bands drawn.
paint::RowArt GuideOverlayArt(float holeX, float holeY);
eng::TexturePtr GuideOverlay(float holeX, float holeY);
float GuideOverlayStep(float holeX, float holeY);
}  // namespace art

// The guide's pictures drawn ahead of its first play scene (start-up work), a part each (each
// weighs 1): where the work runs in the frames, no frame holds them all.
std::vector<preload::Job> GuidePictureParts();

// Builds the guide's objects and component and hands them to the controller. pauseX and menuX
// are the world x of the heads-up display's pause and menu buttons (on the bar, 0.5 below the
// top edge of the screen).
void BuildGuide(Manager* m, float pauseX, float menuX);

}  // namespace content
