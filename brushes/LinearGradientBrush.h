// LinearGradientBrush: colours blended along a line from point1 (position 0) to point2
// (position 1.0) and repeated beyond them. Each Prepare maps the end points to device space and
// renders one period of the ramp into the cache: a row when the ramp has a horizontal part, 64
// columns of rows when it is vertical.
#pragma once

#include "brushes/Brush.h"

namespace kx5 {

class LinearGradientBrush : public Brush {
  public:
    // Null when out of memory. Both start with two stops, color1 at 0 and color2 at 1.0.
    static LinearGradientBrush* FromPoints(const FixedPoint& p1, const FixedPoint& p2, ARGB color1,
                                           ARGB color2);
    // Mode 1 Vertical, 2 ForwardDiagonal, 3 BackwardDiagonal, anything else Horizontal. A
    // diagonal of a rectangle too thin to have one gives point2 = point1: no period.
    static LinearGradientBrush* FromRect(const FixedRect& rect, ARGB color1, ARGB color2,
                                         int32_t mode);
    // An empty brush without stops; brushes are made by the creators.
    LinearGradientBrush() { type = BrushTypeLinearGradient; }
    ~LinearGradientBrush() override;

    LinearGradientBrush(const LinearGradientBrush&) = delete;
    LinearGradientBrush& operator=(const LinearGradientBrush&) = delete;

    Brush* Clone() const override;
    // The area is not used. The cache is rebuilt only when the period, direction, orientation,
    // stops, gamma flag, wrap mode or fromRect differ from those it was built with. Without a
    // period (N = 0) the cache is one cell of the first stop's colour. A device vector with
    // |dx| below 2^-16 or steeper than 2^16 : 1 is taken as vertical.
    GpStatus Prepare(Graphics* graphics, const IntRect* area, IntRect* outCacheRect,
                     Bitmap** outCache) override;
    // A device pixel to its cache cell.
    void MapToCache(int32_t* x, int32_t* y) const override;

    // Two stops: color1 at 0, color2 at 1.0. OutOfMemory keeps the old blend.
    GpStatus SetColors(ARGB color1, ARGB color2);
    // Copies of count stops. OutOfMemory for a negative count or failed allocation, and
    // InvalidParameter for a blend that does not rise (never falls) from position 0 to exactly
    // 1.0 over at least two stops; both keep the old blend.
    GpStatus SetPresetBlend(const ARGB* colors, const Fixed* positions, int32_t count);

    FixedPoint vector{0, 0};  // point2 - point1; the device-space vector after a Prepare
    FixedPoint point1{0, 0};
    FixedPoint point2{0, 0};
    FixedPoint origin{0, 0};  // the device point cache column 0 (or row 0) stands for
    ARGB* blendColors = nullptr;
    Fixed* blendPositions = nullptr;
    int32_t blendCount = 0;
    int32_t wrapMode = WrapModeTile;
    int32_t gammaCorrection = 0;
    int32_t fromRect = 0;  // the mirrored wrap modes (1 and 3) take effect only when set

  private:
    // What a cache was built from.
    struct CacheKey {
        int64_t period;
        int32_t direction;
        bool vertical;
        uint32_t blendSerial;
        int32_t gamma;
        int32_t wrap;
        int32_t fromRect;
        bool operator==(const CacheKey& o) const {
            return period == o.period && direction == o.direction && vertical == o.vertical &&
                   blendSerial == o.blendSerial && gamma == o.gamma && wrap == o.wrap &&
                   fromRect == o.fromRect;
        }
    };

    bool StoreStops(const ARGB* colors, const Fixed* positions, int32_t count);
    GpStatus BuildCache(Graphics* graphics, const CacheKey& key);

    uint32_t blendSerial_ = 0;  // raised by every change of the stops
    CacheKey built_{};
};

}  // namespace kx5
