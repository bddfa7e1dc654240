// Glyph placement: one glyph drawn with a matrix that maps its em square to device pixels,
// its mask made once and kept in the glyph cache under the glyph index.
#pragma once

#include "fonts/GlyphCache.h"

namespace kx5 {

class Brush;
class Graphics;
class Path;
class PostScriptFont;
class TrueTypeFont;

// What tells one kind of font's glyph apart in the cache, and how its outline is had: the
// cache name, the size key and the matrix from font units to device pixels (its translation
// the glyph origin), plus a function appending the glyph's outline in font units to a path.
struct GlyphSource {
    const char16_t* cacheName;
    Fixed sizeKey;
    Matrix matrix;
    bool (*appendOutline)(void* font, uint32_t glyph, Path& outline);
    void* font;
};

// The steps every kind of font shares: look the glyph up, or outline, flatten and cache it;
// skip it when its device rectangle misses the update rectangle; read the device back, paint
// the mask through the clip and copy the rectangle to the device. Nothing is reported:
// allocation failures end the placement silently.
void PlaceGlyphMask(const GlyphSource& source, uint32_t glyph, Brush* brush, Graphics* graphics);

// A TrueType glyph by index with matrix (em square to pixels): nothing for an index past the
// glyphs or a font with neither family nor second name. The cache name is the family name
// (else the second name), the size key the font's size.
void DrawSingleGlyph(TrueTypeFont& font, uint32_t glyph, const Matrix& matrix, Brush* brush,
                     Graphics* graphics);
// A PostScript glyph by index, the FontMatrix applied before matrix: nothing for glyph 0
// (.notdef), an index past the charstrings or a font without family name, the cache name.
// The size key is 0.
void DrawSingleGlyph(PostScriptFont& font, uint32_t glyph, const Matrix& matrix, Brush* brush,
                     Graphics* graphics);

}  // namespace kx5
