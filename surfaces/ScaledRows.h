// ScaledRows: the mapped image draw a row at a time, reading and writing pixels directly.
//
// When the source column depends on the surface column alone and the source row on the surface
// row alone (no turn or shear), each column's nearest pixel or horizontal taps are found once
// per call, and a filtered draw sums a source row's horizontal taps once for every surface row
// that uses it (the sums are kept in a few row buffers) instead of once per pixel. Other maps
// sample each pixel on its own. Pixels are read from the source rows and written to the rows of
// 24- and 32-bit surfaces directly. The bits equal the per-pixel walk's.
#pragma once

#include "foundation/Fixed.h"

namespace kx5 {

class Bitmap;
class Matrix;
struct DrawArea;

// Draws the area's members sampled through map (surface pixel -> source position) with the
// filter radius (0: nearest) and steps fx, fy, and sets *done. Leaves *done false, having drawn
// nothing, when the bitmaps or the memory the buffers would take rule this walk out.
// OutOfMemory when a weight table cannot be made.
GpStatus DrawScaledRows(Bitmap* image, Bitmap* surface, const Matrix& map, int32_t radius, Fixed fx,
                        Fixed fy, const DrawArea& area, bool* done);

}  // namespace kx5
