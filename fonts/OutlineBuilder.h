// Building the outline of one TrueType glyph, simple or composite, into a sink.
#pragma once

#include "fonts/ContourWalk.h"

namespace kx5 {

class Matrix;
class TrueTypeFont;

// Composite glyphs nest at most this deep, and one outline places at most this many
// components; deeper or further components (a glyph that contains itself, directly or through
// others) are left out.
constexpr int kMaxComponentDepth = 8;
constexpr uint32_t kMaxComponentPlacements = 4096;

// The glyph's outline, its points transformed by matrix, handed to sink. Each component of a
// composite glyph is built with the matrix translated by its offset (applied before the
// matrix); its scales are not applied. The matrix is as it was afterwards. A glyph index out of
// range, or of a component, is an empty glyph.
void BuildGlyphOutline(const TrueTypeFont& font, uint32_t glyph, Matrix& matrix,
                       OutlineSink& sink);

}  // namespace kx5
