/* kx5platform.h - the device services kx5gdip draws through.
 *
 * The library runs on a small model of a handheld's core services: device contexts, DIB
 * sections, block transfer, direct drawing, mapped files, file enumeration, the registry and
 * debug output. The functions carry the device's own names with the prefix KX and take the same
 * arguments, so code written against the device ports by adding the prefix.
 *
 * Plain C11; usable from C++.
 */
#ifndef KX5PLATFORM_H
#define KX5PLATFORM_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#if defined(KX5_BUILDING_LIBRARY)
/* Marks the functions as exported while the library itself is being built, so they stay visible
   even under a hidden default visibility. Code that merely includes the header gets plain
   declarations. */
#define KX5_API __attribute__((visibility("default")))
#else
#define KX5_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Basic types, with their Windows layout ------------------------------------------ */

typedef int32_t BOOL;
typedef int32_t INT;
typedef uint32_t UINT;
typedef uint32_t DWORD;
typedef uint16_t WORD;
typedef uint8_t BYTE;
/* Fixed at 32 bits because long is 64 bits wide on many hosts, which would change the layout of
   each structure below that contains a LONG. */
typedef int32_t LONG;
typedef uint16_t UINT16;
typedef uint16_t LANGID;
/* A 16-bit unit whatever the size of the host's wchar_t, so string literals passed to the W
   functions need the u prefix, not L. */
typedef char16_t WCHAR;
typedef DWORD COLORREF;
typedef DWORD REGSAM;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

/* The handle structures are only named here, never defined, so callers can't look inside, and the
   compiler rejects an HWND passed where an HDC is expected. */
typedef struct KXDC_* HDC;
typedef struct KXWND_* HWND;
/* As with STRICT Windows headers: any object handle converts to HGDIOBJ without a cast. */
typedef void* HGDIOBJ;
typedef struct KXBITMAP_* HBITMAP;
typedef struct KXPEN_* HPEN;
typedef struct KXBRUSH_* HBRUSH;
typedef void* HANDLE;
typedef struct KXKEY_* HKEY;

/* A reserved value rather than an address: it is compared, never dereferenced. Going through
   uintptr_t zero-extends it on a 64-bit host. */
#define HKEY_LOCAL_MACHINE ((HKEY)(uintptr_t)0x80000002u)
/* All bits set, so it is not null, and a plain null test does not catch it. */
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)

/* right and bottom lie just outside the rectangle, so the width is right - left: left 2 and right
   5 cover columns 2, 3 and 4. */
typedef struct tagRECT {
    LONG left, top, right, bottom;
} RECT;

typedef struct tagPOINT {
    LONG x, y;
} POINT;

typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    /* The sign gives the row order: positive means the bottom row comes first in memory, negative
       means the top row does. Take the absolute value before using it as a size. */
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER;

/* Blue comes first in memory, while a COLORREF keeps red in its lowest byte, so copying one over
   the other swaps red and blue. */
typedef struct tagRGBQUAD {
    BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved;
} RGBQUAD;

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    /* Declared with one entry but used as a variable tail. With BI_BITFIELDS three DWORD masks
       start here, needing 40 + 12 = 52 bytes, more than the 44 of sizeof(BITMAPINFO), so the
       caller must supply a larger buffer. */
    RGBQUAD bmiColors[1];
} BITMAPINFO;

typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    /* A pointer, so the structure's size depends on the host: 24 bytes with 32-bit pointers, 32
       with 64-bit ones. Pass sizeof rather than a number. */
    void* bmBits;
} BITMAP;

/* Starts with a whole BITMAP, so a reader that knows only BITMAP can use the front of this
   structure. */
typedef struct tagDIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
} DIBSECTION;

/* A 16.16 number equal to value + fract / 65536. The fraction always adds upwards, so -0.5 is
   value -1 with fract 32768. */
typedef struct _FIXED {
    WORD fract;
    short value;
} FIXED;

typedef struct tagPOINTFX {
    FIXED x, y;
} POINTFX;

typedef struct tagMAT2 {
    FIXED eM11, eM12, eM21, eM22;
} MAT2;

typedef struct _GLYPHMETRICS {
    UINT gmBlackBoxX;
    UINT gmBlackBoxY;
    POINT gmptGlyphOrigin;
    short gmCellIncX;
    short gmCellIncY;
} GLYPHMETRICS;

typedef struct tagTTPOLYGONHEADER {
    /* Counts the bytes of this header plus the curve records after it, so the next contour starts
       cb bytes from the start of this one. */
    DWORD cb;
    DWORD dwType;
    POINTFX pfxStart;
} TTPOLYGONHEADER;

