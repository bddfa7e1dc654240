// Graphics-context exports.
#include "api/Handles.h"
#include "foundation/Memory.h"
#include "geometry/Matrix.h"
#include "graphics/Graphics.h"
#include "surfaces/Bitmap.h"

using kx5::Graphics;

namespace {

// Takes the outcome of a Graphics creator. When nothing was created its status is passed on; when
// a graphics was created but got no handle, OutOfMemory replaces the status, as the caller has
// nothing to use.
GpStatus Store(GpStatus status, Graphics* created, GpGraphics** out) {
    *out = NewHandle(created);
    return created && !*out ? OutOfMemory : status;
}

}  // namespace

extern "C" {

GpStatus KXGdipCreateFromHDC(HDC hdc, const INT* size, GpGraphics** graphics) {
    if (!hdc || !graphics) return InvalidParameter;
    // Null to begin with, so that Store can tell a failed creation from a graphics that only lacks
    // a handle.
    Graphics* g = nullptr;
    // The size pointer is not checked here and goes to CreateFromHDC as it came, null included.
    const GpStatus status = Graphics::CreateFromHDC(hdc, size, &g);
    return Store(status, g, graphics);
}

GpStatus KXGdipCreateFromHWND(HWND hwnd, GpGraphics** graphics) {
    if (!hwnd || !graphics) return InvalidParameter;
    Graphics* g = nullptr;
    const GpStatus status = Graphics::CreateFromHWND(hwnd, &g);
    return Store(status, g, graphics);
}

GpStatus KXGdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics) {
    if (!ToObject(image) || !graphics) return InvalidParameter;
    Graphics* g = nullptr;
    const GpStatus status = Graphics::CreateOnBitmap(ToObject(image), &g);
    return Store(status, g, graphics);
}

GpStatus KXGdipDeleteGraphics(GpGraphics* graphics) {
    // TakeObject is used in place of ToObject because the object is about to be destroyed and the
    // handle must not lead to it afterwards.
    auto* object = TakeObject(graphics);
    if (!object) return InvalidParameter;
    kx5::Delete(object);
    return Ok;
}

GpStatus KXGdipSetWorldTransform(GpGraphics* graphics, GpMatrix* matrix) {
    if (!ToObject(graphics) || !ToObject(matrix)) return InvalidParameter;
    // The matrix is copied by value, so the caller may change or delete its own afterwards without
    // affecting this graphics.
    ToObject(graphics)->worldTransform = *ToObject(matrix);
    return Ok;
}

GpStatus KXGdipResetWorldTransform(GpGraphics* graphics) {
    if (!ToObject(graphics)) return InvalidParameter;
    // A default-constructed Matrix stands for no transform and replaces whatever had been built
    // up.
    ToObject(graphics)->worldTransform = kx5::Matrix();
    return Ok;
}

GpStatus KXGdipMultiplyWorldTransform(GpGraphics* graphics, const GpMatrix* matrix,
                                      GpMatrixOrder order) {
    if (!ToObject(graphics) || !ToObject(matrix)) return InvalidParameter;
    // The order matters because matrix products do not commute. With a scale by 2 and a move by
    // 10, the point 1 goes to 12 when scaled first and to 22 when moved first. The translate,
    // scale and rotate exports below take the same argument for that reason.
    ToObject(graphics)->worldTransform.Multiply(*ToObject(matrix), order);
    return Ok;
}

GpStatus KXGdipTranslateWorldTransform(GpGraphics* graphics, Fixed dx, Fixed dy,
                                       GpMatrixOrder order) {
    if (!ToObject(graphics)) return InvalidParameter;
    ToObject(graphics)->worldTransform.Translate(dx, dy, order);
    return Ok;
}

GpStatus KXGdipScaleWorldTransform(GpGraphics* graphics, Fixed sx, Fixed sy, GpMatrixOrder order) {
    if (!ToObject(graphics)) return InvalidParameter;
    ToObject(graphics)->worldTransform.Scale(sx, sy, order);
    return Ok;
}

GpStatus KXGdipRotateWorldTransform(GpGraphics* graphics, Fixed angle, GpMatrixOrder order) {
    if (!ToObject(graphics)) return InvalidParameter;
    ToObject(graphics)->worldTransform.Rotate(angle, order);
    return Ok;
}

