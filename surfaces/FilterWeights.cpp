// FilterWeights: building the normalised taps and the bucket caches.
#include "surfaces/FilterWeights.h"

#include <cstring>

#include "foundation/Memory.h"

namespace kx5 {

FilterWeightCache& HorizontalWeights() {
    static thread_local FilterWeightCache cache;
    return cache;
}

FilterWeightCache& VerticalWeights() {
    static thread_local FilterWeightCache cache;
    return cache;
}

FilterWeightCache::~FilterWeightCache() {
    for (FilterWeights*& e : entries) {
        Free(e);
        e = nullptr;
    }
}

Fixed Sinc(Fixed t) {
    if (t == 0) return kFixedOne;
    const Fixed u = FixedMul(t, kFixedPi);
    return FixedDiv(FixedSin(u), u);
}

FilterWeights* BuildFilterWeights(Fixed f, int32_t k, Fixed s) {
    if (k < 1 || !FilterStepUsable(k, s)) return nullptr;
    const Fixed span = FixedFromInt(2 * k);
    const int64_t capacity = FixedCeil(FixedDiv(span, s));
    const size_t bytes = sizeof(FilterWeights) + size_t(capacity) * sizeof(Fixed);
    auto* block = static_cast<uint8_t*>(Allocate(bytes));
    if (!block) return nullptr;
    memset(block, 0, bytes);
    auto* w = reinterpret_cast<FilterWeights*>(block);
    w->radius = k;
    w->step = s;
    w->weights = reinterpret_cast<Fixed*>(block + sizeof(FilterWeights));

    // The leftmost tap whose argument (start - f) * s is above -k.
    const Fixed limit = -FixedFromInt(k);
    Fixed t = FixedMul(f, -s);
    int32_t start = 0;
    while (t > limit) t -= s, --start;
    ++start, t += s;
    w->start = start;

    Fixed sum = 0;
    int32_t count = 0;
    while (FixedFloor(t) < k && count < capacity) {
        w->weights[count] = Sinc(t);
        sum += w->weights[count++];
        t += s;
    }
    for (int32_t i = 0; i < count; ++i) w->weights[i] = FixedDiv(w->weights[i], sum);
    w->count = count;
    return w;
}

const FilterWeights* GetFilterWeights(FilterWeightCache* cache, uint32_t fraction, int32_t k,
                                      Fixed s) {
    // Every position in a 1/128-pixel bucket shares its weights. They are built for the
    // bucket's own fraction, not for the position that happened to fill it first, so a draw's
    // pixels never depend on what was drawn before.
    FilterWeights*& entry = cache->entries[fraction >> 25];
    if (entry && entry->radius == k && entry->step == s) return entry;
    FilterWeights* built = BuildFilterWeights(Fixed(fraction & 0xFE000000u), k, s);
    if (!built) return nullptr;  // the old entry stays for later calls
    Free(entry);
    entry = built;
    return entry;
}

}  // namespace kx5
