// The stroker's geometry in Fixed numbers: lengths, directions, normals and line
// intersections, each rounded the same way wherever a stroke piece needs it.
#pragma once

#include "foundation/Fixed.h"

namespace kx5 {

inline bool SamePoint(const FixedPoint& a, const FixedPoint& b) { return a.x == b.x && a.y == b.y; }
inline FixedPoint Add(const FixedPoint& a, const FixedPoint& b) { return {a.x + b.x, a.y + b.y}; }
inline FixedPoint Sub(const FixedPoint& a, const FixedPoint& b) { return {a.x - b.x, a.y - b.y}; }
inline FixedPoint Scale(Fixed k, const FixedPoint& v) {
    return {FixedMul(k, v.x), FixedMul(k, v.y)};
}
inline FixedPoint Negate(const FixedPoint& v) { return {-v.x, -v.y}; }
// v turned a quarter towards +y: (-v.y, v.x), the left normal in device coordinates.
inline FixedPoint Perpendicular(const FixedPoint& v) { return {-v.y, v.x}; }

// |v|: the root of the sum of the squares of the 16.16 truncations of its coordinates.
Fixed VectorLength(const FixedPoint& v);
inline Fixed Distance(const FixedPoint& a, const FixedPoint& b) { return VectorLength(Sub(b, a)); }

// The unit vector along v, v times (1 / |v|); (0, 0) for a zero vector.
FixedPoint UnitVector(const FixedPoint& v);
inline FixedPoint UnitDirection(const FixedPoint& from, const FixedPoint& to) {
    return UnitVector(Sub(to, from));
}

// The left normal of the segment a -> b scaled to half of width:
// k * (a.y - b.y, b.x - a.x) with k = width / (2 |b - a|).
FixedPoint SegmentNormal(Fixed width, const FixedPoint& a, const FixedPoint& b);

// The cross product of two vectors as a 32.32 value from 16.16 factors.
inline Fixed Cross(const FixedPoint& a, const FixedPoint& b) {
    return FixedMul(a.x, b.y) - FixedMul(a.y, b.x);
}

// Degrees from radians, with pi as 205881 / 65536.
Fixed DegreesFromRadians(Fixed radians);

// Where the line through a0, a1 meets the line through b0, b1: 1 with *out set, or 0 when
// the lines are parallel (*out untouched). A line whose x coordinates differ by at most
// kNearlyVertical counts as vertical.
constexpr Fixed kNearlyVertical = 0x28F0000;  // about 0.01
int IntersectLines(const FixedPoint& a0, const FixedPoint& a1, const FixedPoint& b0,
                   const FixedPoint& b1, FixedPoint* out);

}  // namespace kx5
