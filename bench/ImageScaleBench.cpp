// Scaling a 640 x 480 24-bit image up to 1024 x 768 and down to 320 x 240, beside pixman.
//   Ours: KXGdipDrawImageRectI in each interpolation mode onto a 24-bit DIB-section context.
//   pixman: pixman_image_composite32 with PIXMAN_OP_SRC, a scale transform and
//       PIXMAN_FILTER_NEAREST or PIXMAN_FILTER_BILINEAR, from and to r8g8b8 (the same pixel
//       format as ours) and from and to x8r8g8b8 (the format pixman's fast paths serve).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "kx5gdip.h"

namespace {

constexpr int kSrcWidth = 640, kSrcHeight = 480;
// Width and height by target size. The first benchmark argument indexes this table unchecked, so
// OurModes and PixmanFilters may pass only 0 or 1.
constexpr int kSizes[2][2] = {{1024, 768}, {320, 240}};

// The source picture: 8 x 8 blocks of varying colour with a gradient across them.
uint32_t SourcePixel(int x, int y) {
    const uint32_t r = uint32_t(x * 255 / (kSrcWidth - 1));
    const uint32_t g = uint32_t(y * 255 / (kSrcHeight - 1));
    const uint32_t b = ((x / 8 + y / 8) & 1) ? 0xE0 : 0x20;
    return r << 16 | g << 8 | b;
}

// The negative height makes the DIB top-down, so row y starts at y * stride and the fill loop
// needs no flip. The image size field may stay zero for BI_RGB.
BITMAPINFO Header24(int width, int height) {
    BITMAPINFO info;
    memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// Rounds a row up to a multiple of 4 bytes: 5 pixels take 15 bytes and get 16, while 640 pixels
// take 1920 and need no padding.
int Stride24(int width) { return (width * 3 + 3) & ~3; }

// The static makes the start happen once, however many benchmarks call this. The library then
// stays started until the process ends, so the token is dropped.
void StartLibrary() {
    static const bool started = [] {
        uintptr_t token = 0;
        return KXGdiplusStartup(&token, nullptr, nullptr) == Ok;
    }();
    (void)started;
}

// The source as a bitmap made from memory, and a context on a 24-bit DIB section.
struct OurScaling {
    // Backs the bitmap, so it must not be resized once the bitmap exists. Members are destroyed
    // after the destructor's body, so the pixels outlast the image.
    std::vector<uint8_t> pixels;
    GpBitmap* image = nullptr;
    HDC dc = nullptr;
    HBITMAP section = nullptr;
    HGDIOBJ previous = nullptr;
    // Starts as null, like the image, which lets ScaleOurs tell afterwards whether construction
    // succeeded.
    GpGraphics* graphics = nullptr;

    // The order matters: the library is started first, and the section is selected into the
    // context before the graphics object is made from it, so that the drawing lands in the 24-bit
    // section.
    OurScaling(int width, int height) {
        StartLibrary();
        BITMAPINFO source = Header24(kSrcWidth, kSrcHeight);
        const int stride = Stride24(kSrcWidth);
        pixels.resize(size_t(stride) * kSrcHeight);
        for (int y = 0; y < kSrcHeight; ++y) {
            for (int x = 0; x < kSrcWidth; ++x) {
                const uint32_t c = SourcePixel(x, y);
                uint8_t* p = &pixels[size_t(y) * stride + size_t(x) * 3];
                p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16);
            }
        }
        KXGdipCreateBitmapFromGdiDib(&source, pixels.data(), &image);
        BITMAPINFO target = Header24(width, height);
        dc = KXCreateCompatibleDC(nullptr);
        void* bits = nullptr;
        section = KXCreateDIBSection(dc, &target, DIB_RGB_COLORS, &bits, nullptr, 0);
        previous = KXSelectObject(dc, section);
        KXGdipCreateFromHDC(dc, nullptr, &graphics);
    }
    // Takes things down in reverse: the graphics object goes before the context it draws on, and
    // the old bitmap is selected back because GDI does not delete a bitmap that is still selected.
    ~OurScaling() {
        KXGdipDeleteGraphics(graphics);
        KXGdipDisposeImage(reinterpret_cast<GpImage*>(image));
        if (previous) KXSelectObject(dc, previous);
        KXDeleteDC(dc);
        KXDeleteObject(section);
    }
};

// state.range(0): the target size (0 up, 1 down); state.range(1): the interpolation mode.
void ScaleOurs(benchmark::State& state) {
    const int width = kSizes[state.range(0)][0], height = kSizes[state.range(0)][1];
    OurScaling s(width, height);
    // The pointers are tested first, so the mode is set only on a graphics object that exists.
    // Setting it here also keeps it out of the timing.
    if (!s.graphics || !s.image ||
        KXGdipSetInterpolationMode(s.graphics, InterpolationMode(state.range(1))) != Ok) {
        state.SkipWithError("no context or image");
        return;
    }
    GpImage* image = reinterpret_cast<GpImage*>(s.image);
    for (auto _ : state) {
        if (KXGdipDrawImageRectI(s.graphics, image, 0, 0, width, height) != Ok) {
            // SkipWithError does not leave the loop by itself, so the break is needed.
            state.SkipWithError("draw failed");
            break;
        }
        benchmark::ClobberMemory();
    }
}

// state.range(0): the target size; state.range(1): 0 nearest, 1 bilinear; state.range(2): 0
// r8g8b8, 1 x8r8g8b8.
void ScalePixman(benchmark::State& state) {
    const int width = kSizes[state.range(0)][0], height = kSizes[state.range(0)][1];
    const bool packed = state.range(2) == 0;
    const pixman_format_code_t format = packed ? PIXMAN_r8g8b8 : PIXMAN_x8r8g8b8;
    // Null bits and a stride of 0 let pixman allocate the pixels and choose the row length, which
    // is why the stride is read back below.
    pixman_image_t* src = pixman_image_create_bits(format, kSrcWidth, kSrcHeight, nullptr, 0);
    pixman_image_t* dst = pixman_image_create_bits(format, width, height, nullptr, 0);
    uint8_t* bits = reinterpret_cast<uint8_t*>(pixman_image_get_data(src));
    const int stride = pixman_image_get_stride(src);
    for (int y = 0; y < kSrcHeight; ++y) {
        for (int x = 0; x < kSrcWidth; ++x) {
            const uint32_t c = SourcePixel(x, y);
            // The stride is in bytes, hence the byte pointer. In r8g8b8, pixel (10, 2) lies at 2 *
            // 1920 + 10 * 3 = 3870.
            uint8_t* p = bits + size_t(y) * stride + size_t(x) * (packed ? 3 : 4);
            if (packed) {
                p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16);
            } else {
                memcpy(p, &c, 4);
            }
        }
    }
    pixman_transform_t scale;
    // Source pixels per target pixel, in 16.16 fixed point: going up, 640 / 1024 gives 40960
    // (0.625), and going down, 640 / 320 gives 131072 (2.0). Both are exact.
    pixman_transform_init_scale(&scale, pixman_int_to_fixed(kSrcWidth) / width,
                                pixman_int_to_fixed(kSrcHeight) / height);
    pixman_image_set_transform(src, &scale);
    pixman_image_set_filter(src, state.range(1) ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST,
                            nullptr, 0);
    // Bilinear samples reach past the edge when enlarging: the centre of target column 0 maps to
    // 0.3125, which lies between source columns -1 and 0. Padding repeats the edge pixel there,
    // where the default would blend in transparent black.
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, width, height);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

void OurModes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"down", "mode"});
    for (int size = 0; size < 2; ++size) {
        for (int mode : {InterpolationModeNearestNeighbor, InterpolationModeBilinear,
                         InterpolationModeDefault, InterpolationModeLowQuality,
                         InterpolationModeHighQualityBilinear, InterpolationModeBicubic,
                         InterpolationModeHighQualityBicubic, InterpolationModeHighQuality}) {
            b->Args({size, mode});
        }
    }
}

// Gives 2 x 2 x 2 = 8 runs, with the arguments in the order ScalePixman reads them.
void PixmanFilters(benchmark::internal::Benchmark* b) {
    b->ArgNames({"down", "bilinear", "x8r8g8b8"});
    for (int size = 0; size < 2; ++size) {
        for (int filter = 0; filter < 2; ++filter) {
            for (int format = 0; format < 2; ++format) b->Args({size, filter, format});
        }
    }
}

BENCHMARK(ScaleOurs)->Apply(OurModes)->Unit(benchmark::kMillisecond);
BENCHMARK(ScalePixman)->Apply(PixmanFilters)->Unit(benchmark::kMillisecond);

}  // namespace
