// Pictures kept in the cache folder from one start to the next, so that a second start reads
// what the first one drew instead of drawing it again.
#pragma once

#include <functional>
#include <string>

#include "engine/audio.h"
#include "engine/render.h"

namespace content::kept {

// The picture named by key, read from the cache folder, or drawn by draw (and then kept there)
// when it is missing, damaged, or was kept by another build. key names everything the picture
// depends on besides the code that draws it (its kind, sizes, colours, text and font); the
// build is added here. Where the cache folder does not outlive the run (the browser) the
// picture is simply drawn. The file is called file (".picture" added), or by a hash of the key
// when file is empty. Safe to call from the start-up worker thread.
eng::TexturePtr Picture(const std::string& key, const std::function<eng::TexturePtr()>& draw,
                        const std::string& file = "");

// The same for a sound clip made by code: read from the cache folder, or made by make and kept.
eng::ClipPtr Clip(const std::string& key, const std::function<eng::ClipPtr()>& make);

// How many pictures and clips the run has read from the cache folder, and how many it drew or
// made instead (a draw or make that gave nothing is not counted).
struct Tally {
  int picturesRead = 0, picturesDrawn = 0, clipsRead = 0, clipsMade = 0;
};
Tally Counts();

}  // namespace content::kept
