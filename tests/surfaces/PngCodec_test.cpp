// PNG files through the image exports: what libpng reads is what the image holds, saves read
// back to the same pixels, and damaged files give Win32Error without pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "api/Handles.h"
#include "foundation/Memory.h"
#include "foundation/platform/PlatformTesting.h"
#include "kx5gdip.h"
#include "surfaces/Bitmap.h"
#include "tests/support/PngSuite.h"
#include "tests/surfaces/BmpTestSupport.h"

namespace kx5::test {
namespace {

using kx5::testing::ScopedDeviceRoot;
using kx5::testing::TempDir;

// Each char becomes one UTF-16 unit behind a leading backslash, so names must be plain ASCII.
// Slashes stay as given: "Pictures/OUT.PNG" becomes "\Pictures/OUT.PNG".
std::u16string Device(const std::string& name) {
    std::u16string out = u"\\";
    for (char c : name) out += char16_t(c);
    return out;
}

// An image loaded from the root's file; the status of the load in status.
struct Loaded {
    GpBitmap* handle = nullptr;
    GpStatus status = GenericError;
    // Both exports fill the same handle field; asImage picks the general image loader, whose
    // GpImage** is the address of that field under a cast.
    explicit Loaded(const std::string& name, bool asImage = false) {
        const std::u16string path = Device(name);
        if (asImage) {
            status = KXGdipLoadImageFromFile(path.c_str(), reinterpret_cast<GpImage**>(&handle));
        } else {
            status = KXGdipCreateBitmapFromFile(path.c_str(), &handle);
        }
    }
    // The handle is disposed whatever the status says, because a load that fails with Win32Error
    // can still hand out an image object.
    ~Loaded() { KXGdipDisposeImage(image()); }
    // A copy would dispose the same handle a second time.
    Loaded(const Loaded&) = delete;
    Loaded& operator=(const Loaded&) = delete;
    GpImage* image() const { return reinterpret_cast<GpImage*>(handle); }
    Bitmap* bitmap() const { return static_cast<Bitmap*>(ToObject(handle)); }
};

// The status of GetPixel is dropped. If the call writes nothing, the odd start value comes back
// and shows up in the comparison instead of an uninitialised colour.
ARGB Pixel(Bitmap* b, int x, int y) {
    ARGB c = 0x12345678;
    b->GetPixel(x, y, &c);
    return c;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

#ifdef KX5_HAVE_PNG

// Gives each test its own temporary folder as the device root: files written through tmp_ are the
// ones the exports find under a leading backslash.
class PngFiles : public ::testing::Test {
  protected:
    PngFiles() : root_(tmp_.path()) {}
    TempDir tmp_;
    // Must stay declared after tmp_: it is built from the folder's path, and members are destroyed
    // in reverse order, so the root goes before the folder does.
    ScopedDeviceRoot root_;
};

TEST_F(PngFiles, EveryColourTypeAndDepthHoldsWhatLibpngReads) {
    const std::vector<PngSpec> cases = PngSuiteCases();
    // Without a floor on the number of specs, a suite that came back empty would let the loop
    // below pass without testing anything.
    ASSERT_GE(cases.size(), 40u);
    for (const PngSpec& spec : cases) {
        SCOPED_TRACE(spec.name);
        const std::string file = MakePng(spec);
        ASSERT_FALSE(file.empty());
        int w = 0, h = 0;
        std::vector<uint32_t> want;
        ASSERT_TRUE(LibpngPixels(file, &w, &h, &want));
        tmp_.Write(spec.name + ".png", file);
        // Interlaced specs load through the image export and the rest through the bitmap export,
        // so one pass over the suite exercises both entry points.
        Loaded image(spec.name + ".png", spec.interlaced);
        ASSERT_EQ(image.status, Ok);
        Bitmap* b = image.bitmap();
        ASSERT_EQ(b->width, spec.width);
        ASSERT_EQ(b->height, spec.height);
        // The loaded format is 32-bit ARGB whatever colour type and depth the file has, grey and
        // palette files included.
        EXPECT_EQ(b->pixelFormat, kPixelFormat32bppARGB);
        EXPECT_EQ(memcmp(&b->rawFormat, &kImageFormatPNG, sizeof b->rawFormat), 0);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // The reference is one flat array, top row first, so pixel (x, y) sits at y * w +
                // x. The size checks above must hold before this index is valid.
                ASSERT_EQ(Pixel(b, x, y), want[size_t(y) * w + x]) << x << "," << y;
            }
        }
    }
}

// Values worked out by hand: small samples scaled up, 16-bit ones to the nearest 8-bit value
// (v / 257), tRNS keys and palette alphas.
TEST_F(PngFiles, SamplesBecomeTheseColours) {
    struct Case {
        const char* name;
        PngSpec spec;
        std::vector<ARGB> want;
    };
    // Derives the width from the number of samples, so a case lists just its pixels: six samples
    // of colour type 2 at three channels make two pixels. The samples are moved into s first,
    // because the width is read from there.
    auto spec = [](int type, int depth, std::vector<uint16_t> samples) {
        PngSpec s;
        s.colourType = type, s.bitDepth = depth, s.samples = std::move(samples);
        s.width = int(s.samples.size()) / Channels(type);
        return s;
    };
    // Small depths scale by 255 / (2^depth - 1): 2-bit 1 gives 85 (0x55), 4-bit 14 gives 238
    // (0xEE). At 16 bits, 0xFF00 / 257 is just over 254 and gives 0xFE, while 0x0080 / 257 is just
    // under a half and gives 0.
    std::vector<Case> cases = {
        {"grey 1", spec(0, 1, {0, 1}), {0xFF000000, 0xFFFFFFFF}},
        {"grey 2", spec(0, 2, {0, 1, 2, 3}), {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF}},
        {"grey 4", spec(0, 4, {1, 14}), {0xFF111111, 0xFFEEEEEE}},
        {"grey 16", spec(0, 16, {0x1234, 0xFF00, 0x8080}), {0xFF121212, 0xFFFEFEFE, 0xFF808080}},
        {"rgb 16", spec(2, 16, {0xFFFF, 0x0080, 0x7F80}), {0xFFFF007F}},
        {"grey alpha 8", spec(4, 8, {200, 77}), {0x4DC8C8C8}},
        {"rgba 8", spec(6, 8, {1, 2, 3, 0}), {0x00010203}},
        {"rgba 16", spec(6, 16, {0x0100, 0x0200, 0x0300, 0x8000}), {0x80010203}},
    };
    // A pixel that equals the key loses its alpha but keeps its colour, so grey 7 is expected as
    // 0x00070707 and not as plain zero.
    PngSpec keyed = spec(0, 8, {7, 8, 7});
    keyed.key = true, keyed.keyGrey = 7;
    cases.push_back({"grey key", keyed, {0x00070707, 0xFF080808, 0x00070707}});
    // The key has to match in all three channels: the second pixel differs from it by one in blue
    // alone and stays opaque.
    PngSpec rgbKey = spec(2, 8, {1, 2, 3, 1, 2, 4});
    rgbKey.key = true, rgbKey.keyRed = 1, rgbKey.keyGreen = 2, rgbKey.keyBlue = 3;
    cases.push_back({"rgb key", rgbKey, {0x00010203, 0xFF010204}});
    // The entries are written as ARGB, so 0x80405060 is half transparent. Three entries serve
    // 2-bit indices, and index 3 is not used.
    PngSpec palette = spec(3, 2, {0, 1, 2, 1});
    palette.palette = {0xFF102030, 0x80405060, 0x00708090};
    cases.push_back({"palette trns", palette, {0xFF102030, 0x80405060, 0x00708090, 0x80405060}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tmp_.Write("case.png", MakePng(c.spec));
        Loaded image("case.png");
        ASSERT_EQ(image.status, Ok);
        // Checked before the loop, so that the wanted list and the image agree in length and no
        // pixel outside the row is asked for.
        ASSERT_EQ(image.bitmap()->width, int(c.want.size()));
        for (size_t x = 0; x < c.want.size(); ++x) {
            EXPECT_EQ(Pixel(image.bitmap(), int(x), 0), c.want[x]) << x;
        }
    }
}

TEST_F(PngFiles, NamesEndingInPngInAnyCaseAreReadAsPng) {
    const std::string file = MakePng(PngSuiteCases()[0]);
    // A single row of three bytes, one 24-bit pixel, is enough here: the checks look at status and
    // format, not at colours.
    BmpSpec small;
    small.rows = {"\x01\x02\x03"};
    const std::string bmp = MakeBmp(small);
    tmp_.Write("upper.PNG", file);
    tmp_.Write("mixed.pNg", file);
    tmp_.Write("twice.png.png", file);
    tmp_.Write("longer.pngx", file);
    tmp_.Write("png", file);
    tmp_.Write("bmp-named.png", bmp);
    tmp_.Write("png-named.bmp", file);
    tmp_.Write("plain.bmp", bmp);
    // "upper.png" was never written. It has to reach "upper.PNG", so this covers the case-blind
    // file lookup as well as the ending.
    for (const char* name : {"upper.PNG", "upper.png", "mixed.pNg", "twice.png.png"}) {
        Loaded image(name);
        EXPECT_EQ(image.status, Ok) << name;
        // 13 is the width of the suite's first spec; a change to that spec has to be carried over
        // here.
        EXPECT_EQ(image.bitmap()->width, 13) << name;
    }
    // Other names as before: empty images, or BMP by the three letters after the last dot.
    for (const char* name : {"longer.pngx", "png"}) {
        Loaded image(name);
        EXPECT_EQ(image.status, Ok) << name;
        EXPECT_EQ(image.bitmap()->width, 0) << name;
    }
    Loaded plain("plain.bmp");
    EXPECT_EQ(plain.status, Ok);
    EXPECT_EQ(plain.bitmap()->pixelFormat, kPixelFormat24bppRGB);
    EXPECT_EQ(memcmp(&plain.bitmap()->rawFormat, &kImageFormatBMP, sizeof(ImageFormat)), 0);
    // The name decides, not the content.
    for (const char* name : {"bmp-named.png", "png-named.bmp"}) {
        Loaded image(name);
        EXPECT_EQ(image.status, Win32Error) << name;
        // The bitmap is dereferenced after a failed load, so this also relies on the object
        // existing although the status is Win32Error.
        EXPECT_EQ(image.bitmap()->bits, nullptr) << name;
    }
}

TEST_F(PngFiles, DamagedAndTruncatedFilesGiveNoPixels) {
    size_t tried = 0;
    const std::vector<PngSpec> cases = PngSuiteCases();
    // Takes every fifth spec, and each damaged copy of it goes through a full load under the same
    // file name, replacing the previous one.
    for (size_t i = 0; i < cases.size(); i += 5) {
        SCOPED_TRACE(cases[i].name);
        const std::string file = MakePng(cases[i]);
        for (const std::string& bad : DamagedCopies(file)) {
            tmp_.Write("bad.png", bad);
            Loaded image("bad.png");
            ASSERT_EQ(image.status, Win32Error) << bad.size() << " of " << file.size() << " bytes";
            // A file that cannot be decoded still yields an object, but an empty one: null bits
            // and zero width. Callers can dispose it like any other image.
            ASSERT_NE(image.bitmap(), nullptr);
            EXPECT_EQ(image.bitmap()->bits, nullptr);
            EXPECT_EQ(image.bitmap()->width, 0);
            ++tried;
        }
        // Every cut, for the first case.
        for (size_t cut = 0; i == 0 && cut < file.size(); ++cut) {
            // The cut runs from 0 to one byte short of the whole, so the empty file is included
            // and the intact file, which would load, is not.
            tmp_.Write("cut.png", file.substr(0, cut));
            Loaded image("cut.png");
            ASSERT_EQ(image.status, Win32Error) << cut;
        }
    }
    // Counts the damaged copies and not the cuts, so it fails if DamagedCopies returns too little
    // to mean anything.
    EXPECT_GT(tried, 100u);
}

TEST_F(PngFiles, ImagesPastThePixelLimitAreRefused) {
    // 8192 x 4096 32-bit pixels are exactly the limit; one row more is past it. 1-bit grey
    // keeps the files small.
    for (int height : {4096, 4097}) {
        PngSpec s;
        s.width = 8192, s.height = height, s.colourType = 0, s.bitDepth = 1;
        // One sample per pixel, each 1, which is white at a depth of one bit. The two files differ
        // by a single row, so the limit itself must decide the result.
        s.samples.assign(size_t(s.width) * size_t(height), 1);
        tmp_.Write("large.png", MakePng(s));
        Loaded image("large.png");
        if (height == 4096) {
            ASSERT_EQ(image.status, Ok);
            // Reads the last pixel of the last row, which shows that the largest allowed image was
            // decoded to its end.
            EXPECT_EQ(Pixel(image.bitmap(), 8191, 4095), 0xFFFFFFFFu);
        } else {
            EXPECT_EQ(image.status, Win32Error);
            EXPECT_EQ(image.bitmap()->bits, nullptr);
        }
    }
}

// A bitmap made from a DIB in memory, for the saves.
struct Dib {
    GpBitmap* handle = nullptr;
    // The colour table must follow the header without a gap, as in a BITMAPINFO, so both are
    // packed into one buffer. clrUsed is passed apart from the table: 0 with a full table means
    // 2^bits entries. A negative height means top-down rows, and the pixel rows must be padded to
    // four bytes.
    Dib(int bits, int width, int height, uint32_t clrUsed, const std::vector<uint32_t>& table,
        const std::vector<uint8_t>& pixels, uint32_t compression = BI_RGB) {
        std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 4 * table.size());
        BITMAPINFOHEADER h = {};
        h.biSize = sizeof h;
        h.biWidth = width, h.biHeight = height, h.biPlanes = 1, h.biBitCount = WORD(bits);
        h.biCompression = compression, h.biClrUsed = clrUsed;
        memcpy(info.data(), &h, sizeof h);
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!table.empty()) memcpy(info.data() + sizeof h, table.data(), 4 * table.size());
        // ASSERT macros return from the function and cannot be used in a constructor. A failure is
        // recorded here and construction goes on, so users check the bitmap themselves where it
        // matters.
        EXPECT_EQ(KXGdipCreateBitmapFromGdiDib(reinterpret_cast<const BITMAPINFO*>(info.data()),
                                               const_cast<uint8_t*>(pixels.data()), &handle),
                  Ok);
    }
    ~Dib() { KXGdipDisposeImage(image()); }
    GpImage* image() const { return reinterpret_cast<GpImage*>(handle); }
    Bitmap* bitmap() const { return static_cast<Bitmap*>(ToObject(handle)); }
};

