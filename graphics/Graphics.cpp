// Graphics: creation on a device context, a window or an image; state, saved states, clearing.
#include "graphics/Graphics.h"

#include <cstring>
#include <new>

#include "foundation/Memory.h"
#include "region/Region.h"
#include "surfaces/Bitmap.h"

namespace kx5 {

namespace {

// The header of a 24-bit surface for a device: 0 width or height means the device's.
BITMAPINFOHEADER SurfaceHeader(HDC hdc, int32_t w, int32_t h) {
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = w ? w : KXGetDeviceCaps(hdc, HORZRES);
    // The fallback is taken per axis: a request of 0 x 300 gives a surface as wide as the device
    // and 300 high.
    header.biHeight = h ? h : KXGetDeviceCaps(hdc, VERTRES);
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    return header;
}

// Block-copies a rectangle between a device context and a bitmap's DIB section.
void Transfer(HDC hdc, Bitmap* bitmap, int32_t x, int32_t y, int32_t w, int32_t h, bool toDevice) {
    // Contexts that draw straight on a device have no surface, so a flush on them ends here
    // without touching the device.
    if (!bitmap || !bitmap->hbitmap) return;
    HDC memory = KXCreateCompatibleDC(hdc);
    if (!memory) return;
    // A null result means the bitmap was not selected; the copy is then skipped and only the
    // memory context is deleted. After a copy the earlier object goes back in first, so the bitmap
    // is free to be selected again by the next transfer.
    HGDIOBJ previous = KXSelectObject(memory, bitmap->hbitmap);
    if (previous) {
        if (toDevice) {
            KXBitBlt(hdc, x, y, w, h, memory, x, y, SRCCOPY);
        } else {
            KXBitBlt(memory, x, y, w, h, hdc, x, y, SRCCOPY);
        }
        KXSelectObject(memory, previous);
    }
    KXDeleteDC(memory);
}

void DestroyState(SavedState* state) {
    // The clip is null when none was set at the save, or when Restore has taken it over.
    Delete(state->clip);
    Delete(state);
}

}  // namespace

// The default constructor leaves only the in-class defaults. A creator must set surface, hdc and
// dibBacked and then call InitState, which derives target and updateRect from them.
Graphics* Graphics::NewRecord() {
    void* block = kx5::Allocate(sizeof(Graphics));
    return block ? new (block) Graphics : nullptr;
}

// Settles how the context reaches its pixels. A surface with hdc kept is a copy that flushes carry
// to the device; a surface with hdc null is the destination itself; hdc without a surface and
// dibBacked false means direct drawing.
GpStatus Graphics::CreateFromHDC(HDC hdc, const INT* size, Graphics** out) {
    Graphics* g = *out = NewRecord();
    if (!g) return OutOfMemory;
    g->hdc = hdc;
    DIBSECTION ds;
    HGDIOBJ selected = KXGetCurrentObject(hdc, OBJ_BITMAP);
    // GetObject fills a whole DIBSECTION only for a bitmap made as a DIB section; for other
    // bitmaps it returns a smaller size, and the test fails.
    if (selected && KXGetObjectW(selected, sizeof ds, &ds) == INT(sizeof ds)) {
        // The device context's own DIB section: drawing lands in its pixels directly.
        g->surface = New<Bitmap>(hdc);
        g->dibBacked = true;
        // With hdc null, FlushRect and ReadBackRect do nothing, so the pixels are not copied onto
        // themselves. DpiX and DpiY then report the screen's values.
        g->hdc = nullptr;
    } else if (KXGetDeviceCaps(hdc, TECHNOLOGY) != DT_RASDISPLAY) {
        g->surface = nullptr;  // reached only through direct drawing
        g->dibBacked = false;
    } else {
        const BITMAPINFOHEADER header = SurfaceHeader(hdc, size ? size[0] : 0, size ? size[1] : 0);
        g->surface = New<Bitmap>(&header, nullptr);
        if (g->surface) {
            // The copy starts with the device's present pixels because fills flush whole bounding
            // rectangles: pixels the shape left alone go back to the device too.
            Transfer(hdc, g->surface, 0, 0, header.biWidth, header.biHeight, false);
            g->dibBacked = true;
        } else {
            // The context still exists and the caller gets Ok, but its update rectangle stays
            // empty and Clear returns GenericError.
            g->hdc = nullptr;
            g->dibBacked = false;
        }
    }
    g->InitState();
    return Ok;
}

GpStatus Graphics::CreateFromHWND(HWND hwnd, Graphics** out) {
    Graphics* g = *out = NewRecord();
    if (!g) return OutOfMemory;
    g->window = hwnd;
    g->dibBacked = true;
    // Zeroed beforehand, so if the call writes nothing the size is 0 x 0 and SurfaceHeader falls
    // back to the device's size.
    RECT client = {0, 0, 0, 0};
    KXGetClientRect(hwnd, &client);
    g->hdc = KXGetDC(hwnd);
    const BITMAPINFOHEADER header =
        SurfaceHeader(g->hdc, client.right - client.left, client.bottom - client.top);
    g->surface = New<Bitmap>(&header, nullptr);
    if (g->surface) {
        Transfer(g->hdc, g->surface, 0, 0, header.biWidth, header.biHeight, false);
    } else {
        // Released here because no surface will use it; clearing window and hdc keeps the
        // destructor from releasing it a second time.
        if (g->hdc) KXReleaseDC(hwnd, g->hdc);
        g->window = nullptr;
        g->hdc = nullptr;
    }
    g->InitState();
    return Ok;
}

GpStatus Graphics::CreateOnBitmap(Bitmap* bitmap, Graphics** out) {
    void* block = kx5::Allocate(sizeof(Graphics));
    *out = block ? new (block) Graphics(bitmap) : nullptr;
    return *out ? Ok : OutOfMemory;
}

Graphics::Graphics(Bitmap* bitmap) {
    surface = bitmap;
    // The count keeps the image's pixels alive while contexts draw on them; the destructor takes
    // it back, also for a local Graphics at the end of its scope.
    if (bitmap) ++bitmap->contexts;
    surfaceOwnedByImage = true;
    dibBacked = true;
    InitState();
}

Graphics::~Graphics() {
    Delete(clip);
    while (savedStates) {
        SavedState* older = savedStates->older;
        DestroyState(savedStates);
        savedStates = older;
    }
    if (!surfaceOwnedByImage) {
        Delete(surface);
    } else if (surface && --surface->contexts == 0 && surface->disposed) {
        Delete(surface);  // the image was disposed while this context drew on it
    }
    // Only a window context obtained its device context itself; one passed to CreateFromHDC stays
    // the caller's.
    if (window && hdc) KXReleaseDC(window, hdc);
}

void Graphics::InitState() {
    target = surface;
    renderingOrigin[0] = renderingOrigin[1] = 0;
    worldTransform = Matrix();
    savedStates = nullptr;
    clip = nullptr;
    targetIsCopy = false;
    roundingMode = 0;
    interpolationMode = 0;
    // Emptied first because ResetUpdateRect writes nothing when there is neither a surface nor a
    // directly drawn device.
    updateRect = IntRect{0, 0, 0, 0};
    ResetUpdateRect();
}

void Graphics::ResetUpdateRect() {
    if (surface) {
        updateRect = IntRect{0, 0, surface->width, surface->height};
    } else if (hdc && !dibBacked) {
        updateRect = IntRect{0, 0, KXGetDeviceCaps(hdc, HORZRES), KXGetDeviceCaps(hdc, VERTRES)};
    }
}

void Graphics::GetSurfaceBounds(IntRect* out) const {
    *out = surface ? IntRect{0, 0, surface->width, surface->height} : IntRect{0, 0, 0, 0};
}

GpStatus Graphics::GetWorldTransform(Matrix* out) const {
    if (!out) return InvalidParameter;
    *out = worldTransform;
    return Ok;
}

void Graphics::FlushRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (hdc) Transfer(hdc, surface, x, y, w, h, true);
}

