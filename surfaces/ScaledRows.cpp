// ScaledRows: nearest and filtered row loops over precomputed columns.
#include "surfaces/ScaledRows.h"

#include <algorithm>
#include <cstring>

#include "foundation/Memory.h"
#include "geometry/Matrix.h"
#include "surfaces/DrawArea.h"
#include "surfaces/FilterWeights.h"
#include "surfaces/ImageSampling.h"

namespace kx5 {

namespace {

// The most bytes the filtered walk's row sums may take; larger draws go pixel by pixel.
constexpr uint64_t kMaxRowSumBytes = uint64_t(32) << 20;

// The blue, green, red and alpha sums of count (N when not 0) taps over S-byte pixels from p,
// none reflected; alpha only for S = 4.
template <int S, int N>
inline void InsideTaps(const uint8_t* p, const Fixed* weights, int32_t count, uint64_t* sum) {
    uint64_t blue = 0, green = 0, red = 0, a = 0;
    for (int32_t t = 0; t < (N ? N : count); ++t, p += S) {
        const uint64_t w = uint64_t(weights[t]);
        blue += p[0] * w, green += p[1] * w, red += p[2] * w;
        if constexpr (S == 4) a += p[3] * w;
    }
    sum[0] = blue, sum[1] = green, sum[2] = red, sum[3] = a;
}

// What both walks share: the bitmaps, the area and the position of the first column.
struct Rows {
    Bitmap* image;
    Bitmap* surface;
    const DrawArea& area;
    const Matrix& map;
    Fixed incX;       // source step per surface column
    int32_t columns;  // area.x1 - area.x0
    ARGB sample = 0;  // the last sample, carried from pixel to pixel

