// DrawCoverage: a glyph's coverage mask painted onto a graphics context through its clip.
//
// Coverage is merged as fills are: while a clip is set the mask is painted into a copy of the
// surface, and only the pixels the clip lets through reach the surface (MergeCopyThroughClip).
// A context without a surface draws on its device context, skipping the pixels outside the
// clip. Nothing is read back from or copied to the device here.
#pragma once

#include "kx5gdip.h"

namespace kx5 {

class Brush;
class Graphics;
class MaskBitmap;

// Paints mask with its (0, 0) at (x, y); Ok without drawing when the clip is empty.
GpStatus DrawCoverage(Graphics* graphics, MaskBitmap* mask, int32_t x, int32_t y, Brush* brush);

}  // namespace kx5
