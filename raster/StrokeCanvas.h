// StrokeCanvas: where the pieces of one stroke are filled.
//
// Every piece gets the pixels FillPolygonsOnGraphics (or FillPathOnGraphics) gives it. With a
// solid brush on a 24-bit target, where the fill pipeline stores every span from the one pixel
// of the brush's cache, the canvas prepares that pixel once for the whole stroke and stores the
// spans of small pieces itself, without a brush cache, an edge table or an active list each.
#pragma once

#include "foundation/Fixed.h"
#include "surfaces/Bitmap.h"

namespace kx5 {

class Brush;
class Graphics;
class Path;

class StrokeCanvas {
  public:
    // Set up after the stroke's clip copy has been made, so that the target is final. With
    // direct false every piece goes through the fill pipeline: the reference for the rest.
    StrokeCanvas(Graphics* graphics, Brush* brush, bool direct);

    // The polygon in the context's world coordinates, as FillPolygonsOnGraphics fills it.
    GpStatus FillPolygon(Brush* brush, const FixedPoint* points, int32_t count);
    // The circle of half-width half round centre, as FillPathOnGraphics fills AddEllipse's path.
    GpStatus FillDisc(Brush* brush, const FixedPoint& centre, Fixed half);
    // Any other piece's path, through FillPathOnGraphics.
    GpStatus FillPath(Brush* brush, const Path& path);

    // Adds a device rectangle the stroke has drawn in (or offered to the fill pipeline) to the
    // area it copies to the device.
    void Mark(const IntRect& device);
    // That area cut to the surface's bounds; false when nothing of it lies on the surface.
    bool Painted(const IntRect& surface, IntRect* out) const;

    Graphics* const graphics;

  private:
    // A device-space polygon with its bounds painted here: false when it is not one this
    // canvas paints (the caller then takes the fill pipeline), with nothing drawn.
    bool PaintDevice(const FixedPoint* points, int32_t count, const IntRect& area);
    // The device bounds of a piece with these bounds in world coordinates, marked.
    void MarkWorld(const IntRect& bounds);

    Brush* brush_ = nullptr;  // the brush the pattern is of, or null when nothing is direct
    bool floor_ = false;      // rounding modes 2 and 4 take the floor of a crossing
    static constexpr uint8_t kBlack[3] = {0, 0, 0};
    PixelPattern24 pattern_{kBlack};
    // The marked area's edges (right and bottom exclusive); empty while left >= right.
    int64_t left_ = INT64_MAX, top_ = INT64_MAX, right_ = INT64_MIN, bottom_ = INT64_MIN;
};

// The most points of a polygon PaintPolygon24 takes.
constexpr int32_t kDirectPolygonPoints = 128;

// Stores the pixels the even-odd fill of one polygon paints in a 24-bit target with a solid
// brush whose cache pixel is the pattern's: the same edges (sides of a y difference of 2^-16
// or more, none for fewer than 3 points), the same crossings on every row and the same spans.
// False, with nothing painted, for more than kDirectPolygonPoints points or rows beyond
// 2^30 either way.
bool PaintPolygon24(Bitmap* target, const FixedPoint* points, int32_t count, bool floor,
                    const PixelPattern24& pattern);

}  // namespace kx5
