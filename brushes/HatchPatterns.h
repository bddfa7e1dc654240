// The 53 hatch patterns: a period of at most 8 x 8 pixels, one byte per row.
#pragma once

#include <cstdint>

namespace kx5 {

struct HatchPattern {
    int32_t width, height;  // the period
    uint8_t rows[8];        // row y, pixel x: bit 7 - x, set for the foreground colour
};

constexpr int32_t kHatchStyleCount = 53;

// Indexed by style; brushes/HatchPatterns.cpp is generated from brushes/tools/.
extern const HatchPattern kHatchPatterns[kHatchStyleCount];

// The pattern a style paints: styles outside 1 ... 52 paint style 0's.
inline const HatchPattern& HatchPatternFor(int32_t style) {
    return kHatchPatterns[style > 0 && style < kHatchStyleCount ? style : 0];
}

inline bool HatchPixelSet(const HatchPattern& pattern, int32_t x, int32_t y) {
    return (pattern.rows[y] >> (7 - x)) & 1;
}

}  // namespace kx5
