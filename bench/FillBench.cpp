// Fills with a solid brush: random rectangles of three sizes, random triangles, star-like
// polygons of 10, 100 and 1000 vertices, random ellipses and one full-screen rectangle. Cairo
// fills the same shapes one by one, without anti-aliasing, by the even-odd rule.
#include <cmath>

#include "Shapes.h"

namespace kx5bench {

namespace {

struct Rect {
    Fixed x, y, w, h;
};

std::vector<Rect> RandomRects(int size, int count, uint64_t seed) {
    Random random(seed);
    std::vector<Rect> rects;
    for (int i = 0; i < count; ++i) {
        const int64_t x = random.Between(0, kWidth - size), y = random.Between(0, kHeight - size);
        rects.push_back({Whole(x), Whole(y), Whole(size), Whole(size)});
    }
    return rects;
}

std::vector<Rect> RandomEllipses(int count, uint64_t seed) {
    Random random(seed);
    std::vector<Rect> ellipses;
    for (int i = 0; i < count; ++i) {
        const int64_t w = random.Between(8 * 16, 400 * 16), h = random.Between(8 * 16, 400 * 16);
        const int64_t x = random.Between(0, kWidth * 16 - w), y = random.Between(0, kHeight * 16 - h);
        ellipses.push_back({Sixteenths(x), Sixteenths(y), Sixteenths(w), Sixteenths(h)});
    }
    return ellipses;
}

DrawCase Rectangles(const std::string& name, std::vector<Rect> rects) {
    DrawCase c;
    c.name = name;
    c.kx5 = [rects](GpGraphics* g) {
        GpBrush* ink = InkBrush();
        for (const Rect& r : rects) KXGdipFillRectangle(g, ink, r.x, r.y, r.w, r.h);
    };
    c.cairo = [rects](cairo_t* cr) {
        for (const Rect& r : rects) {
            cairo_rectangle(cr, ToDouble(r.x), ToDouble(r.y), ToDouble(r.w), ToDouble(r.h));
            cairo_fill(cr);
        }
    };
    return c;
}

DrawCase Polygons(const std::string& name, Figures figures) {
    DrawCase c;
    c.name = name;
    c.shift = true;
    c.kx5 = [figures](GpGraphics* g) {
        GpBrush* ink = InkBrush();
        for (const std::vector<FixedPoint>& f : figures) {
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

DrawCase Ellipses(const std::string& name, std::vector<Rect> ellipses) {
    DrawCase c;
    c.name = name;
    c.shift = true;
    c.kx5 = [ellipses](GpGraphics* g) {
        GpBrush* ink = InkBrush();
        for (const Rect& e : ellipses) KXGdipFillEllipse(g, ink, e.x, e.y, e.w, e.h);
    };
    c.cairo = [ellipses](cairo_t* cr) {
        for (const Rect& e : ellipses) {
            AddEllipse(cr, ToDouble(e.x), ToDouble(e.y), ToDouble(e.w), ToDouble(e.h));
            cairo_fill(cr);
        }
    };
    return c;
}

std::vector<DrawCase> Make() {
    std::vector<DrawCase> cases;
    cases.push_back(Rectangles("fill/rect8", RandomRects(8, 10000, 1)));
    cases.push_back(Rectangles("fill/rect64", RandomRects(64, 10000, 2)));
    cases.push_back(Rectangles("fill/rect256", RandomRects(256, 10000, 3)));
    cases.push_back(Polygons("fill/triangles", RandomTriangles(10000, 4)));
    cases.push_back(Polygons("fill/poly10", RandomStars(10, 100, 5)));
    cases.push_back(Polygons("fill/poly100", RandomStars(100, 100, 6)));
    cases.push_back(Polygons("fill/poly1000", RandomStars(1000, 100, 7)));
    cases.push_back(Ellipses("fill/ellipses", RandomEllipses(1000, 8)));
    cases.push_back(Rectangles("fill/fullscreen", {{0, 0, Whole(kWidth), Whole(kHeight)}}));
    return cases;
}

const AddCases added(Make);

}  // namespace

}  // namespace kx5bench
