// Brushes: random 256 x 256 rectangles filled with a hatch and with a linear gradient. Cairo
// paints the hatch as a repeating 8 x 8 surface pattern holding the library's own tile (so
// both sides paint the same pixels) and the gradient as a repeating linear gradient.
#include <cstring>

#include "Shapes.h"

namespace kx5bench {

namespace {

constexpr ARGB kFore = 0xFF203070, kBack = 0xFFF0C020;
constexpr ARGB kFrom = 0xFF108080, kTo = 0xFFC02020;
constexpr int kCount = 1000;

// Corners are whole pixels in x 0..768 and y 0..512, both ends included, so a 256-pixel square
// fits inside the 1024 x 768 screen. Whole-pixel edges also let the cases keep shift at its
// default of false.
std::vector<FixedRect> RandomSquares(uint64_t seed) {
    Random random(seed);
    std::vector<FixedRect> rects;
    for (int i = 0; i < kCount; ++i) {
        const int64_t x = random.Between(0, kWidth - 256), y = random.Between(0, kHeight - 256);
        rects.push_back({Whole(x), Whole(y), Whole(256), Whole(256)});
    }
    return rects;
}

GpBrush* Hatch() {
    // Made on the first call and kept for the rest of the process. Squares takes this function,
    // not its result, so no brush is created while the static initialiser below runs.
    static GpHatch* brush = [] {
        GpHatch* b = nullptr;
        KXGdipCreateHatchBrush(HatchStyleDiagonalCross, kFore, kBack, &b);
        return b;
    }();
    return AsBrush(brush);
}

// The hatch's 8 x 8 tile as the library paints it from the rendering origin.
cairo_pattern_t* HatchTile() {
    static cairo_pattern_t* pattern = [] {
        Started started;
        Kx5Target tile(8, 8);
        // The fill covers the whole tile and both hatch colours are opaque, so none of the
        // target's white paper is left in the copy.
        KXGdipFillRectangle(tile.graphics(), Hatch(), 0, 0, Whole(8), Whole(8));
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 8, 8);
        uint8_t* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // At gives 0x00RRGGBB, which is how Cairo stores an RGB24 pixel in a native 32-bit
                // word, so the value can be copied as it is.
                const uint32_t c = tile.At(x, y);
                memcpy(data + y * stride + 4 * x, &c, 4);
            }
        }
        // The pixels were written behind Cairo's back; this makes it drop anything it has cached
        // about the surface.
        cairo_surface_mark_dirty(surface);
        cairo_pattern_t* p = cairo_pattern_create_for_surface(surface);
        // The pattern holds its own reference, so the surface lives on.
        cairo_surface_destroy(surface);
        cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
        return p;
    }();
    return pattern;
}

GpBrush* Gradient() {
    static GpLineGradient* brush = [] {
        const GpPoint from{0, 0}, to{200, 120};
        GpLineGradient* b = nullptr;
        KXGdipCreateLineBrushI(&from, &to, kFrom, kTo, WrapModeTile, &b);
        return b;
    }();
    return AsBrush(brush);
}

cairo_pattern_t* CairoGradient() {
    static cairo_pattern_t* pattern = [] {
        // The axis must match the one in Gradient, or the two sides paint different pictures.
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 200, 120);
        // Alpha is dropped, which loses nothing as both colours are opaque. For kFrom the channels
        // are 16/255, 128/255 and 128/255.
        const auto stop = [p](double at, ARGB c) {
            cairo_pattern_add_color_stop_rgb(p, at, (c >> 16 & 0xFF) / 255.0,
                                             (c >> 8 & 0xFF) / 255.0, (c & 0xFF) / 255.0);
        };
        stop(0, kFrom);
        stop(1, kTo);
        // Counterpart of WrapModeTile: past the end of the axis the colours start again at kFrom.
        cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
        return p;
    }();
    return pattern;
}

DrawCase Squares(const std::string& name, GpBrush* (*ours)(), cairo_pattern_t* (*theirs)(),
                 uint64_t seed) {
    const std::vector<FixedRect> rects = RandomSquares(seed);
    DrawCase c;
    c.name = name;
    c.kx5 = [ours, rects](GpGraphics* g) {
        GpBrush* brush = ours();
        for (const FixedRect& r : rects) KXGdipFillRectangle(g, brush, r.x, r.y, r.width, r.height);
    };
    c.cairo = [theirs, rects](cairo_t* cr) {
        cairo_set_source(cr, theirs());
        for (const FixedRect& r : rects) {
            cairo_rectangle(cr, ToDouble(r.x), ToDouble(r.y), ToDouble(r.width),
                            ToDouble(r.height));
            // Filling empties the path but keeps the source, so each square is painted alone and
            // overlaps do not cancel under the even-odd rule.
            cairo_fill(cr);
        }
    };
    return c;
}

std::vector<DrawCase> Make() {
    std::vector<DrawCase> cases;
    cases.push_back(Squares("brush/hatch", Hatch, HatchTile, 31));
    cases.push_back(Squares("brush/gradient", Gradient, CairoGradient, 32));
    return cases;
}

const AddCases added(Make);

}  // namespace

}  // namespace kx5bench