void Graphics::FlushUpdateRect() {
    IntRect bounds, area;
    GetSurfaceBounds(&bounds);
    // The update rectangle may reach past the surface: x -10 and width 50 on a surface 100 wide
    // flushes x 0 and width 40.
    if (IntersectRect(&area, updateRect, bounds)) FlushRect(area.x, area.y, area.width, area.height);
}

void Graphics::ReadBackRect(const IntRect& rect) {
    if (hdc && dibBacked) Transfer(hdc, surface, rect.x, rect.y, rect.width, rect.height, false);
}

BITMAPINFOHEADER* Graphics::HeaderForGraphics() const {
    if (surface) {
        if (!surface->header) return nullptr;
        // Room for what the header announces and for what the surface holds, whichever is more.
        uint32_t entries = ColourTableEntries(*surface->header);
        // If the header calls for 256 entries and the surface holds 16, the block is 40 + 1024
        // bytes; 40 + 64 are copied and the other entries stay zero. Copying by the larger count
        // would read past the surface's table.
        if (surface->ColourCount() > entries) entries = surface->ColourCount();
        const size_t bytes = sizeof(BITMAPINFOHEADER) + size_t(entries) * sizeof(RGBQUAD);
        auto* copy = static_cast<BITMAPINFOHEADER*>(kx5::Allocate(bytes));
        if (!copy) return nullptr;
        memset(copy, 0, bytes);
        memcpy(copy, surface->header,
               sizeof(BITMAPINFOHEADER) + size_t(surface->ColourCount()) * sizeof(RGBQUAD));
        return copy;
    }
    if (!hdc || dibBacked) return nullptr;
    auto* fresh = static_cast<BITMAPINFOHEADER*>(kx5::Allocate(sizeof(BITMAPINFOHEADER)));
    if (!fresh) return nullptr;
    memset(fresh, 0, sizeof *fresh);
    fresh->biSize = sizeof *fresh;
    fresh->biWidth = KXGetDeviceCaps(hdc, HORZRES);
    fresh->biHeight = KXGetDeviceCaps(hdc, VERTRES);
    fresh->biPlanes = 1;
    fresh->biBitCount = WORD(KXGetDeviceCaps(hdc, BITSPIXEL));
    fresh->biCompression = BI_RGB;
    return fresh;
}

