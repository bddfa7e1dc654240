// MaskBitmap::BuildCoverage: the coverage stream of a polygon set (even-odd), with partial
// coverage for the first and last pixel of every span.
//
// Row and column values are stored as 16-bit words. A polygon set that needs a row, column,
// width or block height outside 0 ... 65535 is rejected: the stream is reset to the end record
// and the result is InvalidParameter, the same as for a set without edges. Clipping would
// leave a glyph silently cut or shifted, and callers keep glyph outlines inside that range.
#include "foundation/Memory.h"
#include "raster/ActiveEdgeList.h"
#include "raster/CoverageScratch.h"
#include "raster/EdgeTable.h"
#include "surfaces/MaskBitmap.h"

namespace kx5 {

namespace {

constexpr int32_t kMaxWord = 65535;

// Appends records; every record is one group that the buffer is grown for before it is
// written. Keeps the buffer and its room in words, both renewed whenever growing moves it.
class StreamWriter {
  public:
    explicit StreamWriter(MaskBitmap* mask)
        : mask_(mask), words_(mask->buffer), room_(int64_t(mask->capacity) / 2) {}

    GpStatus status() const { return status_; }
    int32_t size() const { return size_; }
    uint16_t* words() const { return words_; }

    // Whether words more fit in the buffer as it is: then the records of a row that writes at
    // most that many can skip growing (kGrow false), and the buffer grows as it would have.
    bool HasRoom(int64_t words) const { return status_ == Ok && int64_t(size_) + words <= room_; }

    // Each returns false once writing has failed; later calls write nothing.
    template <bool kGrow = true>
    bool Row(int32_t y) { return InRange(y) && Put3<kGrow>(0, 1, uint16_t(y)); }
    template <bool kGrow = true>
    bool Column(int32_t x) { return InRange(x) && Put3<kGrow>(0, 2, uint16_t(x)); }
    template <bool kGrow = true>
    bool Run(int32_t n) { return InRange(n) && Put2<kGrow>(255, uint16_t(n)); }
    bool End() { return Put2(0, 0); }
    template <bool kGrow = true>
    bool Coverage(int32_t c) {
        if (!Grow<kGrow>(1)) return false;
        words_[size_++] = uint16_t(c < 1 ? 1 : c > 254 ? 254 : c);
        return true;
    }
    // A block of height 1; returns the index of its height word, or 0.
    template <bool kGrow = true>
    int32_t Block(int32_t w) {
        if (!InRange(w) || !Grow<kGrow>(4)) return 0;
        uint16_t* b = words_ + size_;
        b[0] = 0;
        b[1] = 3;
        b[2] = uint16_t(w);
        b[3] = 1;
        size_ += 4;
        return size_ - 1;
    }
    bool GrowBlock(int32_t index) {
        uint16_t& h = words_[index];
        if (!InRange(int32_t(h) + 1)) return false;
        ++h;
        return true;
    }

  private:
    bool InRange(int32_t v) {
        if (v >= 0 && v <= kMaxWord) return status_ == Ok;
        if (status_ == Ok) status_ = InvalidParameter;
        return false;
    }
    template <bool kGrow = true>
    bool Grow(int32_t words) {
        if (!kGrow) return true;  // the room was there for the whole row
        if (status_ != Ok) return false;
        if (int64_t(size_) + words <= room_) return true;
        const int64_t bytes = (int64_t(size_) + words) * 2;
        if (bytes > mask_->capacity) {
            if (bytes > INT32_MAX) {
                status_ = OutOfMemory;
                return false;
            }
            uint16_t* moved = mask_->buffer;
            status_ = mask_->Reserve(int32_t(bytes), &moved);
            if (status_ != Ok) return false;
        }
        words_ = mask_->buffer;
        room_ = int64_t(mask_->capacity) / 2;
        return true;
    }
    template <bool kGrow = true>
    bool Put2(uint16_t a, uint16_t b) {
        if (!Grow<kGrow>(2)) return false;
        uint16_t* w = words_ + size_;
        w[0] = a;
        w[1] = b;
        size_ += 2;
        return true;
    }
    template <bool kGrow = true>
    bool Put3(uint16_t a, uint16_t b, uint16_t c) {
        if (!Grow<kGrow>(3)) return false;
        uint16_t* w = words_ + size_;
        w[0] = a;
        w[1] = b;
        w[2] = c;
        size_ += 3;
        return true;
    }

