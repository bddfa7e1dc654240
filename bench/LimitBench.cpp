// Limits: the library's widest stores beside memset and memcpy of the same bytes. A solid
// rectangle over the whole of a 24-bit and a 32-bit surface of 1024 x 768 and 4096 x 4096
// pixels (KXGdipFillRectangle), and an unscaled draw of a 24-bit image of 640 x 480 and of
// 1024 x 768 pixels onto the 1024 x 768 screen (KXGdipDrawImageI). The peers store, or copy,
// as many bytes as the surface, or the image, holds.
#include <cstring>
#include <memory>

#include "Shapes.h"

namespace kx5bench {

namespace {

// A top-down DIB section of `bits` bits per pixel in a memory DC, with a graphics context.
class Surface {
  public:
    Surface(int width, int height, int bits) {
        BITMAPINFO info;
        memset(&info, 0, sizeof info);
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = WORD(bits);
        info.bmiHeader.biCompression = BI_RGB;
        dc_ = KXCreateCompatibleDC(nullptr);
        void* pixels = nullptr;
        section_ = dc_ ? KXCreateDIBSection(dc_, &info, DIB_RGB_COLORS, &pixels, nullptr, 0)
                       : nullptr;
        previous_ = section_ ? KXSelectObject(dc_, section_) : nullptr;
        if (!previous_ || !pixels || KXGdipCreateFromHDC(dc_, nullptr, &graphics_) != Ok) {
            graphics_ = nullptr;
        }
    }
    ~Surface() {
        if (graphics_) KXGdipDeleteGraphics(graphics_);
        if (previous_) KXSelectObject(dc_, previous_);
        if (dc_) KXDeleteDC(dc_);
        if (section_) KXDeleteObject(section_);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    GpGraphics* graphics() const { return graphics_; }

  private:
    HDC dc_ = nullptr;
    HBITMAP section_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    GpGraphics* graphics_ = nullptr;
};

size_t SurfaceBytes(int width, int height, int bits) {
    return ((size_t(width) * size_t(bits) / 8 + 3) & ~size_t(3)) * size_t(height);
}

void Memset(benchmark::State& state, size_t bytes) {
    std::unique_ptr<uint8_t[]> block(new uint8_t[bytes]);
    memset(block.get(), 0, bytes);
    for (auto _ : state) {
        memset(block.get(), 0x66, bytes);
        benchmark::ClobberMemory();
    }
}

void Memcpy(benchmark::State& state, size_t bytes) {
    std::unique_ptr<uint8_t[]> from(new uint8_t[bytes]), to(new uint8_t[bytes]);
    memset(from.get(), 0x66, bytes), memset(to.get(), 0, bytes);
    for (auto _ : state) {
        memcpy(to.get(), from.get(), bytes);
        benchmark::ClobberMemory();
    }
}

void RegisterFill(int width, int height, int bits) {
    const std::string name = "limit/fill" + std::to_string(width) + "x" + std::to_string(height) +
                             (bits == 32 ? "x32" : "");
    Register(name + "/kx5", [=](benchmark::State& state) {
        Started started;
        Surface surface(width, height, bits);
        if (!started.ok() || !surface.graphics()) return state.SkipWithError("no surface");
        for (auto _ : state) {
            KXGdipFillRectangle(surface.graphics(), InkBrush(), 0, 0, Whole(width),
                                Whole(height));
            benchmark::ClobberMemory();
        }
    });
    const size_t bytes = SurfaceBytes(width, height, bits);
    Register(name + "/memset", [=](benchmark::State& state) { Memset(state, bytes); });
    Register(name + "/memcpy", [=](benchmark::State& state) { Memcpy(state, bytes); });
}

// A 24-bit top-down image of two ramps, drawn at (0, 0) at its own size.
void RegisterImage(int width, int height) {
    const std::string name = "limit/image" + std::to_string(width) + "x" + std::to_string(height);
    Register(name + "/kx5", [=](benchmark::State& state) {
        Started started;
        Kx5Target target;
        const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
        std::vector<uint8_t> bits(stride * size_t(height));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint8_t* p = &bits[size_t(y) * stride + 3 * size_t(x)];
                p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t(x ^ y);
            }
        }
        BITMAPINFO info;
        memset(&info, 0, sizeof info);
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = BI_RGB;
        GpBitmap* image = nullptr;
        if (!started.ok() || !target.ok() ||
            KXGdipCreateBitmapFromGdiDib(&info, bits.data(), &image) != Ok) {
            return state.SkipWithError("no image");
        }
        for (auto _ : state) {
            KXGdipDrawImageI(target.graphics(), reinterpret_cast<GpImage*>(image), 0, 0);
            benchmark::ClobberMemory();
        }
        KXGdipDisposeImage(reinterpret_cast<GpImage*>(image));
    });
    const size_t bytes = SurfaceBytes(width, height, 24);
    Register(name + "/memset", [=](benchmark::State& state) { Memset(state, bytes); });
    Register(name + "/memcpy", [=](benchmark::State& state) { Memcpy(state, bytes); });
}

void RegisterAll() {
    for (int bits : {24, 32}) {
        RegisterFill(1024, 768, bits);
        RegisterFill(4096, 4096, bits);
    }
    RegisterImage(640, 480);
    RegisterImage(1024, 768);
}

const AddRegistrar registered(RegisterAll);

}  // namespace

}  // namespace kx5bench