// Tokens are a per-context count, so a token is never an address and a stale or foreign one
// only fails to match. Each context starts its count at a value taken from its address, which
// keeps the tokens of two live contexts apart in practice; 0 is never handed out.
GpStatus Graphics::Save(GraphicsState* token) {
    auto* state = New<SavedState>();
    if (!state) return OutOfMemory;
    state->renderingOrigin[0] = renderingOrigin[0];
    state->renderingOrigin[1] = renderingOrigin[1];
    state->worldTransform = worldTransform;
    state->roundingMode = roundingMode;
    state->clip = nullptr;
    // A clone, so later changes to the context's clip leave the saved one alone. If it fails, the
    // list and the token count are still untouched.
    if (clip && clip->Clone(&state->clip) != Ok) {
        Delete(state);
        return OutOfMemory;
    }
    if (lastToken == 0) lastToken = GraphicsState(uintptr_t(this) >> 4) * 2654435761u;
    // After 0xFFFFFFFF the count wraps to 0 and is stepped on to 1, so the seeding above runs only
    // on the first save.
    if (++lastToken == 0) ++lastToken;
    state->token = lastToken;
    state->newer = nullptr;
    state->older = savedStates;
    if (savedStates) savedStates->newer = state;
    savedStates = state;
    *token = state->token;
    return Ok;
}

// With nothing saved, any token gives Ok; otherwise an unknown token gives InvalidParameter and
// changes nothing. After saves A, B and C, restoring B drops B and C, leaves A, and C's token no
// longer matches.
GpStatus Graphics::Restore(GraphicsState token) {
    if (!savedStates) return Ok;
    SavedState* entry = savedStates;
    while (entry && entry->token != token) entry = entry->older;
    if (!entry) return InvalidParameter;
    renderingOrigin[0] = entry->renderingOrigin[0];
    renderingOrigin[1] = entry->renderingOrigin[1];
    worldTransform = entry->worldTransform;
    roundingMode = entry->roundingMode;
    // The entry's copy of the clip is destroyed with the entry: it is taken over instead.
    Delete(clip);
    clip = entry->clip;
    // Without this, DestroyState below would delete the clip the context now uses.
    entry->clip = nullptr;
    savedStates = entry->older;
    // The entry this link points to is about to be destroyed, and a later Restore follows newer
    // links until null.
    if (savedStates) savedStates->newer = nullptr;
    while (entry) {
        SavedState* newer = entry->newer;
        DestroyState(entry);
        entry = newer;
    }
    return Ok;
}

GpStatus Graphics::Clear(ARGB colour) {
    if (!surface) return GenericError;
    // The whole surface is cleared: neither the clip nor the update rectangle is consulted here.
    const GpStatus status = surface->Clear(&colour);
    if (status != Ok) return status;
    if (hdc) FlushRect(0, 0, surface->width, surface->height);
    return Ok;
}

namespace {

Fixed DeviceDpi(HDC hdc, INT index) {
    if (hdc) return FixedFromInt(KXGetDeviceCaps(hdc, index));
    // Image and DIB-section contexts have no hdc, so the screen's device context is borrowed for
    // the query and released at once.
    HDC screen = KXGetDC(nullptr);
    const INT dpi = KXGetDeviceCaps(screen, index);
    if (screen) KXReleaseDC(nullptr, screen);
    return FixedFromInt(dpi);
}

}  // namespace

Fixed Graphics::DpiX() const { return DeviceDpi(hdc, LOGPIXELSX); }
Fixed Graphics::DpiY() const { return DeviceDpi(hdc, LOGPIXELSY); }

}  // namespace kx5
