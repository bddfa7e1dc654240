// Outlines of simple and composite TrueType glyphs.
#include "fonts/OutlineBuilder.h"

#include "foundation/Memory.h"
#include "fonts/TrueTypeFont.h"
#include "geometry/Matrix.h"

namespace kx5 {

namespace {

// Walks a glyph's component tree and hands each simple glyph's transformed points to the sink.
// Build recurses through composites with one shared matrix, moving it for each component and
// restoring it afterwards, and BuildSimple does the transforming at the leaves. The placement
// count belongs to the object, so a new Builder is needed for each outline.
class Builder {
public:
    Builder(const TrueTypeFont& font, OutlineSink& sink) : font_(font), sink_(sink) {}

    void Build(uint32_t glyph, Matrix& matrix, int depth) {
        const GlyphRecord* g = font_.Glyph(glyph);
        if (!g) return;
        if (g->numberOfContours > 0) return BuildSimple(*g, matrix);
        // The test comes after the simple case, so a simple glyph at depth 8 is still drawn while
        // a composite there is dropped.
        if (depth >= kMaxComponentDepth) return;
        for (const ComponentRecord* c = g->firstComponent; c; c = c->next) {
            // Depth alone would not bound the work: a glyph naming itself ten times could reach
            // 10^8 placements in eight levels.
            if (placements_ == kMaxComponentPlacements) return;
            ++placements_;
            const Fixed dx = matrix.dx, dy = matrix.dy;
            // Prepended, the offset passes through the matrix: at scale 2, an x offset of 10 moves
            // dx by 20.
            matrix.Translate(FixedFromInt(c->arg1), FixedFromInt(c->arg2), MatrixOrderPrepend);
            Build(c->glyphIndex, matrix, depth + 1);
            // The saved values are restored instead of translating back, so rounding cannot build
            // up from one component to the next.
            matrix.SetTranslation(dx, dy);
        }
    }

private:
    void BuildSimple(const GlyphRecord& g, const Matrix& matrix) {
        // Glyphs of up to kLocalPoints points are transformed on the stack.
        FixedPoint local[kLocalPoints + 1];
        FixedPoint* points = g.numPoints <= kLocalPoints
                                 ? local
                                 : AllocateArray<FixedPoint>(uint64_t(g.numPoints) + 1);
        if (!points) return;
        if (matrix.m11 == kFixedOne && matrix.m12 == 0 && matrix.m21 == 0 &&
            matrix.m22 == kFixedOne) {
            // What TransformPoints gives for a translation: the product by 1.0 drops the low
            // 16 bits, the product by 0 is 0.
            for (uint32_t i = 0; i < g.numPoints; ++i) {
                points[i] = {matrix.dx + (g.points[i].x & ~Fixed(0xFFFF)),
                             matrix.dy + (g.points[i].y & ~Fixed(0xFFFF))};
            }
        } else {
            // TransformPoints works in place, so the points are copied first and the font's record
            // stays unchanged for later use.
            for (uint32_t i = 0; i < g.numPoints; ++i) points[i] = g.points[i];
            matrix.TransformPoints(points, int32_t(g.numPoints));
        }
        points[g.numPoints] = points[0];
        WalkContours(g, points, sink_);
        if (points != local) Free(points);
    }

    static constexpr uint32_t kLocalPoints = 256;

    const TrueTypeFont& font_;
    OutlineSink& sink_;
    uint32_t placements_ = 0;
};

}  // namespace

void BuildGlyphOutline(const TrueTypeFont& font, uint32_t glyph, Matrix& matrix,
                       OutlineSink& sink) {
    Builder(font, sink).Build(glyph, matrix, 0);
}

}  // namespace kx5
