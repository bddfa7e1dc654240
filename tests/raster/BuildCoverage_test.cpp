#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "foundation/Memory.h"
#include "raster/CoverageScratch.h"
#include "raster/RasterTestSupport.h"
#include "surfaces/MaskBitmap.h"

namespace kx5 {
namespace {

using test::F;
using test::PolygonSet;
using Words = std::vector<uint16_t>;

// The stream's records up to and including the end record.
Words StreamOf(const MaskBitmap& mask) {
    Words out;
    const int32_t n = mask.capacity / 2;
    int32_t i = 0;
    while (i < n) {
        const uint16_t w = mask.buffer[i];
        const int32_t kind = i + 1 < n ? mask.buffer[i + 1] : 0;
        const int32_t length = w == 0 ? (kind == 0 ? 2 : kind == 3 ? 4 : 3) : w == 255 ? 2 : 1;
        if (i + length > n) break;
        out.insert(out.end(), mask.buffer + i, mask.buffer + i + length);
        if (w == 0 && kind == 0) break;
        i += length;
    }
    return out;
}

GpStatus Build(MaskBitmap& mask, const PolygonSet& set, int32_t roundingMode = 0) {
    const IntRect area{0, 0, mask.width, mask.height};
    const int32_t origin[2] = {0, 0};
    return mask.BuildCoverage(set.points.data(), set.counts.data(), set.size(), &area, origin,
                              roundingMode);
}

TEST(BuildCoverage, HalfPixelRectangleIsOneGrowingBlock) {
    MaskBitmap mask(32, 16);
    ASSERT_EQ(Build(mask, PolygonSet().Rect(10.5, 2, 20.5, 12)), Ok);
    Words expected = {0, 1, 2, 0, 2, 10, 127, 0, 3, 9, 10, 127};
    for (uint16_t y = 3; y < 12; ++y) {
        const Words row = {0, 1, y, 0, 2, 10, 127, 0, 2, 20, 127};
        expected.insert(expected.end(), row.begin(), row.end());
    }
    const Words tail = {0, 1, 12, 0, 0};
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(StreamOf(mask), expected);
}

TEST(BuildCoverage, LeftEndsGiveTheLeftPixel) {
    // A one-row rectangle from x0 to 14.5: the left pixel is column ceil(x0) - 1 with the
    // covered part of it, never 0; the right pixel of 14.5 is column 14 at 127.
    struct Case {
        double x0;
        uint16_t column, coverage, width;
    } cases[] = {
        {10.0, 9, 1, 4},      // whole number: 0 becomes 1
        {10.25, 10, 191, 3},  // 0.75 of pixel 10
        {10.75, 10, 63, 3},   // 0.25
        {9.999, 9, 1, 4},     // 0.001 of pixel 9: floor(255 * 65 / 65536) = 0, stored as 1
    };
    for (const Case& c : cases) {
        MaskBitmap mask(32, 4);
        ASSERT_EQ(Build(mask, PolygonSet().Rect(c.x0, 0, 14.5, 1)), Ok);
        const Words expected = {0,       1, 0,   0, 2, c.column, c.coverage, 0, 3,
                                c.width, 1, 127, 0, 1, 1,        0,          0};
        EXPECT_EQ(StreamOf(mask), expected) << "x0 = " << c.x0;
    }
}

TEST(BuildCoverage, SpanOfAtMostOnePixelIsOnePixelRecord) {
    // Column ceil(xl) - 1 and coverage from ceil(xl) - xl, whatever the right end.
    struct Case {
        double x0, x1;
        uint16_t column, coverage;
    } cases[] = {
        {10.25, 11.0, 10, 191},
        {10.25, 11.25, 10, 191},  // exactly one pixel wide
        {10.25, 10.3, 10, 191},
        {10.0, 10.5, 9, 1},
    };
    for (const Case& c : cases) {
        MaskBitmap mask(32, 4);
        ASSERT_EQ(Build(mask, PolygonSet().Rect(c.x0, 0, c.x1, 1)), Ok);
        const Words expected = {0, 1, 0, 0, 2, c.column, c.coverage, 0, 1, 1, 0, 0};
        EXPECT_EQ(StreamOf(mask), expected) << c.x0 << " .. " << c.x1;
    }
}

TEST(BuildCoverage, SlantedSidesWriteRunsNotBlocks) {
    // A parallelogram: no vertical sides, so every row is a run of its own.
    MaskBitmap mask(32, 8);
    ASSERT_EQ(Build(mask, PolygonSet().Add({{2.5, 0}, {10.5, 0}, {12.5, 2}, {4.5, 2}})), Ok);
    // clang-format off
    const Words expected = {0, 1, 0, 0, 2, 2, 127, 255, 7, 127,
                            0, 1, 1, 0, 2, 3, 127, 255, 7, 127,
                            0, 1, 2, 0, 0};
    // clang-format on
    EXPECT_EQ(StreamOf(mask), expected);
}

TEST(BuildCoverage, CoincidentEdgesFollowInsertionOrder) {
    // Two rectangles side by side share the vertical x = 20 (edge B of the first, C of the
    // second, equal keys). Activated together, the newer C comes first, so B opens the second
    // block. A bowtie to the right crosses itself after row 2; the re-sort that follows
    // re-inserts the list in its order, which puts B before C again: from row 3 C is the left
    // edge of the second span and, owning no block, opens a new one.
    PolygonSet set;
    set.Rect(10, 0, 20, 4).Rect(20, 0, 30, 4).Add({{40, 0}, {50, 4}, {50, 0}, {40, 4}});
    MaskBitmap mask(64, 8);
    ASSERT_EQ(Build(mask, set), Ok);
    // clang-format off
    const Words expected = {
        0, 1, 0,                          // row 0
        0, 2, 9, 1, 0, 3, 10, 4, 1,       // A..C: block of A, 4 rows in the end
        0, 2, 19, 1, 0, 3, 10, 3, 1,      // B..D: block of B, 3 rows
        0, 1, 1,                          // row 1
        0, 2, 9, 1, 0, 2, 20, 1,          // A's block grows
        0, 2, 19, 1, 0, 2, 30, 1,         // B's block grows
        0, 2, 39, 1, 255, 2, 127,         // bowtie, left part
        0, 2, 47, 127, 255, 2, 1,         // bowtie, right part
        0, 1, 2,                          // row 2
        0, 2, 9, 1, 0, 2, 20, 1,
        0, 2, 19, 1, 0, 2, 30, 1,
        0, 2, 39, 1, 255, 5, 1,
        0, 2, 44, 1, 255, 5, 1,
        0, 1, 3,                          // row 3, after the re-sort
        0, 2, 9, 1, 0, 2, 20, 1,          // A's block grows
        0, 2, 19, 1, 0, 3, 10, 1, 1,      // C opens a block
        0, 2, 39, 1, 255, 2, 127,
        0, 2, 47, 127, 255, 2, 1,
        0, 1, 4,
        0, 0,
    };
    // clang-format on
    EXPECT_EQ(StreamOf(mask), expected);
}

TEST(BuildCoverage, NoEdgesGiveOnlyTheEndRecord) {
    const std::vector<PolygonSet> sets = {
        PolygonSet().Add({{3, 3}}),
        PolygonSet().Add({{3, 3}, {9, 7}}),
        PolygonSet().Add({{3, 5}, {9, 5}, {12, 5}, {4, 5}}),
        PolygonSet(),
    };
    for (size_t i = 0; i < sets.size(); ++i) {
        MaskBitmap mask(16, 16);
        mask.buffer[0] = mask.buffer[1] = 7;
        EXPECT_EQ(Build(mask, sets[i]), InvalidParameter) << i;
        EXPECT_EQ(StreamOf(mask), (Words{0, 0})) << i;
    }
}

TEST(BuildCoverage, NestedSquaresLeaveAHole) {
    MaskBitmap mask(32, 32);
    ASSERT_EQ(Build(mask, PolygonSet().Rect(2, 2, 20, 20).Rect(8, 8, 14, 14)), Ok);
    std::vector<int> map;
    ASSERT_TRUE(test::DecodeStream(mask.buffer, size_t(mask.capacity / 2), 32, 32, &map));
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const bool outer = x >= 2 && x < 20 && y >= 2 && y < 20;
            const bool inner = x >= 8 && x < 14 && y >= 8 && y < 14;
            // Whole-number sides: full inside, coverage 1 on the column left of each span
            // and on the column of each right end.
            int expected = outer && !inner ? 255 : 0;
            if (y >= 2 && y < 20 && expected == 0) {
                const bool edgeColumn =
                    x == 1 || x == 20 || (y >= 8 && y < 14 && (x == 8 || x == 13));
                if (edgeColumn) expected = 1;
            }
            EXPECT_EQ(map[y * 32 + x], expected) << x << "," << y;
        }
    }
}

