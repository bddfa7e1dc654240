#include "raster/EdgeTable.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kx5