GpStatus KXGdipSetRenderingOrigin(GpGraphics* graphics, INT x, INT y) {
    if (!ToObject(graphics)) return InvalidParameter;
    // The origin is kept in whole units as x then y, unlike the fixed-point arguments of the
    // transform exports.
    ToObject(graphics)->renderingOrigin[0] = x;
    ToObject(graphics)->renderingOrigin[1] = y;
    return Ok;
}

GpStatus KXGdipGetDpiX(GpGraphics* graphics, Fixed* dpi) {
    if (!ToObject(graphics) || !dpi) return InvalidParameter;
    *dpi = ToObject(graphics)->DpiX();
    return Ok;
}

GpStatus KXGdipGetDpiY(GpGraphics* graphics, Fixed* dpi) {
    if (!ToObject(graphics) || !dpi) return InvalidParameter;
    *dpi = ToObject(graphics)->DpiY();
    return Ok;
}

GpStatus KXGdipSetGraphicsUpdateRect(GpGraphics* graphics, const GpRect* rect) {
    if (!ToObject(graphics) || !rect) return InvalidParameter;
    // The rectangle is copied, so the caller's need not outlive the call. Its size is stored
    // without a check.
    ToObject(graphics)->updateRect = *rect;
    return Ok;
}

GpStatus KXGdipResetGraphicsUpdateRect(GpGraphics* graphics) {
    if (!ToObject(graphics)) return InvalidParameter;
    // What counts as no restriction is left to ResetUpdateRect, so no rectangle value for it is
    // spelled out here.
    ToObject(graphics)->ResetUpdateRect();
    return Ok;
}

GpStatus KXGdipSetInterpolationMode(GpGraphics* graphics, InterpolationMode interpolationMode) {
    if (!ToObject(graphics)) return InvalidParameter;
    ToObject(graphics)->interpolationMode = interpolationMode;
    return Ok;
}

GpStatus KXGdipSaveGraphics(GpGraphics* graphics, GraphicsState* state) {
    if (!ToObject(graphics) || !state) return InvalidParameter;
    // Save writes the value that KXGdipRestoreGraphics later needs, so the caller has to keep it.
    return ToObject(graphics)->Save(state);
}

GpStatus KXGdipBeginContainer2(GpGraphics* graphics, GraphicsContainer* state) {
    // A container of this kind is simply a saved state, so the handle checks and the result are
    // those of KXGdipSaveGraphics.
    return KXGdipSaveGraphics(graphics, state);
}

GpStatus KXGdipRestoreGraphics(GpGraphics* graphics, GraphicsState state) {
    if (!ToObject(graphics)) return InvalidParameter;
    return ToObject(graphics)->Restore(state);
}

GpStatus KXGdipEndContainer(GpGraphics* graphics, GraphicsContainer state) {
    // This is the counterpart of KXGdipBeginContainer2: the container value is handed to Restore
    // like any saved state.
    return KXGdipRestoreGraphics(graphics, state);
}

GpStatus KXGdipBeginContainer(GpGraphics* graphics, const FixedRect*, const FixedRect*, GpUnit,
                              GraphicsContainer*) {
    // The handle is still checked, so a bad one gives InvalidParameter and a live one
    // NotImplemented. Nothing is saved and the container value is not written, so there is nothing
    // to pass to KXGdipEndContainer.
    return ToObject(graphics) ? NotImplemented : InvalidParameter;
}

GpStatus KXGdipBeginContainerI(GpGraphics* graphics, const GpRect*, const GpRect*, GpUnit,
                               GraphicsContainer*) {
    // The integer form answers exactly as the fixed-point one does, and its rectangles and unit
    // are ignored too.
    return ToObject(graphics) ? NotImplemented : InvalidParameter;
}

GpStatus KXGdipGraphicsClear(GpGraphics* graphics, ARGB color) {
    if (!ToObject(graphics)) return InvalidParameter;
    // The status of Clear goes back unchanged, so a failure while clearing reaches the caller.
    return ToObject(graphics)->Clear(color);
}

}  // extern "C"
