// Strokes: one-pixel polylines, 10-pixel polylines with miter and with round joins, and
// dashed ellipses. Cairo strokes the same figures without anti-aliasing with the same widths,
// joins, flat caps and dashes (the library's dash entries are multiples of the pen width).
#include "Shapes.h"

namespace kx5bench {

namespace {

// One description for both sides: MakePen and SetCairoPen each translate it, so a new field has to
// be handled in both.
struct PenStyle {
    int width;
    GpLineJoin join;
    bool dashed;  // DashStyleDash: 3 on, 1 off
};

// The caller gets a pen that stays alive for the whole run, because the drawing lambdas and their
// copies share the raw pointer.
GpPen* MakePen(const PenStyle& style) {
    GpPen* pen = nullptr;
    KXGdipCreatePen1(kInk, Whole(style.width), UnitPixel, &pen);
    KXGdipSetPenLineJoin(pen, style.join);
    if (style.dashed) KXGdipSetPenDashStyle(pen, DashStyleDash);
    return pen;
}

void SetCairoPen(cairo_t* cr, const PenStyle& style) {
    cairo_set_line_width(cr, style.width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    // Any join other than round becomes a miter here.
    cairo_set_line_join(cr, style.join == LineJoinRound ? CAIRO_LINE_JOIN_ROUND
                                                       : CAIRO_LINE_JOIN_MITER);
    // A corner whose miter would be longer than 10 line widths is bevelled instead.
    cairo_set_miter_limit(cr, 10);
    // Cairo measures dashes in user units, so the multiples are scaled by the width: a 4-pixel pen
    // gets 12 on and 4 off.
    const double dashes[2] = {3.0 * style.width, 1.0 * style.width};
    // A count of 0 turns dashing off, so a solid style also clears dashes set earlier on the
    // context.
    cairo_set_dash(cr, dashes, style.dashed ? 2 : 0, 0);
}

DrawCase Polylines(const std::string& name, const PenStyle& style, Figures lines) {
    DrawCase c;
    c.name = name;
    // Makes the harness move Cairo's drawing down by half a pixel, in the timing as well as in the
    // pixel comparison.
    c.shift = true;
    GpPen* pen = MakePen(style);
    // The figures are captured by value because the lambda outlives this call.
    c.kx5 = [pen, lines](GpGraphics* g) {
        for (const std::vector<FixedPoint>& l : lines) {
            KXGdipDrawLines(g, pen, l.data(), INT(l.size()));
        }
    };
    c.cairo = [style, lines](cairo_t* cr) {
        SetCairoPen(cr, style);
        for (const std::vector<FixedPoint>& l : lines) {
            AddFigure(cr, l, false);
            // Stroking also clears the path, so each polyline is a stroke of its own, as in the
            // library's loop.
            cairo_stroke(cr);
        }
    };
    return c;
}

DrawCase DashedEllipses(const std::string& name, const PenStyle& style,
                        std::vector<FixedRect> ellipses) {
    DrawCase c;
    c.name = name;
    c.shift = true;
    GpPen* pen = MakePen(style);
    c.kx5 = [pen, ellipses](GpGraphics* g) {
        for (const FixedRect& e : ellipses) KXGdipDrawEllipse(g, pen, e.x, e.y, e.width, e.height);
    };
    c.cairo = [style, ellipses](cairo_t* cr) {
        SetCairoPen(cr, style);
        for (const FixedRect& e : ellipses) {
            AddEllipse(cr, ToDouble(e.x), ToDouble(e.y), ToDouble(e.width), ToDouble(e.height));
            // One stroke for each ellipse restarts the dash pattern at its right-hand point, where
            // AddEllipse begins.
            cairo_stroke(cr);
        }
    };
    return c;
}

std::vector<DrawCase> Make() {
    std::vector<DrawCase> cases;
    // 100 polylines of 100 points make 9900 segments. The wide cases have 20 points each, so 1900
    // segments.
    cases.push_back(Polylines("stroke/hairline", {1, LineJoinMiter, false},
                              RandomPolylines(100, 100, 11)));
    cases.push_back(Polylines("stroke/wide-miter", {10, LineJoinMiter, false},
                              RandomPolylines(20, 100, 12)));
    // The seed differs from the miter case, so the two draw different lines: compare the libraries
    // within a case, not one join with the other.
    cases.push_back(Polylines("stroke/wide-round", {10, LineJoinRound, false},
                              RandomPolylines(20, 100, 13)));
    cases.push_back(DashedEllipses("stroke/dashed-ellipse", {4, LineJoinMiter, true},
                                   RandomEllipses(100, 40, 600, 21)));
    return cases;
}

const AddCases added(Make);

}  // namespace

}  // namespace kx5bench
