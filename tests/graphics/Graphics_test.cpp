/*
 * Creates graphics contexts on device contexts, windows and bitmaps, and checks where their pixels
 * end up and how their state is saved and restored. On the 16-bit screen a context draws into a
 * 24-bit surface that is copied across, while on a DIB section it writes the section's memory
 * directly. The state tests use contexts made on a null bitmap, as they need no pixels. A context
 * has to be deleted before the device context or window it was made from is released.
 */
#include "graphics/Graphics.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/Memory.h"
#include "foundation/platform/PlatformTestSupport.h"
#include "surfaces/Bitmap.h"

namespace kx5 {
namespace {

using test::Quad;
using test::Section;

bool SameRect(const IntRect& a, const IntRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Deletes the context at the end of the test, also when a failed ASSERT returns early. A test that
// deletes it sooner must set g to null, or the destructor would delete it again.
struct Context {
    Graphics* g = nullptr;
    ~Context() { Delete(g); }
};

// Gives each test a new 64 x 48 screen with 16 bits per pixel at 120 dpi. The resolution differs
// from the 96 left by TearDown, so the DPI checks can tell the current display's value from that
// one.
class GraphicsTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(KXCreateDisplay(64, 48, 16, 120)); }
    void TearDown() override { KXCreateDisplay(480, 272, 16, 96); }
};

TEST_F(GraphicsTest, DibSectionContextDrawsInPlace) {
    Section section(24, 8, 6);
    ASSERT_TRUE(section.ok());
    Context c;
    ASSERT_EQ(Graphics::CreateFromHDC(section.dc, nullptr, &c.g), Ok);
    Graphics& g = *c.g;
    ASSERT_NE(g.surface, nullptr);
    EXPECT_EQ(g.hdc, nullptr);  // nothing is ever copied
    EXPECT_TRUE(g.dibBacked);
    EXPECT_TRUE(g.surface->borrowed);
    EXPECT_FALSE(g.surfaceOwnedByImage);
    // The surface points at the section's own memory, so what Clear writes can be read from the
    // section with no flush.
    EXPECT_EQ(g.surface->bits, section.raw);
    EXPECT_TRUE(SameRect(g.updateRect, IntRect{0, 0, 8, 6}));
    ASSERT_EQ(g.Clear(0xFF102030), Ok);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            // A pixel is three bytes in the order blue, green, red: 0xFF102030 is stored as 30 20
            // 10, which the next line packs into 0x302010.
            const BYTE* p = section.Row(y) + 3 * x;
            ASSERT_EQ(p[0] << 16 | p[1] << 8 | p[2], 0x302010) << x << "," << y;
        }
    }
    // Without a device context of its own, the context reports the screen's resolution.
    EXPECT_EQ(g.DpiX(), FixedFromInt(120));
    EXPECT_EQ(g.DpiY(), FixedFromInt(120));
}

TEST_F(GraphicsTest, ScreenContextCopiesBackToTheSixteenBitScreen) {
    HDC screen = KXGetDC(nullptr);
    HBRUSH red = KXCreateSolidBrush(RGB(0xFF, 0, 0));
    RECT all = {0, 0, 64, 48};
    // The screen is painted before the context exists, so red in the surface can only have come
    // from the copy made at creation.
    KXFillRect(screen, &all, red);
    KXDeleteObject(red);
    Context c;
    ASSERT_EQ(Graphics::CreateFromHDC(screen, nullptr, &c.g), Ok);
    Graphics& g = *c.g;
    ASSERT_NE(g.surface, nullptr);
    EXPECT_EQ(g.hdc, screen);
    EXPECT_EQ(g.surface->bitsPerPixel, 24);
    EXPECT_EQ(g.surface->GetWidth(), 64);
    EXPECT_EQ(g.surface->GetHeight(), 48);
    // The surface starts with what the screen shows.
    ARGB start = 0;
    g.surface->GetPixel(10, 10, &start);
    EXPECT_EQ(start, 0xFFFF0000u);
    ASSERT_EQ(g.Clear(0xFF102030), Ok);
    // The screen keeps 5, 6 and 5 bits: red 0x10 >> 3 is 2, green 0x20 >> 2 is 8 and blue 0x30 >>
    // 3 is 6. Each is widened to eight bits again when read.
    const COLORREF nearest =
        RGB(test::Widen5(0x10 >> 3), test::Widen6(0x20 >> 2), test::Widen5(0x30 >> 3));
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) ASSERT_EQ(KXGetPixel(screen, x, y), nearest) << x << "," << y;
    }
    EXPECT_EQ(g.DpiX(), FixedFromInt(120));
    Delete(c.g);
    c.g = nullptr;
    KXReleaseDC(nullptr, screen);
}

