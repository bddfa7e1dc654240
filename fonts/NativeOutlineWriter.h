// NativeOutlineWriter: the sink of the contour walk that writes the device's native outline
// format (GGO_NATIVE): per contour a TTPOLYGONHEADER, then a TTPOLYCURVE per polyline
// (TT_PRIM_LINE) or spline (TT_PRIM_QSPLINE) holding the points after its start point. Each
// POINTFX holds the whole part of a coordinate (its low 16 bits) and fraction 0.
//
// It counts every byte of the outline. Only structures that fit in the buffer whole are
// written, so nothing is written past its size; Fits() tells whether the whole outline did.
#pragma once

#include "fonts/ContourWalk.h"

namespace kx5 {

class NativeOutlineWriter : public OutlineSink {
public:
    // A null buffer or a zero size only counts.
    NativeOutlineWriter(void* buffer, uint32_t size)
        : buffer_(static_cast<uint8_t*>(buffer)), size_(buffer ? size : 0) {}

    void BeginContour(const FixedPoint& first) override;
    void Polyline(const FixedPoint* points, uint32_t n) override;
    void Spline(const FixedPoint* points, uint32_t n) override;
    void CloseContour(const FixedPoint* points, uint32_t n) override;
    void EndContour() override {}
    // Fills in the size of the last contour's header; call once after the walk.
    void Finish();

    uint64_t Bytes() const { return bytes_; }
    bool Fits() const { return bytes_ <= size_; }

private:
    void Curve(uint16_t type, const FixedPoint* points, uint32_t count);
    bool Room(uint64_t length) const { return bytes_ + length <= size_; }
    void Put(const void* data, uint64_t length);

    uint8_t* buffer_;
    uint64_t size_;
    uint64_t bytes_ = 0;
    uint64_t header_ = 0;  // offset of the open contour's header
    bool open_ = false;
};

}  // namespace kx5