struct SaveCase {
    const char* name;
    int bits;
    int height;  // negative: top-down
    // What the header states; 0 stands for the full table of the depth. tableEntries is the number
    // of entries really laid out behind the header.
    uint32_t clrUsed;
    size_t tableEntries;
    int pngType, pngDepth;  // what the PNG file holds
};

// PNG type 2 is true colour, 6 adds alpha and 3 is a palette. Images of up to 8 bits must keep
// their palette and depth, while 16-bit pixels, which PNG has no form for, widen to 8 bits per
// channel.
const SaveCase kSaveCases[] = {
    {"24-bit", 24, 5, 0, 0, 2, 8},
    {"32-bit with alpha", 32, -5, 0, 0, 6, 8},
    {"16-bit", 16, 5, 0, 0, 2, 8},
    {"8-bit", 8, 5, 0, 256, 3, 8},
    {"8-bit short table", 8, -5, 20, 20, 3, 8},
    {"4-bit", 4, 5, 0, 16, 3, 4},
    {"1-bit table", 1, 5, 2, 2, 3, 1},
    {"1-bit black and white", 1, -5, 0, 2, 3, 1},
};

TEST_F(PngFiles, SavedImagesReadBackToTheSamePixels) {
    std::mt19937 random(11);
    for (const SaveCase& c : kSaveCases) {
        SCOPED_TRACE(c.name);
        const int width = 11, rows = c.height < 0 ? -c.height : c.height;
        std::vector<uint32_t> table;
        for (size_t i = 0; i < c.tableEntries; ++i) {
            // Cycles the top byte of the table entries: entry 1 gets 0x40, entry 2 gets 0, entries
            // 3 and 4 get 0xFF, entry 5 gets 0x40 again.
            const uint32_t alpha = i % 4 == 1 ? 0x40000000u : i % 4 == 2 ? 0 : 0xFF000000u;
            table.push_back(alpha | (random() & 0xFFFFFF));
        }
        // Rows round up to whole 32-bit words: 11 pixels take 4 bytes at 1 bit, and 36 bytes at 24
        // bits, of which 33 hold pixels.
        const size_t stride = (size_t(width) * c.bits + 31) / 32 * 4;
        std::vector<uint8_t> pixels(stride * rows);
        // Random bytes fill the padding too, and in the 20-entry case they give indices past the
        // end of the table.
        for (uint8_t& p : pixels) p = uint8_t(random());
        Dib dib(c.bits, width, c.height, c.clrUsed, table, pixels);
        ASSERT_NE(dib.bitmap()->bits, nullptr);

        // What the pixels show: GetPixel, and for 16 bits the device's colour of the section.
        std::vector<ARGB> want;
        HDC dc = KXCreateCompatibleDC(nullptr);
        HGDIOBJ old = KXSelectObject(dc, dib.bitmap()->hbitmap);
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < width; ++x) {
                if (c.bits == 16) {
                    // A COLORREF keeps red in its lowest byte and has no alpha, so the channels
                    // are swapped round and the pixel is taken as opaque.
                    const COLORREF v = KXGetPixel(dc, x, y);
                    want.push_back(0xFF000000 | ARGB(GetRValue(v)) << 16 |
                                   ARGB(GetGValue(v)) << 8 | GetBValue(v));
                } else {
                    want.push_back(Pixel(dib.bitmap(), x, y));
                }
            }
        }
        // The bitmap has to leave the DC before the DC goes, and before the image that owns it is
        // disposed: GDI does not delete a bitmap that is still selected.
        KXSelectObject(dc, old);
        KXDeleteDC(dc);

        ASSERT_EQ(KXGdipSaveImageToFile(dib.image(), u"\\saved.png", nullptr, nullptr), Ok);
        int w = 0, h = 0, type = -1, depth = -1;
        std::vector<uint32_t> decoded;
        // Reads the saved file by its host path and decodes it with libpng, so the writer is
        // judged without the image loader. The loader then reads the same file and is held to the
        // same pixels.
        ASSERT_TRUE(LibpngPixels(ReadFile(tmp_ / "saved.png"), &w, &h, &decoded, &type, &depth));
        EXPECT_EQ(type, c.pngType);
        EXPECT_EQ(depth, c.pngDepth);
        EXPECT_EQ(decoded, want);
        Loaded png("saved.png");
        ASSERT_EQ(png.status, Ok);
        ASSERT_EQ(png.bitmap()->width, width);
        ASSERT_EQ(png.bitmap()->height, rows);
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < width; ++x) {
                ASSERT_EQ(Pixel(png.bitmap(), x, y), want[size_t(y) * width + x]) << x << "," << y;
            }
        }

        // As BMP: the same header, table and pixel memory come back.
        ASSERT_EQ(KXGdipSaveImageToFile(dib.image(), u"\\saved.bmp", nullptr, nullptr), Ok);
        Loaded bmp("saved.bmp");
        ASSERT_EQ(bmp.status, Ok);
        Bitmap* a = dib.bitmap();
        Bitmap* b = bmp.bitmap();
        ASSERT_EQ(b->bitsPerPixel, c.bits);
        ASSERT_EQ(b->height, rows);
        // The height is 5 for top-down images too, so it cannot show which way the rows run.
        // Comparing the row step does.
        EXPECT_EQ(b->rowStep, a->rowStep);
        // Bytes that hold pixels; the padding after them is left out. At 1 bit that is 2 of 4
        // bytes, so the five spare bits of the second byte are still compared.
        const size_t used = (size_t(width) * c.bits + 7) / 8;
        for (int y = 0; y < rows; ++y) {
            ASSERT_EQ(memcmp(a->Row(y), b->Row(y), used), 0) << y;
            for (int x = 0; x < width && c.bits != 16; ++x) {
                ASSERT_EQ(Pixel(b, x, y), Pixel(a, x, y)) << x << "," << y;
            }
        }
    }
}

