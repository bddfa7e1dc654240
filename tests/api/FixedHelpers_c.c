/* The header's Fixed conveniences compiled as C, for FixedHelpers_test.cpp to compare with
 * the same functions compiled as C++. */
#include "kx5gdip.h"

Fixed kx5c_FromInt(int32_t n) { return KXFixedFromInt(n); }
int32_t kx5c_ToInt(Fixed x) { return KXFixedToInt(x); }
int32_t kx5c_Round(Fixed x) { return KXFixedRound(x); }
int32_t kx5c_Ceil(Fixed x) { return KXFixedCeil(x); }
Fixed kx5c_FromRatio(int32_t num, int32_t den) { return KXFixedFromRatio(num, den); }
Fixed kx5c_FromFixed16(int32_t v) { return KXFixedFromFixed16(v); }
int32_t kx5c_ToFixed16(Fixed x) { return KXFixedToFixed16(x); }
Fixed kx5c_FromFIXED(FIXED f) { return KXFixedFromFIXED(f); }
Fixed kx5c_FromDouble(double d) { return KXFixedFromDouble(d); }
double kx5c_ToDouble(Fixed x) { return KXFixedToDouble(x); }