TEST_F(GraphicsTest, ScreenContextOfAGivenSize) {
    HDC screen = KXGetDC(nullptr);
    Context c;
    // A zero takes the device's own extent: the width is 10 as asked, the height the screen's 48.
    const INT size[2] = {10, 0};
    ASSERT_EQ(Graphics::CreateFromHDC(screen, size, &c.g), Ok);
    EXPECT_EQ(c.g->surface->GetWidth(), 10);
    EXPECT_EQ(c.g->surface->GetHeight(), 48);
    EXPECT_TRUE(SameRect(c.g->updateRect, IntRect{0, 0, 10, 48}));
    Delete(c.g);
    c.g = nullptr;
    KXReleaseDC(nullptr, screen);
}

TEST_F(GraphicsTest, FlushAndReadBackCopyOnlyTheRectangle) {
    HDC screen = KXGetDC(nullptr);
    Context c;
    ASSERT_EQ(Graphics::CreateFromHDC(screen, nullptr, &c.g), Ok);
    Graphics& g = *c.g;
    const ARGB white = 0xFFFFFFFF;
    // Clearing the surface itself, not the context, leaves the screen black until FlushRect copies
    // a part of it.
    g.surface->Clear(&white);
    g.FlushRect(2, 3, 4, 5);
    // The rectangle is an origin and a size: x runs from 2 to 5 and y from 3 to 7, which makes 4 x
    // 5 = 20 pixels.
    EXPECT_EQ(test::PixelsNot(screen, 64, 48, RGB(0, 0, 0)).size(), 20u);
    EXPECT_EQ(KXGetPixel(screen, 2, 3), RGB(255, 255, 255));
    EXPECT_EQ(KXGetPixel(screen, 5, 7), RGB(255, 255, 255));
    EXPECT_EQ(KXGetPixel(screen, 6, 7), RGB(0, 0, 0));
    // Back the other way: black screen pixels over the white surface.
    g.ReadBackRect(IntRect{10, 10, 2, 2});
    ARGB p = 0;
    // (11, 11) is the last pixel inside the 2 x 2 rectangle at (10, 10); (12, 11), just right of
    // it, must stay white.
    g.surface->GetPixel(11, 11, &p);
    EXPECT_EQ(p, 0xFF000000u);
    g.surface->GetPixel(12, 11, &p);
    EXPECT_EQ(p, 0xFFFFFFFFu);
    Delete(c.g);
    c.g = nullptr;
    KXReleaseDC(nullptr, screen);
}

TEST_F(GraphicsTest, WindowContext) {
    HWND window = KXCreateWindow(5, 6, 30, 20);
    Context c;
    ASSERT_EQ(Graphics::CreateFromHWND(window, &c.g), Ok);
    Graphics& g = *c.g;
    EXPECT_EQ(g.window, window);
    ASSERT_NE(g.hdc, nullptr);
    EXPECT_EQ(g.surface->GetWidth(), 30);
    EXPECT_EQ(g.surface->GetHeight(), 20);
    ASSERT_EQ(g.Clear(0xFFFFFFFF), Ok);
    HDC screen = KXGetDC(nullptr);
    test::PixelSet painted = test::PixelsNot(screen, 64, 48, RGB(0, 0, 0));
    // The 30 x 20 client area gives 600 pixels. Surface pixel (0, 0) lands on the window's corner
    // at (5, 6) and the last one, (29, 19), on (34, 25).
    EXPECT_EQ(painted.size(), 600u);
    EXPECT_EQ(painted.count({5, 6}), 1u);
    EXPECT_EQ(painted.count({34, 25}), 1u);
    KXReleaseDC(nullptr, screen);
    Delete(c.g);
    c.g = nullptr;
    KXDestroyWindow(window);

    // A window without client area gets the device's full resolution.
    HWND empty = KXCreateWindow(0, 0, 0, 0);
    ASSERT_EQ(Graphics::CreateFromHWND(empty, &c.g), Ok);
    EXPECT_EQ(c.g->surface->GetWidth(), 64);
    EXPECT_EQ(c.g->surface->GetHeight(), 48);
    Delete(c.g);
    c.g = nullptr;
    KXDestroyWindow(empty);
}

