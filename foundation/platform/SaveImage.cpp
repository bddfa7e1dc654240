// SaveImage.cpp - KXSaveDCImage: what a device context shows, as a 24-bit bottom-up BMP, or
// as an RGB PNG when the path ends in ".png" (any case) and the build has libpng.
//
// The picture is the context's whole area: the selected bitmap of a memory context, the
// screen, a window's client area (parts off the screen come out black), a plotter page.
// The path is a host path, not a device path; the file is replaced whole (FileReplacement).
#include <stdio.h>
#include <stdlib.h>

#include "foundation/PngWriter.h"
#include "foundation/platform/DeviceObjects.h"
#include "foundation/platform/ReplaceFile.h"

namespace kx5::platform {
namespace {

void Put16(BYTE* p, uint32_t v) {
    p[0] = BYTE(v);
    p[1] = BYTE(v >> 8);
}
void Put32(BYTE* p, uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

// The colour the context shows at (x, y): black outside what it reaches.
COLORREF Shown(const Target& t, int32_t x, int32_t y) {
    if (!t.Inside(x, y)) return 0;
    return t.surface->Decode(t.surface->Load(x + t.originX, y + t.originY));
}

struct PngSource {
    Target target;
    int32_t width;
};

void PngRow(const void* context, int32_t y, uint8_t* out) {
    const auto* s = static_cast<const PngSource*>(context);
    for (int32_t x = 0; x < s->width; ++x, out += 3) {
        const COLORREF c = Shown(s->target, x, y);
        out[0] = GetRValue(c), out[1] = GetGValue(c), out[2] = GetBValue(c);
    }
}

BOOL SavePng(const Target& t, int32_t width, int32_t height, const char* path) {
    const PngSource source = {t, width};
    kx5::PngPicture picture;
    picture.width = width;
    picture.height = height;
    picture.colour = kx5::PngColour::Rgb;
    picture.row = PngRow;
    picture.context = &source;
    FileReplacement file;
    const bool ok = file.Begin(path) &&
                    kx5::WritePng(file.File(), picture) == kx5::PngWritten::Ok && file.Commit();
    return ok ? TRUE : FALSE;
}

}  // namespace
}  // namespace kx5::platform

using namespace kx5::platform;

extern "C" BOOL KXSaveDCImage(HDC hdc, const char* path) {
    const DcObject* dc = Find<DcObject>(hdc);
    Target t;
    if (!dc || !path || !TargetOf(dc, &t)) return FALSE;
    int32_t width = t.surface->width, height = t.surface->height;
    if (dc->type == DcType::Window) width = dc->window->width, height = dc->window->height;
    const int32_t stride = StrideFor(width, 24);
    if (stride == 0 || height <= 0 || int64_t(stride) * height > INT32_MAX - 54) return FALSE;
    if (kx5::kHavePng && kx5::EndsInPng(path)) return SavePng(t, width, height, path);
    const uint32_t imageBytes = uint32_t(stride) * uint32_t(height);

    BYTE head[54] = {'B', 'M'};
    Put32(head + 2, 54 + imageBytes);
    Put32(head + 10, 54);
    Put32(head + 14, 40);
    Put32(head + 18, uint32_t(width));
    Put32(head + 22, uint32_t(height));
    Put16(head + 26, 1);
    Put16(head + 28, 24);
    Put32(head + 34, imageBytes);
    const uint32_t perMetre = uint32_t(ScreenDpi() * 10000 / 254);
    Put32(head + 38, perMetre);
    Put32(head + 42, perMetre);

    BYTE* row = static_cast<BYTE*>(calloc(size_t(stride), 1));
    FileReplacement replacement;
    FILE* file = row && replacement.Begin(path) ? replacement.File() : nullptr;
    bool ok = file && fwrite(head, sizeof head, 1, file) == 1;
    for (int32_t y = height - 1; ok && y >= 0; --y) {
        for (int32_t x = 0; x < width; ++x) {
            const COLORREF c = Shown(t, x, y);
            row[3 * x] = GetBValue(c);
            row[3 * x + 1] = GetGValue(c);
            row[3 * x + 2] = GetRValue(c);
        }
        ok = fwrite(row, size_t(stride), 1, file) == 1;
    }
    free(row);
    return ok && replacement.Commit() ? TRUE : FALSE;
}
