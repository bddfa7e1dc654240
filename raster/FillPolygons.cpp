// Bitmap::FillPolygons: even-odd fill of closed polygons into a surface, span by span from a
// brush cache.
#include <cstring>

#include "brushes/Brush.h"
#include "foundation/Memory.h"
#include "graphics/Graphics.h"
#include "raster/ActiveEdgeList.h"
#include "raster/CrossingList.h"
#include "raster/EdgeTable.h"
#include "surfaces/Bitmap.h"

namespace kx5 {

namespace {

// The most spans of one row that the rows after it may repeat.
constexpr int32_t kRepeatSpans = 16;

struct Span {
    int32_t xs, xe;
};

// Copies one span of the brush's cache into the target, as the brush type lays its cache out.
struct SpanPainter {
    Bitmap* target;
    Brush* brush;
    Bitmap* cache;
    IntRect cacheRect;
    int32_t originX, originY;

    // A solid cache of 24-bit pixels into a 24-bit target (of 32-bit pixels into a 32-bit
    // one): the span is stored from the cache's first pixel (solid24, solid32), which every
    // pixel of a solid cache row repeats.
    const PixelPattern24* solid24;
    const PixelPattern32* solid32;

    bool Solid() const { return solid24 || solid32; }

    // The span of columns xs ... xe - 1 on row y.
    void Paint(int32_t xs, int32_t y, int32_t xe) const {
        if (Solid()) {
            if (y < 0 || y >= target->height) return;
            const int32_t from = xs > 0 ? xs : 0, to = xe < target->width ? xe : target->width;
            if (from >= to) return;
            if (solid24) {
                FillPixels24(target->Row(y) + from * 3, to - from, *solid24);
            } else {
                FillPixels32(target->Row(y) + from * 4, to - from, *solid32);
            }
            return;
        }
        if (brush->type == BrushTypeSolidColor) {
            PaintSolid(xs, y, xe);
            return;
        }
        // Only the part on the target is copied, cut in 64 bits (xe - xs need not fit in 32):
        // the pixels of the whole span's copy, without reading past the cache.
        if (y < 0 || y >= target->height || cache->width < 1) return;
        const int64_t from = xs > 0 ? xs : 0, to = xe < target->width ? xe : target->width;
        if (from >= to) return;
        if (brush->type == BrushTypeHatchFill) {
            PaintHatch(int32_t(from), y, int32_t(to));
        } else {
            PaintTiled(int32_t(from), y, int32_t(to));
        }
    }

    // The spans on rows y ... stop - 1 (all on the surface) for a solid24 or solid32 cache, as
    // Paint stores them row by row: each span is cut to the surface once and filled down the
    // rows.
    void PaintSolidRows(const Span* spans, int32_t count, int32_t y, int32_t stop) const {
        int32_t from[kRepeatSpans], length[kRepeatSpans], kept = 0;
        for (int32_t k = 0; k < count; ++k) {
            const int32_t xs = spans[k].xs > 0 ? spans[k].xs : 0;
            const int32_t xe = spans[k].xe < target->width ? spans[k].xe : target->width;
            if (xs < xe) from[kept] = xs * target->bytesPerPixel, length[kept++] = xe - xs;
        }
        if (kept == 0) return;
        // The spans of a row are disjoint, so filling them span by span stores the same bytes.
        uint8_t* row = target->Row(y);
        for (int32_t k = 0; k < kept; ++k) {
            if (solid24) {
                FillRows24(row + from[k], target->rowStep, stop - y, length[k], *solid24);
            } else {
                FillRows32(row + from[k], target->rowStep, stop - y, length[k], *solid32);
            }
        }
    }

    // A hatch cache is read at the pixel's offset from the rendering origin. The offset is
    // taken in 64 bits and brought into one period of cacheRect first, so an origin far from
    // the surface neither overflows nor changes the phase; a span runs on in the cache row,
    // and is cut where the row ends (a cache narrower than the span) to go on from the
    // mapped position of its next pixel.
    void PaintHatch(int32_t from, int32_t y, int32_t to) const {
        for (int32_t x = from; x < to;) {
            int32_t sx = Reduce(int64_t(x) - originX, cacheRect.width);
            int32_t sy = Reduce(int64_t(y) - originY, cacheRect.height);
            brush->MapToCache(&sx, &sy);
            const int32_t room = sx >= 0 && sx < cache->width ? cache->width - sx : 0;
            if (room == 0) return;
            const int32_t piece = to - x < room ? to - x : room;
            target->CopySpan(x, y, sx, sy, piece, cache);
            x += piece;
        }
    }

