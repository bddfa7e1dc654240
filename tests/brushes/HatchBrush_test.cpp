/*
 * Checks hatch brushes by filling small canvases and comparing the pixels with a pattern table
 * read from a text file at run time. The expected cell of a pixel is its offset from the rendering
 * origin, reduced modulo the pattern size, so a test sets the origin before it fills. Several
 * tests also reach through the handle to the brush object and look at the band of repeated pattern
 * that a fill leaves behind. The allocation countdown is shared state: a test that arms it puts it
 * back to -1 before going on.
 */
#include "brushes/HatchBrush.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "api/Handles.h"
#include "brushes/BrushTestSupport.h"
#include "foundation/Memory.h"
#include "surfaces/Bitmap.h"

namespace kx5 {
namespace {

using brushtest::AsBrush;
using brushtest::Canvas;

constexpr ARGB kFore = 0xFF102080, kBack = 0xFFF0E0A0;
constexpr uint32_t kForeRgb = kFore & 0xFFFFFF, kBackRgb = kBack & 0xFFFFFF;

// The pattern table as written down in brushes/tools, which the C++ table is generated from.
struct Row {
    int style;
    std::string name;
    int width, height;
    std::vector<std::string> rows;
};

// Skips blank lines and lines starting with '#', then splits the rest at white space. For a size
// such as 8x4 the char takes the 'x' between the two numbers. The strings after it, up to the end
// of the line, are the pattern rows. A file that cannot be opened gives an empty table, which the
// size check in the first test catches.
std::vector<Row> ReadTable() {
    std::ifstream in(KX5_TEST_DATA "/../../brushes/tools/hatch-patterns.txt");
    std::vector<Row> table;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Row row;
        char x = 0;
        fields >> row.style >> row.name >> row.width >> x >> row.height;
        for (std::string r; fields >> r;) row.rows.push_back(r);
        table.push_back(row);
    }
    return table;
}

// Modulo that rounds down, for n above 0: -2 by 8 gives -2, then 6, and the second % leaves 6. A
// plain % would give a negative index for cells left of or above the origin.
int FloorMod(int64_t v, int n) { return int(((v % n) + n) % n); }

// Owns one brush for the length of a scope. The constructor uses EXPECT because gtest's ASSERT
// macros return from the function, which a constructor does not allow.
struct Hatch {
    GpHatch* handle = nullptr;
    explicit Hatch(int style, ARGB fore = kFore, ARGB back = kBack) {
        EXPECT_EQ(KXGdipCreateHatchBrush(style, fore, back, &handle), Ok);
    }
    ~Hatch() { KXGdipDeleteBrush(AsBrush(handle)); }
    GpBrush* brush() const { return AsBrush(handle); }
    HatchBrush* object() const { return static_cast<HatchBrush*>(ToObject(handle)); }
};

// Pixels of a fill over the whole canvas with the rendering origin at (ox, oy).
std::vector<uint32_t> Painted(int style, int ox, int oy, int width = 24, int height = 20) {
    // Canvas and brush are new on each call, so no band from an earlier style or origin can
    // influence the result.
    Canvas c(width, height);
    Hatch hatch(style);
    EXPECT_EQ(KXGdipSetRenderingOrigin(c.g, ox, oy), Ok);
    EXPECT_EQ(c.FillRect(hatch.brush(), 0, 0, width, height), Ok);
    return c.All();
}

TEST(HatchBrush, EveryPatternIsPaintedCellByCellFromTheRenderingOrigin) {
    const std::vector<Row> table = ReadTable();
    ASSERT_EQ(table.size(), 53u);
    // The origin inside the shape: cells left of and above it have negative offsets.
    const int ox = 5, oy = 3;
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(int(row.rows.size()), row.height);
        Canvas c(21, 19);
        Hatch hatch(row.style);
        ASSERT_EQ(KXGdipSetRenderingOrigin(c.g, ox, oy), Ok);
        // Covers columns 1 to 19 and rows 1 to 17, leaving a frame one pixel wide that shows
        // whether the fill keeps to its rectangle.
        ASSERT_EQ(c.FillRect(hatch.brush(), 1, 1, 19, 17), Ok);
        for (int y = 1; y < 18; ++y) {
            // With a pattern 8 high, y = 1 lies 2 above the origin row 3 and so takes row 6.
            const std::string& cells = row.rows[size_t(FloorMod(y - oy, row.height))];
            for (int x = 1; x < 20; ++x) {
                const bool set = cells[size_t(FloorMod(x - ox, row.width))] == '#';
                ASSERT_EQ(c.At(x, y), set ? kForeRgb : kBackRgb) << x << "," << y;
            }
        }
        EXPECT_EQ(c.At(0, 0), 0xFFFFFFu);
        EXPECT_EQ(c.At(20, 18), 0xFFFFFFu);
    }
}

