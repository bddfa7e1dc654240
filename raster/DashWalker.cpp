// The dash walker and the dash caps.
#include "raster/DashWalker.h"

#include "geometry/Curves.h"
#include "geometry/Path.h"
#include "raster/Pen.h"
#include "raster/StrokeGeometry.h"
#include "raster/StrokePieces.h"
#include "raster/Stroker.h"

namespace kx5 {

namespace {

// Where the walk is in the pattern; carried from segment to segment and figure to figure.
struct DashState {
    int32_t index = 0;    // current entry of the pattern
    bool penDown = true;  // the entry is a dash (even index), not a gap
    Fixed consumed = 0;   // length of the entry already walked
};

// Walks the segment ending at point j. t is the walked fraction of the segment and a the
// start of the current stretch.
//
// Degenerate patterns end the walk of the segment instead of looping: an entry that takes no
// length (0, negative, or too short for the 16 fraction bits of t) does not move the walk,
// and once a whole pattern of such entries has passed without moving it, nothing more of the
// segment is drawn.
GpStatus WalkSegment(StrokeCanvas& canvas, const Pen& pen, const StrokeFigure& figure, int32_t j,
                     DashState& state) {
    const FixedPoint* p = figure.points;
    const int32_t prev = figure.Before(j), next = figure.After(j);
    const FixedPoint& before = p[figure.Before(prev)];
    const FixedPoint& s0 = p[prev];
    const FixedPoint& s1 = p[j];
    const FixedPoint d = Sub(s1, s0);
    const Fixed length = VectorLength(d);
    const Fixed w = pen.width, h = HalfFixed(w);
    const FixedPoint wu = {FixedDiv(FixedMul(w, d.x), length), FixedDiv(FixedMul(w, d.y), length)};
    const FixedPoint hu = {HalfFixed(wu.x), HalfFixed(wu.y)};
    const bool capped = pen.dashCap != DashCapFlat;
    // No dash cap where the stretch starts an open figure: the line cap is there.
    const bool figureStart = !figure.closed && prev == 0;

    Fixed t = 0;
    FixedPoint a = s0;
    int32_t idle = 0;
    while (t < kFixedOne) {
        const Fixed remaining = Distance(a, s1);
        const Fixed entry = FixedMul(pen.dashArray[state.index], w) - state.consumed;
        const Fixed reach = capped ? entry - h : entry;
        if (remaining >= reach) {
            // The entry ends on this segment (its end e may lie a little beyond s1).
            Fixed dt = FixedDiv(entry, length);
            if (dt <= 0) {
                dt = 0;
                if (++idle >= pen.dashCount) break;
            } else {
                idle = 0;
            }
            const bool atSegmentStart = t == 0;
            if (state.penDown && dt <= kFixedOne - t && (!figureStart || t > 0)) {
                DrawDashCap(canvas, pen, pen.dashCap, capped ? Sub(a, hu) : a, s1);
            }
            t = dt > FixedFromInt(2) ? FixedFromInt(2) : t + dt;
            const FixedPoint e = Add(s0, Scale(t, d));
            if (state.penDown) {
                const FixedPoint bodyEnd = capped ? Sub(e, wu) : e;
                // A stretch from the segment's start meets the segment before it, if any.
                const GpStatus status =
                    atSegmentStart
                        ? DrawStrokePiece(canvas, pen, before, s0, bodyEnd, bodyEnd,
                                          figure.HasBefore(j), true, true)
                        : DrawStrokePiece(canvas, pen, a, a, bodyEnd, bodyEnd, false, false, true);
                if (status != Ok) return status;
                if (capped) DrawDashCap(canvas, pen, pen.dashCap, Sub(e, hu), s0);
            }
            state.index = state.index + 1 == pen.dashCount ? 0 : state.index + 1;
            state.penDown = (state.index & 1) == 0;
            state.consumed = 0;
            a = e;
            continue;
        }
        // The entry goes on past this segment. A dash draws its stretch to s1 and bends there
        // with the pen's join; short stretches count like any other, so that dashes on finely
        // flattened curves keep their lengths.
        if (state.penDown) {
            if (!figureStart || t > 0) {
                DrawDashCap(canvas, pen, pen.dashCap, capped ? Sub(a, hu) : a, s1);
            }
            GpStatus status = DrawStrokePiece(canvas, pen, before, a, s1, p[next],
                                              figure.HasBefore(j), figure.HasAfter(j), true);
            if (status == Ok && figure.JoinsAt(j) && PenDrawsJoins(pen)) {
                status = DrawJoin(canvas, pen, a, s1, p[next]);
            }
            if (status != Ok) return status;
        }
        state.consumed += remaining;
        t = kFixedOne;
    }
    return Ok;
}

}  // namespace

GpStatus WalkDashes(StrokeCanvas& canvas, const Pen& pen, Path& flat) {
    DashState state;
    uint32_t start = 0;
    for (uint32_t f = 0; f < flat.FigureCount(); ++f) {
        const uint32_t n = flat.figures[f];
        if (n == 0) continue;
        const StrokeFigure figure = {flat.points.Data() + start, int32_t(n),
                                     (flat.types[start + n - 1] & kPointCloseFlag) != 0};
        start += n;
        DrawFigureCaps(canvas, pen, figure);
        for (int32_t j = figure.closed ? 0 : 1; j < figure.count; ++j) {
            const GpStatus status = WalkSegment(canvas, pen, figure, j, state);
            if (status != Ok) return status;
        }
    }
    return Ok;
}

GpStatus DrawDashCap(StrokeCanvas& canvas, const Pen& pen, int32_t cap, const FixedPoint& p,
                     const FixedPoint& q) {
    if (FixedFloor(pen.width) < 2) return Ok;
    const Fixed h = HalfFixed(pen.width);
    if (cap == DashCapRound) {
        const Fixed length = Distance(p, q);
        const Fixed k = FixedDiv(pen.width, length + length);
        return FillDisc(canvas, pen, Add(p, Scale(k, Sub(q, p))), h);
    }
    if (cap == DashCapTriangle) {
        const FixedPoint u = UnitDirection(p, q);
        const FixedPoint hu = Scale(h, u), hv = Scale(h, Perpendicular(u));
        const FixedPoint triangle[3] = {Sub(Add(p, hu), hv), p, Add(Add(p, hu), hv)};
        return FillPiece(canvas, pen, triangle, 3);
    }
    return Ok;
}

}  // namespace kx5
