// GlyphRun: the layout of a text run, code unit by code unit, and each glyph's mask with the
// device rectangle it lands on. Drawing (DrawGlyphRun) and measuring (MeasureGlyphRun,
// StringAdvances) walk the same run, so that what is measured is what is drawn.
//
// The pen starts at (0, 0), relative to the layout box's corner. A line feed starts a new line
// one line spacing lower; a space advances without drawing and is never kerned with what
// follows; characters the font does not map are skipped without advancing. Glyphs advance by
// their advance widths and kerning pairs, or by the caller's advances minus their left
// bearings. Advances, bearings and box sizes are in pixels rounded to whole ones; kerning is
// not rounded.
#pragma once

#include "fonts/GlyphMask.h"
#include "foundation/Fixed.h"
#include "geometry/Matrix.h"

namespace kx5 {

class GlyphCache;
class MaskBitmap;
class TrueTypeFont;

// What a run needs of one character, in pixels; the same for every occurrence in a run.
struct CharacterPlan {
    int32_t glyph;   // CharToGlyph, -1 when unmapped
    Fixed adv, ox;   // rounded advance and left bearing
    Fixed oy;        // rounded top bearing
    Fixed sx, sy;    // the scale that maps the glyph's box onto its rounded pixel box
    uint32_t kernLow, kernHigh;  // the kerning pairs that can start with the glyph
    // The box of the glyph's outline points in font units, its corner (xMin, yMax) at (0, 0)
    // as the outline is rendered; known only for simple glyphs, whose outline never leaves
    // its points' box.
    IntRect ink;
    bool inkKnown;
};

struct RunMemo;
struct RunMemoEntry;

enum class RunStepKind { LineFeed, Space, Unmapped, Glyph };

// One code unit of the run: the pen before it and after it.
struct RunStep {
    int32_t index;
    char16_t c;
    RunStepKind kind;
    Fixed penX, penY;  // before
    Fixed nextX;       // after (a line feed: 0, its line being penY + the line spacing)
    const CharacterPlan* plan;
    RunMemoEntry* entry;  // the memo entry of c, when there is one
};

class GlyphRun {
public:
    // length -1 (any negative) runs to the NUL. A kept run plans characters and finds masks in
    // the font's memo, which outlives the run; otherwise (the reference) in a memo of its own.
    GlyphRun(TrueTypeFont& font, const char16_t* string, int32_t length, const int32_t* advances,
             const Matrix& world, bool kept = true);
    ~GlyphRun();
    GlyphRun(const GlyphRun&) = delete;
    GlyphRun& operator=(const GlyphRun&) = delete;

    // False when the cache name could not be made.
    bool IsValid() const { return cacheName != nullptr; }

    // The next code unit, false at the end of the run (length reached or a NUL).
    bool Next(RunStep* step);

    // The mask of a glyph step laid out from the box's corner and the device rectangle it is
    // drawn at, from the cache or built (and offered to it; *owned when the cache did not take
    // it). A null mask is a glyph too large to draw. False when memory ran out.
    bool Mask(const RunStep& step, const FixedRect& box, MaskBitmap** mask, IntRect* r,
              bool* owned);

    // False when the device rectangle Mask would give a glyph step lies wholly outside
    // `visible`, decided before the glyph is rendered (from its outline's points, widened by
    // two pixels); true when it may reach it or cannot be told.
    bool MayReach(const RunStep& step, const FixedRect& box, const IntRect& visible) const;

    Fixed ascent = 0, lineSpacing = 0;  // in pixels, not rounded

private:
    // The glyph box's top-left corner in world pixels (before the translation) and the
    // matrix g that scales the outline to it.
    FixedPoint Corner(const RunStep& step, const FixedRect& box, Matrix* g) const;

    TrueTypeFont& font;
    const char16_t* string;
    int32_t length;
    const int32_t* advances;
    Matrix m;  // the world transform's linear part
    Fixed wx, wy;
    GlyphCache* cache;
    const char16_t* cacheName;
    char16_t* ownName;  // the cache name when there is no memo to hold it
    GlyphScratch scratch;  // the flattened outline, its blocks kept from glyph to glyph
    RunMemo* memo;  // null without memory for it: every character planned anew
    bool ownMemo;   // the memo is the run's, not the font's
    Fixed sizeKey;
    CharacterPlan local;
    Fixed penX = 0, penY = 0;
    int32_t i = 0;
    int32_t next = -1;
};

// The font's memo of kept runs, freed with the font; forgetting it makes the next run plan
// every character anew (its tables changed).
void DeleteRunMemo(RunMemo* memo);
void ForgetRunMemo(RunMemo* memo);

}  // namespace kx5
