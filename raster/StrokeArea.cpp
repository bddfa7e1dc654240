// The stroke's area: the pen's reach, piece kind by piece kind, the transform of the widened
// bounds, and the read-back bounds the same reach widens.
#include "raster/StrokeArea.h"

#include "geometry/Curves.h"
#include "geometry/Flatten.h"
#include "geometry/Matrix.h"
#include "geometry/Path.h"
#include "raster/Pen.h"

namespace kx5 {

namespace {

// Beyond these the products of the reach and of the transform could leave Fixed's range.
constexpr Fixed kWidestPen = Fixed(1) << 48;         // 65536 pixels
constexpr Fixed kLargestFactor = Fixed(1) << 40;     // miter limits and compound entries: 256
constexpr int64_t kTransformedEdge = int64_t(1) << 20;
constexpr int64_t kUntransformedEdge = int64_t(1) << 30;
constexpr Fixed kLargestOffset = Fixed(1) << 60;     // 2^28 pixels of translation

bool Within(Fixed v, Fixed limit) { return v <= limit && v >= -limit; }

}  // namespace

bool PathHasCorners(const Path& path) {
    const uint32_t total =
        path.points.Count() < path.types.Count() ? path.points.Count() : path.types.Count();
    const uint8_t* types = path.types.Data();
    for (uint32_t i = 0; i < total; ++i) {
        if ((types[i] & kPointKindMask) == kPointBezier) return true;
    }
    uint32_t start = 0;
    for (uint32_t f = 0; f < path.FigureCount(); ++f) {
        const uint32_t n = path.figures[f];
        if (n == 0) continue;
        if (n >= 3 || start + n > total || (types[start + n - 1] & kPointCloseFlag) != 0) {
            return true;
        }
        start += n;
    }
    return false;
}

namespace {

// Where some piece has no bound: PenReach has no answer, read-back the whole range.
bool Unbounded(bool withinLimit, Fixed* reach) {
    if (!withinLimit) return false;
    *reach = INT64_MAX;
    return true;
}

// PenReach, and with withinLimit its read-back answer: the corners PenReach cannot bound count
// as miters within the limit.
bool Reach(const Pen& pen, bool corners, bool withinLimit, Fixed* reach) {
    // Pens narrower than 2 draw one-pixel lines, joins of their own width and anchor caps as
    // 2 wide; no piece is wider than this.
    const bool wide = FixedFloor(pen.width) >= 2;
    Fixed width = wide ? pen.width : FixedFromInt(2);
    if (width > kWidestPen) return Unbounded(withinLimit, reach);

    bool mitred = corners && pen.compoundCount == 0 && pen.width > kFixedOne &&
                  pen.lineJoin != LineJoinRound && pen.lineJoin != LineJoinBevel;
    const bool stripes = wide && pen.compoundCount >= 2;
    if (stripes) {
        // Every stripe lies between offsets width * (c - 1/2) of its entries c. Dash pieces
        // mitre their stripes towards their own end point, corners towards the next segment,
        // except with the Bevel join; the stripes' ends move to where their lines meet.
        if (pen.lineJoin != LineJoinBevel && (corners || pen.dashCount != 0)) {
            if (!withinLimit) return false;
            mitred = true;
        }
        Fixed spread = kFixedHalf;
        for (int32_t i = 0; i < pen.compoundCount; ++i) {
            const Fixed c = pen.compoundArray[i];
            if (!Within(c, kLargestFactor)) return Unbounded(withinLimit, reach);
            const Fixed off = FixedAbs(c - kFixedHalf);
            if (off > spread) spread = off;
        }
        width = FixedMul(width, spread + spread);
        if (width > kWidestPen) return Unbounded(withinLimit, reach);
    }

    // Caps and anchors: the arrow reaches 2 widths from its end point, the round anchor a
    // width and a pixel; a dash may end half a width past its segment and take its cap along.
    Fixed r = FixedMulInt(width, 3);
    if (mitred) {
        // The Miter join cuts a miter beyond the limit across its axis, which for a sharp
        // enough turn falls far behind the corner; the others bevel it there, so a miter
        // reaches at most half its limit.
        if (pen.lineJoin == LineJoinMiter && !withinLimit) return false;
        if (!Within(pen.miterLimit, kLargestFactor)) return Unbounded(withinLimit, reach);
        const Fixed miter = HalfFixed(FixedMul(width, pen.miterLimit)) + width;
        if (miter > r) r = miter;
    }
    // A piece's bounds pass its far points by one unit; the rest is room for the rounding of
    // lengths and directions.
    *reach = r + FixedFromInt(4);
    return true;
}

Fixed SaturatingAdd(Fixed a, Fixed b) {
    const Fixed sum = Fixed(uint64_t(a) + uint64_t(b));
    if (b > 0 && sum < a) return INT64_MAX;
    if (b < 0 && sum > a) return INT64_MIN;
    return sum;
}

// |element| * reach, saturated.
Fixed Scaled(Fixed element, Fixed reach) {
    const Fixed m = element < 0 ? (element == INT64_MIN ? INT64_MAX : -element) : element;
    // Below 2^30 whole the product of the 16.16 forms fits.
    const int64_t wholeM = FixedFloor(m) + int64_t(1), wholeR = FixedFloor(reach) + int64_t(1);
    if (wholeM * wholeR > (int64_t(1) << 30)) return INT64_MAX;
    return FixedMul(m, reach);
}

// hi - lo for hi >= lo, saturated.
Fixed Span(Fixed lo, Fixed hi) {
    const uint64_t span = uint64_t(hi) - uint64_t(lo);
    return span > uint64_t(INT64_MAX) ? INT64_MAX : Fixed(span);
}

}  // namespace

bool PenReach(const Pen& pen, bool corners, Fixed* reach) {
    return Reach(pen, corners, false, reach);
}

Fixed PenReachWithinMiterLimit(const Pen& pen, bool corners) {
    Fixed reach = INT64_MAX;
    Reach(pen, corners, true, &reach);
    return reach;
}

bool StrokeArea(const IntRect& bounds, Fixed reach, const Matrix& world, IntRect* area) {
    if (bounds.width < 0 || bounds.height < 0 || reach < 0) return false;
    const int64_t r = FixedCeil(reach);
    const int64_t left = int64_t(bounds.x) - r, top = int64_t(bounds.y) - r;
    const int64_t right = int64_t(bounds.x) + bounds.width + r;
    const int64_t bottom = int64_t(bounds.y) + bounds.height + r;
    const bool identity = world.IsIdentity();
    const int64_t edge = identity ? kUntransformedEdge : kTransformedEdge;
    if (left < -edge || top < -edge || right > edge || bottom > edge) return false;
    if (!identity && !(Within(world.m11, kLargestFactor) && Within(world.m12, kLargestFactor) &&
                       Within(world.m21, kLargestFactor) && Within(world.m22, kLargestFactor) &&
                       Within(world.dx, kLargestOffset) && Within(world.dy, kLargestOffset))) {
        return false;
    }
    const IntRect widened = {int32_t(left), int32_t(top), int32_t(right - left),
                             int32_t(bottom - top)};
    const IntRect device = identity ? widened : TransformBounds(widened, world);
    *area = {device.x - 1, device.y - 1, device.width + 2, device.height + 2};
    return true;
}

FixedRect StrokeBounds(const Path& path, const Matrix& matrix, const Pen* pen) {
    const uint32_t n = path.PointCount();
    if (n == 0) return FixedRect{0, 0, 0, 0};
    Fixed minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
    for (uint32_t i = 0; i < n; ++i) {
        FixedPoint p = path.points[i];
        matrix.TransformPoints(&p, 1);
        if (p.x < minX) minX = p.x;
        if (p.x > maxX) maxX = p.x;
        if (p.y < minY) minY = p.y;
        if (p.y > maxY) maxY = p.y;
    }
    if (pen) {
        // A disc of radius r maps into a box of r * (|m11| + |m21|) by r * (|m12| + |m22|).
        const Fixed r = PenReachWithinMiterLimit(*pen, PathHasCorners(path));
        const Fixed rx = SaturatingAdd(Scaled(matrix.m11, r), Scaled(matrix.m21, r));
        const Fixed ry = SaturatingAdd(Scaled(matrix.m12, r), Scaled(matrix.m22, r));
        minX = SaturatingAdd(minX, -rx), maxX = SaturatingAdd(maxX, rx);
        minY = SaturatingAdd(minY, -ry), maxY = SaturatingAdd(maxY, ry);
    }
    return FixedRect{minX, minY, Span(minX, maxX), Span(minY, maxY)};
}

}  // namespace kx5