    // The source position of column x0 + i, as the per-pixel walk steps to it.
    Fixed SourceX(int32_t i) const {
        return Fixed(uint64_t(map.dx) + uint64_t(int64_t(area.x0) + i) * uint64_t(incX));
    }
    Fixed SourceY(int32_t y) const { return map.dy + FixedMul(FixedFromInt(y), map.m22); }
};

// Copies the 3-byte pixels row[column[i]] for i < count to d as four bytes each, the fourth
// overwritten by the next pixel's first, and returns the end of the count pixels. Each column
// read must have a byte after its pixel in the row, and d a byte after the last pixel.
inline uint8_t* CopyFour(uint8_t* d, const uint8_t* row, const int32_t* column, int32_t count) {
    const int32_t* const stop = column + count;
    for (; stop - column >= 4; column += 4, d += 12) {
        uint32_t p[4];
        for (int j = 0; j < 4; ++j) memcpy(&p[j], row + ptrdiff_t(column[j]) * 3, 4);
        for (int j = 0; j < 4; ++j) memcpy(d + 3 * j, &p[j], 4);
    }
    for (; column < stop; ++column, d += 3) memcpy(d, row + ptrdiff_t(*column) * 3, 4);
    return d;
}

// Nearest: each column's source pixel (or -1 beyond the image) is found once; a row whose
// source row and members repeat the previous row's opaque pixels is a copy of it.
template <int S, int D>
GpStatus NearestRows(Rows& r, int32_t* source) {
    const Bitmap& image = *r.image;
    bool everyColumn = true;
    int32_t lastCount = 0;  // columns that read the source row's last pixel
    for (int32_t i = 0; i < r.columns; ++i) {
        const int32_t px = FixedRound(r.SourceX(i));
        source[i] = px >= 0 && px < image.width ? px : -1;
        everyColumn &= source[i] >= 0;
        lastCount += px == image.width - 1;
    }
    // Those columns, one block [lastLo, lastHi) as the columns are monotonic.
    int32_t lastLo = 0, lastHi = 0;
    while (lastLo < r.columns && source[lastLo] != image.width - 1) ++lastLo;
    for (lastHi = lastLo; lastHi < r.columns && source[lastHi] == image.width - 1;) ++lastHi;
    const bool lastBlock = lastHi - lastLo == lastCount;
    const int32_t x0 = r.area.x0;
    int32_t lastRow = -1;  // source row of the previous surface row, when it can be copied
    for (int32_t y = r.area.y0; y < r.area.y1; ++y) {
        const int32_t py = FixedRound(r.SourceY(y));
        const bool inside = py >= 0 && py < image.height;
        uint8_t* out = r.surface->Row(y);
        if (inside && py == lastRow) {
            memcpy(out + ptrdiff_t(x0) * D, r.surface->Row(y - 1) + ptrdiff_t(x0) * D,
                   size_t(r.columns) * D);
            continue;
        }
        const uint8_t* row = inside ? image.Row(py) : nullptr;
        ARGB all = 0xFF000000;  // the alphas of the row's samples, and-ed
        r.area.Runs(y, [&](int32_t from, int32_t to) {
            uint8_t* d = out + ptrdiff_t(from) * D;
            const int32_t* column = source + (from - x0);
            const int32_t n = to - from;
            if (n <= 0) return;
            ARGB c = r.sample;
            if (!inside) {
                for (int32_t i = 0; i < n; ++i, d += D) CompositeAs<D>(d, c);
            } else if (S == 3 && D == 3 && everyColumn && lastBlock) {
                // Four bytes at a time, the fourth overwritten by the next pixel; the last
                // pixel of the run, and the columns of the source row's last pixel, three.
                const int32_t end = n - 1;
                const int32_t lo = std::min(std::max(lastLo - (from - x0), 0), end);
                const int32_t hi = std::min(std::max(lastHi - (from - x0), lo), end);
                d = CopyFour(d, row, column, lo);
                for (int32_t i = lo; i < hi; ++i, d += 3) {
                    memcpy(d, row + ptrdiff_t(column[i]) * 3, 3);
                }
                d = CopyFour(d, row, column + hi, end - hi);
                c = ReadAs<S>(image, row, column[end]);
                CompositeAs<D>(d, c);
            } else if (S == 4 && D == 3 && everyColumn) {
                // An opaque pixel before an opaque one is stored as four bytes, the fourth
                // overwritten by the next pixel.
                ARGB alphas = all, next = ReadAs<S>(image, row, column[0]);
                for (int32_t i = 0; i < n - 1; ++i, d += 3) {
                    c = next;
                    next = ReadAs<S>(image, row, column[i + 1]);
                    alphas &= c;
                    if (((c & next) >> 24) == 0xFF) {
                        memcpy(d, &c, 4);
                    } else {
                        CompositeAs<3>(d, c);
                    }
                }
                c = next;
                all = alphas & c;
                CompositeAs<3>(d, c);
            } else if (everyColumn) {
                // A local: the stores through d could alias the captured one.
                ARGB alphas = all;
                for (int32_t i = 0; i < n; ++i, d += D) {
                    c = ReadAs<S>(image, row, column[i]);
                    alphas &= c;
                    CompositeAs<D>(d, c);
                }
                all = alphas;
            } else {
                for (int32_t i = 0; i < n; ++i, d += D) {
                    if (column[i] >= 0) c = ReadAs<S>(image, row, column[i]);
                    CompositeAs<D>(d, c);
                }
            }
            r.sample = c;
        });
        // The next row repeats this one when it reads the same source row: every column
        // read the image, nothing was blended, and without a clip both rows are whole.
        lastRow = inside && everyColumn && !r.area.clip && !r.area.members && (all >> 24) == 0xFF
                      ? py
                      : -1;
    }
    return Ok;
}

// Filtered: each column's horizontal taps are found once; a source row's horizontal sums for
// every column are made once, into one of a few buffers, and each surface pixel adds its
// vertical taps of them. Sums are stored shifted right by 16, the form FixedMul multiplies.
// The alpha of a 24-bit source is 255 in every pixel, so its sums do not depend on the row:
// they are made once, and a pixel's alpha total is their product with the vertical weights'
// sum.
class FilteredRows {
  public:
    FilteredRows(Rows& rows, int32_t radius, Fixed stepX, Fixed stepY)
        : r(rows), k(radius), fx(stepX), fy(stepY) {}
    ~FilteredRows() {
        Free(columns);
        Free(alphaSums);
        Free(sums);
        Free(slotRow);
        Free(slotUse);
        Free(rowSlot);
    }

    // False when the buffers would be too large or cannot be had.
    bool Allocate();
    template <int S, int D>
    GpStatus Run();

