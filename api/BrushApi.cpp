// Brush exports that apply to every brush type, and the solid fill.
#include "api/Handles.h"
#include "brushes/SolidBrush.h"
#include "foundation/Memory.h"
#include "graphics/Lifecycle.h"

using kx5::Brush;
using kx5::IsDefaultBrush;
using kx5::SolidBrush;

extern "C" {

// Every colour, opaque black and white too, gives the caller a brush of its own: one it may
// recolour, and one no shutdown frees.
GpStatus KXGdipCreateSolidFill(ARGB color, GpSolidFill** brush) {
    if (!brush) return InvalidParameter;
    SolidBrush* created = kx5::New<SolidBrush>(color);
    *brush = ToHandle(created);
    return created ? Ok : OutOfMemory;
}

GpStatus KXGdipSetSolidFillColor(GpSolidFill* brush, ARGB color) {
    if (!brush) return InvalidParameter;
    SolidBrush* solid = ToObject(brush);
    if (solid->type != BrushTypeSolidColor) return InvalidParameter;
    // The library's default brushes are shared by pens and never handed out; should one come
    // back here it keeps its colour.
    if (IsDefaultBrush(solid)) return InvalidParameter;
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
    if (!IsDefaultBrush(object)) kx5::Delete(object);
    return Ok;
}

}  // extern "C"
