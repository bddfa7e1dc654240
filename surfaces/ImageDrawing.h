// ImageDrawing: the three routes by which images reach a graphics context's surface.
//
//   - CopyImageRect: raw pixels, no transform, clip or alpha;
//   - DrawImageDirect: unscaled, blended by alpha, when neither clip nor transform applies;
//   - DrawImageMapped: every surface pixel of the destination parallelogram (and the clip)
//     mapped back to the source and sampled by the interpolation mode.
// Source rectangles come from callers and are not trusted: no route reads outside the
// image's pixels. On a context with a device context every route ends by copying the area it
// drew, cut to the surface, to the device, as the fills do.
#pragma once

#include "foundation/Fixed.h"

namespace kx5 {

class Bitmap;
class Graphics;

GpStatus CopyImageRect(Graphics* graphics, Bitmap* image, int32_t x, int32_t y, int32_t srcX,
                       int32_t srcY, int32_t srcWidth, int32_t srcHeight);

// Source pixel (srcX + i, srcY + j) composited at (x + i, y + j); a source position outside
// the image repeats the last sample read before it (transparent black before any).
void DrawImageDirect(Bitmap* image, Bitmap* surface, int32_t x, int32_t y, int32_t srcX,
                     int32_t srcY, int32_t w, int32_t h);
// DrawImageDirect onto the context's surface, then the w x h rectangle at (x, y) to the device.
void DrawImageDirectOn(Graphics* graphics, Bitmap* image, int32_t x, int32_t y, int32_t srcX,
                       int32_t srcY, int32_t w, int32_t h);
// The same draw pixel by pixel through the surface's operations: the reference the row loops
// of DrawImageDirect equal.
void DrawImageDirectReference(Bitmap* image, Bitmap* surface, int32_t x, int32_t y, int32_t srcX,
                              int32_t srcY, int32_t w, int32_t h);

// p0, p1, p2: where the source rectangle's top-left, top-right and bottom-left pixel centres
// land. OutOfMemory when a temporary region, path or weight table cannot be made.
GpStatus DrawImageMapped(Graphics* graphics, Bitmap* image, const GpPoint& p0, const GpPoint& p1,
                         const GpPoint& p2, int32_t srcX, int32_t srcY, int32_t srcWidth,
                         int32_t srcHeight);
// The same draw by the general code alone: the destination as a region and every pixel
// sampled on its own. DrawImageMapped's faster walks give the same bits.
GpStatus DrawImageMappedReference(Graphics* graphics, Bitmap* image, const GpPoint& p0,
                                  const GpPoint& p1, const GpPoint& p2, int32_t srcX,
                                  int32_t srcY, int32_t srcWidth, int32_t srcHeight);

}  // namespace kx5
