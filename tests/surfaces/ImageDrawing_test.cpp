/*
 * Draws small in-memory images through the KXGdip calls and reads the destination back pixel by
 * pixel. MakeImage turns a list of colour words into an image, Canvas supplies a white section
 * with a graphics object on it, and the pixels that are no longer white are compared with an
 * expected Block. Much of the arithmetic rests on two routes: the direct one fills the full
 * destination size, while the general one, met with clips, scaling and transforms, stops one pixel
 * short at the right and bottom. Other tests look at filter weights, extreme source rectangles and
 * failing allocations. The last test repeats draws on a canvas and on a display context, using the
 * canvas as the reference for what must reach the screen.
 */
#include "surfaces/ImageDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "api/Handles.h"
#include "foundation/Memory.h"
#include "surfaces/Bitmap.h"
#include "foundation/platform/PlatformTestSupport.h"
#include "kx5gdip.h"
#include "surfaces/FilterWeights.h"
#include "surfaces/Image.h"

namespace {

using kx5::test::PixelSet;
using kx5::test::PixelsNot;

constexpr COLORREF kWhiteRef = RGB(255, 255, 255);

// A 32-bit top-down image of the given pixels (0xAARRGGBB, rows top first).
GpImage* MakeImage(int w, int h, const std::vector<uint32_t>& pixels, int bits = 32) {
    BITMAPINFO info;
    memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = WORD(bits);
    // Rows are padded to whole 32-bit words, as a DIB requires: 3 pixels at 24 bits are 72 bits,
    // so (72 + 31) / 32 * 4 gives 12 bytes for 9 bytes of colour.
    std::vector<uint8_t> data(size_t((w * bits + 31) / 32 * 4) * h);
    const size_t stride = data.size() / h;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t c = pixels[size_t(y) * w + x];
            // On a little-endian machine the low bytes come first, so the word lands as blue,
            // green, red, alpha. At 24 bits only three bytes are copied and the alpha is dropped.
            memcpy(&data[y * stride + x * (bits / 8)], &c, size_t(bits / 8));
        }
    }
    GpBitmap* b = nullptr;
    EXPECT_EQ(KXGdipCreateBitmapFromGdiDib(&info, data.data(), &b), Ok);
    // The caller owns the image and releases it with KXGdipDisposeImage.
    return reinterpret_cast<GpImage*>(b);
}

// A white 24-bit top-down section and a graphics object drawing on it. The section is declared
// first, so it exists before the graphics is created, and the destructor body deletes the graphics
// while the section is still alive.
struct Canvas {
    kx5::test::Section section;
    GpGraphics* g = nullptr;
    Canvas(int w, int h) : section(24, w, -h) {
        section.Fill(kWhiteRef);
        EXPECT_EQ(KXGdipCreateFromHDC(section.dc, nullptr, &g), Ok);
    }
    ~Canvas() { KXGdipDeleteGraphics(g); }
    // White counts as untouched, so a draw that writes white pixels does not show up in this set.
    PixelSet Drawn() const { return PixelsNot(section.dc, section.width, section.height, kWhiteRef); }
    COLORREF At(int x, int y) const { return KXGetPixel(section.dc, x, y); }
};

// The pixels of the half-open rectangle [x, x + w) x [y, y + h), in the form Canvas::Drawn
// returns; a zero width or height gives an empty set.
PixelSet Block(int x, int y, int w, int h) {
    PixelSet set;
    for (int j = y; j < y + h; ++j) {
        for (int i = x; i < x + w; ++i) set.insert({i, j});
    }
    return set;
}

