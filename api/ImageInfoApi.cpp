// Image read-back exports: size, pixel format and single pixels.
#include "api/Handles.h"
#include "surfaces/Bitmap.h"
#include "surfaces/PixelAccess.h"

extern "C" {

// Nothing is written until both arguments have passed, so a refused call leaves *width as it was.
GpStatus KXGdipGetImageWidth(GpImage* image, UINT* width) {
    if (!ToObject(image) || !width) return InvalidParameter;
    *width = UINT(ToObject(image)->GetWidth());
    return Ok;
}

GpStatus KXGdipGetImageHeight(GpImage* image, UINT* height) {
    if (!ToObject(image) || !height) return InvalidParameter;
    *height = UINT(ToObject(image)->GetHeight());
    return Ok;
}

// The format is worked out from the bitmap by ReportedPixelFormat, which need not match how the
// pixels are stored.
GpStatus KXGdipGetImagePixelFormat(GpImage* image, PixelFormat* format) {
    if (!ToObject(image) || !format) return InvalidParameter;
    *format = kx5::ReportedPixelFormat(*ToObject(image));
    return Ok;
}

GpStatus KXGdipBitmapGetPixel(GpBitmap* bitmap, INT x, INT y, ARGB* color) {
    if (!ToObject(bitmap) || !color) return InvalidParameter;
    // The coordinates are not checked here; ReadPixel gets them as given and its status goes back
    // to the caller.
    return kx5::ReadPixel(*ToObject(bitmap), x, y, color);
}

GpStatus KXGdipBitmapSetPixel(GpBitmap* bitmap, INT x, INT y, ARGB color) {
    if (!ToObject(bitmap)) return InvalidParameter;
    return kx5::WritePixel(*ToObject(bitmap), x, y, color);
}

}  // extern "C"
