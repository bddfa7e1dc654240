#include "geometry/Curves.h"

#include "geometry/Matrix.h"

namespace kx5 {

namespace {

constexpr Fixed kDegrees90 = Fixed(90) << 32;
constexpr Fixed kDegrees180 = Fixed(180) << 32;

// Degrees to radians in 16.16, as the matrix rotation converts them; 205887 is pi * 65536
// rounded down, 11796480 is 180 * 65536.
Fixed Radians(Fixed degrees) {
    return FixedShl(int64_t(uint64_t(degrees >> 16) * 205887) / 11796480, 16);
}

// The parameter angle of the ellipse point that lies on the ray at angle a from the centre:
// atan2(ratio * sin a, cos a), worked out within (-180, 180) and moved back by whole half
// turns. An angle whose whole part is a multiple of 90 needs no correction.
Fixed CorrectAngle(Fixed a, Fixed ratio) {
    if (FixedFloor(a) % 90 == 0) return a;
    Fixed base = 0;
    if (FixedFloor(a) >= 180) {
        // Whole half turns off until the whole part is below 180.
        const uint64_t turns = uint64_t(FixedFloor(a) - 180) / 180 + 1;
        a = Fixed(uint64_t(a) - turns * uint64_t(kDegrees180));
        base = Fixed(turns * uint64_t(kDegrees180));
    } else if (a <= -kDegrees180) {
        // Whole half turns on until the angle is above -180.
        const uint64_t turns = (uint64_t(-kDegrees180) - uint64_t(a)) / uint64_t(kDegrees180) + 1;
        a = Fixed(uint64_t(a) + turns * uint64_t(kDegrees180));
        base = Fixed(0 - turns * uint64_t(kDegrees180));
    }
    const Fixed r = Radians(a);
    const Fixed phi = FixedAtan2(FixedMul(ratio, FixedSin(r)), FixedCos(r));
    const int64_t degrees16 = int64_t(uint64_t(phi) * 180) / 205887;
    return base + FixedShl(degrees16, 16);
}

struct Arc {
    Fixed rx, ry, cx, cy;
    Fixed start;  // corrected
    Fixed total;  // corrected end - corrected start
    uint64_t segments;
};

Arc PlanArc(Fixed x, Fixed y, Fixed width, Fixed height, Fixed startAngle, Fixed sweepAngle) {
    Arc arc;
    arc.rx = HalfFixed(width);
    arc.ry = HalfFixed(height);
    arc.cx = x + arc.rx;
    arc.cy = y + arc.ry;
    Fixed start = startAngle, end = startAngle + sweepAngle;
    // With a height below 2^-16 the ratio has no divisor and a flat ellipse has no angles to
    // correct: the angles are used as they are.
    if (arc.rx != arc.ry && (arc.ry >> 16) != 0) {
        const Fixed ratio = FixedDiv(arc.rx, arc.ry);
        start = CorrectAngle(start, ratio);
        end = CorrectAngle(end, ratio);
    }
    arc.start = start;
    arc.total = end - start;
    const uint64_t magnitude = arc.total < 0 ? 0 - uint64_t(arc.total) : uint64_t(arc.total);
    arc.segments = magnitude / uint64_t(kDegrees90) + (magnitude % uint64_t(kDegrees90) != 0);
    return arc;
}

// Appends the arc's segments to the current figure; the room has been made.
void AppendArc(Path& path, const Arc& arc) {
    Fixed done = 0;
    for (uint64_t i = 0; i < arc.segments && done != arc.total; ++i) {
        Fixed seg = arc.total - done;
        if (seg > kDegrees90) seg = kDegrees90;
        if (seg < -kDegrees90) seg = -kDegrees90;
        // The unit-circle segment from -h to +h; 102943 is pi/2 * 65536 rounded down, so h is
        // half the segment in radians.
        const Fixed h = FixedShl(int64_t(uint64_t(seg >> 16) * 102943) / 11796480, 16);
        const Fixed c = FixedCos(h), s = FixedSin(h);
        const Fixed x1 = FixedDiv(4 * kFixedOne - c, 3 * kFixedOne);
        const Fixed s3 = Fixed(uint64_t(s) * 3);
        // A half-angle that is 0 at 16 fraction bits has no divisor here: the segment then
        // collapses to its middle point, and its neighbours join it with straight lines.
        const Fixed y1 =
            (s3 >> 16) == 0 ? 0 : FixedDiv(FixedMul(kFixedOne - c, 3 * kFixedOne - c), s3);
        FixedPoint pts[4] = {{c, -s}, {x1, -y1}, {x1, y1}, {c, s}};
        Matrix m;
        m.Translate(arc.cx, arc.cy, MatrixOrderPrepend);
        m.Scale(arc.rx, arc.ry, MatrixOrderPrepend);
        m.Rotate(arc.start + done + HalfFixed(seg), MatrixOrderPrepend);
        m.TransformPoints(pts, 4);
        path.AppendRun(pts, 4, kPointStart, kPointBezier);
        path.MergePointBounds(pts, 4);
        done += seg;
    }
}

}  // namespace

GpStatus AddBezier(Path& path, const FixedPoint& p0, const FixedPoint& p1, const FixedPoint& p2,
                   const FixedPoint& p3) {
    const FixedPoint pts[4] = {p0, p1, p2, p3};
    return path.AddRun(pts, 4, kPointStart, kPointBezier, false, false);
}

GpStatus AddBeziers(Path& path, const FixedPoint* pts, int32_t count) {
    if (count <= 0) return Ok;
    return path.AddRun(pts, uint32_t(count), kPointStart, kPointBezier, false, false);
}

GpStatus AddEllipse(Path& path, Fixed x, Fixed y, Fixed width, Fixed height) {
    const Fixed rx = HalfFixed(width), ry = HalfFixed(height);
    const Fixed cx = x + rx, cy = y + ry, r = x + width, b = y + height;
    // 18097 / 65536 = 0.27614, half the circle constant, as the offsets come from the full
    // width and height.
    const Fixed ox = FixedMulInt(width >> 16, 18097), oy = FixedMulInt(height >> 16, 18097);
    const FixedPoint pts[13] = {
        {r, cy},      {r, cy + oy}, {cx + ox, b}, {cx, b},      {cx - ox, b}, {x, cy + oy}, {x, cy},
        {x, cy - oy}, {cx - ox, y}, {cx, y},      {cx + ox, y}, {r, cy - oy}, {r, cy},
    };
    return path.AddRun(pts, 13, kPointStart, kPointBezier, false, true);
}

GpStatus AddArc(Path& path, Fixed x, Fixed y, Fixed width, Fixed height, Fixed startAngle,
                Fixed sweepAngle) {
    if (sweepAngle == 0) return Ok;
    if (FixedFloor(sweepAngle) >= 360) return AddEllipse(path, x, y, width, height);
    if (!path.IsValid()) return OutOfMemory;
    const Arc arc = PlanArc(x, y, width, height, startAngle, sweepAngle);
    if (arc.segments > kMaxArcSegments) return OutOfMemory;
    CapacityPlan pointPlan(path.points.Capacity()), figurePlan(path.figures.Capacity());
    pointPlan.RequestSteps(path.points.Count(), 4, arc.segments);
    if (!path.Grow(pointPlan, figurePlan)) return OutOfMemory;
    AppendArc(path, arc);
    return Ok;
}

GpStatus AddPie(Path& path, Fixed x, Fixed y, Fixed width, Fixed height, Fixed startAngle,
                Fixed sweepAngle) {
    if (sweepAngle == 0) return Ok;
    if (FixedFloor(sweepAngle) >= 360) return AddEllipse(path, x, y, width, height);
    if (!path.IsValid()) return OutOfMemory;
    const Arc arc = PlanArc(x, y, width, height, startAngle, sweepAngle);
    if (arc.segments > kMaxArcSegments) return OutOfMemory;
    CapacityPlan pointPlan(path.points.Capacity()), figurePlan(path.figures.Capacity());
    const uint64_t first = uint64_t(path.points.Count()) + 1;
    pointPlan.Request(first);
    pointPlan.RequestSteps(first, 4, arc.segments);
    figurePlan.Request(uint64_t(path.figures.Count()) + 1);
    if (!path.Grow(pointPlan, figurePlan)) return OutOfMemory;
    const FixedPoint centre = {arc.cx, arc.cy};
    path.AppendRun(&centre, 1, kPointStart, kPointStart);
    AppendArc(path, arc);
    path.MergeBounds({FixedFloor(arc.cx), FixedFloor(arc.cy), 1, 1});
    path.CloseWithinCapacity();
    return Ok;
}

}  // namespace kx5