TEST(ImageDrawing, DirectRouteWritesEveryPixelAndTheGeneralRouteOneFewerEachWay) {
    GpImage* image = MakeImage(4, 3, std::vector<uint32_t>(12, 0xFF102030));
    {
        Canvas c(40, 30);
        ASSERT_EQ(KXGdipDrawImageI(c.g, image, 10, 5), Ok);
        EXPECT_EQ(c.Drawn(), Block(10, 5, 4, 3));
        // (13, 7) is the bottom right pixel of the block, 10 + 4 - 1 and 5 + 3 - 1, which the
        // general route would leave white.
        EXPECT_EQ(c.At(13, 7), RGB(0x10, 0x20, 0x30));
    }
    {
        Canvas c(40, 30);
        GpRegion* all = nullptr;
        // The region covers the whole 40 x 30 canvas and so cuts nothing off. Setting it is still
        // enough to send the same call down the general route, which draws 3 x 2 pixels instead of
        // 4 x 3.
        const FixedRect r{0, 0, KX5_FIXED_FROM_INT(40), KX5_FIXED_FROM_INT(30)};
        ASSERT_EQ(KXGdipCreateRegionRect(&r, &all), Ok);
        ASSERT_EQ(KXGdipSetClipRegion(c.g, all, CombineModeReplace), Ok);
        ASSERT_EQ(KXGdipDrawImageI(c.g, image, 10, 5), Ok);
        EXPECT_EQ(c.Drawn(), Block(10, 5, 3, 2));
        KXGdipDeleteRegion(all);
    }
    KXGdipDisposeImage(image);
}

TEST(ImageDrawing, AlphaBlendsWithTheDestination) {
    Canvas c(4, 1);
    GpSolidFill* red = nullptr;
    ASSERT_EQ(KXGdipCreateSolidFill(0xFF640000, &red), Ok);  // red 100
    ASSERT_EQ(KXGdipFillRectangle(c.g, reinterpret_cast<GpBrush*>(red), 0, 0,
                                  KX5_FIXED_FROM_INT(4), KX5_FIXED_FROM_INT(1)),
              Ok);
    // The first pixel has alpha 128 and red 200, not premultiplied. The blend below comes to 38300
    // / 255 = 150.2, stored as 150. The second is white, so it would be plainly visible if its
    // zero alpha were ignored.
    GpImage* image = MakeImage(2, 1, {0x80C80000, 0x00FFFFFF});
    ASSERT_EQ(KXGdipDrawImageI(c.g, image, 0, 0), Ok);
    EXPECT_EQ(GetRValue(c.At(0, 0)), 150);  // (100 * 127 + 200 * 128) / 255
    EXPECT_EQ(c.At(1, 0), RGB(100, 0, 0));  // alpha 0 leaves it
    KXGdipDisposeImage(image);
    KXGdipDeleteBrush(reinterpret_cast<GpBrush*>(red));
}

TEST(ImageDrawing, NearestEnlargementRepeatsPixels) {
    Canvas c(16, 4);
    GpImage* image = MakeImage(3, 1, {0xFF0000FF, 0xFF00FF00, 0xFFFF0000});
    ASSERT_EQ(KXGdipSetInterpolationMode(c.g, InterpolationModeNearestNeighbor), Ok);
    // Seven columns put 6 steps between the first and last of 3 source centres, so column x
    // samples x / 3: column 1 gives 0.33 and pixel 0, column 2 gives 0.67 and pixel 1, column 5
    // gives 1.67 and pixel 2.
    ASSERT_EQ(KXGdipDrawImageRectI(c.g, image, 0, 0, 7, 3), Ok);
    // Source pixel centres at x = 0, 3 and 6; nearest rounds halves up.
    const COLORREF expected[] = {RGB(0, 0, 255), RGB(0, 0, 255), RGB(0, 255, 0), RGB(0, 255, 0),
                                 RGB(0, 255, 0), RGB(255, 0, 0)};
    for (int x = 0; x < 6; ++x) EXPECT_EQ(c.At(x, 1), expected[x]) << x;
    EXPECT_EQ(c.At(6, 1), kWhiteRef);  // the last column is not drawn
    KXGdipDisposeImage(image);
}

