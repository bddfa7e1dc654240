// Text runs: a string of UTF-16 code units drawn on lines from the left edge of a layout box
// (the layout is GlyphRun's), each glyph's mask kept in the glyph cache under its character
// code.
#pragma once

#include "foundation/Fixed.h"

namespace kx5 {

class Brush;
class Font;
class Graphics;
class Matrix;
class TrueTypeFont;

// Draws the run with world transform world; length -1 (any negative) runs to the NUL. Each
// glyph is read back from the device, painted through the clip and copied to the device;
// finally the run's update rectangle, from the surface's origin to the far corner of the last
// glyph drawn, is copied to the device once more, and written to *updated (when not null; 0 by
// 0 when nothing was drawn). On a surface, glyphs wholly outside it and the clip are neither
// rendered nor drawn (GlyphRun::MayReach, then the mask's own rectangle).
void DrawGlyphRun(TrueTypeFont& font, const char16_t* string, int32_t length,
                  const FixedRect& box, const int32_t* advances, Brush* brush, Graphics* graphics,
                  const Matrix& world, IntRect* updated = nullptr);
// The same run planned and looked up afresh, in a memo of its own: the reference for the
// font's memo kept between runs.
void DrawGlyphRunReference(TrueTypeFont& font, const char16_t* string, int32_t length,
                           const FixedRect& box, const int32_t* advances, Brush* brush,
                           Graphics* graphics, const Matrix& world, IntRect* updated = nullptr);

// The driver of both text exports: a box with a width or a height replaces the clip for the
// call (the previous clip and state are restored afterwards), a box of 0 by 0 leaves the clip.
// Fonts other than TrueType draw nothing.
GpStatus DrawTextInBox(Graphics* graphics, Font* font, const char16_t* string, int32_t length,
                       const FixedRect& box, const int32_t* advances, Brush* brush);

}  // namespace kx5
