/*
 * Checks the exported graphics-context calls by the status they return, the pixels they leave and
 * the fields of the object behind the handle. Several tests take a SectionContext, call an export
 * through its handle and then read the object that Object returns; the others build a DC, display
 * or image of their own. The tests delete a context before the DC or image under it goes away. Bad
 * arguments and failed allocations are told apart by the output pointer: the first leave it as it
 * was, the second set it to null.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "api/Handles.h"
#include "foundation/Memory.h"
#include "foundation/platform/PlatformTestSupport.h"
#include "graphics/Graphics.h"
#include "kx5gdip.h"
#include "support/LentHandle.h"
#include "surfaces/Bitmap.h"

namespace {

// Multiplies rather than shifts, so negative values convert too; F(2) is twice KX5_FIXED_ONE.
constexpr Fixed F(int v) { return Fixed(v) * KX5_FIXED_ONE; }

// Gives the tests the object's fields, which the exports do not all return. The pointer is good
// while the handle is live.
kx5::Graphics* Object(GpGraphics* g) { return ToObject(g); }

// A graphics handle on a 24-bit DIB section of its own.
struct SectionContext {
    // 24 bits a pixel, 16 wide and 8 high; the tests expect this size back as the default update
    // rectangle.
    kx5::test::Section section{24, 16, 8};
    GpGraphics* g = nullptr;
    // EXPECT and not ASSERT, because a fatal gtest assertion returns from the function and does
    // not compile in a constructor.
    SectionContext() { EXPECT_EQ(KXGdipCreateFromHDC(section.dc, nullptr, &g), Ok); }
    // The body runs before the members are destroyed, so the context goes while the section's DC
    // still exists.
    ~SectionContext() { KXGdipDeleteGraphics(g); }
};

TEST(GraphicsApi, TheUsualApplicationPattern) {
    // The negative height makes the DIB top-down. A row is 4 * 3 = 12 bytes, already a multiple of
    // 4, so no padding separates the rows.
    kx5::test::DibInfo info = kx5::test::MakeInfo(24, 4, -3);
    HDC hdc = KXCreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP hbm = KXCreateDIBSection(hdc, reinterpret_cast<const BITMAPINFO*>(&info),
                                     DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = KXSelectObject(hdc, hbm);
    GpGraphics* g = nullptr;
    ASSERT_EQ(KXGdipCreateFromHDC(hdc, nullptr, &g), Ok);
    ASSERT_EQ(KXGdipGraphicsClear(g, 0xFF010203), Ok);
    const BYTE* p = static_cast<const BYTE*>(bits);
    // Walks all 36 bytes, 12 for each of 3 rows. A 24-bit DIB stores blue, green, red, so
    // 0xFF010203 reads back as 3, 2, 1.
    for (int i = 0; i < 12 * 3; i += 3) {
        EXPECT_EQ(p[i], 3);
        EXPECT_EQ(p[i + 1], 2);
        EXPECT_EQ(p[i + 2], 1);
    }
    EXPECT_EQ(KXGdipDeleteGraphics(g), Ok);
    // Puts the first bitmap back so that hbm is no longer selected in a DC when it is deleted.
    KXSelectObject(hdc, old);
    KXDeleteDC(hdc);
    KXDeleteObject(hbm);
}

TEST(GraphicsApi, SixteenBitScreenShowsTheNearestColour) {
    ASSERT_TRUE(KXCreateDisplay(32, 16, 16, 96));
    HDC screen = KXGetDC(nullptr);
    GpGraphics* g = nullptr;
    ASSERT_EQ(KXGdipCreateFromHDC(screen, nullptr, &g), Ok);
    ASSERT_EQ(KXGdipGraphicsClear(g, 0xFF102030), Ok);
    // 5-6-5 keeps the top bits; reading back widens them again.
    const COLORREF want = RGB(0x10, 0x20, 0x31);
    EXPECT_EQ(KXGetPixel(screen, 0, 0), want);
    EXPECT_EQ(KXGetPixel(screen, 31, 15), want);
    // An empty list shows that the clear reached every pixel, not just the two corners read above.
    EXPECT_EQ(kx5::test::PixelsNot(screen, 32, 16, want).size(), 0u);
    KXGdipDeleteGraphics(g);
    KXReleaseDC(nullptr, screen);
    // The display is shared by the whole process, so the small one is replaced before later tests
    // run, after the DC on it is released.
    KXCreateDisplay(480, 272, 16, 96);
}

TEST(GraphicsApi, ImageContext) {
    kx5::test::DibInfo info = kx5::test::MakeInfo(24, 3, 2);
    kx5::Bitmap image(&info.header, nullptr);
    // The bitmap is a local object, so it is lent a handle for the call and is not disposed
    // through the API.
    const kx5::test::LentHandle<kx5::Bitmap> handle(&image);
    GpGraphics* g = nullptr;
    ASSERT_EQ(KXGdipGetImageGraphicsContext(reinterpret_cast<GpImage*>(handle.get()), &g), Ok);
    // The same pointer means the context draws on the image itself and not on a copy.
    EXPECT_EQ(Object(g)->surface, &image);
    ASSERT_EQ(KXGdipGraphicsClear(g, 0xFF445566), Ok);
    EXPECT_EQ(KXGdipDeleteGraphics(g), Ok);
    ARGB p = 0;
    // Read after the context is deleted: the pixels stay in the image. (2, 1) is the last pixel of
    // the 3 by 2 image.
    image.GetPixel(2, 1, &p);
    EXPECT_EQ(p, 0xFF445566u);
}

TEST(GraphicsApi, WorldTransformExports) {
    SectionContext c;
    // A reference into the live object, so each later check sees the current transform without
    // fetching it again.
    const kx5::Matrix& world = Object(c.g)->worldTransform;
    GpMatrix* m = nullptr;
    ASSERT_EQ(KXGdipCreateMatrix2(F(1), F(2), F(3), F(4), F(5), F(6), &m), Ok);
    ASSERT_EQ(KXGdipSetWorldTransform(c.g, m), Ok);
    EXPECT_TRUE(world.Equals(kx5::Matrix(F(1), F(2), F(3), F(4), F(5), F(6))));
    // Back to identity, so that the export chain below starts from the same place as the
    // default-constructed expected matrix.
    ASSERT_EQ(KXGdipResetWorldTransform(c.g), Ok);
    EXPECT_TRUE(world.IsIdentity());

    // Each export is mirrored on a plain Matrix, which checks that arguments and order are passed
    // on. The order shows: with the scale prepended to the translation (1, 1) goes to (2, 3) and
    // then (12, 23); appended it would end at (22, 63).
    kx5::Matrix expected;
    ASSERT_EQ(KXGdipTranslateWorldTransform(c.g, F(10), F(20), MatrixOrderAppend), Ok);
    expected.Translate(F(10), F(20), MatrixOrderAppend);
    ASSERT_EQ(KXGdipScaleWorldTransform(c.g, F(2), F(3), MatrixOrderPrepend), Ok);
    expected.Scale(F(2), F(3), MatrixOrderPrepend);
    ASSERT_EQ(KXGdipRotateWorldTransform(c.g, F(90), MatrixOrderAppend), Ok);
    expected.Rotate(F(90), MatrixOrderAppend);
    ASSERT_EQ(KXGdipMultiplyWorldTransform(c.g, m, MatrixOrderAppend), Ok);
    // Written out again instead of read from m: the calls above changed the context's transform
    // and must not have changed m with it.
    expected.Multiply(kx5::Matrix(F(1), F(2), F(3), F(4), F(5), F(6)), MatrixOrderAppend);
    EXPECT_TRUE(world.Equals(expected));
    EXPECT_FALSE(world.IsIdentity());
    KXGdipDeleteMatrix(m);
}

TEST(GraphicsApi, SimpleStateExports) {
    SectionContext c;
    kx5::Graphics& g = *Object(c.g);
    ASSERT_EQ(KXGdipSetRenderingOrigin(c.g, -4, 9), Ok);
    EXPECT_EQ(g.renderingOrigin[0], -4);
    EXPECT_EQ(g.renderingOrigin[1], 9);
    ASSERT_EQ(KXGdipSetInterpolationMode(c.g, 99), Ok);  // not validated
    EXPECT_EQ(g.interpolationMode, 99);
    const GpRect r{1, 2, 3, 4};
    ASSERT_EQ(KXGdipSetGraphicsUpdateRect(c.g, &r), Ok);
    EXPECT_EQ(g.updateRect.x, 1);
    EXPECT_EQ(g.updateRect.height, 4);
    ASSERT_EQ(KXGdipResetGraphicsUpdateRect(c.g), Ok);
    EXPECT_EQ(g.updateRect.width, 16);
    EXPECT_EQ(g.updateRect.height, 8);
    Fixed dpi = 0;
    ASSERT_EQ(KXGdipGetDpiX(c.g, &dpi), Ok);
    HDC screen = KXGetDC(nullptr);
    // The export returns the device's whole number of dots per inch in fixed point.
    EXPECT_EQ(dpi, F(KXGetDeviceCaps(screen, LOGPIXELSX)));
    KXReleaseDC(nullptr, screen);
    HDC plotter = KXCreatePlotterDC(10, 10);
    GpGraphics* pg = nullptr;
    ASSERT_EQ(KXGdipCreateFromHDC(plotter, nullptr, &pg), Ok);
    ASSERT_EQ(KXGdipGetDpiY(pg, &dpi), Ok);
    EXPECT_EQ(dpi, F(KXGetDeviceCaps(plotter, LOGPIXELSY)));
    // A plotter context can be created and asked for its resolution, but clearing it fails with
    // GenericError, not with the InvalidParameter of a bad handle.
    EXPECT_EQ(KXGdipGraphicsClear(pg, 0xFFFFFFFF), GenericError);
    KXGdipDeleteGraphics(pg);
    KXDeleteDC(plotter);
}

TEST(GraphicsApi, SaveAndRestoreThroughBothNames) {
    SectionContext c;
    GraphicsState t1, t2, t3;
    KXGdipSetRenderingOrigin(c.g, 1, 1);
    ASSERT_EQ(KXGdipSaveGraphics(c.g, &t1), Ok);
    KXGdipSetRenderingOrigin(c.g, 2, 2);
    ASSERT_EQ(KXGdipBeginContainer2(c.g, &t2), Ok);
    KXGdipSetRenderingOrigin(c.g, 3, 3);
    ASSERT_EQ(KXGdipSaveGraphics(c.g, &t3), Ok);
    // Ending the container goes back to origin 2 and also drops t3, which was saved above it. Both
    // pairs of exports share one stack, so the names can be mixed.
    ASSERT_EQ(KXGdipEndContainer(c.g, t2), Ok);
    EXPECT_EQ(Object(c.g)->renderingOrigin[0], 2);
    EXPECT_EQ(KXGdipRestoreGraphics(c.g, t3), InvalidParameter);
    // The failed restore of t3 left the stack alone, so t1 is still found on it.
    ASSERT_EQ(KXGdipRestoreGraphics(c.g, t1), Ok);
    EXPECT_EQ(Object(c.g)->renderingOrigin[0], 1);
    EXPECT_EQ(KXGdipRestoreGraphics(c.g, t1), Ok);  // empty stack
}

TEST(GraphicsApi, ContainersWithRectanglesAreNotImplemented) {
    SectionContext c;
    const FixedRect fr{0, 0, F(1), F(1)};
    const GpRect ir{0, 0, 1, 1};
    // A nonzero start value shows below that the refused calls do not write the output.
    GraphicsContainer state = 5;
    EXPECT_EQ(KXGdipBeginContainer(c.g, &fr, &fr, UnitPixel, &state), NotImplemented);
    EXPECT_EQ(KXGdipBeginContainerI(c.g, &ir, &ir, UnitPixel, &state), NotImplemented);
    EXPECT_EQ(state, 5u);
    // The context is checked before the call is reported as not implemented.
    EXPECT_EQ(KXGdipBeginContainer(nullptr, &fr, &fr, UnitPixel, &state), InvalidParameter);
    EXPECT_EQ(KXGdipBeginContainerI(nullptr, &ir, &ir, UnitPixel, &state), InvalidParameter);
}

TEST(GraphicsApi, NullHandlesAndOutputsAreInvalid) {
    GpMatrix* m = nullptr;
    ASSERT_EQ(KXGdipCreateMatrix(&m), Ok);
    const GpRect r{0, 0, 1, 1};
    GraphicsState state = 0;
    Fixed dpi = 0;
    // The other arguments are valid, so the null context is the reason for each refusal.
    const std::vector<std::function<GpStatus()>> nullGraphics = {
        [&] { return KXGdipDeleteGraphics(nullptr); },
        [&] { return KXGdipSetWorldTransform(nullptr, m); },
        [&] { return KXGdipResetWorldTransform(nullptr); },
        [&] { return KXGdipMultiplyWorldTransform(nullptr, m, MatrixOrderAppend); },
        [&] { return KXGdipTranslateWorldTransform(nullptr, 0, 0, MatrixOrderAppend); },
        [&] { return KXGdipScaleWorldTransform(nullptr, 0, 0, MatrixOrderAppend); },
        [&] { return KXGdipRotateWorldTransform(nullptr, 0, MatrixOrderAppend); },
        [&] { return KXGdipSetRenderingOrigin(nullptr, 0, 0); },
        [&] { return KXGdipGetDpiX(nullptr, &dpi); },
        [&] { return KXGdipGetDpiY(nullptr, &dpi); },
        [&] { return KXGdipSetGraphicsUpdateRect(nullptr, &r); },
        [&] { return KXGdipResetGraphicsUpdateRect(nullptr); },
        [&] { return KXGdipSetInterpolationMode(nullptr, 0); },
        [&] { return KXGdipSaveGraphics(nullptr, &state); },
        [&] { return KXGdipBeginContainer2(nullptr, &state); },
        [&] { return KXGdipRestoreGraphics(nullptr, 0); },
        [&] { return KXGdipEndContainer(nullptr, 0); },
        [&] { return KXGdipGraphicsClear(nullptr, 0); },
    };
    for (size_t i = 0; i < nullGraphics.size(); ++i) {
        EXPECT_EQ(nullGraphics[i](), InvalidParameter) << "call " << i;
    }
    EXPECT_EQ(dpi, 0);
    EXPECT_EQ(state, 0u);

    // Null outputs and null arguments a valid context needs: refused, the context unchanged.
    SectionContext c;
    kx5::Graphics& g = *Object(c.g);
    EXPECT_EQ(KXGdipSetWorldTransform(c.g, nullptr), InvalidParameter);
    EXPECT_EQ(KXGdipMultiplyWorldTransform(c.g, nullptr, MatrixOrderAppend), InvalidParameter);
    EXPECT_EQ(KXGdipGetDpiX(c.g, nullptr), InvalidParameter);
    EXPECT_EQ(KXGdipGetDpiY(c.g, nullptr), InvalidParameter);
    EXPECT_EQ(KXGdipSetGraphicsUpdateRect(c.g, nullptr), InvalidParameter);
    EXPECT_EQ(KXGdipSaveGraphics(c.g, nullptr), InvalidParameter);
    EXPECT_EQ(KXGdipBeginContainer2(c.g, nullptr), InvalidParameter);
    EXPECT_TRUE(g.worldTransform.IsIdentity());
    // A refused save or container must not leave an entry on the stack.
    EXPECT_EQ(g.savedStates, nullptr);
    EXPECT_EQ(g.updateRect.width, 16);

    // Creators: null device, window or image, or a null output.
    GpGraphics* const sentinel = reinterpret_cast<GpGraphics*>(uintptr_t(0x5a5a));
    GpGraphics* out = sentinel;
    kx5::test::DibInfo info = kx5::test::MakeInfo(24, 1, 1);
    kx5::Bitmap image(&info.header, nullptr);
    const kx5::test::LentHandle<kx5::Bitmap> handle(&image);
    EXPECT_EQ(KXGdipCreateFromHDC(nullptr, nullptr, &out), InvalidParameter);
    EXPECT_EQ(KXGdipCreateFromHWND(nullptr, &out), InvalidParameter);
    EXPECT_EQ(KXGdipGetImageGraphicsContext(nullptr, &out), InvalidParameter);
    EXPECT_EQ(out, sentinel);
    EXPECT_EQ(KXGdipCreateFromHDC(c.section.dc, nullptr, nullptr), InvalidParameter);
    // A real window, so that the null output is the one bad argument.
    HWND window = KXCreateWindow(0, 0, 2, 2);
    EXPECT_EQ(KXGdipCreateFromHWND(window, nullptr), InvalidParameter);
    KXDestroyWindow(window);
    EXPECT_EQ(KXGdipGetImageGraphicsContext(reinterpret_cast<GpImage*>(handle.get()), nullptr),
              InvalidParameter);
    KXGdipDeleteMatrix(m);
}

TEST(GraphicsApi, AllocationFailureWritesANullHandle) {
    HDC screen = KXGetDC(nullptr);
    HWND window = KXCreateWindow(0, 0, 4, 4);
    kx5::test::DibInfo info = kx5::test::MakeInfo(24, 1, 1);
    kx5::Bitmap image(&info.header, nullptr);
    const kx5::test::LentHandle<kx5::Bitmap> handle(&image);
    const std::vector<std::function<GpStatus(GpGraphics**)>> creators = {
        [&](GpGraphics** out) { return KXGdipCreateFromHDC(screen, nullptr, out); },
        [&](GpGraphics** out) { return KXGdipCreateFromHWND(window, out); },
        [&](GpGraphics** out) {
            return KXGdipGetImageGraphicsContext(reinterpret_cast<GpImage*>(handle.get()), out);
        },
    };
    for (size_t i = 0; i < creators.size(); ++i) {
        // Starts non-null, so the null found afterwards must have been written by the call.
        GpGraphics* out = reinterpret_cast<GpGraphics*>(uintptr_t(0x5a5a));
        // 0 makes the next allocation fail and -1 switches failing off again. It is armed anew for
        // each creator and switched off before the next one runs.
        kx5::SetAllocationFailureCountdown(0);
        EXPECT_EQ(creators[i](&out), OutOfMemory) << i;
        kx5::SetAllocationFailureCountdown(-1);
        EXPECT_EQ(out, nullptr) << i;
    }
    KXDestroyWindow(window);
    KXReleaseDC(nullptr, screen);
}

}  // namespace
