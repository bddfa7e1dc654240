// glyf: one GlyphRecord per glyph from the glyph offsets of loca.
//
// A glyph whose next offset is not above its own is empty. Any other glyph must lie inside
// glyf, and everything it stores (contour ends, instructions, flags and their repeats,
// coordinates, components) inside its own bytes; contour ends must rise strictly. A glyph that
// breaks one of these rejects the font. Instructions are skipped.
#include "foundation/Memory.h"
#include "fonts/SfntTables.h"
#include "fonts/TrueTypeFont.h"

namespace kx5 {

namespace {

// Parses glyf into GlyphRecords, taking each glyph's byte range from neighbouring loca offsets.
// ReadGlyph reads the common header and hands the rest to ReadSimple or ReadComposite by the sign
// of the contour count. Each reader is confined to its glyph's range, and its failure state is
// tested after runs of reads instead of after each one. Arrays and components are attached to the
// record as they are made, so FreeGlyphRecord can release a glyph that was only partly read.
enum : uint8_t {
    kFlagXShort = 0x02,
    kFlagYShort = 0x04,
    kFlagRepeat = 0x08,
    kFlagXSameOrPositive = 0x10,
    kFlagYSameOrPositive = 0x20,
};

// Reads one coordinate array (x or y), summing the deltas into points; returns the offset
// after it.
uint32_t ReadCoordinates(ByteReader& data, uint32_t at, const GlyphRecord& g, bool y) {
    const uint8_t shortBit = y ? kFlagYShort : kFlagXShort;
    const uint8_t sameBit = y ? kFlagYSameOrPositive : kFlagXSameOrPositive;
    int64_t value = 0;
    for (uint32_t i = 0; i < g.numPoints && !data.Failed(); ++i) {
        const uint8_t flag = g.flags[i];
        // A short delta is one unsigned byte whose sign is in sameBit: byte 5 adds 5 with the bit
        // set and subtracts 5 without it. With neither bit set a signed word follows; with sameBit
        // alone nothing is stored and the previous coordinate repeats.
        if (flag & shortBit) {
            const uint8_t delta = data.U8(at++);
            value += (flag & sameBit) ? delta : -int32_t(delta);
        } else if (!(flag & sameBit)) {
            value += data.I16(at);
            at += 2;
        }
        Fixed& coordinate = y ? g.points[i].y : g.points[i].x;
        coordinate = FixedFromInt(int32_t(value));
    }
    return at;
}

bool ReadSimple(ByteReader data, GlyphRecord& g) {
    const uint32_t contours = uint32_t(g.numberOfContours);
    // The contour ends start after the 10-byte header; the 2 further bytes are instructionLength.
    // Testing this first means a false contour count is refused before anything is allocated.
    if (!data.Has(10, 2 * uint64_t(contours) + 2)) return false;
    g.contourEnds = AllocateArray<uint16_t>(contours);
    if (!g.contourEnds) return false;
    // Starting at -1 lets the first contour end at point 0.
    int32_t previous = -1;
    for (uint32_t c = 0; c < contours; ++c) {
        const uint16_t end = data.U16(10 + 2 * c);
        if (int32_t(end) <= previous) return false;
        g.contourEnds[c] = end;
        previous = end;
    }
    // Ends are point indexes, so the last one gives the count: ends 3 and 7 mean 8 points.
    g.numPoints = uint32_t(previous) + 1;
    uint32_t at = 10 + 2 * contours;
    // With 2 contours and 5 instruction bytes, at goes from 14 to 21, where the flags begin.
    at += 2 + data.U16(at);  // instructionLength, then the instructions
    g.flags = AllocateArray<uint8_t>(g.numPoints);
    g.points = AllocateArray<FixedPoint>(g.numPoints);
    if (!g.flags || !g.points) return false;
    for (uint32_t i = 0; i < g.numPoints && !data.Failed();) {
        const uint8_t flag = data.U8(at++);
        g.flags[i++] = flag;
        if (!(flag & kFlagRepeat)) continue;
        const uint32_t repeats = data.U8(at++);
        // i has already moved past the flag itself. With 10 points and the flag stored at 3, i is
        // 4 and at most 6 repeats fit; more would write past the flags array.
        if (repeats > g.numPoints - i) return false;
        for (uint32_t r = 0; r < repeats; ++r) g.flags[i++] = flag;
    }
    // All x deltas come before the y deltas, so the second call must start where the first one
    // ended.
    at = ReadCoordinates(data, at, g, false);
    ReadCoordinates(data, at, g, true);
    return !data.Failed();
}

bool ReadComposite(ByteReader data, GlyphRecord& g) {
    uint32_t at = 10;
    ComponentRecord* last = nullptr;
    for (;;) {
        ComponentRecord* c = New<ComponentRecord>();
        if (!c) return false;
        // The component is linked in before its fields are read, so it can still be freed when a
        // read fails.
        c->previous = last;
        (last ? last->next : g.firstComponent) = c;
        last = c;
        c->flags = data.U16(at);
        c->glyphIndex = data.U16(at + 2);
        at += 4;
        if (c->flags & kComponentArgsAreWords) {
            c->arg1 = data.I16(at);
            c->arg2 = data.I16(at + 2);
            at += 4;
        } else {
            c->arg1 = data.I8(at);
            c->arg2 = data.I8(at + 1);
            at += 2;
        }
        // The three scale forms exclude each other and are tested in this order. Values are stored
        // as raw 16-bit words, and a single scale fills xScale only.
        if (c->flags & kComponentHasScale) {
            c->xScale = data.U16(at);
            at += 2;
        } else if (c->flags & kComponentHasXyScale) {
            c->xScale = data.U16(at);
            c->yScale = data.U16(at + 2);
            at += 4;
        } else if (c->flags & kComponentHasTwoByTwo) {
            c->xScale = data.U16(at);
            c->scale01 = data.U16(at + 2);
            c->scale10 = data.U16(at + 4);
            c->yScale = data.U16(at + 6);
            at += 8;
        }
        // This test also ends a chain whose last component still asks for another: the next reads
        // run past the glyph's bytes and fail.
        if (data.Failed()) return false;
        if (!(c->flags & kComponentMoreComponents)) return true;
    }
}

bool ReadGlyph(ByteReader data, GlyphRecord& g) {
    g.numberOfContours = data.I16(0);
    g.xMin = data.I16(2);
    g.yMin = data.I16(4);
    g.xMax = data.I16(6);
    g.yMax = data.I16(8);
    if (data.Failed()) return false;
    if (g.numberOfContours > 0) return ReadSimple(data, g);
    if (g.numberOfContours < 0) return ReadComposite(data, g);
    // A glyph with zero contours keeps its header values and has no points or components.
    return true;
}

}  // namespace

void FreeGlyphRecord(GlyphRecord& g) {
    Free(g.contourEnds);
    Free(g.flags);
    Free(g.points);
    for (ComponentRecord* c = g.firstComponent; c;) {
        ComponentRecord* next = c->next;
        Delete(c);
        c = next;
    }
    // Resetting the record leaves no dangling pointers, so freeing it again does nothing.
    g = GlyphRecord{};
}

bool ReadGlyfTable(TrueTypeFont& font, ByteReader table) {
    if (!font.glyphOffsets) return true;  // no loca: no glyphs to read
    const uint32_t count = font.numGlyphs;
    GlyphRecord* glyphs = AllocateArray<GlyphRecord>(count + 1);
    if (!glyphs) return false;
    // Records are cleared before the font receives them, since freeing one follows its pointers
    // even if it was never read.
    for (uint32_t i = 0; i <= count; ++i) glyphs[i] = GlyphRecord{};
    font.glyphs = glyphs;
    for (uint32_t i = 0; i < count; ++i) {
        // Offsets 0, 40, 40, 100 give glyph 0 40 bytes, leave glyph 1 empty and give glyph 2 60
        // bytes. The last glyph needs the entry at index count, so glyphOffsets must hold count +
        // 1 values.
        const uint32_t offset = font.glyphOffsets[i], next = font.glyphOffsets[i + 1];
        if (next <= offset) continue;
        ByteReader data = table.Range(offset, next - offset);
        if (data.Failed() || !ReadGlyph(data, glyphs[i])) return false;
    }
    return true;
}

}  // namespace kx5
