// FillPathOnGraphics: the frame every fill, stroke piece and region mask is drawn through.
#pragma once

#include "kx5gdip.h"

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

}  // namespace kx5
