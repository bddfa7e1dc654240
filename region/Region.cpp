// Region: construction, normalisation, combination, transformation, membership, equality.
#include "region/Region.h"

#include <algorithm>
#include <cstring>

#include "brushes/SolidBrush.h"
#include "foundation/Memory.h"
#include "geometry/Matrix.h"
#include "geometry/Path.h"
#include "graphics/FillPath.h"
#include "graphics/Graphics.h"
#include "graphics/Lifecycle.h"
#include "region/MaskBits.h"
#include "surfaces/Bitmap.h"

namespace kx5 {

namespace {

constexpr FixedRect kInfiniteBounds{-kFixedOne, -kFixedOne, -kFixedOne, -kFixedOne};

FixedRect ToFixed(const IntRect& r) {
    return FixedRect{FixedFromInt(r.x), FixedFromInt(r.y), FixedFromInt(r.width),
                     FixedFromInt(r.height)};
}

// One side of a combination as the words it contributes: an infinite side all ones, an empty
// one all zeros, a masked one its mask's bits and, beyond them, its outside flag.
struct Side {
    const Bitmap* mask;
    bool ones;     // what lies beyond the mask
    IntRect live;  // within a w x h result, 0 everywhere outside this box (x0, y0, x1, y1)
};

Side SideOf(const Region& r) {
    return Side{r.IsMasked() ? r.mask : nullptr, r.infinite || (r.IsMasked() && r.outside),
                IntRect{0, 0, 0, 0}};
}

// The side's live box in a w x h result: its set pixels' box (the bounds), unless ones lie
// beyond its mask inside the result.
void FindLive(Side* side, const FixedRect& bounds, int32_t w, int32_t h) {
    const Bitmap* m = side->mask;
    if (side->ones && (!m || m->width < w || m->height < h)) {
        side->live = IntRect{0, 0, w, h};
    } else if (m && bounds.width > 0 && bounds.height > 0) {
        const int32_t x = FixedFloor(bounds.x), y = FixedFloor(bounds.y);
        side->live = IntRect{x, y, x + FixedFloor(bounds.width), y + FixedFloor(bounds.height)};
    }
}

struct Replace {
    template <class T>
    T operator()(T, T b) const { return b; }
};
struct Intersect {
    template <class T>
    T operator()(T a, T b) const { return a & b; }
};
struct Union {
    template <class T>
    T operator()(T a, T b) const { return a | b; }
};
struct Xor {
    template <class T>
    T operator()(T a, T b) const { return a ^ b; }
};
struct Exclude {
    template <class T>
    T operator()(T a, T b) const { return a & ~b; }
};
struct Complement {
    template <class T>
    T operator()(T a, T b) const { return b & ~a; }
};

// The mode on one bit of each side (modes 0 to 5).
bool ApplyBit(CombineMode mode, bool a, bool b) {
    switch (mode) {
        case CombineModeReplace:
            return b;
        case CombineModeIntersect:
            return a && b;
        case CombineModeUnion:
            return a || b;
        case CombineModeXor:
            return a != b;
        case CombineModeExclude:
            return a && !b;
        default:
            return b && !a;
    }
}

// Row y of a side, widened to the destination's stride: the mask row itself when it has the
// destination's width, else a copy in scratch whose padding and rest hold what lies beyond.
const uint8_t* SideRow(const Side& side, int32_t y, int32_t width, int32_t stride,
                       const uint8_t* zeros, const uint8_t* ones, uint8_t* scratch) {
    const Bitmap* m = side.mask;
    if (!m || y >= m->height) return side.ones ? ones : zeros;
    if (m->width == width) return m->Row(y);
    const int32_t bytes = (m->width + 7) >> 3;
    const uint8_t beyond = side.ones ? 0xFF : 0;
    memcpy(scratch, m->Row(y), size_t(bytes));
    if (m->width & 7) {
        const uint8_t keep = uint8_t(0xFF00 >> (m->width & 7));
        scratch[bytes - 1] = uint8_t((scratch[bytes - 1] & keep) | (beyond & ~keep));
    }
    memset(scratch + bytes, beyond, size_t(stride - bytes));
    return scratch;
}

// Sixteen bytes of mask at a time.
typedef uint64_t Chunk __attribute__((vector_size(16)));

// Rows and bytes outside both sides' live boxes come out 0 (every mode gives 0 from two 0s);
// the rest as in CombineRows. out may be a's mask or b's (when of out's size): each chunk is
// read from both before it is written. *box gets the box of the result's set pixels; false
// when none is set. columns is scratch of out->stride bytes.
template <class Op>
bool CombineLive(Bitmap* out, const Side& a, const Side& b, uint8_t* buffers, Op op,
                 IntRect* box) {
    const int32_t stride = out->stride;
    uint8_t* zeros = buffers;
    uint8_t* ones = buffers + stride;
    uint8_t* scratchA = buffers + 2 * stride;
    uint8_t* scratchB = buffers + 3 * stride;
    uint8_t* columns = buffers + 4 * stride;  // every result row ORed together
    const int32_t full = out->width >> 3, bytes = (out->width + 7) >> 3;
    const uint8_t tail = uint8_t(0xFF00 >> (out->width & 7));
    auto empty = [](const IntRect& r) { return r.x >= r.width || r.y >= r.height; };
    // Bytes [x, width) of rows [y, height) hold all that either side may have set.
    IntRect w{bytes, out->height, 0, 0};
    for (const IntRect* l : {&a.live, &b.live}) {
        if (empty(*l)) continue;
        if (l->x >> 3 < w.x) w.x = l->x >> 3;
        if ((l->width + 7) >> 3 > w.width) w.width = (l->width + 7) >> 3;
        if (l->y < w.y) w.y = l->y;
        if (l->height > w.height) w.height = l->height;
    }
    if (w.width > bytes) w.width = bytes;
    if (w.height > out->height) w.height = out->height;
    if (w.x >= w.width || w.y >= w.height) w = IntRect{0, 0, 0, 0};
    memset(columns, 0, size_t(stride));
    // A side's rows outside its live box read as zeros; inside, a mask of the result's width
    // is read in place.
    struct Rows {
        int32_t from, to;
        bool direct;
    };
    auto rowsOf = [&](const Side& side) {
        const IntRect& l = side.live;
        const Bitmap* m = side.mask;
        if (empty(l)) return Rows{0, 0, false};
        return Rows{l.y, l.height, m && m->width == out->width && l.height <= m->height};
    };
    const Rows rowsA = rowsOf(a), rowsB = rowsOf(b);
    auto rowOf = [&](const Side& side, const Rows& r, int32_t y,
                     uint8_t* scratch) -> const uint8_t* {
        if (y < r.from || y >= r.to) return zeros;
        if (r.direct) return side.mask->Row(y);
        return SideRow(side, y, out->width, stride, zeros, ones, scratch);
    };
    // Whole chunks from a multiple of 16 on, as long as they lie before the byte that holds
    // padding bits (beyond the live boxes they read 0 from both sides and write 0), then the
    // bytes left.
    const int32_t from = w.x & ~15;
    const int32_t chunkLimit = w.width < full - 15 ? w.width : full - 15;
    int32_t y0 = -1, y1 = -1;
    for (int32_t y = 0; y < out->height; ++y) {
        uint8_t* d = out->Row(y);
        if (y < w.y || y >= w.height) {
            memset(d, 0, size_t(stride));
            continue;
        }
        const uint8_t* ra = rowOf(a, rowsA, y, scratchA);
        const uint8_t* rb = rowOf(b, rowsB, y, scratchB);
        Chunk any = {0, 0};
        int32_t i = from;
        for (; i < chunkLimit; i += 16) {
            Chunk va, vb, c;
            memcpy(&va, ra + i, 16);
            memcpy(&vb, rb + i, 16);
            const Chunk v = op(va, vb);
            memcpy(d + i, &v, 16);
            memcpy(&c, columns + i, 16);
            c |= v;
            memcpy(columns + i, &c, 16);
            any |= v;
        }
        uint8_t anyByte = uint8_t(any[0] | any[1] ? 1 : 0);
        for (; i < w.width; ++i) {
            uint8_t v = uint8_t(op(ra[i], rb[i]));
            if (i == full) v &= tail;
            d[i] = v;
            columns[i] |= v;
            anyByte |= v;
        }
        if (from > 0) memset(d, 0, size_t(from));
        if (i < stride) memset(d + i, 0, size_t(stride - i));
        if (anyByte) {
            if (y0 < 0) y0 = y;
            y1 = y;
        }
    }
    if (y0 < 0) return false;
    int32_t first = from, last = stride - 1;
    while (columns[first] == 0) ++first;
    while (columns[last] == 0) --last;
    const int32_t x0 = first * 8 + __builtin_clz(uint32_t(columns[first])) - 24;
    const int32_t x1 = last * 8 + 7 - __builtin_ctz(uint32_t(columns[last]));
    *box = IntRect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    return true;
}

template <class Op>
void CombineRows(Bitmap* out, const Side& a, const Side& b, uint8_t* buffers, Op op) {
    const int32_t stride = out->stride;
    uint8_t* zeros = buffers;
    uint8_t* ones = buffers + stride;
    uint8_t* scratchA = buffers + 2 * stride;
    uint8_t* scratchB = buffers + 3 * stride;
    const int32_t full = out->width >> 3, bytes = (out->width + 7) >> 3;
    for (int32_t y = 0; y < out->height; ++y) {
        const uint8_t* ra = SideRow(a, y, out->width, stride, zeros, ones, scratchA);
        const uint8_t* rb = SideRow(b, y, out->width, stride, zeros, ones, scratchB);
        uint8_t* d = out->Row(y);
        int32_t i = 0;
        for (; i + 8 <= stride; i += 8) {
            uint64_t va, vb;
            memcpy(&va, ra + i, 8);
            memcpy(&vb, rb + i, 8);
            const uint64_t v = op(va, vb);
            memcpy(d + i, &v, 8);
        }
        for (; i < stride; ++i) d[i] = uint8_t(op(ra[i], rb[i]));
        if (out->width & 7) d[full] &= uint8_t(0xFF00 >> (out->width & 7));
        if (bytes < stride) memset(d + bytes, 0, size_t(stride - bytes));
    }
}

}  // namespace

Region::~Region() { SetMask(nullptr); }

void Region::SetMask(Bitmap* newMask) {
    Free(rows);
    rows = nullptr;
    if (newMask != mask) Delete(mask);
    mask = newMask;
}

const MaskRow* Region::Rows() const {
    if (!rows && mask) {
        rows = AllocateArray<MaskRow>(size_t(mask->height));
        if (rows) FindMaskRows(*mask, rows);
    }
    return rows;
}

GpStatus Region::FromRect(const FixedRect& rect, Region** out) {
    *out = nullptr;
    Path path(FillModeAlternate);
    if (!path.IsValid()) return OutOfMemory;
    // A rectangle without area adds nothing: a region of no pixels.
    if (rect.width > 0 && rect.height > 0) {
        const GpStatus status = path.AddRectangle(rect.x, rect.y, rect.width, rect.height);
        if (status != Ok) return status;
    }
    return FromPath(path, out);
}

GpStatus Region::FromIntRect(const IntRect& rect, Region** out) {
    return FromRect(ToFixed(rect), out);
}

GpStatus Region::FromPath(const Path& path, Region** out) {
    return FromPathWithin(path, INT32_MAX, INT32_MAX, out);
}

GpStatus Region::FromPathWithin(const Path& path, int32_t limitX, int32_t limitY,
                                Region** out) {
    *out = nullptr;
    Region* region = New<Region>();
    if (!region) return OutOfMemory;
    region->outside = region->infinite = region->empty = false;
    const GpStatus status = region->PaintMask(path, limitX, limitY);
    if (status != Ok) {
        Delete(region);
        return status;
    }
    *out = region;
    return Ok;
}

// The path filled in white into a black mask reaching from the origin to the far corner of
// its bounds, or to the limits when they are nearer, through a temporary context.
GpStatus Region::PaintMask(const Path& path, int64_t limitX, int64_t limitY) {
    const int64_t w = std::min(int64_t(path.bounds.x) + path.bounds.width, limitX);
    const int64_t h = std::min(int64_t(path.bounds.y) + path.bounds.height, limitY);
    if (w > kMaxMaskSide || h > kMaxMaskSide) return OutOfMemory;
    if (w < 1 || h < 1) {
        // No pixel of the plane's positive quarter: a mask of 0 x 0, kept as none.
        bounds = FixedRect{0, 0, 0, 0};
        return Ok;
    }
    MaskCanvas* painted = NewMask(w, h, true);
    if (!painted) return OutOfMemory;
    Graphics* g = nullptr;
    Graphics::CreateOnBitmap(painted, &g);
    if (!g) {
        Delete(painted);
        return OutOfMemory;
    }
    // The default white brush keeps its cache row between masks, as any brush does.
    const GpStatus status = FillPathOnGraphics(g, DefaultWhiteBrush(), &path);
    Delete(g);
    if (status != Ok) {
        Delete(painted);
        return status;
    }
    SetMask(painted);
    IntRect box;
    bool known = false;
    if (painted->SetBox(&box, &known) || (!known && MaskSetBox(*mask, &box))) {
        bounds = ToFixed(box);
    } else {
        bounds = ToFixed(IntRect{mask->width, mask->height, -mask->width, -mask->height});
    }
    return Ok;
}

GpStatus Region::Clone(Region** out) const {
    *out = nullptr;
    Region* copy = New<Region>();
    if (!copy) return OutOfMemory;
    copy->outside = outside;
    copy->infinite = infinite;
    copy->empty = empty;
    copy->bounds = bounds;
    if (mask) {
        Bitmap* bits = New<Bitmap>(*mask);
        if (!bits || bits->lastStatus != Ok || !bits->bits) {
            Delete(bits);
            Delete(copy);
            return OutOfMemory;
        }
        copy->Normalise(bits);
    }
    *out = copy;
    return Ok;
}

void Region::SetInfinite() {
    SetMask(nullptr);
    infinite = true;
    empty = false;
    bounds = kInfiniteBounds;
}

void Region::SetEmpty() {
    SetMask(nullptr);
    infinite = false;
    empty = true;
    bounds = FixedRect{0, 0, 0, 0};
}

int32_t Region::MaskWidth() const { return mask ? mask->width : 0; }
int32_t Region::MaskHeight() const { return mask ? mask->height : 0; }

void Region::Normalise(Bitmap* newMask, const IntRect* knownBox, bool knownClear) {
    if (newMask == mask) mask = nullptr;  // kept: only the rows are dropped
    SetMask(nullptr);
    if (outside && (!newMask || (!knownClear && MaskAllSet(*newMask)))) {
        Delete(newMask);
        infinite = true;
        empty = false;
        bounds = kInfiniteBounds;
        return;
    }
    IntRect box;
    if (knownBox) box = *knownBox;
    if (!newMask || knownClear || (!knownBox && !MaskSetBox(*newMask, &box))) {
        Delete(newMask);
        infinite = false;
        empty = true;
        bounds = FixedRect{0, 0, 0, 0};
        return;
    }
    infinite = empty = false;
    SetMask(newMask);
    bounds = ToFixed(box);
}

bool Region::Contains(int32_t x, int32_t y) const {
    if (empty) return false;
    if (infinite) return true;
    if (x >= 0 && x < MaskWidth() && y >= 0 && y < MaskHeight()) return MaskBit(mask, x, y);
    return outside;
}

bool Region::ContainsRect(Fixed x, Fixed y, Fixed width, Fixed height) const {
    const Fixed right = x + width, bottom = y + height;
    return Contains(FixedFloor(x), FixedFloor(y)) && Contains(FixedFloor(right), FixedFloor(y)) &&
           Contains(FixedFloor(x), FixedFloor(bottom)) &&
           Contains(FixedFloor(right), FixedFloor(bottom));
}

bool Region::Equals(const Region& other) const {
    if (infinite) return other.infinite;
    if (empty) return other.empty;
    if (!other.IsMasked() || memcmp(&bounds, &other.bounds, sizeof bounds) != 0) return false;
    // The pixels of the bounds box, a byte at a time; beyond both masks every pixel reads 0.
    int32_t x0 = FixedFloor(bounds.x), x1 = FixedFloor(bounds.x + bounds.width);
    int32_t y0 = FixedFloor(bounds.y), y1 = FixedFloor(bounds.y + bounds.height);
    const int32_t w = MaskWidth() > other.MaskWidth() ? MaskWidth() : other.MaskWidth();
    const int32_t h = MaskHeight() > other.MaskHeight() ? MaskHeight() : other.MaskHeight();
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 > w) x1 = w;
    if (y1 > h) y1 = h;
    if (x0 >= x1 || y0 >= y1) return true;
    const int32_t first = x0 >> 3, last = (x1 - 1) >> 3;
    const uint8_t head = uint8_t(0xFF >> (x0 & 7));
    const uint8_t tail = uint8_t(0xFF00 >> (((x1 - 1) & 7) + 1));
    for (int32_t y = y0; y < y1; ++y) {
        for (int32_t i = first; i <= last; ++i) {
            uint8_t differ = MaskByte(mask, y, i) ^ MaskByte(other.mask, y, i);
            if (i == first) differ &= head;
            if (i == last) differ &= tail;
            if (differ) return false;
        }
    }
    return true;
}

