// ImageDrawing: pixel copy, the direct route and the mapped route.
#include "surfaces/ImageDrawing.h"

#include <algorithm>
#include <cstring>

#include "foundation/Memory.h"
#include "geometry/Matrix.h"
#include "geometry/Path.h"
#include "graphics/Clip.h"
#include "graphics/Graphics.h"
#include "surfaces/Bitmap.h"
#include "surfaces/DrawArea.h"
#include "surfaces/FilterWeights.h"
#include "surfaces/ImageSampling.h"
#include "surfaces/ScaledRows.h"

namespace kx5 {

namespace {

// The half-open range [lo, hi) of i in [0, n) with 0 <= origin + i < limit.
void InsideRange(int64_t origin, int64_t n, int64_t limit, int64_t* lo, int64_t* hi) {
    *lo = std::max<int64_t>(0, -origin);
    *hi = std::min<int64_t>(n, limit - origin);
    if (*hi < *lo) *hi = *lo;
}

// Columns [va, vb) of one direct row onto out, a surface row of D bytes per pixel: those in
// [ia, ib) read source (when not null), the others take the last sample, starting from c.
template <int S, int D>
void DirectRow(const Bitmap& image, const uint8_t* source, uint8_t* out, int64_t va, int64_t vb,
               int64_t ia, int64_t ib, int64_t x, int64_t srcX, ARGB c) {
    uint8_t* d = out + (x + va) * D;
    int64_t i = va;
    if (source) {
        for (const int64_t end = std::min(vb, ia); i < end; ++i, d += D) CompositeAs<D>(d, c);
        const int64_t end = std::min(vb, ib);
        if (S == 3 && D == 3 && i < end) {
            // Opaque pixels of one layout: the bytes as they are.
            memcpy(d, source + (srcX + i) * 3, size_t(end - i) * 3);
            d += (end - i) * 3, i = end;
            c = ReadAs<S>(image, source, int32_t(srcX + end - 1));
        }
        for (; i < end; ++i, d += D) {
            c = ReadAs<S>(image, source, int32_t(srcX + i));
            CompositeAs<D>(d, c);
        }
    }
    for (; i < vb; ++i, d += D) CompositeAs<D>(d, c);
}

template <int D>
void DirectRowOf(const Bitmap& image, const uint8_t* source, uint8_t* out, int64_t va,
                 int64_t vb, int64_t ia, int64_t ib, int64_t x, int64_t srcX, ARGB c) {
    switch (image.bitsPerPixel) {
        case 24:
            return DirectRow<3, D>(image, source, out, va, vb, ia, ib, x, srcX, c);
        case 32:
            return DirectRow<4, D>(image, source, out, va, vb, ia, ib, x, srcX, c);
        default:
            return DirectRow<0, D>(image, source, out, va, vb, ia, ib, x, srcX, c);
    }
}

// The direct route; reference composites pixel by pixel through the surface throughout.
void DrawDirect(Bitmap* image, Bitmap* surface, int32_t x, int32_t y, int32_t srcX, int32_t srcY,
                int32_t w, int32_t h, bool reference) {
    if (w <= 0 || h <= 0 || !surface->bits) return;
    const bool readable = Drawable(*image);
    // Columns i in [ia, ib) and rows j in [ja, jb) read the image; visible ones reach the
    // surface. Only visible pixels are visited; the sample carried into each visible run is
    // the last one read before it in row order.
    int64_t ia, ib, ja, jb, va, vb, ua, ub;
    InsideRange(srcX, w, readable ? image->width : 0, &ia, &ib);
    InsideRange(srcY, h, readable ? image->height : 0, &ja, &jb);
    InsideRange(x, w, surface->width, &va, &vb);
    InsideRange(y, h, surface->height, &ua, &ub);
    const bool any = ia < ib && ja < jb;
    // Rows of 24- and 32-bit surfaces are written directly, unless the image is the surface.
    const int32_t depth = surface->bitsPerPixel;
    const bool rows = !reference && (depth == 24 || depth == 32) &&
                      !(readable && SharePixels(*image, *surface));
    for (int64_t j = ua; j < ub; ++j) {
        ARGB c = 0;
        if (any) {
            int64_t lastRow = -1, lastCol = ib - 1;
            if (j >= ja && j < jb && va > ia) {
                lastRow = j, lastCol = std::min(va - 1, ib - 1);
            } else if (std::min(j - 1, jb - 1) >= ja) {
                lastRow = std::min(j - 1, jb - 1);
            }
            if (lastRow >= 0) {
                c = ReadPixel(*image, image->Row(int32_t(srcY + lastRow)),
                              int32_t(srcX + lastCol));
            }
        }
        const bool rowInside = any && j >= ja && j < jb;
        const uint8_t* source = rowInside ? image->Row(int32_t(srcY + j)) : nullptr;
        if (rows) {
            uint8_t* out = surface->Row(int32_t(y + j));
            if (depth == 24) {
                DirectRowOf<3>(*image, source, out, va, vb, ia, ib, x, srcX, c);
            } else {
                DirectRowOf<4>(*image, source, out, va, vb, ia, ib, x, srcX, c);
            }
            continue;
        }
        for (int64_t i = va; i < vb; ++i) {
            if (rowInside && i >= ia && i < ib) c = ReadPixel(*image, source, int32_t(srcX + i));
            CompositePixel(surface, int32_t(x + i), int32_t(y + j), c);
        }
    }
}

// Copies the surface pixels of the w x h rectangle at (x, y) that exist to the device context,
// when the context has one; the corners are taken as 64-bit so that no sum overflows.
void FlushDrawn(Graphics* graphics, int64_t x, int64_t y, int64_t w, int64_t h) {
    if (!graphics->hdc || !graphics->surface) return;
    int64_t c0, c1, r0, r1;
    InsideRange(x, w, graphics->surface->width, &c0, &c1);
    InsideRange(y, h, graphics->surface->height, &r0, &r1);
    if (c0 < c1 && r0 < r1) {
        graphics->FlushRect(int32_t(x + c0), int32_t(y + r0), int32_t(c1 - c0),
                            int32_t(r1 - r0));
    }
}

}  // namespace

GpStatus CopyImageRect(Graphics* graphics, Bitmap* image, int32_t x, int32_t y, int32_t srcX,
                       int32_t srcY, int32_t srcWidth, int32_t srcHeight) {
    Bitmap* surface = graphics->surface;
    const int64_t rows = int64_t(y) + srcHeight < surface->height ? srcHeight
                                                                  : int64_t(surface->height) - y;
    const int64_t cols = int64_t(x) + srcWidth < surface->width ? srcWidth
                                                                : int64_t(surface->width) - x;
    // The rows and columns whose destination is on the surface and whose source is in the
    // image; nothing else would write a pixel or may be read.
    int64_t r0, r1, s0, s1, c0, c1, t0, t1;
    InsideRange(y, rows, surface->height, &r0, &r1);
    InsideRange(srcY, rows, image->height, &s0, &s1);
    InsideRange(x, cols, surface->width, &c0, &c1);
    InsideRange(srcX, cols, image->width, &t0, &t1);
    r0 = std::max(r0, s0), r1 = std::min(r1, s1);
    c0 = std::max(c0, t0), c1 = std::min(c1, t1);
    if (image->bits && c0 < c1) {
        for (int64_t r = r0; r < r1; ++r) {
            surface->CopySpan(int32_t(x + c0), int32_t(y + r), int32_t(srcX + c0),
                              int32_t(srcY + r), int32_t(c1 - c0), image);
        }
    }
    FlushDrawn(graphics, x, y, srcWidth, srcHeight);
    return Ok;
}

void DrawImageDirect(Bitmap* image, Bitmap* surface, int32_t x, int32_t y, int32_t srcX,
                     int32_t srcY, int32_t w, int32_t h) {
    DrawDirect(image, surface, x, y, srcX, srcY, w, h, false);
}

void DrawImageDirectOn(Graphics* graphics, Bitmap* image, int32_t x, int32_t y, int32_t srcX,
                       int32_t srcY, int32_t w, int32_t h) {
    DrawDirect(image, graphics->surface, x, y, srcX, srcY, w, h, false);
    FlushDrawn(graphics, x, y, w, h);
}

void DrawImageDirectReference(Bitmap* image, Bitmap* surface, int32_t x, int32_t y, int32_t srcX,
                              int32_t srcY, int32_t w, int32_t h) {
    DrawDirect(image, surface, x, y, srcX, srcY, w, h, true);
}

namespace {

// The polygon p0, p1, p1 + p2 - p0, p2 of the destination parallelogram.
GpStatus ParallelogramPath(const GpPoint& p0, const GpPoint& p1, const GpPoint& p2, Path* path) {
    if (!path->IsValid()) return OutOfMemory;
    const FixedPoint corners[4] = {
        {FixedFromInt(p0.x), FixedFromInt(p0.y)},
        {FixedFromInt(p1.x), FixedFromInt(p1.y)},
        {FixedFromInt(p1.x + p2.x - p0.x), FixedFromInt(p1.y + p2.y - p0.y)},
        {FixedFromInt(p2.x), FixedFromInt(p2.y)},
    };
    return path->AddPolygon(corners, 4);
}

// The destination area as a region: the surface, the parallelogram and the clip.
GpStatus DestinationRegion(Graphics* graphics, const GpPoint& p0, const GpPoint& p1,
                           const GpPoint& p2, Region** out) {
    *out = nullptr;
    Path path(FillModeAlternate);
    GpStatus status = ParallelogramPath(p0, p1, p2, &path);
    if (status != Ok) return status;
    IntRect bounds;
    graphics->GetSurfaceBounds(&bounds);
    Region* area = nullptr;
    Region* shape = nullptr;
    status = Region::FromIntRect(bounds, &area);
    // Only the surface's pixels are kept: a parallelogram far beyond it is painted no further.
    if (status == Ok)
        status = Region::FromPathWithin(path, bounds.x + bounds.width, bounds.y + bounds.height,
                                        &shape);
    if (status == Ok) status = area->Combine(*shape, CombineModeIntersect);
    if (status == Ok && graphics->clip) status = area->Combine(*graphics->clip, CombineModeIntersect);
    Delete(shape);
    if (status != Ok) {
        Delete(area);
        return status;
    }
    *out = area;
    return Ok;
}

// Whether a region of the path's pixels, painted no further than limitX and limitY, gets a
// mask; the region reports OutOfMemory otherwise.
bool MaskFits(const Path& path, int64_t limitX, int64_t limitY) {
    return std::min(int64_t(path.bounds.x) + path.bounds.width, limitX) <= kMaxMaskSide &&
           std::min(int64_t(path.bounds.y) + path.bounds.height, limitY) <= kMaxMaskSide;
}

// The destination area of an upright rectangle without building its region: the scan rules
// fill the pixels [left, right) x [top, bottom) of a rectangle through integer corners, which
// the surface bounds and, per run, the clip cut down. *upright is false (and nothing else is
// set) for other parallelograms. The limits on the masks the region would need still apply.
GpStatus UprightArea(Graphics* graphics, const GpPoint& p0, const GpPoint& p1, const GpPoint& p2,
                     DrawArea* area, bool* upright) {
    *upright = (p1.y == p0.y && p2.x == p0.x) || (p1.x == p0.x && p2.y == p0.y);
    if (!*upright) return Ok;
    Path path(FillModeAlternate);
    GpStatus status = ParallelogramPath(p0, p1, p2, &path);
    if (status != Ok) return status;
    IntRect bounds;
    graphics->GetSurfaceBounds(&bounds);
    if (!MaskFits(path, int64_t(bounds.x) + bounds.width, int64_t(bounds.y) + bounds.height))
        return OutOfMemory;
    if (bounds.width > 0 && bounds.height > 0) {
        Path surfacePath(FillModeAlternate);
        if (!surfacePath.IsValid()) return OutOfMemory;
        status = surfacePath.AddRectangle(0, 0, FixedFromInt(bounds.width),
                                          FixedFromInt(bounds.height));
        if (status != Ok) return status;
        if (!MaskFits(surfacePath, INT64_MAX, INT64_MAX)) return OutOfMemory;
    }
    const int32_t far = p1.y == p0.y ? p1.x : p2.x, low = p1.y == p0.y ? p2.y : p1.y;
    area->members = nullptr;
    area->clip = graphics->clip;
    area->x0 = std::max(std::min(p0.x, far), 0);
    area->x1 = std::min(std::max(p0.x, far), bounds.width);
    area->y0 = std::max(std::min(p0.y, low), 0);
    area->y1 = std::min(std::max(p0.y, low), bounds.height);
    return Ok;
}

Fixed EdgeStep(int32_t dx, int32_t dy, int32_t sourcePixels) {
    const Fixed x = FixedFromInt(dx), y = FixedFromInt(dy);
    const Fixed length = FixedSqrt(FixedMul(x, x) + FixedMul(y, y));
    if (sourcePixels == 1) return kFixedOne;
    const Fixed step = FixedDiv(length, FixedFromInt(sourcePixels - 1));
    return step > kFixedOne ? kFixedOne : step;
}

// Copies the columns and rows that hold every member of the area to the device context. An
// upright rectangle's may reach beyond a clip whose members all lie in its mask; they are
// cut to the clip's bounds there, as a region's would be.
void FlushArea(Graphics* graphics, const DrawArea& area) {
    int64_t x0 = area.x0, x1 = area.x1, y0 = area.y0, y1 = area.y1;
    const Region* clip = area.members ? nullptr : area.clip;
    if (clip && clip->IsMasked() && !clip->outside) {
        const FixedRect& b = clip->bounds;
        x0 = std::max<int64_t>(x0, FixedFloor(b.x));
        x1 = std::min<int64_t>(x1, FixedCeil(b.x + b.width));
        y0 = std::max<int64_t>(y0, FixedFloor(b.y));
        y1 = std::min<int64_t>(y1, FixedCeil(b.y + b.height));
    }
    if (x0 < x1 && y0 < y1) FlushDrawn(graphics, x0, y0, x1 - x0, y1 - y0);
}

// Walks the area's members row by row, sampling and compositing each.
class MappedWalk {
public:
    MappedWalk(Graphics* g, Bitmap* img, const Matrix& w) : graphics(g), image(img), map(w) {}
    ~MappedWalk() {
        Free(rows);
        Free(columnWeights);
        Free(columnBase);
    }

