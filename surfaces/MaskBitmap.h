// MaskBitmap: the shape of one glyph as a coverage stream of 16-bit words.
//
// Records: end (0, 0); row (0, 1, y); column (0, 2, x); block (0, 3, w, h); run (255, n);
// one pixel (c) with coverage c / 255, 1 <= c <= 254.
#pragma once

#include "foundation/Fixed.h"
#include "surfaces/Image.h"

namespace kx5 {

class Brush;
class Graphics;

class MaskBitmap : public Image {
public:
    MaskBitmap(int32_t width, int32_t height);
    ~MaskBitmap() override;

    MaskBitmap(const MaskBitmap&) = delete;
    MaskBitmap& operator=(const MaskBitmap&) = delete;

    // Writes the end record at the start of the stream; GenericError without a buffer.
    virtual GpStatus Clear(const ARGB* colour);
    // Writes the coverage stream of closed polygons in pixels (even-odd); InvalidParameter
    // when they make no edge (the stream is then only the end record).
    virtual GpStatus BuildCoverage(const FixedPoint* points, const int32_t* counts,
                                   int32_t polygonCount, const IntRect* area,
                                   const int32_t* origin, int32_t roundingMode);
    // Paints the stream with a brush, its (0, 0) at the origin, into the copy of the surface
    // while one is being drawn (targetIsCopy); without surface, on the device context, where
    // pixels outside the clip are left alone.
    virtual GpStatus RenderCoverage(int32_t originX, int32_t originY, Graphics* graphics,
                                    Brush* brush);
    // Grows the buffer to at least bytes; *bufferInOut, when given, is set to the (possibly
    // moved) buffer. OutOfMemory leaves everything unchanged.
    virtual GpStatus Reserve(int32_t bytes, uint16_t** bufferInOut);

    uint16_t* buffer = nullptr;
    int32_t capacity = 0;  // bytes
    int32_t granule = 0;   // enlargement step in bytes
};

}  // namespace kx5