typedef struct tagTTPOLYCURVE {
    WORD wType;
    WORD cpfx;
    /* Really holds cpfx points. A record takes 4 + 8 * cpfx bytes, 28 for three points, so step by
       that and not by sizeof, which covers one point. */
    POINTFX apfx[1];
} TTPOLYCURVE;

/* Needs only 4-byte alignment. Join the halves by shifting instead of casting the address to a
   64-bit integer pointer. */
typedef struct _FILETIME {
    DWORD dwLowDateTime, dwHighDateTime;
} FILETIME;

typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    void* lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES;

#define MAX_PATH 260

typedef struct _WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwOID;
    WCHAR cFileName[MAX_PATH];
} WIN32_FIND_DATAW;

/* ---- Constants ------------------------------------------------------------------------ */

#define BI_RGB 0
/* Needed for 5-6-5 pixels, since 16-bit BI_RGB means 5-5-5; the masks are then 0xF800, 0x07E0 and
   0x001F. */
#define BI_BITFIELDS 3
#define DIB_RGB_COLORS 0
#define SRCCOPY 0x00CC0020u

#define HORZRES 8
#define VERTRES 10
#define TECHNOLOGY 2
#define BITSPIXEL 12
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define DT_PLOTTER 0
#define DT_RASDISPLAY 1

#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_BITMAP 7
#define OBJ_MEMDC 10

#define PS_SOLID 0

/* Each argument is cut to its low byte, so 256 becomes 0 instead of saturating. RGB(255, 128, 0)
   gives 0x000080FF. */
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)(c))
#define GetGValue(c) ((BYTE)(((WORD)(c)) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))
/* Has its top byte set, which RGB never does, so it can't be mistaken for white, 0x00FFFFFF. */
#define CLR_INVALID 0xFFFFFFFFu

#define GENERIC_READ 0x80000000u
#define FILE_SHARE_READ 0x00000001u
#define OPEN_EXISTING 3
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define PAGE_READONLY 0x02
#define FILE_MAP_READ 0x0004
/* Also a possible low half of the size of a very large file, so this value alone does not prove
   failure when the high half is requested. */
#define INVALID_FILE_SIZE 0xFFFFFFFFu

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_READ 0x20019
/* Shares no query bit with KEY_READ: 0x20006 contains KEY_SET_VALUE (0x0002) but not
   KEY_QUERY_VALUE (0x0001). A key that is both written and read back needs both masks. */
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F
#define REG_OPTION_NON_VOLATILE 0
#define REG_CREATED_NEW_KEY 1
#define REG_OPENED_EXISTING_KEY 2
#define REG_NONE 0
#define REG_SZ 1
#define REG_BINARY 3
#define REG_DWORD 4

/* Zero means success, the reverse of the BOOL functions, so a registry result must be compared
   with this and not tested as true. */
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L

#define GGO_METRICS 0
#define GGO_NATIVE 2
#define TT_POLYGON_TYPE 24
#define TT_PRIM_LINE 1
/* Between two neighbouring control points the curve passes through their midpoint, which is not
   stored. Only the last point of the record lies on the curve. */
#define TT_PRIM_QSPLINE 2
#define GDI_ERROR 0xFFFFFFFFu
#define LF_FACESIZE 32

/* ---- Device contexts ------------------------------------------------------------------ */

KX5_API HDC KXGetDC(HWND hwnd);
KX5_API INT KXReleaseDC(HWND hwnd, HDC hdc);
KX5_API BOOL KXGetClientRect(HWND hwnd, RECT* rect);
KX5_API INT KXGetDeviceCaps(HDC hdc, INT index);
KX5_API HGDIOBJ KXGetCurrentObject(HDC hdc, UINT type);
KX5_API INT KXGetObjectW(HGDIOBJ object, INT size, void* buffer);

/* ---- DIB sections and block transfer -------------------------------------------------- */

KX5_API HBITMAP KXCreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits,
                                   HANDLE section, DWORD offset);
KX5_API BOOL KXDeleteObject(HGDIOBJ object);
KX5_API HDC KXCreateCompatibleDC(HDC hdc);
/* Hands back the object that was selected before; keep it and select it again before deleting the
   new one or the context. */
KX5_API HGDIOBJ KXSelectObject(HDC hdc, HGDIOBJ object);
KX5_API BOOL KXBitBlt(HDC dst, INT x, INT y, INT width, INT height, HDC src, INT srcX, INT srcY,
                      DWORD rop);
