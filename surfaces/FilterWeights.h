// FilterWeights: the normalised sinc taps of image resampling along one axis, and the two
// caches that keep them per 1/128-pixel bucket of the sample position. Each thread has its
// own pair, so a draw never reads taps another thread's draw is replacing.
#pragma once

#include "foundation/Fixed.h"

namespace kx5 {

struct FilterWeights {
    int32_t radius;  // 1, 2 or 4
    Fixed step;      // scale of the filter argument per source pixel, 2^-16 ... 1.0
    int32_t count;   // taps
    int32_t start;   // source offset of the first tap from the whole part of the position
    Fixed* weights;  // count taps summing to 1.0 up to rounding; part of the same block
};

struct FilterWeightCache {
    static constexpr int32_t kSize = 128;
    FilterWeights* entries[kSize] = {};
    ~FilterWeightCache();
};

// The smallest step a weight table is built for, and the most taps one may have; sampling
// falls back to nearest for steps below either (a reduction beyond 2k / 256 at radius k).
constexpr Fixed kMinFilterStep = Fixed(1) << 16;
constexpr int32_t kMaxFilterTaps = 256;

inline bool FilterStepUsable(int32_t k, Fixed step) {
    return step >= kMinFilterStep &&
           FixedDiv(FixedFromInt(2 * k), step) <= FixedFromInt(kMaxFilterTaps);
}

// The calling thread's caches, freed when it ends.
FilterWeightCache& HorizontalWeights();
FilterWeightCache& VerticalWeights();

// sin(pi t) / (pi t), and 1.0 at 0.
Fixed Sinc(Fixed t);
// The taps for the position fraction f (0 <= f < 1.0), radius k and step s (kMinFilterStep
// to 1.0); null when out of memory. The caller frees the block with Free.
FilterWeights* BuildFilterWeights(Fixed f, int32_t k, Fixed s);
// The cached taps of bucket fraction >> 25, built when the bucket holds none for (k, s); null
// when out of memory. fraction is the low word of the position.
const FilterWeights* GetFilterWeights(FilterWeightCache* cache, uint32_t fraction, int32_t k,
                                      Fixed s);

}  // namespace kx5