  private:
    struct Column {
        const Fixed* weights;
        int64_t base;  // source column of the first tap
        int32_t count;
        bool inside;  // every tap in the image: none is reflected
    };
    // Channels kept per column in a row buffer: red, green, blue, and alpha unless S is 3.
    static constexpr int32_t Channels(int S) { return S == 3 ? 3 : 4; }

    // A surface row's vertical taps: the row buffers and their weights shifted right by 16.
    struct Taps {
        const int64_t* const* rows;
        const uint64_t* weights;
        int32_t count;
        uint64_t weightSum;
    };

    template <int S>
    void SumRow(int32_t row, int64_t* out) const;
    template <int S, int D, int N>
    ARGB Pixels(uint8_t* d, int32_t from, int32_t to, const Taps& taps, ARGB sample) const;
    template <int S>
    void TapRows(int32_t y, const FilterWeights& wy, int32_t count, const int64_t** rows);

    Rows& r;
    int32_t k;
    Fixed fx, fy;
    int32_t slots = 0;  // row buffers: the most vertical taps a surface row has
    Column* columns = nullptr;
    int64_t* alphaSums = nullptr;  // per column, for a 24-bit source
    int64_t* sums = nullptr;       // slots x columns x channels
    int32_t* slotRow = nullptr;    // the source row each buffer holds, or -1
    int32_t* slotUse = nullptr;    // the last surface row that needed each buffer
    int32_t* rowSlot = nullptr;    // per source row, its buffer or -1
    int32_t nextSlot = 0;
};

bool FilteredRows::Allocate() {
    slots = FixedCeil(FixedDiv(FixedFromInt(2 * k), fy)) + 1;
    const size_t n = size_t(r.columns);
    if (uint64_t(slots) * n * 4 * sizeof(int64_t) > kMaxRowSumBytes) return false;
    columns = AllocateArray<Column>(n);
    alphaSums = AllocateArray<int64_t>(n);
    sums = AllocateArray<int64_t>(size_t(slots) * n * 4);
    slotRow = AllocateArray<int32_t>(size_t(slots));
    slotUse = AllocateArray<int32_t>(size_t(slots));
    rowSlot = AllocateArray<int32_t>(size_t(r.image->height));
    if (!columns || !alphaSums || !sums || !slotRow || !slotUse || !rowSlot) return false;
    for (int32_t s = 0; s < slots; ++s) slotRow[s] = -1, slotUse[s] = INT32_MIN;
    for (int32_t y = 0; y < r.image->height; ++y) rowSlot[y] = -1;
    return true;
}

// Source row `row` summed over every column's horizontal taps, as AccumulateTaps sums it.
template <int S>
void FilteredRows::SumRow(int32_t row, int64_t* out) const {
    const Bitmap& image = *r.image;
    const uint8_t* pixels = image.Row(row);
    const int32_t width = image.width;
    for (int32_t i = 0; i < r.columns; ++i, out += Channels(S)) {
        const Column& c = columns[i];
        uint64_t a = 0, red = 0, green = 0, blue = 0;
        if (S && c.inside) {
            const uint8_t* p = pixels + c.base * S;
            uint64_t sum[4];
            // The counts of radius 1 and 4 at step 1.0, unrolled.
            if (c.count == 2) {
                InsideTaps<S, 2>(p, c.weights, 2, sum);
            } else if (c.count == 8) {
                InsideTaps<S, 8>(p, c.weights, 8, sum);
            } else if (c.count == 7) {
                InsideTaps<S, 7>(p, c.weights, 7, sum);
            } else {
                InsideTaps<S, 0>(p, c.weights, c.count, sum);
            }
            blue = sum[0], green = sum[1], red = sum[2], a = sum[3];
        } else {
            for (int32_t t = 0; t < c.count; ++t) {
                const int32_t col = c.inside ? int32_t(c.base + t) : Reflect(c.base + t, width);
                const ARGB p = ReadAs<S>(image, pixels, col);
                const uint64_t w = uint64_t(c.weights[t]);
                a += uint64_t(p >> 24) * w;
                red += uint64_t((p >> 16) & 0xFF) * w;
                green += uint64_t((p >> 8) & 0xFF) * w;
                blue += uint64_t(p & 0xFF) * w;
            }
        }
        out[0] = int64_t(red) >> 16, out[1] = int64_t(green) >> 16, out[2] = int64_t(blue) >> 16;
        if constexpr (S != 3) out[3] = int64_t(a) >> 16;
    }
}

// The buffers of surface row y's vertical taps into rows, summing the source rows not yet
// held into buffers that row y does not need.
template <int S>
void FilteredRows::TapRows(int32_t y, const FilterWeights& wy, int32_t count,
                           const int64_t** rows) {
    const int64_t base = int64_t(FixedFloor(r.SourceY(y))) + wy.start;
    const int32_t height = r.image->height;
    for (int32_t j = 0; j < count; ++j) {
        const int32_t s = rowSlot[Reflect(base + j, height)];
        if (s >= 0) slotUse[s] = y;
    }
    const size_t stride = size_t(r.columns) * Channels(S);
    for (int32_t j = 0; j < count; ++j) {
        const int32_t row = Reflect(base + j, height);
        int32_t s = rowSlot[row];
        if (s < 0) {
            // count <= slots, so some buffer is not needed by this row.
            while (slotUse[nextSlot] == y) nextSlot = (nextSlot + 1) % slots;
            s = nextSlot;
            if (slotRow[s] >= 0) rowSlot[slotRow[s]] = -1;
            slotRow[s] = row, slotUse[s] = y, rowSlot[row] = s;
            SumRow<S>(row, sums + size_t(s) * stride);
        }
        rows[j] = sums + size_t(s) * stride;
    }
}

// Columns [from, to) of a surface row from its vertical taps (N of them, or taps.count for N
// 0); returns the last sample.
template <int S, int D, int N>
ARGB FilteredRows::Pixels(uint8_t* d, int32_t from, int32_t to, const Taps& taps,
                          ARGB sample) const {
    constexpr int32_t C = Channels(S);
    const int32_t count = N ? N : taps.count;
    // Local copies: stores to the surface could alias anything the loop reads from memory.
    const int64_t* rows[N ? N : 1];
    uint64_t w[N ? N : 1];
    for (int32_t j = 0; j < N; ++j) rows[j] = taps.rows[j], w[j] = taps.weights[j];
    const int64_t* alpha = alphaSums;
    const uint64_t weightSum = taps.weightSum;
    for (int32_t i = from; i < to; ++i, d += D) {
        const size_t at = size_t(i) * C;
        uint64_t red = 0, green = 0, blue = 0, a = 0;
        for (int32_t j = 0; j < count; ++j) {
            const int64_t* s = (N ? rows[j] : taps.rows[j]) + at;
            const uint64_t wj = N ? w[j] : taps.weights[j];
            red += wj * uint64_t(s[0]);
            green += wj * uint64_t(s[1]);
            blue += wj * uint64_t(s[2]);
            if constexpr (C == 4) a += wj * uint64_t(s[3]);
        }
        if constexpr (C == 3) a = weightSum * uint64_t(alpha[i]);
        // Rounded; clamped only when some channel leaves 0 ... 255.
        const int64_t ra = FixedRound(int64_t(a)), rr = FixedRound(int64_t(red));
        const int64_t rg = FixedRound(int64_t(green)), rb = FixedRound(int64_t(blue));
        if (((ra | rr | rg | rb) & ~int64_t(0xFF)) == 0) {
            sample = ARGB(ra) << 24 | ARGB(rr) << 16 | ARGB(rg) << 8 | ARGB(rb);
        } else {
            sample = PackChannel(int64_t(a)) << 24 | PackChannel(int64_t(red)) << 16 |
                     PackChannel(int64_t(green)) << 8 | PackChannel(int64_t(blue));
        }
        CompositeAs<D>(d, sample);
    }
    return sample;
}

template <int S, int D>
GpStatus FilteredRows::Run() {
    const int32_t width = r.image->width;
    for (int32_t i = 0; i < r.columns; ++i) {
        const Fixed sx = r.SourceX(i);
        const FilterWeights* wx = GetFilterWeights(&HorizontalWeights(), uint32_t(sx), k, fx);
        if (!wx) return OutOfMemory;
        Column& c = columns[i];
        c.weights = wx->weights, c.count = wx->count;
        c.base = int64_t(FixedFloor(sx)) + wx->start;
        c.inside = c.base >= 0 && c.base + c.count <= width;
        uint64_t a = 0;
        for (int32_t t = 0; t < c.count; ++t) a += 255 * uint64_t(c.weights[t]);
        alphaSums[i] = int64_t(a) >> 16;
    }
    constexpr int32_t kMaxTaps = kMaxFilterTaps + 1;
    // The tap counts of radius 1, 2 and 4 at step 1.0 unrolled.
    using PixelsFn = ARGB (FilteredRows::*)(uint8_t*, int32_t, int32_t, const Taps&, ARGB) const;
    const PixelsFn unrolled[9] = {&FilteredRows::Pixels<S, D, 0>, &FilteredRows::Pixels<S, D, 1>,
                                  &FilteredRows::Pixels<S, D, 2>, &FilteredRows::Pixels<S, D, 3>,
                                  &FilteredRows::Pixels<S, D, 4>, &FilteredRows::Pixels<S, D, 0>,
                                  &FilteredRows::Pixels<S, D, 0>, &FilteredRows::Pixels<S, D, 7>,
                                  &FilteredRows::Pixels<S, D, 8>};
    uint64_t weights[kMaxTaps];
    const int32_t x0 = r.area.x0;
    for (int32_t y = r.area.y0; y < r.area.y1; ++y) {
        const FilterWeights* wy =
            GetFilterWeights(&VerticalWeights(), uint32_t(r.SourceY(y)), k, fy);
        if (!wy) return OutOfMemory;
        const int32_t count = std::min(std::min(wy->count, slots), kMaxTaps);
        uint64_t weightSum = 0;
        for (int32_t j = 0; j < count; ++j) {
            weights[j] = uint64_t(wy->weights[j] >> 16);
            weightSum += weights[j];
        }
        const PixelsFn pixels = count < 9 ? unrolled[count] : &FilteredRows::Pixels<S, D, 0>;
        const int64_t* rows[kMaxTaps];
        bool summed = false;
        uint8_t* out = r.surface->Row(y);
        ARGB sample = r.sample;
        r.area.Runs(y, [&](int32_t from, int32_t to) {
            if (!summed) TapRows<S>(y, *wy, count, rows), summed = true;
            uint8_t* d = out + ptrdiff_t(from) * D;
            const Taps taps{rows, weights, count, weightSum};
            sample = (this->*pixels)(d, from - x0, to - x0, taps, sample);
        });
        r.sample = sample;
    }
    return Ok;
}

// The filtered sample at (sx, sy), as FilteredSample makes it.
template <int S>
GpStatus FilteredPixel(const Bitmap& image, Fixed sx, Fixed sy, int32_t k, Fixed fx, Fixed fy,
                       ARGB* c) {
    const FilterWeights* wx = GetFilterWeights(&HorizontalWeights(), uint32_t(sx), k, fx);
    const FilterWeights* wy = GetFilterWeights(&VerticalWeights(), uint32_t(sy), k, fy);
    if (!wx || !wy) return OutOfMemory;
    const int64_t rowBase = int64_t(FixedFloor(sy)) + wy->start;
    const int64_t colBase = int64_t(FixedFloor(sx)) + wx->start;
    const bool inside = colBase >= 0 && colBase + wx->count <= image.width;
    int64_t total[4] = {0, 0, 0, 0};
    for (int32_t j = 0; j < wy->count; ++j) {
        const uint8_t* row = image.Row(Reflect(rowBase + j, image.height));
        uint64_t sum[4] = {0, 0, 0, 0};
        for (int32_t i = 0; i < wx->count; ++i) {
            const int32_t col = inside ? int32_t(colBase + i) : Reflect(colBase + i, image.width);
            const ARGB p = ReadAs<S>(image, row, col);
            const uint64_t w = uint64_t(wx->weights[i]);
            sum[0] += uint64_t(p >> 24) * w;
            sum[1] += uint64_t((p >> 16) & 0xFF) * w;
            sum[2] += uint64_t((p >> 8) & 0xFF) * w;
            sum[3] += uint64_t(p & 0xFF) * w;
        }
        for (int ch = 0; ch < 4; ++ch) total[ch] += FixedMul(wy->weights[j], int64_t(sum[ch]));
    }
    *c = PackTotals(total);
    return Ok;
}

// Maps that turn or shear: every pixel mapped and sampled on its own, as the per-pixel walk
// does, with the pixels read and written directly.
template <int S, int D>
GpStatus MappedPixels(Rows& r, int32_t k, Fixed fx, Fixed fy) {
    const Bitmap& image = *r.image;
    const Matrix& m = r.map;
    const Fixed incY = FixedMul(kFixedOne, m.m12);
    GpStatus status = Ok;
    for (int32_t y = r.area.y0; y < r.area.y1 && status == Ok; ++y) {
        const Fixed sxRow = m.dx + FixedMul(FixedFromInt(y), m.m21);
        const Fixed syRow = m.dy + FixedMul(FixedFromInt(y), m.m22);
        uint8_t* out = r.surface->Row(y);
        ARGB sample = r.sample;
        r.area.Runs(y, [&](int32_t from, int32_t to) {
            for (int32_t x = from; x < to && status == Ok; ++x) {
                const Fixed sx = Fixed(uint64_t(sxRow) + uint64_t(int64_t(x)) * uint64_t(r.incX));
                const Fixed sy = Fixed(uint64_t(syRow) + uint64_t(int64_t(x)) * uint64_t(incY));
                if (k) {
                    status = FilteredPixel<S>(image, sx, sy, k, fx, fy, &sample);
                    if (status != Ok) break;
                } else {
                    const int32_t px = FixedRound(sx), py = FixedRound(sy);
                    if (px >= 0 && px < image.width && py >= 0 && py < image.height) {
                        sample = ReadAs<S>(image, image.Row(py), px);
                    }
                }
                CompositeAs<D>(out + ptrdiff_t(x) * D, sample);
            }
        });
        r.sample = sample;
    }
    return status;
}

template <int D>
GpStatus Dispatch(Rows& r, int32_t k, Fixed fx, Fixed fy, bool* done) {
    const int32_t bits = r.image->bitsPerPixel;
    // Rows and columns apart: sx does not depend on the row, nor sy on the column.
    if (FixedMul(kFixedOne, r.map.m21) != 0 || FixedMul(kFixedOne, r.map.m12) != 0) {
        *done = true;
        return bits == 24   ? MappedPixels<3, D>(r, k, fx, fy)
               : bits == 32 ? MappedPixels<4, D>(r, k, fx, fy)
                            : MappedPixels<0, D>(r, k, fx, fy);
    }
    if (!k) {
        int32_t* source = AllocateArray<int32_t>(size_t(r.columns));
        if (!source) return Ok;
        *done = true;
        const GpStatus status = bits == 24   ? NearestRows<3, D>(r, source)
                                : bits == 32 ? NearestRows<4, D>(r, source)
                                             : NearestRows<0, D>(r, source);
        Free(source);
        return status;
    }
    FilteredRows walk(r, k, fx, fy);
    if (!walk.Allocate()) return Ok;
    *done = true;
    return bits == 24 ? walk.Run<3, D>() : bits == 32 ? walk.Run<4, D>() : walk.Run<0, D>();
}

}  // namespace

GpStatus DrawScaledRows(Bitmap* image, Bitmap* surface, const Matrix& map, int32_t radius, Fixed fx,
                        Fixed fy, const DrawArea& area, bool* done) {
    *done = false;
    const int32_t depth = surface->bitsPerPixel;
    if ((depth != 24 && depth != 32) || !surface->bits || SharePixels(*image, *surface)) {
        return Ok;
    }
    if (area.IsEmpty() || area.x0 < 0 || area.x1 > surface->width || area.y0 < 0 ||
        area.y1 > surface->height) {
        return Ok;
    }
    Rows rows{image, surface, area, map, FixedMul(kFixedOne, map.m11), area.x1 - area.x0};
    return depth == 24 ? Dispatch<3>(rows, radius, fx, fy, done)
                       : Dispatch<4>(rows, radius, fx, fy, done);
}

}  // namespace kx5
