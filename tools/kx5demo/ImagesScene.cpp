// The "images" scene: bitmaps made in memory at 1, 4, 8, 24 and 32 bits, drawn unscaled,
// enlarged twice by nearest neighbour and bilinear filtering, reduced with HighQuality, onto a
// parallelogram under a rotation, blended by the alpha of a 32-bit image and clipped to an
// ellipse. Image draws leave the device copy to the caller: a frame filled last copies the
// whole design area to the device.
#include <cstring>
#include <vector>

#include "Scene.h"

namespace kx5demo {

namespace {

constexpr Fixed I(int v) { return FixedInt(v); }
constexpr int kW = 48, kH = 36;

// Colour of design pixel (x, y) of the test picture: 6 x 6 blocks of a hue grid.
uint32_t Picture(int x, int y) {
    const int bx = x / 6, by = y / 6;
    return 0xFF000000u | uint32_t(bx * 31) << 16 | uint32_t(by * 42) << 8 |
           uint32_t(((bx + by) & 1) ? 0xE0 : 0x30);
}

// A bitmap of kW x kH at the given depth; indexed depths get a table and indices of it.
GpImage* MakeImage(int bits, int width, int height, bool alpha) {
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD table[256];
    } info;
    memset(&info, 0, sizeof info);
    info.h.biSize = sizeof info.h;
    info.h.biWidth = width;
    info.h.biHeight = height;  // bottom-up, as files are
    info.h.biPlanes = 1;
    info.h.biBitCount = WORD(bits);
    const int colours = bits <= 8 ? 1 << bits : 0;
    info.h.biClrUsed = DWORD(colours);
    for (int i = 0; i < colours; ++i) {
        const int v = i * 255 / (colours - 1);
        info.table[i] = RGBQUAD{BYTE(255 - v), BYTE(v / 2 + 60), BYTE(v), 0xFF};
    }
    const int stride = (width * bits + 31) / 32 * 4;
    std::vector<BYTE> pixels(size_t(stride) * height);
    for (int y = 0; y < height; ++y) {
        BYTE* row = &pixels[size_t(height - 1 - y) * stride];
        for (int x = 0; x < width; ++x) {
            const uint32_t c = Picture(x * kW / width, y * kH / height);
            const int index = ((x / 6) * 3 + (y / 6) * 5) % (colours ? colours : 1);
            switch (bits) {
                case 1:
                    if (index) row[x / 8] |= BYTE(0x80 >> (x % 8));
                    break;
                case 4:
                    row[x / 2] |= BYTE(x % 2 ? index : index << 4);
                    break;
                case 8:
                    row[x] = BYTE(index * 37);
                    break;
                case 24:
                    row[x * 3] = BYTE(c), row[x * 3 + 1] = BYTE(c >> 8);
                    row[x * 3 + 2] = BYTE(c >> 16);
                    break;
                case 32: {
                    const uint32_t a =
                        alpha ? uint32_t(x * 255 / (width - 1)) << 24 : c & 0xFF000000;
                    const uint32_t word = a | (c & 0xFFFFFF);
                    memcpy(row + x * 4, &word, 4);
                    break;
                }
            }
        }
    }
    GpBitmap* bitmap = nullptr;
    if (KXGdipCreateBitmapFromGdiDib(reinterpret_cast<BITMAPINFO*>(&info), pixels.data(),
                                     &bitmap) != Ok) {
        KXGdipDisposeImage(reinterpret_cast<GpImage*>(bitmap));
        return nullptr;
    }
    return reinterpret_cast<GpImage*>(bitmap);
}

GpStatus Fill(GpGraphics* g, ARGB colour, GpPath* path, int x, int y, int w, int h) {
    GpSolidFill* brush = nullptr;
    GpStatus status = KXGdipCreateSolidFill(colour, &brush);
    if (status != Ok) return status;
    status =
        path ? KXGdipFillPath(g, reinterpret_cast<GpBrush*>(brush), path)
             : KXGdipFillRectangle(g, reinterpret_cast<GpBrush*>(brush), I(x), I(y), I(w), I(h));
    KXGdipDeleteBrush(reinterpret_cast<GpBrush*>(brush));
    return status;
}

// The area an image may cover is given in device pixels, not through the world transform: the
// images are drawn with the transform reset, their design coordinates scaled by these.
struct Device {
    Fixed sx = 0, sy = 0;
    int X(int x) const { return int((int64_t(x) * sx + (int64_t(1) << 31)) >> 32); }
    int Y(int y) const { return int((int64_t(y) * sy + (int64_t(1) << 31)) >> 32); }
    GpStatus Draw(GpGraphics* g, GpImage* image, int x, int y, int w, int h) const {
        return KXGdipDrawImageRectI(g, image, X(x), Y(y), X(x + w) - X(x), Y(y + h) - Y(y));
    }
};

}  // namespace

