// DeviceObjects.cpp - the handle table, the stock objects, object deletion and queries.
#include "foundation/platform/DeviceObjects.h"

#include <stdlib.h>
#include <string.h>

#include <mutex>
#include <new>
#include <shared_mutex>

namespace kx5::platform {
namespace {

// Handle value: a tag in the top bits, then the slot's generation, then the slot index
// (64-bit hosts: 16 + 24 + 24 bits; 32-bit hosts: 4 + 12 + 16 bits). On 64-bit hosts the tag
// makes every handle a non-canonical address, so nothing can dereference one. A slot whose
// generations are used up is retired, never reused: its old handles would otherwise come back
// and reach (and delete) a later object.
constexpr bool kWideHandles = sizeof(uintptr_t) >= 8;
constexpr uint32_t kIndexBits = kWideHandles ? 24 : 16;
constexpr uint32_t kGenerationBits = kWideHandles ? 24 : 12;
constexpr uint32_t kTagShift = kIndexBits + kGenerationBits;
constexpr uint64_t kTag = kWideHandles ? 0x4B58 : 0xB;
constexpr uint32_t kGenerationMask = (1u << kGenerationBits) - 1;
constexpr uint32_t kMaxSlots = 1u << kIndexBits;
constexpr uint32_t kNoSlot = UINT32_MAX;

struct Slot {
    Object* object;
    uint32_t generation;
    uint32_t nextFree;
};

// Any thread may make, look up and free handles: lookups share the lock, changes take it
// alone (growing the table moves it).
std::shared_mutex g_tableLock;
Slot* g_slots = nullptr;
uint32_t g_slotCount = 0, g_capacity = 0, g_freeHead = kNoSlot;
// The stock objects are made once, by whichever thread first needs them.
std::mutex g_stockLock;

void* Encode(uint32_t index, uint32_t generation) {
    return reinterpret_cast<void*>(
        uintptr_t(kTag << kTagShift | uint64_t(generation) << kIndexBits | index));
}

Object* LookupLocked(const void* handle) {
    const uint64_t v = reinterpret_cast<uintptr_t>(handle);
    if (v >> kTagShift != kTag) return nullptr;
    uint32_t index = uint32_t(v & (kMaxSlots - 1));
    uint32_t generation = uint32_t(v >> kIndexBits) & kGenerationMask;
    if (index >= g_slotCount || g_slots[index].generation != generation) return nullptr;
    return g_slots[index].object;
}

}  // namespace

bool Register(Object* object) {
    std::unique_lock<std::shared_mutex> lock(g_tableLock);
    uint32_t index = g_freeHead;
    if (index != kNoSlot) {
        g_freeHead = g_slots[index].nextFree;
    } else {
        if (g_slotCount == kMaxSlots) return false;
        if (g_slotCount == g_capacity) {
            uint32_t capacity = g_capacity ? g_capacity * 2 : 64;
            void* grown = realloc(g_slots, capacity * sizeof(Slot));
            if (!grown) return false;
            g_slots = static_cast<Slot*>(grown);
            g_capacity = capacity;
        }
        index = g_slotCount++;
        g_slots[index].generation = 1;
    }
    g_slots[index].object = object;
    g_slots[index].nextFree = kNoSlot;
    object->handle = Encode(index, g_slots[index].generation);
    return true;
}

void Unregister(Object* object) {
    std::unique_lock<std::shared_mutex> lock(g_tableLock);
    uint32_t index = uint32_t(uintptr_t(object->handle) & (kMaxSlots - 1));
    if (!object->handle || LookupLocked(object->handle) != object) return;
    Slot& slot = g_slots[index];
    slot.object = nullptr;
    object->handle = nullptr;
    if (slot.generation == kGenerationMask) {
        slot.generation = 0;  // retired: matches no handle, since none is issued with 0
        return;
    }
    ++slot.generation;
    slot.nextFree = g_freeHead;
    g_freeHead = index;
}

Object* Lookup(const void* handle) {
    std::shared_lock<std::shared_mutex> lock(g_tableLock);
    return LookupLocked(handle);
}

uint32_t SlotCount() {
    std::shared_lock<std::shared_mutex> lock(g_tableLock);
    return g_slotCount;
}

Object* SlotObject(uint32_t index) {
    std::shared_lock<std::shared_mutex> lock(g_tableLock);
    return index < g_slotCount ? g_slots[index].object : nullptr;
}

BitmapObject* StockBitmap() {
    static BYTE pixels[4];  // one black pixel
    static BitmapObject bitmap;
    std::lock_guard<std::mutex> lock(g_stockLock);
    if (!bitmap.handle) {
        bitmap.stock = true;
        bitmap.colors[1] = RGBQUAD{0xFF, 0xFF, 0xFF, 0};
        Surface& s = bitmap.surface;
        s.bits = pixels;
        s.width = s.height = 1;
        s.stride = 4;
        s.bitCount = 1;
        s.colors = bitmap.colors;
        s.colorCount = 2;
        if (!Register(&bitmap)) return nullptr;
    }
    return &bitmap;
}

PenObject* StockPen() {
    static PenObject pen;
    std::lock_guard<std::mutex> lock(g_stockLock);
    if (!pen.handle) {
        pen.stock = true;
        pen.log = LogPen{PS_SOLID, POINT{1, 0}, RGB(0, 0, 0)};
        if (!Register(&pen)) return nullptr;
    }
    return &pen;
}

BrushObject* StockBrush() {
    static BrushObject brush;
    std::lock_guard<std::mutex> lock(g_stockLock);
    if (!brush.handle) {
        brush.stock = true;
        brush.log = LogBrush{0, RGB(255, 255, 255), 0};
        if (!Register(&brush)) return nullptr;
    }
    return &brush;
}

}  // namespace kx5::platform