TEST_F(GraphicsTest, PlotterContextHasNoSurface) {
    HDC plotter = KXCreatePlotterDC(200, 100);
    Context c;
    ASSERT_EQ(Graphics::CreateFromHDC(plotter, nullptr, &c.g), Ok);
    Graphics& g = *c.g;
    EXPECT_EQ(g.surface, nullptr);
    EXPECT_FALSE(g.dibBacked);
    EXPECT_EQ(g.hdc, plotter);
    EXPECT_TRUE(SameRect(g.updateRect, IntRect{0, 0, 200, 100}));
    // Clear has no pixels to write without a surface and reports an error instead of drawing on
    // the device.
    EXPECT_EQ(g.Clear(0xFFFFFFFF), GenericError);
    // With no surface the header is made from the device's size. The block belongs to the caller,
    // who releases it with Free.
    BITMAPINFOHEADER* header = g.HeaderForGraphics();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->biSize, 40u);
    EXPECT_EQ(header->biWidth, 200);
    EXPECT_EQ(header->biHeight, 100);
    EXPECT_EQ(header->biBitCount, 24);
    EXPECT_EQ(header->biPlanes, 1);
    EXPECT_EQ(header->biCompression, DWORD(BI_RGB));
    Free(header);
    // A compatible bitmap takes the device's format at its own size.
    Bitmap cache(7, 1, &g);
    EXPECT_EQ(cache.lastStatus, Ok);
    EXPECT_EQ(cache.bitsPerPixel, 24);
    EXPECT_EQ(cache.GetWidth(), 7);
    Delete(c.g);
    c.g = nullptr;
    KXDeleteDC(plotter);
}

TEST_F(GraphicsTest, HeaderForGraphicsCopiesTheSurfaceTable) {
    Section section(8, 4, 4, {Quad(1, 2, 3), Quad(4, 5, 6), Quad(7, 8, 9)});
    Context c;
    ASSERT_EQ(Graphics::CreateFromHDC(section.dc, nullptr, &c.g), Ok);
    BITMAPINFOHEADER* header = c.g->HeaderForGraphics();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->biBitCount, 8);
    // The colour table follows the header directly in the same block.
    const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(header + 1);
    EXPECT_EQ(table[2].rgbRed, 7);
    EXPECT_EQ(table[2].rgbBlue, 9);
    Free(header);
}

TEST_F(GraphicsTest, ImageContextLeavesTheImageAlone) {
    test::DibInfo info = test::MakeInfo(24, 3, 3);
    Bitmap image(&info.header, nullptr);
    Context c;
    ASSERT_EQ(Graphics::CreateOnBitmap(&image, &c.g), Ok);
    EXPECT_TRUE(c.g->surfaceOwnedByImage);
    EXPECT_EQ(c.g->window, nullptr);
    EXPECT_EQ(c.g->hdc, nullptr);
    EXPECT_TRUE(SameRect(c.g->updateRect, IntRect{0, 0, 3, 3}));
    IntRect bounds;
    c.g->GetSurfaceBounds(&bounds);
    EXPECT_TRUE(SameRect(bounds, IntRect{0, 0, 3, 3}));
    ASSERT_EQ(c.g->Clear(0xFF0000FF), Ok);
    // The image is read after the context is gone, so the deletion must not take the borrowed
    // bitmap with it.
    Delete(c.g);
    c.g = nullptr;
    ARGB p = 0;
    image.GetPixel(2, 2, &p);
    EXPECT_EQ(p, 0xFF0000FFu);
}

