/*
 * Builds seeded random figures and boxes, and traces the same coordinates as Cairo paths, so that
 * both libraries can be given one shape. Coordinates are drawn or rounded as whole sixteenths of a
 * pixel. Each seeded generator owns its random sequence, so the order of the draws decides the
 * shapes: adding, removing or swapping one changes everything after it.
 */
#include "Shapes.h"

#include <cmath>

namespace kx5bench {

Figures RandomTriangles(int count, uint64_t seed) {
    Random random(seed);
    Figures figures;
    for (int i = 0; i < count; ++i) {
        // Sizes are in sixteenths, 80 to 800; subtracting the size from the range of the corner
        // keeps the whole box on the screen.
        const int64_t size = random.Between(5 * 16, 50 * 16);
        const int64_t x = random.Between(0, kWidth * 16 - size);
        const int64_t y = random.Between(0, kHeight * 16 - size);
        std::vector<FixedPoint> triangle;
        for (int k = 0; k < 3; ++k) {
            // Braces evaluate left to right, so x is drawn before y.
            triangle.push_back({Sixteenths(x + random.Between(0, size)),
                                Sixteenths(y + random.Between(0, size))});
        }
        figures.push_back(triangle);
    }
    return figures;
}

// The caller's generator is advanced by one draw per vertex, so successive stars differ. With cx =
// 100, outer = 60 and a draw of 50, vertex 0 lies at x = 130, stored as 2080 sixteenths.
std::vector<FixedPoint> RandomStar(double cx, double cy, double outer, int vertices,
                                   Random& random) {
    std::vector<FixedPoint> star;
    for (int k = 0; k < vertices; ++k) {
        const double a = 2 * M_PI * k / vertices;
        const double r = outer * double(random.Between(20, 100)) / 100;
        // Rounded to sixteenths, which both sides hold exactly.
        star.push_back({Sixteenths(std::llround((cx + r * std::cos(a)) * 16)),
                        Sixteenths(std::llround((cy + r * std::sin(a)) * 16))});
    }
    return star;
}

Figures RandomStars(int vertices, int count, uint64_t seed) {
    Random random(seed);
    Figures figures;
    for (int i = 0; i < count; ++i) {
        // The margin of 200 equals the largest outer radius, which keeps every point on the
        // screen.
        const double cx = double(random.Between(200, kWidth - 200));
        const double cy = double(random.Between(200, kHeight - 200));
        const double outer = double(random.Between(60, 200));
        figures.push_back(RandomStar(cx, cy, outer, vertices, random));
    }
    return figures;
}

std::vector<FixedRect> RandomEllipses(int count, int least, int most, uint64_t seed) {
    Random random(seed);
    std::vector<FixedRect> ellipses;
    for (int i = 0; i < count; ++i) {
        // `most` must not exceed the screen's width or height, or the position range below turns
        // negative.
        const int64_t w = random.Between(least * 16, most * 16);
        const int64_t h = random.Between(least * 16, most * 16);
        const int64_t x = random.Between(0, kWidth * 16 - w), y = random.Between(0, kHeight * 16 - h);
        ellipses.push_back({Sixteenths(x), Sixteenths(y), Sixteenths(w), Sixteenths(h)});
    }
    return ellipses;
}

Figures RandomPolylines(int vertices, int count, uint64_t seed) {
    Random random(seed);
    Figures figures;
    for (int i = 0; i < count; ++i) {
        std::vector<FixedPoint> line;
        for (int k = 0; k < vertices; ++k) {
            line.push_back({Sixteenths(random.Between(16 * 16, (kWidth - 16) * 16)),
                            Sixteenths(random.Between(16 * 16, (kHeight - 16) * 16))});
        }
        figures.push_back(line);
    }
    return figures;
}

// Needs at least one point. It adds a subpath without clearing the current path, so several
// figures can share one fill.
void AddFigure(cairo_t* cr, const std::vector<FixedPoint>& figure, bool close) {
    cairo_move_to(cr, ToDouble(figure[0].x), ToDouble(figure[0].y));
    for (size_t k = 1; k < figure.size(); ++k) {
        cairo_line_to(cr, ToDouble(figure[k].x), ToDouble(figure[k].y));
    }
    if (close) cairo_close_path(cr);
}

void AddEllipse(cairo_t* cr, double x, double y, double w, double h) {
    const double cx = x + w / 2, cy = y + h / 2, r = x + w, b = y + h;
    // A radius of 50 (w = 100) gives an offset of 27.614, about 0.5523 of the radius, the usual
    // quarter-circle approximation.
    const double ox = w * 0.27614, oy = h * 0.27614;
    cairo_move_to(cr, r, cy);
    cairo_curve_to(cr, r, cy + oy, cx + ox, b, cx, b);
    cairo_curve_to(cr, cx - ox, b, x, cy + oy, x, cy);
    cairo_curve_to(cr, x, cy - oy, cx - ox, y, cx, y);
    cairo_curve_to(cr, cx + ox, y, r, cy - oy, r, cy);
    cairo_close_path(cr);
}

// Created on the first call and shared by all later ones, so callers must not delete it.
GpBrush* InkBrush() {
    static GpSolidFill* brush = [] {
        GpSolidFill* b = nullptr;
        KXGdipCreateSolidFill(kInk, &b);
        return b;
    }();
    return AsBrush(brush);
}

}  // namespace kx5bench