    // Other caches hold one period across cacheRect's width: the first piece runs to the end
    // of the cache row, the rest is copied from its start. A mapped column at or past the end
    // gives an empty first piece, and an empty cache stops the span.
    void PaintTiled(int32_t from, int32_t y, int32_t to) const {
        int32_t sx = from, sy = y;
        brush->MapToCache(&sx, &sy);
        const int32_t period = cacheRect.width < cache->width ? cacheRect.width : cache->width;
        const int32_t length = to - from;
        int32_t piece = sx < 0 ? 0 : period - sx < length ? period - sx : length;
        int32_t x = from, remaining = length;
        if (piece > 0) {
            target->CopySpan(x, y, sx, sy, piece, cache);
            x += piece;
            remaining -= piece;
        }
        while (remaining > 0 && period > 0) {
            piece = period < remaining ? period : remaining;
            target->CopySpan(x, y, 0, sy, piece, cache);
            x += piece;
            remaining -= piece;
        }
    }

    // v brought into 0 ... period - 1 by a floored modulo; v itself (as 32 bits) without a
    // period.
    static int32_t Reduce(int64_t v, int32_t period) {
        if (period < 1) return int32_t(v);
        const int64_t r = v % period;
        return int32_t(r < 0 ? r + period : r);
    }

    // Every pixel of a solid cache row has the brush's colour, so the span is cut to the
    // target first (in 64 bits: xe - xs need not fit in 32) and copied in pieces no wider than
    // the cache, each from column 0. The pixels are those of one copy of the whole span, and
    // no copy reads past the cache, however narrow it was made.
    void PaintSolid(int32_t xs, int32_t y, int32_t xe) const {
        if (y < 0 || y >= target->height || cache->width < 1) return;
        const int64_t to = xe < target->width ? xe : target->width;
        for (int64_t x = xs > 0 ? xs : 0; x < to;) {
            const int32_t piece = int32_t(to - x < cache->width ? to - x : cache->width);
            target->CopySpan(int32_t(x), y, 0, 0, piece, cache);
            x += piece;
        }
    }
};

// The walk reads each active edge's x, dxdy and yBottom, from the edge records (ActiveEdgeList,
// the reference) or from the values the list keeps (CrossingList), into which it merges the
// row's new crossings as it goes.
inline Edge& EntryAt(ActiveEdgeList& list, int32_t i) { return *list.edges[i]; }
inline Crossing& EntryAt(CrossingList& list, int32_t i) { return list.crossings[i]; }
inline void Keep(RowStep& step, Edge& e) { step.Keep(&e); }
inline void Keep(CrossingStep& step, const Crossing& c) { step.Keep(c); }
inline void ActivateForWalk(ActiveEdgeList& list, Edge* const* batch, int32_t n) {
    list.Activate(batch, n);
}
// A list that fits the first-level cache merges its batch at once: the walk's merge would cost
// it mispredicted branches, where the merge of a large list costs a pass through slower memory.
constexpr int32_t kStageFrom = 1024;
inline void ActivateForWalk(CrossingList& list, Edge* const* batch, int32_t n) {
    if (list.count >= kStageFrom) {
        list.Stage(batch, n);
    } else {
        list.Activate(batch, n);
    }
}
class EdgeReader {
  public:
    explicit EdgeReader(ActiveEdgeList& list) : list_(list) {}
    int32_t Count() const { return list_.count; }
    Edge& Next() { return *list_.edges[i_++]; }