TEST(ImageDrawing, BilinearTapsAreOneMinusFAndF) {
    for (int quarter = 0; quarter < 4; ++quarter) {
        // Fixed carries 32 fraction bits here, so 1 << 30 is a quarter and f runs through 0, 0.25,
        // 0.5 and 0.75.
        const Fixed f = Fixed(quarter) << 30;
        kx5::FilterWeights* w = kx5::BuildFilterWeights(f, 1, kx5::kFixedOne);
        ASSERT_NE(w, nullptr);
        if (quarter == 0) {
            // With no fraction the sample sits exactly on a source pixel, so a single tap of full
            // weight is expected rather than a second tap of weight zero.
            EXPECT_EQ(w->count, 1);
            EXPECT_EQ(w->weights[0], kx5::kFixedOne);
        } else {
            ASSERT_EQ(w->count, 2);
            EXPECT_EQ(w->start, 0);
            EXPECT_NEAR(double(w->weights[0]) / 4294967296.0, 1 - quarter / 4.0, 1e-3);
            EXPECT_NEAR(double(w->weights[1]) / 4294967296.0, quarter / 4.0, 1e-3);
        }
        // The caller owns what BuildFilterWeights returns and must release it with kx5::Free.
        kx5::Free(w);
    }
}

TEST(ImageDrawing, HighQualityHalvingUsesAboutSixteenTaps) {
    std::vector<uint32_t> pixels(100);
    // Red is twice the column, at most 198, so the ramp fits a byte without wrapping. Column 10 of
    // the result maps back to about 10 * 99 / 49 = 20.2, red near 40, and column 30 to about 60.6,
    // red near 121.
    for (int i = 0; i < 100; ++i) pixels[i] = 0xFF000000 | uint32_t(i * 2) << 16;
    GpImage* image = MakeImage(100, 1, pixels);
    Canvas c(60, 3);
    ASSERT_EQ(KXGdipSetInterpolationMode(c.g, InterpolationModeHighQuality), Ok);
    // The points are the top left, top right and bottom left corners; the fourth corner follows
    // from them.
    const GpPoint points[3] = {{0, 1}, {49, 1}, {0, 2}};  // 50 columns
    ASSERT_EQ(KXGdipDrawImagePointsI(c.g, image, points, 3), Ok);
    // stepX = 49 / 99; the horizontal cache holds the taps it used.
    const kx5::FilterWeights* w = kx5::HorizontalWeights().entries[0];
    ASSERT_NE(w, nullptr);
    // 49 / 99 is about 0.495, so these bounds accept the expected step and reject one taken from a
    // different draw, such as a step of 1.
    EXPECT_GE(w->step, Fixed(0.49 * 4294967296.0));
    EXPECT_LE(w->step, kx5::kFixedHalf + 1);
    EXPECT_GE(w->count, 15);
    EXPECT_LE(w->count, 17);
    // A ramp filtered stays a ramp: red rises along the row.
    EXPECT_LT(GetRValue(c.At(10, 1)), GetRValue(c.At(30, 1)));
    KXGdipDisposeImage(image);
}

// Source rectangles far outside the image, huge or negative: nothing is read outside its
// pixels (the sanitizer build checks), nothing hangs, and every call returns Ok.
TEST(ImageDrawing, UntrustedSourceRectanglesStayInsideTheImage) {
    GpImage* image = MakeImage(3, 2, std::vector<uint32_t>(6, 0xFF112233));
    // The same pixels at 24 bits, so that each rectangle is also tried with three-byte pixels and
    // padded rows.
    GpImage* index = MakeImage(3, 2, std::vector<uint32_t>(6, 0xFF112233), 24);
    Canvas c(20, 10);
    // Each entry is x, y, width, height. Besides the exact image there is one around it, one
    // starting on its last pixel (2, 1), one of negative size, and some at the ends of the int
    // range: in the last, 1 + INT32_MAX does not fit 32 bits.
    const int rects[][4] = {{0, 0, 3, 2},          {-5, -5, 10, 10},   {2, 1, 100000, 100000},
                            {INT32_MAX, 0, 5, 5},  {INT32_MIN, 1, INT32_MAX, 3},
                            {0, 0, -7, -7},        {1, 1, INT32_MAX, INT32_MAX}};
    const GpPoint points[3] = {{2, 2}, {12, 3}, {1, 9}};
    for (GpImage* img : {image, index}) {
        for (const auto& r : rects) {
            EXPECT_EQ(KXGdipDrawImagePointRectI(c.g, img, 1, 1, r[0], r[1], r[2], r[3], 2), Ok);
            // The destination size repeats the source size, so this call asks for no scaling, and
            // the destination too becomes huge or negative.
            EXPECT_EQ(KXGdipDrawImageRectRectI(c.g, img, 1, 1, r[2], r[3], r[0], r[1], r[2], r[3],
                                               2, nullptr, nullptr, nullptr),
                      Ok);
            for (InterpolationMode mode : {0, 2, 3, 7}) {
                // The mode stays set on the graphics, so from the second rectangle on the two
                // calls above run with mode 7 left by the previous round.
                KXGdipSetInterpolationMode(c.g, mode);
                EXPECT_EQ(KXGdipDrawImagePointsRectI(c.g, img, points, 3, r[0], r[1], r[2], r[3],
                                                     2, nullptr, nullptr, nullptr),
                          Ok);
            }
        }
    }
    KXGdipDisposeImage(image);
    KXGdipDisposeImage(index);
}

