// Sequences of calls on paths, regions, pens, brushes, matrices, clips and fills, decoded from
// the input: each step a byte choosing the call and its object slots, then its arguments.
// Values are any Fixed. Counts are negative (the array then short or missing, which the
// library must refuse before reading) or up to kMaxArray with an array that long: a caller's
// positive count is the length of its array, which the library cannot check.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "api/Handles.h"
#include "fuzz/FuzzSupport.h"
#include "geometry/Path.h"

using kx5::fuzz::Bytes;

namespace {

// Turns a byte string into up to 200 calls on the drawing API, looking for crashes rather than
// checking results. The entry point starts the library, makes two canvases and a table of handles,
// then runs one step after another until the bytes, the step limit or the time budget run out.
// Each step picks its handles from the table, so what one step creates, changes or deletes is what
// later steps work on; the main canvas likewise keeps its transform, clip and saved states between
// steps. An empty slot passes null to the call, and most statuses are ignored.
constexpr int kSlots = 4;
// Bounds one input's work together with the two-second budget; with the budget switched off, this
// and the input's length are what end the loop.
constexpr int kMaxSteps = 200;
// Long enough for the counts' edges; a longer array only multiplies the work of one call.
constexpr int kMaxArray = 1024;
// Paths that grow past this are emptied again, for the same reason.
constexpr uint32_t kMaxPathPoints = 1u << 15;

// Owns the handles in its slots and deletes them when the input ends. It must not be copied, since
// two copies would delete the same handles, so Step takes it by reference. Slots start null and
// may stay so, which is how calls on missing objects come about.
struct Objects {
    GpPath* paths[kSlots] = {};
    GpRegion* regions[kSlots] = {};
    GpPen* pens[kSlots] = {};
    GpBrush* brushes[kSlots] = {};
    // Two matrices rather than kSlots, because Step picks each with a single bit; a larger array
    // would need wider masks there.
    GpMatrix* matrices[2] = {};
    // Plain values handed out by save and container calls, so the destructor has nothing to
    // release for them. They start at zero, and a restore may use one that was never saved.
    GraphicsState states[8] = {};
    // Empty slots are passed on as null. A slot must therefore hold either null or a live handle
    // at this point, which is why the deleting step in Step clears the slot it empties.
    ~Objects() {
        for (GpPath* p : paths) KXGdipDeletePath(p);
        for (GpRegion* r : regions) KXGdipDeleteRegion(r);
        for (GpPen* p : pens) KXGdipDeletePen(p);
        for (GpBrush* b : brushes) KXGdipDeleteBrush(b);
        for (GpMatrix* m : matrices) KXGdipDeleteMatrix(m);
    }
};

// A count and an array of at least that many elements when it is in range.
template <class T>
struct Array {
    // The count the call is told. It equals items.size() when it is zero or more; when negative,
    // items holds 0 to 3 elements unrelated to it.
    INT count = 0;
    std::vector<T> items;
    // Gives an explicit null for an empty array, so a count of 0 goes with a null pointer, and a
    // negative count with either null or a short array.
    const T* data() const { return items.empty() ? nullptr : items.data(); }
};

// The low three bits choose the kind of count and the upper five its size. Byte 0xF8 has low bits
// 0 and upper bits 31, giving -32; byte 0x2D has low bits 5 and upper bits 5, giving 5. Half of
// all bytes (low bits 4 to 7) thus give small counts of 0 to 31. No result exceeds kMaxArray,
// which ReadArray relies on to make the array as long as the count.
INT ArrayCount(Bytes& in) {
    const uint8_t kind = in.U8();
    switch (kind & 7) {
    case 0: return -1 - (kind >> 3);
    case 1: return INT32_MIN;
    case 2: return kMaxArray;
    case 3: return in.U16() % (kMaxArray + 1);
    default: return kind >> 3;
    }
}

// Reads the count first, then for a negative count one more byte for the real length, then the
// elements through fill. The order decides how existing inputs decode, so changing it changes what
// they do.
template <class T, class Fill>
Array<T> ReadArray(Bytes& in, Fill fill) {
    Array<T> a;
    a.count = ArrayCount(in);
    // The negative counts must be kept away from the size_t conversion, where they would become
    // huge lengths. They get 0 to 3 elements instead.
    const size_t n = a.count >= 0 && a.count <= kMaxArray ? size_t(a.count) : in.U8() % 4;
    a.items.resize(n);
    // Long arrays repeat the few values the input gives.
    const size_t distinct = n < 16 ? n : 16;
    // At most 16 elements use up input, so a count of 1024 does not drain the bytes meant for
    // later steps.
    for (size_t i = 0; i < distinct; ++i) a.items[i] = fill();
    // Element 16 copies element 0, element 17 copies element 1, and so on. With fewer than 16
    // elements distinct equals n and the loop does not run, so the modulo never sees a zero, even
    // for an empty array.
    for (size_t i = distinct; i < n; ++i) a.items[i] = a.items[i % distinct];
    return a;
}

Array<FixedPoint> Points(Bytes& in) {
    // Elements of a braced list are evaluated left to right, so x is read before y whatever the
    // compiler. The rectangle readers below rely on the same rule.
    return ReadArray<FixedPoint>(in, [&] { return FixedPoint{in.Value(), in.Value()}; });
}
Array<FixedRect> Rects(Bytes& in) {
    return ReadArray<FixedRect>(
        in, [&] { return FixedRect{in.Value(), in.Value(), in.Value(), in.Value()}; });
}
Array<Fixed> Values(Bytes& in) {
    return ReadArray<Fixed>(in, [&] { return in.Value(); });
}
FixedRect Rect(Bytes& in) { return FixedRect{in.Value(), in.Value(), in.Value(), in.Value()}; }
GpRect RectI(Bytes& in) { return GpRect{in.Int(), in.Int(), in.Int(), in.Int()}; }
// One byte below 128 gives an opaque colour cheaply: 0 is black, 1 is 0xFF020305, and 127 gives
// 0xFFFF7F7B, so the product stays within 24 bits and cannot disturb the alpha. Any other byte is
// followed by a full 32-bit value, which allows every alpha.
ARGB Colour(Bytes& in) {
    const uint8_t k = in.U8();
    return k < 128 ? 0xFF000000u | k * 0x020305u : in.U32();
}

// Puts a new handle in a slot and destroys the one it held. The caller creates fresh before
// calling this, so a clone of the very object in the slot is finished before its source goes away.
template <class T>
void Replace(T*& slot, T* fresh, GpStatus (*destroy)(T*)) {
    // A failed creation leaves the slot as it was, so later steps still have the old object to
    // work on.
    if (!fresh) return;
    destroy(slot);
    slot = fresh;
}

// Runs one call or a small group of related calls. Three bytes are read first whatever the
// operation: the operation, the slots and the combine mode; the case then reads its own arguments.
// Handles that a case may replace are references into the table, the second operands are plain
// copies of the pointers and must not be used once their slot has been replaced.
void Step(Bytes& in, GpGraphics* g, GpGraphics* other, Objects& o) {
    const uint8_t op = in.U8();
    const uint8_t slots = in.U8();
    // Two bits each pick path, second path, pen and brush, from the lowest up. For slots 0xE4
    // these are 0, 1, 2 and 3. Regions share the path bits, so both operands can be the same
    // object, and the matrices share the pen bits: here bit 4 gives matrix 0 and bit 5 matrix 1.
    GpPath*& path = o.paths[slots & 3];
    GpPath* path2 = o.paths[(slots >> 2) & 3];
    GpRegion*& region = o.regions[slots & 3];
    GpRegion* region2 = o.regions[(slots >> 2) & 3];
    GpPen*& pen = o.pens[(slots >> 4) & 3];
    GpBrush*& brush = o.brushes[(slots >> 6) & 3];
    GpMatrix*& matrix = o.matrices[(slots >> 4) & 1];
    GpMatrix* matrix2 = o.matrices[(slots >> 5) & 1];
    // The remainder keeps the sign of the byte, so modes run from -7 to 7 and include values
    // outside the enumeration: byte 0xFF is -1 and stays -1.
    const CombineMode combine = CombineMode(int8_t(in.U8()) % 8);
    // The trace in LLVMFuzzerTestOneInput prints the operation with the same modulus, so a new
    // case means changing both. It also gives most existing inputs a different meaning.
    switch (op % 41) {
    case 0: {
        GpPath* p = nullptr;
        KXGdipCreatePath(GpFillMode(in.U8() & 1), &p);
        Replace(path, p, KXGdipDeletePath);
        break;
    }
    case 1: KXGdipAddPathLine(path, in.Value(), in.Value(), in.Value(), in.Value()); break;
    case 2: {
        const auto a = Points(in);
        if (in.U8() & 1)
            KXGdipAddPathLine2(path, a.data(), a.count);
        else
            KXGdipAddPathPolygon(path, a.data(), a.count);
        break;
    }
    case 3:
        KXGdipAddPathRectangle(path, in.Value(), in.Value(), in.Value(), in.Value());
        break;
    case 4:
        KXGdipAddPathBezier(path, in.Value(), in.Value(), in.Value(), in.Value(), in.Value(),
                            in.Value(), in.Value(), in.Value());
        break;
    case 5: {
        const auto a = Points(in);
        KXGdipAddPathBeziers(path, a.data(), a.count);
        break;
    }
    case 6: KXGdipAddPathEllipse(path, in.Value(), in.Value(), in.Value(), in.Value()); break;
    case 7: {
        const FixedRect r = Rect(in);
        const Fixed start = in.Value(), sweep = in.Value();
        if (in.U8() & 1)
            KXGdipAddPathArc(path, r.x, r.y, r.width, r.height, start, sweep);
        else
            KXGdipAddPathPie(path, r.x, r.y, r.width, r.height, start, sweep);
        break;
    }
    // Both paths can be the same slot, which appends a path to itself. Repeated, that doubles it
    // each time: 32 points pass the size limit after eleven rounds, and the check after each step
    // then empties it.
    case 8: KXGdipAddPathPath(path, path2, in.U8() & 1); break;
    case 9:
        switch (in.U8() % 5) {
        case 0: KXGdipStartPathFigure(path); break;
        case 1: KXGdipClosePathFigure(path); break;
        case 2: KXGdipClosePathFigures(path); break;
        case 3: KXGdipResetPath(path); break;
        // Unlike the creation in case 0, the mode is not masked to one bit, so values from 0 to
        // 255 reach the call.
        default: KXGdipSetPathFillMode(path, GpFillMode(in.U8())); break;
        }
        break;
    // Bit 7 of slots also belongs to the brush index, which is unused here, so it is free to
    // choose between a matrix and none.
    case 10: KXGdipFlattenPath(path, (slots & 0x80) ? matrix : nullptr, in.Value()); break;
    case 11: KXGdipTransformPath(path, matrix); break;
    case 12: {
        GpPath* p = nullptr;
        KXGdipClonePath(path2, &p);
        Replace(path, p, KXGdipDeletePath);
        break;
    }
    case 13: {
        GpRegion* r = nullptr;
        // Read before the choice, so the rectangle's bytes are consumed even when the region is
        // made from nothing, a path or another region.
        const FixedRect rect = Rect(in);
        switch (in.U8() % 4) {
        case 0: KXGdipCreateRegion(&r); break;
        case 1: KXGdipCreateRegionRect(&rect, &r); break;
        case 2: KXGdipCreateRegionPath(path2, &r); break;
        default: KXGdipCloneRegion(region2, &r); break;
        }
        Replace(region, r, KXGdipDeleteRegion);
        break;
    }
    case 14: KXGdipCombineRegionRegion(region, region2, combine); break;
    case 15: {
        const FixedRect rect = Rect(in);
        KXGdipCombineRegionRect(region, &rect, combine);
        break;
    }
    case 16: KXGdipCombineRegionPath(region, path2, combine); break;
    case 17:
        if (in.U8() & 1)
            KXGdipTranslateRegion(region, in.Value(), in.Value());
        else
            KXGdipTransformRegion(region, matrix);
        break;
    case 18: {
        // The out values are never read; the queries run only for what they do inside the library.
        BOOL result;
        FixedRect bounds;
        KXGdipIsEmptyRegion(region, g, &result);
        KXGdipIsInfiniteRegion(region, g, &result);
        KXGdipGetRegionBounds(region, g, &bounds);
        KXGdipIsVisibleRegionPoint(region, in.Value(), in.Value(), g, &result);
        KXGdipIsVisibleRegionRect(region, in.Value(), in.Value(), in.Value(), in.Value(), g,
                                  &result);
        KXGdipIsEqualRegion(region, region2, g, &result);
        break;
    }
    case 19:
        if (in.U8() & 1)
            KXGdipSetInfinite(region);
        else
            KXGdipSetEmpty(region);
        break;
    case 20: {
        GpPen* p = nullptr;
        const Fixed width = in.Value();
        // Signed like the combine mode, so units from -7 to 7 are tried.
        const GpUnit unit = GpUnit(int8_t(in.U8()) % 8);
        if (in.U8() & 1)
            KXGdipCreatePen1(Colour(in), width, unit, &p);
        else
            KXGdipCreatePen2(brush, width, unit, &p);
        Replace(pen, p, KXGdipDeletePen);
        break;
    }
    case 21: {
        // Read ahead of the choice and shared by the setters: a signed value from -128 to 127 for
        // caps, joins, modes and styles, and for the arrays its lowest bit selects dash or
        // compound.
        const int32_t e = int8_t(in.U8());
        switch (in.U8() % 13) {
        case 0: KXGdipSetPenWidth(pen, in.Value()); break;
        case 1: KXGdipSetPenLineCap197819(pen, e, int8_t(in.U8()), int8_t(in.U8())); break;
        case 2: KXGdipSetPenStartCap(pen, e); break;
        case 3: KXGdipSetPenEndCap(pen, e); break;
        case 4: KXGdipSetPenDashCap197819(pen, e); break;
        case 5: KXGdipSetPenLineJoin(pen, e); break;
        case 6: KXGdipSetPenMiterLimit(pen, in.Value()); break;
        case 7: KXGdipSetPenMode(pen, e); break;
        case 8: KXGdipSetPenColor(pen, Colour(in)); break;
        case 9: KXGdipSetPenBrushFill(pen, brush); break;
        case 10: KXGdipSetPenDashStyle(pen, e); break;
        case 11: KXGdipSetPenDashOffset(pen, in.Value()); break;
        default: {
            const auto a = Values(in);
            if (e & 1)
                KXGdipSetPenDashArray(pen, a.data(), a.count);
            else
                KXGdipSetPenCompoundArray(pen, a.data(), a.count);
            break;
        }
        }
        break;
    }
    case 22: {
        // All kinds of brush share one slot type, so the specific out pointers are cast to it. A
        // later step may hand the brush to any setter, whatever kind it is.
        GpBrush* b = nullptr;
        const ARGB c1 = Colour(in), c2 = Colour(in);
        switch (in.U8() % 6) {
        case 0: KXGdipCreateSolidFill(c1, reinterpret_cast<GpSolidFill**>(&b)); break;
        case 1:
            KXGdipCreateHatchBrush(int8_t(in.U8()), c1, c2, reinterpret_cast<GpHatch**>(&b));
            break;
        case 2: {
            const FixedPoint p1{in.Value(), in.Value()}, p2{in.Value(), in.Value()};
            KXGdipCreateLineBrush(&p1, &p2, c1, c2, 0, reinterpret_cast<GpLineGradient**>(&b));
            break;
        }
        case 3: {
            const GpPoint p1{in.Int(), in.Int()}, p2{in.Int(), in.Int()};
            KXGdipCreateLineBrushI(&p1, &p2, c1, c2, 0, reinterpret_cast<GpLineGradient**>(&b));
            break;
        }
        case 4: {
            const FixedRect r = Rect(in);
            KXGdipCreateLineBrushFromRect(&r, c1, c2, int8_t(in.U8()), 0,
                                          reinterpret_cast<GpLineGradient**>(&b));
            break;
        }
        default: {
            const GpRect r = RectI(in);
            KXGdipCreateLineBrushFromRectI(&r, c1, c2, int8_t(in.U8()), 0,
                                           reinterpret_cast<GpLineGradient**>(&b));
            break;
        }
        }
        // The extra byte is read only if creation failed. An odd one clones the slot's present
        // brush, which Replace then swaps in for the original; otherwise b stays null and the slot
        // is untouched.
        if (!b && (in.U8() & 1)) KXGdipCloneBrush(brush, &b);
        Replace(brush, b, KXGdipDeleteBrush);
        break;
    }
    case 23: {
        // Brush setters; each checks the brush's type.
        auto* line = reinterpret_cast<GpLineGradient*>(brush);
        switch (in.U8() % 5) {
        case 0: KXGdipSetSolidFillColor(reinterpret_cast<GpSolidFill*>(brush), Colour(in)); break;
        case 1: KXGdipSetLineColors(line, Colour(in), Colour(in)); break;
        case 2: {
            const auto positions = Values(in);
            // One count covers both arrays, so there must be as many colours as positions. Each
            // colour is read from the input, without the repetition that ReadArray applies to long
            // arrays.
            std::vector<ARGB> colours(positions.items.size());
            for (ARGB& c : colours) c = Colour(in);
            KXGdipSetLinePresetBlend(line, colours.empty() ? nullptr : colours.data(),
                                     positions.data(), positions.count);
            break;
        }
        case 3: KXGdipSetLineGammaCorrection(line, in.U8() & 1); break;
        default: KXGdipSetLineWrapMode(line, int8_t(in.U8())); break;
        }
        break;
    }
    case 24: {
        GpMatrix* m = nullptr;
        if (in.U8() & 1)
            KXGdipCreateMatrix2(in.Value(), in.Value(), in.Value(), in.Value(), in.Value(),
                                in.Value(), &m);
        else
            KXGdipCloneMatrix(matrix2, &m);
        Replace(matrix, m, KXGdipDeleteMatrix);
        break;
    }
    case 25: {
        const GpMatrixOrder order = in.U8() & 1;
        switch (in.U8() % 9) {
        case 0:
            KXGdipSetMatrixElements(matrix, in.Value(), in.Value(), in.Value(), in.Value(),
                                    in.Value(), in.Value());
            break;
        // When bits 4 and 5 of slots are equal, both operands are the same matrix and it is
        // multiplied by itself.
        case 1: KXGdipMultiplyMatrix(matrix, matrix2, order); break;
        case 2: KXGdipTranslateMatrix(matrix, in.Value(), in.Value(), order); break;
        case 3: KXGdipScaleMatrix(matrix, in.Value(), in.Value(), order); break;
        case 4: KXGdipRotateMatrix(matrix, in.Value(), order); break;
        case 5: KXGdipShearMatrix(matrix, in.Value(), in.Value(), order); break;
        case 6: {
            // The array is not const because the points are transformed in place, so the vector
            // call below starts from the results of the first. That is also why the pointer comes
            // from items instead of data(), which returns const.
            auto a = Points(in);
            KXGdipTransformMatrixPoints(matrix, a.items.empty() ? nullptr : a.items.data(),
                                        a.count);
            KXGdipVectorTransformMatrixPoints(matrix, a.items.empty() ? nullptr : a.items.data(),
                                              a.count);
            break;
        }
        case 7: {
            auto a = ReadArray<GpPoint>(in, [&] { return GpPoint{in.Int(), in.Int()}; });
            GpPoint* p = a.items.empty() ? nullptr : a.items.data();
            KXGdipTransformMatrixPointsI(matrix, p, a.count);
            KXGdipVectorTransformMatrixPointsI(matrix, p, a.count);
            break;
        }
        default: {
            BOOL result;
            Fixed elements[6];
            KXGdipIsMatrixIdentity(matrix, &result);
            KXGdipIsMatrixEqual(matrix, matrix2, &result);
            KXGdipGetMatrixElements(matrix, elements);
            break;
        }
        }
        break;
    }
    case 26: {
        const GpMatrixOrder order = in.U8() & 1;
        switch (in.U8() % 6) {
        // The transform stays on the canvas for the draws and clips of later steps, until a step
        // resets or replaces it.
        case 0: KXGdipSetWorldTransform(g, matrix); break;
        case 1: KXGdipResetWorldTransform(g); break;
        case 2: KXGdipMultiplyWorldTransform(g, matrix, order); break;
        case 3: KXGdipTranslateWorldTransform(g, in.Value(), in.Value(), order); break;
        case 4: KXGdipScaleWorldTransform(g, in.Value(), in.Value(), order); break;
        default: KXGdipRotateWorldTransform(g, in.Value(), order); break;
        }
        break;
    }
    case 27:
        switch (in.U8() % 7) {
        case 0: KXGdipSetClipRect(g, in.Value(), in.Value(), in.Value(), in.Value(), combine); break;
        case 1: KXGdipSetClipPath(g, path, combine); break;
        case 2: KXGdipSetClipRegion(g, region, combine); break;
        // The one use of the second canvas: its clip is combined into that of the first.
        case 3: KXGdipSetClipGraphics(g, other, combine); break;
        case 4: KXGdipResetClip(g); break;
        case 5: KXGdipTranslateClip(g, in.Value(), in.Value()); break;
        default: {
            BOOL result;
            KXGdipIsClipEmpty(g, &result);
            break;
        }
        }
        break;
    case 28: KXGdipFillRectangle(g, brush, in.Value(), in.Value(), in.Value(), in.Value()); break;
    case 29: {
        const auto a = Rects(in);
        KXGdipFillRectangles(g, brush, a.data(), a.count);
        break;
    }
    case 30: {
        const auto a = Points(in);
        if (in.U8() & 1)
            KXGdipFillPolygon(g, brush, a.data(), a.count, GpFillMode(in.U8()));
        else
            KXGdipFillPolygon2(g, brush, a.data(), a.count);
        break;
    }
    case 31: {
        const FixedRect r = Rect(in);
        if (in.U8() & 1)
            KXGdipFillEllipse(g, brush, r.x, r.y, r.width, r.height);
        else
            KXGdipFillPie(g, brush, r.x, r.y, r.width, r.height, in.Value(), in.Value());
        break;
    }
    case 32:
        if (in.U8() & 1)
            KXGdipFillPath(g, brush, path);
        else
            KXGdipFillRegion(g, brush, region);
        break;
    case 33:
        switch (in.U8() % 3) {
        case 0: KXGdipDrawLine(g, pen, in.Value(), in.Value(), in.Value(), in.Value()); break;
        case 1:
            KXGdipDrawBezier(g, pen, in.Value(), in.Value(), in.Value(), in.Value(), in.Value(),
                             in.Value(), in.Value(), in.Value());
            break;
        default: KXGdipDrawPath(g, pen, path); break;
        }
        break;
    case 34: {
        const auto a = Points(in);
        switch (in.U8() % 3) {
        case 0: KXGdipDrawLines(g, pen, a.data(), a.count); break;
        case 1: KXGdipDrawBeziers(g, pen, a.data(), a.count); break;
        default: KXGdipDrawPolygon(g, pen, a.data(), a.count); break;
        }
        break;
    }
    case 35: {
        const FixedRect r = Rect(in);
        switch (in.U8() % 4) {
        case 0: KXGdipDrawRectangle(g, pen, r.x, r.y, r.width, r.height); break;
        case 1: KXGdipDrawEllipse(g, pen, r.x, r.y, r.width, r.height); break;
        case 2: KXGdipDrawArc(g, pen, r.x, r.y, r.width, r.height, in.Value(), in.Value()); break;
        default: KXGdipDrawPie(g, pen, r.x, r.y, r.width, r.height, in.Value(), in.Value()); break;
        }
        break;
    }
    case 36: {
        const auto a = Rects(in);
        KXGdipDrawRectangles(g, pen, a.data(), a.count);
        break;
    }
    case 37: {
        GraphicsState* states = o.states;
        // One byte makes several choices: the remainder by 10 picks the call, the top three bits
        // one of the eight states, the top four a unit from 0 to 15. Byte 102 saves into state 3
        // and byte 103 restores from it. Nothing ties saves to restores, so states can be restored
        // twice, out of order or by the wrong kind of call.
        const uint8_t k = in.U8();
        const GpRect r = RectI(in);
        const FixedRect fr = Rect(in);
        switch (k % 10) {
        case 0: KXGdipSetGraphicsUpdateRect(g, &r); break;
        case 1: KXGdipResetGraphicsUpdateRect(g); break;
        case 2: KXGdipSaveGraphics(g, &states[k >> 5]); break;
        case 3: KXGdipRestoreGraphics(g, states[k >> 5]); break;
        case 4: KXGdipBeginContainer2(g, &states[k >> 5]); break;
        case 5: KXGdipEndContainer(g, states[k >> 5]); break;
        case 6: KXGdipBeginContainer(g, &fr, &fr, GpUnit(k >> 4), &states[k >> 5]); break;
        case 7: KXGdipBeginContainerI(g, &r, &r, GpUnit(k >> 4), &states[k >> 5]); break;
        case 8: KXGdipSetRenderingOrigin(g, in.Int(), in.Int()); break;
        default: KXGdipGraphicsClear(g, Colour(in)); break;
        }
        break;
    }
    case 38: {
        GpRegion* r = nullptr;
        if (KXGdipCloneRegion(region2, &r) == Ok) Replace(region, r, KXGdipDeleteRegion);
        GpPen* p = nullptr;
        // The copy goes to the slot named by the top two bits, which elsewhere pick the brush. If
        // that is the source's own slot, the clone replaces its original.
        if (KXGdipClonePen(pen, &p) == Ok) Replace(o.pens[(slots >> 6) & 3], p, KXGdipDeletePen);
        break;
    }
    case 39: {
        // Font, text and image exports without a font or image to work on: the checks of
        // their arguments.
        const char16_t* name = (slots & 1) ? u"Fuzz" : nullptr;
        GpFontFamily* family = nullptr;
        GpFont* font = nullptr;
        GpFontCollection* collection = nullptr;
        INT found = 0;
        KXGdipNewInstalledFontCollection(&collection);
        KXGdipGetFontCollectionFamilyCount(collection, &found);
        GpFontFamily* families[4] = {};
        // The remainder lies between -4 and 4, so a positive count never exceeds the four entries
        // of families.
        KXGdipGetFontCollectionFamilyList(collection, in.Int() % 5, (slots & 2) ? families : nullptr,
                                          &found);
        if (KXGdipCreateFontFamilyFromName(name, collection, &family) == Ok) {
            KXGdipCreateFont(family, in.Value(), in.Int(), GpUnit(in.Int()), &font);
            // The family is deleted while the font made from it lives on until the end of the
            // case.
            KXGdipDeleteFontFamily(family);
        }
        GpFont* none = nullptr;
        KXGdipCreateFont(nullptr, in.Value(), in.Int(), GpUnit(in.Int()), &none);
        Fixed height;
        KXGdipGetFontHeight(nullptr, g, &height);
        KXGdipGetFontHeightGivenDPI(nullptr, in.Value(), &height);
        const FixedRect box = Rect(in);
        KXGdipDrawString(g, u"Fuzz", in.Int() % 8, nullptr, &box, nullptr, brush);
        const INT rect[4] = {in.Int(), in.Int(), in.Int(), in.Int()};
        KXGdipExtTextOut(g, nullptr, in.Int(), in.Int(), 0, rect, u"ab", 2, nullptr, brush);
        KXGdipSelectFont(name);
        KXGdipPlaceGlyph(g, in.U16(), matrix, brush, in.Int());
        KXGdipPlaceGlyphName(g, (slots & 2) ? "A" : nullptr, matrix, brush);
        KXGdipRemoveFontResource(name);
        const uint8_t bytes[16] = {0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 4, 1, 0, 0, 0, 0};
        // Sizes run from -16 to 16, so the largest is exactly the length of bytes. Growing the
        // modulus means growing the array.
        KXGdipAddFontResourceMemory((slots & 4) ? bytes : nullptr, name, in.Int() % 17);
        KXGdipRemoveFontResource(name);
        GLYPHMETRICS metrics;
        KXGdipGetGlyphOutline(nullptr, in.U16(), in.U8() % 4, &metrics, 0, nullptr, nullptr);
        GpBitmap* bitmap = nullptr;
        KXGdipCreateBitmapFromFile((slots & 8) ? u"\\nothing.bmp" : nullptr, &bitmap);
        KXGdipDisposeImage(reinterpret_cast<GpImage*>(bitmap));
        // Cleared because the handle has just been disposed of. Should the next creation fail
        // without writing to bitmap, the second disposal would otherwise get the same handle
        // again.
        bitmap = nullptr;
        // Sizes up to 4096 a side: larger ones are the memory limit's business, not the checks'.
        const INT w = in.Int() % 4097, h = in.Int() % 4097;
        if (KXGdipCreateBitmapFromGraphics(w, h, (slots & 16) ? g : nullptr, &bitmap) == Ok) {
            KXGdipDrawImageRectI(g, reinterpret_cast<GpImage*>(bitmap), in.Int(), in.Int(),
                                 in.Int() % 4097, in.Int() % 4097);
        }
        KXGdipDisposeImage(reinterpret_cast<GpImage*>(bitmap));
        KXGdipDrawImageI(g, nullptr, 0, 0);
        KXGdipDeleteFont(font);
        break;
    }
    default:
        // The slot must be cleared along with the deletion, or later steps and the destructor of
        // Objects would use a dead handle. Matrices are not deleted here; they go when replaced or
        // at the end.
        switch (in.U8() % 4) {
        case 0: KXGdipDeletePath(path), path = nullptr; break;
        case 1: KXGdipDeleteRegion(region), region = nullptr; break;
        case 2: KXGdipDeletePen(pen), pen = nullptr; break;
        default: KXGdipDeleteBrush(brush), brush = nullptr; break;
        }
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Declared first so that it is destroyed last: the handles in objects and both canvases are
    // released before it.
    kx5::fuzz::Started library;
    if (!library.ok) return 0;
    Bytes in(data, size);
    static const int kDepths[] = {24, 32, 8, 4, 1};
    // The high four bits widen the canvas to 40 to 55 pixels and the low four pick the depth. Byte
    // 0x37 gives a width of 43 and, as 7 % 5 is 2, 8 bits per pixel.
    const uint8_t first = in.U8();
    kx5::fuzz::Canvas canvas(40 + (first >> 4), 30, kDepths[(first & 15) % 5]);
    kx5::fuzz::Canvas other(24, 24, 8);
    if (!canvas.g) return 0;
    Objects objects;
    // Static, so the environment is read once per process and not for every input.
    static const bool trace = getenv("KX5_FUZZ_TRACE") != nullptr;
    // Every call is bounded, but many slow ones in a row are not worth a campaign's time. The
    // deterministic test runs without the budget: what an input does must not depend on load.
    static const bool budget = getenv("KX5_FUZZ_DETERMINISTIC") == nullptr;
    const auto start = std::chrono::steady_clock::now();
    for (int step = 0; step < kMaxSteps && !in.Empty(); ++step) {
        // Looked at between steps only, so a call in progress is never cut short and an input can
        // run somewhat past two seconds.
        if (budget && std::chrono::steady_clock::now() - start > std::chrono::seconds(2)) break;
        // Peek leaves the operation byte in place for Step to read. The offset printed is that of
        // this byte, which helps to find the step in the input file.
        if (trace) fprintf(stderr, "step %d at byte %zu: op %d\n", step, size - in.Left(),
                           in.Peek() % 41);
        Step(in, canvas.g, other.g, objects);
        // Checked after every step, since the next one could build on an oversized path. Resetting
        // empties the path but keeps its handle, so the slot stays usable; a path of exactly
        // kMaxPathPoints is left alone.
        for (GpPath* path : objects.paths)
            if (path && ToObject(path)->PointCount() > kMaxPathPoints) KXGdipResetPath(path);
    }
    return 0;
}