GpStatus Region::Combine(const Region& other, CombineMode mode) {
    return Combine(other, mode, false);
}

GpStatus Region::CombineEveryRow(const Region& other, CombineMode mode) {
    return Combine(other, mode, true);
}

namespace {

// Bytes [i, end) of a row d combined with those of s (0 at and past sBytes, or without s),
// whole words where they fit.
template <class Op>
void CombineBytes(uint8_t* d, const uint8_t* s, int32_t i, int32_t end, int32_t sBytes, Op op) {
    if (s) {
        for (; i + 8 <= end && i + 8 <= sBytes; i += 8) {
            uint64_t u, v;
            memcpy(&u, d + i, 8);
            memcpy(&v, s + i, 8);
            const uint64_t r = op(u, v);
            memcpy(d + i, &r, 8);
        }
    }
    for (; i < end; ++i) d[i] = uint8_t(op(uint32_t(d[i]), uint32_t(s && i < sBytes ? s[i] : 0)));
}

void CombineBytesBy(CombineMode mode, uint8_t* d, const uint8_t* s, int32_t i, int32_t end,
                    int32_t sBytes) {
    switch (mode) {
        case CombineModeReplace: return CombineBytes(d, s, i, end, sBytes, Replace());
        case CombineModeIntersect: return CombineBytes(d, s, i, end, sBytes, Intersect());
        case CombineModeUnion: return CombineBytes(d, s, i, end, sBytes, Union());
        case CombineModeXor: return CombineBytes(d, s, i, end, sBytes, Xor());
        case CombineModeExclude: return CombineBytes(d, s, i, end, sBytes, Exclude());
        default: return CombineBytes(d, s, i, end, sBytes, Complement());
    }
}

// The runs of a row of at most two, as pairs of ends; their number.
int32_t RunsOf(const MaskRow& r, int32_t* ends) {
    ends[0] = r.first;
    if (r.runs == 1) {
        ends[1] = r.end;
        return 1;
    }
    ends[1] = r.gapFirst, ends[2] = r.gapEnd, ends[3] = r.end;
    return r.runs == 2 ? 2 : 0;
}

// Row by row from where each side's row has its set pixels: rows of at most two runs on both
// sides are cut at their ends into pieces wholly in or out of each side, and only the pieces
// where the mode's answer differs from a's are written; other rows are combined a word at a
// time between their ends. out is a's mask, at least as wide and as high as b, which holds no
// pixel beyond its own area; rows are a's, and become out's. *box as in CombineLive.
bool CombineByRows(Bitmap* out, MaskRow* rows, const Bitmap& b, const MaskRow* otherRows,
                   CombineMode mode, IntRect* box) {
    int32_t x0 = out->width, x1 = 0, y0 = -1, y1 = -1;
    // The mode on a piece outside both sides gives 0 for every mode: pieces in neither are
    // passed over.
    const bool truth[4] = {false, ApplyBit(mode, false, true), ApplyBit(mode, true, false),
                           ApplyBit(mode, true, true)};
    for (int32_t y = 0; y < out->height; ++y) {
        // Copies: b may be out itself.
        const MaskRow ra = rows[y];
        const MaskRow rb = y < b.height ? otherRows[y] : MaskRow{0, 0, 0, 0, 0};
        int32_t first = 0, end = 0, gapFirst = 0, gapEnd = 0, runs = 0;  // the result row's
        const bool single = ra.runs <= 1 && rb.runs <= 1;
        const int32_t lo = std::max(ra.first, rb.first), hi = std::min(ra.end, rb.end);
        int32_t endsA[4], endsB[4], countA = 0, countB = 0;
        bool known = single;
        if (!single) {
            countA = ra.runs == 0 ? 0 : RunsOf(ra, endsA);
            countB = rb.runs == 0 ? 0 : RunsOf(rb, endsB);
            known = (ra.runs == 0 || countA > 0) && (rb.runs == 0 || countB > 0);
        } else {
            if (ra.runs) countA = 1, endsA[0] = ra.first, endsA[1] = ra.end;
            if (rb.runs) countB = 1, endsB[0] = rb.first, endsB[1] = rb.end;
        }
        if (single && mode == CombineModeIntersect) {
            // The common part: what lies in a beyond it is cleared.
            if (ra.runs && (!rb.runs || lo >= hi)) {
                FillMaskBits(out, y, ra.first, ra.end, false);
            } else if (ra.runs) {
                if (ra.first < lo) FillMaskBits(out, y, ra.first, lo, false);
                if (hi < ra.end) FillMaskBits(out, y, hi, ra.end, false);
                first = lo, end = hi, runs = 1;
            }
        } else if (single && mode == CombineModeUnion && ra.runs && rb.runs && lo <= hi) {
            // One run: what lies in b beyond a is set.
            first = std::min(ra.first, rb.first);
            end = std::max(ra.end, rb.end);
            runs = 1;
            if (first < ra.first) FillMaskBits(out, y, first, ra.first, true);
            if (ra.end < end) FillMaskBits(out, y, ra.end, end, true);
        } else if (known) {
            // Between consecutive ends each side is wholly in or out; the ends of both sides
            // are taken in order, each switching its side.
            const int32_t na = 2 * countA, nb = 2 * countB;
            int32_t ia = 0, ib = 0, at = 0;
            bool inA = false, inB = false;
            int32_t pieces[8], count = 0;  // the result's runs, as pairs of ends
            while (ia < na || ib < nb) {
                const int32_t next = ib >= nb || (ia < na && endsA[ia] <= endsB[ib]) ? endsA[ia]
                                                                                    : endsB[ib];
                if (at < next && (inA || inB)) {
                    const bool in = truth[inA * 2 + inB];
                    if (in != inA) FillMaskBits(out, y, at, next, in);
                    if (in && count > 0 && pieces[2 * count - 1] == at) {
                        pieces[2 * count - 1] = next;
                    } else if (in) {
                        pieces[2 * count] = at, pieces[2 * count + 1] = next, ++count;
                    }
                }
                if (ia < na && endsA[ia] == next) inA = !inA, ++ia;
                if (ib < nb && endsB[ib] == next) inB = !inB, ++ib;
                at = next;
            }
            if (count > 0) {
                first = pieces[0], end = pieces[2 * count - 1];
                runs = count > 2 ? 3 : count;
                if (count == 2) gapFirst = pieces[1], gapEnd = pieces[2];
            }
        } else {
            const int32_t from = ra.runs == 0 ? rb.first : rb.runs == 0 ? ra.first : std::min(ra.first, rb.first);
            const int32_t to = ra.runs == 0 ? rb.end : rb.runs == 0 ? ra.end : std::max(ra.end, rb.end);
            const uint8_t* s = y < b.height ? b.Row(y) : nullptr;
            CombineBytesBy(mode, out->Row(y), s, from >> 3, (to + 7) >> 3, (b.width + 7) >> 3);
            const MaskRow found = FindMaskRow(*out, y, from, to);
            first = found.first, end = found.end, runs = found.runs;
            gapFirst = found.gapFirst, gapEnd = found.gapEnd;
        }
        // Field by field: a whole struct put together on the stack and copied out stalls.
        rows[y].first = first;
        rows[y].end = end;
        rows[y].gapFirst = gapFirst;
        rows[y].gapEnd = gapEnd;
        rows[y].runs = runs;
        if (runs > 0) {
            if (y0 < 0) y0 = y;
            y1 = y;
            if (first < x0) x0 = first;
            if (end > x1) x1 = end;
        }
    }
    if (y0 < 0) return false;
    *box = IntRect{x0, y0, x1 - x0, y1 - y0 + 1};
    return true;
}

// The mode's word operation on the rows, culled to the live boxes with the set pixels' box
// found on the way, or every row in full (*found false: the box is to be searched for).
template <class Op>
void CombineBy(bool everyRow, Bitmap* out, const Side& a, const Side& b, uint8_t* buffers,
               Op op, bool* found, bool* any, IntRect* box) {
    if (everyRow) {
        CombineRows(out, a, b, buffers, op);
        *found = false;
    } else {
        *any = CombineLive(out, a, b, buffers, op, box);
        *found = true;
    }
}

}  // namespace