TEST(HatchBrush, FiftyPercentIsBlackAtTheOriginAndSwapsWhenTheOriginMovesByOne) {
    Canvas c(12, 8), moved(12, 8);
    Hatch hatch(HatchStyle50Percent, 0xFF000000, 0xFFFFFFFF);
    ASSERT_EQ(KXGdipSetRenderingOrigin(c.g, 7, 4), Ok);
    ASSERT_EQ(KXGdipSetRenderingOrigin(moved.g, 8, 4), Ok);
    ASSERT_EQ(c.FillRect(hatch.brush(), 0, 0, 12, 8), Ok);
    ASSERT_EQ(moved.FillRect(hatch.brush(), 0, 0, 12, 8), Ok);
    EXPECT_EQ(c.At(7, 4), 0x000000u);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 12; ++x) {
            // The origin (7, 4) has the odd sum 11 and is black, so odd sums are black throughout.
            // Moving the origin one column turns the parity round, and subtracting from 0xFFFFFF
            // swaps black and white.
            EXPECT_EQ(c.At(x, y), (x + y) % 2 == 1 ? 0x000000u : 0xFFFFFFu) << x << "," << y;
            EXPECT_EQ(moved.At(x, y), 0xFFFFFF - c.At(x, y)) << x << "," << y;
        }
    }
}

TEST(HatchBrush, VerticalStylesHaveOneRowAndEveryRowIsTheSame) {
    for (int style : {HatchStyleVertical, HatchStyleLightVertical}) {
        const std::vector<uint32_t> p = Painted(style, 2, 3);
        // The brush inside Painted is gone by now, so a second one is filled to have a cacheRect
        // to look at.
        Hatch hatch(style);
        Canvas c(4, 4);
        ASSERT_EQ(c.FillRect(hatch.brush(), 0, 0, 4, 4), Ok);
        EXPECT_EQ(hatch.object()->cacheRect.height, 1) << style;
        for (int y = 1; y < 20; ++y) {
            EXPECT_TRUE(std::equal(p.begin(), p.begin() + 24, p.begin() + 24 * y)) << style;
        }
    }
}

TEST(HatchBrush, StylesOutsideTheTablePaintHorizontal) {
    const std::vector<uint32_t> horizontal = Painted(HatchStyleHorizontal, 1, 2);
    for (int style : {53, -1, 1000, INT_MIN, INT_MAX}) {
        EXPECT_EQ(Painted(style, 1, 2), horizontal) << style;
    }
    // The highest style still has a pattern of its own; the fallback must not start one too early.
    EXPECT_NE(Painted(HatchStyleMax, 1, 2), horizontal);
}

