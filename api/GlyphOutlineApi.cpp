// Glyph outline export.
#include "api/Handles.h"
#include "fonts/Font.h"

extern "C" {

UINT KXGdipGetGlyphOutline(GpFont* font, UINT code, UINT format, GLYPHMETRICS* metrics,
                           DWORD bufferSize, void* buffer, const MAT2*) {
    // Failures are reported as GDI_ERROR because the return value is a size, not a GpStatus.
    if (!ToObject(font) || !ToObject(font)->isTrueType) return GDI_ERROR;
    // Bitmap formats are refused here; the matrix argument is ignored.
    if (format != GGO_METRICS && format != GGO_NATIVE) return GDI_ERROR;
    return ToObject(font)->GetGlyphOutline(code, format, metrics, bufferSize, buffer);
}

}  // extern "C"