TEST_F(PngFiles, SavesReportWhatTheyCannotDo) {
    // A 24-bit row of four pixels takes 12 bytes, so these 32 bytes more than cover both rows.
    std::vector<uint8_t> pixels(16 * 2, 0x7F);
    Dib dib(24, 4, 2, 0, {}, pixels);
    EXPECT_EQ(KXGdipSaveImageToFile(nullptr, u"\\a.png", nullptr, nullptr), InvalidParameter);
    EXPECT_EQ(KXGdipSaveImageToFile(dib.image(), nullptr, nullptr, nullptr), InvalidParameter);
    // These names fail on their ending alone: an unknown one, none at all, one that merely starts
    // with "png", and the bare root.
    for (const char16_t* name : {u"\\a.jpg", u"\\noext", u"\\a.pngx", u"\\"}) {
        EXPECT_EQ(KXGdipSaveImageToFile(dib.image(), name, nullptr, nullptr), InvalidParameter);
    }
    // The ending is fine here and the folder is what is missing, so the error comes from the file
    // system and is not InvalidParameter.
    EXPECT_EQ(KXGdipSaveImageToFile(dib.image(), u"\\missing\\a.png", nullptr, nullptr),
              Win32Error);
    EXPECT_EQ(KXGdipSaveImageToFile(dib.image(), u"\\..", nullptr, nullptr), InvalidParameter);
    // An image without pixels has nothing to save.
    Loaded empty("nothing.jpg");
    ASSERT_EQ(empty.status, Win32Error);
    EXPECT_EQ(KXGdipSaveImageToFile(empty.image(), u"\\empty.png", nullptr, nullptr),
              InvalidParameter);
    // A refused save must not leave an empty file behind.
    EXPECT_FALSE(std::ifstream(tmp_ / "empty.png").good());
    EXPECT_FALSE(std::ifstream(tmp_ / "a.jpg").good());

    // Device paths: folders of any case, and an existing file of any case is replaced.
    tmp_.MakeDir("Pictures");
    // The old content is no PNG, so the load further down can succeed only if the save really
    // replaced it.
    tmp_.Write("Pictures/OUT.PNG", "old");
    // The encoder arguments are not read.
    EXPECT_EQ(KXGdipSaveImageToFile(dib.image(), u"\\pictures\\out.png", &kImageFormatPNG,
                                    &pixels),
              Ok);
    Loaded again("Pictures/OUT.PNG");
    EXPECT_EQ(again.status, Ok);
    EXPECT_EQ(Pixel(again.bitmap(), 3, 1), 0xFF7F7F7Fu);
    // Where host file names are case-sensitive, a save that took the lower-case name literally
    // would have made a second file here.
    EXPECT_FALSE(std::ifstream(tmp_ / "Pictures/out.png").good());
}

