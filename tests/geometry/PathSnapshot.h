// A value copy of everything a Path holds, for comparing a path before and after a call.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "geometry/Path.h"

namespace kx5 {

constexpr Fixed F(double v) { return Fixed(v * 4294967296.0); }
inline double D(Fixed f) { return double(f) / 4294967296.0; }

struct PathSnapshot {
    GpFillMode fillMode;
    IntRect bounds;
    std::vector<FixedPoint> points;
    std::vector<uint8_t> types;
    std::vector<uint32_t> figures;
    // Capacities are kept as well, so an array that was enlarged by a failed call counts as a
    // change even if its contents are the same.
    uint32_t pointCapacity, typeCapacity, figureCapacity;

    // The vectors copy the elements, so the snapshot stays as it was when the path later grows,
    // moves or frees its arrays.
    explicit PathSnapshot(const Path& p)
        : fillMode(p.fillMode),
          bounds(p.bounds),
          points(p.points.Data(), p.points.Data() + p.points.Count()),
          types(p.types.Data(), p.types.Data() + p.types.Count()),
          figures(p.figures.Data(), p.figures.Data() + p.figures.Count()),
          pointCapacity(p.points.Capacity()),
          typeCapacity(p.types.Capacity()),
          figureCapacity(p.figures.Capacity()) {}

    bool operator==(const PathSnapshot& o) const {
        // Sizes are compared before the bytes, which keeps memcmp within both arrays. The empty
        // test is needed because data() of an empty vector may be null, which memcmp does not
        // allow even for zero bytes.
        return fillMode == o.fillMode && std::memcmp(&bounds, &o.bounds, sizeof bounds) == 0 &&
               points.size() == o.points.size() &&
               (points.empty() || std::memcmp(points.data(), o.points.data(),
                                              points.size() * sizeof(FixedPoint)) == 0) &&
               types == o.types && figures == o.figures && pointCapacity == o.pointCapacity &&
               typeCapacity == o.typeCapacity && figureCapacity == o.figureCapacity;
    }
};

inline void ExpectBounds(const Path& p, int32_t x, int32_t y, int32_t w, int32_t h) {
    EXPECT_EQ(p.bounds.x, x);
    EXPECT_EQ(p.bounds.y, y);
    EXPECT_EQ(p.bounds.width, w);
    EXPECT_EQ(p.bounds.height, h);
}

// Returns a copy, so it can be compared with a literal list and outlives changes to the path.
inline std::vector<uint8_t> Types(const Path& p) {
    return std::vector<uint8_t>(p.types.Data(), p.types.Data() + p.types.Count());
}
inline std::vector<uint32_t> Figures(const Path& p) {
    return std::vector<uint32_t>(p.figures.Data(), p.figures.Data() + p.figures.Count());
}

}  // namespace kx5
