// Image scaling: a 640 x 480 24-bit image drawn onto the 1024 x 768 screen with nearest,
// bilinear and HighQuality interpolation (KXGdipSetInterpolationMode, KXGdipDrawImageRectI),
// beside Cairo (RGB24, filters NEAREST, BILINEAR, BEST) and pixman (r8g8b8 into r8g8b8,
// filters NEAREST, BILINEAR and a separable convolution with a cubic kernel).
#include <cstring>

#include "Shapes.h"

#include <pixman.h>

namespace kx5bench {

namespace {

// Both axes grow by the same factor when this is drawn onto the 1024 x 768 screen: 1024 / 640 and
// 768 / 480 are both 1.6.
constexpr int kSourceWidth = 640, kSourceHeight = 480;

// 0xRRGGBB of the source at (x, y): two ramps and a 16-pixel checkerboard.
uint32_t SourcePixel(int x, int y) {
    // Dividing by the last index rather than the width makes the ramp reach both ends: x = 0 gives
    // 0, x = 320 gives 127 and x = 639 gives 255.
    const uint32_t r = uint32_t(x * 255 / (kSourceWidth - 1));
    const uint32_t g = uint32_t(y * 255 / (kSourceHeight - 1));
    // The parity of the two block numbers picks the shade: (16, 0) gives 1 and so 0xE0, (16, 16)
    // gives 2 and so 0x20.
    const uint32_t b = ((x / 16 + y / 16) & 1) ? 0xE0 : 0x20;
    return r << 16 | g << 8 | b;
}

// Builds the bitmap on the first call and hands out the same pointer afterwards, so the first call
// must come while the library is started. The pixel vector is static as well, so the memory given
// to the bitmap stays valid for as long as the pointer is in use.
GpImage* SourceImage() {
    static GpBitmap* image = [] {
        static std::vector<uint8_t> bits;
        BITMAPINFO info;
        memset(&info, 0, sizeof info);
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = kSourceWidth;
        info.bmiHeader.biHeight = kSourceHeight;  // bottom-up
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = BI_RGB;
        // DIB rows are padded to a multiple of 4 bytes. Here 640 * 3 = 1920 is one already, so no
        // padding is added.
        const size_t stride = (size_t(kSourceWidth) * 3 + 3) & ~size_t(3);
        bits.assign(stride * kSourceHeight, 0);
        for (int y = 0; y < kSourceHeight; ++y) {
            // The positive height means that the last row comes first in memory: y = 0 goes to row
            // 479, at byte 479 * 1920 = 919680. Without the flip the picture would be upside down
            // beside Cairo's.
            uint8_t* row = bits.data() + size_t(kSourceHeight - 1 - y) * stride;
            for (int x = 0; x < kSourceWidth; ++x) {
                const uint32_t c = SourcePixel(x, y);
                // A 24-bit DIB stores blue, green, red, which is the low byte of 0xRRGGBB first.
                row[3 * x] = uint8_t(c), row[3 * x + 1] = uint8_t(c >> 8);
                row[3 * x + 2] = uint8_t(c >> 16);
            }
        }
        GpBitmap* b = nullptr;
        KXGdipCreateBitmapFromGdiDib(&info, bits.data(), &b);
        return b;
    }();
    return reinterpret_cast<GpImage*>(image);
}

// The same picture for Cairo, made once and kept. Rows run top-down here, so y needs no flip.
cairo_surface_t* CairoSource() {
    static cairo_surface_t* surface = [] {
        cairo_surface_t* s =
            cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSourceWidth, kSourceHeight);
        uint8_t* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < kSourceHeight; ++y) {
            for (int x = 0; x < kSourceWidth; ++x) {
                const uint32_t c = SourcePixel(x, y);
                // An RGB24 pixel is a 32-bit word in native byte order with the top byte unused,
                // so 0x00RRGGBB is copied as it stands.
                memcpy(data + size_t(y) * stride + 4 * size_t(x), &c, 4);
            }
        }
        // Cairo has to be told about pixels written behind its back, or it may go on using what it
        // had cached for the surface.
        cairo_surface_mark_dirty(s);
        return s;
    }();
    return surface;
}

