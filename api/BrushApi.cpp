// Brush exports that apply to every brush type, and the solid fill.
#include "api/Handles.h"
#include "brushes/SolidBrush.h"
#include "foundation/Memory.h"
#include "graphics/Lifecycle.h"

using kx5::Brush;
using kx5::SolidBrush;

namespace {

bool IsDefault(const Brush* brush) {
    return brush == kx5::DefaultWhiteBrush() || brush == kx5::DefaultBlackBrush();
}

}  // namespace

extern "C" {

GpStatus KXGdipCreateSolidFill(ARGB color, GpSolidFill** brush) {
    if (!brush) return InvalidParameter;
    SolidBrush* shared = color == 0xFF000000   ? kx5::DefaultBlackBrush()
                         : color == 0xFFFFFFFF ? kx5::DefaultWhiteBrush()
                                               : nullptr;
    // Without the default (library not started, or its allocation failed) a private brush.
    SolidBrush* created = shared ? shared : kx5::New<SolidBrush>(color);
    *brush = ToHandle(created);
    return created ? Ok : OutOfMemory;
}

GpStatus KXGdipSetSolidFillColor(GpSolidFill* brush, ARGB color) {
    if (!brush) return InvalidParameter;
    SolidBrush* solid = ToObject(brush);
    if (solid->type != BrushTypeSolidColor) return InvalidParameter;
    // A default brush is shared by every holder and by pens: it keeps its colour.
    if (IsDefault(solid)) return InvalidParameter;
    solid->color = color;
    return Ok;
}

GpStatus KXGdipCloneBrush(GpBrush* brush, GpBrush** cloneBrush) {
    if (!brush || !cloneBrush) return InvalidParameter;
    Brush* clone = ToObject(brush)->Clone();
    *cloneBrush = ToHandle(clone);
    return clone ? Ok : OutOfMemory;
}

GpStatus KXGdipDeleteBrush(GpBrush* brush) {
    if (!brush) return InvalidParameter;
    Brush* object = ToObject(brush);
    if (!IsDefault(object)) kx5::Delete(object);
    return Ok;
}

}  // extern "C"
