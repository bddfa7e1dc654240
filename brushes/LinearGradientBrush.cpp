// LinearGradientBrush: construction, the stops, the ramp and the cache mapping.
#include "brushes/LinearGradientBrush.h"

#include "brushes/GammaTable.h"
#include "foundation/Memory.h"
#include "geometry/Matrix.h"
#include "graphics/Graphics.h"
#include "surfaces/Bitmap.h"

namespace kx5 {

namespace {

constexpr int32_t kVerticalCacheWidth = 64;
// The most cells a cache may have. A cache over the brush cache budget is dropped after every
// use and built again at the next, once per stroke piece: ends millions of pixels apart would
// cost that many pixels at each. The fuzz build lowers it (KX5_MAX_GRADIENT_CELLS) to keep
// one call within the fuzzer's time limit under the sanitizers.
#ifndef KX5_MAX_GRADIENT_CELLS
#define KX5_MAX_GRADIENT_CELLS 65536
#endif
constexpr int64_t kMaxCacheCells = KX5_MAX_GRADIENT_CELLS;
// A device vector with |dx| below 2^-16, or steeper than 2^16 : 1, ramps down the rows as for
// dx = 0: its lines of equal colour stay within a pixel of level across 65536 columns, where
// the row form would need a cache of dy * dy / dx cells (or divide by a zero 16.16 dx).
constexpr Fixed kSmallestDx = Fixed(1) << 16;

bool RampsDownTheRows(Fixed dx, Fixed dy) {
    const Fixed ax = FixedAbs(dx), ay = FixedAbs(dy);
    return ax < kSmallestDx || (ay >> 16) > ax;
}

int64_t Product(int64_t a, int64_t b) { return int64_t(uint64_t(a) * uint64_t(b)); }

// p / q for the 16.16 divisor q; false when q is 0.
bool Quotient(int64_t p, int64_t q, int64_t* out) {
    if (q == 0) return false;
    *out = q == -1 ? int64_t(0 - uint64_t(p)) : p / q;  // INT64_MIN / -1 would trap
    return true;
}

// The foot of the perpendicular from point1 onto the line through the corner opposite it that
// runs parallel to the other diagonal; false for a rectangle without that diagonal.
bool ForwardDiagonalEnd(const FixedRect& r, FixedPoint* end) {
    const Fixed right = r.x + r.width, bottom = r.y + r.height;
    int64_t m, a, inverse, x;
    if (!Quotient(r.height, (-r.width) >> 16, &m) || !Quotient(r.x, m, &a) ||
        !Quotient(kFixedOne, m, &inverse)) {
        return false;
    }
    const Fixed along = Product(right >> 16, m) + FixedShl(a, 16) - r.height;
    if (!Quotient(along, m + inverse, &x)) return false;
    x = FixedShl(x, 16);
    *end = FixedPoint{x, Product((x - right) >> 16, m) + bottom};
    return true;
}

bool BackwardDiagonalEnd(const FixedRect& r, FixedPoint* end) {
    const Fixed right = r.x + r.width, bottom = r.y + r.height;
    int64_t m, a, inverse, x;
    if (!Quotient(r.height, r.width >> 16, &m) || !Quotient(right, m, &a) ||
        !Quotient(kFixedOne, m, &inverse)) {
        return false;
    }
    const Fixed along = Product(r.x >> 16, m) + FixedShl(a, 16) - r.height;
    if (!Quotient(along, m + inverse, &x)) return false;
    x = FixedShl(x, 16);
    *end = FixedPoint{x, Product((x - r.x) >> 16, m) + bottom};
    return true;
}

int32_t FlooredMod(int64_t v, int32_t n) {
    const int64_t r = v % n;
    return int32_t(r < 0 ? r + n : r);
}

// The ramp over the stops: channel values in 32.32, stepped cell by cell.
struct Ramp {
    const ARGB* colours;
    const Fixed* positions;
    int32_t count;
    bool gamma;

    int32_t Channel(int32_t stop, int32_t c) const {
        const int32_t v = int32_t(colours[stop] >> (16 - 8 * c)) & 0xFF;
        return gamma ? InverseGamma(v) : v;
    }

    ARGB Colour(const Fixed* value) const {
        ARGB out = 0xFF000000;
        for (int32_t c = 0; c < 3; ++c) {
            const int32_t w = FixedFloor(value[c]) & 0xFF;
            out |= ARGB(gamma ? kGammaTable[w] : w) << (16 - 8 * c);
        }
        return out;
    }

    // Starts value at stop from's channels, stepping towards stop to's over the segment's
    // cells. A segment shorter than 2^-16 cell keeps its start colour for the cell it is met.
    void Segment(int32_t from, int32_t to, int64_t cells, Fixed* value, Fixed* step) const {
        const Fixed length = FixedMulInt(FixedAbs(positions[to] - positions[from]), cells);
        for (int32_t c = 0; c < 3; ++c) {
            value[c] = FixedFromInt(Channel(from, c));
            const int32_t delta = Channel(to, c) - Channel(from, c);
            step[c] = (length >> 16) > 0 ? FixedDiv(FixedFromInt(delta), length) : 0;
        }
    }

