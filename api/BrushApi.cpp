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
    *brush = NewHandle(created);
    return *brush ? Ok : OutOfMemory;
}

GpStatus KXGdipSetSolidFillColor(GpSolidFill* brush, ARGB color) {
    SolidBrush* solid = ToObject(brush);
    if (!solid) return InvalidParameter;
    // The library's default brushes are shared by pens and never handed out; should one come
    // back here it keeps its colour.
    if (IsDefaultBrush(solid)) return InvalidParameter;
    solid->color = color;
    return Ok;
}

GpStatus KXGdipCloneBrush(GpBrush* brush, GpBrush** cloneBrush) {
    Brush* object = ToObject(brush);
    if (!object || !cloneBrush) return InvalidParameter;
    *cloneBrush = NewHandle(object->Clone());
    return *cloneBrush ? Ok : OutOfMemory;
}

GpStatus KXGdipDeleteBrush(GpBrush* brush) {
    Brush* object = TakeObject(brush);
    if (!object) return InvalidParameter;
    if (!IsDefaultBrush(object)) kx5::Delete(object);
    return Ok;
}

}  // extern "C"