TEST(BuildCoverage, OutOfRangeRowsAndColumnsAreRejected) {
    struct Case {
        double x0, y0, x1, y1;
        GpStatus status;
    } cases[] = {
        {0.5, 2, 6, 4, Ok},                      // column 0 for the left pixel
        {-3, 2, 6, 4, InvalidParameter},         // column -4
        {0, 2, 6, 4, InvalidParameter},          // left pixel at column -1
        {4, -2, 9, 3, InvalidParameter},         // row -2
        {4, 65530, 9, 65535, Ok},                // last row record 65535
        {4, 65530, 9, 65536, InvalidParameter},  // row 65536
        {65530, 2, 65535.5, 4, Ok},              // right pixel at column 65535
        {65530, 2, 65536.5, 4, InvalidParameter},
    };
    for (const Case& c : cases) {
        MaskBitmap mask(8, 8);
        EXPECT_EQ(Build(mask, PolygonSet().Rect(c.x0, c.y0, c.x1, c.y1)), c.status)
            << c.x0 << "," << c.y0 << " .. " << c.x1 << "," << c.y1;
        if (c.status != Ok) {
            EXPECT_EQ(StreamOf(mask), (Words{0, 0}));
        }
    }
}

TEST(BuildCoverage, FloorRoundingModeMovesTheRows) {
    // Rows are rounded with the mode (2 and 4: down), columns never.
    for (int32_t mode : {0, 2, 4}) {
        MaskBitmap mask(16, 8);
        ASSERT_EQ(Build(mask, PolygonSet().Rect(2.5, 1.5, 5.5, 2.7), mode), Ok);
        const uint16_t first = mode == 0 ? 2 : 1;
        const uint16_t last = mode == 0 ? 3 : 2;
        const Words expected = {0, 1, first, 0, 2, 2, 127, 0, 3, 2, 1, 127, 0, 1, last, 0, 0};
        EXPECT_EQ(StreamOf(mask), expected) << mode;
    }
}

