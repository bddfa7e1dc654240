// Helpers for the scan-converter tests: polygon sets in device pixels, a test brush with a
// cache of known colours, 24-bit surfaces, stream decoding and brute-force references.
#pragma once

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "brushes/Brush.h"
#include "foundation/Fixed.h"
#include "surfaces/Bitmap.h"

namespace kx5::test {

constexpr Fixed F(double v) { return Fixed(v * 4294967296.0); }

struct PolygonSet {
    std::vector<FixedPoint> points;
    std::vector<int32_t> counts;

    PolygonSet& Add(std::initializer_list<std::pair<double, double>> polygon) {
        for (const auto& p : polygon) points.push_back(FixedPoint{F(p.first), F(p.second)});
        counts.push_back(int32_t(polygon.size()));
        return *this;
    }
    PolygonSet& AddFixed(const std::vector<FixedPoint>& polygon) {
        points.insert(points.end(), polygon.begin(), polygon.end());
        counts.push_back(int32_t(polygon.size()));
        return *this;
    }
    PolygonSet& Rect(double x0, double y0, double x1, double y1) {
        return Add({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    }
    int32_t size() const { return int32_t(counts.size()); }
};

// A BI_RGB BITMAPINFOHEADER; negative height for a top-down section.
inline BITMAPINFOHEADER Header(int32_t width, int32_t height, int32_t bits, uint32_t colours) {
    BITMAPINFOHEADER h;
    memset(&h, 0, sizeof h);
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = uint16_t(bits);
    h.biCompression = BI_RGB;
    h.biClrUsed = colours;
    return h;
}

inline BITMAPINFOHEADER Header24(int32_t width, int32_t height) {
    return Header(width, height, 24, 0);
}

inline ARGB ReadPixel(const Bitmap& b, int32_t x, int32_t y) {
    const uint8_t* p = b.Row(y) + 3 * x;
    return 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

inline void WritePixel(Bitmap& b, int32_t x, int32_t y, ARGB c) {
    uint8_t* p = b.Row(y) + 3 * x;
    p[0] = uint8_t(c);
    p[1] = uint8_t(c >> 8);
    p[2] = uint8_t(c >> 16);
}

inline void FillAll(Bitmap& b, ARGB c) {
    for (int32_t y = 0; y < b.height; ++y) {
        for (int32_t x = 0; x < b.width; ++x) WritePixel(b, x, y, c);
    }
}

// A distinct colour for every cache position, so a test sees where a pixel was copied from.
inline ARGB TileColour(int32_t x, int32_t y) {
    return 0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | 0x5A;
}

// A brush whose cache is a bitmap the test made. Type 0 reads (0, 0); other types map a
// position into the tile by wrapping it, as a tiling brush would. Counts Prepare and Release.
class TestBrush : public Brush {
  public:
    TestBrush(GpBrushType brushType, int32_t tileWidth, int32_t tileHeight, ARGB colour)
        : header_(Header24(tileWidth, -tileHeight)), tile_(&header_, nullptr) {
        type = brushType;
        for (int32_t y = 0; y < tileHeight; ++y) {
            for (int32_t x = 0; x < tileWidth; ++x) {
                WritePixel(tile_, x, y,
                           brushType == BrushTypeSolidColor ? colour : TileColour(x, y));
            }
        }
    }
    explicit TestBrush(ARGB colour) : TestBrush(BrushTypeSolidColor, 64, 1, colour) {}

    Brush* Clone() const override { return nullptr; }
    GpStatus Prepare(Graphics* graphics, const IntRect* area, IntRect* outCacheRect,
                     Bitmap** outCache) override {
        ++prepares;
        lastGraphics = graphics;
        lastArea = *area;
        if (failure != Ok) return failure;
        *outCacheRect = IntRect{0, 0, tile_.width, tile_.height};
        *outCache = &tile_;
        return Ok;
    }
    GpStatus Release(Bitmap* released) override {
        ++releases;
        releasedRight = releasedRight && released == &tile_;
        return Ok;
    }
    void MapToCache(int32_t* x, int32_t* y) const override {
        if (type == BrushTypeSolidColor) {
            *x = *y = 0;
            return;
        }
        *x = ((*x % tile_.width) + tile_.width) % tile_.width;
        *y = ((*y % tile_.height) + tile_.height) % tile_.height;
    }

    Bitmap& tile() { return tile_; }

    int prepares = 0, releases = 0;
    bool releasedRight = true;
    GpStatus failure = Ok;
    Graphics* lastGraphics = nullptr;
    IntRect lastArea{0, 0, 0, 0};

  private:
    BITMAPINFOHEADER header_;
    Bitmap tile_;
};

// ---- References --------------------------------------------------------------------------

struct RefEdge {
    Fixed yTop, yBottom, xTop, dxdy;
};

inline std::vector<RefEdge> RefEdges(const PolygonSet& set) {
    std::vector<RefEdge> edges;
    size_t base = 0;
    for (int32_t n : set.counts) {
        for (int32_t j = 0; j < n; ++j) {
            const FixedPoint a = set.points[base + (j == 0 ? n - 1 : j - 1)];
            const FixedPoint b = set.points[base + j];
            const Fixed dy = a.y - b.y;
            if ((dy >> 16) == 0) continue;
            const bool aTop = a.y < b.y;
            edges.push_back(RefEdge{aTop ? a.y : b.y, aTop ? b.y : a.y, aTop ? a.x : b.x,
                                    FixedDiv(a.x - b.x, dy)});
        }
        base += size_t(n);
    }
    return edges;
}

// The crossings of row y, sorted: an edge covers row y when first <= y < last, and its x there
// is its top x stepped once per row from its first row.
template <class FirstRow, class LastRow>
std::vector<Fixed> Crossings(const std::vector<RefEdge>& edges, int32_t y, FirstRow first,
                             LastRow last) {
    std::vector<Fixed> xs;
    for (const RefEdge& e : edges) {
        const int32_t top = first(e), bottom = last(e);
        if (top <= y && y < bottom) {
            xs.push_back(Fixed(uint64_t(e.xTop) + uint64_t(e.dxdy) * uint64_t(int64_t(y - top))));
        }
    }
    std::sort(xs.begin(), xs.end());
    return xs;
}

// Which pixels an even-odd fill paints (rounding to nearest): rows are sampled at their top,
// an edge covers yTop <= y < yBottom, and pixel column i lies in a span when
// xl < i + 0.5 <= xr; a span at least half a pixel wide that this rule leaves empty paints its
// rounded column.
inline std::vector<uint8_t> ReferenceFill(const PolygonSet& set, int32_t width, int32_t height) {
    std::vector<uint8_t> map(size_t(width) * size_t(height), 0);
    const std::vector<RefEdge> edges = RefEdges(set);
    auto first = [](const RefEdge& e) { return FixedCeil(e.yTop); };
    auto last = [](const RefEdge& e) { return FixedCeil(e.yBottom); };
    for (int32_t y = 0; y < height; ++y) {
        const std::vector<Fixed> xs = Crossings(edges, y, first, last);
        for (size_t k = 0; k + 1 < xs.size(); k += 2) {
            const Fixed xl = xs[k], xr = xs[k + 1];
            for (int32_t i = 0; i < width; ++i) {
                const Fixed centre = FixedFromInt(i) + kFixedHalf;
                if (xl < centre && centre <= xr) map[size_t(y) * width + i] = 1;
            }
            if (FixedRound(xl) == FixedRound(xr) && xr - xl >= kFixedHalf) {
                const int32_t i = FixedRound(xl);
                if (i >= 0 && i < width) map[size_t(y) * width + i] = 1;
            }
        }
    }
    return map;
}

// The coverage a stream gives each pixel (rounding mode 0): the left pixel of a span is
// column ceil(xl) - 1 with (ceil(xl) - xl), a span wider than one pixel is full from ceil(xl)
// to floor(xr) - 1 and has a right pixel at floor(xr) with (xr - floor(xr)). Overlaps keep the
// larger value.
inline std::vector<int> ReferenceCoverage(const PolygonSet& set, int32_t width, int32_t height) {
    std::vector<int> map(size_t(width) * size_t(height), 0);
    const std::vector<RefEdge> edges = RefEdges(set);
    auto first = [](const RefEdge& e) { return FixedRound(e.yTop); };
    auto last = [](const RefEdge& e) { return FixedRound(e.yBottom); };
    auto put = [&](int32_t x, int32_t y, int c) {
        if (x < 0 || x >= width || y < 0 || y >= height) return;
        int& m = map[size_t(y) * width + x];
        m = std::max(m, std::clamp(c, 1, 254));
    };
    auto full = [&](int32_t x, int32_t y) {
        if (x >= 0 && x < width && y >= 0 && y < height) map[size_t(y) * width + x] = 255;
    };
    for (int32_t y = 0; y < height; ++y) {
        const std::vector<Fixed> xs = Crossings(edges, y, first, last);
        for (size_t k = 0; k + 1 < xs.size(); k += 2) {
            const Fixed xl = xs[k], xr = xs[k + 1];
            if (xr - xl <= 0) continue;
            const int32_t cl = FixedCeil(xl), fr = FixedFloor(xr);
            put(cl - 1, y, int((255 * ((FixedFromInt(cl) - xl) >> 16)) >> 16));
            if (xr - xl <= kFixedOne) continue;
            for (int32_t i = cl; i < fr; ++i) full(i, y);
            put(fr, y, int((255 * ((xr - FixedFromInt(fr)) >> 16)) >> 16));
        }
    }
    return map;
}

// Reads a stream into a coverage map (255 for runs and blocks); overlaps keep the larger
// value. Returns false when the stream is malformed or runs past `words`.
inline bool DecodeStream(const uint16_t* words, size_t wordCount, int32_t width, int32_t height,
                         std::vector<int>* map) {
    map->assign(size_t(width) * size_t(height), 0);
    auto put = [&](int32_t x, int32_t y, int c) {
        if (x >= 0 && x < width && y >= 0 && y < height) {
            int& m = (*map)[size_t(y) * width + x];
            m = std::max(m, c);
        }
    };
    int32_t x = 0, y = 0;
    size_t i = 0;
    while (i < wordCount) {
        const uint16_t w = words[i];
        if (w == 0) {
            if (i + 1 >= wordCount) return false;
            const uint16_t kind = words[i + 1];
            if (kind == 0) return true;
            if (kind == 1 && i + 2 < wordCount) {
                y = words[i + 2];
                i += 3;
            } else if (kind == 2 && i + 2 < wordCount) {
                x = words[i + 2];
                i += 3;
            } else if (kind == 3 && i + 3 < wordCount) {
                for (int32_t r = 0; r < words[i + 3]; ++r) {
                    for (int32_t c = 0; c < words[i + 2]; ++c) put(x + c, y + r, 255);
                }
                x += words[i + 2];
                i += 4;
            } else {
                return false;
            }
        } else if (w == 255) {
            if (i + 1 >= wordCount) return false;
            for (int32_t c = 0; c < words[i + 1]; ++c) put(x + c, y, 255);
            x += words[i + 1];
            i += 2;
        } else {
            put(x, y, w);
            x += 1;
            i += 1;
        }
    }
    return false;
}

// A white 24-bit surface; negative height for a top-down section.
struct WhiteSurface {
    static constexpr ARGB kWhite = 0xFFFFFFFF;
    BITMAPINFOHEADER header;
    Bitmap bitmap;
    WhiteSurface(int32_t width, int32_t height)
        : header(Header24(width, height)), bitmap(&header, nullptr) {
        FillAll(bitmap, kWhite);
    }
    int32_t width() const { return bitmap.width; }
    int32_t height() const { return bitmap.height; }
    ARGB at(int32_t x, int32_t y) const { return ReadPixel(bitmap, x, y); }
    // 1 where the pixel differs from white.
    std::vector<uint8_t> Painted() const {
        std::vector<uint8_t> map;
        for (int32_t y = 0; y < height(); ++y) {
            for (int32_t x = 0; x < width(); ++x) map.push_back(at(x, y) != kWhite);
        }
        return map;
    }
    bool operator==(const WhiteSurface& other) const {
        return memcmp(bitmap.bits, other.bitmap.bits,
                      size_t(bitmap.stride) * size_t(bitmap.height)) == 0;
    }
};

}  // namespace kx5::test
