// DirectDrawing.cpp - pens, solid brushes, KXFillRect, KXPolyline, KXSetPixel, KXGetPixel.
//
// Drawing works on every device context (memory, screen, window, plotter) and clips to its
// drawable area. Colours are quantised to the target's format (nearest table entry for
// indexed bitmaps).
//
// Pens: PS_SOLID only, any width >= 0, always drawn one pixel wide (the width is kept and
// reported by KXGetObjectW); other styles and negative widths fail with NULL.
//
// Lines: each segment from P0 = (x0, y0) to P1 = (x1, y1) paints the pixels of steps
// i = 0 .. n - 1 along its major axis (x when |dx| >= |dy|, so 45-degree lines are x-major),
// n = max(|dx|, |dy|): P1 itself is left out, so the last point of a polyline is not painted
// and a closed polyline paints every vertex once. Step i lies on the minor axis at the ideal
// line's offset i * |dminor| / |dmajor| rounded to the nearest pixel; an exact half rounds
// toward the smaller coordinate (up for x-major lines, left for y-major), whichever way the
// segment runs, so a segment drawn backwards paints the same pixels apart from its ends.
// The offset has the closed form (2 i |dminor| + |dmajor| - [minor step > 0]) / (2 |dmajor|),
// which lets a segment start at the first step inside the clip.
#include <new>

#include "foundation/Memory.h"
#include "foundation/platform/DeviceObjects.h"

namespace kx5::platform {
namespace {

constexpr uint32_t kLowColor = 0x00FFFFFF;

void Segment(const Target& t, uint32_t value, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    const int64_t adx = x1 >= x0 ? x1 - x0 : x0 - x1;
    const int64_t ady = y1 >= y0 ? y1 - y0 : y0 - y1;
    const bool xMajor = adx >= ady;
    const int64_t n = xMajor ? adx : ady;
    if (n == 0) return;
    const int64_t major0 = xMajor ? x0 : y0, minor0 = xMajor ? y0 : x0;
    const int64_t majorStep = (xMajor ? x1 >= x0 : y1 >= y0) ? 1 : -1;
    const int64_t minorStep = (xMajor ? y1 >= y0 : x1 >= x0) ? 1 : -1;
    const int64_t dMinor = xMajor ? ady : adx;
    // Steps whose major coordinate lies inside the clip.
    const int64_t lo = xMajor ? t.clip.left : t.clip.top;
    const int64_t hi = xMajor ? t.clip.right : t.clip.bottom;
    int64_t first = majorStep > 0 ? lo - major0 : major0 - (hi - 1);
    int64_t last = majorStep > 0 ? hi - 1 - major0 : major0 - lo;
    if (first < 0) first = 0;
    if (last > n - 1) last = n - 1;
    // offset(i) = floor((2 i dMinor + bias) / 2n), split so that no product leaves 64 bits:
    // i and dMinor are below 2^32, so i * dMinor fits unsigned.
    const uint64_t bias = uint64_t(n - (minorStep > 0 ? 1 : 0)), un = uint64_t(n);
    for (int64_t i = first; i <= last; ++i) {
        const uint64_t p = uint64_t(i) * uint64_t(dMinor);
        int64_t offset = int64_t(p / un + (2 * (p % un) + bias) / (2 * un));
        int64_t major = major0 + majorStep * i, minor = minor0 + minorStep * offset;
        int64_t px = xMajor ? major : minor, py = xMajor ? minor : major;
        if (t.Inside(px, py)) {
            t.surface->Store(int32_t(px + t.originX), int32_t(py + t.originY), value);
        }
    }
}

// The device context's target, or false.
bool Resolve(HDC hdc, DcObject** dc, Target* target) {
    *dc = Find<DcObject>(hdc);
    return *dc && TargetOf(*dc, target);
}

}  // namespace
}  // namespace kx5::platform

using namespace kx5::platform;

extern "C" HPEN KXCreatePen(INT style, INT width, COLORREF color) {
    if (style != PS_SOLID || width < 0) return nullptr;
    auto* pen = new (std::nothrow) PenObject;
    if (!pen) return nullptr;
    pen->log = LogPen{PS_SOLID, POINT{width, 0}, color & kLowColor};
    if (!Register(pen)) {
        delete pen;
        return nullptr;
    }
    return static_cast<HPEN>(pen->handle);
}

extern "C" HBRUSH KXCreateSolidBrush(COLORREF color) {
    auto* brush = new (std::nothrow) BrushObject;
    if (!brush) return nullptr;
    brush->log = LogBrush{0, color & kLowColor, 0};
    if (!Register(brush)) {
        delete brush;
        return nullptr;
    }
    return static_cast<HBRUSH>(brush->handle);
}

// Right and bottom are exclusive; an empty or inverted rectangle paints nothing and succeeds.
extern "C" INT KXFillRect(HDC hdc, const RECT* rect, HBRUSH handle) {
    DcObject* dc;
    Target t;
    const BrushObject* brush = Find<BrushObject>(handle);
    if (!Resolve(hdc, &dc, &t) || !rect || !brush) return 0;
    const uint32_t value = t.surface->Encode(brush->log.lbColor);
    LONG left = rect->left > t.clip.left ? rect->left : t.clip.left;
    LONG top = rect->top > t.clip.top ? rect->top : t.clip.top;
    LONG right = rect->right < t.clip.right ? rect->right : t.clip.right;
    LONG bottom = rect->bottom < t.clip.bottom ? rect->bottom : t.clip.bottom;
    for (LONG y = top; y < bottom; ++y) {
        for (LONG x = left; x < right; ++x) t.surface->Store(x + t.originX, y + t.originY, value);
    }
    return 1;
}

extern "C" BOOL KXPolyline(HDC hdc, const POINT* points, INT count) {
    DcObject* dc;
    Target t;
    // A count that cannot be had (negative too) fails before a point is read.
    if (!Resolve(hdc, &dc, &t) || !points || !kx5::CountFitsArray(count) || count < 2) return FALSE;
    const uint32_t value = t.surface->Encode(dc->pen->log.lopnColor);
    for (INT i = 0; i + 1 < count; ++i) {
        Segment(t, value, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y);
    }
    return TRUE;
}

// Returns the colour the pixel now has, after quantisation; CLR_INVALID outside the area.
extern "C" COLORREF KXSetPixel(HDC hdc, INT x, INT y, COLORREF color) {
    DcObject* dc;
    Target t;
    if (!Resolve(hdc, &dc, &t) || !t.Inside(x, y)) return CLR_INVALID;
    const uint32_t value = t.surface->Encode(color & kLowColor);
    t.surface->Store(x + t.originX, y + t.originY, value);
    return t.surface->Decode(value);
}

extern "C" COLORREF KXGetPixel(HDC hdc, INT x, INT y) {
    DcObject* dc;
    Target t;
    if (!Resolve(hdc, &dc, &t) || !t.Inside(x, y)) return CLR_INVALID;
    return t.surface->Decode(t.surface->Load(x + t.originX, y + t.originY));
}
