// DecimalText: decimal numbers written as text in font data (CFF real operands, the Type 1
// FontMatrix), converted the same way whatever locale the application has set.
#pragma once

#include <cstddef>

#include "foundation/Fixed.h"

namespace kx5 {

// Reads a number from text[0, length) as scanf's %lf would: leading white space, an optional
// sign, digits with an optional '.', an optional exponent. Returns the bytes used (0 when no
// number starts there) and the value, correctly rounded when it has at most 15 significant
// digits and a small exponent, as decimal text in fonts has.
size_t ParseDecimal(const char* text, size_t length, double* value);

// value * 2^32 truncated toward zero, saturated to the Fixed range (NaN gives 0).
Fixed DecimalToFixed(double value);

}  // namespace kx5
