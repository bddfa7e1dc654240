// DeviceContext.cpp - device contexts: memory contexts, selection, capabilities, targets.
//
// Four kinds share one record: memory contexts (a bitmap selected, the stock 1x1 monochrome
// one at first), the screen's and a window's contexts from KXGetDC, and plotter contexts.
// Every kind reports the screen's capabilities except the plotter, which reports its page.
#include <stdlib.h>

#include <algorithm>
#include <new>

#include "foundation/platform/DeviceObjects.h"

namespace kx5::platform {
namespace {

constexpr INT kPlotterDpi = 96;

// Stock objects are selected into every thread's contexts and never freed: they are not
// counted, so selecting them writes nothing shared.
void Hold(Object* object) {
    if (!object->stock) ++object->selections;
}
void Drop(Object* object) {
    if (object && !object->stock) --object->selections;
}

}  // namespace

DcObject* NewDc(DcType type) {
    BitmapObject* stockBitmap = StockBitmap();
    PenObject* pen = StockPen();
    BrushObject* brush = StockBrush();
    if (!stockBitmap || !pen || !brush) return nullptr;
    auto* dc = new (std::nothrow) DcObject;
    if (!dc) return nullptr;
    dc->type = type;
    if (!Register(dc)) {
        delete dc;
        return nullptr;
    }
    if (type == DcType::Memory) Hold(dc->bitmap = stockBitmap);
    Hold(dc->pen = pen);
    Hold(dc->brush = brush);
    return dc;
}

void FreeDc(DcObject* dc) {
    Drop(dc->bitmap);
    Drop(dc->pen);
    Drop(dc->brush);
    free(dc->page.bits);
    Unregister(dc);
    delete dc;
}

bool TargetOf(const DcObject* dc, Target* target) {
    *target = Target{};
    switch (dc->type) {
        case DcType::Memory:
            target->surface = &dc->bitmap->surface;
            break;
        case DcType::Plotter:
            target->surface = &dc->page;
            break;
        case DcType::Screen:
        case DcType::Window: {
            BitmapObject* screen = ScreenBitmap();
            if (!screen) return false;
            target->surface = &screen->surface;
            break;
        }
    }
    const Surface& s = *target->surface;
    target->clip = RECT{0, 0, s.width, s.height};
    if (dc->type == DcType::Window) {
        const WindowObject& w = *dc->window;
        target->originX = w.x;
        target->originY = w.y;
        // The client area, clipped to the screen; computed wide, so far-off windows clip away.
        int64_t left = std::max<int64_t>(0, -int64_t(w.x));
        int64_t top = std::max<int64_t>(0, -int64_t(w.y));
        int64_t right = std::min<int64_t>(w.width, int64_t(s.width) - w.x);
        int64_t bottom = std::min<int64_t>(w.height, int64_t(s.height) - w.y);
        if (right <= left || bottom <= top) left = top = right = bottom = 0;
        target->clip = RECT{LONG(left), LONG(top), LONG(right), LONG(bottom)};
    }
    return s.bits != nullptr;
}

}  // namespace kx5::platform

using namespace kx5::platform;

extern "C" HDC KXCreateCompatibleDC(HDC hdc) {
    if (hdc && !Find<DcObject>(hdc)) return nullptr;
    DcObject* dc = NewDc(DcType::Memory);
    return dc ? static_cast<HDC>(dc->handle) : nullptr;
}

// Memory and plotter contexts. A context from KXGetDC is given back with KXReleaseDC.
extern "C" BOOL KXDeleteDC(HDC hdc) {
    DcObject* dc = Find<DcObject>(hdc);
    if (!dc || dc->type == DcType::Screen || dc->type == DcType::Window) return FALSE;
    FreeDc(dc);
    return TRUE;
}

// Bitmaps go into memory contexts only, and a bitmap into one context at a time (the stock
// bitmap into any number); the screen's bitmap into none. Pens and brushes into any context.
extern "C" HGDIOBJ KXSelectObject(HDC hdc, HGDIOBJ handle) {
    DcObject* dc = Find<DcObject>(hdc);
    Object* object = Lookup(handle);
    if (!dc || !object) return nullptr;
    Object** slot = nullptr;
    switch (object->kind) {
        case Kind::Bitmap: {
            auto* bitmap = static_cast<BitmapObject*>(object);
            if (dc->type != DcType::Memory || bitmap->device) return nullptr;
            if (bitmap != dc->bitmap && !bitmap->stock && bitmap->selections > 0) return nullptr;
            slot = reinterpret_cast<Object**>(&dc->bitmap);
            break;
        }
        case Kind::Pen:
            slot = reinterpret_cast<Object**>(&dc->pen);
            break;
        case Kind::Brush:
            slot = reinterpret_cast<Object**>(&dc->brush);
            break;
        default:
            return nullptr;
    }
    Object* previous = *slot;
    Drop(previous);
    Hold(*slot = object);
    return static_cast<HGDIOBJ>(previous->handle);
}

extern "C" HGDIOBJ KXGetCurrentObject(HDC hdc, UINT type) {
    DcObject* dc = Find<DcObject>(hdc);
    if (!dc) return nullptr;
    Object* object = nullptr;
    switch (type) {
        case OBJ_BITMAP:
            if (dc->type == DcType::Memory) {
                object = dc->bitmap;
            } else if (dc->type != DcType::Plotter) {
                object = ScreenBitmap();
            }
            break;
        case OBJ_PEN:
            object = dc->pen;
            break;
        case OBJ_BRUSH:
            object = dc->brush;
            break;
    }
    return object ? static_cast<HGDIOBJ>(object->handle) : nullptr;
}

extern "C" INT KXGetDeviceCaps(HDC hdc, INT index) {
    DcObject* dc = Find<DcObject>(hdc);
    if (!dc) return 0;
    const bool plotter = dc->type == DcType::Plotter;
    const Surface* s = nullptr;
    if (plotter) {
        s = &dc->page;
    } else {
        BitmapObject* screen = ScreenBitmap();
        if (!screen) return 0;
        s = &screen->surface;
    }
    switch (index) {
        case HORZRES:
            return s->width;
        case VERTRES:
            return s->height;
        case TECHNOLOGY:
            return plotter ? DT_PLOTTER : DT_RASDISPLAY;
        case BITSPIXEL:
            return s->bitCount;
        case LOGPIXELSX:
        case LOGPIXELSY:
            return plotter ? kPlotterDpi : ScreenDpi();
    }
    return 0;
}
