// BMP files from memory: decoded, drawn unscaled, scaled, transformed and cut out with every
// interpolation mode into canvases of two depths, and drawn into.
#include <cstdint>

#include "api/Handles.h"
#include "surfaces/Bitmap.h"
#include "surfaces/BmpLoader.h"
#include "foundation/Memory.h"
#include "fuzz/FuzzSupport.h"

using namespace kx5;

namespace {

void DrawEveryWay(GpGraphics* g, GpImage* image, int w, int h, bool everyMode) {
    KXGdipDrawImageI(g, image, 1, 2);
    KXGdipDrawImageI(g, image, -w / 2, -h / 2);
    KXGdipDrawImagePointRectI(g, image, 4, 4, 1, 1, w - 1, h - 1, UnitPixel);
    KXGdipDrawImagePointRectI(g, image, -3, -3, -2, -2, w + 4, h + 4, UnitPixel);
    for (InterpolationMode mode = -1; mode <= 8; ++mode) {
        if (!everyMode && mode != InterpolationModeBilinear) continue;
        KXGdipSetInterpolationMode(g, mode);
        KXGdipDrawImageRectI(g, image, 3, 1, 29, 17);   // scaled to a fixed size
        KXGdipDrawImageRectI(g, image, 40, 30, -9, -7);  // mirrored
        const GpPoint rotated[3] = {{20, 2}, {38, 14}, {8, 20}};
        KXGdipDrawImagePointsI(g, image, rotated, 3);
        KXGdipDrawImageRectRectI(g, image, 2, 3, 31, 23, w / 4, h / 3, w - w / 4, h - h / 3,
                                 UnitPixel, nullptr, nullptr, nullptr);
    }
    // Sources partly outside the image, destinations mostly outside the surface, no area.
    KXGdipDrawImageRectI(g, image, 0, 0, w * 3, h * 2 + 1);
    const GpPoint rotated[3] = {{20, 2}, {38, 14}, {8, 20}};
    KXGdipDrawImagePointsRectI(g, image, rotated, 3, w / 3, h / 4, w / 2 + 1, h / 2 + 1,
                               UnitPixel, nullptr, nullptr, nullptr);
    KXGdipDrawImageRectRectI(g, image, 2, 3, 31, 23, -5, -7, w + 9, h + 11, UnitPixel, nullptr,
                             nullptr, nullptr);
    const GpPoint flat[3] = {{5, 5}, {5, 5}, {30, 30}};
    KXGdipDrawImagePointsI(g, image, flat, 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Started library;
    if (!library.ok) return 0;
    Bitmap* bitmap = DecodeBmp(data, size);
    if (!bitmap) return 0;
    GpImage* image = reinterpret_cast<GpImage*>(ToHandle(bitmap));
    // Sizes the draws derive from the image, kept where the arithmetic stays in range.
    const int w = bitmap->GetWidth() < (1 << 20) ? bitmap->GetWidth() : 1 << 20;
    const int h = bitmap->GetHeight() < (1 << 20) ? bitmap->GetHeight() : 1 << 20;
    for (int bits : {24, 8}) {
        fuzz::Canvas canvas(48, 40, bits);
        // Filtered shrinking costs in proportion to the source: large images get one mode.
        if (canvas.g) DrawEveryWay(canvas.g, image, w, h, bits == 24 && int64_t(w) * h <= 1 << 12);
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
