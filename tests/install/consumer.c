/* Multiplies two matrices through the installed library; with an argument, also finds that
 * file (an ASCII device path such as \marker) in the device root the library chose itself. */
#include <kx5gdip.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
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
    printf("matrix product ok (kx5gdip %d.%d.%d)\n", KX5GDIP_VERSION_MAJOR,
           KX5GDIP_VERSION_MINOR, KX5GDIP_VERSION_PATCH);
    if (argc > 1) {
        WCHAR path[MAX_PATH] = {0};
        WIN32_FIND_DATAW found;
        for (int i = 0; argv[1][i] && i < MAX_PATH - 1; ++i) path[i] = (WCHAR)argv[1][i];
        HANDLE find = KXFindFirstFileW(path, &found);
        if (find == INVALID_HANDLE_VALUE) {
            fprintf(stderr, "%s is not in the device root\n", argv[1]);
            return 1;
        }
        KXFindClose(find);
        printf("%s found in the device root\n", argv[1]);
    }
    return 0;
}
