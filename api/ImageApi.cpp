// Bitmap and image exports: creation, disposal and the six draws.
#include "api/Handles.h"
#include "foundation/Memory.h"
#include "graphics/Graphics.h"
#include "surfaces/Bitmap.h"
#include "surfaces/BmpLoader.h"
#include "surfaces/ImageDrawing.h"

using kx5::Bitmap;
using kx5::Graphics;

namespace {

// Writes the handle and hands over the bitmap's construction status, which it then forgets.
GpStatus Store(Bitmap* created, GpBitmap** out) {
    // A null bitmap is reported as OutOfMemory whatever made it null, a loader that returned
    // nothing included.
    if (!created) {
        *out = nullptr;
        return OutOfMemory;
    }
    // The status is read before NewHandle runs, because NewHandle destroys the bitmap when the
    // table cannot grow and lastStatus would then be gone with it.
    const GpStatus status = created->lastStatus;
    created->lastStatus = Ok;
    *out = NewHandle(created);
    // A bitmap whose construction failed still gets a live handle: the caller receives the failing
    // status together with a non-null handle that it has to dispose of. OutOfMemory replaces that
    // status only when no handle could be issued.
    return *out ? status : OutOfMemory;
}

// The checks every draw makes; Ok when it may go on.
GpStatus Usable(GpGraphics* graphics, GpImage* image) {
    // The handles are tested first, so surface is read only through a live graphics. A dead handle
    // gives InvalidParameter; a live graphics without a surface gives GenericError.
    if (!ToObject(graphics) || !ToObject(image)) return InvalidParameter;
    return ToObject(graphics)->surface ? Ok : GenericError;
}

// With no clip and an identity transform, a draw that keeps its size can go straight to
// DrawImageDirectOn; otherwise it takes the mapped route.
bool Unmapped(const Graphics& g) { return !g.clip && g.worldTransform.IsIdentity(); }

// The general route with the source's corner pixels at (x, y), (x + w - 1, y), (x, y + h - 1).
GpStatus DrawRect(Graphics* g, Bitmap* image, INT x, INT y, INT w, INT h, INT srcX, INT srcY,
                  INT srcW, INT srcH) {
    // The corners are pixel positions, not edges, hence the minus one: 4 by 3 pixels at (10, 20)
    // give p0 (10, 20), p1 (13, 20) and p2 (10, 22). A width of 1 puts p1 on p0, and a width of 0
    // puts it at x - 1; such sizes are passed on as they are.
    const GpPoint p0{x, y}, p1{x + w - 1, y}, p2{x, y + h - 1};
    return kx5::DrawImageMapped(g, image, p0, p1, p2, srcX, srcY, srcW, srcH);
}

}  // namespace

