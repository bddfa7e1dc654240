// CrossingList: the active edges of a fill as values, each crossing's x, slope and bottom side
// by side, in ascending x.
//
// ActiveEdgeList, its reference, keeps its edges in ascending x too, but the two may order
// crossings of equal x differently. That paints the same: the walk reads a row's x values in
// list order, so its spans depend only on the sorted x values, and each crossing steps on its
// own, so every row's set of crossings is the same in both. The list moves the crossings
// themselves through contiguous memory instead of reaching them through pointers into the
// edge table, which is what keeps its cost n log n as the list outgrows the caches. It holds
// no link back to the edge table, so it serves walks that need only the crossings.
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

    // Merges the crossings of the edges of batch into the list.
    void Activate(Edge* const* batch, int32_t count);
    // Sorts the crossings of the edges of batch aside, for the next walk (CrossingReader) to
    // merge in as it goes: a merge of its own would read and write the whole list once more.
    // A batch staged before is merged first.
    void Stage(Edge* const* batch, int32_t count);

    Crossing* crossings = nullptr;
    int32_t count = 0;
    const Crossing* staged = nullptr;  // the staged crossings, in ascending x
    int32_t stagedCount = 0;

  private:
    friend class CrossingStep;
    // Sorts the list, whose first sorted crossings are in ascending x already.
    void SortFrom(int32_t sorted);
    void MergeStaged();

    Crossing* scratch_ = nullptr;  // walk and merge output, sort buffer
    Crossing* batch_ = nullptr;    // activation batch being sorted
    Crossing* block_ = nullptr;    // the heap block of the three arrays, or null
    static constexpr int32_t kLocalCrossings = 16;
    Crossing local_[3 * kLocalCrossings];
};

// Reads the list and its staged crossings in one ascending order, staged first on equal keys,
// as Activate would have merged them.
class CrossingReader {
  public:
    explicit CrossingReader(const CrossingList& list)
        : list_(list.crossings),
          listEnd_(list.crossings + list.count),
          staged_(list.staged),
          stagedEnd_(list.staged + list.stagedCount) {}

    int32_t Count() const { return int32_t((listEnd_ - list_) + (stagedEnd_ - staged_)); }
    const Crossing& Next() {
        if (staged_ < stagedEnd_ && (list_ == listEnd_ || !Less(*list_, *staged_))) {
            return *staged_++;
        }
        return *list_++;
    }
    static bool Less(const Crossing& a, const Crossing& b) {
        return a.x < b.x || (a.x == b.x && a.dxdy < b.dxdy);
    }

  private:
    const Crossing* list_;
    const Crossing* listEnd_;
    const Crossing* staged_;
    const Crossing* stagedEnd_;
};

// RowStep for a CrossingList: crossings that stay are stepped to the next row and inserted
// into the ones kept before them, which are in ascending x, while the walk still holds them in
// cache: a re-sort afterwards would read the whole list once more. They go to the list's
// second array, which becomes the list at Finish, so the walk may read the staged crossings
// too. The moves have a budget; once it is spent the rest is kept as it comes and sorted at
// Finish, so nothing is quadratic.
class CrossingStep {
  public:
    explicit CrossingStep(CrossingList& list)
        : list_(list), out_(list.scratch_), budget_(4 * int64_t(list.count) + 64) {}

    void Keep(const Crossing& c) {
        const Fixed x = c.x + c.dxdy;
        if (x < lastX_) {
            KeepOutOfOrder(x, c.dxdy, c.yBottom);
            return;
        }
        lastX_ = x;
        out_[kept_++] = Crossing{x, c.dxdy, c.yBottom};
    }
    void Finish() {
        list_.scratch_ = list_.crossings;
        list_.crossings = out_;
        list_.count = kept_;
        list_.staged = nullptr;
        list_.stagedCount = 0;
        if (sorted_ >= 0) list_.SortFrom(sorted_);
    }

  private:
    // A crossing left of the greatest kept x is inserted into place (out of line, by values, so
    // that the walk's state stays in registers), or once the budget is spent, kept as it comes
    // with all after it.
    void KeepOutOfOrder(Fixed x, Fixed dxdy, Fixed yBottom) {
        if (budget_ >= 0) {
            budget_ -= InsertCrossing(out_, kept_++, x, dxdy, yBottom);
            return;
        }
        if (sorted_ < 0) sorted_ = kept_;
        lastX_ = INT64_MAX;  // every crossing from here on comes this way
        out_[kept_++] = Crossing{x, dxdy, yBottom};
    }
    // Inserts the crossing into a[0, end), in ascending x, before the ones of greater x;
    // returns how many moved.
    static int32_t InsertCrossing(Crossing* a, int32_t end, Fixed x, Fixed dxdy, Fixed yBottom);

    CrossingList& list_;
    Crossing* const out_;
    int32_t kept_ = 0;
    int32_t sorted_ = -1;      // the kept crossings in ascending x, or -1 while all are
    Fixed lastX_ = INT64_MIN;  // the greatest kept x; the largest value once the budget is spent
    int64_t budget_;
};

}  // namespace kx5
