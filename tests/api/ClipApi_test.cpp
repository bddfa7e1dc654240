/*
 * Sets clips on graphics contexts, paints through them and compares the pixels that changed with
 * sets worked out by hand. In the common path a white DIB section gets a context, a clip call
 * restricts it, one oversized fill lays ink wherever it can, and the pixels that are no longer
 * white are read back. Ink stays on the surface between fills, so a test that paints twice must
 * whiten the section first or allow for the earlier ink. Two tests replace the global display and
 * must put the 480 x 272 one back for whatever runs next.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "foundation/platform/PlatformTestSupport.h"
#include "kx5gdip.h"

namespace {

using kx5::test::PixelSet;
using kx5::test::PixelsNot;

// Fixed holds the whole part in its upper 32 bits, so I(1) is 0x100000000. The shift is done
// unsigned because the tests also pass negative offsets such as I(-8).
constexpr Fixed I(int64_t v) { return Fixed(uint64_t(v) << 32); }
constexpr ARGB kInk = 0xFF2050A0;
constexpr COLORREF kInkRef = RGB(0x20, 0x50, 0xA0), kWhiteRef = RGB(255, 255, 255);

// The far edges are exclusive: Block(8, 8, 4, 4) holds columns and rows 8 to 11, 16 pixels. A
// width or height of zero gives the empty set.
PixelSet Block(int x, int y, int w, int h) {
    PixelSet set;
    for (int j = y; j < y + h; ++j) {
        for (int i = x; i < x + w; ++i) set.insert({i, j});
    }
    return set;
}

// The caller owns the brush and must delete it.
GpBrush* NewBrush(ARGB colour) {
    GpSolidFill* solid = nullptr;
    EXPECT_EQ(KXGdipCreateSolidFill(colour, &solid), Ok);
    return reinterpret_cast<GpBrush*>(solid);
}

// A white 24-bit DIB section with a graphics context on it and a solid brush.
struct Canvas {
    kx5::test::Section section;
    GpGraphics* g = nullptr;
    GpBrush* brush = NewBrush(kInk);
    Canvas(int width, int height) : section(24, width, -height) {
        // Inked() counts whatever is not white, so the section has to be white before anything is
        // painted.
        section.Fill(kWhiteRef);
        EXPECT_EQ(KXGdipCreateFromHDC(section.dc, nullptr, &g), Ok);
    }
    // This body runs before the members are destroyed, so the context is deleted while the section
    // whose dc it was created on still exists.
    ~Canvas() {
        KXGdipDeleteBrush(brush);
        KXGdipDeleteGraphics(g);
    }
    PixelSet Inked() const {
        return PixelsNot(section.dc, section.width, section.height, kWhiteRef);
    }
    // Reaches far beyond the largest canvas used here (40 x 24), so only the clip and the
    // surface's own edges decide what is painted.
    GpStatus FillAll() { return KXGdipFillRectangle(g, brush, 0, 0, I(1000), I(1000)); }
    bool ClipEmpty() {
        BOOL empty = -1;
        EXPECT_EQ(KXGdipIsClipEmpty(g, &empty), Ok);
        // Only an exact TRUE counts as empty; any other value, the initial -1 included, gives
        // false.
        return empty == TRUE;
    }
};

// Takes a corner and a size, not two corners. The caller deletes the region.
GpRegion* Rect(int x, int y, int w, int h) {
    const FixedRect r{I(x), I(y), I(w), I(h)};
    GpRegion* region = nullptr;
    EXPECT_EQ(KXGdipCreateRegionRect(&r, &region), Ok);
    return region;
}

TEST(ClipApi, UnderALeftHalfClipAFullFillChangesOnlyTheLeftHalfOfADibSection) {
    Canvas c(40, 24);
    ASSERT_EQ(KXGdipSetClipRect(c.g, 0, 0, I(20), I(24), CombineModeReplace), Ok);
    EXPECT_FALSE(c.ClipEmpty());
    ASSERT_EQ(c.FillAll(), Ok);
    EXPECT_EQ(c.Inked(), Block(0, 0, 20, 24));
}

TEST(ClipApi, UnderALeftHalfClipAFullFillChangesOnlyTheLeftHalfOfTheSixteenBitScreen) {
    // The screen dc is fetched after the display is replaced, so that the context draws on the new
    // 16-bit screen.
    ASSERT_TRUE(KXCreateDisplay(48, 20, 16, 96));
    HDC screen = KXGetDC(nullptr);
    GpGraphics* g = nullptr;
    ASSERT_EQ(KXGdipCreateFromHDC(screen, nullptr, &g), Ok);
    ASSERT_EQ(KXGdipGraphicsClear(g, 0xFFFFFFFF), Ok);
    // Black survives the trip through a 16-bit pixel exactly, where many 24-bit colours would lose
    // their low bits, so the pixel read back below can be compared for equality.
    GpBrush* brush = NewBrush(0xFF000000);
    ASSERT_EQ(KXGdipSetClipRect(g, 0, 0, I(24), I(20), CombineModeReplace), Ok);
    ASSERT_EQ(KXGdipFillRectangle(g, brush, 0, 0, I(48), I(20)), Ok);
    EXPECT_EQ(PixelsNot(screen, 48, 20, kWhiteRef), Block(0, 0, 24, 20));
    // The last pixel inside the clip: 24 columns and 20 rows end at (23, 19).
    EXPECT_EQ(KXGetPixel(screen, 23, 19), RGB(0, 0, 0));
    KXGdipDeleteBrush(brush);
    KXGdipDeleteGraphics(g);
    KXReleaseDC(nullptr, screen);
    KXCreateDisplay(480, 272, 16, 96);
}

TEST(ClipApi, ADisjointIntersectionEmptiesTheClipAndBlocksEveryFill) {
    Canvas c(30, 30);
    ASSERT_EQ(KXGdipSetClipRect(c.g, 0, 0, I(10), I(10), CombineModeReplace), Ok);
    // The first square ends at column and row 9 and this one begins at 15, so nothing is common to
    // both. The result must be an empty clip, which blocks painting, and not the absence of a
    // clip, which would let everything through. The blocked fills still report Ok.
    ASSERT_EQ(KXGdipSetClipRect(c.g, I(15), I(15), I(10), I(10), CombineModeIntersect), Ok);
    EXPECT_TRUE(c.ClipEmpty());
    EXPECT_EQ(c.FillAll(), Ok);
    EXPECT_EQ(KXGdipFillEllipse(c.g, c.brush, 0, 0, I(30), I(30)), Ok);
    GpRegion* everything = nullptr;
    ASSERT_EQ(KXGdipCreateRegion(&everything), Ok);
    EXPECT_EQ(KXGdipFillRegion(c.g, c.brush, everything), Ok);
    EXPECT_TRUE(c.Inked().empty());
    KXGdipDeleteRegion(everything);
}

TEST(ClipApi, AnInfiniteRegionReplacingTheClipRemovesIt) {
    Canvas c(20, 20);
    ASSERT_EQ(KXGdipSetClipRect(c.g, 0, 0, I(5), I(5), CombineModeReplace), Ok);
    GpRegion* everything = nullptr;
    ASSERT_EQ(KXGdipCreateRegion(&everything), Ok);
    ASSERT_EQ(KXGdipSetClipRegion(c.g, everything, CombineModeReplace), Ok);
    EXPECT_FALSE(c.ClipEmpty());
    ASSERT_EQ(c.FillAll(), Ok);
    EXPECT_EQ(c.Inked(), Block(0, 0, 20, 20));
    // Starts as FALSE so that a TRUE can only come from the call.
    BOOL infinite = FALSE;  // the caller's region is left as it was
    ASSERT_EQ(KXGdipIsInfiniteRegion(everything, nullptr, &infinite), Ok);
    EXPECT_TRUE(infinite);
    KXGdipDeleteRegion(everything);
}

TEST(ClipApi, CombinedClipsLetThroughTheSetOperationOfTheirShapes) {
    const struct {
        const char* what;
        CombineMode first, second;
        PixelSet inked;
    } cases[] = {
        {"union", CombineModeReplace, CombineModeUnion, [] {
             // The squares cover 2 to 11 and 8 to 17 each way and share a 4 x 4 corner. The set
             // keeps shared pixels once, so the union has 100 + 100 - 16 = 184.
             PixelSet s = Block(2, 2, 10, 10), t = Block(8, 8, 10, 10);
             s.insert(t.begin(), t.end());
             return s;
         }()},
        {"intersect", CombineModeReplace, CombineModeIntersect, Block(8, 8, 4, 4)},
        {"exclude", CombineModeReplace, CombineModeExclude, [] {
             PixelSet s = Block(2, 2, 10, 10);
             for (const auto& p : Block(8, 8, 4, 4)) s.erase(p);
             return s;
         }()},
        {"everything but", CombineModeExclude, CombineModeIntersect, [] {
             // (plane minus the first square) intersected with the second
             PixelSet s = Block(8, 8, 10, 10);
             for (const auto& p : Block(2, 2, 10, 10)) s.erase(p);
             return s;
         }()},
    };
    for (const auto& c : cases) {
        Canvas canvas(24, 24);
        // The context has no clip yet, which combines as the whole plane. Exclude as the first
        // mode therefore leaves everything outside the square, and the second call cuts that down.
        ASSERT_EQ(KXGdipSetClipRect(canvas.g, I(2), I(2), I(10), I(10), c.first), Ok);
        ASSERT_EQ(KXGdipSetClipRect(canvas.g, I(8), I(8), I(10), I(10), c.second), Ok);
        ASSERT_EQ(canvas.FillAll(), Ok);
        EXPECT_EQ(canvas.Inked(), c.inked) << c.what;
    }
}

TEST(ClipApi, ClearingIgnoresTheClip) {
    Canvas c(16, 16);
    ASSERT_EQ(KXGdipSetClipRect(c.g, 0, 0, I(4), I(4), CombineModeReplace), Ok);
    ASSERT_EQ(KXGdipGraphicsClear(c.g, 0xFF2050A0), Ok);
    // All 256 pixels change although the clip covers only 16 of them.
    EXPECT_EQ(c.Inked(), Block(0, 0, 16, 16));
    EXPECT_EQ(KXGetPixel(c.section.dc, 15, 15), kInkRef);
}

TEST(ClipApi, TranslatingTheClipMovesItAndDropsWhatLeavesThePositiveQuarter) {
    const struct {
        int dx;
        PixelSet inked;
    } cases[] = {{10, Block(14, 2, 6, 6)}, {-8, Block(0, 2, 2, 6)}, {-10, {}}};
    for (const auto& c : cases) {
        Canvas canvas(30, 10);
        ASSERT_EQ(KXGdipSetClipRect(canvas.g, I(4), I(2), I(8), I(6), CombineModeReplace), Ok);
        // Leaves a clip over columns 4 to 9 and rows 2 to 7. Moved by 10 it covers columns 14 to
        // 19; by -8 it would cover -4 to 1, of which 0 and 1 remain; by -10 nothing remains, and
        // the clip then blocks the fill instead of vanishing.
        ASSERT_EQ(KXGdipSetClipRect(canvas.g, I(4), I(2), I(6), I(6), CombineModeIntersect), Ok);
        ASSERT_EQ(KXGdipTranslateClip(canvas.g, I(c.dx), 0), Ok);
        ASSERT_EQ(canvas.FillAll(), Ok);
        EXPECT_EQ(canvas.Inked(), c.inked) << c.dx;
    }
    // Offsets that would move the clip's mask past its largest side (16,384) are the caller's
    // error: refused, the clip where it was.
    const struct {
        // The clip's right edge is at 10 and its bottom edge at 8, so the first two offsets
        // overshoot by exactly one: 10 + 16375 and 8 + 16377 are both 16385. The other two try
        // values near the top of the number range.
        Fixed dx, dy;
    } refused[] = {
        {I(16384 - 9), 0}, {0, I(16384 - 7)}, {I(2147480000), 0}, {INT64_MAX, INT64_MAX}};
    for (const auto& c : refused) {
        Canvas canvas(30, 10);
        ASSERT_EQ(KXGdipSetClipRect(canvas.g, I(4), I(2), I(6), I(6), CombineModeReplace), Ok);
        EXPECT_EQ(KXGdipTranslateClip(canvas.g, c.dx, c.dy), InvalidParameter) << c.dx;
        ASSERT_EQ(canvas.FillAll(), Ok);
        EXPECT_EQ(canvas.Inked(), Block(4, 2, 6, 6)) << c.dx;
    }
    Canvas none(4, 4);
    // Without a clip there is nothing to move: the call succeeds and all 4 x 4 pixels can still be
    // painted.
    EXPECT_EQ(KXGdipTranslateClip(none.g, I(3), I(3)), Ok);
    ASSERT_EQ(none.FillAll(), Ok);
    EXPECT_EQ(none.Inked().size(), 16u);
}

TEST(ClipApi, ASourceWithoutClipIntersectsAsTheWholePlane) {
    Canvas target(20, 20), source(4, 4);
    ASSERT_EQ(KXGdipSetClipRect(target.g, I(3), I(3), I(5), I(5), CombineModeReplace), Ok);
    // The source's surface is only 4 x 4, yet the clip reaches column and row 7 afterwards. The
    // missing clip counts as the unbounded plane, not as the source's surface and not as empty.
    ASSERT_EQ(KXGdipSetClipGraphics(target.g, source.g, CombineModeIntersect), Ok);
    ASSERT_EQ(target.FillAll(), Ok);
    EXPECT_EQ(target.Inked(), Block(3, 3, 5, 5));
    // A source clip is copied in; the same context as its own source keeps its clip.
    Canvas other(20, 20);
    ASSERT_EQ(KXGdipSetClipGraphics(other.g, target.g, CombineModeReplace), Ok);
    ASSERT_EQ(KXGdipSetClipGraphics(other.g, other.g, CombineModeIntersect), Ok);
    ASSERT_EQ(other.FillAll(), Ok);
    EXPECT_EQ(other.Inked(), Block(3, 3, 5, 5));
    EXPECT_EQ(KXGdipResetClip(other.g), Ok);
    // A second reset finds no clip to remove and is Ok as well.
    EXPECT_EQ(KXGdipResetClip(other.g), Ok);
    ASSERT_EQ(other.FillAll(), Ok);
    EXPECT_EQ(other.Inked(), Block(0, 0, 20, 20));
}

TEST(ClipApi, SavedStatesKeepTheirOwnClip) {
    Canvas c(20, 10);
    ASSERT_EQ(KXGdipSetClipRect(c.g, 0, 0, I(5), I(10), CombineModeReplace), Ok);
    GraphicsState state = 0;
    ASSERT_EQ(KXGdipSaveGraphics(c.g, &state), Ok);
    ASSERT_EQ(KXGdipSetClipRect(c.g, I(15), 0, I(5), I(10), CombineModeReplace), Ok);
    ASSERT_EQ(c.FillAll(), Ok);
    EXPECT_EQ(c.Inked(), Block(15, 0, 5, 10));
    ASSERT_EQ(KXGdipRestoreGraphics(c.g, state), Ok);
    // Removes the ink in columns 15 to 19, which would otherwise be counted along with the fill
    // under the restored clip.
    c.section.Fill(kWhiteRef);
    ASSERT_EQ(c.FillAll(), Ok);
    EXPECT_EQ(c.Inked(), Block(0, 0, 5, 10));
    // A state saved without clip restores no clip.
    ASSERT_EQ(KXGdipResetClip(c.g), Ok);
    ASSERT_EQ(KXGdipSaveGraphics(c.g, &state), Ok);
    ASSERT_EQ(KXGdipSetClipRect(c.g, 0, 0, I(1), I(1), CombineModeReplace), Ok);
    ASSERT_EQ(KXGdipRestoreGraphics(c.g, state), Ok);
    ASSERT_EQ(c.FillAll(), Ok);
    // The earlier fill already inked 5 x 10 = 50 pixels; had the 1 x 1 clip stayed in force, the
    // count would still be 50.
    EXPECT_EQ(c.Inked().size(), 200u);
}

TEST(ClipApi, FillRegionPaintsTheMaskThroughTheClipWithoutTheWorldTransform) {
    Canvas c(30, 20);
    // If the region followed this transform it would land outside the 30 x 20 surface and paint
    // nothing. The transform stays set for the rest of the test, and the clip square below is not
    // moved by it either.
    ASSERT_EQ(KXGdipTranslateWorldTransform(c.g, I(100), I(100), MatrixOrderAppend), Ok);
    GpRegion* r = Rect(2, 3, 20, 10);
    ASSERT_EQ(KXGdipFillRegion(c.g, c.brush, r), Ok);
    EXPECT_EQ(c.Inked(), Block(2, 3, 20, 10));
    // Through a clip of everything but a square: the square's area stays white, and so does
    // everything beyond the clip's mask, whose outside flag a region fill does not honour.
    c.section.Fill(kWhiteRef);
    ASSERT_EQ(KXGdipSetClipRect(c.g, I(5), I(5), I(4), I(4), CombineModeExclude), Ok);
    ASSERT_EQ(KXGdipFillRegion(c.g, c.brush, r), Ok);
    // The region spans columns 2 to 21 and rows 3 to 12; cut at column and row 9 that leaves 8 x 7
    // = 56 pixels, and the square takes out 16 more.
    PixelSet want = Block(2, 3, 8, 7);  // the clip's mask reaches (0, 0)-(9, 9)
    for (const auto& p : Block(5, 5, 4, 4)) want.erase(p);
    EXPECT_EQ(c.Inked(), want);
    KXGdipDeleteRegion(r);
}

TEST(ClipApi, FillRegionOfTheWholePlaneFillsTheSurface) {
    Canvas c(13, 7);
    GpRegion* everything = nullptr;
    ASSERT_EQ(KXGdipCreateRegion(&everything), Ok);
    // The region has no bounds of its own, so the fill has to stop at the surface's last pixel,
    // (12, 6).
    ASSERT_EQ(KXGdipFillRegion(c.g, c.brush, everything), Ok);
    EXPECT_EQ(c.Inked(), Block(0, 0, 13, 7));
    EXPECT_EQ(KXGetPixel(c.section.dc, 12, 6), kInkRef);
    GpRegion* nothing = nullptr;
    ASSERT_EQ(KXGdipCreateRegion(&nothing), Ok);
    KXGdipSetEmpty(nothing);
    c.section.Fill(kWhiteRef);
    EXPECT_EQ(KXGdipFillRegion(c.g, c.brush, nothing), Ok);
    EXPECT_TRUE(c.Inked().empty());
    KXGdipDeleteRegion(everything);
    KXGdipDeleteRegion(nothing);
}

TEST(ClipApi, FillRegionReachesAWindowOnlyWithTheNextCallThatCopiesTheArea) {
    ASSERT_TRUE(KXCreateDisplay(64, 64, 24, 96));
    HWND window = KXCreateWindow(4, 4, 16, 16);
    HDC dc = KXGetDC(window);
    GpGraphics* g = nullptr;
    ASSERT_EQ(KXGdipCreateFromHWND(window, &g), Ok);
    ASSERT_EQ(KXGdipGraphicsClear(g, 0xFFFFFFFF), Ok);
    GpBrush* brush = NewBrush(kInk);
    GpRegion* r = Rect(2, 2, 6, 6);
    ASSERT_EQ(KXGdipFillRegion(g, brush, r), Ok);
    // This check must come before the next fill, which brings the region's pixels to the window
    // together with its own.
    EXPECT_TRUE(PixelsNot(dc, 16, 16, kWhiteRef).empty());
    // Two single pixels at opposite corners: the fill copies their bounds, the whole window.
    const FixedRect corners[2] = {{0, 0, I(1), I(1)}, {I(15), I(15), I(1), I(1)}};
    ASSERT_EQ(KXGdipFillRectangles(g, brush, corners, 2), Ok);
    PixelSet want = Block(2, 2, 6, 6);
    want.insert({0, 0});
    want.insert({15, 15});
    EXPECT_EQ(PixelsNot(dc, 16, 16, kWhiteRef), want);
    KXGdipDeleteRegion(r);
    KXGdipDeleteBrush(brush);
    KXGdipDeleteGraphics(g);
    KXReleaseDC(window, dc);
    KXDestroyWindow(window);
    KXCreateDisplay(480, 272, 16, 96);
}

TEST(ClipApi, BadInputGivesAClearStatusAndKeepsTheClip) {
    Canvas c(20, 20);
    GpRegion* r = Rect(0, 0, 5, 5);
    GpPath* path = nullptr;
    ASSERT_EQ(KXGdipCreatePath(FillModeAlternate, &path), Ok);
    BOOL b;
    // Each entry spoils one argument: a null in all but the last, which passes 9 as the combine
    // mode. The lambdas capture by reference, so the canvas, region and path must stay alive until
    // the loop has run them.
    const std::vector<std::function<GpStatus()>> calls = {
        [&] { return KXGdipSetClipRect(nullptr, 0, 0, I(1), I(1), CombineModeReplace); },
        [&] { return KXGdipSetClipPath(nullptr, path, CombineModeReplace); },
        [&] { return KXGdipSetClipPath(c.g, nullptr, CombineModeReplace); },
        [&] { return KXGdipSetClipRegion(nullptr, r, CombineModeReplace); },
        [&] { return KXGdipSetClipRegion(c.g, nullptr, CombineModeReplace); },
        [&] { return KXGdipSetClipGraphics(nullptr, c.g, CombineModeReplace); },
        [&] { return KXGdipSetClipGraphics(c.g, nullptr, CombineModeReplace); },
        [&] { return KXGdipResetClip(nullptr); },
        [&] { return KXGdipTranslateClip(nullptr, 0, 0); },
        [&] { return KXGdipIsClipEmpty(nullptr, &b); },
        [&] { return KXGdipIsClipEmpty(c.g, nullptr); },
        [&] { return KXGdipFillRegion(nullptr, c.brush, r); },
        [&] { return KXGdipFillRegion(c.g, nullptr, r); },
        [&] { return KXGdipFillRegion(c.g, c.brush, nullptr); },
        [&] { return KXGdipSetClipRegion(c.g, r, 9); },
    };
    ASSERT_EQ(KXGdipSetClipRect(c.g, 0, 0, I(10), I(20), CombineModeReplace), Ok);
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i](), InvalidParameter) << i;
    // The right edge, 2147483100, still fits in 32 signed bits, so the arguments are valid in
    // themselves. The union would need a mask reaching that far, hence OutOfMemory and not
    // InvalidParameter.
    EXPECT_EQ(KXGdipSetClipRect(c.g, I(2147483000), 0, I(100), I(100), CombineModeUnion),
              OutOfMemory);
    ASSERT_EQ(c.FillAll(), Ok);
    // The clip set before the loop still stands after all the refused calls.
    EXPECT_EQ(c.Inked(), Block(0, 0, 10, 20));
    KXGdipDeleteRegion(r);
    KXGdipDeletePath(path);
}

}  // namespace
