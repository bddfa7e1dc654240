// Type2Charstring: operators take their operands from the bottom of the stack (moves from
// the top, so that a width operand below them is ignored) and clear it, except callsubr,
// callgsubr, return, callothersubr, pop and div. Coordinates use the whole parts of the
// operands.
#include "fonts/Type2Charstring.h"

#include "fonts/ByteReader.h"
#include "fonts/CffDict.h"
#include "fonts/CffStandardTables.h"
#include "fonts/PostScriptFont.h"
#include "geometry/Curves.h"
#include "geometry/Path.h"

namespace kx5 {

namespace {

// Walks a charstring byte by byte: Run stacks operands, and each operator turns them into lines
// and curves or hands over to Escape, Call or Seac. Call and Seac re-enter Run for subroutines and
// component glyphs, all on the one machine that PostScriptFont::Machine() gives. Flow carries the
// outcome back: Call turns a subroutine's Return into Continue, while End passes through every
// nested Run and stops the glyph. RunCharstring is the way in and closes a subpath that an early
// End left open.
enum class Flow { Continue, Return, End };

// Keeps no glyph state of its own: EndGlyph reaches the same machine through
// PostScriptFont::Machine(), so its resets show in m_ at once.
class Interpreter {
  public:
    explicit Interpreter(PostScriptFont& font) : font_(font), m_(PostScriptFont::Machine()) {}

    Flow Run(const uint8_t* code, uint32_t length, int nesting);

  private:
    // A missing operand reads as 0. The floor goes downward, so 2.5 gives 2 and -0.5 gives -1.
    Fixed Arg(uint32_t i) const { return i < m_.depth ? FixedFromInt(FixedFloor(m_.stack[i])) : 0; }
    // The i-th of the top n operands, from the bottom.
    Fixed Top(uint32_t n, uint32_t i) const {
        // With three operands Top(2, 0) is Arg(1), which skips a width at the bottom. With only
        // one, Top(2, 0) is 0 and Top(2, 1) is Arg(0): the lower operands count as the missing
        // ones.
        return n <= m_.depth       ? Arg(m_.depth - n + i)
               : i >= n - m_.depth ? Arg(i - (n - m_.depth))
                                   : 0;
    }
    // A value too many is dropped here. Run tests for a full stack before it pushes a number,
    // because there the glyph must end instead.
    void Push(Fixed v) {
        if (m_.depth < kMaxCharstringOperands) m_.stack[m_.depth++] = v;
    }
    // Lets a line or curve come without a move before it: the subpath then starts at the current
    // point, and that is where the closing line returns.
    void BeginDrawing() {
        if (!m_.noSubpath) return;
        m_.start = m_.current;
        m_.noSubpath = false;
    }
    void MoveBy(Fixed dx, Fixed dy);
    void Lines(const Fixed* deltas, uint32_t pairs);
    void Curve(Fixed dx1, Fixed dy1, Fixed dx2, Fixed dy2, Fixed dx3, Fixed dy3);
    void AlternatingLines(bool horizontal);
    void AlternatingCurves(bool horizontal);
    Flow Call(const ByteString* list, uint32_t count, uint32_t bias, int nesting);
    Flow Seac(Fixed adx, Fixed ady, uint32_t baseCode, uint32_t accentCode);
    Flow Escape(uint8_t op);