KX5_API BOOL KXDeleteDC(HDC hdc);

/* ---- Direct drawing ------------------------------------------------------------------- */

KX5_API HPEN KXCreatePen(INT style, INT width, COLORREF color);
KX5_API HBRUSH KXCreateSolidBrush(COLORREF color);
KX5_API INT KXFillRect(HDC hdc, const RECT* rect, HBRUSH brush);
KX5_API BOOL KXPolyline(HDC hdc, const POINT* points, INT count);
KX5_API COLORREF KXSetPixel(HDC hdc, INT x, INT y, COLORREF color);
KX5_API COLORREF KXGetPixel(HDC hdc, INT x, INT y);

/* ---- Mapped files and file enumeration ------------------------------------------------ */

KX5_API HANDLE KXCreateFileForMappingW(LPCWSTR name, DWORD access, DWORD share,
                                       SECURITY_ATTRIBUTES* security, DWORD creation,
                                       DWORD flags, HANDLE templateFile);
KX5_API DWORD KXGetFileSize(HANDLE file, DWORD* sizeHigh);
KX5_API HANDLE KXCreateFileMappingW(HANDLE file, SECURITY_ATTRIBUTES* security, DWORD protect,
                                    DWORD maxSizeHigh, DWORD maxSizeLow, LPCWSTR name);
KX5_API void* KXMapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow,
                              size_t bytes);
KX5_API BOOL KXUnmapViewOfFile(const void* view);
KX5_API BOOL KXCloseHandle(HANDLE handle);
KX5_API HANDLE KXFindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data);
KX5_API BOOL KXFindNextFileW(HANDLE find, WIN32_FIND_DATAW* data);
/* Ends an enumeration begun by KXFindFirstFileW; a find handle is closed here and not with
   KXCloseHandle. */
KX5_API BOOL KXFindClose(HANDLE find);

/* ---- Registry ------------------------------------------------------------------------- */

KX5_API LONG KXRegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access,
                             HKEY* result);
KX5_API LONG KXRegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass,
                               DWORD options, REGSAM access, SECURITY_ATTRIBUTES* security,
                               HKEY* result, DWORD* disposition);
KX5_API LONG KXRegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type,
                              const BYTE* data, DWORD size);
KX5_API LONG KXRegQueryInfoKeyW(HKEY key, LPWSTR keyClass, DWORD* classLength, DWORD* reserved,
                                DWORD* subKeys, DWORD* maxSubKeyLength, DWORD* maxClassLength,
                                DWORD* values, DWORD* maxValueNameLength,
                                DWORD* maxValueLength, DWORD* securityDescriptor,
                                FILETIME* lastWriteTime);
/* valueNameLength and dataSize are both input and output, so reset them to the full buffer sizes
   before each call. The name is counted in characters, the data in bytes. */
KX5_API LONG KXRegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, DWORD* valueNameLength,
                             DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataSize);
KX5_API LONG KXRegQueryValueExW(HKEY key, LPCWSTR valueName, DWORD* reserved, DWORD* type,
                                BYTE* data, DWORD* dataSize);
KX5_API LONG KXRegDeleteValueW(HKEY key, LPCWSTR valueName);
KX5_API LONG KXRegCloseKey(HKEY key);

/* ---- Debug output --------------------------------------------------------------------- */

KX5_API void KXOutputDebugStringW(LPCWSTR text);

/* ---- Host set-up (no device counterpart) ---------------------------------------------- */

/* The host folder that stands for the device's root "\". Overrides KX5_ROOT. */
KX5_API void KXSetDeviceRoot(const char* hostDir);
/* (Re)configures the simulated screen: 16, 24 or 32 bits per pixel. */
KX5_API BOOL KXCreateDisplay(INT width, INT height, INT bitsPerPixel, INT dpi);
KX5_API HWND KXCreateWindow(INT x, INT y, INT width, INT height);
KX5_API BOOL KXDestroyWindow(HWND hwnd);
/* A non-raster device with a page of the given size; release it with KXDeleteDC. */
KX5_API HDC KXCreatePlotterDC(INT width, INT height);
/* Writes what a device context shows to a 24-bit BMP file. */
KX5_API BOOL KXSaveDCImage(HDC hdc, const char* path);
KX5_API void KXSetDebugOutputHook(void (*hook)(const WCHAR* text, void* context), void* context);

#ifdef __cplusplus
}
#endif

#endif /* KX5PLATFORM_H */
