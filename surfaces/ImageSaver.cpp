// ImageSaver: the host file of a device path written through stdio, replaced whole.
#include "surfaces/ImageSaver.h"

#include <cstdio>
#include <cstring>

#include "foundation/PngWriter.h"
#include "foundation/platform/DeviceRoot.h"
#include "foundation/platform/ReplaceFile.h"
#include "foundation/platform/WideString.h"
#include "surfaces/Bitmap.h"
#include "surfaces/BmpLoader.h"
#include "surfaces/PngCodec.h"

namespace kx5 {

namespace {

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoBytes = sizeof(BITMAPINFOHEADER);

// The low byte goes first whatever the host's byte order. Put16 drops all above bit 15, so Put32
// can pass v whole: 0x12345678 is stored as 78 56 34 12.
void Put16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v), p[1] = uint8_t(v >> 8); }
void Put32(uint8_t* p, uint32_t v) { Put16(p, v), Put16(p + 2, v >> 16); }

// The file header, a 40-byte copy of the bitmap's header, its table (or masks), then the
// pixel memory in the header's row order: what the BMP loader reads back to the same bitmap.
bool WriteBmp(const Bitmap& b, FILE* file) {
    // A copy, so that the size fields set below leave the bitmap's own header as it was.
    BITMAPINFOHEADER info = *b.header;
    const uint32_t entries = ColourTableEntries(info);
    const uint64_t pixelBytes = uint64_t(b.stride) * uint64_t(b.height);
    const uint64_t offBits = kFileHeaderBytes + kInfoBytes + uint64_t(entries) * 4;
    // The sums are made in 64 bits because the file stores them in 32-bit fields, where a larger
    // total would wrap. With 256 table entries the pixels start at 14 + 40 + 1024 = 1078. Refusing
    // here comes before the first byte is written.
    if (offBits + pixelBytes > UINT32_MAX) return false;
    info.biSize = kInfoBytes;
    info.biSizeImage = uint32_t(pixelBytes);
    uint8_t head[kFileHeaderBytes] = {'B', 'M'};
    Put32(head + 2, uint32_t(offBits + pixelBytes));
    Put32(head + 10, uint32_t(offBits));
    // The chain writes in file order and stops at the first failure. An empty table has to be
    // skipped: fwrite returns 0 for items of size 0, which would count as a failed write.
    return fwrite(head, sizeof head, 1, file) == 1 && fwrite(&info, kInfoBytes, 1, file) == 1 &&
           (entries == 0 || fwrite(b.ColourTable(), size_t(entries) * 4, 1, file) == 1) &&
           fwrite(b.bits, size_t(pixelBytes), 1, file) == 1;
}

}  // namespace

GpStatus SaveBitmapFile(Bitmap* bitmap, const WCHAR* name) {
    if (!bitmap || !name || !bitmap->bits || !bitmap->header) return InvalidParameter;
    const bool bmp = NamesBmp(name), png = !bmp && EndsInPng(name);
    if (!bmp && !png) return InvalidParameter;
    if (png && !kHavePng) return NotImplemented;
    // For indexed bitmaps the picture keeps a pointer to this array, so it must live until
    // WritePng returns.
    uint32_t palette[256];
    PngPicture picture;
    // Done before the path is resolved, so a bitmap that has no PNG form fails without a file
    // being started.
    if (png && !PngPictureOf(bitmap, palette, &picture)) return InvalidParameter;

    char host[platform::kMaxHostPath];
    if (!platform::ResolveDevicePathToWrite(name, platform::WideLength(name), host)) {
        return Win32Error;
    }
    platform::FileReplacement replacement;
    if (!replacement.Begin(host)) return Win32Error;
    FILE* file = replacement.File();
    GpStatus status = Ok;
    if (bmp) {
        if (!WriteBmp(*bitmap, file)) status = Win32Error;
    } else {
        const PngWritten written = WritePng(file, picture);
        if (written != PngWritten::Ok) {
            status = written == PngWritten::OutOfMemory ? OutOfMemory : Win32Error;
        }
    }
    // Commit runs only after a complete write; any earlier error skips it and keeps its own
    // status.
    if (status == Ok && !replacement.Commit()) status = Win32Error;
    return status;
}

}  // namespace kx5
