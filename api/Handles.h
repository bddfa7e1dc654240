// A handle is the address of the object behind it. Each handle type names one class; a
// GpSolidFill* is passed where a GpBrush* is expected, and a GpBitmap* where a GpImage*,
// so those classes sit at the start of their objects (single inheritance).
#pragma once

#include "kx5gdip.h"

namespace kx5 {
// Names are enough here: the casts below only turn one pointer type into another, so a source file
// includes a class's own header only when it uses the object's members.
class Bitmap;
class Brush;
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

// Left without a definition, so ToObject on a handle type that has no entry below fails to compile
// instead of casting to a guessed class.
template <class H>
struct HandleTraits;
template <>
struct HandleTraits<GpMatrix> { using Object = kx5::Matrix; };
template <>
struct HandleTraits<GpPath> { using Object = kx5::Path; };
template <>
struct HandleTraits<GpGraphics> { using Object = kx5::Graphics; };
template <>
struct HandleTraits<GpPen> { using Object = kx5::Pen; };
template <>
struct HandleTraits<GpRegion> { using Object = kx5::Region; };
template <>
struct HandleTraits<GpBrush> { using Object = kx5::Brush; };
template <>
struct HandleTraits<GpSolidFill> { using Object = kx5::SolidBrush; };
template <>
struct HandleTraits<GpHatch> { using Object = kx5::HatchBrush; };
template <>
struct HandleTraits<GpLineGradient> { using Object = kx5::LinearGradientBrush; };
// GpImage and GpBitmap both lead to Bitmap, so an image handle can be used as a Bitmap without a
// further cast.
template <>
struct HandleTraits<GpImage> { using Object = kx5::Bitmap; };
template <>
struct HandleTraits<GpBitmap> { using Object = kx5::Bitmap; };
template <>
struct HandleTraits<GpFont> { using Object = kx5::Font; };
template <>
struct HandleTraits<GpFontFamily> { using Object = kx5::FontFamily; };
template <>
struct HandleTraits<GpFontCollection> { using Object = kx5::FontCollection; };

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

// H is deduced from the handle's static type: a GpBrush* gives a Brush* whatever kind of brush
// lies behind it. Nothing is checked at run time, and null stays null, so a caller must test
// before using the result.
template <class H>
typename HandleTraits<H>::Object* ToObject(H* h) {
    return reinterpret_cast<typename HandleTraits<H>::Object*>(h);
}
// Chosen for const handles, so the object comes back const and an export that takes a const handle
// cannot change it by accident.
template <class H>
const typename HandleTraits<H>::Object* ToObject(const H* h) {
    return reinterpret_cast<const typename HandleTraits<H>::Object*>(h);
}
// Null stays null here too. The Store helpers in the export files rely on this to write a null
// handle when creation failed.
template <class T>
typename ObjectTraits<T>::Handle* ToHandle(T* object) {
    return reinterpret_cast<typename ObjectTraits<T>::Handle*>(object);
}
