// DeviceObjects.h - the graphics objects of the device model and the table of live handles.
//
// A handle is never an address: it is a tagged slot number with a generation, so a null,
// foreign or stale handle finds nothing in the table and every call can fail with its
// Windows failure value instead of touching memory. The table, the stock objects (default
// 1x1 monochrome bitmap, black pen, white brush) and the screen are the only global state.
#ifndef KX5_FOUNDATION_PLATFORM_DEVICEOBJECTS_H
#define KX5_FOUNDATION_PLATFORM_DEVICEOBJECTS_H

#include <stdint.h>

#include "foundation/platform/PixelSurface.h"
#include "kx5platform.h"

namespace kx5::platform {

// What KXGetObjectW writes for pens and brushes (the Windows LOGPEN and LOGBRUSH layouts).
struct LogPen {
    UINT lopnStyle;
    POINT lopnWidth;
    COLORREF lopnColor;
};
struct LogBrush {
    UINT lbStyle;  // BS_SOLID 0
    COLORREF lbColor;
    uintptr_t lbHatch;
};

enum class Kind : uint8_t { Bitmap = 1, Pen, Brush, Dc, Window };

struct Object {
    Kind kind;
    bool stock = false;      // never freed; deleting it succeeds and does nothing
    int32_t selections = 0;  // device contexts it is selected into
    void* handle = nullptr;
    explicit Object(Kind k) : kind(k) {}
};

struct BitmapObject : Object {
    static constexpr Kind kKind = Kind::Bitmap;
    BitmapObject() : Object(kKind) {}
    Surface surface;
    bool dib = false;     // a DIB section; otherwise a device bitmap (no bits exposed)
    bool device = false;  // the screen's frame buffer: selected nowhere, deleted never
    BITMAPINFOHEADER header = {};
    DWORD masks[3] = {};
    RGBQUAD colors[256] = {};
};

struct PenObject : Object {
    static constexpr Kind kKind = Kind::Pen;
    PenObject() : Object(kKind) {}
    LogPen log = {};
};

struct BrushObject : Object {
    static constexpr Kind kKind = Kind::Brush;
    BrushObject() : Object(kKind) {}
    LogBrush log = {};
};

struct WindowObject : Object {
    static constexpr Kind kKind = Kind::Window;
    WindowObject() : Object(kKind) {}
    INT x = 0, y = 0, width = 0, height = 0;  // client area on the screen
};

enum class DcType : uint8_t { Memory, Screen, Window, Plotter };

struct DcObject : Object {
    static constexpr Kind kKind = Kind::Dc;
    DcObject() : Object(kKind) {}
    DcType type = DcType::Memory;
    BitmapObject* bitmap = nullptr;  // memory device contexts only
    PenObject* pen = nullptr;
    BrushObject* brush = nullptr;
    WindowObject* window = nullptr;  // window device contexts only
    Surface page;                    // plotter page, owned
};

// The pixels a device context reaches: a point (x, y) of the context is pixel
// (x + originX, y + originY) of the surface, and only points inside clip are drawn or read.
struct Target {
    const Surface* surface = nullptr;
    int32_t originX = 0, originY = 0;
    RECT clip = {};  // in the context's coordinates, right and bottom exclusive
    bool Inside(int64_t x, int64_t y) const {
        return x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
    }
};

// ---- Handle table ----

// Gives the object a handle (stored in object->handle); false when the table cannot grow.
bool Register(Object* object);
void Unregister(Object* object);
Object* Lookup(const void* handle);
uint32_t SlotCount();
Object* SlotObject(uint32_t index);

template <class T>
T* Find(const void* handle) {
    Object* object = Lookup(handle);
    return object && object->kind == T::kKind ? static_cast<T*>(object) : nullptr;
}

BitmapObject* StockBitmap();
PenObject* StockPen();
BrushObject* StockBrush();

// ---- Device contexts ----

// A device context with the stock objects selected; registered. Null on failure.
DcObject* NewDc(DcType type);
// Drops its selections, frees a plotter page, unregisters and frees it.
void FreeDc(DcObject* dc);
// The drawing target of a device context; false when it has no pixels (a destroyed screen).
bool TargetOf(const DcObject* dc, Target* target);

// ---- Screen ----

BitmapObject* ScreenBitmap();  // configured with the default screen on first use
INT ScreenDpi();

// ---- DIB sections ----

// Copies up to count colour-table entries from index start of the DIB section selected into
// hdc (or of the section itself); returns the number copied, 0 when there is none.
UINT DibColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colors);
UINT DibColorTable(HBITMAP bitmap, UINT start, UINT count, RGBQUAD* colors);

}  // namespace kx5::platform

#endif
