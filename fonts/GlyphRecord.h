// GlyphRecord and ComponentRecord: one glyph of a glyf table, as the outline builder uses it.
#pragma once

#include <cstdint>

#include "foundation/Fixed.h"

namespace kx5 {

enum : uint8_t { kGlyphOnCurve = 0x01 };

enum : uint16_t {
    kComponentArgsAreWords = 0x0001,
    kComponentArgsAreXyValues = 0x0002,
    kComponentHasScale = 0x0008,
    kComponentMoreComponents = 0x0020,
    kComponentHasXyScale = 0x0040,
    kComponentHasTwoByTwo = 0x0080,
};

// A component of a composite glyph. The scales are read to step over them and never applied:
// components are placed by their offsets only.
struct ComponentRecord {
    uint16_t flags = 0;
    uint16_t glyphIndex = 0;
    int16_t arg1 = 0;  // x offset, font units
    int16_t arg2 = 0;  // y offset
    uint16_t xScale = 0;
    uint16_t yScale = 0;
    uint16_t scale01 = 0;
    uint16_t scale10 = 0;
    ComponentRecord* previous = nullptr;
    ComponentRecord* next = nullptr;
};

// Empty glyphs keep every field 0. Simple glyphs (numberOfContours > 0) own contourEnds, flags
// and points; composite glyphs (numberOfContours < 0) own their component list.
struct GlyphRecord {
    int16_t numberOfContours;
    int16_t xMin, yMin, xMax, yMax;
    uint32_t numPoints;
    uint16_t* contourEnds;
    ComponentRecord* firstComponent;
    uint8_t* flags;
    FixedPoint* points;  // absolute, whole font units
};

// Frees what a record owns and zeroes it.
void FreeGlyphRecord(GlyphRecord& record);

}  // namespace kx5
