// Type2Charstring: the charstring interpreter of CFF (Type 2) and Type 1 glyphs. It turns a
// glyph's charstring into lines and cubic Beziers appended to the font's outline target, in
// font units; hints are counted (for the length of hintmask) but not applied.
//
// Limits against hostile charstrings: subroutine calls nest at most kMaxSubroutineNesting
// deep, at most kMaxCharstringOperands operands wait for an operator, and one glyph runs at
// most kMaxCharstringSteps operators; passing any of them ends the glyph. A subroutine number
// outside the subroutines skips the call.
#pragma once

#include <cstdint>

#include "foundation/Fixed.h"

namespace kx5 {

class PostScriptFont;

constexpr int kMaxSubroutineNesting = 10;
constexpr uint32_t kMaxCharstringOperands = 513;
constexpr uint32_t kMaxCharstringSteps = 200000;

// The interpreter's state. It lives from one glyph to the next: each glyph starts at the point
// (0, 0) that the previous glyph's end left.
struct CharstringMachine {
    FixedPoint current = {0, 0};
    FixedPoint start = {0, 0};  // of the current subpath
    bool noSubpath = true;      // no subpath started in this glyph yet
    uint32_t stems = 0;
    Fixed stack[kMaxCharstringOperands];
    uint32_t depth = 0;
    Fixed othersubr[kMaxCharstringOperands];  // values passed by callothersubr to pop
    uint32_t othersubrDepth = 0;
    // Per glyph: where an accent component of seac is placed, whether one is being drawn,
    // and the operators run so far.
    FixedPoint origin = {0, 0};
    bool inComponent = false;
    uint32_t steps = 0;
};

// Interprets one charstring of font, appending to its outline target (which may be null:
// then only the state moves). Returns true while the glyph goes on, false once it has ended
// (endchar, or a limit passed): the last subpath is then closed and the state reset.
bool RunCharstring(PostScriptFont& font, const uint8_t* code, uint32_t length);

// Ends the glyph as endchar does: closes a started subpath with a line to its start, then
// resets the current point, the stem count and the subpath flag.
void EndGlyph(PostScriptFont& font);

// The bias added to subroutine numbers of CFF data for a subroutine list of count entries.
uint32_t SubroutineBias(uint32_t count);

}  // namespace kx5
