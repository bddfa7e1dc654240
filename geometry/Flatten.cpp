#include "geometry/Flatten.h"

#include "geometry/Matrix.h"

namespace kx5 {

namespace {

// Non-negative and below 2^-16; small negative values are not tiny.
bool Tiny(Fixed v) { return v >= 0 && v < 65536; }

Fixed Times3(Fixed v) { return FixedMulInt(v >> 16, 196608); }
Fixed Times6(Fixed v) { return FixedMulInt(v >> 16, 393216); }

// a / (b >> 16), signed and truncating: a quotient with 16 fraction bits. The tiny tests
// keep the divisor from 0; a divisor of -1 is a negation, as INT64_MIN / -1 would trap.
int64_t Quotient16(int64_t a, Fixed b) {
    const int64_t d = b >> 16;
    if (d == 0) return 0;
    if (d == -1) return int64_t(0 - uint64_t(a));
    return a / d;
}

// Each parabolic step covers at least 1/128 of what is left of the curve, and the curve's
// own shape ends the walk long before this; the bound only keeps a walk that rounding stalls
// from running on.
constexpr int kMaxParabolicSteps = 4096;

FixedPoint Minus(const FixedPoint& a, const FixedPoint& b) { return {a.x - b.x, a.y - b.y}; }

FixedPoint Between(const FixedPoint& a, const FixedPoint& b, Fixed t) {
    return {a.x + FixedMul(b.x - a.x, t), a.y + FixedMul(b.y - a.y, t)};
}

// The distance of the point at e from the line through the origin along d, as the quotient of
// the cross product and the length of d; false when either is tiny or the distance is 0.
bool Deviation(const FixedPoint& d, const FixedPoint& e, Fixed* distance) {
    const Fixed cross = FixedMul(e.x, d.y) - FixedMul(e.y, d.x);
    const Fixed len2 = FixedMul(d.x, d.x) + FixedMul(d.y, d.y);
    if (Tiny(cross) || Tiny(len2)) return false;
    *distance = FixedDiv(cross, FixedSqrt(len2));
    return *distance != 0;
}

// The interval around the inflection at ti that one straight segment crosses within the
// tolerance; false when the curve there gives none.
bool FlatInterval(const FixedPoint k[4], Fixed ti, Fixed tolerance, Fixed* a, Fixed* b) {
    FixedPoint q[4];
    Subdivide(k, ti, true, q);
    FixedPoint d = Minus(q[1], q[0]);
    if (Tiny(d.x) && Tiny(d.y)) d = Minus(q[2], q[0]);
    Fixed s3;
    if (!Deviation(d, Minus(q[3], q[0]), &s3)) return false;
    const Fixed tf = FixedSqrt(FixedDiv(tolerance, FixedAbs(s3)));
    const Fixed m = FixedMul(kFixedOne - ti, tf);
    *a = ti - m;
    *b = ti + m;
    if (*a > *b) {
        const Fixed swap = *a;
        *a = *b;
        *b = swap;
    }
    return true;
}

// -1 below 0, +1 above 1, 0 within [0, 1].
int Class(Fixed t) { return t < 0 ? -1 : t > kFixedOne ? 1 : 0; }

}  // namespace

void Subdivide(const FixedPoint k[4], Fixed t, bool secondHalf, FixedPoint out[4]) {
    const FixedPoint k0 = k[0], k3 = k[3];
    const FixedPoint q0 = Between(k0, k[1], t), q1 = Between(k[1], k[2], t);
    const FixedPoint q2 = Between(k[2], k3, t);
    const FixedPoint r0 = Between(q0, q1, t), r1 = Between(q1, q2, t);
    const FixedPoint s = Between(r0, r1, t);
    if (secondHalf) {
        out[0] = s, out[1] = r1, out[2] = q2, out[3] = k3;
    } else {
        out[0] = k0, out[1] = q0, out[2] = r0, out[3] = s;
    }
}

FixedPoint Evaluate(const FixedPoint k[4], Fixed t) {
    const Fixed u = kFixedOne - t, uu = FixedMul(u, u), tt = FixedMul(t, t);
    const Fixed w0 = FixedMul(u, uu), w1 = FixedMul(Times3(uu), t);
    const Fixed w2 = FixedMul(Times3(u), tt), w3 = FixedMul(t, tt);
    return {
        FixedMul(k[0].x, w0) + FixedMul(k[1].x, w1) + FixedMul(k[2].x, w2) + FixedMul(k[3].x, w3),
        FixedMul(k[0].y, w0) + FixedMul(k[1].y, w1) + FixedMul(k[2].y, w2) + FixedMul(k[3].y, w3)};
}

int32_t FlattenParabolic(const FixedPoint k[4], Fixed tolerance, FlattenOutput& out) {
    FixedPoint w[4] = {k[0], k[1], k[2], k[3]};
    int32_t n = 0;
    for (int step = 0; step < kMaxParabolicSteps; ++step) {
        // s: how far w2 lies from the line w0 w1; the step that keeps the parabola through
        // them within the tolerance is t = 2 sqrt(tolerance / 3|s|).
        Fixed s;
        if (!Deviation(Minus(w[1], w[0]), Minus(w[2], w[0]), &s)) break;
        const Fixed v = FixedDiv(tolerance, Times3(FixedAbs(s)));
        const Fixed t = FixedShl(FixedSqrt(v) >> 16, 17);
        if (t == 0 || FixedFloor(t) >= 1) break;
        out.Append(Evaluate(w, t));
        ++n;
        Subdivide(w, t, true, w);
    }
    out.Append(k[3]);
    return n + 1;
}

int32_t FlattenCubic(const FixedPoint k[4], Fixed tolerance, FlattenOutput& out) {
    // The curve as a t^3 + b t^2 + c t + k0; its inflections solve
    // t^2 + (a x c)/(a x b) t + (b x c)/(3 a x b) = 0.
    const Fixed ax = (Times3(k[1].x) + k[3].x) - (k[0].x + Times3(k[2].x));
    const Fixed ay = (Times3(k[1].y) + k[3].y) - (k[0].y + Times3(k[2].y));
    const Fixed bx = Times3(k[0].x + k[2].x) - Times6(k[1].x);
    const Fixed by = Times3(k[0].y + k[2].y) - Times6(k[1].y);
    const Fixed cx = Times3(k[1].x - k[0].x), cy = Times3(k[1].y - k[0].y);
    const Fixed den = FixedMul(ay, bx) - FixedMul(ax, by);
    if (Tiny(den)) return FlattenParabolic(k, tolerance, out);

    const int64_t q1 = Quotient16(FixedMul(ay, cx) - FixedMul(ax, cy), den);
    const Fixed tc = FixedShl(-(q1 / 2), 16);
    const int64_t q2 = Quotient16(FixedMul(by, cx) - FixedMul(bx, cy), den);
    const int64_t q3 = FixedShl(q2, 16) / 196608;
    const int64_t tc16 = tc >> 16;
    const Fixed disc = Fixed(uint64_t(tc16) * uint64_t(tc16)) - FixedShl(q3, 16);
    if (disc < 0) return FlattenParabolic(k, tolerance, out);  // no real inflection
    const Fixed root = FixedSqrt(disc);
    const Fixed t1 = tc - root, t2 = tc + root;

    Fixed a1, b1, a2, b2;
    int ca1, cb1, ca2, cb2;
    if (FlatInterval(k, t1, tolerance, &a1, &b1)) {
        ca1 = Class(a1), cb1 = Class(b1);
    } else {
        a1 = -kFixedOne, b1 = t1, ca1 = cb1 = -1;
    }
    if (FlatInterval(k, t2, tolerance, &a2, &b2)) {
        ca2 = Class(a2), cb2 = Class(b2);
    } else {
        a2 = b2 = t2, ca2 = cb2 = 1;
    }
    if ((ca1 & cb1 & ca2 & cb2) != 0) return FlattenParabolic(k, tolerance, out);

    FixedPoint part[4];
    if (a2 < b1 && ca1 == 0 && cb2 == 0) {
        // The two intervals overlap: one segment across both.
        Subdivide(k, a1, false, part);
        const int32_t n1 = FlattenParabolic(part, tolerance, out);
        out.Append(Evaluate(k, tc));
        out.Append(Evaluate(k, b2));
        Subdivide(k, b2, true, part);
        const int32_t n2 = FlattenParabolic(part, tolerance, out);
        return n1 + n2 + 2;
    }

    Fixed t = 0;
    int32_t n = 0;
    if (ca1 == 0) {
        Subdivide(k, a1, false, part);
        n += FlattenParabolic(part, tolerance, out);
        t = a1;
    }
    if (cb1 == 0) {
        out.Append(Evaluate(k, b1));
        ++n;
        t = b1;
    }
    if (ca2 == 0 && !Tiny(kFixedOne - t)) {
        const Fixed u = FixedDiv(a2 - t, kFixedOne - t);
        Subdivide(k, t, true, part);
        Subdivide(part, u, false, part);
        n += FlattenParabolic(part, tolerance, out);
        t = a2;
    }
    if (cb2 == 0) {
        out.Append(Evaluate(k, b2));
        ++n;
        t = b2;
    }
    if (FixedFloor(t) < 1 && t != a1 && t != a2) {
        Subdivide(k, t, true, part);
        return n + FlattenParabolic(part, tolerance, out);
    }
    // The walk stopped at the start of a flat interval that reaches past the end.
    out.Append(k[3]);
    return n + 1;
}

IntRect TransformBounds(const IntRect& bounds, const Matrix& matrix) {
    return NormaliseBounds(matrix.TransformedBounds(bounds));
}

GpStatus FlattenFigures(const Path& path, const Matrix* matrix, Fixed tolerance,
                        GrowableArray<FixedPoint>& points, GrowableArray<uint8_t>& types,
                        GrowableArray<uint32_t>& figures) {
    // A tolerance of 0 or less asks for steps of length 0.
    if (tolerance <= 0) return InvalidParameter;
    points.Clear();
    types.Clear();
    figures.Clear();
    if (path.points.Count() == 0) return Ok;
    const uint32_t total =
        path.points.Count() < path.types.Count() ? path.points.Count() : path.types.Count();
    if (!points.GrowTo(path.points.Count()) || !types.GrowTo(path.types.Count()) ||
        !figures.GrowTo(path.figures.Count())) {
        return OutOfMemory;
    }
    FlattenOutput out(points, types);
    const FixedPoint* in = path.points.Data();
    FixedPoint current = {0, 0};  // carries across figures
    uint32_t pos = 0;
    for (uint32_t f = 0; f < path.figures.Count(); ++f) {
        const uint32_t length = path.figures[f];
        uint32_t newLength = 0;
        for (uint32_t used = 0; used < length && pos < total;) {
            const uint8_t type = path.types[pos];
            uint8_t last;
            if ((type & kPointKindMask) == kPointBezier && length - used >= 3 && total - pos >= 3) {
                FixedPoint k[4] = {current, in[pos], in[pos + 1], in[pos + 2]};
                if (matrix) matrix->TransformPoints(k + 1, 3);
                newLength += uint32_t(FlattenCubic(k, tolerance, out));
                current = k[3];
                last = path.types[pos + 2];
                pos += 3, used += 3;
            } else {
                // Bezier points too few for a whole segment before the figure ends are lines.
                FixedPoint p = in[pos];
                if (matrix) matrix->TransformPoints(&p, 1);
                const bool shortRun = (type & kPointKindMask) == kPointBezier;
                out.Append(p, shortRun ? uint8_t((type & kPointCloseFlag) | kPointLine) : type);
                ++newLength;
                current = p;
                last = type;
                ++pos, ++used;
            }
            if ((last & kPointCloseFlag) && !out.failed) types.Last() |= kPointCloseFlag;
        }
        figures.Push(newLength);
    }
    return out.failed ? OutOfMemory : Ok;
}

GpStatus FlattenPath(Path& path, const Matrix* matrix, Fixed tolerance) {
    if (tolerance <= 0) return InvalidParameter;
    if (path.points.Count() == 0) return Ok;
    GrowableArray<FixedPoint> points;
    GrowableArray<uint8_t> types;
    GrowableArray<uint32_t> figures;
    const GpStatus status = FlattenFigures(path, matrix, tolerance, points, types, figures);
    if (status != Ok) return status;
    path.points.Swap(points);
    path.types.Swap(types);
    path.figures.Swap(figures);
    if (matrix) path.bounds = TransformBounds(path.bounds, *matrix);
    return Ok;
}

GpStatus TransformPath(Path& path, const Matrix& matrix) {
    matrix.TransformPoints(path.points.Data(), int32_t(path.points.Count()));
    path.bounds = TransformBounds(path.bounds, matrix);
    return Ok;
}

}  // namespace kx5
