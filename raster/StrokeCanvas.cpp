// StrokeCanvas: the stroke's pieces, stored directly where the fill pipeline would store one
// prepared pixel, and sent through the pipeline otherwise.
#include "raster/StrokeCanvas.h"

#include "brushes/Brush.h"
#include "geometry/Curves.h"
#include "geometry/Flatten.h"
#include "geometry/Path.h"
#include "graphics/FillPath.h"
#include "graphics/Graphics.h"

namespace kx5 {

namespace {

struct SmallEdge {
    Fixed x;         // x on the edge's first row (that of its upper end point), then stepped
    Fixed dxdy;      // change of x per row
    int64_t first;   // first row it crosses: the row at or below its top
    int64_t end;     // the row after its last: the row at or below its bottom
};

// The first row r with r >= v.
inline int64_t RowAtOrBelow(Fixed v) { return (v >> 32) + ((v & 0xFFFFFFFF) != 0); }

constexpr Fixed kRowRange = Fixed(1) << 62;  // 2^30 rows either way

}  // namespace

// The scan of FillPolygons: an edge crosses rows first ... end - 1, at x + k * dxdy on the
// k-th (the wrapping sum of its single steps); a row's spans join its crossings, sorted, in
// pairs. The order of equal crossings, which the active list keeps, does not change a span.
bool PaintPolygon24(Bitmap* target, const FixedPoint* points, int32_t count, bool floor,
                    const PixelPattern24& pattern) {
    if (count > kDirectPolygonPoints) return false;
    if (count < 3) return true;
    SmallEdge edges[kDirectPolygonPoints];
    int32_t n = 0;
    int64_t top = INT64_MAX, bottom = INT64_MIN;
    for (int32_t j = 0; j < count; ++j) {
        const FixedPoint& prev = points[j == 0 ? count - 1 : j - 1];
        const FixedPoint& cur = points[j];
        const Fixed dy = prev.y - cur.y;
        if ((dy >> 16) == 0) continue;
        const bool prevOnTop = prev.y < cur.y;
        const Fixed yTop = prevOnTop ? prev.y : cur.y, yBottom = prevOnTop ? cur.y : prev.y;
        if (yTop < -kRowRange || yBottom > kRowRange) return false;
        SmallEdge& e = edges[n++];
        e.x = prevOnTop ? prev.x : cur.x;
        e.dxdy = FixedDiv(prev.x - cur.x, dy);
        e.first = RowAtOrBelow(yTop);
        e.end = RowAtOrBelow(yBottom);
        top = e.first < top ? e.first : top;
        bottom = e.end > bottom ? e.end : bottom;
    }
    if (top < 0) top = 0;
    if (bottom > target->height) bottom = target->height;

    // Edges by first row; each joins the active ones on the first row walked that it crosses,
    // stepped to that row, and leaves at its end.
    SmallEdge* pending[kDirectPolygonPoints];
    for (int32_t i = 0; i < n; ++i) {
        SmallEdge* e = &edges[i];
        int32_t k = i;
        for (; k > 0 && pending[k - 1]->first > e->first; --k) pending[k] = pending[k - 1];
        pending[k] = e;
    }
    SmallEdge* active[kDirectPolygonPoints];
    int32_t activeCount = 0, next = 0;
    const int32_t width = target->width;
    Fixed crossings[kDirectPolygonPoints];
    for (int64_t y = top; y < bottom && (next < n || activeCount > 0); ++y) {
        for (; next < n && pending[next]->first <= y; ++next) {
            SmallEdge* e = pending[next];
            e->x = Fixed(uint64_t(e->x) + uint64_t(e->dxdy) * uint64_t(y - e->first));
            active[activeCount++] = e;
        }
        int32_t c = 0;
        for (int32_t i = 0; i < activeCount;) {
            SmallEdge* e = active[i];
            if (e->end <= y) {
                active[i] = active[--activeCount];
                continue;
            }
            const Fixed x = e->x;
            e->x = Fixed(uint64_t(x) + uint64_t(e->dxdy));
            int32_t k = c++;
            for (; k > 0 && crossings[k - 1] > x; --k) crossings[k] = crossings[k - 1];
            crossings[k] = x;
            ++i;
        }
        uint8_t* row = nullptr;
        for (int32_t k = 0; k + 1 < c; k += 2) {
            const Fixed xl = crossings[k], xr = crossings[k + 1];
            const int32_t xs = floor ? FixedFloor(xl) : FixedRound(xl);
            int32_t xe = floor ? FixedFloor(xr) : FixedRound(xr);
            if (xe == xs && xr - xl >= kFixedHalf) xe = xs + 1;
            const int32_t from = xs > 0 ? xs : 0, to = xe < width ? xe : width;
            if (from >= to) continue;
            if (!row) row = target->Row(int32_t(y));
            FillPixels24(row + from * 3, to - from, pattern);
        }
    }
    return true;
}

StrokeCanvas::StrokeCanvas(Graphics* graphics, Brush* brush, bool direct) : graphics(graphics) {
    Bitmap* target = graphics->target;
    if (!direct || !brush || brush->type != BrushTypeSolidColor || !target ||
        target->bitsPerPixel != 24 || !target->bits || target->filtersWrites) {
        return;
    }
    // The cache as a fill of the pipeline prepares it: for a fresh context on the target. A
    // solid cache holds one colour whatever its width, so one pixel's worth tells it.
    Graphics fresh(target);
    const IntRect area = {0, 0, 1, 1};
    IntRect cacheRect;
    Bitmap* cache = nullptr;
    if (brush->Prepare(&fresh, &area, &cacheRect, &cache) != Ok) return;
    if (cache->bitsPerPixel == 24 && cache->bits && cache->width >= 1 && cache->height >= 1) {
        pattern_ = PixelPattern24(cache->Row(0));
        brush_ = brush;
        floor_ = graphics->roundingMode == 2 || graphics->roundingMode == 4;
    }
    brush->Release(cache);
}

// What FillDevicePolygons does for the stroke's pieces: the clip and the surface were checked
// and the clip copy made when the stroke began, and the direct fill reports nothing.
bool StrokeCanvas::PaintDevice(const FixedPoint* points, int32_t count, const IntRect& area) {
    IntRect visible;
    if (!IntersectRect(&visible, graphics->updateRect, area)) return true;
    if (!PaintPolygon24(graphics->target, points, count, floor_, pattern_)) return false;
    if (graphics->hdc) graphics->FlushRect(area.x, area.y, area.width, area.height);
    return true;
}

void StrokeCanvas::Mark(const IntRect& device) {
    // A size beyond int32 (wrapped negative) counts as the whole plane.
    const bool whole = device.width < 0 || device.height < 0;
    const int64_t left = whole ? INT32_MIN : device.x, top = whole ? INT32_MIN : device.y;
    const int64_t right = whole ? INT32_MAX : left + device.width;
    const int64_t bottom = whole ? INT32_MAX : top + device.height;
    if (left < left_) left_ = left;
    if (top < top_) top_ = top;
    if (right > right_) right_ = right;
    if (bottom > bottom_) bottom_ = bottom;
}

bool StrokeCanvas::Painted(const IntRect& surface, IntRect* out) const {
    const int64_t left = left_ > surface.x ? left_ : surface.x;
    const int64_t top = top_ > surface.y ? top_ : surface.y;
    const int64_t sr = int64_t(surface.x) + surface.width, sb = int64_t(surface.y) + surface.height;
    const int64_t right = right_ < sr ? right_ : sr, bottom = bottom_ < sb ? bottom_ : sb;
    if (left >= right || top >= bottom) return false;
    *out = {int32_t(left), int32_t(top), int32_t(right - left), int32_t(bottom - top)};
    return true;
}

void StrokeCanvas::MarkWorld(const IntRect& bounds) {
    const Matrix& world = graphics->worldTransform;
    Mark(world.IsIdentity() ? bounds : TransformBounds(bounds, world));
}

GpStatus StrokeCanvas::FillPolygon(Brush* brush, const FixedPoint* points, int32_t count) {
    if (count <= 0) return InvalidParameter;
    const IntRect bounds = PointBounds(points, uint32_t(count));
    const Matrix& world = graphics->worldTransform;
    const bool identity = world.IsIdentity();
    const IntRect device = identity ? bounds : TransformBounds(bounds, world);
    Mark(device);
    if (brush && brush == brush_ && count <= kDirectPolygonPoints) {
        if (identity) {
            if (PaintDevice(points, count, device)) return Ok;
        } else {
            FixedPoint moved[kDirectPolygonPoints];
            for (int32_t i = 0; i < count; ++i) moved[i] = points[i];
            world.TransformPoints(moved, count);
            if (PaintDevice(moved, count, device)) return Ok;
        }
    }
    return FillPolygonsOnGraphics(graphics, brush, points, &count, 1, bounds);
}

GpStatus StrokeCanvas::FillDisc(Brush* brush, const FixedPoint& centre, Fixed half) {
    Path path(FillModeAlternate);
    GpStatus status = AddEllipse(path, centre.x - half, centre.y - half, half + half, half + half);
    if (status != Ok) return status;
    MarkWorld(path.bounds);
    if (!brush || brush != brush_) return FillPathOnGraphics(graphics, brush, &path);

    // FillPathFlattened's copy, flattened in place: the path is this call's own.
    const Matrix& world = graphics->worldTransform;
    status = FlattenPath(path, world.IsIdentity() ? nullptr : &world, kFixedQuarter);
    if (status != Ok) return status;
    // One closed figure, and the empty one a close leaves after it.
    const uint32_t figures = path.figures.Count();
    if (figures >= 1 && (figures == 1 || (figures == 2 && path.figures[1] == 0)) &&
        PaintDevice(path.points.Data(), int32_t(path.figures[0]), path.bounds)) {
        return Ok;
    }
    // Not one the canvas paints: the pipeline's way, from the path as it was made.
    Path again(FillModeAlternate);
    status = AddEllipse(again, centre.x - half, centre.y - half, half + half, half + half);
    if (status != Ok) return status;
    return FillPathOnGraphics(graphics, brush, &again);
}

GpStatus StrokeCanvas::FillPath(Brush* brush, const Path& path) {
    MarkWorld(path.bounds);
    return FillPathOnGraphics(graphics, brush, &path);
}

}  // namespace kx5
