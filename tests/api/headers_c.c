/* Both public headers compile as plain C11. */
#include "kx5gdip.h"

int kx5_headers_c_check(void) {
    FixedPoint p = {KX5_FIXED_ONE, 0};
    DIBSECTION ds;
    (void)ds;
    return (int)(p.x >> 32) + Ok + MatrixOrderAppend;
}
