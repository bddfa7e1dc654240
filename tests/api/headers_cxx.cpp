// Both public headers compile as C++ on their own.
#include "kx5gdip.h"

int kx5_headers_cxx_check() {
    FixedPoint p = {KX5_FIXED_ONE, 0};
    return static_cast<int>(p.x >> 32) + Ok + MatrixOrderAppend;
}