  private:
    ActiveEdgeList& list_;
    int32_t i_ = 0;
};
template <class List>
struct WalkOf;
template <>
struct WalkOf<ActiveEdgeList> {
    using Step = RowStep;
    using Reader = EdgeReader;
};
template <>
struct WalkOf<CrossingList> {
    using Step = CrossingStep;
    using Reader = CrossingReader;
};

template <bool kFloor>
inline int32_t Column(Fixed x) {
    return kFloor ? FixedFloor(x) : FixedRound(x);
}

// Brings the walk to row 0 in one step when the first edge starts above it: rows above the
// surface paint nothing, and walking them would take time bounded by the shape, not by the
// surface. An edge is activated on row ceil(yTop) and stepped once on every row after, so on
// row 0 its x is x + k * dxdy with k = -ceil(yTop): the same wrapping 64-bit sum as k single
// steps, bit for bit. Edges that end by row 0 are dropped, as row 0's walk would drop them. A
// row's spans depend only on the set of its crossings, which the walk keeps sorted, so
// activating the others at once, sorted, gives row 0 and every later row the walk's pixels
// whatever order its re-sorts left among equal keys. Returns the number of edges consumed.
template <class List>
int32_t SkipRowsAboveSurface(const EdgeTable& table, List& active) {
    Edge** order = table.order;
    int32_t end = 0, kept = 0;
    while (end < table.count && order[end]->yTop <= 0) {
        Edge* e = order[end++];
        if (e->yBottom <= 0) continue;
        const int64_t k = -int64_t(FixedCeil(e->yTop));
        e->x = Fixed(uint64_t(e->x) + uint64_t(e->dxdy) * uint64_t(k));
        order[kept++] = e;  // the consumed part of the order is free to hold the batch
    }
    if (kept > 0) active.Activate(order, kept);
    return end;
}

// The first row r with r >= v, as 64 bits.
inline int64_t FirstRowAtOrBelow(Fixed v) { return (v >> 32) + ((v & 0xFFFFFFFF) != 0); }

// Rows from the first edge's top (or from row 0, when that is lower) until both lists are
// empty, or until the rows pass the bottom of the surface, where nothing more could be painted.
template <bool kFloor, bool kRepeatRows, class List>
void ScanRows(const EdgeTable& table, List& active, const SpanPainter& painter, int32_t rowLimit) {
    Edge* const* order = table.order;
    const int32_t total = table.count;
    int32_t next = 0;
    int32_t y = FixedFloor(order[0]->yTop);
    if (y < 0) {
        next = SkipRowsAboveSurface(table, active);
        y = 0;
    }
    while ((next < total || active.count > 0) && y < rowLimit) {
        const Fixed rowY = FixedFromInt(y);
        int32_t end = next;
        while (end < total && order[end]->yTop <= rowY) ++end;
        if (end > next) ActivateForWalk(active, order + next, end - next);
        next = end;

        typename WalkOf<List>::Reader read(active);
        const int32_t n = read.Count();
        typename WalkOf<List>::Step step(active);
        bool pending = false;
        Fixed xl = 0;
        int32_t xs = 0;
        bool vertical = true;  // every kept edge has dxdy 0
        int32_t spanCount = 0;
        Span spans[kRepeatSpans];
        for (int32_t i = 0; i < n; ++i) {
            auto& e = read.Next();
            if (e.yBottom <= rowY) continue;
            if (!pending) {
                xl = e.x;
                xs = Column<kFloor>(xl);
                pending = true;
            } else {
                int32_t xe = Column<kFloor>(e.x);
                if (xe == xs && e.x - xl >= kFixedHalf) xe = xs + 1;
                if (xe > xs) {
                    painter.Paint(xs, y, xe);
                    if (spanCount < kRepeatSpans) spans[spanCount] = Span{xs, xe};
                    ++spanCount;
                }
                pending = false;
            }
            vertical &= e.dxdy == 0;
            Keep(step, e);
        }
        ++y;
        step.Finish();

        // While every edge is vertical, the rows up to the next edge's top or the first end of
        // one of them cross the same x values, so they have this row's spans: those rows are
        // painted without walking the list (the walk would leave every x as it is).
        if (!kRepeatRows || !vertical || active.count == 0 || spanCount > kRepeatSpans) continue;
        int64_t stop = rowLimit;
        if (next < total && FirstRowAtOrBelow(order[next]->yTop) < stop) {
            stop = FirstRowAtOrBelow(order[next]->yTop);
        }
        for (int32_t i = 0; i < active.count; ++i) {
            const int64_t last = FirstRowAtOrBelow(EntryAt(active, i).yBottom);
            if (last < stop) stop = last;
        }
        if (painter.Solid()) {
            painter.PaintSolidRows(spans, spanCount, y, int32_t(stop));
            y = int32_t(stop);
        }
        for (; y < stop; ++y) {
            for (int32_t k = 0; k < spanCount; ++k) painter.Paint(spans[k].xs, y, spans[k].xe);
        }
    }
}

// The fast walk keeps the crossings as values and repeats the rows of vertical edges; the
// row-by-row walk, its reference, keeps them through pointers and walks every row.
template <class List, bool kRepeatRows>
GpStatus ScanWith(const EdgeTable& table, const SpanPainter& painter, int32_t rowLimit,
                  bool floor) {
    List active;
    const GpStatus status = active.Init(table.count);
    if (status != Ok) return status;
    if (floor) {
        ScanRows<true, kRepeatRows>(table, active, painter, rowLimit);
    } else {
        ScanRows<false, kRepeatRows>(table, active, painter, rowLimit);
    }
    return Ok;
}

GpStatus FillPolygonsOn(Bitmap* target, Brush* brush, const FixedPoint* points,
                        const int32_t* counts, int32_t polygonCount, const IntRect* area,
                        const int32_t* origin, int32_t roundingMode, bool fast) {
    if (!brush || !area) return InvalidParameter;
    const int32_t width = target->width, height = target->height;

    Graphics graphics(target);
    // A solid cache is one row of one colour that spans copy from in pieces (PaintSolid), and
    // a hatch cache repeats its period across its width (PaintHatch), so any width paints the
    // same pixels: both are made for the part of the area on the surface, never wider than the
    // surface however large the shape. The edges are taken in 64 bits, since the bounds of a
    // shape wider than 2^31 pixels have wrapped. An area wholly off the surface gets a
    // one-pixel cache.
    IntRect prepared = *area;
    if (brush->type == BrushTypeSolidColor || brush->type == BrushTypeHatchFill) {
        const int64_t left = area->x > 0 ? area->x : 0, top = area->y > 0 ? area->y : 0;
        const int64_t right = int64_t(area->x) + area->width;
        const int64_t bottom = int64_t(area->y) + area->height;
        const int64_t w = (right < width ? right : width) - left;
        const int64_t h = (bottom < height ? bottom : height) - top;
        prepared = w > 0 && h > 0 ? IntRect{int32_t(left), int32_t(top), int32_t(w), int32_t(h)}
                                  : IntRect{0, 0, 1, 1};
    }
    IntRect cacheRect{0, 0, 0, 0};
    Bitmap* cache = nullptr;
    GpStatus status = brush->Prepare(&graphics, &prepared, &cacheRect, &cache);
    if (status != Ok) return status;

    EdgeTable table;
    status = BuildEdgeTable(points, counts, polygonCount, &table);
    if (status == Ok && table.count > 0) {
        const int32_t originX = origin ? origin[0] : 0, originY = origin ? origin[1] : 0;
        const bool solid = fast && brush->type == BrushTypeSolidColor && target->bits &&
                           !target->filtersWrites && cache->bits && cache->width >= 1 &&
                           cache->height >= 1 && cache->bitsPerPixel == target->bitsPerPixel;
        const bool solid24 = solid && target->bitsPerPixel == 24;
        const bool solid32 = solid && target->bitsPerPixel == 32;
        const uint8_t black[4] = {0, 0, 0, 0};
        const PixelPattern24 pattern24(solid24 ? cache->Row(0) : black);
        const PixelPattern32 pattern32(solid32 ? cache->Row(0) : black);
        const SpanPainter painter{target, brush, cache, cacheRect, originX, originY,
                                  solid24 ? &pattern24 : nullptr, solid32 ? &pattern32 : nullptr};
        const bool floor = roundingMode == 2 || roundingMode == 4;
        status = fast ? ScanWith<CrossingList, true>(table, painter, height, floor)
                      : ScanWith<ActiveEdgeList, false>(table, painter, height, floor);
    }
    FreeEdgeTable(&table);
    brush->Release(cache);
    return status;
}

}  // namespace

GpStatus Bitmap::FillPolygons(Brush* brush, const FixedPoint* points, const int32_t* counts,
                              int32_t polygonCount, const IntRect* area, const int32_t* origin,
                              int32_t roundingMode) {
    return FillPolygonsOn(this, brush, points, counts, polygonCount, area, origin, roundingMode,
                          true);
}

GpStatus Bitmap::FillPolygonsRowByRow(Brush* brush, const FixedPoint* points, const int32_t* counts,
                                      int32_t polygonCount, const IntRect* area,
                                      const int32_t* origin, int32_t roundingMode) {
    return FillPolygonsOn(this, brush, points, counts, polygonCount, area, origin, roundingMode,
                          false);
}

}  // namespace kx5
