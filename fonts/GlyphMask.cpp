// GlyphMask: flattening a glyph outline into its mask's coordinates and scan-converting it.
#include "fonts/GlyphMask.h"

#include "fonts/FlatOutline.h"
#include "fonts/OutlineBuilder.h"
#include "fonts/TrueTypeFont.h"
#include "foundation/Memory.h"
#include "geometry/Flatten.h"
#include "geometry/Matrix.h"
#include "geometry/Path.h"
#include "surfaces/MaskBitmap.h"

namespace kx5 {

bool GlyphBoxIsDrawable(const IntRect& box) {
    const int64_t w = box.width, h = box.height;
    return w >= 0 && h >= 0 && w <= kMaxGlyphMaskSide && h <= kMaxGlyphMaskSide &&
           w * h <= kMaxGlyphMaskPixels;
}

namespace {

// The mask over bounds (from (0, 0)) of the flattened figures, its stream built in coverage
// when given.
MaskBitmap* CoverageMask(const IntRect& b, const FixedPoint* points, const uint32_t* figures,
                         uint32_t figureCount, CoverageScratch* coverage = nullptr) {
    // The mask reaches from (0, 0) to the far corner of what flattening produced.
    const IntRect bounds{0, 0, b.x + b.width, b.y + b.height};
    if (!GlyphBoxIsDrawable(bounds)) return nullptr;
    MaskBitmap* mask = New<MaskBitmap>(bounds.width, bounds.height);
    if (!mask) return nullptr;
    if (!mask->buffer) {
        Delete(mask);
        return nullptr;
    }
    const int32_t origin[2] = {0, 0};
    const int32_t* counts = reinterpret_cast<const int32_t*>(figures);
    const GpStatus built =
        coverage ? BuildCoverageIn(*mask, points, counts, int32_t(figureCount), 0, *coverage)
                 : mask->BuildCoverage(points, counts, int32_t(figureCount), &bounds, origin, 0);
    // A glyph without edges (a space) keeps the end record only and draws nothing.
    if (built == OutOfMemory) {
        Delete(mask);
        return nullptr;
    }
    return mask;
}

}  // namespace

MaskBitmap* BuildGlyphMask(Path& outline, Matrix& matrix, const IntRect& box) {
    if (!GlyphBoxIsDrawable(box)) return nullptr;
    const Fixed dx = matrix.dx, dy = matrix.dy;
    matrix.SetTranslation(kGlyphNudge - FixedFromInt(box.x), -FixedFromInt(box.y));
    const GpStatus flattened = FlattenPath(outline, &matrix, kGlyphTolerance);
    matrix.SetTranslation(dx, dy);
    if (flattened != Ok) return nullptr;
    return CoverageMask(outline.bounds, outline.points.Data(), outline.figures.Data(),
                        outline.figures.Count());
}

MaskBitmap* BuildGlyphMask(const Path& outline, Matrix& matrix, const IntRect& box,
                           GlyphScratch& scratch) {
    if (!GlyphBoxIsDrawable(box)) return nullptr;
    const Fixed dx = matrix.dx, dy = matrix.dy;
    matrix.SetTranslation(kGlyphNudge - FixedFromInt(box.x), -FixedFromInt(box.y));
    const GpStatus flattened = FlattenFigures(outline, &matrix, kGlyphTolerance, scratch.points,
                                              scratch.types, scratch.figures);
    // An empty outline keeps its bounds, as FlattenPath leaves them.
    const IntRect bounds =
        outline.points.Count() ? TransformBounds(outline.bounds, matrix) : outline.bounds;
    matrix.SetTranslation(dx, dy);
    if (flattened != Ok) return nullptr;
    return CoverageMask(bounds, scratch.points.Data(), scratch.figures.Data(),
                        scratch.figures.Count());
}

MaskBitmap* BuildGlyphMask(const TrueTypeFont& font, uint32_t glyph, Matrix& matrix,
                           IntRect* box, GlyphScratch& scratch) {
    const GlyphRecord* record = font.Glyph(glyph);
    Matrix place;
    place.SetTranslation(-FixedFromInt(record ? record->xMin : 0),
                         -FixedFromInt(record ? record->yMax : 0));
    // The bounds first: the flattening's translation starts from the box they give. From the
    // points alone, else from a walk without the spline controls, else from the whole walk.
    IntRect outlineBounds{0, 0, 0, 0};
    if (!record || !SimpleGlyphBounds(*record, place.dx, place.dy, &outlineBounds)) {
        OuterBounds outer;
        BuildGlyphOutline(font, glyph, place, outer);
        outlineBounds = outer.Bounds();
        if (!outer.Exact()) {
            OutlineBounds bounds;
            BuildGlyphOutline(font, glyph, place, bounds);
            outlineBounds = bounds.Bounds();
        }
    }
    *box = matrix.TransformedBounds(outlineBounds);
    if (!GlyphBoxIsDrawable(*box)) return nullptr;
    const Fixed dx = matrix.dx, dy = matrix.dy;
    matrix.SetTranslation(kGlyphNudge - FixedFromInt(box->x), -FixedFromInt(box->y));
    scratch.points.Clear();
    scratch.figures.Clear();
    FlatOutline flat(matrix, kGlyphTolerance, scratch.points, scratch.figures);
    BuildGlyphOutline(font, glyph, place, flat);
    // An outline without points keeps its empty bounds, as flattening its path does.
    const IntRect maskBounds =
        IsEmptyBounds(outlineBounds) ? outlineBounds : TransformBounds(outlineBounds, matrix);
    matrix.SetTranslation(dx, dy);
    if (flat.Failed()) return nullptr;
    return CoverageMask(maskBounds, scratch.points.Data(), scratch.figures.Data(),
                        scratch.figures.Count(), &scratch.coverage);
}

}  // namespace kx5