    GpStatus Run(const DrawArea& area, int32_t radius, Fixed stepX, Fixed stepY);

private:
    GpStatus Row(const DrawArea& area, int32_t y);

    Graphics* graphics;
    Bitmap* image;
    Matrix map;
    int32_t k = 0;
    Fixed fx = 0, fy = 0;
    Fixed incX = 0, incY = 0;  // source step per surface column
    bool columnsFixed = false;  // sx does not depend on the row
    ARGB sample = 0;
    const uint8_t** rows = nullptr;
    int32_t rowCapacity = 0;
    const FilterWeights** columnWeights = nullptr;
    int64_t* columnBase = nullptr;
    int32_t firstColumn = 0;
};

GpStatus MappedWalk::Run(const DrawArea& area, int32_t radius, Fixed stepX, Fixed stepY) {
    k = radius, fx = stepX, fy = stepY;
    incX = FixedMul(kFixedOne, map.m11);
    incY = FixedMul(kFixedOne, map.m12);
    const int32_t x0 = area.x0, x1 = area.x1;
    if (area.IsEmpty()) return Ok;
    if (k) {
        rowCapacity = FixedCeil(FixedDiv(FixedFromInt(2 * k), fy)) + 1;
        rows = AllocateArray<const uint8_t*>(size_t(rowCapacity));
        if (!rows) return OutOfMemory;
        // Without a shear term each column keeps its horizontal taps on every row.
        columnsFixed = FixedMul(kFixedOne, map.m21) == 0;
        if (columnsFixed) {
            const size_t n = size_t(int64_t(x1) - x0);
            columnWeights = AllocateArray<const FilterWeights*>(n);
            columnBase = AllocateArray<int64_t>(n);
            if (!columnWeights || !columnBase) return OutOfMemory;
            firstColumn = x0;
            const Fixed sx0 = map.dx + FixedMul(FixedFromInt(x0), map.m11);
            for (size_t i = 0; i < n; ++i) {
                const Fixed sx = Fixed(uint64_t(sx0) + uint64_t(i) * uint64_t(incX));
                columnWeights[i] = GetFilterWeights(&HorizontalWeights(), uint32_t(sx), k, fx);
                if (!columnWeights[i]) return OutOfMemory;
                columnBase[i] = int64_t(FixedFloor(sx)) + columnWeights[i]->start;
            }
        }
    }
    for (int32_t y = area.y0; y < area.y1; ++y) {
        const GpStatus status = Row(area, y);
        if (status != Ok) return status;
    }
    return Ok;
}

GpStatus MappedWalk::Row(const DrawArea& area, int32_t y) {
    const Fixed fyRow = FixedFromInt(y);
    const Fixed sxRow = map.dx + FixedMul(fyRow, map.m21);
    const Fixed syRow = map.dy + FixedMul(fyRow, map.m22);
    Bitmap* surface = graphics->surface;
    const int32_t width = image->width, height = image->height;
    // With the same source row along the surface row, the vertical taps are looked up once.
    const FilterWeights* rowWeights = nullptr;
    if (k && incY == 0) {
        rowWeights = GetFilterWeights(&VerticalWeights(), uint32_t(syRow), k, fy);
        if (!rowWeights) return OutOfMemory;
        const int64_t base = int64_t(FixedFloor(syRow)) + rowWeights->start;
        for (int32_t j = 0; j < rowWeights->count && j < rowCapacity; ++j) {
            rows[j] = image->Row(Reflect(base + j, height));
        }
    }
    GpStatus status = Ok;
    area.Runs(y, [&](int32_t from, int32_t to) {
        if (status != Ok) return;
        for (int32_t x = from; x < to; ++x) {
            const Fixed sx = Fixed(uint64_t(sxRow) + uint64_t(int64_t(x)) * uint64_t(incX));
            const Fixed sy = Fixed(uint64_t(syRow) + uint64_t(int64_t(x)) * uint64_t(incY));
            if (!k) {
                const int32_t px = FixedRound(sx), py = FixedRound(sy);
                if (px >= 0 && px < width && py >= 0 && py < height) {
                    sample = ReadPixel(*image, image->Row(py), px);
                }
            } else if (rowWeights && columnsFixed) {
                const int32_t i = x - firstColumn;
                int64_t total[4] = {0, 0, 0, 0};
                AccumulateTaps(*image, *columnWeights[i], columnBase[i], rowWeights->weights,
                               std::min(rowWeights->count, rowCapacity), rows, total);
                sample = PackTotals(total);
            } else {
                status = FilteredSample(image, sx, sy, k, fx, fy, &sample);
                if (status != Ok) return;
            }
            CompositePixel(surface, x, y, sample);
        }
    });
    return status;
}

// The general route; reference selects the region and the per-pixel walk throughout.
GpStatus DrawMapped(Graphics* graphics, Bitmap* image, const GpPoint& p0, const GpPoint& p1,
                    const GpPoint& p2, int32_t srcX, int32_t srcY, int32_t srcWidth,
                    int32_t srcHeight, bool reference) {
    if (ClipIsEmpty(*graphics)) return Ok;
    // W: surface pixel -> source position; p0, p1, p2 go to the source's corner pixels.
    Matrix m(FixedFromInt(srcWidth - 1), 0, 0, FixedFromInt(srcHeight - 1), 0, 0);
    Matrix d(FixedFromInt(p1.x - p0.x), FixedFromInt(p1.y - p0.y), FixedFromInt(p2.x - p0.x),
             FixedFromInt(p2.y - p0.y), 0, 0);
    d.Invert();
    m.Multiply(d, MatrixOrderPrepend);
    m.Translate(FixedFromInt(-p0.x), FixedFromInt(-p0.y), MatrixOrderPrepend);
    m.Translate(FixedFromInt(srcX), FixedFromInt(srcY), MatrixOrderAppend);
    Matrix w = graphics->worldTransform;
    w.Invert();
    w.Multiply(m, MatrixOrderAppend);

    DrawArea area;
    Region* region = nullptr;
    bool upright = false;
    GpStatus status = reference ? Ok : UprightArea(graphics, p0, p1, p2, &area, &upright);
    if (status == Ok && !upright) {
        status = DestinationRegion(graphics, p0, p1, p2, &region);
        if (status == Ok && region->IsMasked()) {
            const FixedRect& b = region->bounds;
            area.members = region;
            area.x0 = FixedFloor(b.x), area.x1 = FixedCeil(b.x + b.width);
            area.y0 = FixedFloor(b.y), area.y1 = FixedCeil(b.y + b.height);
        }
    }
    if (status == Ok && !area.IsEmpty() && Drawable(*image)) {
        int32_t radius;
        Fixed fx, fy;
        FilterForMode(graphics->interpolationMode, EdgeStep(p1.x - p0.x, p1.y - p0.y, srcWidth),
                      EdgeStep(p2.x - p0.x, p2.y - p0.y, srcHeight), &radius, &fx, &fy);
        // Steps too small for a weight table sample the nearest pixel.
        if (!FilterStepUsable(radius, fx) || !FilterStepUsable(radius, fy)) radius = 0;
        bool done = false;
        if (!reference) {
            status = DrawScaledRows(image, graphics->surface, w, radius, fx, fy, area, &done);
        }
        if (status == Ok && !done) {
            MappedWalk walk(graphics, image, w);
            status = walk.Run(area, radius, fx, fy);
        }
        // After a failure half-way too, so that the device shows what the surface holds.
        FlushArea(graphics, area);
    }
    Delete(region);
    return status;
}

}  // namespace

GpStatus DrawImageMapped(Graphics* graphics, Bitmap* image, const GpPoint& p0, const GpPoint& p1,
                         const GpPoint& p2, int32_t srcX, int32_t srcY, int32_t srcWidth,
                         int32_t srcHeight) {
    return DrawMapped(graphics, image, p0, p1, p2, srcX, srcY, srcWidth, srcHeight, false);
}

GpStatus DrawImageMappedReference(Graphics* graphics, Bitmap* image, const GpPoint& p0,
                                  const GpPoint& p1, const GpPoint& p2, int32_t srcX,
                                  int32_t srcY, int32_t srcWidth, int32_t srcHeight) {
    return DrawMapped(graphics, image, p0, p1, p2, srcX, srcY, srcWidth, srcHeight, true);
}

}  // namespace kx5
