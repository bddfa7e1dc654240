// Damaged fonts: every field the reader follows, pushed past the data or made absurd. Each
// font either fails to load (null) or loads and then answers every query without reading
// outside its data (AddressSanitizer watches this suite in CI's sanitizer build).
#include <gtest/gtest.h>

#include <functional>

#include "api/Handles.h"
#include "fonts/FontTestSupport.h"
#include "geometry/Matrix.h"
#include "geometry/Path.h"

namespace kx5::test {
namespace {

// Font files are big-endian. The helpers do no range check of their own, so a position has to
// leave room for the whole value.
uint32_t Get32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
uint16_t Get16(const Bytes& b, size_t at) { return uint16_t(b[at] << 8 | b[at + 1]); }
void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i));
}
void Put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}

// The directory record of a table: its position in the file.
size_t Record(const Bytes& b, const char* tag) {
    // The file starts with a 12-byte header holding the table count at 4. Records of 16 bytes
    // follow: tag, checksum, offset at 8 and length at 12, so record 2 starts at 44.
    for (uint32_t i = 0; i < Get16(b, 4); ++i)
        if (Get32(b, 12 + 16 * i) == SfntTag(tag[0], tag[1], tag[2], tag[3])) return 12 + 16 * i;
    // 0 cannot be mistaken for a record, since the first one starts at 12.
    ADD_FAILURE() << "no table " << tag;
    return 0;
}
// Follows the offset as it stands in these bytes, so a table has to be looked up before its record
// is damaged.
size_t TableAt(const Bytes& b, const char* tag) { return Get32(b, Record(b, tag) + 8); }

// Where glyph g's bytes start in the file.
size_t GlyphAt(const Bytes& b, uint32_t g) {
    const size_t loca = TableAt(b, "loca");
    // The field at 50 in head picks the width of the loca entries. Short entries store half the
    // offset: 0x0010 means byte 32 of glyf.
    const bool longOffsets = Get16(b, TableAt(b, "head") + 50) != 0;
    const uint32_t offset = longOffsets ? Get32(b, loca + 4 * g) : 2u * Get16(b, loca + 2 * g);
    return TableAt(b, "glyf") + offset;
}

// Asks the font everything it can be asked.
void Exercise(Font* font) {
    TrueTypeFont* tt = static_cast<TrueTypeFont*>(font);
    for (uint32_t code = 0; code < 0x180; ++code) tt->CharToGlyph(code);
    // The last segment of a format 4 cmap ends at this code, which makes it the edge case of the
    // segment search.
    tt->CharToGlyph(0xFFFF);
    // Runs two indices past the last glyph, numGlyphs - 1, so the range checks for advances,
    // kerning and outlines are tried as well. The unsigned sum does not wrap for 65535 glyphs.
    for (uint32_t g = 0; g <= tt->numGlyphs + 1u; ++g) {
        tt->GetAdvanceWidth(g);
        tt->GetKerning(int32_t(g), 1);
        Path path;
        tt->outlineTarget = &path;
        Matrix m;
        tt->RenderGlyph(g, m, true, nullptr, nullptr);
        // The path dies at the end of this round, so the font must not keep pointing at it.
        tt->outlineTarget = nullptr;
    }
    for (UINT code : {0u, 0x41u, 0x42u, 0x43u, 0x44u, 0x45u, 0x5Au}) {
        GLYPHMETRICS gm;
        GpFont* handle = ToHandle(font);
        // The first call has no buffer and only asks for the size; the second must fill a buffer
        // of that size and return the same number. A damaged glyph may come out empty but must not
        // give GDI_ERROR.
        const UINT size = KXGdipGetGlyphOutline(handle, code, GGO_NATIVE, &gm, 0, nullptr, nullptr);
        ASSERT_NE(size, GDI_ERROR);
        // The spare byte keeps the vector from being empty, so there is a real buffer even when
        // the size is 0.
        Bytes buffer(size + 1);
        EXPECT_EQ(
            KXGdipGetGlyphOutline(handle, code, GGO_NATIVE, &gm, size, buffer.data(), nullptr),
            size);
    }
    // The result is dropped: the call only has to return, whatever the damaged metrics hold.
    UnitsToPixels(*font, FixedFromInt(100));
}

// Either leaves the outcome of loading open; such a case tests only that loading and the queries
// after it stay inside the data.
enum class Expect { Rejected, Loads, Either };

