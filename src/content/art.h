// Our own procedural pictures: the block faces, the wooden boards, the backdrop, effects.
#pragma once

#include <cstdint>
#include <string>

#include "content/paint.h"
#include "engine/render.h"

namespace content::art {

// The face of a filled cell and of a piece's squares (warm honey block, bevelled).
eng::TexturePtr BlockFace();
// The face of a cell the dragged piece would clear (bright, glowing).
eng::TexturePtr ClearFace();
// A dimmed, greyed block shown under cells while the board fades at game over.
eng::TexturePtr EndFace();
// The wooden board with n x n cell wells spaced cell world units apart; the picture spans
// n * cell + 2 * margin world units at pixelsPerUnit.
eng::TexturePtr Board(int n, float cell, float margin, float pixelsPerUnit);
// The same board drawn a band of rows at a time: BoardCanvas is its picture with nothing drawn
// yet, BoardRows draws the picture's rows from y0 up to (not including) y1. A row depends on
// nothing but its place, so bands of any size, in any order, give the bytes of Board.
eng::TexturePtr BoardCanvas(int n, float cell, float margin, float pixelsPerUnit);
void BoardRows(eng::Texture& t, int n, float cell, float margin, float pixelsPerUnit, int y0, int y1);
// The screen backdrop (vertical gradient with a soft vignette).
eng::TexturePtr Backdrop();
// A soft sparkle burst for cleared cells.
eng::TexturePtr Sparkle();
// The marker of the only move left: a glowing rim around a cell.
eng::TexturePtr SuggestMarker();
// Bomb Mode's bomb: a dark round bomb with a lit fuse, room in its middle for the countdown.
eng::TexturePtr Bomb();
// The flash of an exploding bomb: a hot orange burst with rays.
eng::TexturePtr Explosion();
// ---- Game Time
// The bonus-time item and the clock panel's icon: a stopwatch with a teal rim and a plain
// cream face, room in its middle for "+N".
eng::TexturePtr Stopwatch();
// The clock's time bar: a bright teal-green strip, square-ended so it stretches cleanly.
eng::TexturePtr TimeBar();
// ---- end Game Time
// A rounded translucent panel (the tray's shadow, the heads-up bar), w x h pixels; drawn once per
// run for each size, colour and name (the same picture is handed out again: do not edit it).
eng::TexturePtr Panel(int w, int h, uint32_t rgb, float alpha, const char* name);
// The same as row art (paint::RowArt), and made a band a step by the start-up work: the share of
// it done, 0 to 1. Once that is 1, Panel hands it out as made; a Panel asked for before then is
// finished from the bands drawn.
paint::RowArt PanelArt(int w, int h, uint32_t rgb, float alpha, const char* name);
paint::BandedPicture PanelPicture(int w, int h, uint32_t rgb, float alpha, const char* name);
float PanelStep(int w, int h, uint32_t rgb, float alpha, const char* name);
// A line of text drawn into a picture with a dark outline, pixelHeight tall; drawn once per run
// for each text, size and colour (the same picture is handed out again: do not edit it).
eng::TexturePtr TextPicture(const std::string& text, float pixelHeight, uint32_t rgb);
// The same, drawn anew.
eng::TexturePtr DrawTextPicture(const std::string& text, float pixelHeight, uint32_t rgb);
// TextPicture made a band of rows a call (start-up work; a few milliseconds at most): the share
// of it done, 0 to 1. Once it is 1, TextPicture hands the picture out; a TextPicture asked for
// before then finishes the rows left. The picture's bytes are those of DrawTextPicture.
float TextPictureStep(const std::string& text, float pixelHeight, uint32_t rgb);
// What those pictures are drawn from: the text sixteen times in the outline's colour around its
// place and once on top, as glyph quads over a clear picture just large enough.
eng::DrawList TextList(const std::string& text, float pixelHeight, uint32_t rgb);

}  // namespace content::art

// --- Rotate Mode

namespace content::art {

// The star a piece carries and leaves on its cell: a golden five-pointed star with a soft glow.
eng::TexturePtr Star();
// The marker over a turnable piece: a ring of two arrows turning clockwise.
eng::TexturePtr RotateMarker();
// The rotate button's well: a dark rounded square behind the gauge.
eng::TexturePtr RotateWell();
// The rotate button's gauge fill: honey, shaded across only, so any drawn height looks right.
eng::TexturePtr RotateGauge();
// The rotate button's frame: a honey bevelled rim around a rounded opening. The picture spans
// 1.24 of the opening's width (the opening is 1 x 1 when the picture is drawn 1.24 x 1.24).
eng::TexturePtr RotateFrame();
// The rotate button's symbol: two bold arrows chasing each other round, light with a dark edge.
eng::TexturePtr RotateSymbol();
// A round badge behind the charge count: dark teal with a honey rim.
eng::TexturePtr CountBadge();

// The larger of these as row art (paint::RowArt), and each made a band a step by the start-up
// work: the share of it done, 0 to 1, as PanelStep.
paint::RowArt StarArt();
paint::RowArt RotateMarkerArt();
paint::RowArt RotateWellArt();
float StarStep();
float RotateMarkerStep();
float RotateWellStep();

}  // namespace content::art
