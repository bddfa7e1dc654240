#include "raster/EdgeTable.h"

#include "foundation/Memory.h"

namespace kx5 {

namespace {

// A side makes an edge unless its y difference shifted right by 16 bits is zero.
inline bool MakesEdge(const FixedPoint& previous, const FixedPoint& current) {
    return ((previous.y - current.y) >> 16) != 0;
}

}  // namespace

GpStatus BuildEdgeTable(const FixedPoint* points, const int32_t* counts, int32_t polygonCount,
                        EdgeTable* table) {
    *table = EdgeTable{};
    if (!points || !counts || polygonCount <= 0) return Ok;

    // First pass: how many sides qualify. A polygon of one or two points encloses nothing: its
    // two sides would be one segment run both ways, whose slopes can differ in the last bit
    // and open a sliver, so it adds no edge at all.
    size_t edgeCount = 0;
    const FixedPoint* polygon = points;
    for (int32_t p = 0; p < polygonCount; ++p) {
        const int32_t n = counts[p];
        if (n <= 0) continue;
        for (int32_t j = 0; j < n && n >= 3; ++j) {
            if (MakesEdge(polygon[j == 0 ? n - 1 : j - 1], polygon[j])) ++edgeCount;
        }
        polygon += n;
    }
    if (edgeCount == 0) return Ok;
    if (edgeCount > size_t(INT32_MAX)) return OutOfMemory;

    Edge* edges = AllocateArray<Edge>(edgeCount);
    Edge** order = AllocateArray<Edge*>(edgeCount);
    if (!edges || !order) {
        Free(edges);
        Free(order);
        return OutOfMemory;
    }

    Edge* e = edges;
    polygon = points;
    for (int32_t p = 0; p < polygonCount; ++p) {
        const int32_t n = counts[p];
        if (n <= 0) continue;
        for (int32_t j = 0; j < n && n >= 3; ++j) {
            const FixedPoint& prev = polygon[j == 0 ? n - 1 : j - 1];
            const FixedPoint& cur = polygon[j];
            if (!MakesEdge(prev, cur)) continue;
            const Fixed dy = prev.y - cur.y;
            const bool prevOnTop = prev.y < cur.y;
            e->yTop = prevOnTop ? prev.y : cur.y;
            e->yBottom = prevOnTop ? cur.y : prev.y;
            e->x = prevOnTop ? prev.x : cur.x;
            e->dxdy = FixedDiv(prev.x - cur.x, dy);
            e->blockIndex = 0;
            e->blockWidth = 0;
            ++e;
        }
        polygon += n;
    }

    // A stable sort by yTop gives the buckets in ascending yTop with each chain in the order
    // the linked-list insertion would make, without a walk per edge: here an LSD radix sort
    // over the bits in which the yTop values differ.
    struct Keyed {
        uint64_t key;
        Edge* edge;
    };
    Keyed* keyed = AllocateArray<Keyed>(edgeCount * 2);
    if (!keyed) {
        Free(edges);
        Free(order);
        return OutOfMemory;
    }
    Fixed low = edges[0].yTop, high = edges[0].yTop;
    for (size_t i = 1; i < edgeCount; ++i) {
        low = edges[i].yTop < low ? edges[i].yTop : low;
        high = edges[i].yTop > high ? edges[i].yTop : high;
    }
    for (size_t i = 0; i < edgeCount; ++i) {
        keyed[i] = Keyed{uint64_t(edges[i].yTop) - uint64_t(low), edges + i};
    }
    const uint64_t range = uint64_t(high) - uint64_t(low);
    constexpr int kDigitBits = 11;
    constexpr size_t kDigits = size_t(1) << kDigitBits;
    Keyed* from = keyed;
    Keyed* to = keyed + edgeCount;
    for (int shift = 0; shift < 64 && (range >> shift) != 0; shift += kDigitBits) {
        size_t start[kDigits] = {};
        for (size_t i = 0; i < edgeCount; ++i) ++start[(from[i].key >> shift) & (kDigits - 1)];
        size_t sum = 0;
        for (size_t d = 0; d < kDigits; ++d) {
            const size_t n = start[d];
            start[d] = sum;
            sum += n;
        }
        for (size_t i = 0; i < edgeCount; ++i) {
            to[start[(from[i].key >> shift) & (kDigits - 1)]++] = from[i];
        }
        Keyed* t = from;
        from = to;
        to = t;
    }
    for (size_t i = 0; i < edgeCount; ++i) order[i] = from[i].edge;
    Free(keyed);

    table->edges = edges;
    table->order = order;
    table->count = int32_t(edgeCount);
    return Ok;
}

void FreeEdgeTable(EdgeTable* table) {
    Free(table->edges);
    Free(table->order);
    *table = EdgeTable{};
}

}  // namespace kx5