struct Damage {
    std::string name;
    std::function<void(Bytes&)> apply;
    Expect expect;
};

void Check(const Bytes& original, const Damage& d) {
    SCOPED_TRACE(d.name);
    // Each damage works on its own copy, so damages do not add up and apply may resize the bytes.
    Bytes bytes = original;
    d.apply(bytes);
    // An exact-size heap copy, so that a read past the end is one AddressSanitizer sees.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() ? bytes.size() : 1]);
    // A vector shortened by resize keeps its old capacity, so the bytes that were cut off could
    // still be there behind its end.
    std::copy(bytes.begin(), bytes.end(), exact.get());
    // Declared after the data, the font is destroyed first and its bytes outlast it.
    FontPtr font(CreateFontFromData(nullptr, exact.get(), bytes.size()));
    if (d.expect == Expect::Rejected) {
        EXPECT_EQ(font, nullptr);
    } else if (d.expect == Expect::Loads) {
        EXPECT_NE(font, nullptr);
    }
    // Also runs when a font loads that should have been rejected, since the expectations above do
    // not end the function.
    if (font) Exercise(font.get());
}

TEST(CorruptFonts, SmallFontDamagedFieldByField) {
    const Bytes basic = ReadBytes(CaseFontPath("Basic.ttf"));
    ASSERT_FALSE(basic.empty());
    const uint32_t size = uint32_t(basic.size());
    // The edits find their positions in the bytes they are given, when Check applies them. Glyph
    // and subtable numbers are tied to the layout of Basic.ttf: glyph 1 is a simple outline, 4 a
    // composite of two components, 5 has more than one contour.
    std::vector<Damage> damages = {
        {"numTables 65535", [](Bytes& b) { Put16(b, 4, 0xFFFF); }, Expect::Rejected},
        {"truncated directory", [](Bytes& b) { b.resize(40); }, Expect::Rejected},
        {"name count 65535", [](Bytes& b) { Put16(b, TableAt(b, "name") + 2, 0xFFFF); },
         Expect::Rejected},
        {"name string offset past the table",
         [](Bytes& b) { Put16(b, TableAt(b, "name") + 4, 0xFFF0); }, Expect::Rejected},
        {"cmap numTables 65535", [](Bytes& b) { Put16(b, TableAt(b, "cmap") + 2, 0xFFFF); },
         Expect::Rejected},
        {"cmap subtable offsets past the table",
         [](Bytes& b) {
             // Encoding records of 8 bytes start at 4 in cmap, each with its subtable offset in
             // the last four bytes, hence 8 + 8 * i.
             for (uint32_t i = 0; i < Get16(b, TableAt(b, "cmap") + 2); ++i)
                 Put32(b, TableAt(b, "cmap") + 8 + 8 * i, 0xFFFFFF00);
         },
         Expect::Loads},  // those subtables are absent
        {"format 4 segCountX2 65534",
         [](Bytes& b) {
             // Takes the first encoding record's subtable, which has to be the format 4 one; its
             // doubled segment count is at 6.
             const size_t cmap = TableAt(b, "cmap");
             Put16(b, cmap + Get32(b, cmap + 8) + 6, 0xFFFE);
         },
         Expect::Loads},
        {"format 4 length 65535 and idRangeOffset far out",
         [](Bytes& b) {
             const size_t sub = TableAt(b, "cmap") + Get32(b, TableAt(b, "cmap") + 8);
             Put16(b, sub + 2, 0xFFFF);
             // Three arrays of 2 bytes per segment and a 2-byte pad come between the 14-byte
             // header and idRangeOffset. With 3 segments the array starts at 16 + 18 = 34.
             const uint16_t segCount = Get16(b, sub + 6) / 2;
             for (uint16_t s = 0; s < segCount; ++s)
                 Put16(b, sub + 16 + 6 * segCount + 2 * s, 0xFFF0);
         },
         Expect::Loads},
        {"format 4 idRangeOffset past the glyph index array",
         [](Bytes& b) {
             // Unlike the case above, the subtable's length stays true, so the far offset has to
             // be caught against a correct length.
             const size_t sub = TableAt(b, "cmap") + Get32(b, TableAt(b, "cmap") + 8);
             const uint16_t segCount = Get16(b, sub + 6) / 2;
             for (uint16_t s = 0; s < segCount; ++s)
                 Put16(b, sub + 16 + 6 * segCount + 2 * s, 0x7FF0);
         },
         Expect::Loads},
        {"maxp numGlyphs 65535", [](Bytes& b) { Put16(b, TableAt(b, "maxp") + 4, 0xFFFF); },
         Expect::Rejected},
        {"hhea numberOfHMetrics 65535", [](Bytes& b) { Put16(b, TableAt(b, "hhea") + 34, 0xFFFF); },
         Expect::Rejected},
        {"kern nPairs 65535", [](Bytes& b) { Put16(b, TableAt(b, "kern") + 10, 0xFFFF); },
         Expect::Rejected},
        {"kern with 65535 subtables", [](Bytes& b) { Put16(b, TableAt(b, "kern") + 2, 0xFFFF); },
         Expect::Rejected},
        {"head em height 0", [](Bytes& b) { Put16(b, TableAt(b, "head") + 42, 0); }, Expect::Loads},
        {"loca descending",
         [](Bytes& b) {
             // With 2-byte entries these are the starts of glyphs 1 and 2. Swapping 10 and 20
             // makes glyph 1 run from 20 back to 10, a negative length that has to be caught when
             // the glyph is read, as the font still loads.
             const size_t loca = TableAt(b, "loca");
             const uint16_t second = Get16(b, loca + 4);
             Put16(b, loca + 4, Get16(b, loca + 2));
             Put16(b, loca + 2, second);
         },
         Expect::Loads},
        {"loca past glyf",
         [](Bytes& b) {
             const size_t loca = TableAt(b, "loca");
             const bool longOffsets = Get16(b, TableAt(b, "head") + 50) != 0;
             // loca has one entry more than there are glyphs; entry n is where the last glyph
             // ends.
             const uint16_t n = Get16(b, TableAt(b, "maxp") + 4);
             if (longOffsets)
                 Put32(b, loca + 4 * n, 0x7FFFFFF0);
             else
                 Put16(b, loca + 2 * n, 0xFFF0);
         },
         Expect::Rejected},
        {"endPtsOfContours descending",
         [](Bytes& b) {
             // The end points follow the 10-byte glyph header, 2 bytes per contour.
             const size_t ring = GlyphAt(b, 5);
             Put16(b, ring + 10, 9);  // the first contour ends after the second
         },
         Expect::Rejected},
        {"endPtsOfContours 65535", [](Bytes& b) { Put16(b, GlyphAt(b, 1) + 10, 0xFFFF); },
         Expect::Rejected},
        {"numberOfContours 32767", [](Bytes& b) { Put16(b, GlyphAt(b, 1), 0x7FFF); },
         Expect::Rejected},
        {"instruction length 65535", [](Bytes& b) { Put16(b, GlyphAt(b, 1) + 12, 0xFFFF); },
         Expect::Rejected},
        {"flag repeat past the points",
         [](Bytes& b) {
             // With one contour the flags come after 10 bytes of header, 2 of end point, 2 of
             // instruction length and the instructions: at 14 without instructions, at 20 with 6
             // bytes of them.
             const size_t flags = GlyphAt(b, 1) + 14 + Get16(b, GlyphAt(b, 1) + 12);
             b[flags] = 0x09;  // on-curve, repeat
             // The repeat count: 255 more points with the same flags.
             b[flags + 1] = 0xFF;
         },
         Expect::Rejected},
        {"coordinates past the glyph",
         [](Bytes& b) {
             const size_t flags = GlyphAt(b, 1) + 14 + Get16(b, GlyphAt(b, 1) + 12);
             // Without the short and same bits each x and y takes 2 bytes, so four points ask for
             // 16 bytes of coordinates.
             for (int i = 0; i < 4; ++i) b[flags + i] = 0x01;  // every coordinate a word
         },
         Expect::Rejected},
        {"composite without its last component",
         [](Bytes& b) {
             const size_t comp = GlyphAt(b, 4);
             Put16(b, comp + 10, Get16(b, comp + 10) | 0x20);  // more components...
             // 8 bytes make up the first component: flags, glyph index, two one-byte offsets and a
             // 2-byte scale.
             size_t second = comp + 10 + 8;  // after the first: byte offsets and one scale
             Put16(b, second, Get16(b, second) | 0x20);  // ...past the last
         },
         Expect::Rejected},
        {"composite referring to itself", [](Bytes& b) { Put16(b, GlyphAt(b, 4) + 12, 4); },
         Expect::Loads},
        {"composite referring to itself twice",
         [](Bytes& b) {
             // With both components pointing back, the visits double at each level (1, 2, 4, 8)
             // instead of staying at one, so the nesting limit has to keep this bounded too.
             Put16(b, GlyphAt(b, 4) + 12, 4);
             Put16(b, GlyphAt(b, 4) + 10 + 8 + 2, 4);  // the second component's index
         },
         Expect::Loads},
        {"component index 65535", [](Bytes& b) { Put16(b, GlyphAt(b, 4) + 12, 0xFFFF); },
         Expect::Loads},
    };
    // Every directory record's offset and length pushed past the end; a table that is read
    // rejects the font.
    for (uint32_t i = 0; i < Get16(basic, 4); ++i) {
        // The edits run only after the loop, so they capture this position by value.
        const size_t record = 12 + 16 * i;
        const std::string tag(reinterpret_cast<const char*>(&basic[record]), 4);
        damages.push_back({tag + " offset at the end",
                           [record, size](Bytes& b) { Put32(b, record + 8, size); },
                           Expect::Either});
        // Offset plus length wraps in 32 bits: 0xFFFFFFF0 + 0x20 is 0x10, which would seem to lie
        // inside the file.
        damages.push_back({tag + " offset 0xFFFFFFF0",
                           [record](Bytes& b) { Put32(b, record + 8, 0xFFFFFFF0); },
                           Expect::Rejected});
        // A length equal to the file's size is too long for any table, since none starts at 0.
        damages.push_back({tag + " length past the end",
                           [record, size](Bytes& b) { Put32(b, record + 12, size); },
                           Expect::Rejected});
        damages.push_back(
            {tag + " length 0", [record](Bytes& b) { Put32(b, record + 12, 0); }, Expect::Either});
    }
    // Cut short anywhere.
    for (uint32_t cut = 13; cut < size; cut += 37)
        damages.push_back(
            {"cut to " + std::to_string(cut), [cut](Bytes& b) { b.resize(cut); }, Expect::Either});
    for (const Damage& d : damages) Check(basic, d);
}

