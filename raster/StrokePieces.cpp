// Stroke pieces: segment quads, joins, line caps and one-pixel lines.
#include "raster/StrokePieces.h"

#include "brushes/Brush.h"
#include "geometry/Curves.h"
#include "geometry/Path.h"
#include "graphics/Graphics.h"
#include "raster/Pen.h"
#include "raster/StrokeCanvas.h"
#include "raster/StrokeGeometry.h"
#include "surfaces/Bitmap.h"

namespace kx5 {

namespace {

// DrawJoin compares this with the cross product of j - prev and next - prev, which is twice the
// signed area of the triangle prev, j, next. The test therefore depends on segment lengths as well
// as on the angle.
constexpr Fixed kCollinear = 0x28F0000;  // |cross| below about 0.01 square pixel

// Takes one colour for the whole line by preparing a 1x1 brush cache at the origin and reading its
// pixel. Without a brush, or when Prepare fails, the line is opaque black. The cache is released
// only after a successful Prepare.
ARGB HairlineColour(Graphics* graphics, Brush* brush) {
    ARGB colour = 0xFF000000;
    const IntRect area = {0, 0, 1, 1};
    IntRect cacheRect;
    Bitmap* cache = nullptr;
    if (brush && brush->Prepare(graphics, &area, &cacheRect, &cache) == Ok) {
        cache->GetPixel(0, 0, &colour);
        brush->Release(cache);
    }
    return colour;
}

// Sets the pixels of one stepped run: the major coordinate goes from first to last inclusive,
// the minor one starts at minor and grows by step. Steps outside [0, limit) set nothing and
// are skipped in one addition, which wraps exactly as that many single steps would.
template <class SetAt, class Round>
void StepRun(int64_t first, int64_t last, int64_t limit, Fixed minor, Fixed step, SetAt set,
             Round round) {
    if (first < 0) {
        minor += FixedMulInt(step, -first);
        first = 0;
    }
    // Only the major coordinate is clipped; the minor one reaches set just as rounded. A run
    // wholly off the surface leaves last below first, and the loop does not start.
    if (last > limit - 1) last = limit - 1;
    for (int64_t i = first; i <= last; ++i, minor += step) set(int32_t(i), round(minor));
}

// Marks the pixels of a one-pixel line: those between its rounded end points, and one more on
// every side, where the stepping from the exact end point may end; all of the plane for a
// line whose stepping may wrap.
void MarkHairline(StrokeCanvas& canvas, const FixedPoint& p0, const FixedPoint& p1, int32_t x0,
                  int32_t y0, int32_t x1, int32_t y1) {
    constexpr Fixed kFar = Fixed(1) << 61;
    // The limit is 2^29 pixels. The negative size makes Mark count the rectangle as the whole
    // plane.
    for (Fixed v : {p0.x, p0.y, p1.x, p1.y}) {
        if (v >= kFar || v <= -kFar) return canvas.Mark({0, 0, -1, -1});
    }
    const int32_t left = x0 < x1 ? x0 : x1, top = y0 < y1 ? y0 : y1;
    const int32_t right = x0 < x1 ? x1 : x0, bottom = y0 < y1 ? y1 : y0;
    // The 3 is one for the inclusive far pixel and two for the margins: columns 2 to 5 give left 1
    // and width 6, so columns 1 to 6 are marked.
    canvas.Mark({left - 1, top - 1, right - left + 3, bottom - top + 3});
}

// The arrow anchor: a triangle with its apex on the end point and its base inside the line.
GpStatus DrawArrowCap(StrokeCanvas& canvas, const Pen& pen, Fixed w, FixedPoint* end,
                      FixedPoint* neighbour, const FixedPoint* second, bool lookAhead) {
    // Copies are taken because end and neighbour are overwritten below. The length is w * sqrt(3)
    // and the base is 2w wide, which makes the triangle equilateral with sides of 2w.
    const FixedPoint e = *end, q = *neighbour;
    const Fixed length = FixedSqrt(FixedMulInt(FixedMul(w, w), 3));
    const bool shortEnd = Distance(e, q) < length;
    FixedPoint direction = Sub(q, e);
    // When the arrow is longer than the first segment, its direction leans towards the next one,
    // the first counting three times. With e (0, 0), q (1, 0) and second (1, 4) the sum is (3, 4),
    // a quarter of it (0.75, 1), and the unit direction (0.6, 0.8).
    if (shortEnd && lookAhead && second) {
        const FixedPoint d = Add(Add(Add(direction, direction), direction), Sub(*second, q));
        const Fixed four = FixedFromInt(4);
        direction = {FixedDiv(d.x, four), FixedDiv(d.y, four)};
    }
    const FixedPoint u = UnitVector(direction), wv = Scale(w, Perpendicular(u));
    const FixedPoint base = Add(e, Scale(length, u));
    const FixedPoint triangle[3] = {Sub(base, wv), e, Add(base, wv)};
    const GpStatus status = FillPiece(canvas, pen, triangle, 3);
    // The stroke has to start inside the triangle, or its square end would show beside the apex.
    // Normally the end point moves to the base. On a short segment both points move to one place,
    // leaving a zero segment that FillSegment and DrawJoin skip.
    if (shortEnd) {
        // Two thirds of the way to the base, for the end point and its neighbour alike.
        const FixedPoint back = Sub(base, e);
        const Fixed three = FixedFromInt(3);
        *end = *neighbour = Add(
            e, {FixedDiv(FixedMulInt(back.x, 2), three), FixedDiv(FixedMulInt(back.y, 2), three)});
    } else {
        *end = base;
    }
    return status;
}

}  // namespace

// The piece goes out with the pen's own brush, so the canvas can store it directly only if it was
// set up with that same brush.
GpStatus FillPiece(StrokeCanvas& canvas, const Pen& pen, const FixedPoint* points, int32_t count) {
    return canvas.FillPolygon(pen.brush, points, count);
}

GpStatus FillDisc(StrokeCanvas& canvas, const Pen& pen, const FixedPoint& centre, Fixed half) {
    return canvas.FillDisc(pen.brush, centre, half);
}

// Sweeps 180 degrees from startDegrees through a pie path. It goes by way of FillPath, so the
// canvas never stores it directly.
GpStatus FillHalfDisc(StrokeCanvas& canvas, const Pen& pen, const FixedPoint& centre, Fixed half,
                      Fixed startDegrees) {
    Path path(FillModeAlternate);
    const GpStatus status = AddPie(path, centre.x - half, centre.y - half, half + half, half + half,
                                   startDegrees, FixedFromInt(180));
    if (status != Ok) return status;
    return canvas.FillPath(pen.brush, path);
}

// Writes single pixels into the target instead of filling a polygon, so it has to mark its own
// area on the canvas. endPixel tells whether p1's pixel belongs to the line, and it is consulted
// only for lines that are not exactly vertical.
GpStatus DrawHairline(StrokeCanvas& canvas, const Pen& pen, const FixedPoint& p0,
                      const FixedPoint& p1, int32_t roundingMode, bool endPixel) {
    Bitmap* target = canvas.graphics->target;
    if (!target) return Ok;
    const ARGB colour = HairlineColour(canvas.graphics, pen.brush);
    const bool floor = roundingMode == 2 || roundingMode == 4;
    auto round = [floor](Fixed v) { return floor ? FixedFloor(v) : FixedRound(v); };
    auto setXY = [&](int32_t x, int32_t y) { target->SetPixel(x, y, &colour); };
    // StepRun passes the major coordinate first, so a y-major line needs the arguments the other
    // way round.
    auto setYX = [&](int32_t y, int32_t x) { target->SetPixel(x, y, &colour); };
    MarkHairline(canvas, p0, p1, round(p0.x), round(p0.y), round(p1.x), round(p1.y));

    // Taking equal x here also keeps the division for step below from a zero divisor: past this
    // branch x differs, so the larger of the two differences is not zero. The end row is left out,
    // and equal rounded rows paint nothing.
    if (p0.x == p1.x) {
        const int32_t x = round(p0.x);
        int64_t y = round(p0.y), end = round(p1.y);
        // Rows off the surface set nothing: the walk starts and stops at its edges.
        if (y < end) {
            if (y < 0) y = 0;
            if (end > target->height) end = target->height;
            for (; y < end; ++y) setXY(x, int32_t(y));
        } else {
            if (y > target->height - 1) y = target->height - 1;
            // The end is exclusive, so -1 is what lets an upward walk still paint row 0.
            if (end < -1) end = -1;
            for (; y > end; --y) setXY(x, int32_t(y));
        }
        return Ok;
    }
    const FixedPoint d = Sub(p1, p0);
    const bool xMajor = FixedAbs(d.y) < FixedAbs(d.x);
    // The run always goes up the major axis, so a line drawn the other way has its ends exchanged;
    // swap remembers that p1 is now at the start.
    const bool swap = xMajor ? p0.x > p1.x : p0.y > p1.y;
    const FixedPoint& a = swap ? p1 : p0;
    const FixedPoint& b = swap ? p0 : p1;
    const Fixed major0 = xMajor ? a.x : a.y, major1 = xMajor ? b.x : b.y;
    const Fixed minor0 = xMajor ? a.y : a.x, minor1 = xMajor ? b.y : b.x;
    int64_t first = round(major0), last = round(major1);
    // The minor change per major pixel, at most 1 in size: from (0, 0) to (10, 4) it is 0.4, and
    // column 5 lands on row 2.
    const Fixed step = FixedDiv(minor1 - minor0, major1 - major0);
    Fixed minor = minor0;
    // Without its end pixel the run stops a step short of p1, wherever the swap put it.
    if (!endPixel && swap) {
        // Here p1 is the first pixel. The minor coordinate must advance with it, or every later
        // pixel would lag by one step.
        ++first;
        minor += step;
    } else if (!endPixel) {
        --last;
    }
    if (xMajor) {
        StepRun(first, last, target->width, minor, step, setXY, round);
    } else {
        StepRun(first, last, target->height, minor, step, setYX, round);
    }
    return Ok;
}

// Fills the rectangle half a width to either side of the segment. With width 4, (0, 0) to (10, 0)
// has the normal (0, 2) and the corners (0, 2), (10, 2), (10, -2) and (0, -2). A zero segment has
// no normal and is skipped.
GpStatus FillSegment(StrokeCanvas& canvas, const Pen& pen, const FixedPoint& p0,
                     const FixedPoint& p1) {
    if (SamePoint(p0, p1)) return Ok;
    const FixedPoint n = SegmentNormal(pen.width, p0, p1);
    const FixedPoint quad[4] = {Add(p0, n), Add(p1, n), Sub(p1, n), Sub(p0, n)};
    FillPiece(canvas, pen, quad, 4);
    return Ok;
}

// Paints the bevel first and then, for the mitred joins, a second piece over its outer side. Each
// early Ok after the bevel therefore leaves a bevelled corner, not a gap.
GpStatus DrawJoin(StrokeCanvas& canvas, const Pen& pen, const FixedPoint& prev, const FixedPoint& j,
                  const FixedPoint& next) {
    if (SamePoint(prev, j) || SamePoint(j, next)) return Ok;
    if (pen.lineJoin == LineJoinRound) return FillDisc(canvas, pen, j, HalfFixed(pen.width));

    const FixedPoint s1 = SegmentNormal(pen.width, prev, j);
    const FixedPoint s2 = SegmentNormal(pen.width, j, next);
    // This order crosses itself at j, giving two triangles with their apex there, one on each side
    // of the turn.
    const FixedPoint bevel[4] = {Add(j, s1), Add(j, s2), Sub(j, s2), Sub(j, s1)};
    GpStatus status = FillPiece(canvas, pen, bevel, 4);
    if (status != Ok || pen.lineJoin == LineJoinBevel) return status;

    const Fixed cross = Cross(Sub(j, prev), Sub(next, prev));
    if (cross > -kCollinear && cross < kCollinear) return Ok;
    // The sign of the cross product tells which way the path turns, and o1 and o2 are the normals
    // on the outside. For (0, 0), (10, 0), (10, 10) and width 4 the cross is 100, o1 is (0, -2)
    // and o2 is (2, 0).
    const FixedPoint o1 = cross > 0 ? Negate(s1) : s1;
    const FixedPoint o2 = cross > 0 ? Negate(s2) : s2;
    if (SamePoint(o1, o2)) return Ok;

    FixedPoint outer, inner;
    if (!IntersectLines(Add(prev, o1), Add(j, o1), Add(j, o2), Add(next, o2), &outer) ||
        !IntersectLines(Sub(prev, o1), Sub(j, o1), Sub(j, o2), Sub(next, o2), &inner)) {
        return Ok;
    }
    // The miter length runs from the inner to the outer crossing of the edges. In that example
    // they are (8, 2) and (12, -2), so the length is about 5.66; a miter limit of 1.25 allows 5,
    // and the corner is cut or left bevelled.
    const FixedPoint axis = Sub(outer, inner);
    const Fixed length = VectorLength(axis);
    const Fixed limit = FixedMul(pen.width, pen.miterLimit);
    if (length < limit) {
        const FixedPoint miter[4] = {j, Add(j, o1), outer, Add(j, o2)};
        return FillPiece(canvas, pen, miter, 4);
    }
    if (pen.lineJoin != LineJoinMiter) return Ok;

    // The miter cut square to its axis where the limit ends, measured from the inner corner.
    const FixedPoint cut = Add(inner, Scale(FixedDiv(limit, length), axis));
    const FixedPoint along = Add(cut, Perpendicular(axis));
    FixedPoint x1, x2;
    if (!IntersectLines(Add(prev, o1), Add(j, o1), cut, along, &x1) ||
        !IntersectLines(Add(j, o2), Add(next, o2), cut, along, &x2)) {
        return Ok;
    }
    const FixedPoint pentagon[5] = {j, Add(j, o1), x1, x2, Add(j, o2)};
    return FillPiece(canvas, pen, pentagon, 5);
}

// Here u points from the end into the line, so subtracting it goes outward. Below a width of 2
// only anchor caps are drawn, as if 2 wide. Only the arrow moves the caller's points, so the cap
// must be drawn before the segments that use them.
GpStatus DrawLineCap(StrokeCanvas& canvas, const Pen& pen, int32_t cap, FixedPoint* end,
                     FixedPoint* neighbour, const FixedPoint* second, bool lookAhead) {
    Fixed w = pen.width;
    if (FixedFloor(w) < 2) {
        if ((cap & LineCapAnchorMask) == 0) return Ok;
        w = FixedFromInt(2);
    }
    const Fixed h = HalfFixed(w);
    const FixedPoint e = *end;
    const FixedPoint u = UnitDirection(e, *neighbour), v = Perpendicular(u);
    switch (cap) {
        case LineCapSquare: {
            const FixedPoint hu = Scale(h, u), hv = Scale(h, v);
            const FixedPoint square[4] = {Add(Add(e, hu), hv), Sub(Add(e, hu), hv),
                                          Sub(Sub(e, hu), hv), Add(Sub(e, hu), hv)};
            return FillPiece(canvas, pen, square, 4);
        }
        case LineCapRound:
            if (pen.compoundCount != 0) {
                // This is the angle of v, from which the half turn passes through -u, outside the
                // line. A full disc would also cover the gaps between the stripes inside it.
                const Fixed start = DegreesFromRadians(FixedAtan2(u.x, -u.y));
                return FillHalfDisc(canvas, pen, e, h, start);
            }
            return FillDisc(canvas, pen, e, h);
        case LineCapTriangle: {
            const FixedPoint hu = Scale(h, u), hv = Scale(h, v);
            const FixedPoint triangle[3] = {Sub(e, hv), Sub(e, hu), Add(e, hv)};
            return FillPiece(canvas, pen, triangle, 3);
        }
        case LineCapSquareAnchor: {
            // Half the side is w / sqrt(2), which puts the corners at distance w from the end
            // point.
            const Fixed a = FixedDiv(w, FixedSqrt(FixedFromInt(2)));
            const FixedPoint au = Scale(a, u), av = Scale(a, v);
            const FixedPoint square[4] = {Add(Add(e, au), av), Sub(Add(e, au), av),
                                          Sub(Sub(e, au), av), Add(Sub(e, au), av)};
            return FillPiece(canvas, pen, square, 4);
        }
        case LineCapRoundAnchor: {
            Path path(FillModeAlternate);
            // The box starts w before the end point but is a pixel larger than 2w: for w = 2 it
            // runs from e - 2 to e + 3.
            const Fixed size = w + w + kFixedOne;
            const GpStatus status = AddEllipse(path, e.x - w, e.y - w, size, size);
            if (status != Ok) return status;
            return canvas.FillPath(pen.brush, path);
        }
        case LineCapDiamondAnchor: {
            const FixedPoint wu = Scale(w, u), wv = Scale(w, v);
            const FixedPoint diamond[4] = {Sub(e, wu), Add(e, wv), Add(e, wu), Sub(e, wv)};
            return FillPiece(canvas, pen, diamond, 4);
        }
        case LineCapArrowAnchor:
            return DrawArrowCap(canvas, pen, w, end, neighbour, second, lookAhead);
        default:
            return Ok;
    }
}

}  // namespace kx5
