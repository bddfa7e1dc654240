// SolidBrush: one colour, cached as one row.
#pragma once

#include "brushes/Brush.h"

namespace kx5 {

class SolidBrush : public Brush {
public:
    explicit SolidBrush(ARGB c) : color(c) { type = BrushTypeSolidColor; }

    Brush* Clone() const override;
    GpStatus Prepare(Graphics* graphics, const IntRect* area, IntRect* outCacheRect,
                     Bitmap** outCache) override;
    void MapToCache(int32_t* x, int32_t* y) const override;

    ARGB color;

private:
    // The cache row holds filledColor in its first filledWidth pixels.
    ARGB filledColor = 0;
    int32_t filledWidth = 0;
};

}  // namespace kx5