TEST(ImageDrawing, PointRectCopiesRawPixelsClippedToTheImage) {
    GpImage* image = MakeImage(3, 2, {0x00010203, 0x00040506, 0x00070809,
                                      0x000A0B0C, 0x000D0E0F, 0x00101112});
    Canvas c(10, 10);
    // Alpha 0 is ignored; columns -1 and 3 of the source do not exist and are not written.
    ASSERT_EQ(KXGdipDrawImagePointRectI(c.g, image, 4, 4, -1, 0, 5, 2, 2), Ok);
    // Source column s lands on canvas column 4 + s + 1: the absent column -1 on 4, column 0 on 5,
    // column 2 on 7 and the absent column 3 on 8.
    EXPECT_EQ(c.At(4, 4), kWhiteRef);
    EXPECT_EQ(c.At(5, 4), RGB(1, 2, 3));
    EXPECT_EQ(c.At(7, 5), RGB(0x10, 0x11, 0x12));
    EXPECT_EQ(c.At(8, 5), kWhiteRef);
    KXGdipDisposeImage(image);
}

TEST(ImageDrawing, TinyStepsAndOnePixelImagesTerminate) {
    // A single pixel leaves a distance of 0 between the first and last source centres, the
    // quantity a step such as 49 / 99 is divided by.
    GpImage* one = MakeImage(1, 1, {0xFF336699});
    // Only 64 pixels exist, although the source rectangle used below claims 2^30 each way. Its
    // step is about 5 / 2^30, near 2^-28, where a filter sized by the step would need an enormous
    // number of taps.
    GpImage* wide = MakeImage(64, 1, std::vector<uint32_t>(64, 0xFF336699));
    Canvas c(8, 8);
    for (InterpolationMode mode : {2, 6, 7}) {
        KXGdipSetInterpolationMode(c.g, mode);
        const GpPoint points[3] = {{1, 1}, {6, 1}, {1, 6}};
        EXPECT_EQ(KXGdipDrawImagePointsI(c.g, one, points, 3), Ok);
        EXPECT_EQ(c.At(2, 2), RGB(0x33, 0x66, 0x99));
        // 2^30 source pixels onto 5: a step far below 2^-16 samples the nearest pixel.
        EXPECT_EQ(KXGdipDrawImagePointsRectI(c.g, wide, points, 3, 0, 0, 1 << 30, 1 << 30, 2,
                                             nullptr, nullptr, nullptr),
                  Ok);
    }
    KXGdipDisposeImage(one);
    KXGdipDisposeImage(wide);
}

TEST(ImageDrawing, MissingTemporariesGiveOutOfMemory) {
    GpImage* image = MakeImage(4, 4, std::vector<uint32_t>(16, 0xFF808080));
    Canvas c(16, 16);
    KXGdipSetInterpolationMode(c.g, InterpolationModeHighQualityBicubic);
    // A skewed parallelogram, so the draw cannot be a plain copy of rows.
    const GpPoint points[3] = {{0, 0}, {9, 1}, {1, 11}};
    bool sawFailure = false, sawSuccess = false;
    // Each round moves the failure one allocation later, until the draw gets through. The limit of
    // 200 ends the loop if it never does, and sawSuccess then reports it. The same graphics and
    // image serve every round, so a failed draw must leave them usable.
    for (long countdown = 0; countdown < 200 && !sawSuccess; ++countdown) {
        kx5::SetAllocationFailureCountdown(countdown);
        const GpStatus s = KXGdipDrawImagePointsI(c.g, image, points, 3);
        // Injection is switched off before the status is checked, so that it cannot hit later
        // allocations outside the draw.
        kx5::SetAllocationFailureCountdown(-1);
        ASSERT_TRUE(s == Ok || s == OutOfMemory) << s;
        sawFailure |= s == OutOfMemory;
        sawSuccess |= s == Ok;
    }
    // Without this, a countdown that never reached the draw would let the test pass on its first
    // round.
    EXPECT_TRUE(sawFailure);
    EXPECT_TRUE(sawSuccess);
    KXGdipDisposeImage(image);
}

