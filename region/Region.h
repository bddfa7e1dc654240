// Region: an area of the device plane, held as a 1-bit mask from the device origin plus three
// flags. A region is in exactly one state: infinite (the whole plane), empty, or masked, where
// pixel (x, y) belongs to it when the mask pixel is set, or, beyond the mask's area, when the
// outside flag is set.
//
// Operations that need a new mask report OutOfMemory when it cannot be had (or would be larger
// than kMaxMaskSide on a side) and leave the region as it was.
#pragma once

#include "foundation/Fixed.h"

namespace kx5 {

class Bitmap;
class Matrix;
class Path;
struct MaskRow;

class Region {
public:
    Region() = default;  // infinite, outside flag 1, no mask
    ~Region();
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;

    // Masked regions of a shape's pixels, as the fill pipeline paints them; a shape without
    // pixels stays masked, with the bounds (mask width, mask height, -width, -height). Each
    // writes null to *out on failure.
    static GpStatus FromRect(const FixedRect& rect, Region** out);
    static GpStatus FromIntRect(const IntRect& rect, Region** out);
    static GpStatus FromPath(const Path& path, Region** out);
    // The same, for a caller that only looks at pixels left of limitX and above limitY: the
    // mask stops there, so a shape far larger than the caller's area costs no more than it.
    static GpStatus FromPathWithin(const Path& path, int32_t limitX, int32_t limitY,
                                   Region** out);
    // A copy; a copied mask is normalised into it.
    GpStatus Clone(Region** out) const;

    bool IsMasked() const { return !infinite && !empty; }
    void SetInfinite();
    void SetEmpty();

    bool Contains(int32_t x, int32_t y) const;
    // Whether the four corners, tested in the order (x, y), (x + w, y), (x, y + h),
    // (x + w, y + h), all belong to the region.
    bool ContainsRect(Fixed x, Fixed y, Fixed width, Fixed height) const;
    bool Equals(const Region& other) const;

    // This region combined with other by the mode (0 Replace, 1 Intersect, 2 Union, 3 Xor,
    // 4 Exclude: this minus other, 5 Complement: other minus this); other may be this region.
    // InvalidParameter, nothing changed, for any other mode.
    GpStatus Combine(const Region& other, CombineMode mode);
    // The same, every row of both masks taken in full into a new mask: the plain form the
    // combination above, which skips what the regions' bounds leave out, must equal.
    GpStatus CombineEveryRow(const Region& other, CombineMode mode);
    // Every pixel of a new mask mapped back through the inverse; a matrix without inverse
    // leaves an empty region.
    GpStatus Transform(const Matrix& matrix);
    // InvalidParameter, nothing changed, for an offset that would move the mask past
    // kMaxMaskSide (or the far corner past the coordinate range).
    GpStatus Translate(Fixed dx, Fixed dy);

    int32_t MaskWidth() const;
    int32_t MaskHeight() const;
    // Where each row of the mask has its set pixels (MaskBits.h), found on first use and
    // dropped with the mask; null without mask or memory.
    const MaskRow* Rows() const;

    bool outside = true;
    bool infinite = true;
    bool empty = false;
    FixedRect bounds{-kFixedOne, -kFixedOne, -kFixedOne, -kFixedOne};
    Bitmap* mask = nullptr;  // changed only through SetMask

private:
    mutable MaskRow* rows = nullptr;

    // Replaces the mask (destroying the old one) and drops its rows.
    void SetMask(Bitmap* newMask);
    GpStatus Combine(const Region& other, CombineMode mode, bool everyRow);
    GpStatus PaintMask(const Path& path, int64_t limitX, int64_t limitY);
    // Takes a new mask (null for 0 x 0; it may be the mask itself): infinite when all of it
    // is set and the outside flag is, empty when none of it is set, masked with the box of its
    // set pixels otherwise. The box is searched for unless known (then knownClear says
    // whether no pixel is set).
    void Normalise(Bitmap* newMask, const IntRect* knownBox = nullptr, bool knownClear = false);
};

}  // namespace kx5
