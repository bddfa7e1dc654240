// BlockTransfer.cpp - KXBitBlt: SRCCOPY between any two raster device contexts.
//
// The rectangle is clipped to the destination's and the source's drawable areas (bitmap
// bounds, the screen, a window's client area); what falls outside either is left unchanged.
// Pixels of the same format are copied as raw values; otherwise each goes through its colour
// (see PixelSurface.h for the conversions). Rows are staged in a buffer and walked in the
// order that keeps an overlapping copy within one surface correct. A zero or negative
// width or height copies nothing and succeeds; plotters take no block transfers.
#include <stdlib.h>

#include <algorithm>

#include "foundation/platform/DeviceObjects.h"

using namespace kx5::platform;

extern "C" BOOL KXBitBlt(HDC dst, INT x, INT y, INT width, INT height, HDC src, INT srcX, INT srcY,
                         DWORD rop) {
    if (rop != SRCCOPY) return FALSE;
    const DcObject* d = Find<DcObject>(dst);
    const DcObject* s = Find<DcObject>(src);
    if (!d || !s || d->type == DcType::Plotter || s->type == DcType::Plotter) return FALSE;
    Target dt, st;
    if (!TargetOf(d, &dt) || !TargetOf(s, &st)) return FALSE;
    if (width <= 0 || height <= 0) return TRUE;

    // Destination rectangle [x0, x1) x [y0, y1) in the destination's coordinates; a source
    // point is the destination point plus (dx, dy).
    const int64_t dx = int64_t(srcX) - x, dy = int64_t(srcY) - y;
    int64_t x0 = std::max({int64_t(x), int64_t(dt.clip.left), st.clip.left - dx});
    int64_t y0 = std::max({int64_t(y), int64_t(dt.clip.top), st.clip.top - dy});
    int64_t x1 = std::min({int64_t(x) + width, int64_t(dt.clip.right), st.clip.right - dx});
    int64_t y1 = std::min({int64_t(y) + height, int64_t(dt.clip.bottom), st.clip.bottom - dy});
    if (x1 <= x0 || y1 <= y0) return TRUE;

    const Surface& ds = *dt.surface;
    const Surface& ss = *st.surface;
    const int32_t n = int32_t(x1 - x0);
    uint32_t* row = static_cast<uint32_t*>(malloc(size_t(n) * sizeof(uint32_t)));
    if (!row) return FALSE;
    const bool raw = ds.SameFormat(ss);
    // Surface coordinates of the first pixel on each side.
    const int32_t dsx = int32_t(x0 + dt.originX), dsy = int32_t(y0 + dt.originY);
    const int32_t ssx = int32_t(x0 + dx + st.originX), ssy = int32_t(y0 + dy + st.originY);
    const int32_t rows = int32_t(y1 - y0);
    const bool backward = ds.bits == ss.bits && dsy > ssy;
    // Runs of one colour are common; remember the last conversion (a table search for an
    // indexed destination).
    COLORREF lastColour = ss.Decode(0);
    uint32_t lastValue = ds.Encode(lastColour);
    for (int32_t k = 0; k < rows; ++k) {
        int32_t r = backward ? rows - 1 - k : k;
        for (int32_t i = 0; i < n; ++i) {
            uint32_t v = ss.Load(ssx + i, ssy + r);
            row[i] = raw ? v : ss.Decode(v);
        }
        for (int32_t i = 0; i < n; ++i) {
            uint32_t v = row[i];
            if (!raw) {
                if (v != lastColour) lastColour = v, lastValue = ds.Encode(v);
                v = lastValue;
            }
            ds.Store(dsx + i, dsy + r, v);
        }
    }
    free(row);
    return TRUE;
}
