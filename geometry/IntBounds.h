// Integer bounds grown point by point: floor for the minimum, ceiling for the maximum.
#pragma once

#include "foundation/Fixed.h"

namespace kx5 {

struct IntBounds {
    int32_t minX = 0x7FFFFFFF;
    int32_t minY = 0x7FFFFFFF;
    int32_t maxX = INT32_MIN;
    int32_t maxY = INT32_MIN;

    void Extend(const FixedPoint& p) {
        const int32_t left = FixedFloor(p.x), right = FixedCeil(p.x);
        const int32_t top = FixedFloor(p.y), bottom = FixedCeil(p.y);
        if (left < minX) minX = left;
        if (right > maxX) maxX = right;
        if (top < minY) minY = top;
        if (bottom > maxY) maxY = bottom;
    }

    // (min x, min y, max x - min x, max y - min y), a negative size made positive by moving
    // the origin.
    IntRect ToRect() const {
        IntRect r{minX, minY, int32_t(uint32_t(maxX) - uint32_t(minX)),
                  int32_t(uint32_t(maxY) - uint32_t(minY))};
        if (r.width < 0) r.x += r.width, r.width = -r.width;
        if (r.height < 0) r.y += r.height, r.height = -r.height;
        return r;
    }
};

}  // namespace kx5