    PostScriptFont& font_;
    CharstringMachine& m_;
};

// The open subpath must be closed before current changes, since the closing line runs from the old
// point to the old start.
void Interpreter::MoveBy(Fixed dx, Fixed dy) {
    if (!m_.noSubpath && font_.outlineTarget) {
        font_.outlineTarget->AddLine(m_.current, m_.start);
        font_.outlineTarget->CloseFigure();
    }
    m_.current = {m_.current.x + dx, m_.current.y + dy};
    m_.start = m_.current;
    m_.noSubpath = false;
}

// The current point advances even without an outline target, so later relative operands still add
// up.
void Interpreter::Lines(const Fixed* deltas, uint32_t pairs) {
    BeginDrawing();
    for (uint32_t i = 0; i < pairs; ++i) {
        const FixedPoint next = {m_.current.x + deltas[2 * i], m_.current.y + deltas[2 * i + 1]};
        if (font_.outlineTarget) {
            const FixedPoint pts[2] = {m_.current, next};
            font_.outlineTarget->AddLines(pts, 2);
        }
        m_.current = next;
    }
}

// Each pair is relative to the point before it, not to the curve's start: from (0, 0) the deltas
// (10, 0), (5, 5), (0, 10) give (10, 0), (15, 5), (15, 15).
void Interpreter::Curve(Fixed dx1, Fixed dy1, Fixed dx2, Fixed dy2, Fixed dx3, Fixed dy3) {
    BeginDrawing();
    FixedPoint pts[4] = {m_.current};
    pts[1] = {pts[0].x + dx1, pts[0].y + dy1};
    pts[2] = {pts[1].x + dx2, pts[1].y + dy2};
    pts[3] = {pts[2].x + dx3, pts[2].y + dy3};
    if (font_.outlineTarget) AddBeziers(*font_.outlineTarget, pts, 4);
    m_.current = pts[3];
}

void Interpreter::AlternatingLines(bool horizontal) {
    for (uint32_t i = 0; i < m_.depth; ++i, horizontal = !horizontal) {
        const Fixed d[2] = {horizontal ? Arg(i) : 0, horizontal ? 0 : Arg(i)};
        Lines(d, 1);
    }
}

// vhcurveto and hvcurveto: curves of four operands whose first tangent alternates between
// vertical and horizontal; a fifth operand left over at the end bends the last curve's end.
void Interpreter::AlternatingCurves(bool horizontal) {
    // With nine operands the curves start at 0 and 4. Only the second satisfies i + 5 == depth and
    // takes Arg(8) as its extra end delta.
    for (uint32_t i = 0; i + 4 <= m_.depth; i += 4, horizontal = !horizontal) {
        const Fixed last = i + 5 == m_.depth ? Arg(i + 4) : 0;
        if (horizontal)
            Curve(Arg(i), 0, Arg(i + 1), Arg(i + 2), last, Arg(i + 3));
        else
            Curve(0, Arg(i), Arg(i + 1), Arg(i + 2), Arg(i + 3), last);
    }
}

// Pops only the subroutine number; the operands below it stay for the subroutine to use. With a
// bias of 107 the operand -107 selects entry 0. The sum is 64-bit, so a large operand cannot wrap
// into the valid range.
Flow Interpreter::Call(const ByteString* list, uint32_t count, uint32_t bias, int nesting) {
    if (m_.depth == 0) return Flow::Continue;
    const int64_t n = int64_t(FixedFloor(m_.stack[--m_.depth])) + bias;
    if (n < 0 || n >= int64_t(count) || !list) return Flow::Continue;
    if (nesting >= kMaxSubroutineNesting) return Flow::End;
    const ByteString& s = list[n];
    return Run(s.bytes, s.length, nesting + 1) == Flow::End ? Flow::End : Flow::Continue;
}

// The accented glyph of seac and the four-operand endchar: the base glyph, then the accent
// moved by (adx, ady); both are found by their Standard Encoding codes.
Flow Interpreter::Seac(Fixed adx, Fixed ady, uint32_t baseCode, uint32_t accentCode) {
    // A component may not be a composite itself, which bounds the recursion. A negative code has
    // become a huge unsigned value and fails the same test.
    if (m_.inComponent || baseCode > 255 || accentCode > 255) return Flow::End;
    const uint32_t glyphs[2] = {font_.SidToGlyph(kCffStandardEncoding[baseCode]),
                                font_.SidToGlyph(kCffStandardEncoding[accentCode])};
    // Closes whatever the composite drew so far and clears its stem count, which would otherwise
    // lengthen the hintmask bytes of the base glyph.
    EndGlyph(font_);
    m_.inComponent = true;
    for (int c = 0; c < 2; ++c) {
        const uint32_t g = glyphs[c];
        if (g == 0 || g >= font_.glyphCount) continue;
        // hsbw and sbw place the current point relative to origin, so the accent's shift survives
        // them. Charstrings without these operators start from current, hence both are set.
        m_.origin = c == 0 ? FixedPoint{0, 0} : FixedPoint{adx, ady};
        m_.current = m_.origin;
        m_.depth = 0;
        const ByteString& s = font_.charstrings[g];
        // A component whose charstring runs out without endchar still needs its subpath closed
        // before the next one starts.
        if (Run(s.bytes, s.length, 0) != Flow::End) EndGlyph(font_);
    }
    m_.inComponent = false;
    m_.origin = {0, 0};
    return Flow::End;
}

Flow Interpreter::Escape(uint8_t op) {
    const uint32_t n = m_.depth;
    switch (op) {
        // Example: with the composite's side bearing at 50, asb 40 and adx 200, the origin is 50 +
        // 200 - 40 = 210. The accent's own hsbw of 40 then puts its side bearing point at 250,
        // which is 200 from 50.
        case 6:  // seac (Type 1): asb adx ady bchar achar
            // The accent's side bearing point (asb from its origin) lands at adx from the
            // composite's own side bearing point, where hsbw left the current point.
            if (font_.isType1 && n >= 5)
                return Seac(m_.current.x + Top(5, 1) - Top(5, 0), m_.current.y + Top(5, 2),
                            uint32_t(FixedFloor(Top(5, 3))), uint32_t(FixedFloor(Top(5, 4))));
            break;
        case 7:  // sbw (Type 1)
            if (font_.isType1) m_.current = {m_.origin.x + Top(4, 0), m_.origin.y + Top(4, 1)};
            break;
        // Works on the full values, fractions included: 7 and 2 give 3.5. A zero divisor gives 0,
        // and the early return keeps the result on the stack.
        case 12:  // div
            if (n >= 2) {
                const Fixed a = m_.stack[n - 2], b = m_.stack[n - 1];
                m_.depth -= 2;
                Push(b ? FixedDiv(a, b) : 0);
            }
            return Flow::Continue;
        case 16:  // callothersubr (Type 1): the values go to pop, the top first
            if (!font_.isType1) break;
            // Drops values left by an earlier call. Moving the stack over reverses it, so pop
            // hands back the lowest operand first: after 5 1 3 callothersubr, pop yields 5. Both
            // arrays have the same size, so the copy fits.
            m_.othersubrDepth = 0;
            while (m_.depth) m_.othersubr[m_.othersubrDepth++] = m_.stack[--m_.depth];
            return Flow::Continue;
        case 17:  // pop (Type 1)
            if (!font_.isType1) break;
            Push(m_.othersubrDepth ? m_.othersubr[--m_.othersubrDepth] : 0);
            return Flow::Continue;
        // The second curve takes back Arg(2), so the flex ends at the height where it began.
        case 34:  // hflex
            Curve(Arg(0), 0, Arg(1), Arg(2), Arg(3), 0);
            Curve(Arg(4), 0, Arg(5), -Arg(2), Arg(6), 0);
            break;
        case 35:  // flex
            Curve(Arg(0), Arg(1), Arg(2), Arg(3), Arg(4), Arg(5));
            Curve(Arg(6), Arg(7), Arg(8), Arg(9), Arg(10), Arg(11));
            break;
        // The last y delta cancels the three before it, which returns the end point to the
        // starting y.
        case 36:  // hflex1
            Curve(Arg(0), Arg(1), Arg(2), Arg(3), Arg(4), 0);
            Curve(Arg(5), 0, Arg(6), Arg(7), Arg(8), -(Arg(1) + Arg(3) + Arg(7)));
            break;
        // Example: if the first five pairs sum to (100, 5) and Arg(10) is 20, the last delta is
        // (20, -5) and the end lies at (120, 0) from the start. On a tie the x returns.
        case 37: {  // flex1: the last point returns to the start's x or y, whichever moved less
            Fixed dx = 0, dy = 0;
            for (uint32_t i = 0; i < 10; i += 2) dx += Arg(i), dy += Arg(i + 1);
            const bool horizontal = FixedAbs(dx) > FixedAbs(dy);
            Curve(Arg(0), Arg(1), Arg(2), Arg(3), Arg(4), Arg(5));
            Curve(Arg(6), Arg(7), Arg(8), Arg(9), horizontal ? Arg(10) : -dx,
                  horizontal ? -dy : Arg(10));
            break;
        }
        default:
            break;
    }
    m_.depth = 0;
    return Flow::Continue;
}

// Nested runs share the operand stack, stem count and step count; only the read position is local.
Flow Interpreter::Run(const uint8_t* code, uint32_t length, int nesting) {
    ByteReader bytes(code, length);
    for (uint64_t at = 0; at < length;) {
        const uint8_t b0 = bytes.U8(at);
        int32_t integer;
        if (const uint32_t used = ReadCompactInteger(bytes, at, &integer)) {
            if (m_.depth == kMaxCharstringOperands) return Flow::End;
            Push(FixedFromInt(integer));
            at += used;
            continue;
        }
        // The bytes 255 0 1 128 0 hold 0x00018000: 98304 in a Type 1 font, 1.5 in Type 2.
        if (b0 == 255) {
            const uint32_t v = bytes.U32(at + 1);
            if (bytes.Failed() || m_.depth == kMaxCharstringOperands) return Flow::End;
            // Type 1 writes a 32-bit integer, Type 2 a 16.16 number.
            Push(font_.isType1 ? FixedFromInt(int32_t(v)) : Fixed(int32_t(v)) * 65536);
            at += 5;
            continue;
        }
        if (bytes.Failed() || b0 == 28) return Flow::End;  // an operand cut off by the end
        // Counted across subroutines and seac components, since a few nested levels of repeated
        // calls could multiply the work far beyond the charstring's length.
        if (++m_.steps > kMaxCharstringSteps) return Flow::End;
        ++at;
        const uint32_t n = m_.depth;
        switch (b0) {
            case 1:
            case 3:
            case 18:
            case 23:  // hstem, vstem, hstemhm, vstemhm
                // The halving drops an odd width operand: five operands make two stems.
                m_.stems += n / 2;
                break;
            case 19:
            case 20:  // hintmask, cntrmask: operands are vertical stems, then the mask
                m_.stems += n / 2;
                // One bit per stem, rounded up to bytes: nine stems skip two. A wrong stem count
                // would make mask bytes run as operators.
                at += (uint64_t(m_.stems) + 7) / 8;
                break;
            case 21:
                MoveBy(Top(2, 0), Top(2, 1));
                break;
            case 22:
                MoveBy(Top(1, 0), 0);
                break;
            case 4:
                MoveBy(0, Top(1, 0));
                break;
            case 5:
                for (uint32_t i = 0; i + 2 <= n; i += 2) {
                    const Fixed d[2] = {Arg(i), Arg(i + 1)};
                    Lines(d, 1);
                }
                break;
            case 6:
                AlternatingLines(true);
                break;
            case 7:
                AlternatingLines(false);
                break;
            case 8:
                for (uint32_t i = 0; i + 6 <= n; i += 6)
                    Curve(Arg(i), Arg(i + 1), Arg(i + 2), Arg(i + 3), Arg(i + 4), Arg(i + 5));
                break;
            case 24: {  // rcurveline
                uint32_t i = 0;
                // Asking for eight operands holds back the final pair for the line: fourteen make
                // two curves and one line.
                for (; i + 8 <= n; i += 6)
                    Curve(Arg(i), Arg(i + 1), Arg(i + 2), Arg(i + 3), Arg(i + 4), Arg(i + 5));
                if (i + 2 <= n) {
                    const Fixed d[2] = {Arg(i), Arg(i + 1)};
                    Lines(d, 1);
                }
                break;
            }
            case 25: {  // rlinecurve
                uint32_t i = 0;
                // Asking for eight keeps the last six for the curve: ten operands make two lines
                // and one curve.
                for (; i + 8 <= n; i += 2) {
                    const Fixed d[2] = {Arg(i), Arg(i + 1)};
                    Lines(d, 1);
                }
                if (i + 6 <= n)
                    Curve(Arg(i), Arg(i + 1), Arg(i + 2), Arg(i + 3), Arg(i + 4), Arg(i + 5));
                break;
            }
            case 26: {  // vvcurveto
                // An odd count means that a leading dx1 comes first; it bends only the first curve
                // and is then zeroed.
                uint32_t i = n % 2;
                Fixed dx1 = i ? Arg(0) : 0;
                for (; i + 4 <= n; i += 4, dx1 = 0)
                    Curve(dx1, Arg(i), Arg(i + 1), Arg(i + 2), 0, Arg(i + 3));
                break;
            }
            case 27: {  // hhcurveto
                // As in vvcurveto, but the leading extra operand is the first curve's dy1.
                uint32_t i = n % 2;
                Fixed dy1 = i ? Arg(0) : 0;
                for (; i + 4 <= n; i += 4, dy1 = 0)
                    Curve(Arg(i), dy1, Arg(i + 1), Arg(i + 2), Arg(i + 3), 0);
                break;
            }
            case 30:
                AlternatingCurves(false);
                break;
            case 31:
                AlternatingCurves(true);
                break;
            case 10: {
                const uint32_t bias = font_.isType1 ? 0 : SubroutineBias(font_.subroutineCount);
                if (Call(font_.subroutines, font_.subroutineCount, bias, nesting) == Flow::End)
                    return Flow::End;
                // Skips the clearing below, so that operands a subroutine leaves reach the
                // operators after the call.
                continue;
            }
            case 29:
                if (font_.isType1) break;
                if (Call(font_.globalSubroutines, font_.globalSubroutineCount,
                         SubroutineBias(font_.globalSubroutineCount), nesting) == Flow::End)
                    return Flow::End;
                continue;
            case 11:
                // At the top level there is nothing to return to, so the operator is passed over
                // and the stack kept.
                if (nesting > 0) return Flow::Return;
                continue;
            case 14:
                if (!font_.isType1 && n >= 4)
                    return Seac(Top(4, 0), Top(4, 1), uint32_t(FixedFloor(Top(4, 2))),
                                uint32_t(FixedFloor(Top(4, 3))));
                EndGlyph(font_);
                return Flow::End;
            case 13:  // hsbw (Type 1)
                if (font_.isType1) m_.current = {m_.origin.x + Top(2, 0), m_.origin.y};
                break;
            case 12: {
                const uint8_t op = bytes.U8(at++);
                if (bytes.Failed()) return Flow::End;
                if (Escape(op) == Flow::End) return Flow::End;
                // Escape has already cleared the stack where needed; clearing it here would lose
                // the results of div and pop.
                continue;
            }
            // Operators without a case only lose their operands. That includes Type 1 closepath
            // (9): the figure is closed by the next move or by EndGlyph.
            default:
                break;
        }
        m_.depth = 0;
    }
    // A subroutine that runs out of bytes counts as returned. At the top level Continue says that
    // the glyph has not ended.
    return nesting > 0 ? Flow::Return : Flow::Continue;
}

}  // namespace

// The steps fall at the counts themselves: 1239 gives 107, 1240 gives 1131 and 33900 gives 32768.
uint32_t SubroutineBias(uint32_t count) {
    return count < 1240 ? 107 : count < 33900 ? 1131 : 32768;
}

// The closing line must come before the reset, which overwrites the current point. The operand
// stack and the step count are left alone.
void EndGlyph(PostScriptFont& font) {
    CharstringMachine& m = PostScriptFont::Machine();
    if (!m.noSubpath && font.outlineTarget) {
        font.outlineTarget->AddLine(m.current, m.start);
        font.outlineTarget->CloseFigure();
    }
    m.current = {0, 0};
    m.stems = 0;
    m.noSubpath = true;
}

bool RunCharstring(PostScriptFont& font, const uint8_t* code, uint32_t length) {
    Interpreter interpreter(font);
    if (interpreter.Run(code, length, 0) != Flow::End) return true;
    // endchar has already set noSubpath, so this closes only a subpath that a limit or cut-off
    // data left open.
    if (!PostScriptFont::Machine().noSubpath) EndGlyph(font);
    return false;
}

}  // namespace kx5
