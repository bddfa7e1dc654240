// Fills with a solid brush: random rectangles of three sizes, random triangles, star-like
// polygons of 10, 100 and 1000 vertices, random ellipses and one full-screen rectangle. Cairo
// fills the same shapes one by one, without anti-aliasing, by the even-odd rule.
#include "Shapes.h"

namespace kx5bench {

namespace {

// Squares of the given size, wholly on the screen: size 8 gives x in 0..1016 and y in 0..760. The
// size may not exceed kHeight; 769 would make the y range empty and Between divide by zero.
std::vector<FixedRect> RandomRects(int size, int count, uint64_t seed) {
    Random random(seed);
    std::vector<FixedRect> rects;
    for (int i = 0; i < count; ++i) {
        const int64_t x = random.Between(0, kWidth - size), y = random.Between(0, kHeight - size);
        rects.push_back({Whole(x), Whole(y), Whole(size), Whole(size)});
    }
    return rects;
}

// Boxes filled one call each: rectangles or the ellipses inside them.
DrawCase Boxes(const std::string& name, std::vector<FixedRect> boxes,
               GpStatus (*fill)(GpGraphics*, GpBrush*, Fixed, Fixed, Fixed, Fixed),
               void (*path)(cairo_t*, double, double, double, double), bool shift) {
    // Both lambdas hold their own copy of the boxes, so the case stays valid after this function
    // returns. The fill and path functions must trace the same shape from the same x, y, width and
    // height.
    DrawCase c;
    c.name = name;
    c.shift = shift;
    c.kx5 = [boxes, fill](GpGraphics* g) {
        GpBrush* ink = InkBrush();
        for (const FixedRect& r : boxes) fill(g, ink, r.x, r.y, r.width, r.height);
    };
    c.cairo = [boxes, path](cairo_t* cr) {
        for (const FixedRect& r : boxes) {
            path(cr, ToDouble(r.x), ToDouble(r.y), ToDouble(r.width), ToDouble(r.height));
            // Cairo clears the path after a fill, so the next box starts afresh and overlapping
            // boxes do not cancel out.
            cairo_fill(cr);
        }
    };
    return c;
}

DrawCase Rectangles(const std::string& name, std::vector<FixedRect> rects) {
    // Whole-pixel rectangles cover the same pixels on both sides, hence no shift.
    return Boxes(name, std::move(rects), KXGdipFillRectangle, cairo_rectangle, false);
}

DrawCase Polygons(const std::string& name, Figures figures) {
    DrawCase c;
    c.name = name;
    c.shift = true;
    c.kx5 = [figures](GpGraphics* g) {
        GpBrush* ink = InkBrush();
        for (const std::vector<FixedPoint>& f : figures) {
            // Alternate is the even-odd rule, the one set on the Cairo context.
            KXGdipFillPolygon(g, ink, f.data(), INT(f.size()), FillModeAlternate);
        }
    };
    c.cairo = [figures](cairo_t* cr) {
        for (const std::vector<FixedPoint>& f : figures) {
            AddFigure(cr, f, true);
            cairo_fill(cr);
        }
    };
    return c;
}

std::vector<DrawCase> Make() {
    std::vector<DrawCase> cases;
    // Each set of rectangles has its own seed, so adding or reordering cases leaves the shapes of
    // the others alone.
    cases.push_back(Rectangles("fill/rect8", RandomRects(8, 10000, 1)));
    cases.push_back(Rectangles("fill/rect64", RandomRects(64, 10000, 2)));
    cases.push_back(Rectangles("fill/rect256", RandomRects(256, 10000, 3)));
    cases.push_back(Polygons("fill/triangles", RandomTriangles(10000, 4)));
    cases.push_back(Polygons("fill/poly10", RandomStars(10, 100, 5)));
    cases.push_back(Polygons("fill/poly100", RandomStars(100, 100, 6)));
    cases.push_back(Polygons("fill/poly1000", RandomStars(1000, 100, 7)));
    cases.push_back(Boxes("fill/ellipses", RandomEllipses(1000, 8, 400, 8), KXGdipFillEllipse,
                          AddEllipse, true));
    cases.push_back(Rectangles("fill/fullscreen", {{0, 0, Whole(kWidth), Whole(kHeight)}}));
    return cases;
}

// Runs Make during static initialisation, before main.
const AddCases added(Make);

}  // namespace

}  // namespace kx5bench