using namespace kx5::platform;

// Pens, brushes and bitmaps. Stock objects: TRUE, nothing happens. An object selected into a
// device context is not deleted (FALSE), as Windows refuses for bitmaps; pens and brushes
// are treated the same so no context is left holding a freed object. The screen's bitmap is
// selected into the screen for good, so it is never deleted either.
extern "C" BOOL KXDeleteObject(HGDIOBJ handle) {
    Object* object = Lookup(handle);
    if (!object || object->kind == Kind::Dc || object->kind == Kind::Window) return FALSE;
    if (object->kind == Kind::Bitmap && static_cast<BitmapObject*>(object)->device) return FALSE;
    if (object->stock) return TRUE;
    if (object->selections > 0) return FALSE;
    Unregister(object);
    switch (object->kind) {
        case Kind::Bitmap: {
            auto* bitmap = static_cast<BitmapObject*>(object);
            free(bitmap->surface.bits);
            delete bitmap;
            break;
        }
        case Kind::Pen:
            delete static_cast<PenObject*>(object);
            break;
        case Kind::Brush:
            delete static_cast<BrushObject*>(object);
            break;
        default:
            break;
    }
    return TRUE;
}

// Bitmaps: a DIB section with size >= sizeof(DIBSECTION) gets the whole DIBSECTION;
// otherwise, with size >= sizeof(BITMAP), the BITMAP part (a device bitmap reports null
// bmBits and a WORD-aligned bmWidthBytes, like a device-dependent bitmap of the device). Pens: a
// LogPen; brushes: a LogBrush. A null buffer asks for the size; a smaller buffer, a device
// context, a window or an unknown handle give 0. Nothing is written past size.
extern "C" INT KXGetObjectW(HGDIOBJ handle, INT size, void* buffer) {
    Object* object = Lookup(handle);
    if (!object || size < 0) return 0;
    switch (object->kind) {
        case Kind::Bitmap: {
            auto* bitmap = static_cast<BitmapObject*>(object);
            const Surface& s = bitmap->surface;
            INT full = bitmap->dib ? INT(sizeof(DIBSECTION)) : INT(sizeof(BITMAP));
            if (!buffer) return full;
            if (size < INT(sizeof(BITMAP))) return 0;
            BITMAP bm = {};
            bm.bmWidth = s.width;
            bm.bmHeight = s.height;
            bm.bmPlanes = 1;
            bm.bmBitsPixel = s.bitCount;
            if (bitmap->dib) {
                bm.bmWidthBytes = s.stride;
                bm.bmBits = s.bits;
            } else {
                bm.bmWidthBytes = LONG((int64_t(s.width) * s.bitCount + 15) / 16 * 2);
            }
            if (bitmap->dib && size >= INT(sizeof(DIBSECTION))) {
                DIBSECTION ds = {};
                ds.dsBm = bm;
                ds.dsBmih = bitmap->header;
                memcpy(ds.dsBitfields, bitmap->masks, sizeof ds.dsBitfields);
                memcpy(buffer, &ds, sizeof ds);
                return INT(sizeof(DIBSECTION));
            }
            memcpy(buffer, &bm, sizeof bm);
            return INT(sizeof(BITMAP));
        }
        case Kind::Pen:
        case Kind::Brush: {
            const void* log = object->kind == Kind::Pen
                                  ? static_cast<const void*>(&static_cast<PenObject*>(object)->log)
                                  : &static_cast<BrushObject*>(object)->log;
            INT bytes = object->kind == Kind::Pen ? INT(sizeof(LogPen)) : INT(sizeof(LogBrush));
            if (!buffer) return bytes;
            if (size < bytes) return 0;
            memcpy(buffer, log, size_t(bytes));
            return bytes;
        }
        default:
            return 0;
    }
}
