// FillPolygons beside Cairo on a 1024 x 1024 24-bit surface: (a) 10 000 random triangles of
// 5 to 50 pixels, (b) one star of 1000 vertices, (c) a full-screen rectangle. Cairo fills the
// same polygons with CAIRO_ANTIALIAS_NONE and the even-odd rule into a CAIRO_FORMAT_RGB24
// image. Before the timings, the share of pixels on which the two disagree is printed (with
// cairo's geometry moved down half a row, since it samples rows at their centres).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "brushes/SolidBrush.h"
#include "surfaces/Bitmap.h"

namespace {

using namespace kx5;

constexpr int kSize = 1024;
constexpr ARGB kColour = 0xFF3366CC;

// Polygons stored end to end: counts says how many entries of points belong to each, so 10 000
// triangles are 30 000 points and 10 000 threes. Finish must follow the last Add, or bounds stays
// empty.
struct Polygons {
    std::vector<FixedPoint> points;
    std::vector<int32_t> counts;
    IntRect bounds{0, 0, 0, 0};

    void Add(const std::vector<std::pair<double, double>>& polygon) {
        for (const auto& p : polygon) {
            // Fixed has 32 fraction bits, so the scale is 2^32: 5.25 becomes 22548578304. Rounding
            // goes to the nearest step instead of towards zero.
            points.push_back(FixedPoint{Fixed(std::llround(p.first * 4294967296.0)),
                                        Fixed(std::llround(p.second * 4294967296.0))});
        }
        counts.push_back(int32_t(polygon.size()));
    }
    void Finish() {
        // Starting from the opposite extremes lets the first point set all four limits. At least
        // one point is needed, or the subtraction below overflows.
        int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
        for (const FixedPoint& p : points) {
            // Low edges round down and high edges up, so the box encloses every vertex: x from
            // 3.25 to 7.5 gives left 3, right 8 and width 5.
            x0 = std::min(x0, FixedFloor(p.x));
            y0 = std::min(y0, FixedFloor(p.y));
            x1 = std::max(x1, FixedCeil(p.x));
            y1 = std::max(y1, FixedCeil(p.y));
        }
        bounds = IntRect{x0, y0, x1 - x0, y1 - y0};
    }
};

Polygons Triangles() {
    Polygons set;
    // A fixed seed, so that Ours and Cairo are timed on the same triangles in each run.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 10000; ++i) {
        const double size = 5 + 45 * unit(rng);
        // Each triangle lies in a square of 5 to 50 pixels, and the corner range shrinks by that
        // size so the square never leaves the surface.
        const double x = (kSize - size) * unit(rng), y = (kSize - size) * unit(rng);
        std::vector<std::pair<double, double>> triangle;
        for (int k = 0; k < 3; ++k)
            triangle.push_back({x + size * unit(rng), y + size * unit(rng)});
        set.Add(triangle);
    }
    set.Finish();
    return set;
}

Polygons Star() {
    Polygons set;
    std::vector<std::pair<double, double>> star;
    for (int i = 0; i < 1000; ++i) {
        // Vertices alternate between radius 500 and 200 about (512, 512), so the tips span 12 to
        // 1012 and stay on the surface.
        const double a = i * 2 * M_PI / 1000, r = i % 2 == 0 ? 500.0 : 200.0;
        star.push_back({512 + r * std::cos(a), 512 + r * std::sin(a)});
    }
    set.Add(star);
    set.Finish();
    return set;
}

Polygons FullScreen() {
    Polygons set;
    set.Add({{0, 0}, {kSize, 0}, {kSize, kSize}, {0, kSize}});
    set.Finish();
    return set;
}

// All three sets are built on the first call, whichever is asked for, and the references stay
// valid until exit. Any index other than 0 or 1 gives the full screen.
const Polygons& Shapes(int which) {
    static const Polygons triangles = Triangles(), star = Star(), full = FullScreen();
    return which == 0 ? triangles : which == 1 ? star : full;
}

BITMAPINFOHEADER SurfaceHeader() {
    BITMAPINFOHEADER h;
    memset(&h, 0, sizeof h);
    h.biSize = sizeof h;
    h.biWidth = kSize;
    h.biHeight = kSize;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = BI_RGB;
    return h;
}

// The whole set goes to the library in one call, with the bounds that Finish worked out.
void FillOurs(Bitmap& surface, SolidBrush& brush, const Polygons& p) {
    const int32_t origin[2] = {0, 0};
    surface.FillPolygons(&brush, p.points.data(), p.counts.data(), int32_t(p.counts.size()),
                         &p.bounds, origin, 0);
}

