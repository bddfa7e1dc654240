// Shared pieces of the fuzz targets: the library started for one input and stopped after it
// (so the glyph cache and the default brushes start afresh and any leak shows), a device root
// without fonts, a canvas with a graphics context, and a reader that turns input bytes into
// call arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ftw.h>
#include <string>
#include <sys/stat.h>

#include "kx5gdip.h"
#include "kx5platform.h"

namespace kx5::fuzz {

}  // namespace kx5::fuzz

// The installed collection is read at every start: an empty root keeps that cheap and makes
// each input's run independent of the host's fonts. (Each target includes this header once;
// one that makes a root of its own defines KX5_FUZZ_OWN_ROOT first.)
#ifndef KX5_FUZZ_OWN_ROOT
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    KXSetDeviceRoot("/nonexistent-kx5-fuzz-root");
    return 0;
}
#endif

namespace kx5::fuzz {

// A new, empty folder <base>/<prefix>-NNNNNN, removed with what it holds when the process
// exits; the base is /dev/shm where it is a folder (a file written for every input stays in
// memory), else /tmp. The number is the first free one, always six digits, so that no run's
// coverage depends on random letters of the name.
inline std::string TemporaryFolder(const char* prefix) {
    static std::string made;
    struct stat shm;
    const char* base = stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode) ? "/dev/shm" : "/tmp";
    for (unsigned n = 0; n < 1000000; ++n) {
        char name[128];
        std::snprintf(name, sizeof name, "%s/%s-%06u", base, prefix, n);
        if (mkdir(name, 0700) != 0) continue;
        made = name;
        std::atexit([] {
            nftw(made.c_str(),
                 [](const char* path, const struct stat*, int, struct FTW*) {
                     return std::remove(path) == 0 ? 0 : 0;
                 },
                 16, FTW_DEPTH | FTW_PHYS);
        });
        return made;
    }
    std::abort();
}