    bool IsStop(int32_t i) const { return i >= 0 && i < count; }

    // Cells 0 ... n - 1 from the first stop (dir = +1) or the last (dir = -1); with mirrored,
    // cells n ... 2n - 1 run back again. Stops are passed one per cell at most, and never
    // beyond either end of the arrays.
    template <class Put>
    void Run(int64_t n, int32_t dir, bool mirrored, Put put) const {
        int32_t i0 = dir > 0 ? 0 : count - 1, i1 = i0 + dir;
        Fixed value[3], step[3];
        Segment(i0, i1, n, value, step);
        Fixed p = positions[i0];
        const Fixed advance = FixedDiv(FixedFromInt(dir), FixedShl(n, 32));
        for (int64_t k = 0; k < n; ++k) {
            put(k, Colour(value));
            for (int32_t c = 0; c < 3; ++c) value[c] += step[c];
            p += advance;
            const bool passed = dir > 0 ? p > positions[i1] : p < positions[i1];
            if (passed && IsStop(i1 + dir)) {
                i0 = i1;
                i1 += dir;
                Segment(i0, i1, n, value, step);
            }
        }
        if (!mirrored) return;
        Segment(i1, i0, n, value, step);
        for (int64_t k = n; k < 2 * n; ++k) {
            put(k, Colour(value));
            for (int32_t c = 0; c < 3; ++c) value[c] += step[c];
            p -= advance;
            const bool passed = dir > 0 ? p < positions[i0] : p > positions[i0];
            if (passed && IsStop(i0 - dir)) {
                i0 -= dir;
                i1 -= dir;
                Segment(i1, i0, n, value, step);
            }
        }
    }
};

}  // namespace

LinearGradientBrush* LinearGradientBrush::FromPoints(const FixedPoint& p1, const FixedPoint& p2,
                                                     ARGB color1, ARGB color2) {
    LinearGradientBrush* brush = New<LinearGradientBrush>();
    if (!brush) return nullptr;
    brush->point1 = p1;
    brush->point2 = p2;
    brush->vector = FixedPoint{p2.x - p1.x, p2.y - p1.y};
    if (brush->SetColors(color1, color2) != Ok) {
        Delete(brush);
        return nullptr;
    }
    return brush;
}

LinearGradientBrush* LinearGradientBrush::FromRect(const FixedRect& rect, ARGB color1, ARGB color2,
                                                   int32_t mode) {
    const FixedPoint corner{rect.x, rect.y};
    FixedPoint p1 = corner, p2{rect.x + rect.width, rect.y};
    if (mode == LinearGradientModeVertical) {
        p2 = FixedPoint{rect.x, rect.y + rect.height};
    } else if (mode == LinearGradientModeForwardDiagonal) {
        if (!ForwardDiagonalEnd(rect, &p2)) p2 = p1;
    } else if (mode == LinearGradientModeBackwardDiagonal) {
        p1 = FixedPoint{rect.x + rect.width, rect.y};
        if (!BackwardDiagonalEnd(rect, &p2)) p2 = p1;
    }
    LinearGradientBrush* brush = FromPoints(p1, p2, color1, color2);
    if (brush) brush->fromRect = 1;
    return brush;
}

LinearGradientBrush::~LinearGradientBrush() {
    Free(blendColors);
    Free(blendPositions);
}

Brush* LinearGradientBrush::Clone() const {
    LinearGradientBrush* clone = New<LinearGradientBrush>();
    if (!clone) return nullptr;
    if (!clone->StoreStops(blendColors, blendPositions, blendCount)) {
        Delete(clone);
        return nullptr;
    }
    clone->vector = vector;
    clone->point1 = point1;
    clone->point2 = point2;
    clone->wrapMode = wrapMode;
    clone->gammaCorrection = gammaCorrection;
    clone->fromRect = fromRect;
    return clone;
}

bool LinearGradientBrush::StoreStops(const ARGB* colors, const Fixed* positions, int32_t count) {
    ARGB* newColours = AllocateArray<ARGB>(size_t(count));
    Fixed* newPositions = AllocateArray<Fixed>(size_t(count));
    if (!newColours || !newPositions) {
        Free(newColours);
        Free(newPositions);
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        newColours[i] = colors[i];
        newPositions[i] = positions[i];
    }
    Free(blendColors);
    Free(blendPositions);
    blendColors = newColours;
    blendPositions = newPositions;
    blendCount = count;
    ++blendSerial_;
    return true;
}

GpStatus LinearGradientBrush::SetColors(ARGB color1, ARGB color2) {
    const ARGB colours[2] = {color1, color2};
    const Fixed positions[2] = {0, kFixedOne};
    return StoreStops(colours, positions, 2) ? Ok : OutOfMemory;
}

GpStatus LinearGradientBrush::SetPresetBlend(const ARGB* colors, const Fixed* positions,
                                             int32_t count) {
    // The count is checked before the arrays are read, their last position among them.
    if (!CountFitsArray(count)) return OutOfMemory;
    if (!colors || !positions) return InvalidParameter;
    if (count < 2 || positions[0] != 0 || positions[count - 1] != kFixedOne) {
        return InvalidParameter;
    }
    for (int32_t i = 1; i < count; ++i) {
        if (positions[i] < positions[i - 1]) return InvalidParameter;
    }
    return StoreStops(colors, positions, count) ? Ok : OutOfMemory;
}

GpStatus LinearGradientBrush::Prepare(Graphics* graphics, const IntRect*, IntRect* outCacheRect,
                                      Bitmap** outCache) {
    *outCache = nullptr;
    Matrix world;
    graphics->GetWorldTransform(&world);
    FixedPoint ends[2] = {point1, point2};
    world.TransformPoints(ends, 2);
    Fixed dx = ends[1].x - ends[0].x;
    const Fixed dy = ends[1].y - ends[0].y;
    if (RampsDownTheRows(dx, dy)) dx = 0;
    vector = FixedPoint{dx, dy};
    origin = ends[0].y <= ends[1].y ? ends[0] : ends[1];

    CacheKey key{0, 1, dx == 0, blendSerial_, gammaCorrection, wrapMode, fromRect};
    if (!key.vertical) {
        key.period = FixedFloor(dx + FixedDiv(FixedMul(dy, dy), dx) + kFixedHalf);
        if ((dx < 0 && dy > 0) || (dx > 0 && dy < 0)) origin.x -= FixedShl(key.period, 32);
    } else {
        key.period = FixedFloor(dy);
    }
    if (key.period < 0) {
        key.direction = -1;
        key.period = -key.period;
        if (key.vertical) origin.y += kFixedOne;
    }

    if (!cache || !(key == built_)) {
        DropCache();
        const GpStatus status = BuildCache(graphics, key);
        if (status != Ok) return status;
    }
    *outCacheRect = cacheRect;
    *outCache = cache;
    ++useCount;
    return Ok;
}

GpStatus LinearGradientBrush::BuildCache(Graphics* graphics, const CacheKey& key) {
    const bool mirrored =
        fromRect && (wrapMode == WrapModeTileFlipX || wrapMode == WrapModeTileFlipXY);
    const int64_t cells = key.period == 0 ? 1 : mirrored ? 2 * key.period : key.period;
    if (cells > kMaxCacheCells || blendCount < 1) return OutOfMemory;
    const int32_t w = key.vertical ? kVerticalCacheWidth : int32_t(cells);
    const int32_t h = key.vertical ? int32_t(cells) : 1;
    Bitmap* bitmap = New<Bitmap>(w, h, graphics);
    if (!bitmap || bitmap->lastStatus != Ok) {
        Delete(bitmap);
        return OutOfMemory;
    }
    auto put = [bitmap, &key](int64_t k, ARGB colour) {
        if (key.vertical) {
            bitmap->FillSpan(0, int32_t(k), kVerticalCacheWidth, &colour);
        } else {
            bitmap->SetPixel(int32_t(k), 0, &colour);
        }
    };
    const Ramp ramp{blendColors, blendPositions, blendCount, gammaCorrection != 0};
    if (key.period == 0 || blendCount < 2) {
        Fixed value[3], step[3];
        ramp.Segment(0, 0, 1, value, step);
        put(0, ramp.Colour(value));
    } else {
        ramp.Run(key.period, key.direction, mirrored, put);
    }
    AdoptCache(bitmap);
    cacheRect = IntRect{0, 0, w, h};
    built_ = key;
    return Ok;
}

void LinearGradientBrush::MapToCache(int32_t* x, int32_t* y) const {
    const int32_t w = cacheRect.width, h = cacheRect.height;
    if (w < 1 || h < 1) {
        *x = 0, *y = 0;
        return;
    }
    if (vector.x == 0) {
        *x = FlooredMod(*x, w);
        *y = FlooredMod(int64_t(*y) - FixedFloor(origin.y), h);
        return;
    }
    int64_t column = *x;
    if (vector.y == 0) {
        column -= FixedFloor(origin.x);
    } else {
        const Fixed q = FixedDiv(FixedMul(vector.y, FixedFromInt(*y) - origin.y), vector.x);
        column += FixedFloor(kFixedHalf - origin.x + q);
    }
    *x = FlooredMod(column, w);
    *y = 0;
}

}  // namespace kx5
