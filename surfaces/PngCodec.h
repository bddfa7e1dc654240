// PngCodec: images from PNG files, which are untrusted input, and bitmaps as PNG pictures.
//
// Every PNG becomes a 32-bit top-down bitmap of straight (not premultiplied) ARGB words, the
// form of a 32-bit BMP with alpha, so drawing blends it the same way: palette, grey and
// truecolour images of 1 to 16 bits a sample, interlaced or not, with an alpha channel or a
// tRNS chunk giving the alpha and 0xFF elsewhere. 16-bit samples are scaled to 8 bits, rounded;
// gamma and colour-space chunks are not applied. A file is refused, before any row is decoded,
// when its pixels would pass kMaxBmpPixelBytes; a damaged or truncated file (libpng reports an
// error anywhere up to the end of the file) gives no pixels. Both give Win32Error.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/PngWriter.h"

namespace kx5 {

class Bitmap;

// The bitmap of a PNG file image of size bytes; null only when out of memory. Builds without
// libpng refuse every file (Win32Error).
Bitmap* DecodePng(const uint8_t* data, size_t size);

// The PNG picture of a bitmap's pixels as GetPixel reads them: 24 bits as RGB, 32 bits as RGBA
// (the stored alpha), 1, 4 and 8 bits as a palette of the same depth (with tRNS when an entry
// is not opaque), 16 bits as RGB of the section's decoded colours. False for a bitmap without
// pixels or of another depth. The picture reads the bitmap, which must outlive it.
bool PngPictureOf(Bitmap* bitmap, uint32_t palette[256], PngPicture* picture);

}  // namespace kx5