TEST_F(GraphicsTest, UpdateRectResets) {
    test::DibInfo info = test::MakeInfo(24, 5, 4);
    Bitmap image(&info.header, nullptr);
    Context c;
    ASSERT_EQ(Graphics::CreateOnBitmap(&image, &c.g), Ok);
    c.g->updateRect = IntRect{1, 1, 1, 1};
    c.g->ResetUpdateRect();
    EXPECT_TRUE(SameRect(c.g->updateRect, IntRect{0, 0, 5, 4}));
    // Neither a surface nor a device context: unchanged.
    Context none;
    ASSERT_EQ(Graphics::CreateOnBitmap(nullptr, &none.g), Ok);
    none.g->updateRect = IntRect{1, 2, 3, 4};
    none.g->ResetUpdateRect();
    EXPECT_TRUE(SameRect(none.g->updateRect, IntRect{1, 2, 3, 4}));
    EXPECT_EQ(none.g->HeaderForGraphics(), nullptr);
}

TEST_F(GraphicsTest, GetWorldTransform) {
    Context c;
    ASSERT_EQ(Graphics::CreateOnBitmap(nullptr, &c.g), Ok);
    c.g->worldTransform.Translate(FixedFromInt(3), FixedFromInt(4), MatrixOrderAppend);
    Matrix m;
    ASSERT_EQ(c.g->GetWorldTransform(&m), Ok);
    EXPECT_TRUE(m.Equals(c.g->worldTransform));
    EXPECT_EQ(c.g->GetWorldTransform(nullptr), InvalidParameter);
}

// Sets a recognisable state: origin (n, -n), translation n, rounding mode n.
void Mark(Graphics& g, int n) {
    g.renderingOrigin[0] = n;
    g.renderingOrigin[1] = -n;
    // Translate adds to what is there, so the matrix is reset first; otherwise Mark 1 followed by
    // Mark 2 would leave dx at 3.
    g.worldTransform = Matrix();
    g.worldTransform.Translate(FixedFromInt(n), 0, MatrixOrderAppend);
    g.roundingMode = n;
}

void ExpectMark(const Graphics& g, int n) {
    EXPECT_EQ(g.renderingOrigin[0], n);
    EXPECT_EQ(g.renderingOrigin[1], -n);
    EXPECT_EQ(g.worldTransform.dx, FixedFromInt(n));
    EXPECT_EQ(g.roundingMode, n);
}

TEST_F(GraphicsTest, RestoringAnOlderStateDiscardsTheNewerOnes) {
    Context c;
    ASSERT_EQ(Graphics::CreateOnBitmap(nullptr, &c.g), Ok);
    Graphics& g = *c.g;
    GraphicsState t[3];
    for (int i = 0; i < 3; ++i) {
        Mark(g, i + 1);
        ASSERT_EQ(g.Save(&t[i]), Ok);
    }
    EXPECT_NE(t[0], t[1]);
    EXPECT_NE(t[1], t[2]);
    Mark(g, 9);
    // The saved states form a stack. Restoring t[1] takes off t[2] and t[1] itself, and only t[0]
    // remains.
    ASSERT_EQ(g.Restore(t[1]), Ok);
    ExpectMark(g, 2);
    // t[2] went with the restore above. While the stack holds something, an unknown token is
    // refused and the state stays as it was.
    EXPECT_EQ(g.Restore(t[2]), InvalidParameter);
    ExpectMark(g, 2);
    ASSERT_NE(g.savedStates, nullptr);
    EXPECT_EQ(g.savedStates->token, t[0]);
    // t[0] is the newest record again, so its link must no longer lead to a discarded one.
    EXPECT_EQ(g.savedStates->newer, nullptr);
    Mark(g, 7);
    ASSERT_EQ(g.Restore(t[0]), Ok);
    ExpectMark(g, 1);
    EXPECT_EQ(g.savedStates, nullptr);
    // An empty stack: Ok, nothing changes.
    Mark(g, 5);
    EXPECT_EQ(g.Restore(t[0]), Ok);
    ExpectMark(g, 5);
}

