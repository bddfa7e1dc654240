/*
 * Exercises the region calls through opaque handles: making regions, querying them, combining,
 * moving and transforming them, and refusing bad input. Small helpers wrap each query, check that
 * its status is Ok and return a plain value, so a test reads as a list of facts about pixels.
 * Coordinates pass through a whole-number to fixed-point conversion on the way in, and expected
 * bounds are converted the same way for exact comparison. Combining, translating and transforming
 * change their first region in place, and the tests release the handles they make.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "kx5gdip.h"

namespace {

// Puts a whole number in the upper 32 bits of a 64-bit fixed-point value, so I(3) is 3 * 2^32. The
// shift is done on an unsigned value because left-shifting a negative signed one is not defined in
// older C++ standards; I(-1) becomes 0xFFFFFFFF00000000.
constexpr Fixed I(int64_t v) { return Fixed(uint64_t(v) << 32); }

// The caller owns the returned handle and must delete it. The check is EXPECT because gtest's
// ASSERT macros return without a value and so do not compile in a function that returns one.
GpRegion* Rect(int x, int y, int w, int h) {
    const FixedRect r{I(x), I(y), I(w), I(h)};
    GpRegion* region = nullptr;
    EXPECT_EQ(KXGdipCreateRegionRect(&r, &region), Ok);
    return region;
}

GpRegion* NewInfinite() {
    GpRegion* region = nullptr;
    EXPECT_EQ(KXGdipCreateRegion(&region), Ok);
    return region;
}

bool Visible(GpRegion* r, int x, int y) {
    // The start value -1 is neither TRUE nor FALSE. Only an exact TRUE counts as inside, so an
    // untouched or other nonzero output reads as false.
    BOOL in = -1;
    EXPECT_EQ(KXGdipIsVisibleRegionPoint(r, I(x), I(y), nullptr, &in), Ok);
    return in == TRUE;
}

bool IsEmpty(GpRegion* r) {
    BOOL result = -1;
    EXPECT_EQ(KXGdipIsEmptyRegion(r, nullptr, &result), Ok);
    return result == TRUE;
}

bool IsInfinite(GpRegion* r) {
    BOOL result = -1;
    EXPECT_EQ(KXGdipIsInfiniteRegion(r, nullptr, &result), Ok);
    return result == TRUE;
}

bool Equal(GpRegion* a, GpRegion* b) {
    BOOL result = -1;
    EXPECT_EQ(KXGdipIsEqualRegion(a, b, nullptr, &result), Ok);
    return result == TRUE;
}

FixedRect Bounds(GpRegion* r) {
    // These are raw sevens, each a tiny fraction of one unit, which no I(n) can equal. A call that
    // returned Ok without writing the rectangle would therefore fail in ExpectBounds.
    FixedRect b{7, 7, 7, 7};
    EXPECT_EQ(KXGdipGetRegionBounds(r, nullptr, &b), Ok);
    return b;
}

void ExpectBounds(GpRegion* r, int x, int y, int w, int h) {
    const FixedRect b = Bounds(r);
    EXPECT_EQ(b.x, I(x));
    EXPECT_EQ(b.y, I(y));
    EXPECT_EQ(b.width, I(w));
    EXPECT_EQ(b.height, I(h));
}

TEST(RegionApi, ANewRegionIsTheWholePlane) {
    GpRegion* r = NewInfinite();
    EXPECT_TRUE(IsInfinite(r));
    EXPECT_FALSE(IsEmpty(r));
    // The whole plane has no finite bounds, so it is reported as -1 in each field. An empty region
    // reports zeros instead, which keeps the two apart.
    ExpectBounds(r, -1, -1, -1, -1);
    EXPECT_TRUE(Visible(r, -1000000, 5));
    EXPECT_TRUE(Visible(r, 123456, 654321));
    KXGdipDeleteRegion(r);
}

TEST(RegionApi, ARectanglesRegionHoldsThePixelsItsFillPaints) {
    GpRegion* r = Rect(10, 20, 30, 40);
    EXPECT_FALSE(IsInfinite(r));
    EXPECT_FALSE(IsEmpty(r));
    ExpectBounds(r, 10, 20, 30, 40);
    // The region is half open: columns 10 to 39 and rows 20 to 59 belong to it. Pixel (39, 59) is
    // the last one held, while column 40 = 10 + 30 and row 60 = 20 + 40 are already outside.
    EXPECT_FALSE(Visible(r, 9, 30));
    EXPECT_TRUE(Visible(r, 15, 30));
    EXPECT_TRUE(Visible(r, 39, 59));
    EXPECT_FALSE(Visible(r, 40, 59));
    EXPECT_FALSE(Visible(r, 39, 60));
    // The mask reaches 41 x 61 pixels: moved right by one pixel its far column is still kept,
    // and the region translated back equals the original.
    ASSERT_EQ(KXGdipTranslateRegion(r, I(1), 0), Ok);
    ExpectBounds(r, 11, 20, 30, 40);
    ASSERT_EQ(KXGdipTranslateRegion(r, I(-1), 0), Ok);
    GpRegion* again = Rect(10, 20, 30, 40);
    EXPECT_TRUE(Equal(r, again));
    KXGdipDeleteRegion(r);
    KXGdipDeleteRegion(again);
}

TEST(RegionApi, CombiningWithWholePlanesAndNothing) {
    const struct {
        const char* what;
        bool leftInfinite;  // else a rectangle
        bool rightInfinite;
        CombineMode mode;
        const char* result;  // "rect", "infinite", "empty"
    } cases[] = {
        {"infinite & rect", true, false, CombineModeIntersect, "rect"},
        {"infinite | rect", true, false, CombineModeUnion, "infinite"},
        {"rect | infinite", false, true, CombineModeUnion, "infinite"},
        {"rect - infinite", false, true, CombineModeExclude, "empty"},
        {"rect & infinite", false, true, CombineModeIntersect, "rect"},
        {"rect replaced by infinite", false, true, CombineModeReplace, "infinite"},
    };
    for (const auto& c : cases) {
        GpRegion* a = c.leftInfinite ? NewInfinite() : Rect(5, 6, 20, 10);
        GpRegion* b = c.rightInfinite ? NewInfinite() : Rect(5, 6, 20, 10);
        // The left region is both operand and result; the right one is just read. For "rect -
        // infinite", a loses every pixel and must report empty.
        ASSERT_EQ(KXGdipCombineRegionRegion(a, b, c.mode), Ok) << c.what;
        // Made a std::string so that the comparisons below look at the text and not at the
        // addresses of two literals.
        const std::string result = c.result;
        EXPECT_EQ(IsInfinite(a), result == "infinite") << c.what;
        EXPECT_EQ(IsEmpty(a), result == "empty") << c.what;
        if (result == "rect") {
            GpRegion* rect = Rect(5, 6, 20, 10);
            EXPECT_TRUE(Equal(a, rect)) << c.what;
            KXGdipDeleteRegion(rect);
        }
        KXGdipDeleteRegion(a);
        KXGdipDeleteRegion(b);
    }
}

TEST(RegionApi, XorOfEqualRegionsIsEmptyWithZeroBounds) {
    GpRegion* a = Rect(3, 4, 50, 20);
    GpRegion* b = Rect(3, 4, 50, 20);
    // Xor keeps pixels held by exactly one operand. The two rectangles match pixel for pixel, so
    // nothing remains and the bounds fall to zero instead of keeping the old 50 x 20 box.
    ASSERT_EQ(KXGdipCombineRegionRegion(a, b, CombineModeXor), Ok);
    EXPECT_TRUE(IsEmpty(a));
    EXPECT_FALSE(IsInfinite(a));
    ExpectBounds(a, 0, 0, 0, 0);
    KXGdipDeleteRegion(a);
    KXGdipDeleteRegion(b);
}

TEST(RegionApi, CombiningTwoEmptyRegionsStaysEmptyForEveryMode) {
    for (CombineMode mode = 0; mode <= 5; ++mode) {
        GpRegion* a = NewInfinite();
        GpRegion* b = NewInfinite();
        // Both regions begin as the whole plane, so emptying them has to clear the infinite state
        // too; a leftover flag would show in the IsInfinite check after combining.
        KXGdipSetEmpty(a);
        KXGdipSetEmpty(b);
        ASSERT_EQ(KXGdipCombineRegionRegion(a, b, mode), Ok);
        EXPECT_TRUE(IsEmpty(a)) << mode;
        EXPECT_FALSE(IsInfinite(a)) << mode;
        KXGdipDeleteRegion(a);
        KXGdipDeleteRegion(b);
    }
}

TEST(RegionApi, SetInfiniteAndSetEmptySwitchTheState) {
    GpRegion* r = Rect(1, 1, 4, 4);
    KXGdipSetEmpty(r);
    EXPECT_TRUE(IsEmpty(r));
    EXPECT_FALSE(Visible(r, 2, 2));
    KXGdipSetInfinite(r);
    EXPECT_FALSE(IsEmpty(r));
    EXPECT_TRUE(IsInfinite(r));
    // The point lies outside the rectangle the region began with, so seeing it shows that
    // SetInfinite gives the whole plane and does not bring back the old shape.
    EXPECT_TRUE(Visible(r, -5, -5));
    KXGdipDeleteRegion(r);
}

TEST(RegionApi, ARectangleIsVisibleOnlyWhenAllFourCornersAre) {
    GpRegion* r = Rect(10, 10, 20, 20);  // pixels 10..29
    // The far corner tested is x + w, y + h itself. A 19 x 19 rectangle at (10, 10) ends at (29,
    // 29), the last pixel held, while 20 x 20 ends at (30, 30) and fails even though it matches
    // the region's own rectangle.
    const struct {
        int x, y, w, h;
        bool visible;
    } cases[] = {
        {12, 12, 5, 5, true},
        {10, 10, 19, 19, true},
        {10, 10, 20, 20, false},  // the far corner (30, 30) is outside
        {25, 12, 10, 5, false},   // straddles the right edge
        {5, 5, 10, 10, false},    // straddles the top-left corner
        {40, 40, 2, 2, false},
    };
    for (const auto& c : cases) {
        BOOL visible = -1;
        ASSERT_EQ(KXGdipIsVisibleRegionRect(r, I(c.x), I(c.y), I(c.w), I(c.h), nullptr,
                                            &visible),
                  Ok);
        EXPECT_EQ(visible == TRUE, c.visible) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
    KXGdipDeleteRegion(r);
}

TEST(RegionApi, RegionsFromPathsAndCombinationsWithShapes) {
    GpPath* path = nullptr;
    ASSERT_EQ(KXGdipCreatePath(FillModeAlternate, &path), Ok);
    ASSERT_EQ(KXGdipAddPathEllipse(path, I(10), I(10), I(40), I(40)), Ok);
    GpRegion* circle = nullptr;
    ASSERT_EQ(KXGdipCreateRegionPath(path, &circle), Ok);
    // The disc has its centre at (30, 30) and radius 20. Point (11, 11) is inside its bounding box
    // but about 26.9 from the centre, so it tells a disc from a filled box.
    EXPECT_TRUE(Visible(circle, 30, 30));
    EXPECT_FALSE(Visible(circle, 11, 11));
    // The same disc combined into a rectangle's region through the path and the rect exports.
    GpRegion* r = Rect(0, 0, 30, 60);
    ASSERT_EQ(KXGdipCombineRegionPath(r, path, CombineModeIntersect), Ok);
    EXPECT_TRUE(Visible(r, 20, 30));
    EXPECT_FALSE(Visible(r, 35, 30));
    const FixedRect right{I(30), I(0), I(30), I(60)};
    GpRegion* other = nullptr;
    ASSERT_EQ(KXGdipCloneRegion(circle, &other), Ok);
    ASSERT_EQ(KXGdipCombineRegionRect(other, &right, CombineModeExclude), Ok);
    // Two routes to the left half of the disc: keeping x below 30, or removing x from 30 to 59.
    // The rectangles meet at x = 30 and both span the disc's rows, so the results must agree pixel
    // for pixel.
    EXPECT_TRUE(Equal(r, other));
    KXGdipDeleteRegion(r);
    KXGdipDeleteRegion(other);
    KXGdipDeleteRegion(circle);
    KXGdipDeletePath(path);
}

TEST(RegionApi, TransformsBySingularMatricesGiveEmptyRegions) {
    GpMatrix* m = nullptr;
    ASSERT_EQ(KXGdipCreateMatrix2(I(2), I(4), I(1), I(2), 0, 0, &m), Ok);  // determinant 0
    GpRegion* r = Rect(2, 2, 10, 10);
    // The matrix sends (x, y) to (2x + y, 4x + 2y), so every point lands on the line y = 2x. With
    // no area left the region becomes empty, and the call still succeeds.
    EXPECT_EQ(KXGdipTransformRegion(r, m), Ok);
    EXPECT_TRUE(IsEmpty(r));
    ASSERT_EQ(KXGdipSetMatrixElements(m, I(2), 0, 0, I(2), I(1), 0), Ok);
    GpRegion* s = Rect(2, 2, 10, 10);
    EXPECT_EQ(KXGdipTransformRegion(s, m), Ok);
    // The new matrix doubles and then moves right by 1: the corner (2, 2) goes to (2 * 2 + 1, 2 *
    // 2) = (5, 4) and the side 10 becomes 20.
    ExpectBounds(s, 5, 4, 20, 20);
    KXGdipDeleteRegion(r);
    KXGdipDeleteRegion(s);
    KXGdipDeleteMatrix(m);
}

TEST(RegionApi, NullArgumentsAndHugeRegionsGiveAClearStatus) {
    GpRegion* r = Rect(0, 0, 4, 4);
    GpPath* path = nullptr;
    ASSERT_EQ(KXGdipCreatePath(FillModeAlternate, &path), Ok);
    GpMatrix* m = nullptr;
    ASSERT_EQ(KXGdipCreateMatrix(&m), Ok);
    const FixedRect rect{0, 0, I(2), I(2)};
    BOOL b;
    FixedRect out;
    GpRegion* handle;
    // Each entry has one null argument, except the last, whose mode 6 is one past the highest mode
    // combined above. The index printed on failure is the position in this list. None of the
    // refused calls may change r, which the later bounds checks rely on.
    const std::vector<std::function<GpStatus()>> calls = {
        [&] { return KXGdipCreateRegion(nullptr); },
        [&] { return KXGdipCreateRegionRect(nullptr, &handle); },
        [&] { return KXGdipCreateRegionRect(&rect, nullptr); },
        [&] { return KXGdipCreateRegionPath(nullptr, &handle); },
        [&] { return KXGdipCreateRegionPath(path, nullptr); },
        [&] { return KXGdipCloneRegion(nullptr, &handle); },
        [&] { return KXGdipCloneRegion(r, nullptr); },
        [&] { return KXGdipSetInfinite(nullptr); },
        [&] { return KXGdipSetEmpty(nullptr); },
        [&] { return KXGdipIsInfiniteRegion(nullptr, nullptr, &b); },
        [&] { return KXGdipIsInfiniteRegion(r, nullptr, nullptr); },
        [&] { return KXGdipIsEmptyRegion(nullptr, nullptr, &b); },
        [&] { return KXGdipGetRegionBounds(nullptr, nullptr, &out); },
        [&] { return KXGdipGetRegionBounds(r, nullptr, nullptr); },
        [&] { return KXGdipIsVisibleRegionPoint(nullptr, 0, 0, nullptr, &b); },
        [&] { return KXGdipIsVisibleRegionRect(nullptr, 0, 0, 1, 1, nullptr, &b); },
        [&] { return KXGdipIsVisibleRegionRect(r, 0, 0, 1, 1, nullptr, nullptr); },
        [&] { return KXGdipIsEqualRegion(r, nullptr, nullptr, &b); },
        [&] { return KXGdipIsEqualRegion(nullptr, r, nullptr, &b); },
        [&] { return KXGdipCombineRegionRegion(r, nullptr, CombineModeUnion); },
        [&] { return KXGdipCombineRegionRegion(nullptr, r, CombineModeUnion); },
        [&] { return KXGdipCombineRegionRect(r, nullptr, CombineModeUnion); },
        [&] { return KXGdipCombineRegionPath(r, nullptr, CombineModeUnion); },
        [&] { return KXGdipTranslateRegion(nullptr, 0, 0); },
        [&] { return KXGdipTransformRegion(r, nullptr); },
        [&] { return KXGdipTransformRegion(nullptr, m); },
        [&] { return KXGdipCombineRegionRegion(r, r, 6); },
    };
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i](), InvalidParameter) << i;
    EXPECT_EQ(KXGdipDeleteRegion(nullptr), Ok);

    // Bounds near 2^31: the mask would not fit, and nothing is asked for.
    const FixedRect far{I(2147483000), I(2147483000), I(100), I(100)};
    // A made-up non-null pointer, never dereferenced, so that the null check below proves the
    // failing call cleared the output itself.
    handle = reinterpret_cast<GpRegion*>(uintptr_t(8));
    EXPECT_EQ(KXGdipCreateRegionRect(&far, &handle), OutOfMemory);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(KXGdipCombineRegionRect(r, &far, CombineModeUnion), OutOfMemory);
    // A union that fails must leave its target as it was, not half combined.
    ExpectBounds(r, 0, 0, 4, 4);
    // An offset that would move the mask past its largest side is the caller's error.
    EXPECT_EQ(KXGdipTranslateRegion(r, I(2147480000), 0), InvalidParameter);
    ExpectBounds(r, 0, 0, 4, 4);
    // A region combined with itself through the same handle.
    EXPECT_EQ(KXGdipCombineRegionRegion(r, r, CombineModeXor), Ok);
    // Source and target are the same object here, so the operand must not be lost while the result
    // is being written.
    EXPECT_TRUE(IsEmpty(r));
    KXGdipDeleteRegion(r);
    KXGdipDeletePath(path);
    KXGdipDeleteMatrix(m);
}

}  // namespace
