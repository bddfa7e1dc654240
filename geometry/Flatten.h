// Flattening: cubic Bezier segments replaced by straight segments within a tolerance, by an
// adaptive method that finds the curve's inflection points, crosses the neighbourhood of each
// with one straight segment and walks the rest in parabolic steps whose length comes straight
// from the tolerance. Integer arithmetic only.
#pragma once

#include "geometry/Path.h"

namespace kx5 {

class Matrix;

// Where flattened points go; the flattening functions append theirs with kind 1 (a line), and
// an output without a kind array keeps the points alone. An allocation failure sets failed,
// and the caller then throws the output away.
struct FlattenOutput {
    GrowableArray<FixedPoint>& points;
    GrowableArray<uint8_t>* types;
    bool failed = false;

    FlattenOutput(GrowableArray<FixedPoint>& p, GrowableArray<uint8_t>& t) : points(p), types(&t) {}
    explicit FlattenOutput(GrowableArray<FixedPoint>& p) : points(p), types(nullptr) {}
    void Append(const FixedPoint& p, uint8_t type = kPointLine) {
        if (failed) return;
        if (!points.Append(p) || (types && !types->Append(type))) failed = true;
    }
};

// The part [0, t] (first half) or [t, 1] of the cubic k; out may be k.
void Subdivide(const FixedPoint k[4], Fixed t, bool secondHalf, FixedPoint out[4]);
// The point of the cubic k at parameter t.
FixedPoint Evaluate(const FixedPoint k[4], Fixed t);

// Append the points after k[0] up to and including k[3] and return how many they are.
int32_t FlattenParabolic(const FixedPoint k[4], Fixed tolerance, FlattenOutput& out);
int32_t FlattenCubic(const FixedPoint k[4], Fixed tolerance, FlattenOutput& out);

// Replaces every Bezier run by straight segments, transforming every point first when a matrix
// is given (and then recomputing the bounds from their corners). Afterwards the path holds only
// kinds 0 and 1, with close flags. A run of kind-3 points too short for a whole segment before
// its figure ends becomes straight lines. InvalidParameter for a tolerance of 0 or less,
// OutOfMemory when the new arrays cannot be had; the path is then unchanged.
GpStatus FlattenPath(Path& path, const Matrix* matrix, Fixed tolerance);
// What FlattenPath makes of path, written to the given arrays (emptied first, their blocks
// kept for the next path) and the path left as it is: points, kinds and figure lengths.
GpStatus FlattenFigures(const Path& path, const Matrix* matrix, Fixed tolerance,
                        GrowableArray<FixedPoint>& points, GrowableArray<uint8_t>& types,
                        GrowableArray<uint32_t>& figures);
// Transforms every point in place and recomputes the bounds from their corners.
GpStatus TransformPath(Path& path, const Matrix& matrix);

// The bounds after a transform: the transformed corners of the old bounds, floors and
// ceilings, a zero width or height made 1.
IntRect TransformBounds(const IntRect& bounds, const Matrix& matrix);

}  // namespace kx5
