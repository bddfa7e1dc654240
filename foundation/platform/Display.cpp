// Display.cpp - the simulated screen, its windows and their device contexts, and plotters.
//
// Until KXCreateDisplay is called the screen is 480 x 272 pixels, 16 bits (5-6-5), 96 dpi,
// black. Its frame buffer is a device bitmap: KXGetCurrentObject gives its handle, but
// KXGetObjectW reports a BITMAP without bits, so the library treats it as a raster display
// rather than a DIB section. Reconfiguring replaces the frame buffer under the same handle.
// Each KXGetDC makes a fresh context with default objects; KXReleaseDC frees it.
#include <stdlib.h>
#include <string.h>

#include <mutex>
#include <new>

#include "foundation/platform/DeviceObjects.h"

namespace kx5::platform {
namespace {

constexpr int64_t kMaxPixelBytes = INT32_MAX;

struct Display {
    BitmapObject bitmap;
    INT dpi = 96;
    bool configured = false;
};

Display& TheDisplay() {
    static Display display;
    return display;
}

// Configuring and the first use may come from any thread. The pixels are one object: threads
// that draw on the screen take turns, as with any other surface.
std::mutex& DisplayLock() {
    static std::mutex lock;
    return lock;
}

bool ConfigureLocked(INT width, INT height, INT bitCount, INT dpi) {
    if (width <= 0 || height <= 0 || dpi <= 0) return false;
    if (bitCount != 16 && bitCount != 24 && bitCount != 32) return false;
    int32_t stride = StrideFor(width, bitCount);
    if (stride == 0 || int64_t(stride) * height > kMaxPixelBytes) return false;
    Display& d = TheDisplay();
    BitmapObject& b = d.bitmap;
    if (!b.handle) {
        b.stock = b.device = true;
        if (!Register(&b)) return false;
    }
    BYTE* bits = static_cast<BYTE*>(calloc(size_t(stride) * size_t(height), 1));
    if (!bits) return false;
    free(b.surface.bits);
    Surface s;
    s.bits = bits;
    s.width = width;
    s.height = height;
    s.stride = stride;
    s.bitCount = uint16_t(bitCount);
    s.topDown = true;
    if (bitCount == 16) SetChannelMasks(s, 0xF800, 0x07E0, 0x001F);
    if (bitCount == 32) SetChannelMasks(s, 0xFF0000, 0x00FF00, 0x0000FF);
    b.surface = s;
    b.header = BITMAPINFOHEADER{40, width, -height, 1, WORD(bitCount), 0, 0, 0, 0, 0, 0};
    d.dpi = dpi;
    d.configured = true;
    return true;
}

HDC NewDeviceDc(DcType type, WindowObject* window) {
    if (!ScreenBitmap()) return nullptr;
    DcObject* dc = NewDc(type);
    if (!dc) return nullptr;
    dc->window = window;
    return static_cast<HDC>(dc->handle);
}

bool Configure(INT width, INT height, INT bitCount, INT dpi) {
    std::lock_guard<std::mutex> lock(DisplayLock());
    return ConfigureLocked(width, height, bitCount, dpi);
}

}  // namespace

BitmapObject* ScreenBitmap() {
    std::lock_guard<std::mutex> lock(DisplayLock());
    Display& d = TheDisplay();
    if (!d.configured && !ConfigureLocked(480, 272, 16, 96)) return nullptr;
    return &d.bitmap;
}

INT ScreenDpi() {
    std::lock_guard<std::mutex> lock(DisplayLock());
    return TheDisplay().dpi;
}

}  // namespace kx5::platform

using namespace kx5::platform;

extern "C" BOOL KXCreateDisplay(INT width, INT height, INT bitsPerPixel, INT dpi) {
    return Configure(width, height, bitsPerPixel, dpi) ? TRUE : FALSE;
}

// A window may lie partly or wholly off the screen; its contexts clip to the screen.
extern "C" HWND KXCreateWindow(INT x, INT y, INT width, INT height) {
    if (width < 0 || height < 0) return nullptr;
    auto* window = new (std::nothrow) WindowObject;
    if (!window) return nullptr;
    window->x = x;
    window->y = y;
    window->width = width;
    window->height = height;
    if (!Register(window)) {
        delete window;
        return nullptr;
    }
    return static_cast<HWND>(window->handle);
}

// Frees the window and every device context still obtained from it.
extern "C" BOOL KXDestroyWindow(HWND hwnd) {
    auto* window = Find<WindowObject>(hwnd);
    if (!window) return FALSE;
    for (uint32_t i = 0; i < SlotCount(); ++i) {
        Object* object = SlotObject(i);
        if (object && object->kind == Kind::Dc &&
            static_cast<DcObject*>(object)->window == window) {
            FreeDc(static_cast<DcObject*>(object));
        }
    }
    Unregister(window);
    delete window;
    return TRUE;
}

extern "C" HDC KXGetDC(HWND hwnd) {
    if (!hwnd) return NewDeviceDc(DcType::Screen, nullptr);
    auto* window = Find<WindowObject>(hwnd);
    return window ? NewDeviceDc(DcType::Window, window) : nullptr;
}

// 1 when released; 0 for any other context or a window that does not own it.
extern "C" INT KXReleaseDC(HWND hwnd, HDC hdc) {
    auto* dc = Find<DcObject>(hdc);
    if (!dc || (dc->type != DcType::Screen && dc->type != DcType::Window)) return 0;
    if (dc->window ? dc->window->handle != hwnd : hwnd != nullptr) return 0;
    FreeDc(dc);
    return 1;
}

extern "C" BOOL KXGetClientRect(HWND hwnd, RECT* rect) {
    auto* window = Find<WindowObject>(hwnd);
    if (!window || !rect) return FALSE;
    *rect = RECT{0, 0, window->width, window->height};
    return TRUE;
}

// The page is 24 bits, white. It has no bitmap handle and takes only direct drawing.
extern "C" HDC KXCreatePlotterDC(INT width, INT height) {
    int32_t stride = StrideFor(width, 24);
    if (stride == 0 || height <= 0 || int64_t(stride) * height > kMaxPixelBytes) return nullptr;
    BYTE* bits = static_cast<BYTE*>(malloc(size_t(stride) * size_t(height)));
    if (!bits) return nullptr;
    memset(bits, 0xFF, size_t(stride) * size_t(height));
    DcObject* dc = NewDc(DcType::Plotter);
    if (!dc) {
        free(bits);
        return nullptr;
    }
    Surface& s = dc->page;
    s.bits = bits;
    s.width = width;
    s.height = height;
    s.stride = stride;
    s.bitCount = 24;
    s.topDown = true;
    return static_cast<HDC>(dc->handle);
}