GpStatus DrawImages(GpGraphics* g) {
    StatusKeeper s;
    GpImage* depth[5] = {MakeImage(1, kW, kH, false), MakeImage(4, kW, kH, false),
                         MakeImage(8, kW, kH, false), MakeImage(24, kW, kH, false),
                         MakeImage(32, kW, kH, false)};
    GpImage* large = MakeImage(24, kW * 4, kH * 4, false);
    GpImage* translucent = MakeImage(32, kW * 2, kH * 2, true);
    for (GpImage* image : depth) s = image ? Ok : OutOfMemory;
    s = large && translucent ? Ok : OutOfMemory;

    if (s.status == Ok) {
        // Stripes for the translucent image to show its alpha over.
        for (int i = 0; i < 6; ++i) {
            s = Fill(g, i % 2 ? 0xFF2040C0 : 0xFFE0C020, nullptr, 20 + i * 20, 220, 20, 90);
        }
        Device d;
        DesignScale(&d.sx, &d.sy);
        GraphicsState state = 0;
        s = KXGdipSaveGraphics(g, &state);
        s = KXGdipResetWorldTransform(g);
        // Unscaled at each depth (at the design size).
        for (int i = 0; i < 5; ++i) s = d.Draw(g, depth[i], 20 + i * 60, 20, kW, kH);
        // Twice the size: nearest, then bilinear.
        s = KXGdipSetInterpolationMode(g, InterpolationModeNearestNeighbor);
        s = d.Draw(g, depth[3], 20, 80, kW * 2, kH * 2);
        // The bilinear one puts its corner pixels twice as far apart, so that every sample
        // falls on or halfway between source pixels.
        s = KXGdipSetInterpolationMode(g, InterpolationModeBilinear);
        s = d.Draw(g, depth[3], 130, 80, kW * 2 - 1, kH * 2 - 1);
        // A quarter of 192 x 144, filtered.
        s = KXGdipSetInterpolationMode(g, InterpolationModeHighQuality);
        s = d.Draw(g, large, 240, 80, kW, kH);
        // Onto a parallelogram under a rotation of 4 degrees: the image follows the rotation,
        // the area it may cover is the parallelogram as given.
        s = KXGdipSetInterpolationMode(g, InterpolationModeHighQualityBilinear);
        s = KXGdipRotateWorldTransform(g, I(4), MatrixOrderPrepend);
        const GpPoint corners[3] = {{d.X(360), d.Y(60)}, {d.X(480), d.Y(80)}, {d.X(380), d.Y(160)}};
        s = KXGdipDrawImagePointsI(g, depth[3], corners, 3);
        s = KXGdipResetWorldTransform(g);
        // Alpha rising left to right over the stripes.
        s = KXGdipSetInterpolationMode(g, InterpolationModeNearestNeighbor);
        s = d.Draw(g, translucent, 20, 230, kW * 2, kH * 2);
        // Clipped to an ellipse (clips are in device pixels too).
        GpPath* ellipse = nullptr;
        GpMatrix* scale = nullptr;
        s = KXGdipCreatePath(FillModeAlternate, &ellipse);
        s = KXGdipAddPathEllipse(ellipse, I(200), I(200), I(180), I(130));
        s = KXGdipCreateMatrix2(d.sx, 0, 0, d.sy, 0, 0, &scale);
        s = KXGdipTransformPath(ellipse, scale);
        s = KXGdipSetClipPath(g, ellipse, CombineModeReplace);
        s = KXGdipSetInterpolationMode(g, InterpolationModeBilinear);
        s = d.Draw(g, large, 180, 190, 220, 170);
        KXGdipDeleteMatrix(scale);
        KXGdipDeletePath(ellipse);
        s = KXGdipSetInterpolationMode(g, InterpolationModeDefault);
        s = KXGdipRestoreGraphics(g, state);
        // The frame: its fill copies everything inside it to the device.
        GpPath* frame = nullptr;
        s = KXGdipCreatePath(FillModeAlternate, &frame);
        s = KXGdipAddPathRectangle(frame, 0, 0, I(kDesignWidth), I(kDesignHeight));
        s = KXGdipAddPathRectangle(frame, I(4), I(4), I(kDesignWidth - 8), I(kDesignHeight - 8));
        s = Fill(g, 0xFF404040, frame, 0, 0, 0, 0);
        KXGdipDeletePath(frame);
    }
    for (GpImage* image : depth) KXGdipDisposeImage(image);
    KXGdipDisposeImage(large);
    KXGdipDisposeImage(translucent);
    return s.status;
}

// Block centres of each unscaled depth, of both enlargements and of the rotated parallelogram; a
// column of the translucent image over a stripe; inside and outside the clip ellipse; the frame.
// The reduction has no probe: its filter reaches further at the design size than at twice it.
extern const std::vector<Probe> kImagesProbes = {
    {20 + 3, 20 + 3, 0x003CFF},  {80 + 9, 20 + 9, 0x888077},    {140 + 3, 20 + 9, 0xB99846},
    {200 + 3, 20 + 3, 0x000030}, {200 + 9, 20 + 15, 0x1F54E0},  {260 + 9, 20 + 9, 0x1F2A30},
    {20 + 6, 80 + 6, 0x000030},  {130 + 18, 80 + 18, 0x1F2A30}, {410, 100, 0x5D00E0},
    {440, 110, 0x9B00E0},        {20 + 25, 250, 0x273AC8},      {250, 250, 0x3E5430},
    {300, 280, 0x7C7EE0},        {190, 350, 0xFFFFFF},          {2, 240, 0x404040},
};

}  // namespace kx5demo
