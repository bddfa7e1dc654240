// CrossingList: the active edges of a fill as values, each crossing's x, slope and bottom side
// by side, in ascending (x, dxdy).
//
// It holds the same order as ActiveEdgeList, its reference, entry for entry: ties go newest
// first on activation and re-sort alike. The per-row re-sort of a large polygon moves the keys
// themselves through contiguous memory instead of reaching them through pointers into the
// edge table, which is what keeps its cost n log n as the list outgrows the caches. The list
// holds no link back to the edge table, so it serves walks that need only the crossings.
#pragma once

#include "raster/EdgeTable.h"

namespace kx5 {

struct Crossing {
    Fixed x;        // x on the current row
    Fixed dxdy;     // change of x per row
    Fixed yBottom;  // the edge's larger y
};

class CrossingList {
  public:
    CrossingList() = default;
    ~CrossingList();
    CrossingList(const CrossingList&) = delete;
    CrossingList& operator=(const CrossingList&) = delete;

    // Room for capacity crossings in all; OutOfMemory when the arrays cannot be allocated.
    GpStatus Init(int32_t capacity);

    // Inserts the crossings of the edges of batch, oldest first, as that many single insertions
    // into ActiveEdgeList would.
    void Activate(Edge* const* batch, int32_t count);
    // Rebuilds the list by inserting its crossings, in their current order, into an empty list.
    void Resort();

    Crossing* crossings = nullptr;
    int32_t count = 0;

  private:
    Crossing* scratch_ = nullptr;  // merge output and sort buffer
    Crossing* batch_ = nullptr;    // activation batch being sorted
    Crossing* block_ = nullptr;    // the heap block of the three arrays, or null
    static constexpr int32_t kLocalCrossings = 16;
    Crossing local_[3 * kLocalCrossings];
};

// RowStep for a CrossingList: crossings that stay are stepped to the next row and kept in
// place, and one that steps left of its kept neighbour flags a re-sort, done at Finish.
class CrossingStep {
  public:
    explicit CrossingStep(CrossingList& list) : list_(list) {}

    void Keep(const Crossing& c) {
        const Fixed x = c.x + c.dxdy;
        if (x < lastX_) {
            resort_ = true;
        } else {
            lastX_ = x;
        }
        list_.crossings[kept_++] = Crossing{x, c.dxdy, c.yBottom};
    }
    void Finish() {
        list_.count = kept_;
        if (resort_) list_.Resort();
    }

  private:
    CrossingList& list_;
    int32_t kept_ = 0;
    Fixed lastX_ = 0;
    bool resort_ = false;
};

}  // namespace kx5
