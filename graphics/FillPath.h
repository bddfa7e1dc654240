// FillPathOnGraphics: the frame every fill, stroke piece and region mask is drawn through.
#pragma once

#include "foundation/Fixed.h"

namespace kx5 {

class Brush;
class Graphics;
class Path;

// Fills the inside (even-odd, whatever the path's fill mode) of a copy of the path, taken
// through the world transform and flattened, into the context's surface with the brush, and
// copies the shape's bounds to the device context when the context has one. The caller's path
// is not changed. Ok without drawing when the shape misses the update rectangle; GenericError
// when the context has no surface.
GpStatus FillPathOnGraphics(Graphics* graphics, Brush* brush, const Path* path);
// FillPathOnGraphics by way of a flattened copy whatever the path holds: what it does for paths
// with curves, and the reference its other ways must equal.
GpStatus FillPathFlattened(Graphics* graphics, Brush* brush, const Path* path);

// The same for straight-sided polygons in world coordinates (counts[i] points each, 0 allowed)
// whose bounds, a path's bounds, are given: what FillPathOnGraphics does with a path of these
// figures and no curves, without building the path.
GpStatus FillPolygonsOnGraphics(Graphics* graphics, Brush* brush, const FixedPoint* points,
                                const int32_t* counts, int32_t polygonCount, const IntRect& bounds);

}  // namespace kx5
