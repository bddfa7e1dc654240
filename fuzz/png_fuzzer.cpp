// PNG files from memory: decoded, drawn every way into canvases of two depths, and written
// again as a PNG picture (to nowhere), which must decode to the same pixels.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "api/Handles.h"
#include "foundation/Memory.h"
#include "foundation/PngWriter.h"
#include "fuzz/FuzzSupport.h"
#include "surfaces/Bitmap.h"
#include "surfaces/PngCodec.h"

using namespace kx5;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Started library;
    if (!library.ok) return 0;
    Bitmap* bitmap = DecodePng(data, size);
    if (!bitmap) return 0;
    GpImage* image = reinterpret_cast<GpImage*>(NewHandle(bitmap));
    const int w = bitmap->GetWidth() < (1 << 20) ? bitmap->GetWidth() : 1 << 20;
    const int h = bitmap->GetHeight() < (1 << 20) ? bitmap->GetHeight() : 1 << 20;
    for (int bits : {24, 8}) {
        fuzz::Canvas canvas(48, 40, bits);
        if (canvas.g) {
            fuzz::DrawImageEveryWay(canvas.g, image, w, h, bits == 24 && int64_t(w) * h <= 1 << 12);
        }
    }
    // Small images are encoded and decoded again: the pixels must survive.
    uint32_t palette[256];
    PngPicture picture;
    if (int64_t(w) * h <= 1 << 16 && PngPictureOf(bitmap, palette, &picture)) {
        char* bytes = nullptr;
        size_t length = 0;
        FILE* file = open_memstream(&bytes, &length);
        const bool written = file && WritePng(file, picture) == PngWritten::Ok;
        if (file) fclose(file);
        Bitmap* again = written ? DecodePng(reinterpret_cast<uint8_t*>(bytes), length) : nullptr;
        if (again) {
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    ARGB a = 0, b = 1;
                    bitmap->GetPixel(x, y, &a);
                    again->GetPixel(x, y, &b);
                    if (a != b) abort();
                }
            }
        }
        Delete(again);
        free(bytes);
    }
    KXGdipDisposeImage(image);
    return 0;
}