// Every allocation of a load and of a save refused in turn: the call says OutOfMemory (a load
// writes a null handle) or Win32Error, leaves no file behind, and frees what it made.
TEST_F(PngFiles, AllocationFailuresAreReportedAndFreed) {
    const std::vector<PngSpec> cases = PngSuiteCases();
    tmp_.Write("in.png", MakePng(cases[cases.size() - 1]));
    std::vector<uint8_t> pixels(32 * 3, 0x40);
    Dib dib(32, 8, 3, 0, {}, pixels);
    int refusedLoads = 0, refusedSaves = 0;
    for (long n = 0;; ++n) {
        SCOPED_TRACE(n);
        // Starts as a value that is neither null nor a real handle, so the check for null proves
        // that the load wrote it.
        GpBitmap* handle = reinterpret_cast<GpBitmap*>(1);
        SetAllocationFailureCountdown(n);
        const GpStatus load = KXGdipCreateBitmapFromFile(u"\\in.png", &handle);
        // Read straight after the load and before the countdown is set again, so that refusals are
        // charged to the right call.
        const bool loadRefused = AllocationsRefused() > 0;
        SetAllocationFailureCountdown(n);
        const GpStatus save = KXGdipSaveImageToFile(dib.image(), u"\\out.png", nullptr, nullptr);
        const bool saveRefused = AllocationsRefused() > 0;
        // Set to -1 before the dispose and the checks, which allocate too and must run outside the
        // countdown.
        SetAllocationFailureCountdown(-1);
        KXGdipDisposeImage(reinterpret_cast<GpImage*>(handle));
        if (loadRefused) {
            ++refusedLoads;
            EXPECT_TRUE(load == OutOfMemory || load == Win32Error) << load;
            if (load == OutOfMemory) {
                EXPECT_EQ(handle, nullptr);
            }
        } else {
            EXPECT_EQ(load, Ok);
        }
        if (saveRefused) {
            ++refusedSaves;
            EXPECT_EQ(save, OutOfMemory);
            EXPECT_FALSE(std::ifstream(tmp_ / "out.png").good());
        } else {
            EXPECT_EQ(save, Ok);
        }
        // Ends at the first n that neither call reaches. The call with fewer allocations simply
        // succeeds in the rounds the other still needs.
        if (!loadRefused && !saveRefused) break;
        // Once the save succeeds while the load is still being refused, its file would stay for
        // later rounds and spoil their check that none was left.
        remove((tmp_ / "out.png").c_str());
    }
    // If refusals never took effect, the loop would end at n = 0 with nothing tested; these counts
    // catch that.
    EXPECT_GT(refusedLoads, 3);
    EXPECT_GT(refusedSaves, 3);
}

