#include "raster/CrossingList.h"

#include <cstring>

#include "foundation/Memory.h"

namespace kx5 {

namespace {

inline bool Less(const Crossing& a, const Crossing& b) { return CrossingReader::Less(a, b); }

// Merges the sorted runs l[0, nl) and r[0, nr) into out; on equal keys the right element comes
// first, since it is the later one. The choice is a select, not a branch: on a list whose
// crossings swap places all over, which side comes next is unpredictable.
void MergeNewestFirst(const Crossing* l, int32_t nl, const Crossing* r, int32_t nr,
                      Crossing* out) {
    const Crossing* const lEnd = l + nl;
    const Crossing* const rEnd = r + nr;
    while (l < lEnd && r < rEnd) {
        const bool left = Less(*l, *r);
        *out++ = left ? *l : *r;
        l += left;
        r += !left;
    }
    while (l < lEnd) *out++ = *l++;
    while (r < rEnd) *out++ = *r++;
}

constexpr int32_t kRunLength = 16;

// Insertion into an empty list, one element at a time: equal keys go later-first.
void InsertNewestFirst(Crossing* a, int32_t n) {
    for (int32_t i = 1; i < n; ++i) {
        const Crossing c = a[i];
        int32_t j = i;
        for (; j > 0 && !Less(a[j - 1], c); --j) a[j] = a[j - 1];
        a[j] = c;
    }
}

// Sequential insertion into an empty list, that is a sort by (key, position descending): runs
// sorted by insertion, then merged bottom-up between a and scratch[0, n), the right element
// first on ties. Adjacent runs already in order are copied whole.
void SortNewestFirst(Crossing* a, int32_t n, Crossing* scratch) {
    for (int32_t i = 0; i < n; i += kRunLength) {
        InsertNewestFirst(a + i, n - i < kRunLength ? n - i : kRunLength);
    }
    Crossing* from = a;
    Crossing* to = scratch;
    for (int32_t width = kRunLength; width < n; width *= 2) {
        for (int32_t lo = 0; lo < n; lo += 2 * width) {
            const int32_t mid = lo + width < n ? lo + width : n;
            const int32_t hi = mid + width < n ? mid + width : n;
            if (mid == hi || Less(from[mid - 1], from[mid])) {
                memcpy(to + lo, from + lo, size_t(hi - lo) * sizeof *to);
            } else {
                MergeNewestFirst(from + lo, mid - lo, from + mid, hi - mid, to + lo);
            }
        }
        Crossing* t = from;
        from = to;
        to = t;
    }
    if (from != a) memcpy(a, from, size_t(n) * sizeof *a);
}

}  // namespace

CrossingList::~CrossingList() { Free(block_); }

GpStatus CrossingList::Init(int32_t capacity) {
    Free(block_);
    block_ = nullptr;
    crossings = scratch_ = batch_ = nullptr;
    count = 0;
    staged = nullptr;
    stagedCount = 0;
    if (capacity < 1) capacity = 1;
    Crossing* arrays = local_;
    if (capacity > kLocalCrossings) {
        arrays = block_ = AllocateArray<Crossing>(3 * size_t(capacity));
        if (!arrays) return OutOfMemory;
    }
    crossings = arrays;
    scratch_ = arrays + capacity;
    batch_ = arrays + 2 * size_t(capacity);
    return Ok;
}

void CrossingList::Stage(Edge* const* batch, int32_t n) {
    MergeStaged();
    if (n <= 0) return;
    for (int32_t k = 0; k < n; ++k) {
        batch_[k] = Crossing{batch[k]->x, batch[k]->dxdy, batch[k]->yBottom};
    }
    SortNewestFirst(batch_, n, scratch_);
    staged = batch_;
    stagedCount = n;
}

void CrossingList::Activate(Edge* const* batch, int32_t n) {
    Stage(batch, n);
    MergeStaged();
}

// One merge, new crossings first on ties. The list may hold equal x out of slope order; the
// merge still gives ascending x, since it takes the lesser x whenever the heads differ.
void CrossingList::MergeStaged() {
    if (stagedCount == 0) return;
    MergeNewestFirst(crossings, count, staged, stagedCount, scratch_);
    Crossing* t = crossings;
    crossings = scratch_;
    scratch_ = t;
    count += stagedCount;
    staged = nullptr;
    stagedCount = 0;
}

int32_t CrossingStep::InsertCrossing(Crossing* a, int32_t end, Fixed x, Fixed dxdy,
                                     Fixed yBottom) {
    int32_t j = end;
    for (; j > 0 && x < a[j - 1].x; --j) a[j] = a[j - 1];
    a[j] = Crossing{x, dxdy, yBottom};
    return end - j;
}

void CrossingList::SortFrom(int32_t sorted) {
    const int32_t rest = count - sorted;
    if (rest <= 0) return;
    SortNewestFirst(crossings + sorted, rest, scratch_);
    if (sorted == 0 || crossings[sorted - 1].x <= crossings[sorted].x) return;
    // Into the list itself: the output never passes the next unread crossing of the rest.
    memcpy(scratch_, crossings, size_t(sorted) * sizeof *crossings);
    MergeNewestFirst(scratch_, sorted, crossings + sorted, rest, crossings);
}

}  // namespace kx5
