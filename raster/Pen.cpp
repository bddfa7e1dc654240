// Pen: brush sharing, and the dash and compound arrays.
#include "raster/Pen.h"

#include "brushes/SolidBrush.h"
#include "foundation/Memory.h"
#include "geometry/GrowableArray.h"
#include "graphics/Lifecycle.h"

namespace kx5 {

namespace {

// A copy of count entries, or null with *status set. A null array is InvalidParameter; then a
// count that cannot be had (CountFitsArray) is OutOfMemory, odd or not; then an odd count is
// InvalidParameter.
Fixed* CopyEntries(const Fixed* entries, int32_t count, GpStatus* status) {
    *status = Ok;
    if (!entries) {
        *status = InvalidParameter;
        return nullptr;
    }
    if (!CountFitsArray(count)) {
        *status = OutOfMemory;
        return nullptr;
    }
    if ((count & 1) != 0) {
        *status = InvalidParameter;
        return nullptr;
    }
    const uint32_t n = uint32_t(count);
    if (n == 0) return nullptr;
    Fixed* copy = AllocateArray<Fixed>(n);
    if (!copy) {
        *status = OutOfMemory;
        return nullptr;
    }
    for (uint32_t i = 0; i < n; ++i) copy[i] = entries[i];
    return copy;
}

// Replaces *array (count entries) with a copy of entries; unchanged on failure.
GpStatus ReplaceEntries(Fixed** array, int32_t* arrayCount, const Fixed* entries, int32_t count) {
    GpStatus status = Ok;
    Fixed* copy = CopyEntries(entries, count, &status);
    if (status != Ok) return status;
    Free(*array);
    *array = copy;
    *arrayCount = count;
    return Ok;
}

}  // namespace

Brush* BrushForColour(ARGB colour) {
    if (colour == 0xFF000000) return DefaultBlackBrush();
    if (colour == 0xFFFFFFFF) return DefaultWhiteBrush();
    return New<SolidBrush>(colour);
}

void ReleaseBrush(Brush* brush) {
    if (!IsDefaultBrush(brush)) Delete(brush);
}

Pen* Pen::CreateWithColour(ARGB colour, Fixed penWidth) {
    Pen* pen = New<Pen>();
    if (!pen) return nullptr;
    pen->width = penWidth;
    pen->brush = BrushForColour(colour);
    if (!pen->brush) {
        Delete(pen);
        return nullptr;
    }
    return pen;
}

Pen* Pen::CreateWithBrush(const Brush& source, Fixed penWidth) {
    Pen* pen = New<Pen>();
    if (!pen) return nullptr;
    pen->width = penWidth;
    pen->brush = source.Clone();
    pen->brushType = source.type;
    if (!pen->brush) {
        Delete(pen);
        return nullptr;
    }
    return pen;
}

Pen::~Pen() {
    ReleaseBrush(brush);
    // Freed whatever the counts say: an empty custom pattern may still hold a block.
    Free(dashArray);
    Free(compoundArray);
}

void Pen::AdoptBrush(Brush* replacement, GpBrushType replacementType) {
    ReleaseBrush(brush);
    brush = replacement;
    brushType = replacementType;
}

GpStatus Pen::SetColour(ARGB colour) {
    Brush* replacement = BrushForColour(colour);
    if (!replacement) return OutOfMemory;
    // The same default brush again: releasing the old one first must not destroy it.
    AdoptBrush(replacement, BrushTypeSolidColor);
    return Ok;
}

GpStatus Pen::SetBrush(const Brush& source) {
    Brush* clone = source.Clone();
    if (!clone) return OutOfMemory;
    AdoptBrush(clone, source.type);
    return Ok;
}

GpStatus Pen::SetDashStyle(int32_t style) {
    const Fixed one = kFixedOne, three = FixedFromInt(3);
    Fixed entries[6] = {three, one, one, one, one, one};
    int32_t count = 0;
    switch (style) {
        case DashStyleSolid:
            break;
        case DashStyleDash:
            entries[0] = dashOffset + three;
            count = 2;
            break;
        case DashStyleDot:
            entries[0] = dashOffset + one;
            count = 2;
            break;
        case DashStyleDashDot:
            count = 4;
            break;
        case DashStyleDashDotDot:
            count = 6;
            break;
        default:
            return Ok;
    }
    const GpStatus status = ReplaceEntries(&dashArray, &dashCount, entries, count);
    if (status == Ok) dashStyle = style;
    return status;
}

GpStatus Pen::SetDashArray(const Fixed* entries, int32_t count) {
    const GpStatus status = ReplaceEntries(&dashArray, &dashCount, entries, count);
    if (status == Ok) dashStyle = DashStyleCustom;
    return status;
}

GpStatus Pen::SetCompoundArray(const Fixed* entries, int32_t count) {
    return ReplaceEntries(&compoundArray, &compoundCount, entries, count);
}

}  // namespace kx5