// All polygons form one path with a single fill at the end, so the even-odd rule applies across
// the set: where two triangles overlap, the pixels stay unpainted.
void FillCairo(cairo_t* cr, const Polygons& p) {
    cairo_new_path(cr);
    size_t k = 0;
    for (int32_t n : p.counts) {
        // k runs on from polygon to polygon while j restarts, which is how the flat point list is
        // split.
        for (int32_t j = 0; j < n; ++j, ++k) {
            // Exact: coordinates up to 1024 with 32 fraction bits need at most 43 bits, and a
            // double holds 53.
            const double x = double(p.points[k].x) / 4294967296.0;
            const double y = double(p.points[k].y) / 4294967296.0;
            if (j == 0) {
                cairo_move_to(cr, x, y);
            } else {
                cairo_line_to(cr, x, y);
            }
        }
        cairo_close_path(cr);
    }
    cairo_fill(cr);
}

cairo_t* NewCairo(cairo_surface_t* surface) {
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    // The channels of kColour written out; change the two together.
    cairo_set_source_rgb(cr, 0x33 / 255.0, 0x66 / 255.0, 0xCC / 255.0);
    return cr;
}

void Ours(benchmark::State& state) {
    const Polygons& shapes = Shapes(int(state.range(0)));
    const BITMAPINFOHEADER header = SurfaceHeader();
    Bitmap surface(&header, nullptr);
    SolidBrush brush(kColour);
    // Shapes, surface and brush are ready before the loop, so only the fill is timed.
    for (auto _ : state) {
        FillOurs(surface, brush, shapes);
        benchmark::ClobberMemory();
    }
}

void Cairo(benchmark::State& state) {
    const Polygons& shapes = Shapes(int(state.range(0)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
    cairo_t* cr = NewCairo(surface);
    for (auto _ : state) {
        FillCairo(cr, shapes);
        // Inside the timed loop, so that drawing Cairo may have put off is counted too.
        cairo_surface_flush(surface);
        benchmark::ClobberMemory();
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// The share of pixels that one fill paints and the other does not.
void CompareOutputs() {
    const char* names[] = {"triangles", "star", "full screen"};
    for (int which = 0; which < 3; ++which) {
        const Polygons& shapes = Shapes(which);
        const BITMAPINFOHEADER header = SurfaceHeader();
        Bitmap ours(&header, nullptr);
        const ARGB white = 0xFFFFFFFF;
        // The two backgrounds differ: white here, while a new Cairo image starts as zeros. The
        // tests for a painted pixel below differ to match.
        ours.Clear(&white);
        SolidBrush brush(kColour);
        FillOurs(ours, brush, shapes);

        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
        cairo_t* cr = NewCairo(surface);
        // Cairo samples pixel centres, this library the top of each row (and the centres of
        // the columns): moved down half a row, cairo samples the same points.
        cairo_translate(cr, 0, 0.5);
        // Cairo transforms points as they are added to the path, so the translation has to be in
        // place by now.
        FillCairo(cr, shapes);
        cairo_surface_flush(surface);
        const uint8_t* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        long differ = 0, oursPainted = 0, cairoPainted = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                // One byte is enough: on the white background it is 0xFF, and no channel of
                // kColour has that value.
                const bool a = ours.Row(y)[3 * x] != 0xFF;
                uint32_t c;
                memcpy(&c, data + y * stride + 4 * x, 4);
                // The top byte of an RGB24 pixel is unused and is masked off; any colour left
                // means paint, as the ink is 0x3366CC and the background 0.
                const bool b = (c & 0xFFFFFF) != 0;
                oursPainted += a;
                cairoPainted += b;
                if (a != b) ++differ;
            }
        }
        std::printf("%-12s painted %ld (cairo %ld), differing %ld (%.4f%% of the surface)\n",
                    names[which], oursPainted, cairoPainted, differ,
                    100.0 * double(differ) / (kSize * kSize));
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
}

// The arguments are the indices that Shapes takes.
BENCHMARK(Ours)->Arg(0)->Arg(1)->Arg(2)->ArgName("shape")->Unit(benchmark::kMicrosecond);
BENCHMARK(Cairo)->Arg(0)->Arg(1)->Arg(2)->ArgName("shape")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Comes before the flags are parsed, so the comparison is printed whatever the command line
    // asks for. It also builds the shapes ahead of the timings.
    CompareOutputs();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
