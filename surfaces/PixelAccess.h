// PixelAccess: one pixel of a bitmap read and written for a caller of the library, and the
// pixel format it reports.
//
// 1-, 4-, 8-, 24- and 32-bit pixels go through the bitmap's own GetPixel and SetPixel. 16-bit
// pixels, which drawing leaves alone, are read and written here by the bitmap's channel masks
// (the three after its header for BI_BITFIELDS, 5-5-5 otherwise).
#pragma once

#include "kx5gdip.h"

namespace kx5 {

class Bitmap;

// The format of the pixels: the bitmap's own for 1 to 32 bits, 5-5-5 or 5-6-5 for 16 bits of
// those masks, 0 for any other.
int32_t ReportedPixelFormat(const Bitmap& bitmap);

// InvalidParameter, *colour untouched, outside the bitmap (or for a bitmap without pixels).
// 16-bit channels are widened to 8 bits by v * 255 / max, rounded to the nearest.
GpStatus ReadPixel(Bitmap& bitmap, int32_t x, int32_t y, ARGB* colour);
// InvalidParameter outside the bitmap, NotImplemented for 4 and 8 bits (a colour is no palette
// index); nothing changes then. 16-bit channels take the nearest value, c * max / 255 rounded.
GpStatus WritePixel(Bitmap& bitmap, int32_t x, int32_t y, ARGB colour);

}  // namespace kx5