DrawCase Scale(const char* name, InterpolationMode mode, cairo_filter_t filter) {
    DrawCase c;
    c.name = std::string("image/") + name;
    // The mode is state of the graphics context, so it is set once before the loop and holds for
    // each draw.
    c.kx5Setup = [mode](GpGraphics* g) { KXGdipSetInterpolationMode(g, mode); };
    c.kx5 = [](GpGraphics* g) { KXGdipDrawImageRectI(g, SourceImage(), 0, 0, kWidth, kHeight); };
    c.cairoSetup = [filter](cairo_t* cr) {
        // The scale must come before the source is set, because Cairo fixes a source to the user
        // space in force at that moment. In the other order the image would stay at 640 x 480.
        cairo_scale(cr, double(kWidth) / kSourceWidth, double(kHeight) / kSourceHeight);
        cairo_set_source_surface(cr, CairoSource(), 0, 0);
        // The filter belongs to the pattern that the line above has just created, so setting it
        // any earlier would change a different source.
        cairo_pattern_set_filter(cairo_get_source(cr), filter);
    };
    c.cairo = [](cairo_t* cr) { cairo_paint(cr); };
    return c;
}

std::vector<DrawCase> Make() {
    std::vector<DrawCase> cases;
    cases.push_back(Scale("nearest", InterpolationModeNearestNeighbor, CAIRO_FILTER_NEAREST));
    cases.push_back(Scale("bilinear", InterpolationModeBilinear, CAIRO_FILTER_BILINEAR));
    cases.push_back(Scale("highquality", InterpolationModeHighQuality, CAIRO_FILTER_BEST));
    return cases;
}

const AddCases added(Make);

// ---- pixman at 24 bits -------------------------------------------------------------------

void RegisterPixman(const char* name, pixman_filter_t filter) {
    // The lambda runs long after this function has returned, so it holds the filter by value. It
    // makes its images anew on each run, before the timed loop.
    Register(std::string("image/") + name + "/pixman", [filter](benchmark::State& state) {
        const int srcStride = (kSourceWidth * 3 + 3) & ~3;
        // Counted in 32-bit words, which gives the alignment pixman needs: 1920 * 480 / 4 =
        // 230400, and one to spare. The image only borrows this memory, so the vector must outlive
        // it.
        std::vector<uint32_t> srcBits(size_t(srcStride) * kSourceHeight / 4 + 1);
        pixman_image_t* src = pixman_image_create_bits(PIXMAN_r8g8b8, kSourceWidth,
                                                       kSourceHeight, srcBits.data(), srcStride);
        uint8_t* bytes = reinterpret_cast<uint8_t*>(srcBits.data());
        for (int y = 0; y < kSourceHeight; ++y) {
            for (int x = 0; x < kSourceWidth; ++x) {
                const uint32_t c = SourcePixel(x, y);
                uint8_t* p = bytes + size_t(y) * srcStride + 3 * size_t(x);
                p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16);
            }
        }
        // With null bits pixman allocates the pixels itself and frees them with the last
        // reference.
        pixman_image_t* dst =
            pixman_image_create_bits(PIXMAN_r8g8b8, kWidth, kHeight, nullptr, 0);
        pixman_transform_t scale;
        // A pixman transform maps destination to source, so the factors are the inverse of
        // Cairo's: 640 / 1024 = 0.625, which is exactly 40960 in 16.16 fixed point.
        pixman_transform_init_scale(&scale, pixman_double_to_fixed(double(kSourceWidth) / kWidth),
                                    pixman_double_to_fixed(double(kSourceHeight) / kHeight));
        pixman_image_set_transform(src, &scale);
        if (filter == PIXMAN_FILTER_SEPARABLE_CONVOLUTION) {
            int count = 0;
            // The cubic kernel reconstructs the source and the impulse kernel samples it at a
            // point, with no averaging over an area. The two 4s are bits of subpixel position, so
            // each axis has 16 phases.
            pixman_fixed_t* params = pixman_filter_create_separable_convolution(
                &count, pixman_double_to_fixed(double(kSourceWidth) / kWidth),
                pixman_double_to_fixed(double(kSourceHeight) / kHeight), PIXMAN_KERNEL_CUBIC,
                PIXMAN_KERNEL_CUBIC, PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_IMPULSE, 4, 4);
            // pixman copies the parameters, so the table can be freed at once.
            pixman_image_set_filter(src, filter, params, count);
            free(params);
        } else {
            pixman_image_set_filter(src, filter, nullptr, 0);
        }
        for (auto _ : state) {
            pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth,
                                     kHeight);
            benchmark::ClobberMemory();
        }
        pixman_image_unref(src);
        pixman_image_unref(dst);
    });
}

void RegisterAll() {
    // These names match those given to Scale, so that image/nearest/pixman lines up with
    // image/nearest/kx5 and image/nearest/cairo.
    RegisterPixman("nearest", PIXMAN_FILTER_NEAREST);
    RegisterPixman("bilinear", PIXMAN_FILTER_BILINEAR);
    RegisterPixman("highquality", PIXMAN_FILTER_SEPARABLE_CONVOLUTION);
}

const AddRegistrar registered(RegisterAll);

}  // namespace

}  // namespace kx5bench
