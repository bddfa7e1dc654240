// BmpLoader: images from BMP files, which are untrusted input.
//
// Every length is checked against the file before it is read, in 64-bit sizes. The loaded
// bitmap keeps the file's geometry, depth and row order, with these readings of the format:
//   - a header of 40 to 124 bytes (BITMAPINFOHEADER and its V2 to V5 extensions); the colour
//     table follows the header's own size, bit-field masks sit at header offset 40 (after a
//     40-byte header, in the larger ones);
//   - the reserved byte of colour-table entries is alpha only when some entry sets it;
//     otherwise every entry is opaque. The same holds for the fourth byte of 32-bit pixels;
//   - 32-bit bit-field images of any masks are converted to plain 32-bit ARGB pixels, each
//     channel scaled to 8 bits; without an alpha mask (V3 headers and up) they are opaque;
//   - RLE, JPEG and PNG compression inside a BMP, OS/2 headers and images whose pixel memory would pass
//     kMaxBmpPixelBytes are refused.
// A refused or short file gives a bitmap without pixels whose lastStatus is Win32Error.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kx5gdip.h"

namespace kx5 {

class Bitmap;

// The largest pixel memory a loaded image may have: 128 MiB.
constexpr uint64_t kMaxBmpPixelBytes = uint64_t(1) << 27;

// The bitmap of a BMP file image of size bytes; null only when out of memory.
Bitmap* DecodeBmp(const uint8_t* data, size_t size);

// Whether a file name names a BMP file: the three characters after its last '.' are "bmp" in
// any case (so ".bmpx" does too).
bool NamesBmp(const WCHAR* name);

// Opens, maps and reads a device file: a BMP when NamesBmp, a PNG (PngCodec) when the name
// ends in ".png" in any case and the build has libpng; any other name gives an empty bitmap
// with status Ok. A file that cannot be opened or mapped gives an empty bitmap with
// Win32Error. Null when out of memory.
Bitmap* LoadBitmapFile(const WCHAR* name);

}  // namespace kx5
