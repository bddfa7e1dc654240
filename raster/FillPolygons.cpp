// Bitmap::FillPolygons: even-odd fill of closed polygons into a surface, span by span from a
// brush cache.
#include "brushes/Brush.h"
#include "foundation/Memory.h"
#include "graphics/Graphics.h"
#include "raster/ActiveEdgeList.h"
#include "raster/EdgeTable.h"
#include "surfaces/Bitmap.h"

namespace kx5 {

namespace {

// Copies one span of the brush's cache into the target, as the brush type lays its cache out.
struct SpanPainter {
    Bitmap* target;
    Brush* brush;
    Bitmap* cache;
    IntRect cacheRect;
    int32_t originX, originY;

    void Paint(int32_t xs, int32_t y, int32_t length) const {
        if (brush->type == BrushTypeSolidColor) {
            target->CopySpan(xs, y, 0, 0, length, cache);
            return;
        }
        if (brush->type == BrushTypeHatchFill) {
            int32_t sx = xs - originX, sy = y - originY;
            brush->MapToCache(&sx, &sy);
            target->CopySpan(xs, y, sx, sy, length, cache);
            return;
        }
        // Other caches hold one period across cacheRect's width: the first piece runs to the
        // end of the cache row, the rest is copied from its start. A mapped column at or past
        // the end gives an empty first piece, and an empty cache stops the span.
        int32_t sx = xs, sy = y;
        brush->MapToCache(&sx, &sy);
        const int32_t period = cacheRect.width;
        int32_t piece = period - sx < length ? period - sx : length;
        int32_t x = xs, remaining = length;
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
};

template <bool kFloor>
inline int32_t Column(Fixed x) {
    return kFloor ? FixedFloor(x) : FixedRound(x);
}

// Rows from the first edge's top until both lists are empty, or until the rows pass the
// bottom of the surface, where nothing more could be painted.
template <bool kFloor>
void ScanRows(const EdgeTable& table, ActiveEdgeList& active, const SpanPainter& painter,
              int32_t rowLimit) {
    Edge* const* order = table.order;
    const int32_t total = table.count;
    int32_t next = 0;
    int32_t y = FixedFloor(order[0]->yTop);
    while ((next < total || active.count > 0) && y < rowLimit) {
        const Fixed rowY = FixedFromInt(y);
        int32_t end = next;
        while (end < total && order[end]->yTop <= rowY) ++end;
        if (end > next) active.Activate(order + next, end - next);
        next = end;

        Edge** list = active.edges;
        const int32_t n = active.count;
        int32_t kept = 0;
        bool pending = false, resort = false;
        Fixed xl = 0, lastX = 0;
        int32_t xs = 0;
        for (int32_t i = 0; i < n; ++i) {
            Edge* e = list[i];
            if (e->yBottom <= rowY) continue;
            if (!pending) {
                xl = e->x;
                xs = Column<kFloor>(xl);
                pending = true;
            } else {
                int32_t xe = Column<kFloor>(e->x);
                if (xe == xs && e->x - xl >= kFixedHalf) xe = xs + 1;
                if (xe > xs) painter.Paint(xs, y, xe - xs);
                pending = false;
            }
            e->x += e->dxdy;
            if (e->x < lastX) {
                resort = true;
            } else {
                lastX = e->x;
            }
            list[kept++] = e;
        }
        active.count = kept;
        ++y;
        if (resort) active.Resort();
    }
}

}  // namespace

GpStatus Bitmap::FillPolygons(Brush* brush, const FixedPoint* points, const int32_t* counts,
                              int32_t polygonCount, const IntRect* area, const int32_t* origin,
                              int32_t roundingMode) {
    if (!brush || !area) return InvalidParameter;

    Graphics* graphics = nullptr;
    GpStatus status = Graphics::CreateOnBitmap(this, &graphics);
    if (status != Ok) return status;
    if (!graphics) return OutOfMemory;
    IntRect cacheRect{0, 0, 0, 0};
    Bitmap* cache = nullptr;
    status = brush->Prepare(graphics, area, &cacheRect, &cache);
    Delete(graphics);
    if (status != Ok) return status;

    EdgeTable table;
    status = BuildEdgeTable(points, counts, polygonCount, &table);
    if (status == Ok && table.count > 0) {
        ActiveEdgeList active;
        status = active.Init(table.count);
        if (status == Ok) {
            const SpanPainter painter{
                this, brush, cache, cacheRect, origin ? origin[0] : 0, origin ? origin[1] : 0};
            if (roundingMode == 2 || roundingMode == 4) {
                ScanRows<true>(table, active, painter, height);
            } else {
                ScanRows<false>(table, active, painter, height);
            }
        }
    }
    FreeEdgeTable(&table);
    brush->Release(cache);
    return status;
}

}  // namespace kx5