TEST_F(GraphicsTest, StaleAndForeignTokensAreRefused) {
    Context a, b;
    ASSERT_EQ(Graphics::CreateOnBitmap(nullptr, &a.g), Ok);
    ASSERT_EQ(Graphics::CreateOnBitmap(nullptr, &b.g), Ok);
    GraphicsState keep, stale, foreign;
    // This state stays on the stack throughout. On an empty stack Restore answers Ok even for a
    // used token, and the refusals below would not show.
    ASSERT_EQ(a.g->Save(&keep), Ok);
    ASSERT_EQ(a.g->Save(&stale), Ok);
    ASSERT_EQ(a.g->Restore(stale), Ok);
    EXPECT_EQ(a.g->Restore(stale), InvalidParameter);
    // Both contexts are asked for tokens in the same way. If each counted from the same start, b's
    // first token would equal keep and a would accept it.
    ASSERT_EQ(b.g->Save(&foreign), Ok);
    EXPECT_EQ(a.g->Restore(foreign), InvalidParameter);
    // A newer save never reuses a discarded token.
    GraphicsState again;
    ASSERT_EQ(a.g->Save(&again), Ok);
    EXPECT_NE(again, stale);
    EXPECT_NE(again, 0u);
}

TEST_F(GraphicsTest, InterpolationModeIsNotPartOfASavedState) {
    Context c;
    ASSERT_EQ(Graphics::CreateOnBitmap(nullptr, &c.g), Ok);
    c.g->interpolationMode = InterpolationModeBilinear;
    GraphicsState t;
    ASSERT_EQ(c.g->Save(&t), Ok);
    c.g->interpolationMode = InterpolationModeNearestNeighbor;
    // The update rectangle is changed after the save as well, and Restore must leave it alone too.
    c.g->updateRect = IntRect{1, 1, 1, 1};
    ASSERT_EQ(c.g->Restore(t), Ok);
    EXPECT_EQ(c.g->interpolationMode, InterpolationModeNearestNeighbor);
    EXPECT_TRUE(SameRect(c.g->updateRect, IntRect{1, 1, 1, 1}));
}

TEST_F(GraphicsTest, SaveOutOfMemoryPushesNothing) {
    Context c;
    ASSERT_EQ(Graphics::CreateOnBitmap(nullptr, &c.g), Ok);
    // A recognisable value shows that Save writes the token only when it succeeds.
    GraphicsState t = 77;
    SetAllocationFailureCountdown(0);
    EXPECT_EQ(c.g->Save(&t), OutOfMemory);
    SetAllocationFailureCountdown(-1);
    EXPECT_EQ(t, 77u);
    EXPECT_EQ(c.g->savedStates, nullptr);
}

TEST_F(GraphicsTest, DeletingWithSavedStates) {
    Graphics* g = nullptr;
    ASSERT_EQ(Graphics::CreateOnBitmap(nullptr, &g), Ok);
    GraphicsState t;
    for (int i = 0; i < 4; ++i) ASSERT_EQ(g->Save(&t), Ok);
    // Nothing was restored, so four records are still linked when the context goes.
    Delete(g);
}

TEST_F(GraphicsTest, RecordAllocationFailure) {
    HDC screen = KXGetDC(nullptr);
    // The pointer starts out non-null, so the check below proves that a failed creation sets it to
    // null.
    Graphics* g = reinterpret_cast<Graphics*>(uintptr_t(1));
    SetAllocationFailureCountdown(0);
    EXPECT_EQ(Graphics::CreateFromHDC(screen, nullptr, &g), OutOfMemory);
    SetAllocationFailureCountdown(-1);
    EXPECT_EQ(g, nullptr);
    // The record but no surface: a context without pixels that still exists.
    SetAllocationFailureCountdown(1);
    // Ok does not promise a surface: with the record made and the surface refused, hdc is null too
    // and Clear fails.
    EXPECT_EQ(Graphics::CreateFromHDC(screen, nullptr, &g), Ok);
    SetAllocationFailureCountdown(-1);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->surface, nullptr);
    EXPECT_EQ(g->hdc, nullptr);
    EXPECT_FALSE(g->dibBacked);
    EXPECT_EQ(g->Clear(0xFFFFFFFF), GenericError);
    Delete(g);
    KXReleaseDC(nullptr, screen);
}

}  // namespace
}  // namespace kx5
