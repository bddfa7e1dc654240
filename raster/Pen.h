// Pen: what a stroke is drawn with: width, brush, dash pattern, compound stripes, caps, join.
//
// The brush is owned by the pen unless it is one of the two default brushes, which pens made
// from opaque black or white share; those are recognised by identity and never destroyed. The
// dash and compound arrays are owned. Every operation that can fail leaves the pen unchanged.
#pragma once

#include "foundation/Fixed.h"

namespace kx5 {

class Brush;

class Pen {
  public:
    // A new pen, or null when it or its brush cannot be allocated. From a colour the brush is
    // the default black or white brush for those two colours and a private solid brush
    // otherwise; from a brush it is a private clone.
    static Pen* CreateWithColour(ARGB colour, Fixed penWidth);
    static Pen* CreateWithBrush(const Brush& source, Fixed penWidth);
    ~Pen();

    Pen(const Pen&) = delete;
    Pen& operator=(const Pen&) = delete;

    // OutOfMemory, pen unchanged, when the new brush cannot be had.
    GpStatus SetColour(ARGB colour);
    GpStatus SetBrush(const Brush& source);
    // Builds the pattern of a named style 0 ... 4 (Dash and Dot add dashOffset to their first
    // entry now); any other style changes nothing.
    GpStatus SetDashStyle(int32_t style);
    // InvalidParameter for a null array or an odd count; the entries are copied unchecked.
    GpStatus SetDashArray(const Fixed* entries, int32_t count);
    GpStatus SetCompoundArray(const Fixed* entries, int32_t count);

    Fixed width = 0;
    Brush* brush = nullptr;
    int32_t dashStyle = DashStyleSolid;
    Fixed dashOffset = 0;
    Fixed* dashArray = nullptr;      // entries in multiples of width, dash and gap alternately
    int32_t dashCount = 0;           // 0: a solid line
    Fixed* compoundArray = nullptr;  // stripe edges as fractions of width, in pairs
    int32_t compoundCount = 0;       // 0: one stripe
    int32_t startCap = LineCapFlat;
    int32_t endCap = LineCapFlat;
    int32_t dashCap = DashCapFlat;
    int32_t lineJoin = LineJoinMiter;
    Fixed miterLimit = FixedFromInt(10);
    int32_t brushType = BrushTypeSolidColor;

    // An empty pen without a brush; pens are made by the two creators.
    Pen() = default;

  private:
    void AdoptBrush(Brush* replacement, GpBrushType replacementType);
};

// The brush a colour gives a pen: the default brush for opaque black and white, otherwise a
// new solid brush; null when that cannot be allocated.
Brush* BrushForColour(ARGB colour);
// Destroys a brush unless it is a default brush.
void ReleaseBrush(Brush* brush);

}  // namespace kx5