TEST(ImageDrawing, BitmapFromGraphicsIsWhiteAtTheContextsDepth) {
    Canvas c(5, 5);
    GpBitmap* b = nullptr;
    ASSERT_EQ(KXGdipCreateBitmapFromGraphics(10, 10, c.g, &b), Ok);
    const auto* bitmap = ToObject(b);
    // The size comes from the arguments, not from the 5 x 5 canvas; only the depth is taken from
    // the context.
    EXPECT_EQ(bitmap->width, 10);
    EXPECT_EQ(bitmap->pixelFormat, 0x21808);
    GpImage* image = reinterpret_cast<GpImage*>(b);
    EXPECT_EQ(KXGdipDrawImagePointRectI(c.g, image, 0, 0, 0, 0, 10, 10, 2), Ok);
    // The canvas was white already, so an empty set means that the bitmap pixels copied onto it
    // were white too.
    EXPECT_TRUE(c.Drawn().empty());
    EXPECT_EQ(KXGdipDrawImageI(nullptr, image, 0, 0), InvalidParameter);
    EXPECT_EQ(KXGdipCreateBitmapFromGdiDib(nullptr, nullptr, &b), InvalidParameter);
    // Disposal goes through image because the failing call above was handed b as its output.
    KXGdipDisposeImage(image);
}

}  // namespace

namespace {

// A destination far larger than the surface costs only the surface's pixels, and one past the
// largest region mask still draws: every canvas pixel is sampled from the source pixel it maps
// back to.
TEST(ImageDrawing, DestinationsFarBeyondTheSurfaceStillDraw) {
    GpImage* image = MakeImage(2, 1, {0xFFFF0000, 0xFF0000FF});
    // A destination rectangle and the one colour it should give the canvas. In the second case
    // canvas column 0 lies 50000 of 59999 steps across, 0.83, which rounds to the right pixel; in
    // the third, columns 0 to 15 lie 3 to 18 of 299 steps across and stay on the left one.
    struct Case {
        int x, y, w, h;
        COLORREF colour;
    } cases[] = {
        {0, 0, 40000, 40, RGB(255, 0, 0)},          // the left source pixel everywhere
        {-50000, -2, 60000, 40, RGB(0, 0, 255)},    // five sixths across: the right one
        {-3, -100000, 300, 2000000, RGB(255, 0, 0)},
    };
    for (const Case& k : cases) {
        Canvas c(16, 8);
        ASSERT_EQ(KXGdipSetInterpolationMode(c.g, InterpolationModeNearestNeighbor), Ok);
        ASSERT_EQ(KXGdipDrawImageRectI(c.g, image, k.x, k.y, k.w, k.h), Ok) << k.x;
        EXPECT_EQ(c.Drawn(), Block(0, 0, 16, 8)) << k.x;
        EXPECT_EQ(c.At(0, 0), k.colour) << k.x;
        EXPECT_EQ(c.At(15, 7), k.colour) << k.x;
    }
    KXGdipDisposeImage(image);
}

}  // namespace

