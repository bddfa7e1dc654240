// Text measuring: MeasureGlyphRun and StringAdvances over a GlyphRun.
#include "fonts/TextMeasure.h"

#include "fonts/GlyphRun.h"
#include "fonts/TrueTypeFont.h"
#include "foundation/Memory.h"
#include "geometry/Matrix.h"
#include "surfaces/MaskBitmap.h"

namespace kx5 {

namespace {

// Measures text by walking a GlyphRun and gathering rectangles, without drawing. MeasureGlyphRun
// maps each unit's cell and each line's band through the world matrix, tests them against the
// layout box, and unites the glyph masks' rectangles with the area the pen covered. StringAdvances
// walks a run under a default matrix and records only how far the pen moves. Both give up with
// OutOfMemory when the run is not valid.
struct Edges {
    Fixed left, top, right, bottom;

    void Grow(const Edges& e) {
        if (e.left < left) left = e.left;
        if (e.top < top) top = e.top;
        if (e.right > right) right = e.right;
        if (e.bottom > bottom) bottom = e.bottom;
    }
    bool Inside(const Edges& e) const {
        return left >= e.left && right <= e.right && top >= e.top && bottom <= e.bottom;
    }
    bool InsideVertically(const Edges& e) const { return top >= e.top && bottom <= e.bottom; }
};

Fixed Lesser(Fixed a, Fixed b) { return a < b ? a : b; }
Fixed Greater(Fixed a, Fixed b) { return a > b ? a : b; }

// The bounds of a rectangle of world coordinates in device pixels.
Edges Mapped(const Matrix& world, const Edges& e) {
    // All four corners are mapped because a rotation or shear can make any of them the extreme
    // one: a quarter turn of a 10 by 2 box has bounds 2 by 10.
    FixedPoint p[4] = {{e.left, e.top}, {e.right, e.top}, {e.left, e.bottom}, {e.right, e.bottom}};
    world.TransformPoints(p, 4);
    Edges out{p[0].x, p[0].y, p[0].x, p[0].y};
    for (const FixedPoint& q : p) out.Grow(Edges{q.x, q.y, q.x, q.y});
    return out;
}

}  // namespace

GpStatus MeasureGlyphRun(TrueTypeFont& font, const char16_t* string, int32_t length,
                         const FixedRect& box, const Matrix& world, StringMeasure* out) {
    GlyphRun run(font, string, length, nullptr, world);
    if (!run.IsValid()) return OutOfMemory;
    const bool bounded = box.width != 0 || box.height != 0;
    const Edges layout{box.x, box.y, box.x + box.width, box.y + box.height};

    Edges ink{0, 0, 0, 0};
    bool inked = false;
    Fixed farthest = 0, lineFarthest = 0;
    int32_t units = 0, lines = 0, fitted = 0, filled = 0;
    // Once false, these stay false, so the counts cover a prefix: if the third unit falls outside
    // and the fourth inside, fitted stays 2.
    bool unitsFit = true, linesFit = true;
    // A line fits when its band lies between the box's top and bottom edges.
    auto endLine = [&](Fixed lineTop) {
        const Edges band = Mapped(world, Edges{box.x, box.y + lineTop, box.x + lineFarthest,
                                               box.y + lineTop + run.lineSpacing});
        linesFit = linesFit && (!bounded || band.InsideVertically(layout));
        if (linesFit) ++filled;
        lineFarthest = 0;
    };
    RunStep step;
    Fixed top = 0;  // of the current line
    while (run.Next(&step)) {
        ++units;
        lines = lines ? lines : 1;
        top = step.penY;
        const Edges cell = Mapped(world, Edges{box.x + Lesser(step.penX, step.nextX),
                                               box.y + step.penY,
                                               box.x + Greater(step.penX, step.nextX),
                                               box.y + step.penY + run.lineSpacing});
        unitsFit = unitsFit && (!bounded || cell.Inside(layout));
        if (unitsFit) ++fitted;
        if (step.kind == RunStepKind::LineFeed) {
            endLine(top);
            ++lines;
            // Moved on here so that, when the string ends with this feed, the final endLine tests
            // the empty line at its own height.
            top += run.lineSpacing;
            continue;
        }
        lineFarthest = Greater(lineFarthest, step.nextX);
        farthest = Greater(farthest, step.nextX);
        if (step.kind != RunStepKind::Glyph) continue;
        MaskBitmap* mask = nullptr;
        IntRect r;
        bool owned = false;
        if (!run.Mask(step, box, &mask, &r, &owned)) return OutOfMemory;
        if (!mask) continue;
        // Only the rectangle is needed; freeing an owned mask before the skip below keeps an empty
        // one from leaking.
        if (owned) Delete(mask);
        if (r.width <= 0 || r.height <= 0) continue;
        const Edges e{FixedFromInt(r.x), FixedFromInt(r.y), FixedFromInt(r.x + r.width),
                      FixedFromInt(r.y + r.height)};
        // The first rectangle replaces the zeros; growing from them would pull the origin into the
        // bounds.
        if (inked) ink.Grow(e);
        else ink = e;
        inked = true;
    }
    // The last line; a line feed at the end leaves an empty one.
    if (lines) endLine(top);

    Edges covered = Mapped(world, Edges{box.x, box.y, box.x + farthest,
                                        box.y + FixedMulInt(run.lineSpacing, lines)});
    if (inked) covered.Grow(ink);
    if (bounded) {
        covered.left = Greater(covered.left, layout.left);
        covered.top = Greater(covered.top, layout.top);
        // Keeps the width from going negative when nothing overlaps: for 30 to 40 against a box
        // from 0 to 20, left is 30 and right the greater of 30 and 20, so the width is 0.
        covered.right = Greater(covered.left, Lesser(covered.right, layout.right));
        covered.bottom = Greater(covered.top, Lesser(covered.bottom, layout.bottom));
    }
    out->box = FixedRect{covered.left, covered.top, covered.right - covered.left,
                         covered.bottom - covered.top};
    out->codeUnitsFitted = fitted;
    out->linesFilled = filled;
    return Ok;
}

GpStatus StringAdvances(TrueTypeFont& font, const char16_t* string, int32_t length,
                        Fixed* advances) {
    GlyphRun run(font, string, length, nullptr, Matrix());
    if (!run.IsValid()) return OutOfMemory;
    RunStep step;
    int32_t written = 0;
    while (run.Next(&step)) {
        const bool advancing = step.kind == RunStepKind::Space || step.kind == RunStepKind::Glyph;
        advances[written++] = advancing ? step.nextX - step.penX : 0;
    }
    // A run that stops early leaves its tail to be zeroed here; a negative length fills nothing.
    for (; written < length; ++written) advances[written] = 0;
    return Ok;
}

}  // namespace kx5
