// The native outline format writer.
#include "fonts/NativeOutlineWriter.h"

#include <cstring>

namespace kx5 {

namespace {

// Serialises a walked outline into the caller's buffer while counting the bytes it needs. Each
// write is tested with Room, but bytes_ advances either way, so a run without a buffer measures
// and a second run with one fills. A contour's header goes out before its length is known; Finish
// patches it when the next contour begins or the walk is over.
constexpr uint32_t kHeaderBytes = 16;
constexpr uint32_t kCurveBytes = 4;
constexpr uint32_t kPointBytes = 8;

void StorePoint(uint8_t* out, const FixedPoint& p) {
    const POINTFX fx = {{0, short(uint16_t(FixedFloor(p.x)))},
                        {0, short(uint16_t(FixedFloor(p.y)))}};
    std::memcpy(out, &fx, sizeof fx);
}

}  // namespace

// Once a piece does not fit, bytes_ stays above size_ and later pieces are refused too, so the
// written part has no holes.
void NativeOutlineWriter::Put(const void* data, uint64_t length) {
    if (Room(length)) std::memcpy(buffer_ + bytes_, data, size_t(length));
    bytes_ += length;
}

void NativeOutlineWriter::BeginContour(const FixedPoint& first) {
    Finish();
    header_ = bytes_;
    open_ = true;
    uint8_t header[kHeaderBytes] = {};
    const DWORD type = TT_POLYGON_TYPE;
    std::memcpy(header + 4, &type, 4);
    StorePoint(header + 8, first);
    Put(header, kHeaderBytes);
}

void NativeOutlineWriter::Curve(uint16_t type, const FixedPoint* points, uint32_t count) {
    const uint64_t length = kCurveBytes + uint64_t(kPointBytes) * count;
    if (Room(length)) {
        uint8_t* out = buffer_ + bytes_;
        const WORD fields[2] = {type, WORD(count)};
        std::memcpy(out, fields, sizeof fields);
        for (uint32_t i = 0; i < count; ++i)
            StorePoint(out + kCurveBytes + kPointBytes * i, points[i]);
    }
    bytes_ += length;
}

// The start point is skipped because the header or the previous curve already ends there. n must
// be at least 1, or n - 1 wraps.
void NativeOutlineWriter::Polyline(const FixedPoint* points, uint32_t n) {
    Curve(TT_PRIM_LINE, points + 1, n - 1);
}

void NativeOutlineWriter::Spline(const FixedPoint* points, uint32_t n) {
    Curve(TT_PRIM_QSPLINE, points + 1, n - 1);
}

// The line back to the start is not stored, since a TT_POLYGON_TYPE contour is closed implicitly.
// A single point adds nothing.
void NativeOutlineWriter::CloseContour(const FixedPoint* points, uint32_t n) {
    if (n >= 2) Curve(TT_PRIM_LINE, points + 1, n - 1);
}

void NativeOutlineWriter::Finish() {
    if (!open_) return;
    open_ = false;
    // The header was written only if it fitted, and then its cb field fits as well.
    if (header_ + kHeaderBytes > size_) return;
    // The length covers the header too: one curve of two points gives 16 + 4 + 2 * 8 = 36.
    const DWORD cb = DWORD(bytes_ - header_);
    std::memcpy(buffer_ + header_, &cb, 4);
}

}  // namespace kx5
