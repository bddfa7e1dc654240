// StrokeReach: the pen's reach in multiples of its half width, and the bounds it widens.
#include "raster/StrokeReach.h"

#include "geometry/Matrix.h"
#include "geometry/Path.h"
#include "raster/Pen.h"

namespace kx5 {

namespace {

constexpr Fixed kMaxReach = Fixed(1) << 62;  // 2^30 in Fixed

// How far a cap reaches from its end point, in half widths (rounded up): the square's corner
// at sqrt 2, the square and diamond anchors' at 2, the round anchor's box at 2 plus a pixel
// (within 3 for pens of 2 and more), the arrow's base corners at 4.
int64_t CapReach(int32_t cap) {
    switch (cap) {
        case LineCapSquare:
            return 2;
        case LineCapSquareAnchor:
        case LineCapDiamondAnchor:
            return 2;
        case LineCapRoundAnchor:
            return 3;
        case LineCapArrowAnchor:
            return 4;
        default:
            return 1;  // flat, round, triangle; any other value draws nothing
    }
}

Fixed SaturatingAdd(Fixed a, Fixed b) {
    const Fixed sum = Fixed(uint64_t(a) + uint64_t(b));
    if (b > 0 && sum < a) return INT64_MAX;
    if (b < 0 && sum > a) return INT64_MIN;
    return sum;
}

// |m| * reach for a matrix element, saturated.
Fixed Scaled(Fixed element, Fixed reach) {
    const Fixed m = element < 0 ? (element == INT64_MIN ? INT64_MAX : -element) : element;
    // Both below 2^62: the product of the 16.16 forms fits while m's whole part is below 2^30.
    if (FixedFloor(m) >= (1 << 30) / (FixedFloor(reach) + 1)) return kMaxReach;
    return FixedMul(m, reach);
}

}  // namespace

Fixed StrokeReach(const Pen& pen) {
    const Fixed width = FixedFloor(pen.width) < 2 ? FixedFromInt(2) : pen.width;
    int64_t halves = CapReach(pen.startCap);
    const int64_t end = CapReach(pen.endCap);
    if (end > halves) halves = end;
    if (pen.lineJoin != LineJoinBevel && pen.lineJoin != LineJoinRound) {
        // A miter's tip lies within miterLimit half widths of the join along its axis, and the
        // corners of a cut one within one more half width across it (a cut that falls behind
        // the join on a segment shorter than that distance is beyond any reach of the pen's).
        const int32_t limit = FixedCeil(pen.miterLimit);
        const int64_t miter = (limit > 1 ? limit : 1) + int64_t(1);
        if (miter > halves) halves = miter;
    }
    const Fixed half = (width + 1) >> 1;  // rounded up
    if (FixedFloor(half) >= (1 << 30) / halves) return kMaxReach;
    return FixedMulInt(half, halves) + kFixedOne;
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
        const Fixed r = StrokeReach(*pen);
        const Fixed rx = SaturatingAdd(Scaled(matrix.m11, r), Scaled(matrix.m21, r));
        const Fixed ry = SaturatingAdd(Scaled(matrix.m12, r), Scaled(matrix.m22, r));
        minX = SaturatingAdd(minX, -rx), maxX = SaturatingAdd(maxX, rx);
        minY = SaturatingAdd(minY, -ry), maxY = SaturatingAdd(maxY, ry);
    }
    return FixedRect{minX, minY, Fixed(uint64_t(maxX) - uint64_t(minX)),
                     Fixed(uint64_t(maxY) - uint64_t(minY))};
}

}  // namespace kx5
