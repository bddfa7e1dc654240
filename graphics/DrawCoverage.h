// DrawCoverage: a glyph's coverage mask painted onto a graphics context through its clip.
//
// Coverage is merged as fills are: while a clip is set only the pixels the clip lets through
// change. A context without a surface draws on its device context, skipping the pixels outside
// the clip. Nothing is read back from or copied to the device here.
#pragma once

#include "kx5gdip.h"

namespace kx5 {

class Brush;
class Graphics;
class MaskBitmap;

// Paints mask with its (0, 0) at (x, y); Ok without drawing when the clip is empty.
GpStatus DrawCoverage(Graphics* graphics, MaskBitmap* mask, int32_t x, int32_t y, Brush* brush);

// What MaskBitmap::RenderCoverage paints on a DIB-backed context, written straight into the
// memory of a 24- or 32-bit target: full runs and blocks copied from the brush cache a row at a
// time, partial pixels blended in place. With clipped, pixels outside graphics->clip are left
// alone, which is what painting into a copy and merging it through the clip gives. Other
// contexts and formats go through RenderCoverage (clipped must then be false).
GpStatus PaintCoverage(MaskBitmap& mask, int32_t x, int32_t y, Graphics* graphics, Brush* brush,
                       bool clipped);

}  // namespace kx5
