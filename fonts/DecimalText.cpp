// DecimalText: digits are gathered into an integer and scaled by a power of ten in one step,
// so no locale, and no library conversion that may consult one, takes part.
#include "fonts/DecimalText.h"

#include <cstdint>

namespace kx5 {

namespace {

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// 10^n for 0 <= n <= 22, all exact in a double.
double PowerOfTen(int n) {
    double p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

}  // namespace

size_t ParseDecimal(const char* text, size_t length, double* value) {
    *value = 0;
    size_t at = 0;
    while (at < length && IsSpace(text[at])) ++at;
    bool negative = false;
    if (at < length && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    uint64_t mantissa = 0;
    int exponent = 0, digits = 0;
    bool any = false;
    for (; at < length && IsDigit(text[at]); ++at, any = true) {
        if (digits < 19) {
            mantissa = mantissa * 10 + uint64_t(text[at] - '0');
            if (mantissa) ++digits;
        } else {
            ++exponent;
        }
    }
    if (at < length && text[at] == '.') {
        for (++at; at < length && IsDigit(text[at]); ++at, any = true) {
            if (digits < 19) {
                mantissa = mantissa * 10 + uint64_t(text[at] - '0');
                if (mantissa) ++digits;
                --exponent;
            }
        }
    }
    if (!any) return 0;
    if (at < length && (text[at] == 'e' || text[at] == 'E')) {
        size_t e = at + 1;
        bool negativeExponent = false;
        if (e < length && (text[e] == '+' || text[e] == '-')) negativeExponent = text[e++] == '-';
        if (e < length && IsDigit(text[e])) {
            int written = 0;
            for (; e < length && IsDigit(text[e]); ++e)
                if (written < 10000) written = written * 10 + (text[e] - '0');
            exponent += negativeExponent ? -written : written;
            at = e;
        }
    }
    double v = double(mantissa);
    if (mantissa != 0) {
        // One rounding when both the mantissa and the power are exact; beyond that, steps of
        // exact powers (a last-place difference at most, for numbers no font writes).
        while (exponent > 22) {
            v *= 1e22;
            exponent -= 22;
            if (v > 1e300) break;
        }
        while (exponent < -22) {
            v /= 1e22;
            exponent += 22;
            if (v == 0) break;
        }
        if (exponent >= -22 && exponent <= 22)
            v = exponent < 0 ? v / PowerOfTen(-exponent) : v * PowerOfTen(exponent);
    }
    *value = negative ? -v : v;
    return at;
}

Fixed DecimalToFixed(double value) {
    const double scaled = value * 4294967296.0;
    if (!(scaled == scaled)) return 0;
    if (scaled >= 9223372036854775807.0) return INT64_MAX;
    if (scaled <= -9223372036854775808.0) return INT64_MIN;
    return Fixed(scaled);
}

}  // namespace kx5
