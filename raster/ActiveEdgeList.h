// ActiveEdgeList: the edges that cross the current row, in ascending (x, dxdy).
//
// The list is an array of pointers to edge-table records. It reproduces, exactly, the order
// that inserting the edges one at a time would give: each new edge goes before the first edge
// that compares greater than or equal to it, so among equal keys the newest comes first. Both
// activation and the re-sort run in O(n log n) at worst and O(n) when little changes.
#pragma once

#include "raster/EdgeTable.h"

namespace kx5 {

// -1, 0 or 1 by (x, then dxdy), as signed 64-bit values.
inline int CompareEdges(const Edge* a, const Edge* b) {
    if (a->x != b->x) return a->x < b->x ? -1 : 1;
    if (a->dxdy != b->dxdy) return a->dxdy < b->dxdy ? -1 : 1;
    return 0;
}

class ActiveEdgeList {
  public:
    ActiveEdgeList() = default;
    ~ActiveEdgeList();
    ActiveEdgeList(const ActiveEdgeList&) = delete;
    ActiveEdgeList& operator=(const ActiveEdgeList&) = delete;

    // Room for capacity edges in all (up to kLocalEdges without an allocation); OutOfMemory when
    // the arrays cannot be allocated.
    GpStatus Init(int32_t capacity);
    // Init with the arrays in storage (grown to 3 * capacity entries as needed, kept by the
    // caller for the next list) instead of a block of the list's own.
    GpStatus InitIn(GrowableArray<Edge*>& storage, int32_t capacity);

    // Inserts the edges of batch, oldest first, as that many single insertions would.
    void Activate(Edge* const* batch, int32_t count);
    // Activate's list by those single insertions themselves, each new edge walked in from the
    // head: for the handful of edges a row of a glyph brings to a handful of active ones.
    void Insert(Edge* const* batch, int32_t count);
    // Rebuilds the list by inserting its edges, in their current order, into an empty list.
    void Resort();

    Edge** edges = nullptr;
    int32_t count = 0;

    static constexpr int32_t kLocalEdges = 32;

  private:
    Edge** scratch_ = nullptr;  // merge output and sort buffer
    Edge** batch_ = nullptr;    // activation batch being sorted
    Edge** block_ = nullptr;    // the heap block of the three arrays, or null
    Edge* local_[3 * kLocalEdges];
};

// One row's walk over the active list: edges that stay are stepped to the next row and kept in
// place, and an edge that steps left of its kept neighbour flags a re-sort, done at Finish.
class RowStep {
  public:
    explicit RowStep(ActiveEdgeList& active) : active_(active) {}

    void Keep(Edge* e) {
        e->x += e->dxdy;
        if (e->x < lastX_) {
            resort_ = true;
        } else {
            lastX_ = e->x;
        }
        active_.edges[kept_++] = e;
    }
    void Finish() {
        active_.count = kept_;
        if (resort_) active_.Resort();
    }

  private:
    ActiveEdgeList& active_;
    int32_t kept_ = 0;
    Fixed lastX_ = 0;
    bool resort_ = false;
};

}  // namespace kx5