TEST(HatchBrush, MapToCacheWrapsNegativeOffsetsUpwardInConstantTime) {
    HatchBrush brush(HatchStyle10Percent, kFore, kBack);  // 8 x 4
    // Set by hand, so the mapping can be tested without a fill. -9 is -2 * 8 + 7 and maps to 7; -5
    // is -2 * 4 + 3 and maps to 3.
    brush.cacheRect = IntRect{0, 0, 8, 4};
    const struct {
        int32_t x, y, wantX, wantY;
    } cases[] = {
        {0, 0, 0, 0},
        {-1, -1, 7, 3},
        {-8, -4, 0, 0},
        {-9, -5, 7, 3},
        {13, 6, 5, 2},
        {INT32_MIN, INT32_MIN, 0, 0},
        {INT32_MAX, INT32_MAX, 7, 3},
        {INT32_MIN + 3, -2147483647, 3, 1},
    };
    for (const auto& k : cases) {
        int32_t x = k.x, y = k.y;
        brush.MapToCache(&x, &y);
        EXPECT_EQ(x, k.wantX) << k.x;
        EXPECT_EQ(y, k.wantY) << k.y;
    }
}

TEST(HatchBrush, RenderingOriginsNearTheEndsOfTheRangeKeepThePhase) {
    // -2^31 + 3 and 2^31 - 5 are 3 modulo every period of the table.
    for (int style : {HatchStyleDiagonalCross, HatchStyleWeave, HatchStyle30Percent}) {
        // Column 3 less INT_MIN + 3 is 2^31, one more than an int32_t holds, so the offset has to
        // survive that overflow with its phase intact.
        EXPECT_EQ(Painted(style, INT_MIN + 3, INT_MAX - 4), Painted(style, 3, 3)) << style;
    }
}

TEST(HatchBrush, AWiderFillRebuildsTheCacheAndBothShowThePattern) {
    Canvas narrow(320, 4), wide(320, 4);
    Hatch hatch(HatchStyleDashedHorizontal);  // 8 x 8
    ASSERT_EQ(narrow.FillRect(hatch.brush(), 0, 0, 10, 4), Ok);
    ASSERT_NE(hatch.object()->cache, nullptr);
    const int32_t first = hatch.object()->cache->width;
    // The spare period lets a run start at any phase: 10 pixels from phase 7 use cells 7 to 16,
    // within the 18.
    EXPECT_GE(first, 10 + 8);
    // Makes sure the 300 pixel fill below cannot fit in the first band.
    EXPECT_LT(first, 300);
    ASSERT_EQ(wide.FillRect(hatch.brush(), 0, 0, 300, 4), Ok);
    ASSERT_NE(hatch.object()->cache, nullptr);
    EXPECT_GE(hatch.object()->cache->width, 300 + 8);
    // cacheRect holds the period, not the size of the band, and stays at 8 however wide the band
    // grows.
    EXPECT_EQ(hatch.object()->cacheRect.width, 8);
    // Row 0 of DashedHorizontal: ####....
    for (int x = 0; x < 300; ++x) {
        const uint32_t want = x % 8 < 4 ? kForeRgb : kBackRgb;
        if (x < 10) {
            ASSERT_EQ(narrow.At(x, 0), want) << x;
        }
        ASSERT_EQ(wide.At(x, 0), want) << x;
    }
    EXPECT_EQ(narrow.At(10, 0), 0xFFFFFFu);
    // A narrower fill afterwards keeps the wide band.
    Bitmap* band = hatch.object()->cache;
    ASSERT_EQ(narrow.FillRect(hatch.brush(), 0, 0, 5, 4), Ok);
    EXPECT_EQ(hatch.object()->cache, band);
}

