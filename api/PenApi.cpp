// Pen exports.
#include "api/Handles.h"
#include "brushes/Brush.h"
#include "foundation/Memory.h"
#include "raster/Pen.h"

using kx5::Pen;

namespace {

// Takes over the new pen, which may be null when its factory failed. That case and a failed handle
// both give a null *out and OutOfMemory.
GpStatus Store(Pen* created, GpPen** out) {
    *out = NewHandle(created);
    return *out ? Ok : OutOfMemory;
}

}  // namespace

extern "C" {

// The unit has no name because it is not read: width reaches the pen as the number given, whatever
// unit the caller passes.
GpStatus KXGdipCreatePen1(ARGB color, Fixed width, GpUnit, GpPen** pen) {
    if (!pen) return InvalidParameter;
    return Store(Pen::CreateWithColour(color, width), pen);
}

GpStatus KXGdipCreatePen2(GpBrush* brush, Fixed width, GpUnit, GpPen** pen) {
    // A brush handle of any type passes this check, since GpBrush sets no brush type.
    if (!ToObject(brush) || !pen) return InvalidParameter;
    // The brush handle is not closed here, so it still belongs to the caller, who has to delete
    // it.
    return Store(Pen::CreateWithBrush(*ToObject(brush), width), pen);
}

// Pens cannot be cloned.
GpStatus KXGdipClonePen(GpPen* pen, GpPen** clonepen) {
    // The arguments are still checked, so a dead handle gives InvalidParameter and only a
    // well-formed call gets a null clone with OutOfMemory.
    if (!ToObject(pen) || !clonepen) return InvalidParameter;
    *clonepen = nullptr;
    return OutOfMemory;
}

GpStatus KXGdipDeletePen(GpPen* pen) {
    // TakeObject closes the handle before the pen is destroyed, so deleting it again gives
    // InvalidParameter.
    auto* object = TakeObject(pen);
    if (!object) return InvalidParameter;
    kx5::Delete(object);
    return Ok;
}

GpStatus KXGdipSetPenWidth(GpPen* pen, Fixed width) {
    if (!ToObject(pen)) return InvalidParameter;
    // The width is stored as given, with no range check here, like the miter limit and the dash
    // offset.
    ToObject(pen)->width = width;
    return Ok;
}

GpStatus KXGdipSetPenLineCap197819(GpPen* pen, GpLineCap startCap, GpLineCap endCap,
                                   GpDashCap dashCap) {
    if (!ToObject(pen)) return InvalidParameter;
    // All three caps are replaced together; to change one and keep the others, use the export for
    // that cap.
    Pen* p = ToObject(pen);
    p->startCap = startCap;
    p->endCap = endCap;
    p->dashCap = dashCap;
    return Ok;
}

GpStatus KXGdipSetPenStartCap(GpPen* pen, GpLineCap startCap) {
    if (!ToObject(pen)) return InvalidParameter;
    ToObject(pen)->startCap = startCap;
    return Ok;
}

GpStatus KXGdipSetPenEndCap(GpPen* pen, GpLineCap endCap) {
    if (!ToObject(pen)) return InvalidParameter;
    ToObject(pen)->endCap = endCap;
    return Ok;
}

GpStatus KXGdipSetPenDashCap197819(GpPen* pen, GpDashCap dashCap) {
    if (!ToObject(pen)) return InvalidParameter;
    ToObject(pen)->dashCap = dashCap;
    return Ok;
}

GpStatus KXGdipSetPenLineJoin(GpPen* pen, GpLineJoin lineJoin) {
    if (!ToObject(pen)) return InvalidParameter;
    ToObject(pen)->lineJoin = lineJoin;
    return Ok;
}

GpStatus KXGdipSetPenMiterLimit(GpPen* pen, Fixed miterLimit) {
    if (!ToObject(pen)) return InvalidParameter;
    ToObject(pen)->miterLimit = miterLimit;
    return Ok;
}

// Strokes are always centred on the path: the alignment is accepted and not kept.
GpStatus KXGdipSetPenMode(GpPen* pen, GpPenAlignment) {
    return ToObject(pen) ? Ok : InvalidParameter;
}

GpStatus KXGdipSetPenColor(GpPen* pen, ARGB argb) {
    if (!ToObject(pen)) return InvalidParameter;
    // Colour and brush go through methods that return a status, where the caps, join and width are
    // plain field writes that always give Ok.
    return ToObject(pen)->SetColour(argb);
}

GpStatus KXGdipSetPenBrushFill(GpPen* pen, GpBrush* brush) {
    if (!ToObject(pen) || !ToObject(brush)) return InvalidParameter;
    // As in KXGdipCreatePen2, the brush handle stays open and remains the caller's.
    return ToObject(pen)->SetBrush(*ToObject(brush));
}

GpStatus KXGdipSetPenDashStyle(GpPen* pen, GpDashStyle dashstyle) {
    if (!ToObject(pen)) return InvalidParameter;
    // The style goes through a method whose status is returned, so a caller has to check it before
    // relying on the new style.
    return ToObject(pen)->SetDashStyle(dashstyle);
}

GpStatus KXGdipSetPenDashOffset(GpPen* pen, Fixed offset) {
    if (!ToObject(pen)) return InvalidParameter;
    ToObject(pen)->dashOffset = offset;
    return Ok;
}

GpStatus KXGdipSetPenDashArray(GpPen* pen, const Fixed* dash, INT count) {
    if (!ToObject(pen)) return InvalidParameter;
    // Neither dash nor count is checked here: SetDashArray gets both as given, a null array
    // included, and its status is the answer.
    return ToObject(pen)->SetDashArray(dash, count);
}

GpStatus KXGdipSetPenCompoundArray(GpPen* pen, const Fixed* dash, INT count) {
    if (!ToObject(pen)) return InvalidParameter;
    // The array and count are handed over unchecked here as well, and the verdict is
    // SetCompoundArray's.
    return ToObject(pen)->SetCompoundArray(dash, count);
}

}  // extern "C"
