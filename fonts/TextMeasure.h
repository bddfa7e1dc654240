// Text measuring: the box a text run covers and how much of it fits a layout box, and the
// pen advance of each code unit, from the same walk as drawing (GlyphRun).
#pragma once

#include "foundation/Fixed.h"

namespace kx5 {

class Matrix;
class TrueTypeFont;

struct StringMeasure {
    FixedRect box;          // device pixels
    int32_t codeUnitsFitted;
    int32_t linesFilled;
};

// The run laid out from box's corner under world, where DrawGlyphRun draws it: the bounds of
// the pen advances (from the corner to the farthest pen position, the line spacing times the
// lines high) and of every glyph's mask rectangle, cut to box unless it is 0 by 0. A string
// of n line feeds has n + 1 lines, an empty one none. The counts are of the code units from
// the start whose advance cell (from the pen before to the pen after, one line high) lies in
// box, and of the lines from the first whose band (from the box's left edge to the line's
// farthest pen) lies between its top and bottom edges; without a box, all of them.
// OutOfMemory when a mask or the run's scratch cannot be made (out not written).
GpStatus MeasureGlyphRun(TrueTypeFont& font, const char16_t* string, int32_t length,
                         const FixedRect& box, const Matrix& world, StringMeasure* out);

// Writes the pen advance of each code unit of the run: advance width plus kerning for a
// glyph, the advance for a space, 0 for a line feed and a character the font does not map.
// With a positive length, the entries from a NUL on are 0.
GpStatus StringAdvances(TrueTypeFont& font, const char16_t* string, int32_t length,
                        Fixed* advances);

}  // namespace kx5
