// Region masks and clipped fills beside pixman and Cairo, on 1024 x 1024 pixels.
//   (a) Combining two 1024 x 1024 region masks (two overlapping discs), Intersect and Xor,
//       against pixman compositing the same 1-bit masks with PIXMAN_OP_IN / PIXMAN_OP_XOR
//       (what Cairo does with A1 masks) and against pixman_region32_intersect on the discs
//       as span regions.
//   (b) A full-screen rectangle filled through a clip of a disc, against Cairo filling it under
//       cairo_clip of the same ellipse with CAIRO_ANTIALIAS_NONE.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "brushes/SolidBrush.h"
#include "foundation/Memory.h"
#include "geometry/Curves.h"
#include "geometry/Path.h"
#include "graphics/Clip.h"
#include "graphics/FillPath.h"
#include "graphics/Graphics.h"
#include "region/MaskBits.h"
#include "region/Region.h"
#include "surfaces/Bitmap.h"

namespace {

using namespace kx5;

constexpr int kSize = 1024;
constexpr ARGB kColour = 0xFF3366CC;

Region* Disc(int x, int y, int d) {
    Path path(FillModeAlternate);
    AddEllipse(path, FixedFromInt(x), FixedFromInt(y), FixedFromInt(d), FixedFromInt(d));
    Region* r = nullptr;
    Region::FromPath(path, &r);
    return r;
}

// Both discs reach the far corner, so both masks are 1024 x 1024.
Region* FirstDisc() { return Disc(0, 0, kSize - 1); }
Region* SecondDisc() { return Disc(300, 200, kSize - 301); }

// The mask as a pixman a1 image (bit order aside, the same bits).
pixman_image_t* ToA1(const Region& r) {
    pixman_image_t* image = pixman_image_create_bits(PIXMAN_a1, kSize, kSize, nullptr, 0);
    uint8_t* bits = reinterpret_cast<uint8_t*>(pixman_image_get_data(image));
    const int stride = pixman_image_get_stride(image);
    for (int y = 0; y < r.mask->height; ++y) {
        memcpy(bits + size_t(y) * stride, r.mask->Row(y), size_t(r.mask->stride));
    }
    return image;
}

// The mask's rows as pixman span boxes.
void ToPixmanRegion(const Region& r, pixman_region32_t* out) {
    std::vector<pixman_box32_t> boxes;
    for (int y = 0; y < r.mask->height; ++y) {
        int run = -1;
        for (int x = 0; x <= r.mask->width; ++x) {
            const bool in = x < r.mask->width && MaskBit(r.mask, x, y);
            if (in && run < 0) run = x;
            if (!in && run >= 0) boxes.push_back({run, y, x, y + 1}), run = -1;
        }
    }
    pixman_region32_init_rects(out, boxes.data(), int(boxes.size()));
}

void OursCombine(benchmark::State& state) {
    const CombineMode mode = CombineMode(state.range(0));
    Region* r = FirstDisc();
    Region* o = SecondDisc();
    for (auto _ : state) {
        // Xor alternates between the two results, Intersect repeats itself: the masks stay
        // 1024 x 1024 every time.
        r->Combine(*o, mode);
        benchmark::DoNotOptimize(r->mask);
    }
    Delete(r);
    Delete(o);
}

void PixmanCombine(benchmark::State& state) {
    const pixman_op_t op = state.range(0) == CombineModeXor ? PIXMAN_OP_XOR : PIXMAN_OP_IN;
    Region* first = FirstDisc();
    Region* second = SecondDisc();
    pixman_image_t* dst = ToA1(*first);
    pixman_image_t* src = ToA1(*second);
    for (auto _ : state) {
        pixman_image_composite32(op, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kSize, kSize);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(dst);
    pixman_image_unref(src);
    Delete(first);
    Delete(second);
}

void PixmanRegionIntersect(benchmark::State& state) {
    Region* first = FirstDisc();
    Region* second = SecondDisc();
    pixman_region32_t a, b, out;
    ToPixmanRegion(*first, &a);
    ToPixmanRegion(*second, &b);
    pixman_region32_init(&out);
    for (auto _ : state) {
        pixman_region32_intersect(&out, &a, &b);
        benchmark::DoNotOptimize(out.data);
    }
    pixman_region32_fini(&a);
    pixman_region32_fini(&b);
    pixman_region32_fini(&out);
    Delete(first);
    Delete(second);
}

BITMAPINFOHEADER SurfaceHeader() {
    BITMAPINFOHEADER h;
    memset(&h, 0, sizeof h);
    h.biSize = sizeof h;
    h.biWidth = kSize;
    h.biHeight = -kSize;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = BI_RGB;
    return h;
}

// A context on a white 24-bit surface clipped to the first disc.
struct ClippedContext {
    BITMAPINFOHEADER header = SurfaceHeader();
    Bitmap surface{&header, nullptr};
    Graphics* g = nullptr;
    ClippedContext() {
        const ARGB white = 0xFFFFFFFF;
        surface.Clear(&white);
        Graphics::CreateOnBitmap(&surface, &g);
        Region* disc = FirstDisc();
        CombineClip(g, *disc, CombineModeReplace);
        Delete(disc);
    }
    ~ClippedContext() { Delete(g); }
};

void FillClippedOurs(ClippedContext& c, SolidBrush& brush, const Path& full) {
    FillPathOnGraphics(c.g, &brush, &full);
}

cairo_t* ClippedCairo(cairo_surface_t* surface) {
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_save(cr);
    cairo_translate(cr, (kSize - 1) / 2.0, (kSize - 1) / 2.0);
    cairo_scale(cr, (kSize - 1) / 2.0, (kSize - 1) / 2.0);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 0x33 / 255.0, 0x66 / 255.0, 0xCC / 255.0);
    return cr;
}

void FillClippedCairo(cairo_t* cr) {
    cairo_rectangle(cr, 0, 0, kSize, kSize);
    cairo_fill(cr);
}

void OursClippedFill(benchmark::State& state) {
    ClippedContext c;
    SolidBrush brush(kColour);
    Path full(FillModeAlternate);
    full.AddRectangle(0, 0, FixedFromInt(kSize), FixedFromInt(kSize));
    for (auto _ : state) {
        FillClippedOurs(c, brush, full);
        benchmark::ClobberMemory();
    }
}

void CairoClippedFill(benchmark::State& state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
    cairo_t* cr = ClippedCairo(surface);
    for (auto _ : state) {
        FillClippedCairo(cr);
        cairo_surface_flush(surface);
        benchmark::ClobberMemory();
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// The share of pixels that one clipped fill paints and the other does not, printed once.
struct CompareClippedFills {
    CompareClippedFills() {
        ClippedContext c;
        SolidBrush brush(kColour);
        Path full(FillModeAlternate);
        full.AddRectangle(0, 0, FixedFromInt(kSize), FixedFromInt(kSize));
        FillClippedOurs(c, brush, full);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
        cairo_t* cr = ClippedCairo(surface);
        FillClippedCairo(cr);
        cairo_surface_flush(surface);
        const uint8_t* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        long differ = 0, ours = 0, theirs = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const bool a = c.surface.Row(y)[3 * x] != 0xFF;
                uint32_t p;
                memcpy(&p, data + y * stride + 4 * x, 4);
                const bool b = (p & 0xFF) != 0xFF;
                ours += a, theirs += b, differ += a != b;
            }
        }
        std::printf("clipped fill painted %ld (cairo %ld), differing %ld (%.4f%% of the surface)\n",
                    ours, theirs, differ, 100.0 * double(differ) / (kSize * kSize));
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
};
const CompareClippedFills kCompare;

BENCHMARK(OursCombine)->Arg(CombineModeIntersect)->Arg(CombineModeXor)->ArgName("mode")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(PixmanCombine)->Arg(CombineModeIntersect)->Arg(CombineModeXor)->ArgName("mode")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(PixmanRegionIntersect)->Unit(benchmark::kMicrosecond);
BENCHMARK(OursClippedFill)->Unit(benchmark::kMicrosecond);
BENCHMARK(CairoClippedFill)->Unit(benchmark::kMicrosecond);

}  // namespace