TEST(BuildCoverage, GrowsTheBufferAndReportsAllocationFailure) {
    // A 4 x 4 mask starts with 256 bytes; a comb of 60 thin teeth needs more.
    PolygonSet comb;
    for (int i = 0; i < 60; ++i) comb.Rect(1 + 4 * i + 0.25, 1, 1 + 4 * i + 2.75, 3.5);
    MaskBitmap big(4, 4);
    ASSERT_EQ(Build(big, comb), Ok);
    EXPECT_GT(big.capacity, 256);
    std::vector<int> map;
    ASSERT_TRUE(test::DecodeStream(big.buffer, size_t(big.capacity / 2), 256, 8, &map));
    EXPECT_EQ(map, test::ReferenceCoverage(comb, 256, 8));

    // Whichever allocation fails (edge table, active list, or a growth of the buffer), the
    // result is OutOfMemory and the mask's buffer holds only the end record; a failure before
    // any growth (the first two allocations) leaves the buffer its first size. Once enough
    // allocations succeed, so does the build.
    long countdown = 0;
    for (;; ++countdown) {
        ASSERT_LT(countdown, 100);
        MaskBitmap failing(4, 4);
        SetAllocationFailureCountdown(countdown);
        const GpStatus status = Build(failing, comb);
        SetAllocationFailureCountdown(-1);
        if (status == Ok) break;
        EXPECT_EQ(status, OutOfMemory) << countdown;
        if (countdown < 2) {
            EXPECT_EQ(failing.capacity, 256);
        }
        EXPECT_EQ(StreamOf(failing), (Words{0, 0}));
    }
    EXPECT_GE(countdown, 3);  // the edge table, the active list and at least one growth
}

void ExpectMatchesReference(const PolygonSet& set, int32_t width, int32_t height, int trial) {
    MaskBitmap mask(width, height);
    ASSERT_EQ(Build(mask, set), Ok) << trial;
    std::vector<int> map;
    ASSERT_TRUE(test::DecodeStream(mask.buffer, size_t(mask.capacity / 2), width, height, &map));
    const std::vector<int> reference = test::ReferenceCoverage(set, width, height);
    for (size_t i = 0; i < map.size(); ++i) {
        ASSERT_EQ(map[i], reference[i])
            << "trial " << trial << " pixel " << i % width << "," << i / width;
    }
}