namespace {

// Images on device contexts without a DIB section of their own: the context draws into a
// surface copy, and every route copies the area it drew, cut to the surface, to the device at
// once. The device is painted grey behind the copy's back, so that it shows exactly which
// pixels each draw copied: those of the drawn area, as a DIB section context draws them, and
// none beyond.
using kx5::FixedFromInt;
using kx5::test::Section;

constexpr COLORREF kGreyRef = RGB(0x80, 0x80, 0x80);

// One draw and the area it should copy to the device. The callback may also set a clip, transform
// or interpolation mode, which stays on the graphics, so each run needs a fresh one.
struct DeviceDraw {
    const char* name;
    int x0, y0, x1, y1;  // the area copied, [x0, x1) x [y0, y1), before the surface cuts it
    std::function<GpStatus(GpGraphics*, GpImage*)> draw;
};

std::vector<DeviceDraw> DeviceDraws() {
    std::vector<DeviceDraw> draws = {
        {"direct", 5, 4, 11, 9,
         [](GpGraphics* g, GpImage* i) { return KXGdipDrawImageI(g, i, 5, 4); }},
        {"direct across the corner", -2, -3, 4, 2,
         [](GpGraphics* g, GpImage* i) { return KXGdipDrawImageRectI(g, i, -2, -3, 6, 5); }},
        {"direct source rectangle", 24, 2, 27, 4,
         [](GpGraphics* g, GpImage* i) {
             return KXGdipDrawImageRectRectI(g, i, 24, 2, 3, 2, 1, 1, 3, 2, UnitPixel, nullptr,
                                             nullptr, nullptr);
         }},
        // The bounds of the parallelogram's pixels by the scan rules.
        {"parallelogram", 13, 4, 32, 22,
         [](GpGraphics* g, GpImage* i) {
             // The fourth corner is (32 + 13 - 20, 10 + 15 - 3) = (25, 22), which gives the right
             // to left span 13 to 32 and the lower bound 22.
             const GpPoint points[3] = {{20, 3}, {32, 10}, {13, 15}};
             return KXGdipDrawImagePointsI(g, i, points, 3);
         }},
        // The rectangle's pixels, their first row sampled from outside the image.
        {"rotated world transform", 4, 2, 15, 11,
         [](GpGraphics* g, GpImage* i) {
             EXPECT_EQ(KXGdipRotateWorldTransform(g, FixedFromInt(30), MatrixOrderAppend), Ok);
             EXPECT_EQ(KXGdipTranslateWorldTransform(g, FixedFromInt(12), 0, MatrixOrderAppend),
                       Ok);
             // The transform does not move the area: it is the plain rectangle, one short each
             // way, ending at 4 + 12 - 1 = 15 and 2 + 10 - 1 = 11.
             return KXGdipDrawImageRectI(g, i, 4, 2, 12, 10);
         }},
        // The general route's rectangle [5, 10) x [4, 8), cut to the clip.
        {"clipped", 8, 7, 10, 8,
         [](GpGraphics* g, GpImage* i) {
             // The clip is [8, 11) x [7, 9); its overlap with the general route's rectangle is [8,
             // 10) x [7, 8), a single row of two pixels.
             EXPECT_EQ(KXGdipSetClipRect(g, FixedFromInt(8), FixedFromInt(7), FixedFromInt(3),
                                         FixedFromInt(2), CombineModeReplace),
                       Ok);
             return KXGdipDrawImageI(g, i, 5, 4);
         }},
        {"pixel copy", 10, 20, 14, 23,
         [](GpGraphics* g, GpImage* i) {
             return KXGdipDrawImagePointRectI(g, i, 10, 20, 1, 1, 4, 3, UnitPixel);
         }},
    };
    for (InterpolationMode mode = 0; mode <= 7; ++mode) {
        // 17 x 13 scaled by the general route covers 16 x 12 pixels, hence 19 and 18. The mode is
        // captured by value because the callback runs after this loop has ended.
        draws.push_back({"scaled", 3, 6, 19, 18, [mode](GpGraphics* g, GpImage* i) {
                             EXPECT_EQ(KXGdipSetInterpolationMode(g, mode), Ok);
                             return KXGdipDrawImageRectI(g, i, 3, 6, 17, 13);
                         }});
    }
    return draws;
}

// The three kinds of device context: the screen, the screen with a smaller surface, a window.
struct Device {
    const char* name;
    // Surface pixel (0, 0) shows at (left, top) on the screen, which is nonzero only for the
    // window.
    int left, top, width, height;  // the surface on the screen
    bool window;
    const INT* size;
};

TEST(ImageDrawing, ImagesReachTheDeviceAtOnceAndOnlyTheirArea) {
    ASSERT_TRUE(KXCreateDisplay(48, 40, 24, 96));
    std::vector<uint32_t> pixels(6 * 5);
    for (size_t k = 0; k < pixels.size(); ++k) {
        // Red runs from 20 to 223 and differs in each pixel, and green stays at 90 or below, so no
        // source pixel equals the white or grey used as backgrounds.
        pixels[k] = 0xFF000000 | uint32_t(20 + 7 * k) << 16 | uint32_t(90 - 3 * k) << 8 |
                    uint32_t(k * 29 % 160);
    }
    GpImage* image = MakeImage(6, 5, pixels);
    static const INT kSmaller[2] = {30, 25};
    const Device devices[] = {{"screen", 0, 0, 48, 40, false, nullptr},
                              {"screen, smaller surface", 0, 0, 30, 25, false, kSmaller},
                              {"window", 9, 6, 36, 30, true, nullptr}};
    HDC screen = KXGetDC(nullptr);
    Section white(24, 48, -40), grey(24, 48, -40);
    white.Fill(kWhiteRef);
    grey.Fill(kGreyRef);
    for (const Device& d : devices) {
        int index = 0;
        for (const DeviceDraw& draw : DeviceDraws()) {
            // The scaled draws share one name; the index tells their modes apart.
            SCOPED_TRACE(std::string(d.name) + ": " + draw.name + " " + std::to_string(index++));
            // The area, cut to the surface, holds every pixel the draw changes.
            const int x0 = std::max(draw.x0, 0), x1 = std::min(draw.x1, d.width);
            // For the draw across the corner this turns [-2, 4) x [-3, 2) into [0, 4) x [0, 2).
            const int y0 = std::max(draw.y0, 0), y1 = std::min(draw.y1, d.height);
            auto copied = [&](int x, int y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
            // The same draw on a section of the surface's size supplies the expected colours.
            Canvas reference(d.width, d.height);
            ASSERT_EQ(draw.draw(reference.g, image), Ok);
            const PixelSet drawn = reference.Drawn();
            EXPECT_FALSE(drawn.empty());
            for (const auto& p : drawn) EXPECT_TRUE(copied(p.first, p.second));

            // The screen must be white before the context is made, as the reference is: pixels
            // inside the area that the draw leaves alone, such as the corners around the
            // parallelogram, are expected white on the device.
            ASSERT_TRUE(KXBitBlt(screen, 0, 0, 48, 40, white.dc, 0, 0, SRCCOPY));
            HWND window = d.window ? KXCreateWindow(d.left, d.top, d.width, d.height) : nullptr;
            GpGraphics* g = nullptr;
            if (window) {
                ASSERT_EQ(KXGdipCreateFromHWND(window, &g), Ok);
            } else {
                ASSERT_EQ(KXGdipCreateFromHDC(screen, d.size, &g), Ok);
            }
            // Painted after the context exists and before the draw, so a pixel still grey
            // afterwards was not copied.
            ASSERT_TRUE(KXBitBlt(screen, 0, 0, 48, 40, grey.dc, 0, 0, SRCCOPY));
            ASSERT_EQ(draw.draw(g, image), Ok);
            // Right after the call, and the same once the context is gone.
            for (int pass = 0; pass < 2; ++pass) {
                int wrong = 0;
                for (int y = 0; y < 40; ++y) {
                    for (int x = 0; x < 48; ++x) {
                        const int sx = x - d.left, sy = y - d.top;
                        // Outside the area the reference is not read, which keeps sx and sy within
                        // its bounds.
                        const COLORREF want = copied(sx, sy) ? reference.At(sx, sy) : kGreyRef;
                        // Mismatches are counted so that a bad draw gives one message instead of
                        // up to 48 * 40.
                        wrong += KXGetPixel(screen, x, y) != want;
                    }
                }
                EXPECT_EQ(wrong, 0) << "pass " << pass;
                if (pass == 0) {
                    // Deleting between the passes lets the second one catch a context that copies
                    // its whole surface when it goes away.
                    EXPECT_EQ(KXGdipDeleteGraphics(g), Ok);
                }
            }
            // The window goes only after the graphics drawing on it has been deleted.
            if (window) KXDestroyWindow(window);
        }
    }
    KXReleaseDC(nullptr, screen);
    KXGdipDisposeImage(image);
}

}  // namespace
