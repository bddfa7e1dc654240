// The conversions between the handles callers hold and the objects behind them: the one place
// where a handle is checked. A handle is a number of the object table (foundation/
// ObjectHandles.h), never an address, so a handle deleted, never issued, of another kind, or
// whose object the library freed at shutdown converts to null, and the export refuses it with
// InvalidParameter before anything is read through it.
//
// Each handle type names one kind of object. Every brush handle (GpBrush, GpSolidFill, GpHatch,
// GpLineGradient) is a brush of the table, so a GpSolidFill* is passed where a GpBrush* is
// expected; the typed brush handles also require their brush type. GpBitmap* and GpImage* are
// the same bitmaps.
#pragma once

#include "brushes/Brush.h"
#include "foundation/Memory.h"
#include "foundation/ObjectHandles.h"
#include "kx5gdip.h"

namespace kx5 {
class Bitmap;
class Font;
class FontCollection;
class FontFamily;
class Graphics;
class HatchBrush;
class LinearGradientBrush;
class Matrix;
class Path;
class Pen;
class Region;
class SolidBrush;
}  // namespace kx5

namespace handles_detail {

constexpr int kAnyBrushType = -1;

template <class O, kx5::HandleKind K, class Stored = O, int BrushType = kAnyBrushType>
struct Traits {
    using Object = O;
    using StoredObject = Stored;  // what the table holds: the brush base for every brush
    static constexpr kx5::HandleKind kKind = K;
    static constexpr int kBrushType = BrushType;
};

}  // namespace handles_detail

template <class H>
struct HandleTraits;
template <>
struct HandleTraits<GpMatrix> : handles_detail::Traits<kx5::Matrix, kx5::HandleKind::Matrix> {};
template <>
struct HandleTraits<GpPath> : handles_detail::Traits<kx5::Path, kx5::HandleKind::Path> {};
template <>
struct HandleTraits<GpGraphics>
    : handles_detail::Traits<kx5::Graphics, kx5::HandleKind::Graphics> {};
template <>
struct HandleTraits<GpPen> : handles_detail::Traits<kx5::Pen, kx5::HandleKind::Pen> {};
template <>
struct HandleTraits<GpRegion> : handles_detail::Traits<kx5::Region, kx5::HandleKind::Region> {};
template <>
struct HandleTraits<GpBrush> : handles_detail::Traits<kx5::Brush, kx5::HandleKind::Brush> {};
template <>
struct HandleTraits<GpSolidFill>
    : handles_detail::Traits<kx5::SolidBrush, kx5::HandleKind::Brush, kx5::Brush,
                             BrushTypeSolidColor> {};
template <>
struct HandleTraits<GpHatch>
    : handles_detail::Traits<kx5::HatchBrush, kx5::HandleKind::Brush, kx5::Brush,
                             BrushTypeHatchFill> {};
template <>
struct HandleTraits<GpLineGradient>
    : handles_detail::Traits<kx5::LinearGradientBrush, kx5::HandleKind::Brush, kx5::Brush,
                             BrushTypeLinearGradient> {};
template <>
struct HandleTraits<GpImage> : handles_detail::Traits<kx5::Bitmap, kx5::HandleKind::Image> {};
template <>
struct HandleTraits<GpBitmap> : handles_detail::Traits<kx5::Bitmap, kx5::HandleKind::Image> {};
template <>
struct HandleTraits<GpFont> : handles_detail::Traits<kx5::Font, kx5::HandleKind::Font> {};
template <>
struct HandleTraits<GpFontFamily>
    : handles_detail::Traits<kx5::FontFamily, kx5::HandleKind::FontFamily> {};
template <>
struct HandleTraits<GpFontCollection>
    : handles_detail::Traits<kx5::FontCollection, kx5::HandleKind::FontCollection> {};

// The way back, keyed by class. A class can have one handle type here, so Bitmap gives GpBitmap
// and ToHandle never yields a GpImage*.
template <class T>
struct ObjectTraits;
template <>
struct ObjectTraits<kx5::Matrix> { using Handle = GpMatrix; };
template <>
struct ObjectTraits<kx5::Path> { using Handle = GpPath; };
template <>
struct ObjectTraits<kx5::Graphics> { using Handle = GpGraphics; };
template <>
struct ObjectTraits<kx5::Pen> { using Handle = GpPen; };
template <>
struct ObjectTraits<kx5::Region> { using Handle = GpRegion; };
template <>
struct ObjectTraits<kx5::Brush> { using Handle = GpBrush; };
template <>
struct ObjectTraits<kx5::SolidBrush> { using Handle = GpSolidFill; };
template <>
struct ObjectTraits<kx5::HatchBrush> { using Handle = GpHatch; };
template <>
struct ObjectTraits<kx5::LinearGradientBrush> { using Handle = GpLineGradient; };
template <>
struct ObjectTraits<kx5::Bitmap> { using Handle = GpBitmap; };
template <>
struct ObjectTraits<kx5::Font> { using Handle = GpFont; };
template <>
struct ObjectTraits<kx5::FontFamily> { using Handle = GpFontFamily; };
template <>
struct ObjectTraits<kx5::FontCollection> { using Handle = GpFontCollection; };

// The live object behind h, or null: null, deleted, never issued, of another kind or (for the
// typed brush handles) a brush of another type.
template <class H>
typename HandleTraits<H>::Object* ToObject(const H* h) {
    using Traits = HandleTraits<H>;
    using Object = typename Traits::Object;
    using Stored = typename Traits::StoredObject;
    auto* stored = static_cast<Stored*>(kx5::FindHandle(h, Traits::kKind));
    if constexpr (Traits::kBrushType != handles_detail::kAnyBrushType) {
        if (!stored || stored->type != Traits::kBrushType) return nullptr;
        // Every brush class starts with its Brush (single inheritance).
        return reinterpret_cast<Object*>(stored);
    } else {
        return stored;
    }
}

// Closes a handle the caller owns and returns its object for the caller to destroy; null when
// h is not a live handle of its kind (deleted already, never issued, another kind).
template <class H>
typename HandleTraits<H>::Object* TakeObject(H* h) {
    using Traits = HandleTraits<H>;
    static_assert(Traits::kBrushType == handles_detail::kAnyBrushType, "take the general handle");
    return static_cast<typename Traits::Object*>(kx5::CloseHandle(h, Traits::kKind));
}

// A new handle for an object made for the caller. Null when object is null or the table
// cannot grow; the object is then destroyed, so the export reports OutOfMemory.
template <class T>
typename ObjectTraits<T>::Handle* NewHandle(T* object) {
    using Handle = typename ObjectTraits<T>::Handle;
    using Traits = HandleTraits<Handle>;
    if (!object) return nullptr;
    void* handle = kx5::IssueHandle(static_cast<typename Traits::StoredObject*>(object),
                                    Traits::kKind);
    if (!handle) kx5::Delete(object);
    return static_cast<Handle*>(handle);
}

// The one handle of an object the library owns (a font, a family, a collection), issued on
// first use and closed when the object goes; null for a null object or when out of memory.
template <class T>
typename ObjectTraits<T>::Handle* ToHandle(T* object) {
    using Handle = typename ObjectTraits<T>::Handle;
    if (!object) return nullptr;
    return static_cast<Handle*>(
        kx5::SharedHandle(&object->handle, object, HandleTraits<Handle>::kKind));
}