GpStatus Region::Combine(const Region& other, CombineMode mode, bool everyRow) {
    if (mode < CombineModeReplace || mode > CombineModeComplement) return InvalidParameter;
    if (!IsMasked() && !other.IsMasked()) {
        // Whole planes and nothing: the mode on one bit; flags only, bounds unchanged.
        infinite = ApplyBit(mode, infinite, other.infinite);
        empty = !infinite;
        return Ok;
    }
    // Beyond both masks the result is the mode on what the sides hold there. A masked side
    // holds its outside flag there (and in the part of the new mask beyond its own), so the
    // result is the set operation on the members whatever the flags.
    Side a = SideOf(*this), b = SideOf(other);
    const bool newOutside = ApplyBit(mode, a.ones, b.ones);
    const int32_t w = a.mask && b.mask ? (a.mask->width > b.mask->width ? a.mask->width
                                                                          : b.mask->width)
                      : a.mask         ? a.mask->width
                      : b.mask         ? b.mask->width
                                       : 0;
    const int32_t h = a.mask && b.mask ? (a.mask->height > b.mask->height ? a.mask->height
                                                                            : b.mask->height)
                      : a.mask         ? a.mask->height
                      : b.mask         ? b.mask->height
                                       : 0;
    // Intersections and unions, the combinations clipping makes, go into this region's mask
    // when the other's lies within it (with nothing set beyond): row by row, from where their
    // rows have their set pixels, and the rows found become the result's. (Rows of several
    // runs, which the other modes make of convex shapes, go faster a word at a time.)
    if (!everyRow && (mode == CombineModeIntersect || mode == CombineModeUnion) && a.mask &&
        b.mask && a.mask->width == w && a.mask->height == h &&
        (!b.ones || (b.mask->width == w && b.mask->height == h)) && Rows() && other.Rows()) {
        MaskRow* kept = rows;
        const MaskRow* theirs = other.rows;  // kept itself when other is this region
        rows = nullptr;
        IntRect box;
        const bool any = CombineByRows(mask, kept, *other.mask, theirs, mode, &box);
        Bitmap* same = mask;
        outside = newOutside;
        Normalise(mask, &box, !any);
        if (mask == same) {
            rows = kept;
        } else {
            Free(kept);
        }
        return Ok;
    }
    FindLive(&a, bounds, w, h);
    FindLive(&b, other.bounds, w, h);
    Bitmap* result = nullptr;
    bool found = false, any = false;
    IntRect box{0, 0, 0, 0};
    if (w > 0 && h > 0) {
        // The culled combination writes over this region's own mask when it has the size.
        const bool inPlace = !everyRow && mask && mask->width == w && mask->height == h;
        result = inPlace ? mask : NewMask(w, h, false);
        uint8_t* buffers = result ? AllocateArray<uint8_t>(size_t(result->stride) * 5) : nullptr;
        if (!buffers) {
            if (!inPlace) Delete(result);
            return OutOfMemory;
        }
        memset(buffers, 0, size_t(result->stride));
        memset(buffers + result->stride, 0xFF, size_t(result->stride));
        switch (mode) {
            case CombineModeReplace:
                CombineBy(everyRow, result, a, b, buffers, Replace(), &found, &any, &box);
                break;
            case CombineModeIntersect:
                CombineBy(everyRow, result, a, b, buffers, Intersect(), &found, &any, &box);
                break;
            case CombineModeUnion:
                CombineBy(everyRow, result, a, b, buffers, Union(), &found, &any, &box);
                break;
            case CombineModeXor:
                CombineBy(everyRow, result, a, b, buffers, Xor(), &found, &any, &box);
                break;
            case CombineModeExclude:
                CombineBy(everyRow, result, a, b, buffers, Exclude(), &found, &any, &box);
                break;
            default:
                CombineBy(everyRow, result, a, b, buffers, Complement(), &found, &any, &box);
                break;
        }
        Free(buffers);
    }
    outside = newOutside;
    Normalise(result, found ? &box : nullptr, found && !any);
    return Ok;
}

