/*
 * Exercises a mask that holds coverage as a stream of 16-bit words, from the growth of its buffer
 * to the pixels painted from it. The buffer tests check how the capacity is rounded and what
 * survives a failed allocation. The rendering tests mostly copy a hand-written stream into a mask,
 * call RenderCoverage with an origin and a TestBrush, and read the result back from a white 24-bit
 * surface or a plotter context. In a stream, 0 introduces a row move, a column move, a solid block
 * or the end, 255 introduces a run of full pixels, and other values are the coverage of one pixel.
 */
#include "surfaces/MaskBitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/Memory.h"
#include "graphics/Graphics.h"
#include "raster/RasterTestSupport.h"

namespace kx5 {
namespace {

using test::TestBrush;
using Words = std::vector<uint16_t>;

constexpr ARGB kWhite = 0xFFFFFFFF;
// With all colour channels 0, the brush adds nothing to a blend, so a blended pixel shows just the
// share left of the white background.
constexpr ARGB kBlack = 0xFF000000;

// Overwrites the mask from its first word, so the words must bring their own closing 0, 0. Reserve
// counts bytes while the buffer is indexed in words, hence the factor of 2. The function returns
// void because ASSERT_EQ needs that.
void SetStream(MaskBitmap& mask, const Words& words) {
    ASSERT_EQ(mask.Reserve(int32_t(words.size() * 2), nullptr), Ok);
    memcpy(mask.buffer, words.data(), words.size() * 2);
}

// A white 24-bit surface with a graphics context on it.
struct Canvas {
    // Must stay declared before bitmap: members are initialised in order of declaration, and the
    // constructor of bitmap is given the address of this header.
    BITMAPINFOHEADER header;
    Bitmap bitmap;
    Graphics* graphics = nullptr;
    Canvas(int32_t width, int32_t height)
        : header(test::Header24(width, height)), bitmap(&header, nullptr) {
        test::FillAll(bitmap, kWhite);
        Graphics::CreateOnBitmap(&bitmap, &graphics);
    }
    // The body of the destructor runs before the members are destroyed, so the graphics goes while
    // its bitmap still exists.
    ~Canvas() { Delete(graphics); }
    ARGB at(int32_t x, int32_t y) const { return test::ReadPixel(bitmap, x, y); }
    // Lists the points row by row, left to right, and comparisons with its result depend on that
    // order. A pixel counts as painted when it differs from white, so white ink would go
    // unnoticed.
    std::vector<std::pair<int, int>> Painted() const {
        std::vector<std::pair<int, int>> points;
        for (int32_t y = 0; y < bitmap.height; ++y) {
            for (int32_t x = 0; x < bitmap.width; ++x) {
                if (at(x, y) != kWhite) points.push_back({x, y});
            }
        }
        return points;
    }
};

// The expected granule is the width rounded up to a multiple of 4, times the height, but at least
// 256: 101 x 3 gives 104 * 3 = 312, while 5 x 0 gives 0 and so 256.
TEST(MaskBitmap, GranuleIsAboutOneBytePerPixelAndAtLeast256) {
    // The first Reserve(granule) grows an empty buffer by the granule rule, which for a
    // granule that is not a power of two can give more than the granule.
    struct Case {
        int32_t width, height, granule, capacity;
    } cases[] = {
        {10, 10, 256, 256},     // 12 * 10 = 120
        {100, 50, 5000, 9224},  // (4999 + 5000) & ~4999
        {101, 3, 312, 584},     // rows round up to 104; (311 + 312) & ~311
        {64, 4, 256, 256},      // exactly 256
        {5, 0, 256, 256},
    };
    for (const Case& c : cases) {
        MaskBitmap mask(c.width, c.height);
        EXPECT_EQ(mask.granule, c.granule) << c.width << "x" << c.height;
        EXPECT_EQ(mask.capacity, c.capacity);
        ASSERT_NE(mask.buffer, nullptr);
        EXPECT_EQ(mask.imageType, kImageTypeMask);
        EXPECT_EQ(mask.GetWidth(), c.width);
        EXPECT_EQ(mask.GetHeight(), c.height);
        if (c.height > 0) {
            // Two zero words are the end record: a new mask is already a valid, empty stream.
            EXPECT_EQ(mask.buffer[0], 0);
            EXPECT_EQ(mask.buffer[1], 0);
        }
    }
}

TEST(MaskBitmap, ClearWithoutBufferIsGenericError) {
    // A countdown of 0 makes the allocation in the constructor fail; -1 switches the failures off
    // again, before the later Reserve that has to succeed.
    SetAllocationFailureCountdown(0);
    MaskBitmap mask(8, 8);
    SetAllocationFailureCountdown(-1);
    EXPECT_EQ(mask.buffer, nullptr);
    EXPECT_EQ(mask.capacity, 0);
    EXPECT_EQ(mask.Clear(nullptr), GenericError);
    EXPECT_EQ(mask.Reserve(16, nullptr), Ok);  // a later Reserve can still make one
    EXPECT_EQ(mask.Clear(nullptr), Ok);
}

TEST(MaskBitmap, ReserveWithEnoughCapacityChangesNothing) {
    MaskBitmap mask(8, 8);
    uint16_t* before = mask.buffer;
    // The out pointer is written when the buffer is replaced, not on every success. Pointing it at
    // a local variable first shows that it is left alone here, even for 0, a negative size and
    // exactly the full 256 bytes.
    uint16_t sentinel = 0;
    uint16_t* p = &sentinel;
    for (int32_t bytes : {0, -5, 100, 256}) {
        EXPECT_EQ(mask.Reserve(bytes, &p), Ok);
        EXPECT_EQ(p, &sentinel);
        EXPECT_EQ(mask.buffer, before);
        EXPECT_EQ(mask.capacity, 256);
    }
}

// The rounding applies to the missing bytes, not to the total. Asking for 257 with 256 present
// lacks 1, and (255 + 1) & ~255 = 256 more gives 512; asking for 600 with 584 present lacks 16,
// which adds 64 and gives 648.
TEST(MaskBitmap, ReserveGrowsByTheGranuleRuleAndKeepsTheContent) {
    struct Case {
        int32_t width, height, bytes, capacity;
    } cases[] = {
        {8, 8, 257, 512},  // power-of-two granule: whole granules
        {8, 8, 1000, 1024},
        {101, 3, 600, 648},    // granule 312 from 584: (311 + 16) & ~311 = 64
        {101, 3, 1200, 1232},  // (311 + 616) & ~311 = 648
    };
    for (const Case& c : cases) {
        MaskBitmap mask(c.width, c.height);
        // The whole old capacity is filled, not just a stream up to its end record, because growth
        // has to carry over every old word.
        for (int32_t i = 0; i < mask.capacity / 2; ++i) mask.buffer[i] = uint16_t(i * 7);
        const int32_t oldWords = mask.capacity / 2;
        uint16_t* p = nullptr;
        ASSERT_EQ(mask.Reserve(c.bytes, &p), Ok);
        EXPECT_EQ(mask.capacity, c.capacity) << c.bytes;
        EXPECT_EQ(p, mask.buffer);
        for (int32_t i = 0; i < oldWords; ++i) ASSERT_EQ(mask.buffer[i], uint16_t(i * 7));
    }
}

// A failed growth must keep the old buffer and capacity and leave the out pointer unwritten, so
// the mask stays usable with what it had.
TEST(MaskBitmap, FailedReserveLeavesEverythingAsItWas) {
    MaskBitmap mask(8, 8);
    uint16_t* before = mask.buffer;
    uint16_t* p = nullptr;
    SetAllocationFailureCountdown(0);
    EXPECT_EQ(mask.Reserve(4096, &p), OutOfMemory);
    SetAllocationFailureCountdown(-1);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(mask.buffer, before);
    EXPECT_EQ(mask.capacity, 256);
}

TEST(RenderCoverage, PartialPixelBlendsThroughTheTable) {
    // Black over white at 128: table[128][0] + table[127][255] = 0 + 126.
    struct Case {
        uint16_t coverage;
        uint8_t expected;
    } cases[] = {{128, 126}, {1, 253}, {254, 0}, {127, 127}};
    // The expected values equal (255 - coverage) * 255 / 256, rounded down. Coverage 1 gives 254 *
    // 255 / 256 = 253, and coverage 254 gives 255 / 256 = 0, already full black.
    for (const Case& c : cases) {
        Canvas canvas(16, 16);
        MaskBitmap mask(16, 16);
        // Reads as: go to row 3, go to column 5, paint one pixel with the given coverage, end.
        SetStream(mask, {0, 1, 3, 0, 2, 5, c.coverage, 0, 0});
        TestBrush brush(kBlack);
        ASSERT_EQ(mask.RenderCoverage(0, 0, canvas.graphics, &brush), Ok);
        const uint32_t v = c.expected;
        EXPECT_EQ(canvas.at(5, 3), 0xFF000000 | v << 16 | v << 8 | v) << c.coverage;
        EXPECT_EQ(canvas.Painted().size(), c.expected == 255 ? 0u : 1u);
        EXPECT_EQ(brush.prepares, 1);
        EXPECT_EQ(brush.releases, 1);
        EXPECT_EQ(brush.lastArea.width, 16);
    }
}

TEST(RenderCoverage, BlockRecordPaintsDownAndContinuesOnItsFirstRow) {
    Canvas canvas(32, 32);
    MaskBitmap mask(32, 32);
    // Block 5 x 4 at (10, 20), then a run of 2: at (15, 20), on the block's first row.
    SetStream(mask, {0, 1, 20, 0, 2, 10, 0, 3, 5, 4, 255, 2, 0, 0});
    TestBrush brush(0xFF123456);
    ASSERT_EQ(mask.RenderCoverage(0, 0, canvas.graphics, &brush), Ok);
    std::vector<std::pair<int, int>> expected;
    for (int y = 20; y < 24; ++y) {
        for (int x = 10; x < 15; ++x) expected.push_back({x, y});
        if (y == 20) expected.insert(expected.end(), {{15, 20}, {16, 20}});
    }
    // The points must be in the order in which Painted() lists them, since the two vectors are
    // compared element by element.
    std::sort(expected.begin(), expected.end(), [](auto a, auto b) {
        return a.second < b.second || (a.second == b.second && a.first < b.first);
    });
    EXPECT_EQ(canvas.Painted(), expected);
    EXPECT_EQ(canvas.at(12, 22), 0xFF123456);
}

TEST(RenderCoverage, TwoOriginsGiveTwoOffsetCopies) {
    Canvas one(64, 48), two(64, 48);
    MaskBitmap mask(16, 16);
    SetStream(mask, {0, 1,  2, 0, 2, 1,  200, 0, 3, 3, 1, 60, 0,   1, 3, 0, 2,
                     1, 90, 0, 2, 5, 30, 0,   1, 6, 0, 2, 0,  255, 4, 0, 0});
    TestBrush brush(kBlack);
    ASSERT_EQ(mask.RenderCoverage(3, 4, one.graphics, &brush), Ok);
    ASSERT_EQ(mask.RenderCoverage(3, 4, two.graphics, &brush), Ok);
    // The second origin lies 40 - 3 = 37 columns and 25 - 4 = 21 rows from the first. The first
    // copy of the 16-pixel mask ends before column 19, so the copies cannot overlap and the final
    // count must be exactly double.
    ASSERT_EQ(mask.RenderCoverage(40, 25, two.graphics, &brush), Ok);
    const auto first = one.Painted();
    ASSERT_FALSE(first.empty());
    size_t copies = 0;
    for (const auto& p : first) {
        EXPECT_EQ(two.at(p.first, p.second), one.at(p.first, p.second));
        EXPECT_EQ(two.at(p.first + 37, p.second + 21), one.at(p.first, p.second));
        ++copies;
    }
    EXPECT_EQ(two.Painted().size(), 2 * copies);
}

TEST(RenderCoverage, TiledBrushIsReadAtTheMappedPosition) {
    Canvas canvas(32, 16);
    MaskBitmap mask(32, 16);
    SetStream(mask, {0, 1, 5, 0, 2, 7, 255, 3, 254, 0, 0});
    TestBrush tile(BrushTypeLinearGradient, 4, 4, 0);
    ASSERT_EQ(mask.RenderCoverage(0, 0, canvas.graphics, &tile), Ok);
    // The run copies one span from the mapped start (7, 5) -> (3, 1), running on in the cache
    // row; the pixel at (10, 5) blends the cache pixel of (2, 1) at 254 over white.
    EXPECT_EQ(canvas.at(7, 5), test::TileColour(3, 1));
    const ARGB s = test::TileColour(2, 1);
    ARGB expected = 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) {
        // Coverage 254 weights the tile colour and the remaining 1 weights the white already
        // there, channel by channel; alpha keeps its preset 255.
        const uint32_t v = gBlendTable[254][(s >> shift) & 0xFF] + gBlendTable[1][255];
        expected |= (v & 0xFF) << shift;
    }
    EXPECT_EQ(canvas.at(10, 5), expected);
}

// Runs and blocks wider than the brush's cache (a 4 x 4 tile here, as a gradient's 64-pixel
// band or a hatch tile) go on from the mapped position of each next pixel and never read past
// the cache, on its last row either.
TEST(RenderCoverage, SpansWiderThanTheCacheRepeatItAndStayInside) {
    const struct {
        const char* what;
        Words words;
        // The end values are exclusive: 13 pixels from column 3 fill columns 3 to 15, so x1 is 16,
        // and 7 rows from row 1 end before y1 = 8.
        int32_t y0, y1, x0, x1;  // the painted rows and columns
    } cases[] = {
        {"run on the last tile row", {0, 1, 3, 0, 2, 3, 255, 13, 0, 0}, 3, 4, 3, 16},
        {"block over four tile rows", {0, 1, 1, 0, 2, 2, 0, 3, 11, 7, 0, 0}, 1, 8, 2, 13},
    };
    for (const auto& c : cases) {
        Canvas canvas(24, 12);
        MaskBitmap mask(24, 12);
        SetStream(mask, c.words);
        TestBrush tile(BrushTypeLinearGradient, 4, 4, 0);
        ASSERT_EQ(mask.RenderCoverage(0, 0, canvas.graphics, &tile), Ok);
        for (int32_t y = 0; y < 12; ++y) {
            for (int32_t x = 0; x < 24; ++x) {
                const bool inside = y >= c.y0 && y < c.y1 && x >= c.x0 && x < c.x1;
                EXPECT_EQ(canvas.at(x, y), inside ? test::TileColour(x % 4, y % 4) : kWhite)
                    << c.what << " " << x << "," << y;
            }
        }
    }
}

// No stream is set, so this relies on the end record that a new mask starts with. The brush is
// still prepared, and must therefore be released.
TEST(RenderCoverage, EndRecordAloneDrawsNothingAndReleasesOnce) {
    Canvas canvas(8, 8);
    MaskBitmap mask(8, 8);
    TestBrush brush(kBlack);
    ASSERT_EQ(mask.RenderCoverage(0, 0, canvas.graphics, &brush), Ok);
    EXPECT_TRUE(canvas.Painted().empty());
    EXPECT_EQ(brush.prepares, 1);
    EXPECT_EQ(brush.releases, 1);
}

TEST(RenderCoverage, FailedPrepareIsReturnedAndNothingIsDrawn) {
    Canvas canvas(8, 8);
    MaskBitmap mask(8, 8);
    // The stream would paint three pixels in row 1, so an empty canvas proves that the failure
    // stopped the drawing. A brush whose preparation failed must not be released either.
    SetStream(mask, {0, 1, 1, 0, 2, 1, 255, 3, 0, 0});
    TestBrush brush(kBlack);
    brush.failure = OutOfMemory;
    EXPECT_EQ(mask.RenderCoverage(0, 0, canvas.graphics, &brush), OutOfMemory);
    EXPECT_TRUE(canvas.Painted().empty());
    EXPECT_EQ(brush.releases, 0);
}

// A plotter page: no surface, drawing goes through the device calls.
struct Plotter {
    HDC dc = KXCreatePlotterDC(48, 32);
    Graphics* graphics = nullptr;
    Plotter() { Graphics::CreateFromHDC(dc, nullptr, &graphics); }
    // The graphics draws through the device context, so it is deleted first.
    ~Plotter() {
        Delete(graphics);
        KXDeleteDC(dc);
    }
    COLORREF at(int x, int y) const { return KXGetPixel(dc, x, y); }
};

TEST(RenderCoverage, PlotterPaintsOnlyPixelsAboveHalfCoverage) {
    Plotter plotter;
    ASSERT_NE(plotter.graphics, nullptr);
    // Without this check the test could take the surface route, which blends, and never reach the
    // device calls.
    ASSERT_FALSE(plotter.graphics->dibBacked);
    MaskBitmap mask(48, 32);
    // Row 2: pixels 1, 127, 128, 254 at columns 4 .. 7, a run of 3, a block 2 x 3 at 12.
    SetStream(mask, {0, 1, 2, 0, 2, 4, 1, 127, 128, 254, 255, 3, 0, 3, 2, 3, 200, 0, 0});
    TestBrush brush(0xFF3060C0);
    // The origin moves mask row 2 to row 3 and mask column 4 to column 5. The four single pixels
    // land on columns 5 to 8, the run on 9 to 11 and the block on columns 12 and 13, rows 3 to 5,
    // which makes (12, 6) the first pixel below it.
    ASSERT_EQ(mask.RenderCoverage(1, 1, plotter.graphics, &brush), Ok);
    const COLORREF ink = RGB(0x30, 0x60, 0xC0), paper = RGB(255, 255, 255);
    // With origin (1, 1): row 3, columns 5 ...
    const struct {
        int x, y;
        COLORREF colour;
    } expected[] = {
        {5, 3, paper},  {6, 3, paper},  {7, 3, ink},   {8, 3, ink},   // 1, 127, 128, 254
        {9, 3, ink},    {10, 3, ink},   {11, 3, ink},  {12, 3, ink},  // run, block
        {13, 3, ink},   {12, 5, ink},   {13, 5, ink},  {14, 3, ink},  // block rows, pixel 200
        {15, 3, paper}, {12, 6, paper}, {4, 3, paper},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(plotter.at(e.x, e.y), e.colour) << e.x << "," << e.y;
    }
    EXPECT_EQ(brush.releases, 1);
}

TEST(RenderCoverage, PlotterWithTiledBrushSetsPartialPixelsFromTheCache) {
    Plotter plotter;
    MaskBitmap mask(48, 32);
    SetStream(mask, {0, 1, 2, 0, 2, 4, 100, 130, 0, 0});
    TestBrush tile(BrushTypeLinearGradient, 8, 8, 0);
    ASSERT_EQ(mask.RenderCoverage(0, 0, plotter.graphics, &tile), Ok);
    const ARGB c = test::TileColour(5, 2);
    EXPECT_EQ(plotter.at(4, 2), RGB(255, 255, 255));
    // Coverage 130 passes the half mark, so the tile colour arrives whole, not blended with the
    // paper. Its channels are taken apart because COLORREF keeps red in the lowest byte and ARGB
    // keeps blue there.
    EXPECT_EQ(plotter.at(5, 2), RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
    EXPECT_EQ(tile.releases, 1);
}

TEST(RenderCoverage, BuiltStreamRendersTheRectangle) {
    // From polygons to pixels: the half-pixel rectangle is full inside with 127-coverage
    // columns of black over white (128) on both sides.
    Canvas canvas(32, 16);
    MaskBitmap mask(32, 16);
    test::PolygonSet set;
    set.Rect(10.5, 2, 20.5, 12);
    // Writes the stream into the mask itself, so SetStream is not needed here.
    ASSERT_EQ(mask.BuildCoverage(set.points.data(), set.counts.data(), 1, nullptr, nullptr, 0), Ok);
    TestBrush brush(kBlack);
    ASSERT_EQ(mask.RenderCoverage(0, 0, canvas.graphics, &brush), Ok);
    const ARGB half = 0xFF7F7F7F;  // table[127][0] + table[128][255] = 0 + 127
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x) {
            ARGB expected = kWhite;
            if (y >= 2 && y < 12) {
                // The rectangle spans 10.5 to 20.5, so it covers the right half of column 10 and
                // the left half of column 20. Its top and bottom lie on whole rows, which leaves
                // no partly covered rows.
                if (x == 10 || x == 20) expected = half;
                if (x > 10 && x < 20) expected = kBlack;
            }
            EXPECT_EQ(canvas.at(x, y), expected) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace kx5
