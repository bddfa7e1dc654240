// Linear gradient brush exports. The wrap-mode argument of the creators is not used: every
// brush starts with WrapModeTile, and KXGdipSetLineWrapMode changes it.
#include "api/Handles.h"
#include "brushes/LinearGradientBrush.h"

using kx5::LinearGradientBrush;

namespace {

// The brush factories return only a pointer, with no reason for a failure, so OutOfMemory is the
// one error a creator can report once its arguments have passed.
GpStatus Store(LinearGradientBrush* created, GpLineGradient** out) {
    *out = NewHandle(created);
    return *out ? Ok : OutOfMemory;
}

// Fixed has 32 fraction bits, so 3 becomes 3 shifted left by 32. The integer creators use this to
// share the factories of the fixed-point ones.
Fixed Whole(INT v) { return kx5::FixedFromInt(v); }

// The brush behind a handle, or null for a handle that is not a live gradient (ToObject
// checks the type).
LinearGradientBrush* Gradient(GpLineGradient* brush) { return ToObject(brush); }

}  // namespace

extern "C" {

GpStatus KXGdipCreateLineBrush(const FixedPoint* point1, const FixedPoint* point2, ARGB color1,
                               ARGB color2, GpWrapMode, GpLineGradient** lineGradient) {
    // The points are dereferenced in the call below, so they are checked here, together with the
    // place for the result.
    if (!point1 || !point2 || !lineGradient) return InvalidParameter;
    return Store(LinearGradientBrush::FromPoints(*point1, *point2, color1, color2), lineGradient);
}

GpStatus KXGdipCreateLineBrushI(const GpPoint* point1, const GpPoint* point2, ARGB color1,
                                ARGB color2, GpWrapMode, GpLineGradient** lineGradient) {
    if (!point1 || !point2 || !lineGradient) return InvalidParameter;
    // Only the coordinates are converted; from here on the brush is made just as
    // KXGdipCreateLineBrush makes it, so equal points give equal brushes.
    const FixedPoint p1{Whole(point1->x), Whole(point1->y)};
    const FixedPoint p2{Whole(point2->x), Whole(point2->y)};
    return Store(LinearGradientBrush::FromPoints(p1, p2, color1, color2), lineGradient);
}

GpStatus KXGdipCreateLineBrushFromRect(const FixedRect* rect, ARGB color1, ARGB color2,
                                       LinearGradientMode mode, GpWrapMode,
                                       GpLineGradient** lineGradient) {
    if (!rect || !lineGradient) return InvalidParameter;
    return Store(LinearGradientBrush::FromRect(*rect, color1, color2, mode), lineGradient);
}

GpStatus KXGdipCreateLineBrushFromRectI(const GpRect* rect, ARGB color1, ARGB color2,
                                        LinearGradientMode mode, GpWrapMode,
                                        GpLineGradient** lineGradient) {
    if (!rect || !lineGradient) return InvalidParameter;
    // The width and height are converted as sizes, not turned into right and bottom edges, because
    // FixedRect holds the same four values as GpRect.
    const FixedRect r{Whole(rect->x), Whole(rect->y), Whole(rect->width), Whole(rect->height)};
    return Store(LinearGradientBrush::FromRect(r, color1, color2, mode), lineGradient);
}

GpStatus KXGdipSetLineColors(GpLineGradient* brush, ARGB color1, ARGB color2) {
    LinearGradientBrush* gradient = Gradient(brush);
    // A handle that is not a live gradient is InvalidParameter; otherwise the caller gets the
    // status of SetColors itself.
    return gradient ? gradient->SetColors(color1, color2) : InvalidParameter;
}

GpStatus KXGdipSetLinePresetBlend(GpLineGradient* brush, const ARGB* blend, const Fixed* positions,
                                  INT count) {
    LinearGradientBrush* gradient = Gradient(brush);
    // Only the pointers are checked here. The count goes on unchanged to SetPresetBlend, whose
    // status is returned, and both arrays are expected to hold that many entries.
    if (!gradient || !blend || !positions) return InvalidParameter;
    return gradient->SetPresetBlend(blend, positions, count);
}

GpStatus KXGdipSetLineGammaCorrection(GpLineGradient* brush, BOOL useGammaCorrection) {
    LinearGradientBrush* gradient = Gradient(brush);
    if (!gradient) return InvalidParameter;
    // A BOOL may be any non-zero integer, so it is reduced to 0 or 1: a caller's -1 is stored as
    // 1.
    gradient->gammaCorrection = useGammaCorrection ? 1 : 0;
    return Ok;
}

GpStatus KXGdipSetLineWrapMode(GpLineGradient* brush, GpWrapMode wrapmode) {
    LinearGradientBrush* gradient = Gradient(brush);
    if (!gradient) return InvalidParameter;
    // The mode is stored as given, and the colours and blend of the brush are left alone.
    gradient->wrapMode = wrapmode;
    return Ok;
}

}  // extern "C"
