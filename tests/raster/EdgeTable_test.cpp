#include "raster/EdgeTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "raster/RasterTestSupport.h"

namespace kx5 {
namespace {

using test::F;
using test::PolygonSet;

struct Built {
    EdgeTable table;
    GpStatus status;
    explicit Built(const PolygonSet& set)
        : status(BuildEdgeTable(set.points.data(), set.counts.data(), set.size(), &table)) {}
    ~Built() { FreeEdgeTable(&table); }
};

TEST(EdgeTable, SidesBecomeEdgesFromTheirUpperEnd) {
    // A triangle: (2, 1) -> (10, 5) -> (4, 9) -> back. The closing side comes first.
    Built b(PolygonSet().Add({{2, 1}, {10, 5}, {4, 9}}));
    ASSERT_EQ(b.status, Ok);
    ASSERT_EQ(b.table.count, 3);
    const Edge* e = b.table.edges;
    // (4, 9) -> (2, 1): top (2, 1), slope (4 - 2) / (9 - 1).
    EXPECT_EQ(e[0].yTop, F(1));
    EXPECT_EQ(e[0].yBottom, F(9));
    EXPECT_EQ(e[0].x, F(2));
    EXPECT_EQ(e[0].dxdy, F(0.25));
    // (2, 1) -> (10, 5): slope 2.
    EXPECT_EQ(e[1].yTop, F(1));
    EXPECT_EQ(e[1].x, F(2));
    EXPECT_EQ(e[1].dxdy, F(2));
    // (10, 5) -> (4, 9): top (10, 5), slope -1.5.
    EXPECT_EQ(e[2].yTop, F(5));
    EXPECT_EQ(e[2].yBottom, F(9));
    EXPECT_EQ(e[2].x, F(10));
    EXPECT_EQ(e[2].dxdy, F(-1.5));
    EXPECT_EQ(e[2].blockIndex, 0);
}

TEST(EdgeTable, SlopeKeepsSixteenFractionBits) {
    // dx 1, dy 3: the quotient of raw dx by raw dy >> 16, shifted back by 16.
    Built b(PolygonSet().Add({{0, 0}, {1, 3}, {0, 3}}));
    ASSERT_EQ(b.table.count, 2);
    EXPECT_EQ(b.table.edges[0].dxdy, 0);  // the closing side is vertical
    EXPECT_EQ(b.table.edges[1].dxdy, FixedDiv(F(-1), F(-3)));
    EXPECT_EQ(b.table.edges[1].dxdy, Fixed(0x5555) << 16);
}

TEST(EdgeTable, HorizontalAndNearlyHorizontalSidesAreDropped) {
    struct Case {
        double dy;  // y of the middle point minus 5
        int32_t edges;
    } cases[] = {
        {0, 0},
        {1.0 / 131072, 1},   // the side into it has dy < 0 (kept), the side out 0 <= dy < 2^-16
        {-1.0 / 131072, 1},  // mirrored
        {1.0 / 65536, 2},
    };
    for (const Case& c : cases) {
        Built b(PolygonSet().Add({{3, 5}, {9, 5 + c.dy}, {12, 5}}));
        EXPECT_EQ(b.table.count, c.edges) << c.dy;
    }
}

TEST(EdgeTable, BucketsAscendWithSidesInOrderWithinEach) {
    PolygonSet set;
    set.Add({{0, 4}, {5, 2}, {9, 4}, {5, 7}});  // sides: top 4, top 2, top 2, top 4
    set.Add({{1, 2}, {2, 2}, {2, 3}, {1, 3}});  // vertical sides, both top 2
    Built b(set);
    ASSERT_EQ(b.table.count, 6);
    const Edge* e = b.table.edges;
    const std::vector<const Edge*> expected = {&e[1], &e[2], &e[4], &e[5], &e[0], &e[3]};
    EXPECT_EQ(std::vector<const Edge*>(b.table.order, b.table.order + 6), expected);
}

TEST(EdgeTable, DegeneratePolygonsAddNothing) {
    PolygonSet set;
    set.Add({{3, 3}});
    set.Add({{3, 3}, {9, 7}});
    set.counts.push_back(0);
    set.counts.push_back(-4);
    set.Add({{1, 1}, {4, 6}, {0, 6}});
    Built b(set);
    ASSERT_EQ(b.status, Ok);
    EXPECT_EQ(b.table.count, 2);  // only the triangle's two slanted sides
    EXPECT_EQ(b.table.edges[0].x, F(1));
    EXPECT_EQ(b.table.edges[0].yTop, F(1));
    EXPECT_EQ(b.table.edges[1].yBottom, F(6));
}

// The sort the table uses (insertion below 33 edges, merges, the radix sort from 4096) against
// the radix sort alone and a library stable sort, on random keys from few distinct values (long
// runs of ties, where stability shows) to the whole signed range, in sizes around each switch,
// and on a grid of sixteenths, where the radix sort skips the low bits.
TEST(EdgeTable, SortByTopMatchesTheRadixSortOnRandomKeys) {
    std::mt19937_64 rng(20240611);
    const int32_t sizes[] = {0, 1, 2, 15, 16, 17, 31, 32, 33, 47, 64, 65, 500, 4095, 4096, 9000};
    const uint64_t spreads[] = {3, 1000, uint64_t(1) << 40, 0};  // 0: any 64-bit value
    for (int32_t n : sizes) {
        for (uint64_t spread : spreads) {
            for (int round = 0; round < 4; ++round) {
                std::vector<Edge> edges(size_t(n) + 1);
                const Fixed base = Fixed(rng());
                for (Edge& e : edges) {
                    const uint64_t r = rng();
                    e.yTop = spread ? base / 2 + Fixed(r % spread) : Fixed(r);
                    // On a grid of sixteenths, whose low bits are the same in every key.
                    if (round == 3) e.yTop = FixedShl(e.yTop >> 28, 28);
                }
                if (round == 1) {  // ascending with a few out of place, as polygons often come
                    std::sort(edges.begin(), edges.end(),
                              [](const Edge& a, const Edge& b) { return a.yTop < b.yTop; });
                    for (int32_t k = 0; k + 1 < n; k += 7) std::swap(edges[k], edges[k + 1]);
                }
                std::vector<Edge*> fast(size_t(n) + 1), scratch(size_t(n) + 1);
                for (int32_t i = 0; i < n; ++i) fast[i] = &edges[i];
                std::vector<Edge*> radix = fast, library = fast;
                SortEdgesByTop(fast.data(), n, scratch.data());
                ASSERT_TRUE(RadixSortEdgesByTop(radix.data(), n));
                std::stable_sort(library.begin(), library.begin() + n,
                                 [](const Edge* a, const Edge* b) { return a->yTop < b->yTop; });
                ASSERT_EQ(fast, radix) << n << " " << spread << " " << round;
                ASSERT_EQ(fast, library) << n << " " << spread << " " << round;
            }
        }
    }
}

// Tables that fit in the record and tables that take a heap block hold the same edges in the
// same order.
TEST(EdgeTable, LargeTablesOrderLikeSmallOnes) {
    std::mt19937 rng(7);
    for (int32_t sides : {3, 31, 32, 33, 200}) {
        PolygonSet set;
        std::vector<FixedPoint> polygon;
        for (int32_t i = 0; i < sides; ++i) {
            polygon.push_back(FixedPoint{F(rng() % 64), F((rng() % 16) * 0.5 + 1)});
        }
        set.AddFixed(polygon);
        Built b(set);
        ASSERT_EQ(b.status, Ok);
        std::vector<const Edge*> expected;
        for (int32_t i = 0; i < b.table.count; ++i) expected.push_back(&b.table.edges[i]);
        std::stable_sort(expected.begin(), expected.end(),
                         [](const Edge* a, const Edge* b) { return a->yTop < b->yTop; });
        EXPECT_EQ(std::vector<const Edge*>(b.table.order, b.table.order + b.table.count), expected)
            << sides;
        EXPECT_EQ(b.table.block == nullptr, b.table.count <= EdgeTable::kLocalEdges) << sides;
    }
}

// Random polygon sets, from few rows with many edges each (where the counting sort hands over
// to the general sort) to rows far apart: the table in kept blocks holds the edges of
// BuildEdgeTable in its order, for both row rules, the blocks reused from set to set.
TEST(EdgeTable, TablesInKeptBlocksOrderLikeBuiltOnes) {
    std::mt19937 rng(20261230);
    EdgeStorage storage;
    for (int trial = 0; trial < 400; ++trial) {
        PolygonSet set;
        const int polygons = 1 + int(rng() % 6);
        const uint32_t rows = trial % 4 == 0 ? 2 : trial % 4 == 1 ? 40 : trial % 4 == 2 ? 5000 : 9;
        for (int p = 0; p < polygons; ++p) {
            std::vector<FixedPoint> polygon;
            const int n = int(rng() % 60);
            for (int i = 0; i < n; ++i) {
                // Quarter-pixel y values: ties of yTop and of rows alike.
                polygon.push_back(FixedPoint{F(rng() % 64), Fixed(rng() % (4 * rows)) << 30});
            }
            set.AddFixed(polygon);
        }
        Built reference(set);
        ASSERT_EQ(reference.status, Ok);
        for (bool floorRows : {false, true}) {
            EdgeTable table;
            ASSERT_EQ(BuildEdgeTableIn(set.points.data(), set.counts.data(), set.size(), floorRows,
                                       storage, &table),
                      Ok);
            ASSERT_EQ(table.count, reference.table.count) << trial;
            EXPECT_EQ(table.block, nullptr);
            for (int32_t i = 0; i < table.count; ++i) {
                const Edge& a = *table.order[i];
                const Edge& b = *reference.table.order[i];
                ASSERT_EQ(table.order[i] - table.edges, reference.table.order[i] - reference.table.edges)
                    << trial << " " << i;
                ASSERT_EQ(std::vector<Fixed>({a.yTop, a.yBottom, a.x, a.dxdy}),
                          std::vector<Fixed>({b.yTop, b.yBottom, b.x, b.dxdy}))
                    << trial << " " << i;
                ASSERT_EQ(a.blockIndex, 0);
                ASSERT_EQ(a.blockWidth, 0);
            }
        }
    }
}

}  // namespace
}  // namespace kx5