// Random vertices, x from 1 to width - 1, some of them on quarter or half pixels.
std::vector<FixedPoint> RandomPolygon(std::mt19937& rng, int n, double x0, double y0, double w,
                                      double h) {
    std::vector<FixedPoint> poly;
    for (int k = 0; k < n; ++k) {
        Fixed x = F(x0) + Fixed(rng() % uint64_t(F(w)));
        Fixed y = F(y0) + Fixed(rng() % uint64_t(F(h)));
        if (rng() % 5 == 0) x = (x >> 30) << 30;
        if (rng() % 5 == 0) y = (y >> 31) << 31;
        poly.push_back(FixedPoint{x, y});
    }
    return poly;
}

TEST(BuildCoverage, RandomSlantedPolygonsMatchTheReference) {
    // Overlapping, self-intersecting polygons across the whole area: many crossings and
    // re-sorts. Vertical sides are nudged off vertical, so every span is a run.
    std::mt19937 rng(20240601);
    for (int trial = 0; trial < 60; ++trial) {
        PolygonSet set;
        const int polygons = 1 + int(rng() % 12);
        for (int p = 0; p < polygons; ++p) {
            std::vector<FixedPoint> poly = RandomPolygon(rng, 3 + int(rng() % 10), 1, 0, 158, 119);
            for (size_t k = 0; k < poly.size(); ++k) {
                if (poly[k].x == poly[(k + 1) % poly.size()].x) poly[k].x += 1 << 20;
            }
            set.AddFixed(poly);
        }
        ExpectMatchesReference(set, 160, 120, trial);
    }
}

TEST(BuildCoverage, RandomShapesInSeparateCellsMatchTheReference) {
    // A grid of 20 x 20 cells, each with a rectangle with fractional sides (block records) or
    // a random polygon; shapes in one row of cells share the scan rows but not columns.
    std::mt19937 rng(7);
    for (int trial = 0; trial < 20; ++trial) {
        PolygonSet set;
        for (int cy = 0; cy < 6; ++cy) {
            for (int cx = 0; cx < 8; ++cx) {
                const double x = 1 + 20 * cx, y = 20 * cy;
                if (rng() % 2 == 0) {
                    const double left = x + (rng() % 32) / 8.0, top = y + (rng() % 32) / 8.0;
                    set.Rect(left, top, left + 0.25 + (rng() % 120) / 8.0,
                             top + 0.25 + (rng() % 120) / 8.0);
                } else {
                    set.AddFixed(RandomPolygon(rng, 3 + int(rng() % 6), x, y, 19, 19));
                }
            }
        }
        ExpectMatchesReference(set, 168, 120, trial);
    }
}

// The stream built in kept blocks against BuildCoverage's, word for word, with the buffer
// grown alike (also from a small mask's first block): random polygon sets of glyph-like size (few edges to a row, vertical sides and
// rectangles for blocks) and larger ones (rows that start many edges), both row rules, one
// scratch for all of them.
TEST(BuildCoverage, StreamsInKeptBlocksMatchTheReference) {
    std::mt19937 rng(1230);
    CoverageScratch scratch;
    for (int trial = 0; trial < 300; ++trial) {
        PolygonSet set;
        const bool large = trial % 5 == 0;
        const double w = large ? 150 : 10 + rng() % 40, h = large ? 110 : 10 + rng() % 40;
        const int polygons = 1 + int(rng() % (large ? 30 : 4));
        for (int p = 0; p < polygons; ++p) {
            if (rng() % 3 == 0) {
                const double left = 1 + (rng() % 32) / 8.0, top = (rng() % 32) / 8.0;
                set.Rect(left, top, left + 0.25 + (rng() % int(8 * (w - 6))) / 8.0,
                         top + 0.25 + (rng() % int(8 * (h - 6))) / 8.0);
            } else {
                set.AddFixed(RandomPolygon(rng, 3 + int(rng() % 12), 1, 0, w - 2, h - 1));
            }
        }
        for (int32_t rounding : {0, 2}) {
            // A mask of 4 x 4 starts with 128 words: the stream grows it row after row.
            const bool small = trial % 3 == 0;
            const int32_t width = small ? 4 : static_cast<int32_t>(w);
            const int32_t height = small ? 4 : static_cast<int32_t>(h);
            MaskBitmap reference(width, height), kept(width, height);
            const GpStatus expected = Build(reference, set, rounding);
            const GpStatus got = BuildCoverageIn(kept, set.points.data(), set.counts.data(),
                                                 set.size(), rounding, scratch);
            ASSERT_EQ(got, expected) << trial;
            ASSERT_EQ(kept.capacity, reference.capacity) << trial;
            ASSERT_EQ(StreamOf(kept), StreamOf(reference)) << trial << " rounding " << rounding;
        }
    }
}

}  // namespace
}  // namespace kx5
