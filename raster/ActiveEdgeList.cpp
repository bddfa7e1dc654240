#include "raster/ActiveEdgeList.h"

#include <cstring>

#include "foundation/Memory.h"

namespace kx5 {

namespace {

inline bool Less(const Edge* a, const Edge* b) {
    return a->x < b->x || (a->x == b->x && a->dxdy < b->dxdy);
}

// Merges a[0, mid) and a[mid, n), both sorted, into a; on equal keys the right element comes
// first, since it is the later one. Uses scratch[0, mid).
void MergeNewestFirst(Edge** a, int32_t mid, int32_t n, Edge** scratch) {
    memcpy(scratch, a, size_t(mid) * sizeof *a);
    int32_t i = 0, j = mid, k = 0;
    while (i < mid && j < n) a[k++] = Less(scratch[i], a[j]) ? scratch[i++] : a[j++];
    while (i < mid) a[k++] = scratch[i++];
}

// Sequential insertion into an empty list: ascending keys, equal keys later-first. The result
// is that of sorting by (key, position descending), done here as a merge sort whose merge
// takes the right element on ties.
void SortNewestFirst(Edge** a, int32_t n, Edge** scratch) {
    if (n <= 16) {
        for (int32_t i = 1; i < n; ++i) {
            Edge* e = a[i];
            int32_t j = i;
            for (; j > 0 && !Less(a[j - 1], e); --j) a[j] = a[j - 1];
            a[j] = e;
        }
        return;
    }
    const int32_t mid = n / 2;
    SortNewestFirst(a, mid, scratch);
    SortNewestFirst(a + mid, n - mid, scratch);
    if (Less(a[mid - 1], a[mid])) return;  // already in order
    MergeNewestFirst(a, mid, n, scratch);
}

// Insertion sort for lists that are nearly in order (the usual case: a few crossings), with a
// budget of moves; beyond it the rest is merge-sorted and merged in, so nothing is quadratic.
void ResortNewestFirst(Edge** a, int32_t n, Edge** scratch) {
    int64_t budget = 4 * int64_t(n) + 64;
    for (int32_t i = 1; i < n; ++i) {
        Edge* e = a[i];
        if (Less(a[i - 1], e)) continue;
        int32_t j = i;
        for (; j > 0 && !Less(a[j - 1], e); --j) a[j] = a[j - 1];
        a[j] = e;
        budget -= i - j;
        if (budget < 0 && i + 1 < n) {
            SortNewestFirst(a + i + 1, n - i - 1, scratch);
            if (!Less(a[i], a[i + 1])) MergeNewestFirst(a, i + 1, n, scratch);
            return;
        }
    }
}

}  // namespace

ActiveEdgeList::~ActiveEdgeList() { Free(block_); }

GpStatus ActiveEdgeList::Init(int32_t capacity) {
    Free(block_);
    block_ = nullptr;
    edges = scratch_ = batch_ = nullptr;
    count = 0;
    if (capacity < 1) capacity = 1;
    Edge** arrays = local_;
    if (capacity > kLocalEdges) {
        arrays = block_ = AllocateArray<Edge*>(3 * size_t(capacity));
        if (!arrays) return OutOfMemory;
    }
    edges = arrays;
    scratch_ = arrays + capacity;
    batch_ = arrays + 2 * size_t(capacity);
    return Ok;
}

GpStatus ActiveEdgeList::InitIn(GrowableArray<Edge*>& storage, int32_t capacity) {
    Free(block_);
    block_ = nullptr;
    edges = scratch_ = batch_ = nullptr;
    count = 0;
    if (capacity < 1) capacity = 1;
    if (!storage.Reserve(3 * uint64_t(capacity))) return OutOfMemory;
    edges = storage.Data();
    scratch_ = edges + capacity;
    batch_ = edges + 2 * size_t(capacity);
    return Ok;
}

void ActiveEdgeList::Insert(Edge* const* batch, int32_t n) {
    for (int32_t b = 0; b < n; ++b) {
        Edge* e = batch[b];
        int32_t i = 0;
        while (i < count && Less(edges[i], e)) ++i;
        for (int32_t j = count; j > i; --j) edges[j] = edges[j - 1];
        edges[i] = e;
        ++count;
    }
}

void ActiveEdgeList::Activate(Edge* const* batch, int32_t n) {
    if (n <= 0) return;
    memcpy(batch_, batch, size_t(n) * sizeof *batch);
    SortNewestFirst(batch_, n, scratch_);
    if (count == 0) {
        memcpy(edges, batch_, size_t(n) * sizeof *edges);
        count = n;
        return;
    }
    // One merge. Each new edge is compared with the old edges from where the previous new edge
    // went: every old edge passed so far was smaller than an earlier, not larger, new edge, so
    // the merge finds the same first edge >= the new one as a walk from the head would, also
    // when edges that stepped onto the same x left their dxdy out of order.
    Edge** out = scratch_;
    int32_t i = 0, j = 0, k = 0;
    while (i < count && j < n) {
        out[k++] = Less(edges[i], batch_[j]) ? edges[i++] : batch_[j++];
    }
    while (i < count) out[k++] = edges[i++];
    while (j < n) out[k++] = batch_[j++];
    scratch_ = edges;
    edges = out;
    count = k;
}

void ActiveEdgeList::Resort() { ResortNewestFirst(edges, count, scratch_); }

}  // namespace kx5
