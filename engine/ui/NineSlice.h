#pragma once

#include "engine/ui/UiPainter.h"

namespace engine::ui {

// One piece of a sliced picture: where it goes on screen and the part of the texture it shows.
struct SlicedQuad {
    Rect screen;
    Vec2 uv0, uv1;
};

// Cuts a framed picture into up to nine pieces over the screen rect r (top-left origin):
// the corners keep their shape at `border` texels × pixelsPerTexel screen pixels whatever
// the rect's size, the edges stretch along their length only and the middle both ways, so
// a rounded frame stays round and as thick on a wide button as on a small one. A rect too
// small for two corners shrinks all four alike (never one way only). Corner sizes and cuts
// fall on whole pixels, so frames stay sharp. Returns the pieces written, 0 for an empty
// rect; a border of 0 or a texture of unknown size gives the one stretched picture.
int nineSlice(Rect r, Vec2 textureSize, float border, float pixelsPerTexel, SlicedQuad out[9]);

// Draws the sprite over r, sliced when it has a border and its size is known to the painter.
void drawSliced(UiPainter& painter, Rect r, const Texture& sprite, Color tint, float border, float pixelsPerTexel);

}  // namespace engine::ui
