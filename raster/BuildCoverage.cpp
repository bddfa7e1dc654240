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

    // Each returns false once writing has failed; later calls write nothing.
    bool Row(int32_t y) { return InRange(y) && Put3(0, 1, uint16_t(y)); }
    bool Column(int32_t x) { return InRange(x) && Put3(0, 2, uint16_t(x)); }
    bool Run(int32_t n) { return InRange(n) && Put2(255, uint16_t(n)); }
    bool End() { return Put2(0, 0); }
    bool Coverage(int32_t c) {
        if (!Grow(1)) return false;
        words_[size_++] = uint16_t(c < 1 ? 1 : c > 254 ? 254 : c);
        return true;
    }
    // A block of height 1; returns the index of its height word, or 0.
    int32_t Block(int32_t w) {
        if (!InRange(w) || !Grow(4)) return 0;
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
    bool Grow(int32_t words) {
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
    bool Put2(uint16_t a, uint16_t b) {
        if (!Grow(2)) return false;
        uint16_t* w = words_ + size_;
        w[0] = a;
        w[1] = b;
        size_ += 2;
        return true;
    }
    bool Put3(uint16_t a, uint16_t b, uint16_t c) {
        if (!Grow(3)) return false;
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

template <bool kFloor, bool kInsert>
void WriteRows(const EdgeTable& table, ActiveEdgeList& active, StreamWriter& out) {
    Edge* const* order = table.order;
    const int32_t total = table.count;
    int32_t next = 0;
    int32_t y = RowOf<kFloor>(order[0]->yTop);
    while (next < total || active.count > 0) {
        if (!out.Row(y)) return;
        int32_t end = next;
        while (end < total && RowOf<kFloor>(order[end]->yTop) <= y) ++end;
        if (kInsert && end - next <= kInsertAtMost) {
            active.Insert(order + next, end - next);
        } else if (end > next) {
            active.Activate(order + next, end - next);
        }
        next = end;

        Edge** list = active.edges;
        const int32_t n = active.count;
        RowStep step(active);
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
                    if (!out.Column(cl - 1)) return;
                    if (!out.Coverage(CoverageOf(FixedFromInt(cl) - xl))) return;
                    if (d > kFixedOne) {
                        const int32_t w = fr - cl;
                        if (verticalLeft && e->dxdy == 0) {
                            if (verticalLeft->blockIndex != 0 && verticalLeft->blockWidth == w) {
                                if (!out.GrowBlock(verticalLeft->blockIndex)) return;
                                if (!out.Column(fr)) return;
                            } else {
                                const int32_t index = out.Block(w);
                                if (index == 0) return;
                                verticalLeft->blockIndex = index;
                                verticalLeft->blockWidth = w;
                            }
                        } else if (!out.Run(w)) {
                            return;
                        }
                        if (!out.Coverage(CoverageOf(xr - FixedFromInt(fr)))) return;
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
