// Gamma correction of gradient ramps: linear channel values to display values and back.
#pragma once

#include <cstdint>

namespace kx5 {

// Display value of a linear channel value 0 ... 255; non-decreasing, 0 and 255 fixed.
extern const uint8_t kGammaTable[256];

// The linear value whose display value is v (0 ... 255): a bisection over kGammaTable that
// stops at the first entry it meets equal to v, or at the neighbour that brackets it.
int32_t InverseGamma(int32_t v);

}  // namespace kx5
