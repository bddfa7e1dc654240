// BMP files from memory: decoded, drawn unscaled, scaled, transformed and cut out with every
// interpolation mode into canvases of two depths, and drawn into.
#include <cstdint>

#include "api/Handles.h"
#include "surfaces/Bitmap.h"
#include "surfaces/BmpLoader.h"
#include "foundation/Memory.h"
#include "fuzz/FuzzSupport.h"

using namespace kx5;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Started library;
    if (!library.ok) return 0;
    Bitmap* bitmap = DecodeBmp(data, size);
    if (!bitmap) return 0;
    GpImage* image = reinterpret_cast<GpImage*>(NewHandle(bitmap));
    // Sizes the draws derive from the image, kept where the arithmetic stays in range.
    const int w = bitmap->GetWidth() < (1 << 20) ? bitmap->GetWidth() : 1 << 20;
    const int h = bitmap->GetHeight() < (1 << 20) ? bitmap->GetHeight() : 1 << 20;
    for (int bits : {24, 8}) {
        fuzz::Canvas canvas(48, 40, bits);
        // Filtered shrinking costs in proportion to the source: large images get one mode.
        if (canvas.g) fuzz::DrawImageEveryWay(canvas.g, image, w, h, bits == 24 && int64_t(w) * h <= 1 << 12);
    }
    // The image as a target.
    GpGraphics* onImage = nullptr;
    fuzz::SolidInk ink(0x80FF4020);
    if (KXGdipGetImageGraphicsContext(image, &onImage) == Ok && onImage) {
        KXGdipFillRectangle(onImage, ink.brush(), FixedFromInt(-1), FixedFromInt(1),
                            FixedFromInt(7), FixedFromInt(1 << 20));
        KXGdipFillEllipse(onImage, ink.brush(), 0, 0, FixedFromInt(w), FixedFromInt(h));
        KXGdipDeleteGraphics(onImage);
    }
    KXGdipDisposeImage(image);
    return 0;
}
