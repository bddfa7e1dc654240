// The row loops of image draws, mapped and direct, against the per-pixel reference, byte for
// byte.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "api/Handles.h"
#include "support/LentHandle.h"
#include "foundation/Memory.h"
#include "foundation/platform/PlatformTestSupport.h"
#include "graphics/Graphics.h"
#include "kx5gdip.h"
#include "surfaces/Bitmap.h"
#include "surfaces/ImageDrawing.h"

namespace {

using Random = std::mt19937;

int Uniform(Random& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

// A random image of 1, 4, 8, 24 or 32 bits: random pixel bytes, a random colour table (of
// fewer entries than the indices reach, sometimes), rows either way up.
kx5::Bitmap* RandomImage(Random& rng, int width, int height, int bits) {
    const int entries = bits <= 8 ? Uniform(rng, 0, 1 << bits) : 0;
    std::vector<uint8_t> header(sizeof(BITMAPINFOHEADER) + size_t(1 << 8) * sizeof(RGBQUAD));
    auto* info = reinterpret_cast<BITMAPINFOHEADER*>(header.data());
    info->biSize = sizeof *info;
    info->biWidth = width;
    info->biHeight = Uniform(rng, 0, 1) ? height : -height;
    info->biPlanes = 1;
    info->biBitCount = WORD(bits);
    info->biClrUsed = DWORD(entries);
    for (size_t i = sizeof *info; i < header.size(); ++i) header[i] = uint8_t(rng());
    std::vector<uint8_t> pixels(size_t((width * bits + 31) / 32 * 4) * height);
    // Alphas of 0 and 255 are common in real images: a third of the 32-bit pixels each.
    for (size_t i = 0; i < pixels.size(); ++i) {
        const int pick = Uniform(rng, 0, 2);
        pixels[i] = bits == 32 && i % 4 == 3 && pick < 2 ? uint8_t(pick ? 255 : 0) : uint8_t(rng());
    }
    kx5::Bitmap* image = kx5::New<kx5::Bitmap>(info, pixels.data());
    EXPECT_TRUE(image && image->bits);
    return image;
}

// One draw: the destination points, the source rectangle, mode, clip and world transform.
struct Draw {
    GpPoint p[3];
    int srcX, srcY, srcW, srcH;
    InterpolationMode mode;
    int clip;  // 0 none, 1 rectangle, 2 rectangle with a hole, 3 ellipse, 4 outside a rectangle
    int transform;  // 0 identity, 1 scale, 2 mirror and shift, 3 rotation
    FixedRect clipRect;
};

Draw RandomDraw(Random& rng, const kx5::Bitmap& image, int surfaceW, int surfaceH) {
    Draw d;
    const int x = Uniform(rng, -8, surfaceW), y = Uniform(rng, -8, surfaceH);
    const int w = Uniform(rng, -10, 2 * surfaceW), h = Uniform(rng, -10, 2 * surfaceH);
    d.p[0] = {x, y};
    switch (Uniform(rng, 0, 5)) {
        case 0:  // turned a quarter: the top edge runs down
            d.p[1] = {x, y + h}, d.p[2] = {x + w, y};
            break;
        case 1:  // any parallelogram
            d.p[1] = {x + w, y + Uniform(rng, -6, 6)}, d.p[2] = {x + Uniform(rng, -6, 6), y + h};
            break;
        default:
            d.p[1] = {x + w - 1, y}, d.p[2] = {x, y + h - 1};
    }
    d.srcX = 0, d.srcY = 0, d.srcW = image.width, d.srcH = image.height;
    if (Uniform(rng, 0, 3) == 0) {
        d.srcX = Uniform(rng, -3, image.width), d.srcY = Uniform(rng, -3, image.height);
        d.srcW = Uniform(rng, 1, image.width + 4), d.srcH = Uniform(rng, 1, image.height + 4);
    }
    d.mode = InterpolationMode(Uniform(rng, 0, 7));
    d.clip = Uniform(rng, 0, 5) < 2 ? 0 : Uniform(rng, 1, 4);
    d.transform = Uniform(rng, 0, 7) < 5 ? 0 : Uniform(rng, 1, 3);
    const int cx = Uniform(rng, -4, surfaceW), cy = Uniform(rng, -4, surfaceH);
    d.clipRect = {KX5_FIXED_FROM_INT(cx), KX5_FIXED_FROM_INT(cy),
                  KX5_FIXED_FROM_INT(Uniform(rng, 1, surfaceW)),
                  KX5_FIXED_FROM_INT(Uniform(rng, 1, surfaceH))};
    return d;
}

void Prepare(GpGraphics* g, const Draw& d) {
    ASSERT_EQ(KXGdipSetInterpolationMode(g, d.mode), Ok);
    const FixedRect& r = d.clipRect;
    switch (d.clip) {
        case 1:
            KXGdipSetClipRect(g, r.x, r.y, r.width, r.height, CombineModeReplace);
            break;
        case 2:
            KXGdipSetClipRect(g, r.x, r.y, r.width * 2, r.height, CombineModeReplace);
            KXGdipSetClipRect(g, r.x + r.width / 2, r.y + r.height / 4, r.width / 2, r.height / 2,
                              CombineModeExclude);
            break;
        case 3: {
            GpPath* path = nullptr;
            KXGdipCreatePath(FillModeAlternate, &path);
            KXGdipAddPathEllipse(path, r.x, r.y, r.width * 2, r.height * 2);
            KXGdipSetClipPath(g, path, CombineModeReplace);
            KXGdipDeletePath(path);
            break;
        }
        case 4: {
            GpRegion* region = nullptr;
            KXGdipCreateRegion(&region);
            KXGdipCombineRegionRect(region, &r, CombineModeExclude);
            KXGdipSetClipRegion(g, region, CombineModeReplace);
            KXGdipDeleteRegion(region);
            break;
        }
    }
    switch (d.transform) {
        case 1:
            KXGdipScaleWorldTransform(g, KX5_FIXED_FROM_INT(3) / 2, KX5_FIXED_FROM_INT(2) / 3,
                                      MatrixOrderPrepend);
            break;
        case 2:
            KXGdipScaleWorldTransform(g, -KX5_FIXED_FROM_INT(1), KX5_FIXED_FROM_INT(1),
                                      MatrixOrderPrepend);
            KXGdipTranslateWorldTransform(g, KX5_FIXED_FROM_INT(20), KX5_FIXED_FROM_INT(1),
                                          MatrixOrderAppend);
            break;
        case 3:
            KXGdipRotateWorldTransform(g, KX5_FIXED_FROM_INT(10), MatrixOrderPrepend);
            break;
    }
}

// Random images drawn onto random surfaces of both depths by every mode, upright and turned,
// clipped or not, enlarged and reduced: the row walks leave every byte as the reference does.
TEST(ScaledRows, EqualThePerPixelReferenceByteForByte) {
    Random rng(20240611);
    const int depths[] = {1, 4, 8, 24, 24, 32, 32};
    for (int n = 0; n < 3000; ++n) {
        const int big = Uniform(rng, 0, 9) == 0;
        kx5::Bitmap* image = RandomImage(rng, Uniform(rng, 1, big ? 60 : 9),
                                         Uniform(rng, 1, big ? 50 : 9), depths[Uniform(rng, 0, 6)]);
        const int surfaceBits = Uniform(rng, 0, 1) ? 24 : 32;
        const int surfaceW = Uniform(rng, 1, 40), surfaceH = Uniform(rng, 1, 30);
        kx5::test::Section fast(surfaceBits, surfaceW, Uniform(rng, 0, 1) ? surfaceH : -surfaceH);
        const size_t bytes = size_t(fast.stride) * surfaceH;
        kx5::test::Section reference(surfaceBits, surfaceW, fast.topDown ? -surfaceH : surfaceH);
        for (size_t i = 0; i < bytes; ++i) static_cast<uint8_t*>(fast.raw)[i] = uint8_t(rng());
        memcpy(reference.raw, fast.raw, bytes);
        const Draw d = RandomDraw(rng, *image, surfaceW, surfaceH);
        GpGraphics* g[2] = {nullptr, nullptr};
        ASSERT_EQ(KXGdipCreateFromHDC(fast.dc, nullptr, &g[0]), Ok);
        ASSERT_EQ(KXGdipCreateFromHDC(reference.dc, nullptr, &g[1]), Ok);
        for (GpGraphics* each : g) Prepare(each, d);
        const GpStatus a =
            kx5::DrawImageMapped(ToObject(g[0]), image, d.p[0], d.p[1],
                                 d.p[2], d.srcX, d.srcY, d.srcW, d.srcH);
        const GpStatus b =
            kx5::DrawImageMappedReference(ToObject(g[1]), image, d.p[0],
                                          d.p[1], d.p[2], d.srcX, d.srcY, d.srcW, d.srcH);
        EXPECT_EQ(a, b) << "case " << n;
        ASSERT_EQ(memcmp(fast.raw, reference.raw, bytes), 0)
            << "case " << n << ": image " << image->width << "x" << image->height << "x"
            << image->bitsPerPixel << ", surface " << surfaceW << "x" << surfaceH << "x"
            << surfaceBits << ", points (" << d.p[0].x << "," << d.p[0].y << ") (" << d.p[1].x
            << "," << d.p[1].y << ") (" << d.p[2].x << "," << d.p[2].y << "), source " << d.srcX
            << "," << d.srcY << " " << d.srcW << "x" << d.srcH << ", mode " << d.mode << ", clip "
            << d.clip << ", transform " << d.transform;
        KXGdipDeleteGraphics(g[0]);
        KXGdipDeleteGraphics(g[1]);
        kx5::Delete(image);
    }
}

// Nearest draws of wide 24-bit images onto wide 24-bit surfaces, enlarged, reduced and
// mirrored, the last source column read by one or many surface columns, at the start, in the
// middle or the end of a clipped run: the same bytes as the reference.
TEST(ScaledRows, WideNearestRowsEqualTheReference) {
    Random rng(515);
    for (int n = 0; n < 400; ++n) {
        kx5::Bitmap* image = RandomImage(rng, Uniform(rng, 1, 160), Uniform(rng, 1, 6), 24);
        const int surfaceW = Uniform(rng, 1, 300), surfaceH = Uniform(rng, 1, 8);
        kx5::test::Section fast(24, surfaceW, -surfaceH), reference(24, surfaceW, -surfaceH);
        const size_t bytes = size_t(fast.stride) * surfaceH;
        for (size_t i = 0; i < bytes; ++i) static_cast<uint8_t*>(fast.raw)[i] = uint8_t(rng());
        memcpy(reference.raw, fast.raw, bytes);
        Draw d = RandomDraw(rng, *image, surfaceW, surfaceH);
        const int x = Uniform(rng, -20, surfaceW), w = Uniform(rng, -2 * surfaceW, 2 * surfaceW);
        d.p[0] = {x, 0}, d.p[1] = {x + w, 0}, d.p[2] = {x, surfaceH - 1};
        d.mode = InterpolationModeNearestNeighbor;
        d.clip = Uniform(rng, 0, 1), d.transform = 0;
        GpGraphics* g[2] = {nullptr, nullptr};
        ASSERT_EQ(KXGdipCreateFromHDC(fast.dc, nullptr, &g[0]), Ok);
        ASSERT_EQ(KXGdipCreateFromHDC(reference.dc, nullptr, &g[1]), Ok);
        for (GpGraphics* each : g) Prepare(each, d);
        EXPECT_EQ(kx5::DrawImageMapped(ToObject(g[0]), image, d.p[0],
                                       d.p[1], d.p[2], d.srcX, d.srcY, d.srcW, d.srcH),
                  Ok);
        EXPECT_EQ(kx5::DrawImageMappedReference(ToObject(g[1]), image,
                                                d.p[0], d.p[1], d.p[2], d.srcX, d.srcY, d.srcW,
                                                d.srcH),
                  Ok);
        ASSERT_EQ(memcmp(fast.raw, reference.raw, bytes), 0)
            << "case " << n << ": image " << image->width << ", surface " << surfaceW
            << ", x " << x << " width " << w << ", source " << d.srcX << " " << d.srcW;
        KXGdipDeleteGraphics(g[0]);
        KXGdipDeleteGraphics(g[1]);
        kx5::Delete(image);
    }
}

// An image drawn onto itself reads pixels the draw has already written; the row loops, which
// read ahead or copy whole rows, leave such draws to the reference.
TEST(ScaledRows, ImageDrawnOntoItselfEqualsTheReference) {
    Random rng(7);
    for (int bits : {24, 32}) {
        for (InterpolationMode mode : {InterpolationModeNearestNeighbor, InterpolationModeBilinear,
                                       InterpolationModeHighQuality}) {
            kx5::Bitmap* fast = RandomImage(rng, 20, 16, bits);
            kx5::Bitmap* reference = kx5::New<kx5::Bitmap>(*fast);
            const size_t bytes = size_t(fast->stride) * size_t(fast->height);
            GpGraphics* g[2] = {nullptr, nullptr};
            const kx5::test::LentHandle<kx5::Bitmap> fastHandle(fast), referenceHandle(reference);
            ASSERT_EQ(KXGdipGetImageGraphicsContext(reinterpret_cast<GpImage*>(fastHandle.get()),
                                                    &g[0]),
                      Ok);
            ASSERT_EQ(
                KXGdipGetImageGraphicsContext(reinterpret_cast<GpImage*>(referenceHandle.get()),
                                              &g[1]),
                Ok);
            const GpPoint p0{1, 2}, p1{18, 2}, p2{1, 15};
            for (GpGraphics* each : g) KXGdipSetInterpolationMode(each, mode);
            EXPECT_EQ(kx5::DrawImageMapped(ToObject(g[0]), fast, p0, p1, p2,
                                           3, 2, 9, 7),
                      Ok);
            EXPECT_EQ(kx5::DrawImageMappedReference(ToObject(g[1]),
                                                    reference, p0, p1, p2, 3, 2, 9, 7),
                      Ok);
            EXPECT_EQ(memcmp(fast->bits, reference->bits, bytes), 0) << bits << " " << mode;
            // The direct route, shifted a pixel along the rows, which a block copy would not smear.
            kx5::DrawImageDirect(fast, fast, 1, 0, 0, 0, 20, 16);
            kx5::DrawImageDirectReference(reference, reference, 1, 0, 0, 0, 20, 16);
            EXPECT_EQ(memcmp(fast->bits, reference->bits, bytes), 0) << bits << " direct";
            KXGdipDeleteGraphics(g[0]);
            KXGdipDeleteGraphics(g[1]);
            kx5::Delete(fast);
            kx5::Delete(reference);
        }
    }
}

// Upright rectangles take their area without a region, but keep the region's limits: where
// its mask would pass 16384 pixels on a side, both give OutOfMemory; otherwise the same bits.
TEST(ScaledRows, UprightAreasKeepTheLimitsOfRegionMasks) {
    struct Case {
        int surfaceW, surfaceH;
        GpPoint p0, p1, p2;
    };
    const Case cases[] = {
        {20, 10, {0, 0}, {16383, 0}, {0, 5}},             // a mask 16384 wide: drawn
        {20, 10, {0, 0}, {16384, 0}, {0, 5}},             // one column more: painted only
        {20, 10, {2, 0}, {9, 0}, {2, 16384}},             // ... as far as the surface
        {20, 10, {16390, 1}, {2, 1}, {16390, 8}},         // mirrored, reaching far right
        {20, 10, {-100000, -3}, {10, -3}, {-100000, 8}},  // far to the left: drawn
        {20, 10, {-5, 20}, {15, 20}, {-5, -30}},          // upside down, past both edges
        {16384, 2, {0, 0}, {5, 0}, {0, 1}},               // the surface's own mask too wide
        {16383, 2, {16370, 0}, {16390, 0}, {16370, 2}},   // ... and just narrow enough
    };
    Random rng(3);
    kx5::Bitmap* image = RandomImage(rng, 7, 5, 24);
    for (const Case& c : cases) {
        for (InterpolationMode mode :
             {InterpolationModeNearestNeighbor, InterpolationModeBilinear}) {
            kx5::test::Section fast(24, c.surfaceW, -c.surfaceH),
                reference(24, c.surfaceW, -c.surfaceH);
            const size_t bytes = size_t(fast.stride) * size_t(c.surfaceH);
            memset(fast.raw, 0x5A, bytes);
            memset(reference.raw, 0x5A, bytes);
            GpGraphics* g[2] = {nullptr, nullptr};
            ASSERT_EQ(KXGdipCreateFromHDC(fast.dc, nullptr, &g[0]), Ok);
            ASSERT_EQ(KXGdipCreateFromHDC(reference.dc, nullptr, &g[1]), Ok);
            for (GpGraphics* each : g) KXGdipSetInterpolationMode(each, mode);
            const GpStatus a = kx5::DrawImageMapped(ToObject(g[0]), image,
                                                    c.p0, c.p1, c.p2, 0, 0, 7, 5);
            const GpStatus b = kx5::DrawImageMappedReference(ToObject(g[1]),
                                                             image, c.p0, c.p1, c.p2, 0, 0, 7, 5);
            EXPECT_EQ(a, b) << c.p1.x << " " << c.p2.y;
            EXPECT_EQ(memcmp(fast.raw, reference.raw, bytes), 0) << c.p1.x << " " << c.p2.y;
            KXGdipDeleteGraphics(g[0]);
            KXGdipDeleteGraphics(g[1]);
        }
    }
    kx5::Delete(image);
}

// The direct route at every offset, partly off the surface and partly outside the image (whose
// pixels then repeat the last one read): the row loops leave every byte as the reference does.
TEST(DirectRows, EqualThePerPixelReferenceByteForByte) {
    Random rng(99);
    const int depths[] = {1, 4, 8, 24, 24, 32, 32};
    for (int n = 0; n < 2000; ++n) {
        kx5::Bitmap* image =
            RandomImage(rng, Uniform(rng, 1, 12), Uniform(rng, 1, 9), depths[Uniform(rng, 0, 6)]);
        const int surfaceBits = Uniform(rng, 0, 1) ? 24 : 32;
        const int surfaceW = Uniform(rng, 1, 20), surfaceH = Uniform(rng, 1, 12);
        kx5::test::Section fast(surfaceBits, surfaceW, Uniform(rng, 0, 1) ? surfaceH : -surfaceH);
        kx5::test::Section reference(surfaceBits, surfaceW, fast.topDown ? -surfaceH : surfaceH);
        const size_t bytes = size_t(fast.stride) * surfaceH;
        for (size_t i = 0; i < bytes; ++i) static_cast<uint8_t*>(fast.raw)[i] = uint8_t(rng());
        memcpy(reference.raw, fast.raw, bytes);
        kx5::Bitmap surfaces[2] = {kx5::Bitmap(fast.dc), kx5::Bitmap(reference.dc)};
        const int x = Uniform(rng, -14, surfaceW), y = Uniform(rng, -10, surfaceH);
        const int srcX = Uniform(rng, -4, image->width), srcY = Uniform(rng, -4, image->height);
        const int w = Uniform(rng, -1, 16), h = Uniform(rng, -1, 12);
        kx5::DrawImageDirect(image, &surfaces[0], x, y, srcX, srcY, w, h);
        kx5::DrawImageDirectReference(image, &surfaces[1], x, y, srcX, srcY, w, h);
        ASSERT_EQ(memcmp(fast.raw, reference.raw, bytes), 0)
            << "case " << n << ": image " << image->width << "x" << image->height << "x"
            << image->bitsPerPixel << " at " << x << "," << y << " from " << srcX << "," << srcY
            << " " << w << "x" << h;
        kx5::Delete(image);
    }
}

}  // namespace
