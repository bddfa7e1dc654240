#include "raster/EdgeTable.h"

#include <cstring>

#include "foundation/Memory.h"

namespace kx5 {

namespace {

// A side makes an edge unless its y difference shifted right by 16 bits is zero.
inline bool MakesEdge(const FixedPoint& previous, const FixedPoint& current) {
    return ((previous.y - current.y) >> 16) != 0;
}

// The edge of a side that makes one: its ends sorted by y, x at the upper end, the slope. A
// vertical side's slope is 0 without the division (a glyph has many).
inline Edge EdgeOfSide(const FixedPoint& prev, const FixedPoint& cur) {
    const bool prevOnTop = prev.y < cur.y;
    const Fixed dx = prev.x - cur.x;
    return Edge{prevOnTop ? prev.y : cur.y, prevOnTop ? cur.y : prev.y,
                prevOnTop ? prev.x : cur.x, dx == 0 ? 0 : FixedDiv(dx, prev.y - cur.y), 0, 0};
}

// Calls side(prev, cur) for every side that makes an edge, polygon by polygon, each closed
// from its last point to its first. A polygon of one or two points encloses nothing: its two
// sides would be one segment run both ways, whose slopes can differ in the last bit and open a
// sliver, so it adds no edge at all.
template <class Side>
void ForEachEdgeSide(const FixedPoint* points, const int32_t* counts, int32_t polygonCount,
                     Side side) {
    const FixedPoint* polygon = points;
    for (int32_t p = 0; p < polygonCount; ++p) {
        const int32_t n = counts[p];
        if (n <= 0) continue;
        if (n >= 3) {
            for (const FixedPoint *prevAt = polygon + n - 1, *at = polygon, *end = polygon + n;
                 at < end; prevAt = at++) {
                if (MakesEdge(*prevAt, *at)) side(*prevAt, *at);
            }
        }
        polygon += n;
    }
}

// Below this many edges the table is sorted by merges (insertion-sorted runs, then merges that
// take the left element on ties), above it by the radix sort, whose passes cost a count table
// of their own each.
constexpr int32_t kRadixSortFrom = 4096;
constexpr int32_t kRunLength = 16;

inline void InsertionSortByTop(Edge** a, int32_t n) {
    for (int32_t i = 1; i < n; ++i) {
        Edge* e = a[i];
        const Fixed y = e->yTop;
        int32_t j = i;
        for (; j > 0 && a[j - 1]->yTop > y; --j) a[j] = a[j - 1];
        a[j] = e;
    }
}

// The stable sort by yTop of the n edges into order when their rows (floored or rounded yTop,
// from low to high) are few and each holds few edges: a counting sort on the rows, then an
// insertion sort that moves edges only within their rows. False otherwise.
bool CountingSortByRow(Edge* edges, int32_t n, int32_t low, int32_t high, bool floorRows,
                       GrowableArray<int32_t>& counts, Edge** order) {
    constexpr int32_t kMaxPerRow = 16;
    const int64_t rows = int64_t(high) - low + 1;
    if (rows > 4 * int64_t(n) + 256 || !counts.Reserve(uint64_t(rows) + 1)) return false;
    int32_t* start = counts.Data();
    memset(start, 0, size_t(rows + 1) * sizeof *start);
    const auto rowOf = [&](const Edge& e) {
        return (floorRows ? FixedFloor(e.yTop) : FixedRound(e.yTop)) - low;
    };
    for (int32_t i = 0; i < n; ++i) {
        if (++start[rowOf(edges[i]) + 1] > kMaxPerRow) return false;
    }
    for (int64_t r = 1; r <= rows; ++r) start[r] += start[r - 1];
    for (int32_t i = 0; i < n; ++i) order[start[rowOf(edges[i])]++] = edges + i;
    // Equal rows are in side order now; a yTop moves an edge within its row only.
    InsertionSortByTop(order, n);
    return true;
}

}  // namespace

void SortEdgesByTop(Edge** order, int32_t n, Edge** scratch) {
    if (n <= EdgeTable::kLocalEdges) {
        InsertionSortByTop(order, n);
        return;
    }
    if (n >= kRadixSortFrom && RadixSortEdgesByTop(order, n)) return;
    for (int32_t i = 0; i < n; i += kRunLength) {
        InsertionSortByTop(order + i, n - i < kRunLength ? n - i : kRunLength);
    }
    Edge** from = order;
    Edge** to = scratch;
    for (int32_t width = kRunLength; width < n; width *= 2) {
        for (int32_t lo = 0; lo < n; lo += 2 * width) {
            const int32_t mid = lo + width < n ? lo + width : n;
            const int32_t hi = mid + width < n ? mid + width : n;
            int32_t i = lo, j = mid, k = lo;
            if (mid == hi || from[mid - 1]->yTop <= from[mid]->yTop) {
                while (i < hi) to[k++] = from[i++];  // already in order
                continue;
            }
            while (i < mid && j < hi) {
                to[k++] = from[j]->yTop < from[i]->yTop ? from[j++] : from[i++];
            }
            while (i < mid) to[k++] = from[i++];
            while (j < hi) to[k++] = from[j++];
        }
        Edge** t = from;
        from = to;
        to = t;
    }
    if (from != order) memcpy(order, from, size_t(n) * sizeof *order);
}

// An LSD radix sort over the bits in which the yTop values differ. Bits below the lowest one
// that differs are the same in every key and order nothing, so the digits start there: tops
// on a coarse grid (whole or sixteenth pixels, as most shapes have) take fewer, narrower
// passes, whose count tables and scatter targets stay in cache.
bool RadixSortEdgesByTop(Edge** order, int32_t n) {
    if (n <= 1) return true;
    struct Keyed {
        uint64_t key;
        Edge* edge;
    };
    const size_t edgeCount = size_t(n);
    Keyed* keyed = AllocateArray<Keyed>(edgeCount * 2);
    if (!keyed) return false;
    const Fixed first = order[0]->yTop;
    Fixed low = first, high = first;
    uint64_t differ = 0;
    for (size_t i = 1; i < edgeCount; ++i) {
        const Fixed y = order[i]->yTop;
        low = y < low ? y : low;
        high = y > high ? y : high;
        differ |= uint64_t(y) ^ uint64_t(first);
    }
    for (size_t i = 0; i < edgeCount; ++i) {
        keyed[i] = Keyed{uint64_t(order[i]->yTop) - uint64_t(low), order[i]};
    }
    // The keys' bits from the lowest that differs (the subtraction carries no lower) up to the
    // highest of the range, cut into passes of at most kMostDigitBits, as even as may be.
    const uint64_t range = uint64_t(high) - uint64_t(low);
    int lowest = 0, width = 0;
    if (differ != 0) {
        while (((differ >> lowest) & 1) == 0) ++lowest;
        while (width < 64 && (range >> width) != 0) ++width;
        width -= lowest;
    }
    constexpr int kMostDigitBits = 11;
    const int passes = (width + kMostDigitBits - 1) / kMostDigitBits;
    const int digitBits = passes > 0 ? (width + passes - 1) / passes : 0;
    const size_t digits = size_t(1) << digitBits;
    Keyed* from = keyed;
    Keyed* to = keyed + edgeCount;
    for (int pass = 0; pass < passes; ++pass) {
        const int shift = lowest + pass * digitBits;
        size_t start[size_t(1) << kMostDigitBits] = {};
        for (size_t i = 0; i < edgeCount; ++i) ++start[(from[i].key >> shift) & (digits - 1)];
        size_t sum = 0;
        for (size_t d = 0; d < digits; ++d) {
            const size_t c = start[d];
            start[d] = sum;
            sum += c;
        }
        for (size_t i = 0; i < edgeCount; ++i) {
            to[start[(from[i].key >> shift) & (digits - 1)]++] = from[i];
        }
        Keyed* t = from;
        from = to;
        to = t;
    }
    for (size_t i = 0; i < edgeCount; ++i) order[i] = from[i].edge;
    Free(keyed);
    return true;
}

GpStatus BuildEdgeTable(const FixedPoint* points, const int32_t* counts, int32_t polygonCount,
                        EdgeTable* table) {
    table->edges = nullptr;
    table->order = nullptr;
    table->count = 0;
    table->block = nullptr;
    if (!points || !counts || polygonCount <= 0) return Ok;

    // First pass: how many sides qualify.
    size_t edgeCount = 0;
    ForEachEdgeSide(points, counts, polygonCount,
                    [&](const FixedPoint&, const FixedPoint&) { ++edgeCount; });
    if (edgeCount == 0) return Ok;
    if (edgeCount > size_t(INT32_MAX)) return OutOfMemory;

    // One block: the edges, the order, and the sort's scratch array.
    Edge* edges = table->localEdges;
    Edge** order = table->localOrder;
    Edge** scratch = nullptr;
    if (edgeCount > size_t(EdgeTable::kLocalEdges)) {
        if (edgeCount > (size_t(-1) / 2) / (sizeof(Edge) + 2 * sizeof(Edge*))) return OutOfMemory;
        void* block = Allocate(edgeCount * (sizeof(Edge) + 2 * sizeof(Edge*)));
        if (!block) return OutOfMemory;
        edges = static_cast<Edge*>(block);
        order = reinterpret_cast<Edge**>(edges + edgeCount);
        scratch = order + edgeCount;
        table->block = block;
    }

    Edge* e = edges;
    auto add = [&](const FixedPoint& prev, const FixedPoint& cur) {
        *e = EdgeOfSide(prev, cur);
        order[e - edges] = e;
        ++e;
    };
    ForEachEdgeSide(points, counts, polygonCount, add);

    // A stable sort by yTop gives the buckets in ascending yTop with each chain in the order
    // the linked-list insertion would make, without a walk per edge.
    SortEdgesByTop(order, int32_t(edgeCount), scratch);

    table->edges = edges;
    table->order = order;
    table->count = int32_t(edgeCount);
    return Ok;
}

GpStatus BuildEdgeTableIn(const FixedPoint* points, const int32_t* counts, int32_t polygonCount,
                          bool floorRows, EdgeStorage& storage, EdgeTable* table) {
    table->edges = nullptr;
    table->order = nullptr;
    table->count = 0;
    table->block = nullptr;
    if (!points || !counts || polygonCount <= 0) return Ok;
    // Room for a side per point: one pass finds the edges and the range of their rows.
    uint64_t sides = 0;
    for (int32_t p = 0; p < polygonCount; ++p) sides += counts[p] >= 3 ? uint64_t(counts[p]) : 0;
    if (sides == 0) return Ok;
    if (sides > uint64_t(INT32_MAX) / 2 || !storage.edges.Reserve(sides) ||
        !storage.order.Reserve(2 * sides)) {
        return OutOfMemory;
    }
    Edge* const edges = storage.edges.Data();
    Edge* e = edges;
    int32_t low = INT32_MAX, high = INT32_MIN;
    auto add = [&](const FixedPoint& prev, const FixedPoint& cur) {
        *e = EdgeOfSide(prev, cur);
        const int32_t row = floorRows ? FixedFloor(e->yTop) : FixedRound(e->yTop);
        low = row < low ? row : low;
        high = row > high ? row : high;
        ++e;
    };
    ForEachEdgeSide(points, counts, polygonCount, add);
    const int32_t count = int32_t(e - edges);
    if (count == 0) return Ok;
    Edge** const order = storage.order.Data();
    if (!CountingSortByRow(edges, count, low, high, floorRows, storage.rows, order)) {
        for (int32_t i = 0; i < count; ++i) order[i] = edges + i;
        SortEdgesByTop(order, count, order + count);
    }
    table->edges = edges;
    table->order = order;
    table->count = count;
    return Ok;
}

void FreeEdgeTable(EdgeTable* table) {
    Free(table->block);
    table->edges = nullptr;
    table->order = nullptr;
    table->count = 0;
    table->block = nullptr;
}

}  // namespace kx5