struct Started {
    Started() { ok = KXGdiplusStartup(nullptr, nullptr, nullptr) == Ok; }
    ~Started() {
        if (ok) KXGdiplusShutdown(0);
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;
    bool ok;
};

// A library bitmap of bitCount bits (1, 4, 8, 24 or 32; a grey ramp as colour table) with a
// graphics context on it.
struct Canvas {
    GpBitmap* bitmap = nullptr;
    GpGraphics* g = nullptr;
    Canvas(int width, int height, int bitCount = 24) {
        struct {
            BITMAPINFOHEADER header;
            RGBQUAD colors[256];
        } info;
        memset(&info, 0, sizeof info);
        info.header.biSize = sizeof(BITMAPINFOHEADER);
        info.header.biWidth = width;
        info.header.biHeight = -height;
        info.header.biPlanes = 1;
        info.header.biBitCount = WORD(bitCount);
        info.header.biCompression = BI_RGB;
        if (bitCount <= 8) {
            const int n = 1 << bitCount;
            info.header.biClrUsed = DWORD(n);
            for (int i = 0; i < n; ++i) {
                const BYTE v = BYTE(i * 255 / (n - 1));
                info.colors[i] = RGBQUAD{v, v, v, 0};
            }
        }
        if (KXGdipCreateBitmapFromGdiDib(reinterpret_cast<const BITMAPINFO*>(&info), nullptr,
                                         &bitmap) != Ok)
            return;
        KXGdipGetImageGraphicsContext(reinterpret_cast<GpImage*>(bitmap), &g);
    }
    ~Canvas() {
        if (g) KXGdipDeleteGraphics(g);
        KXGdipDisposeImage(reinterpret_cast<GpImage*>(bitmap));
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
};

struct SolidInk {
    GpSolidFill* solid = nullptr;
    explicit SolidInk(ARGB colour = 0xFF000000) { KXGdipCreateSolidFill(colour, &solid); }
    ~SolidInk() { KXGdipDeleteBrush(reinterpret_cast<GpBrush*>(solid)); }
    SolidInk(const SolidInk&) = delete;
    SolidInk& operator=(const SolidInk&) = delete;
    GpBrush* brush() const { return reinterpret_cast<GpBrush*>(solid); }
};

// An image drawn unscaled, scaled, mirrored, transformed and cut out, with every interpolation
// mode or (everyMode false) with one; w and h its size.
inline void DrawImageEveryWay(GpGraphics* g, GpImage* image, int w, int h, bool everyMode) {
    KXGdipDrawImageI(g, image, 1, 2);
    KXGdipDrawImageI(g, image, -w / 2, -h / 2);
    KXGdipDrawImagePointRectI(g, image, 4, 4, 1, 1, w - 1, h - 1, UnitPixel);
    KXGdipDrawImagePointRectI(g, image, -3, -3, -2, -2, w + 4, h + 4, UnitPixel);
    for (InterpolationMode mode = -1; mode <= 8; ++mode) {
        if (!everyMode && mode != InterpolationModeBilinear) continue;
        KXGdipSetInterpolationMode(g, mode);
        KXGdipDrawImageRectI(g, image, 3, 1, 29, 17);   // scaled to a fixed size
        KXGdipDrawImageRectI(g, image, 40, 30, -9, -7);  // mirrored
        const GpPoint rotated[3] = {{20, 2}, {38, 14}, {8, 20}};
        KXGdipDrawImagePointsI(g, image, rotated, 3);
        KXGdipDrawImageRectRectI(g, image, 2, 3, 31, 23, w / 4, h / 3, w - w / 4, h - h / 3,
                                 UnitPixel, nullptr, nullptr, nullptr);
    }
    // Sources partly outside the image, destinations mostly outside the surface, no area.
    KXGdipDrawImageRectI(g, image, 0, 0, w * 3, h * 2 + 1);
    const GpPoint rotated[3] = {{20, 2}, {38, 14}, {8, 20}};
    KXGdipDrawImagePointsRectI(g, image, rotated, 3, w / 3, h / 4, w / 2 + 1, h / 2 + 1,
                               UnitPixel, nullptr, nullptr, nullptr);
    KXGdipDrawImageRectRectI(g, image, 2, 3, 31, 23, -5, -7, w + 9, h + 11, UnitPixel, nullptr,
                             nullptr, nullptr);
    const GpPoint flat[3] = {{5, 5}, {5, 5}, {30, 30}};
    KXGdipDrawImagePointsI(g, image, flat, 3);
}

// Input bytes as values; past the end every read gives 0.
class Bytes {
  public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Empty() const { return at_ >= size_; }
    size_t Left() const { return at_ < size_ ? size_ - at_ : 0; }
    uint8_t Peek() const { return at_ < size_ ? data_[at_] : 0; }
    uint8_t U8() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t U16() { return uint16_t(U8() | U8() << 8); }
    uint32_t U32() { return U16() | uint32_t(U16()) << 16; }
    uint64_t U64() { return U32() | uint64_t(U32()) << 32; }
    int32_t Int() {
        switch (U8() & 7) {
        case 0: return int8_t(U8());
        case 1: return int16_t(U16());
        case 2: return int32_t(U32());
        case 3: return INT32_MIN;
        case 4: return INT32_MAX;
        default: return U8() % 64;
        }
    }
    // Mostly pixel-sized values with a fraction, sometimes any 64 bits or an edge value.
    Fixed Value() {
        const uint8_t kind = U8();
        switch (kind & 15) {
        case 0: return Fixed(U64());
        case 1: return INT64_MIN;
        case 2: return INT64_MAX;
        case 3: return Fixed(int16_t(U16())) << 32;            // whole, up to 32767 pixels
        case 4: return Fixed(int32_t(U32()));                  // below one pixel
        case 5: return Fixed(uint64_t(int64_t(int32_t(U32()))) << 16);  // +-32768 with fraction
        case 6: return Fixed(kind >> 4) - 8;                   // a few ulps around 0
        default: return Fixed(uint64_t(int64_t(int16_t(U16()) % 160)) << 32) + Fixed(U16()) * 65536;
        }
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

}  // namespace kx5::fuzz