    MaskBitmap* mask_;
    uint16_t* words_;
    int64_t room_;  // whole words the buffer holds
    int32_t size_ = 0;
    GpStatus status_ = Ok;
};

// floor(255 * f / 65536) for f, a fraction in [0, 1), truncated to 16 bits.
inline int32_t CoverageOf(Fixed fraction) { return int32_t((255 * (fraction >> 16)) >> 16); }

template <bool kFloor>
inline int32_t RowOf(Fixed y) {
    return kFloor ? FixedFloor(y) : FixedRound(y);
}

// A row that starts at most this many edges inserts them one by one when kInsert.
constexpr int32_t kInsertAtMost = 8;
// The most words a row writes: its row record, and per span a column, two pixels and a block.
constexpr int64_t kRowWords = 3, kSpanWords = 9;

// The records of row y from the active list, and the edges that stay kept in step; false once
// writing failed.
template <bool kFloor, bool kGrow>
bool WriteRow(Edge** list, int32_t n, int32_t y, RowStep& step, StreamWriter& out) {
    if (!out.Row<kGrow>(y)) return false;
    Edge* left = nullptr;          // pending left edge
    Edge* verticalLeft = nullptr;  // the pending left edge when it is vertical
    Fixed xl = 0;
    int32_t cl = 0;
    for (int32_t i = 0; i < n; ++i) {
        Edge* e = list[i];
        if (RowOf<kFloor>(e->yBottom) <= y) continue;
        if (!left) {
            left = e;
            xl = e->x;
            cl = FixedCeil(xl);
            if (e->dxdy == 0) verticalLeft = e;
        } else {
            const Fixed xr = e->x;
            const int32_t fr = FixedFloor(xr);
            const Fixed d = xr - xl;
            if (d > 0) {
                if (!out.Column<kGrow>(cl - 1)) return false;
                if (!out.Coverage<kGrow>(CoverageOf(FixedFromInt(cl) - xl))) return false;
                if (d > kFixedOne) {
                    const int32_t w = fr - cl;
                    if (verticalLeft && e->dxdy == 0) {
                        if (verticalLeft->blockIndex != 0 && verticalLeft->blockWidth == w) {
                            if (!out.GrowBlock(verticalLeft->blockIndex)) return false;
                            if (!out.Column<kGrow>(fr)) return false;
                        } else {
                            const int32_t index = out.Block<kGrow>(w);
                            if (index == 0) return false;
                            verticalLeft->blockIndex = index;
                            verticalLeft->blockWidth = w;
                        }
                    } else if (!out.Run<kGrow>(w)) {
                        return false;
                    }
                    if (!out.Coverage<kGrow>(CoverageOf(xr - FixedFromInt(fr)))) return false;
                }
            }
            // The block of a vertical left edge closes with the right edge's last row.
            if (verticalLeft && RowOf<kFloor>(e->yBottom) <= y + 1) {
                verticalLeft->blockIndex = 0;
                verticalLeft->blockWidth = 0;
            }
            left = nullptr;
            verticalLeft = nullptr;
        }
        step.Keep(e);
    }
    return true;
}

// kInsert: a row's few new edges inserted one by one, and a row written without growing the
// buffer when its worst case fits already.
template <bool kFloor, bool kInsert>
void WriteRows(const EdgeTable& table, ActiveEdgeList& active, StreamWriter& out) {
    Edge* const* order = table.order;
    const int32_t total = table.count;
    int32_t next = 0;
    int32_t y = RowOf<kFloor>(order[0]->yTop);
    while (next < total || active.count > 0) {
        // Activation writes nothing, so it may come before the row record.
        int32_t end = next;
        while (end < total && RowOf<kFloor>(order[end]->yTop) <= y) ++end;
        if (end == next) {
            // nothing starts on this row
        } else if (kInsert && end - next <= kInsertAtMost) {
            active.Insert(order + next, end - next);
        } else {
            active.Activate(order + next, end - next);
        }
        next = end;

        RowStep step(active);
        const int32_t n = active.count;
        const bool written =
            kInsert && out.HasRoom(kRowWords + kSpanWords * (n / 2))
                ? WriteRow<kFloor, false>(active.edges, n, y, step, out)
                : WriteRow<kFloor, true>(active.edges, n, y, step, out);
        if (!written) return;
        ++y;
        step.Finish();
    }
    out.End();
}

// The stream of table into out, with the list initialised by init; the status of it all.
template <bool kInsert, class Init>
GpStatus WriteTable(GpStatus status, const EdgeTable& table, int32_t roundingMode,
                    MaskBitmap& mask, Init init) {
    StreamWriter out(&mask);
    if (status == Ok && table.count == 0) {
        status = out.End() ? InvalidParameter : out.status();
    } else if (status == Ok) {
        ActiveEdgeList active;
        status = init(active);
        if (status == Ok) {
            if (roundingMode == 2 || roundingMode == 4) {
                WriteRows<true, kInsert>(table, active, out);
            } else {
                WriteRows<false, kInsert>(table, active, out);
            }
            status = out.status();
        }
    }
    // A stream that could not be finished is left as the end record alone, so that rendering
    // it by mistake draws nothing.
    if (status != Ok && mask.buffer && mask.capacity >= 4) {
        mask.buffer[0] = 0;
        mask.buffer[1] = 0;
    }
    return status;
}

}  // namespace

GpStatus MaskBitmap::BuildCoverage(const FixedPoint* points, const int32_t* counts,
                                   int32_t polygonCount, const IntRect*, const int32_t*,
                                   int32_t roundingMode) {
    EdgeTable table;
    const GpStatus built = BuildEdgeTable(points, counts, polygonCount, &table);
    const GpStatus status = WriteTable<false>(built, table, roundingMode, *this,
                                              [&](ActiveEdgeList& a) { return a.Init(table.count); });
    FreeEdgeTable(&table);
    return status;
}

GpStatus BuildCoverageIn(MaskBitmap& mask, const FixedPoint* points, const int32_t* counts,
                         int32_t polygonCount, int32_t roundingMode, CoverageScratch& scratch) {
    const bool floorRows = roundingMode == 2 || roundingMode == 4;
    EdgeTable table;
    const GpStatus built =
        BuildEdgeTableIn(points, counts, polygonCount, floorRows, scratch.edges, &table);
    return WriteTable<true>(built, table, roundingMode, mask, [&](ActiveEdgeList& a) {
        return a.InitIn(scratch.active, table.count);
    });
}

}  // namespace kx5