extern "C" {

GpStatus KXGdipCreateBitmapFromFile(const WCHAR* filename, GpBitmap** bitmap) {
    if (!filename || !bitmap) return InvalidParameter;
    return Store(kx5::LoadBitmapFile(filename), bitmap);
}

GpStatus KXGdipLoadImageFromFile(const WCHAR* filename, GpImage** image) {
    // Image and bitmap handles name the same kind of object, so the out pointer can be
    // reinterpreted. A null image stays null through the cast and is refused by the called export.
    return KXGdipCreateBitmapFromFile(filename, reinterpret_cast<GpBitmap**>(image));
}

GpStatus KXGdipCreateBitmapFromGdiDib(const BITMAPINFO* gdiBitmapInfo, void* gdiBitmapData,
                                      GpBitmap** bitmap) {
    if (!gdiBitmapInfo || !bitmap) return InvalidParameter;
    // gdiBitmapData is not checked here: a null goes to the constructor, and what that records in
    // lastStatus comes back through Store.
    return Store(kx5::New<Bitmap>(&gdiBitmapInfo->bmiHeader, gdiBitmapData), bitmap);
}

GpStatus KXGdipCreateBitmapFromGraphics(INT width, INT height, GpGraphics* target,
                                        GpBitmap** bitmap) {
    // The out pointer is tested before the size, since the size check writes a null handle through
    // it.
    if (!ToObject(target) || !bitmap) return InvalidParameter;
    // A negative size is bad input, not a row order: refused, a null handle written.
    if (width < 0 || height < 0) {
        *bitmap = nullptr;
        return InvalidParameter;
    }
    return Store(kx5::New<Bitmap>(width, height, ToObject(target)), bitmap);
}

GpStatus KXGdipDisposeImage(GpImage* image) {
    // Null counts as nothing to dispose of, but a dead handle is an error: disposing of one image
    // twice gives Ok, then InvalidParameter.
    if (!image) return Ok;
    // The handle is closed before the contexts are looked at, so even an image kept alive for a
    // context can no longer be reached by the caller.
    Bitmap* object = TakeObject(image);
    if (!object) return InvalidParameter;
    // A context still drawing on the image keeps its pixels until the context is deleted.
    if (object->contexts > 0) {
        // With the handle gone, this flag is what records that the caller has let go of the
        // bitmap.
        object->disposed = true;
        return Ok;
    }
    kx5::Delete(object);
    return Ok;
}

GpStatus KXGdipDrawImageI(GpGraphics* graphics, GpImage* image, INT x, INT y) {
    const GpStatus usable = Usable(graphics, image);
    if (usable != Ok) return usable;
    Graphics* g = ToObject(graphics);
    Bitmap* b = ToObject(image);
    // The whole image is drawn at its own size, so only the clip and the transform decide the
    // route.
    if (Unmapped(*g)) {
        kx5::DrawImageDirectOn(g, b, x, y, 0, 0, b->width, b->height);
        return Ok;
    }
    return DrawRect(g, b, x, y, b->width, b->height, 0, 0, b->width, b->height);
}

GpStatus KXGdipDrawImageRectI(GpGraphics* graphics, GpImage* image, INT x, INT y, INT width,
                              INT height) {
    const GpStatus usable = Usable(graphics, image);
    if (usable != Ok) return usable;
    Graphics* g = ToObject(graphics);
    Bitmap* b = ToObject(image);
    // Equal sizes mean one destination pixel for each source pixel. A 16 by 16 image drawn 16 by
    // 16 goes direct; drawn 32 by 16, or under a clip, it goes through DrawRect.
    if (width == b->width && height == b->height && Unmapped(*g)) {
        kx5::DrawImageDirectOn(g, b, x, y, 0, 0, width, height);
        return Ok;
    }
    return DrawRect(g, b, x, y, width, height, 0, 0, b->width, b->height);
}

GpStatus KXGdipDrawImagePointsI(GpGraphics* graphics, GpImage* image, const GpPoint* dstpoints,
                                INT count) {
    (void)count;
    const GpStatus usable = Usable(graphics, image);
    if (usable != Ok) return usable;
    // Three points are read whatever count says, so the array must hold at least three: where the
    // top left, top right and bottom left source pixels land.
    if (!dstpoints) return InvalidParameter;
    Bitmap* b = ToObject(image);
    return kx5::DrawImageMapped(ToObject(graphics), b, dstpoints[0], dstpoints[1], dstpoints[2],
                                0, 0, b->width, b->height);
}

GpStatus KXGdipDrawImagePointsRectI(GpGraphics* graphics, GpImage* image, const GpPoint* points,
                                    INT count, INT srcx, INT srcy, INT srcwidth, INT srcheight,
                                    GpUnit srcUnit, const GpImageAttributes* imageAttributes,
                                    DrawImageAbort callback, void* callbackData) {
    (void)count, (void)srcUnit, (void)imageAttributes, (void)callback, (void)callbackData;
    const GpStatus usable = Usable(graphics, image);
    if (usable != Ok) return usable;
    // Three points are needed here too, whatever count says. The source rectangle is passed on
    // unchanged, and srcUnit has no effect on it.
    if (!points) return InvalidParameter;
    return kx5::DrawImageMapped(ToObject(graphics), ToObject(image), points[0], points[1],
                                points[2], srcx, srcy, srcwidth, srcheight);
}

GpStatus KXGdipDrawImageRectRectI(GpGraphics* graphics, GpImage* image, INT dstx, INT dsty,
                                  INT dstwidth, INT dstheight, INT srcx, INT srcy, INT srcwidth,
                                  INT srcheight, GpUnit srcUnit,
                                  const GpImageAttributes* imageAttributes,
                                  DrawImageAbort callback, void* callbackData) {
    (void)srcUnit, (void)imageAttributes, (void)callback, (void)callbackData;
    const GpStatus usable = Usable(graphics, image);
    if (usable != Ok) return usable;
    Graphics* g = ToObject(graphics);
    Bitmap* b = ToObject(image);
    // The size is compared with the source rectangle, not with the whole bitmap: a 10 by 10 piece
    // of a larger sheet goes direct when drawn 10 by 10.
    if (dstwidth == srcwidth && dstheight == srcheight && Unmapped(*g)) {
        kx5::DrawImageDirectOn(g, b, dstx, dsty, srcx, srcy, srcwidth, srcheight);
        return Ok;
    }
    return DrawRect(g, b, dstx, dsty, dstwidth, dstheight, srcx, srcy, srcwidth, srcheight);
}

GpStatus KXGdipDrawImagePointRectI(GpGraphics* graphics, GpImage* image, INT x, INT y, INT srcx,
                                   INT srcy, INT srcwidth, INT srcheight, GpUnit srcUnit) {
    (void)srcUnit;
    const GpStatus usable = Usable(graphics, image);
    if (usable != Ok) return usable;
    // No destination size is given, so there is no choice of route here: CopyImageRect gets the
    // position and the source rectangle, and its status is the answer.
    return kx5::CopyImageRect(ToObject(graphics), ToObject(image), x, y, srcx, srcy, srcwidth,
                              srcheight);
}

}  // extern "C"