TEST(CorruptFonts, SelfReferenceStopsAtTheNestingLimit) {
    Bytes bytes = ReadBytes(CaseFontPath("Basic.ttf"));
    Put16(bytes, GlyphAt(bytes, 4) + 12, 4);  // comp's first component is comp
    FontPtr font = FontFromBytes(bytes);
    ASSERT_NE(font, nullptr);
    GLYPHMETRICS gm;
    // The expected 44 bytes per diamond are a 16-byte polygon header with the start point, a
    // 4-byte curve header and three points of 8 bytes, 352 bytes for the 8 levels.
    const UINT size = KXGdipGetGlyphOutline(ToHandle(font.get()), 'D', GGO_NATIVE,
                                            &gm, 0, nullptr, nullptr);
    // Each of the 8 levels places the diamond (one contour of 44 bytes) besides itself.
    EXPECT_EQ(size, 8u * 44);
}

TEST(CorruptFonts, RealFontDirectoryPushedPastTheEnd) {
    const std::string path = SystemFontPath("LiberationSans-Regular.ttf");
    KX5_REQUIRE_FONT(path);
    const Bytes font = ReadBytes(path);
    const uint32_t size = uint32_t(font.size());
    std::vector<Damage> damages;
    for (uint32_t i = 0; i < Get16(font, 4); ++i) {
        const size_t record = 12 + 16 * i;
        const std::string tag(reinterpret_cast<const char*>(&font[record]), 4);
        // Leaves two bytes of the file behind the offset, so a 2-byte field can still be read
        // there but a 4-byte one runs past the end.
        damages.push_back({tag + " offset at the end",
                           [record, size](Bytes& b) { Put32(b, record + 8, size - 2); },
                           Expect::Either});
        // Left open here, while the small font must be rejected: a system font can carry tables
        // that the reader does not follow.
        damages.push_back({tag + " length past the end",
                           [record, size](Bytes& b) { Put32(b, record + 12, size); },
                           Expect::Either});
    }
    for (const Damage& d : damages) Check(font, d);
}

}  // namespace
}  // namespace kx5::test
