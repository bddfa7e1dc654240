// HatchBrush: a two-colour pattern of at most 8 x 8 pixels, fixed to the rendering origin.
#pragma once

#include "brushes/Brush.h"

namespace kx5 {

class HatchBrush : public Brush {
  public:
    HatchBrush(int32_t style, ARGB fore, ARGB back)
        : hatchStyle(style), foreColor(fore), backColor(back) {
        type = BrushTypeHatchFill;
    }

    Brush* Clone() const override;
    // The cache is one band of the pattern, area.width + pw wide and ph high, and cacheRect
    // is (0, 0, pw, ph); a band at least that wide is reused as it is.
    GpStatus Prepare(Graphics* graphics, const IntRect* area, IntRect* outCacheRect,
                     Bitmap** outCache) override;
    // An offset from the rendering origin to its pattern cell: floored modulo the period, so
    // offsets left of or above the origin keep the phase of those to its right.
    void MapToCache(int32_t* x, int32_t* y) const override;

    int32_t hatchStyle;
    ARGB foreColor;
    ARGB backColor;
};

}  // namespace kx5
