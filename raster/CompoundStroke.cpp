// Compound strokes: stripes, their joins, and the ring piece of the Round join.
#include "raster/CompoundStroke.h"

#include "foundation/Memory.h"
#include "geometry/Curves.h"
#include "geometry/Path.h"
#include "raster/Pen.h"
#include "raster/StrokeCanvas.h"
#include "raster/StrokeGeometry.h"
#include "raster/StrokePieces.h"

namespace kx5 {

namespace {

// The segment and its neighbours' stripe lines for one offset.
struct StripeLines {
    FixedPoint start, end;   // this segment's stripe line
    FixedPoint beforeStart;  // the previous segment's: beforeStart -> beforeEnd
    FixedPoint beforeEnd;
    FixedPoint afterStart;  // the next segment's: afterStart -> afterEnd
    FixedPoint afterEnd;
};

// A stripe lies on the outer side of a turn when its offset is against the turn's direction.
bool OnOuterSide(Fixed turn, Fixed offset) {
    return (turn > 0 && offset < 0) || (turn < 0 && offset > 0);
}

Fixed SweepBetween(const FixedPoint& from, const FixedPoint& to) {
    const Fixed a1 = DegreesFromRadians(FixedAtan2(from.y, from.x));
    const Fixed a2 = DegreesFromRadians(FixedAtan2(to.y, to.x));
    Fixed sweep = a2 - a1;
    const Fixed half = FixedFromInt(180), whole = FixedFromInt(360);
    if (sweep > half) sweep -= whole;
    if (sweep <= -half) sweep += whole;
    return sweep;
}

// Closes the outer corner of a Round-joined stripe: the ring between the radii of the stripe's
// two edges round the corner point, from the stripe's end on this segment to its start on the
// next. A stripe that reaches over the centre line has an inner radius of 0: a pie.
GpStatus FillRingPiece(StrokeCanvas& canvas, const Pen& stripe, const FixedPoint& corner,
                       const FixedPoint& fromOffset, const FixedPoint& toOffset, Fixed offset) {
    const Fixed start = DegreesFromRadians(FixedAtan2(fromOffset.y, fromOffset.x));
    const Fixed sweep = SweepBetween(fromOffset, toOffset);
    if (sweep == 0) return Ok;
    const Fixed half = HalfFixed(stripe.width), centre = FixedAbs(offset);
    const Fixed outer = centre + half, inner = centre - half;
    Path path(FillModeAlternate);
    GpStatus status = AddArc(path, corner.x - outer, corner.y - outer, outer + outer, outer + outer,
                             start, sweep);
    if (status == Ok && inner > 0) {
        status = AddArc(path, corner.x - inner, corner.y - inner, inner + inner, inner + inner,
                        start + sweep, -sweep);
    } else if (status == Ok) {
        status = path.AddLines(&corner, 1);
    }
    if (status != Ok) return status;
    return canvas.FillPath(stripe.brush, path);
}

// Moves *point to where line meets other, when they are not parallel.
void MoveToIntersection(const FixedPoint& a0, const FixedPoint& a1, const FixedPoint& b0,
                        const FixedPoint& b1, FixedPoint* point) {
    FixedPoint meet;
    if (IntersectLines(a0, a1, b0, b1, &meet)) *point = meet;
}

GpStatus StrokeStripe(StrokeCanvas& canvas, Pen& stripe, const StripeLines& lines,
                      const FixedPoint& corner, Fixed offset, Fixed turnBefore, Fixed turnAfter,
                      bool hasBefore, bool hasAfter) {
    FixedPoint a = lines.start, b = lines.end;
    const int32_t join = stripe.lineJoin;
    if (join == LineJoinBevel) {
        FillSegment(canvas, stripe, a, b);
        if (hasAfter) FillSegment(canvas, stripe, b, lines.afterStart);
        return Ok;
    }
    // Round joins mitre only the stripes on the inner side of each turn.
    const bool round = join == LineJoinRound;
    const bool mitreStart = hasBefore && !(round && OnOuterSide(turnBefore, offset));
    const bool mitreEnd = hasAfter && !(round && OnOuterSide(turnAfter, offset));
    if (mitreStart) {
        MoveToIntersection(lines.start, lines.end, lines.beforeStart, lines.beforeEnd, &a);
    }
    if (mitreEnd) MoveToIntersection(lines.start, lines.end, lines.afterStart, lines.afterEnd, &b);
    FillSegment(canvas, stripe, a, b);
    if (mitreEnd) {
        stripe.lineJoin = round ? LineJoinMiter : join;
        const GpStatus status = DrawJoin(canvas, stripe, a, b, lines.afterEnd);
        stripe.lineJoin = join;
        return status;
    }
    if (hasAfter) {
        return FillRingPiece(canvas, stripe, corner, Sub(lines.end, corner),
                             Sub(lines.afterStart, corner), offset);
    }
    return Ok;
}

}  // namespace

GpStatus StrokeCompoundSegment(StrokeCanvas& canvas, const Pen& pen, const FixedPoint& before,
                               const FixedPoint& p1, const FixedPoint& p2, const FixedPoint& after,
                               bool hasBefore, bool hasAfter) {
    if (SamePoint(p1, p2) || pen.compoundCount < 2) return Ok;
    const FixedPoint vBefore = Perpendicular(UnitDirection(before, p1));
    const FixedPoint v = Perpendicular(UnitDirection(p1, p2));
    const FixedPoint vAfter = Perpendicular(UnitDirection(p2, after));
    const Fixed turnBefore = Cross(Sub(p1, before), Sub(p2, before));
    const Fixed turnAfter = Cross(Sub(p2, p1), Sub(after, p1));
    const Fixed w = pen.width;
    for (int32_t k = 0; k < pen.compoundCount - 1; k += 2) {
        const Fixed c0 = pen.compoundArray[k], c1 = pen.compoundArray[k + 1];
        const Fixed offset = FixedMul(w, HalfFixed(c0 + c1) - kFixedHalf);
        Pen* stripe = Pen::CreateWithBrush(*pen.brush, FixedMul(w, c1 - c0));
        if (!stripe) return OutOfMemory;
        stripe->lineJoin = pen.lineJoin;
        stripe->miterLimit = pen.miterLimit;
        const FixedPoint o = Scale(offset, v), ob = Scale(offset, vBefore);
        const FixedPoint oa = Scale(offset, vAfter);
        const StripeLines lines = {Add(p1, o),  Add(p2, o),  Add(before, ob),
                                   Add(p1, ob), Add(p2, oa), Add(after, oa)};
        const GpStatus status = StrokeStripe(canvas, *stripe, lines, p2, offset, turnBefore,
                                             turnAfter, hasBefore, hasAfter);
        Delete(stripe);
        if (status != Ok) return status;
    }
    return Ok;
}

}  // namespace kx5
