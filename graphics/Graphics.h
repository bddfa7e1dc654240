// Graphics: a drawing context. It binds a 24-bit surface to an optional device context and
// carries the state every drawing call consults.
#pragma once

#include "geometry/Matrix.h"

namespace kx5 {

class Bitmap;
class Region;

struct SavedState {
    int32_t renderingOrigin[2];
    Matrix worldTransform;
    int32_t roundingMode;
    Region* clip;  // private copy, or null
    SavedState* newer;
    SavedState* older;
    GraphicsState token;
};

class Graphics {
public:
    // Each writes null to *out and returns OutOfMemory when the record cannot be allocated;
    // otherwise Ok, also when the surface could not be made.
    static GpStatus CreateFromHDC(HDC hdc, const INT* size, Graphics** out);
    static GpStatus CreateFromHWND(HWND hwnd, Graphics** out);
    // A context drawing into an image it does not own.
    static GpStatus CreateOnBitmap(Bitmap* bitmap, Graphics** out);
    // The same context as a local object, for the length of one call.
    explicit Graphics(Bitmap* bitmap);
    ~Graphics();

    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    void ResetUpdateRect();
    void GetSurfaceBounds(IntRect* out) const;
    GpStatus GetWorldTransform(Matrix* out) const;
    // Copies a surface rectangle to the device context / the device's rectangle back into
    // the surface.
    void FlushRect(int32_t x, int32_t y, int32_t w, int32_t h);
    void ReadBackRect(const IntRect& rect);
    // FlushRect over the update rectangle cut to the surface.
    void FlushUpdateRect();
    // Heap copy (kx5::Allocate) of the header and colour table a compatible bitmap gets, or
    // null when the context has neither surface nor a usable device context.
    BITMAPINFOHEADER* HeaderForGraphics() const;

    GpStatus Save(GraphicsState* token);
    GpStatus Restore(GraphicsState token);
    GpStatus Clear(ARGB colour);
    // Logical pixels per inch of the device context, or of the screen.
    Fixed DpiX() const;
    Fixed DpiY() const;

    HWND window = nullptr;
    HDC hdc = nullptr;
    IntRect updateRect{0, 0, 0, 0};
    Bitmap* surface = nullptr;
    Bitmap* target = nullptr;
    bool surfaceOwnedByImage = false;
    bool dibBacked = false;
    int32_t renderingOrigin[2] = {0, 0};
    Matrix worldTransform;
    SavedState* savedStates = nullptr;
    Region* clip = nullptr;
    bool targetIsCopy = false;
    int32_t roundingMode = 0;
    int32_t interpolationMode = 0;

private:
    Graphics() = default;
    static Graphics* NewRecord();  // null when out of memory
    void InitState();

    GraphicsState lastToken = 0;  // tokens are numbered per context, never reused
};

}  // namespace kx5
