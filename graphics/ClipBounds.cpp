// ClipBounds: the clip's box within the surface, and mapped back to world coordinates.
#include "graphics/ClipBounds.h"

#include <algorithm>

#include "geometry/IntBounds.h"
#include "graphics/Graphics.h"
#include "region/Region.h"
#include "surfaces/Bitmap.h"

namespace kx5 {

namespace {

constexpr IntRect kNone{0, 0, 0, 0};

// The smallest rectangle holding both, either of which may have no pixels.
IntRect Union(const IntRect& a, const IntRect& b) {
    if (a.width <= 0 || a.height <= 0) return b;
    if (b.width <= 0 || b.height <= 0) return a;
    const int64_t x = a.x < b.x ? a.x : b.x, y = a.y < b.y ? a.y : b.y;
    const int64_t r = std::max(int64_t(a.x) + a.width, int64_t(b.x) + b.width);
    const int64_t d = std::max(int64_t(a.y) + a.height, int64_t(b.y) + b.height);
    return IntRect{int32_t(x), int32_t(y), int32_t(r - x), int32_t(d - y)};
}

}  // namespace

IntRect ClipPixelBounds(const Graphics& graphics) {
    IntRect surface;
    graphics.GetSurfaceBounds(&surface);
    if (surface.width <= 0 || surface.height <= 0) return kNone;
    const Region* clip = graphics.clip;
    if (!clip || clip->infinite) return surface;
    if (clip->empty) return kNone;
    // The set pixels within the region's bounds (which may be larger than they are, after a
    // combination) and the surface, then, where the outside flag decides, the surface's
    // columns and rows past the mask's area.
    const FixedRect& b = clip->bounds;
    IntRect scan, pixels = kNone;
    const IntRect box{FixedFloor(b.x), FixedFloor(b.y), FixedFloor(b.width), FixedFloor(b.height)};
    if (IntersectRect(&scan, box, surface)) {
        IntBounds found;
        for (int32_t y = scan.y; y < scan.y + scan.height; ++y) {
            for (int32_t x = scan.x; x < scan.x + scan.width; ++x) {
                if (clip->Contains(x, y)) found.Extend({FixedFromInt(x), FixedFromInt(y)});
            }
        }
        if (found.minX <= found.maxX) {
            pixels = IntRect{found.minX, found.minY, found.maxX - found.minX + 1,
                             found.maxY - found.minY + 1};
        }
    }
    if (clip->outside) {
        const int32_t w = clip->MaskWidth(), h = clip->MaskHeight();
        if (w < surface.width) pixels = Union(pixels, IntRect{w, 0, surface.width - w, surface.height});
        if (h < surface.height) pixels = Union(pixels, IntRect{0, h, surface.width, surface.height - h});
    }
    IntRect cut;
    return IntersectRect(&cut, pixels, surface) ? cut : kNone;
}

IntRect ClipWorldBounds(const Graphics& graphics) {
    const IntRect device = ClipPixelBounds(graphics);
    if (device.width <= 0 || graphics.worldTransform.IsIdentity()) return device;
    Matrix inverse = graphics.worldTransform;
    if (inverse.Invert() != Ok) return kNone;
    const Fixed left = FixedFromInt(device.x), top = FixedFromInt(device.y);
    const Fixed right = left + FixedFromInt(device.width), bottom = top + FixedFromInt(device.height);
    FixedPoint corners[4] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
    inverse.TransformPoints(corners, 4);
    IntBounds box;
    for (const FixedPoint& p : corners) box.Extend(p);
    return box.ToRect();
}

}  // namespace kx5