// A PNG with alpha draws as the 32-bit BMP of the same pixels does, unscaled and scaled.
TEST_F(PngFiles, AlphaBlendsAsIn32BitBmps) {
    PngSpec s;
    s.width = 5, s.height = 4, s.colourType = 6, s.bitDepth = 8;
    std::mt19937 random(3);
    BmpSpec bmp;
    // The negative height makes the BMP top-down, so its rows can be added in the same order as
    // the PNG's samples.
    bmp.width = 5, bmp.height = -4, bmp.bits = 32;
    for (int y = 0; y < 4; ++y) {
        std::string row;
        for (int x = 0; x < 5; ++x) {
            const uint8_t r = uint8_t(random()), g = uint8_t(random()), b = uint8_t(random());
            // Along the diagonals alpha goes 0, 128, random, so fully transparent, half
            // transparent and arbitrary pixels all meet the blend.
            const uint8_t a = uint8_t((x + y) % 3 == 0 ? 0 : (x + y) % 3 == 1 ? 128 : random());
            for (uint16_t v : {r, g, b, a}) s.samples.push_back(v);
            // The same pixel goes out twice: as red, green, blue, alpha for the PNG, and as blue,
            // green, red, alpha for the BMP.
            row += std::string{char(b), char(g), char(r), char(a)};
        }
        bmp.rows.push_back(row);
    }
    tmp_.Write("alpha.png", MakePng(s));
    tmp_.Write("alpha.bmp", MakeBmp(bmp));
    Loaded png("alpha.png"), bmpImage("alpha.bmp");
    ASSERT_EQ(png.status, Ok);
    ASSERT_EQ(bmpImage.status, Ok);
    std::vector<std::vector<uint8_t>> drawn;
    for (const Loaded* image : {&png, &bmpImage}) {
        std::vector<uint8_t> canvas(size_t(24) * 3 * 16, 0);
        // Both images are drawn over this same uneven ground, so a wrong alpha changes the result
        // and any difference comes from the image.
        for (size_t i = 0; i < canvas.size(); ++i) canvas[i] = uint8_t(i * 7);
        Dib target(24, 24, -16, 0, {}, canvas);
        GpGraphics* g = nullptr;
        ASSERT_EQ(KXGdipGetImageGraphicsContext(target.image(), &g), Ok);
        EXPECT_EQ(KXGdipDrawImageI(g, image->image(), 1, 1), Ok);
        EXPECT_EQ(KXGdipSetInterpolationMode(g, InterpolationModeHighQualityBicubic), Ok);
        // Covers columns 7 to 21 and rows 2 to 14, clear of the unscaled draw in columns 1 to 5,
        // so neither hides a fault in the other.
        EXPECT_EQ(KXGdipDrawImageRectI(g, image->image(), 7, 2, 15, 13), Ok);
        KXGdipDeleteGraphics(g);
        Bitmap* t = target.bitmap();
        // Copied out because the target is disposed at the end of each pass, before the two
        // results are compared.
        drawn.emplace_back(t->bits, t->bits + size_t(t->stride) * 16);
    }
    EXPECT_EQ(drawn[0], drawn[1]);
}

#else

TEST(PngFiles, WithoutLibpngPngNamesGiveAnEmptyImage) {
    TempDir tmp;
    ScopedDeviceRoot root(tmp.path());
    // Only the eight-byte PNG signature is written. Without libpng the name counts as an unknown
    // type, so the load gives Ok and an empty image, where the libpng build gives Win32Error for
    // such a cut file.
    tmp.Write("picture.png", std::string("\x89PNG\r\n\x1a\n", 8));
    Loaded image("picture.png");
    EXPECT_EQ(image.status, Ok);
    EXPECT_EQ(image.bitmap()->width, 0);
}

#endif

}  // namespace
}  // namespace kx5::test
