// How polygon fills grow with the number of vertices: one star-like polygon of 10 to 1 000 000
// vertices across the middle of the screen, its edges crossing, filled by the even-odd rule.
// The same shape at every size, so that the time per vertex shows the growth of the scan
// conversion itself (n log n at best, from the sort of the crossings on each row).
#include "Shapes.h"

namespace kx5bench {

namespace {

DrawCase Polygon(int vertices) {
    Random random{uint64_t(vertices)};
    const std::vector<FixedPoint> star =
        RandomStar(kWidth / 2.0, kHeight / 2.0, kHeight / 2.0 - 20, vertices, random);
    DrawCase c;
    c.name = "scale/polygon-" + std::to_string(vertices);
    c.shift = true;
    c.kx5 = [star](GpGraphics* g) {
        KXGdipFillPolygon(g, InkBrush(), star.data(), INT(star.size()), FillModeAlternate);
    };
    c.cairo = [star](cairo_t* cr) {
        AddFigure(cr, star, true);
        cairo_fill(cr);
    };
    return c;
}

std::vector<DrawCase> Make() {
    std::vector<DrawCase> cases;
    for (int vertices = 10; vertices <= 1000000; vertices *= 10) cases.push_back(Polygon(vertices));
    return cases;
}

const AddCases added(Make);

}  // namespace

}  // namespace kx5bench
