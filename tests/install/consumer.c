/* Multiplies two matrices through the installed library. */
#include <kx5gdip.h>
#include <stdio.h>

int main(void) {
    GpMatrix* a;
    GpMatrix* b;
    Fixed e[6];
    if (KXGdipCreateMatrix2(KX5_FIXED_FROM_INT(2), 0, 0, KX5_FIXED_FROM_INT(3), 0, 0, &a) != Ok) return 1;
    if (KXGdipCreateMatrix2(KX5_FIXED_ONE, 0, 0, KX5_FIXED_ONE, KX5_FIXED_FROM_INT(10),
                            KX5_FIXED_FROM_INT(20), &b) != Ok) return 1;
    if (KXGdipMultiplyMatrix(a, b, MatrixOrderAppend) != Ok) return 1;
    if (KXGdipGetMatrixElements(a, e) != Ok) return 1;
    KXGdipDeleteMatrix(a);
    KXGdipDeleteMatrix(b);
    if (e[0] != KX5_FIXED_FROM_INT(2) || e[3] != KX5_FIXED_FROM_INT(3) ||
        e[4] != KX5_FIXED_FROM_INT(10) || e[5] != KX5_FIXED_FROM_INT(20)) {
        fprintf(stderr, "unexpected product\n");
        return 1;
    }
    printf("matrix product ok\n");
    return 0;
}