GpStatus Region::Transform(const Matrix& matrix) {
    if (matrix.IsIdentity() || !IsMasked()) return Ok;
    Matrix inverse = matrix;
    if (inverse.Invert() != Ok) {
        SetEmpty();
        return Ok;
    }
    const Fixed right = bounds.x + bounds.width, bottom = bounds.y + bounds.height;
    FixedPoint corners[4] = {
        {bounds.x, bounds.y}, {bounds.x, bottom}, {right, bounds.y}, {right, bottom}};
    matrix.TransformPoints(corners, 4);
    int32_t w = FixedFloor(corners[0].x), h = FixedFloor(corners[0].y);
    for (const FixedPoint& p : corners) {
        if (FixedFloor(p.x) > w) w = FixedFloor(p.x);
        if (FixedFloor(p.y) > h) h = FixedFloor(p.y);
    }
    if (w > kMaxMaskSide || h > kMaxMaskSide) return OutOfMemory;
    Bitmap* result = nullptr;
    if (w > 0 && h > 0) {
        result = NewMask(w, h, true);
        if (!result) return OutOfMemory;
        const int32_t sourceW = FixedFloor(right), sourceH = FixedFloor(bottom);
        // The inverse image of (x, y) is linear in x: stepping by the image of (1, 0) gives
        // the same bits as transforming each point.
        const Fixed stepX = FixedMul(kFixedOne, inverse.m11);
        const Fixed stepY = FixedMul(kFixedOne, inverse.m12);
        for (int32_t y = 0; y < h; ++y) {
            FixedPoint p{0, FixedFromInt(y)};
            inverse.TransformPoints(&p, 1);
            for (int32_t x = 0; x < w; ++x, p.x += stepX, p.y += stepY) {
                const int32_t sx = FixedFloor(p.x), sy = FixedFloor(p.y);
                if (sx >= 0 && sx < sourceW && sy >= 0 && sy < sourceH && MaskBit(mask, sx, sy)) {
                    SetMaskBit(result, x, y);
                }
            }
        }
    }
    Normalise(result);
    return Ok;
}

GpStatus Region::Translate(Fixed dx, Fixed dy) {
    // A move keeps the region's size, so a mask it would push past kMaxMaskSide, or far
    // corners it would carry past the coordinate range, come from the offset alone: refused
    // before anything changes. Moves towards the origin only drop pixels and are always done.
    if (IsMasked()) {
        Fixed right = 0, bottom = 0;
        if (__builtin_add_overflow(bounds.x + bounds.width, dx, &right) ||
            __builtin_add_overflow(bounds.y + bounds.height, dy, &bottom) ||
            FixedFloor(right) > kMaxMaskSide || FixedFloor(bottom) > kMaxMaskSide) {
            return InvalidParameter;
        }
    }
    Matrix m;
    m.SetTranslation(dx, dy);
    return Transform(m);
}

}  // namespace kx5
