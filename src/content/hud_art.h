// Our own procedural pictures for the heads-up bar, the pause buttons and the game-over panel;
// each is drawn once per run and size, however often the play scene is built.
#pragma once

#include "content/paint.h"
#include "engine/render.h"

namespace content::hud_art {

// The symbols drawn on round buttons.
enum class Icon { Gear, SoundOn, SoundOff, Replay, Rank, Home, Star, Share };

// The two faces of round buttons: warm honey (the board's blocks) or dark teal with a honey rim.
enum class Face { Honey, Teal };

// A round bevelled button with an icon, px x px pixels.
eng::TexturePtr Button(Icon icon, Face face, int px);
// The bar's background: dark teal, 7.2 x 2 world units at 100 px per unit, with a wooden rail
// along its bottom edge (the upper half lies above the screen or under a notch).
eng::TexturePtr Bar();
// A small wooden corner ornament with a honey block, drawn with its top-left corner at the
// picture's top-left (square, px pixels).
eng::TexturePtr CornerDeco(int px);
// The game-over panel: a wooden frame around a dark teal inset, w x h pixels.
eng::TexturePtr PanelFrame(int w, int h);
// A rounded dark-wood plaque behind a label, w x h pixels.
eng::TexturePtr Plaque(int w, int h);
// A golden cup on a wooden foot (square, px pixels).
eng::TexturePtr Cup(int px);

// The larger pictures above as row art (paint::RowArt: drawn whole, each is the picture's bytes),
// and as the pictures kept by paint::Banded, which the start-up work makes a band a step
// (paint::BandedJob, paint::BandedStep); one asked for half way is finished from the bands drawn.
paint::RowArt ButtonArt(Icon icon, Face face, int px);
paint::RowArt BarArt();
paint::RowArt CornerDecoArt(int px);
paint::RowArt PanelFrameArt(int w, int h);
paint::RowArt PlaqueArt(int w, int h);
paint::RowArt CupArt(int px);
paint::RowArt SparkArt(int px);
paint::RowArt GlowArt(int px);
paint::BandedPicture ButtonPicture(Icon icon, Face face, int px);
paint::BandedPicture BarPicture();
paint::BandedPicture CornerDecoPicture(int px);
paint::BandedPicture PanelFramePicture(int w, int h);
paint::BandedPicture PlaquePicture(int w, int h);
paint::BandedPicture CupPicture(int px);
paint::BandedPicture SparkPicture(int px);
paint::BandedPicture GlowPicture(int px);
// The flash's light band seen only where the cup's gold is (px x px, laid over Cup(px)): the
// band's centre at centre and its half-size flashHalf, both in cup widths from the cup's
// middle (y up).
eng::TexturePtr CupSheen(int px, eng::Vec2 centre, float flashHalf);
// A gold five-pointed star with a soft bevel (the rate prompt's stars), px x px pixels.
eng::TexturePtr RateStar(int px);
// The menu's picture of a mode (8 to 13): its board, or its special item; px x px pixels.
eng::TexturePtr ModeIcon(int mode, int px);
// One white spark with a soft glow and four rays; tinted by the image colour (square, px pixels).
eng::TexturePtr Spark(int px);
// A warm sunburst glow fading to transparent at its rim (square, px pixels).
eng::TexturePtr Glow(int px);

}  // namespace content::hud_art
