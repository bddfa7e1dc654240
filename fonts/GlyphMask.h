// GlyphMask: the coverage mask of a glyph outline, made the same way for glyph placement and
// for text runs.
#pragma once

#include "foundation/Fixed.h"
#include "geometry/GrowableArray.h"
#include "raster/CoverageScratch.h"

namespace kx5 {

class MaskBitmap;
class Matrix;
class Path;
class TrueTypeFont;

// The flattening tolerance of glyph outlines, about 0.15 pixels.
constexpr Fixed kGlyphTolerance = 0x26660000;

// Masks are not attempted for a glyph whose pixel box has a side beyond what the coverage
// stream can address (65535) or more pixels than kMaxGlyphMaskPixels (4096 x 4096): such a
// glyph draws nothing.
constexpr int64_t kMaxGlyphMaskSide = 65535;
constexpr int64_t kMaxGlyphMaskPixels = int64_t(1) << 24;
bool GlyphBoxIsDrawable(const IntRect& box);

// Glyph outlines are moved right by this much (1/65536 pixel) inside their masks. The
// coverage stream gives a span's left pixel the coverage from the left edge to the pixel's
// right side and, for a span no wider than one pixel, nothing else: a left edge on a pixel
// boundary would leave its first pixel at coverage 0, so that a glyph one pixel wide (its box
// fitted to whole pixels) would not show at all.
constexpr Fixed kGlyphNudge = Fixed(1) << 16;

// Flattens outline with matrix, whose translation is set so that the box (the outline's
// bounds under the matrix) starts at the mask's (0, 0), and builds the mask over the path's
// new bounds. Null when the box is not drawable or memory runs out; the matrix keeps the
// translation it was given.
MaskBitmap* BuildGlyphMask(Path& outline, Matrix& matrix, const IntRect& box);

// The arrays a flattened glyph outline and its coverage stream are built in, kept from one
// glyph to the next.
struct GlyphScratch {
    GrowableArray<FixedPoint> points;
    GrowableArray<uint8_t> types;
    GrowableArray<uint32_t> figures;
    CoverageScratch coverage;
};

// BuildGlyphMask's mask with the outline left as it is, flattened into scratch.
MaskBitmap* BuildGlyphMask(const Path& outline, Matrix& matrix, const IntRect& box,
                           GlyphScratch& scratch);

// The mask of the glyph's outline as RenderGlyph aligns it (in font units, the corner
// (xMin, yMax) of its box at (0, 0)), made from the glyph's points without a path: the same
// mask as BuildGlyphMask of that path, its stream built in scratch too, with *box = matrix.TransformedBounds(path bounds), which
// is set also when the mask is null (a box that is not drawable, or no memory).
MaskBitmap* BuildGlyphMask(const TrueTypeFont& font, uint32_t glyph, Matrix& matrix,
                           IntRect* box, GlyphScratch& scratch);

}  // namespace kx5