TEST(HatchBrush, AdjacentRectanglesContinueThePattern) {
    Canvas split(40, 16), whole(40, 16);
    Hatch hatch(HatchStyleLargeConfetti);
    ASSERT_EQ(KXGdipSetRenderingOrigin(split.g, 3, 1), Ok);
    ASSERT_EQ(KXGdipSetRenderingOrigin(whole.g, 3, 1), Ok);
    ASSERT_EQ(split.FillRect(hatch.brush(), 2, 1, 13, 14), Ok);
    // Starts where the first rectangle ends, 2 + 13 = 15. The phase counts from the rendering
    // origin and not from the rectangle's corner, so no seam may show at column 15.
    ASSERT_EQ(split.FillRect(hatch.brush(), 15, 1, 20, 14), Ok);
    ASSERT_EQ(whole.FillRect(hatch.brush(), 2, 1, 33, 14), Ok);
    EXPECT_EQ(split.All(), whole.All());
}

TEST(HatchBrush, ShapesFarWiderThanTheSurfacePaintTheSurfacePart) {
    // Bounds of some 4.2e9 pixels each way: the band is made for the surface, not the shape.
    Canvas huge(30, 10), plain(30, 10);
    Hatch hatch(HatchStyleShingle);
    // Just below 2^31, so a coordinate still fits in 32 bits while the distance between two
    // opposite sides does not.
    const Fixed far = brushtest::Whole(2100000000);
    const FixedPoint square[4] = {{-far, -far}, {far, -far}, {far, far}, {-far, far}};
    ASSERT_EQ(KXGdipFillPolygon2(huge.g, hatch.brush(), square, 4), Ok);
    ASSERT_EQ(plain.FillRect(hatch.brush(), 0, 0, 30, 10), Ok);
    EXPECT_EQ(huge.All(), plain.All());
}

TEST(HatchBrush, CloneHasTheSettingsAndNoCache) {
    Canvas c(8, 8);
    Hatch hatch(HatchStyleTrellis, 0x80FF0000, 0x0000FF00);
    // Gives the source a cache, without which the null check on the clone's cache would prove
    // nothing.
    ASSERT_EQ(c.FillRect(hatch.brush(), 0, 0, 8, 8), Ok);
    GpBrush* clone = nullptr;
    ASSERT_EQ(KXGdipCloneBrush(hatch.brush(), &clone), Ok);
    const HatchBrush* copy = static_cast<HatchBrush*>(ToObject(clone));
    EXPECT_EQ(copy->type, BrushTypeHatchFill);
    EXPECT_EQ(copy->hatchStyle, HatchStyleTrellis);
    EXPECT_EQ(copy->foreColor, 0x80FF0000u);
    EXPECT_EQ(copy->backColor, 0x0000FF00u);
    EXPECT_EQ(copy->cache, nullptr);
    EXPECT_EQ(copy->useCount, 0);
    // Alpha has no effect: the colours paint opaque.
    EXPECT_EQ(c.At(0, 0), 0xFF0000u);
    EXPECT_EQ(c.At(0, 1), 0x00FF00u);
    KXGdipDeleteBrush(clone);
}

TEST(HatchBrush, BadArgumentsAndAllocationFailure) {
    EXPECT_EQ(KXGdipCreateHatchBrush(HatchStyleCross, kFore, kBack, nullptr), InvalidParameter);
    // A value other than null, so that the check below shows the failing call wrote null itself.
    GpHatch* brush = reinterpret_cast<GpHatch*>(uintptr_t(1));
    SetAllocationFailureCountdown(0);
    EXPECT_EQ(KXGdipCreateHatchBrush(HatchStyleCross, kFore, kBack, &brush), OutOfMemory);
    SetAllocationFailureCountdown(-1);
    EXPECT_EQ(brush, nullptr);

    // A band that cannot be made: the fill paints nothing and says so.
    Canvas c(8, 8);
    Hatch hatch(HatchStyleCross);
    SetAllocationFailureCountdown(1);  // the path copy succeeds, later allocations fail
    const GpStatus status = c.FillRect(hatch.brush(), 0, 0, 8, 8);
    SetAllocationFailureCountdown(-1);
    EXPECT_EQ(status, OutOfMemory);
    EXPECT_EQ(c.At(0, 0), 0xFFFFFFu);
}

}  // namespace
}  // namespace kx5
