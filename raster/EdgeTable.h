// EdgeTable: the non-horizontal sides of a polygon set, ordered by top y.
//
// The table is one array of edge records and one array of pointers to them in ascending yTop;
// edges with the same yTop keep the order in which the polygon sides come. A bucket (all edges
// that start at one yTop) is a run of equal yTop in that order. Small tables live in the table
// itself, larger ones in one heap block.
#pragma once

#include "foundation/Fixed.h"
#include "geometry/GrowableArray.h"

namespace kx5 {

struct Edge {
    Fixed yTop;          // smaller y of the two end points
    Fixed yBottom;       // larger y
    Fixed x;             // x on the current row; starts as the x of the upper end point
    Fixed dxdy;          // change of x per row, 16 fraction bits
    int32_t blockIndex;  // coverage stream: height word of the block this edge opened, or 0
    int32_t blockWidth;  // coverage stream: width of that block
};

struct EdgeTable {
    static constexpr int32_t kLocalEdges = 32;

    EdgeTable() = default;
    EdgeTable(const EdgeTable&) = delete;
    EdgeTable& operator=(const EdgeTable&) = delete;

    Edge* edges = nullptr;   // in the order the sides were found
    Edge** order = nullptr;  // by yTop, ties in side order
    int32_t count = 0;
    void* block = nullptr;  // the heap block of edges and order, or null
    Edge localEdges[kLocalEdges];
    Edge* localOrder[kLocalEdges];
};

// Builds the table of every side of the polygons of three or more points whose y difference
// (previous minus current point) is not in [0, 2^-16). An empty table (count 0) is Ok; OutOfMemory
// leaves it empty.
GpStatus BuildEdgeTable(const FixedPoint* points, const int32_t* counts, int32_t polygonCount,
                        EdgeTable* table);
void FreeEdgeTable(EdgeTable* table);

// The blocks of edge tables kept by a caller that builds one table after another.
struct EdgeStorage {
    GrowableArray<Edge> edges;
    GrowableArray<Edge*> order;  // the order, then room for a sort
    GrowableArray<int32_t> rows;  // the row counts of the counting sort
};

// BuildEdgeTable's table, the same edges in the same order, in storage's blocks (grown as
// needed, the table owning none of them). The order comes from a stable counting sort on the
// rows of yTop (floored when floorRows, else rounded), and within a row from an insertion sort
// by yTop; tables whose rows are far more than their edges are sorted as BuildEdgeTable sorts.
GpStatus BuildEdgeTableIn(const FixedPoint* points, const int32_t* counts, int32_t polygonCount,
                          bool floorRows, EdgeStorage& storage, EdgeTable* table);

// Stable sorts of order[0, n) by yTop. SortEdgesByTop picks its method by n and uses
// scratch[0, n) when n is above kLocalEdges; RadixSortEdgesByTop is the general LSD radix sort it
// must equal, which allocates (false when it cannot, order unchanged).
void SortEdgesByTop(Edge** order, int32_t n, Edge** scratch);
bool RadixSortEdgesByTop(Edge** order, int32_t n);

}  // namespace kx5
