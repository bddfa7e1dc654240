// Clipping and regions.
//   clip/ellipse-fill: a full-screen rectangle filled through an elliptical clip (set once),
//     beside Cairo filling it under cairo_clip of the same ellipse.
//   region/xor, region/intersect: two 1024 x 1024 region masks of overlapping discs combined
//     in place (xor alternates between two results, intersect repeats itself), beside pixman
//     compositing the same discs as a1 masks (PIXMAN_OP_XOR, PIXMAN_OP_IN: what Cairo does
//     with a1 masks) and beside pixman_region32 operations on the discs' row spans.
#include <cstring>

#include "Shapes.h"

#include <pixman.h>

namespace kx5bench {

namespace {

constexpr int kMask = 1024;
struct Disc {
    int x, y, d;
};
// Both reach the far corner, so that both masks are 1024 x 1024.
constexpr Disc kFirst{0, 0, kMask - 1}, kSecond{300, 300, kMask - 301};
constexpr FixedRect kClipEllipse{Whole(100), Whole(50), Whole(824), Whole(668)};

GpPath* EllipsePath(const FixedRect& e) {
    GpPath* path = nullptr;
    KXGdipCreatePath(FillModeAlternate, &path);
    KXGdipAddPathEllipse(path, e.x, e.y, e.width, e.height);
    return path;
}

std::vector<DrawCase> Make() {
    DrawCase c;
    c.name = "clip/ellipse-fill";
    c.kx5Setup = [](GpGraphics* g) {
        GpPath* path = EllipsePath(kClipEllipse);
        KXGdipSetClipPath(g, path, CombineModeReplace);
        KXGdipDeletePath(path);
    };
    c.kx5 = [](GpGraphics* g) {
        KXGdipFillRectangle(g, InkBrush(), 0, 0, Whole(kWidth), Whole(kHeight));
    };
    // Only the clip is moved down half a row: the rectangle stays on whole pixels.
    c.cairoSetup = [](cairo_t* cr) {
        cairo_translate(cr, 0, 0.5);
        AddEllipse(cr, ToDouble(kClipEllipse.x), ToDouble(kClipEllipse.y),
                   ToDouble(kClipEllipse.width), ToDouble(kClipEllipse.height));
        cairo_clip(cr);
        cairo_translate(cr, 0, -0.5);
    };
    c.cairo = [](cairo_t* cr) {
        cairo_rectangle(cr, 0, 0, kWidth, kHeight);
        cairo_fill(cr);
    };
    return {c};
}

const AddCases added(Make);

// ---- Region masks ------------------------------------------------------------------------

GpRegion* DiscRegion(const Disc& d) {
    GpPath* path = EllipsePath({Whole(d.x), Whole(d.y), Whole(d.d), Whole(d.d)});
    GpRegion* region = nullptr;
    KXGdipCreateRegionPath(path, &region);
    KXGdipDeletePath(path);
    return region;
}

// The disc as Cairo makes it in an a1 image, sampled where the library samples.
pixman_image_t* DiscA1(const Disc& d) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A1, kMask, kMask);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_translate(cr, 0, 0.5);
    AddEllipse(cr, d.x, d.y, d.d, d.d);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    pixman_image_t* image = pixman_image_create_bits(PIXMAN_a1, kMask, kMask, nullptr, 0);
    const int from = cairo_image_surface_get_stride(surface);
    const int to = pixman_image_get_stride(image);
    for (int y = 0; y < kMask; ++y) {
        memcpy(reinterpret_cast<uint8_t*>(pixman_image_get_data(image)) + size_t(y) * to,
               cairo_image_surface_get_data(surface) + size_t(y) * from, size_t(kMask / 8));
    }
    cairo_surface_destroy(surface);
    return image;
}

bool Bit(pixman_image_t* a1, int x, int y) {
    const uint32_t* row = pixman_image_get_data(a1) + size_t(y) * (pixman_image_get_stride(a1) / 4);
    // pixman keeps a1 pixels in 32-bit words, the first pixel in the low bit on little-endian
    // hosts.
    return (row[x >> 5] >> (x & 31)) & 1;
}

void SpanRegion(const Disc& d, pixman_region32_t* out) {
    pixman_image_t* a1 = DiscA1(d);
    std::vector<pixman_box32_t> boxes;
    for (int y = 0; y < kMask; ++y) {
        int run = -1;
        for (int x = 0; x <= kMask; ++x) {
            const bool in = x < kMask && Bit(a1, x, y);
            if (in && run < 0) run = x;
            if (!in && run >= 0) boxes.push_back({run, y, x, y + 1}), run = -1;
        }
    }
    pixman_image_unref(a1);
    pixman_region32_init_rects(out, boxes.data(), int(boxes.size()));
}

void RegisterCombine(const char* name, CombineMode mode, pixman_op_t op) {
    const std::string base = std::string("region/") + name;
    Register(base + "/kx5", [mode](benchmark::State& state) {
        Started started;
        GpRegion* r = DiscRegion(kFirst);
        GpRegion* o = DiscRegion(kSecond);
        for (auto _ : state) {
            KXGdipCombineRegionRegion(r, o, mode);
            benchmark::ClobberMemory();
        }
        KXGdipDeleteRegion(r);
        KXGdipDeleteRegion(o);
    });
    Register(base + "/pixman-a1", [op](benchmark::State& state) {
        pixman_image_t* r = DiscA1(kFirst);
        pixman_image_t* o = DiscA1(kSecond);
        for (auto _ : state) {
            pixman_image_composite32(op, o, nullptr, r, 0, 0, 0, 0, 0, 0, kMask, kMask);
            benchmark::ClobberMemory();
        }
        pixman_image_unref(r);
        pixman_image_unref(o);
    });
    Register(base + "/pixman-region", [mode](benchmark::State& state) {
        pixman_region32_t a, b, out, left, right;
        SpanRegion(kFirst, &a);
        SpanRegion(kSecond, &b);
        pixman_region32_init(&out);
        pixman_region32_init(&left);
        pixman_region32_init(&right);
        for (auto _ : state) {
            if (mode == CombineModeIntersect) {
                pixman_region32_intersect(&out, &a, &b);
            } else {  // no xor in pixman: (a - b) + (b - a)
                pixman_region32_subtract(&left, &a, &b);
                pixman_region32_subtract(&right, &b, &a);
                pixman_region32_union(&out, &left, &right);
            }
            benchmark::ClobberMemory();
        }
        for (pixman_region32_t* r : {&a, &b, &out, &left, &right}) pixman_region32_fini(r);
    });
}

void RegisterRegions() {
    RegisterCombine("xor", CombineModeXor, PIXMAN_OP_XOR);
    RegisterCombine("intersect", CombineModeIntersect, PIXMAN_OP_IN);
}

const AddRegistrar registered(RegisterRegions);

}  // namespace

}  // namespace kx5bench
