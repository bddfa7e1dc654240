// Real fonts of the three kinds (TrueType, OpenType CFF, Type 1) from the system, damaged at
// every table-directory offset and length, at the count and offset fields of the tables the
// reader follows (cmap, loca, glyf, hmtx, kern, name, the CFF INDEX headers and Top DICT, the
// Type 1 subroutine and charstring counts and lengths), then loaded and drawn through the
// exports. Each one is refused with InvalidParameter or loads and draws; none reads outside
// its bytes (the sanitizer build runs this suite with AddressSanitizer).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/LentHandle.h"
#include "api/Handles.h"
#include "fonts/FontTestSupport.h"
#include "fonts/ResourceFontList.h"
#include "geometry/Matrix.h"
#include "graphics/GraphicsTestSupport.h"

namespace kx5::test {
namespace {

struct Mutant {
    std::string what;
    Bytes bytes;
};

uint32_t Get32(const Bytes& b, size_t at) {
    return at + 4 <= b.size() ? uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 |
                                    uint32_t(b[at + 2]) << 8 | b[at + 3]
                              : 0;
}
uint16_t Get16(const Bytes& b, size_t at) {
    return at + 2 <= b.size() ? uint16_t(b[at] << 8 | b[at + 1]) : 0;
}

// Collects copies of a font with one big-endian field set to each of some values.
class Mutants {
  public:
    explicit Mutants(const Bytes& original) : original_(original) {}
    void Field(const std::string& what, size_t at, int width, std::vector<uint64_t> values) {
        if (at + size_t(width) > original_.size()) return;
        for (uint64_t v : values) {
            Bytes b = original_;
            for (int i = 0; i < width; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * (width - 1 - i)));
            if (b != original_) list.push_back({what + " = " + std::to_string(v), std::move(b)});
        }
    }
    void U16(const std::string& what, size_t at, uint32_t current) {
        Field(what, at, 2, {0, 1, current + 1, current / 2, 0x7FFF, 0x8000, 0xFFFF});
    }
    void U32(const std::string& what, size_t at, uint32_t current) {
        const uint64_t size = original_.size();
        Field(what, at, 4, {0, 1, current + 1, size - 1, size, size + 1, 0x7FFFFFFF, 0xFFFFFFFF});
    }
    std::vector<Mutant> list;

  private:
    const Bytes& original_;
};

struct Table {
    size_t record = 0, at = 0, length = 0;
};
Table FindTable(const Bytes& b, const char* tag) {
    for (uint32_t i = 0; i < Get16(b, 4); ++i) {
        const size_t record = 12 + 16 * i;
        if (memcmp(&b[record], tag, 4) == 0) return {record, Get32(b, record + 8), Get32(b, record + 12)};
    }
    return {};
}

// The table directory and the sfnt tables both kinds of OpenType file share.
void SfntMutants(const Bytes& font, Mutants& m) {
    m.U16("numTables", 4, Get16(font, 4));
    for (uint32_t i = 0; i < Get16(font, 4); ++i) {
        const size_t record = 12 + 16 * i;
        const std::string tag(reinterpret_cast<const char*>(&font[record]), 4);
        m.U32(tag + " offset", record + 8, Get32(font, record + 8));
        m.U32(tag + " length", record + 12, Get32(font, record + 12));
    }
    if (const Table t = FindTable(font, "head"); t.at) {
        m.U16("head unitsPerEm", t.at + 18, Get16(font, t.at + 18));
        m.U16("head indexToLocFormat", t.at + 50, Get16(font, t.at + 50));
    }
    if (const Table t = FindTable(font, "maxp"); t.at) m.U16("maxp numGlyphs", t.at + 4, Get16(font, t.at + 4));
    if (const Table t = FindTable(font, "hhea"); t.at) {
        m.U16("hhea numberOfHMetrics", t.at + 34, Get16(font, t.at + 34));
    }
    if (const Table t = FindTable(font, "name"); t.at) {
        const uint16_t count = Get16(font, t.at + 2);
        m.U16("name count", t.at + 2, count);
        m.U16("name stringOffset", t.at + 4, Get16(font, t.at + 4));
        for (uint32_t r = 0; r < count; ++r) {
            const size_t at = t.at + 6 + 12 * r;
            m.U16("name record " + std::to_string(r) + " length", at + 8, Get16(font, at + 8));
            m.U16("name record " + std::to_string(r) + " offset", at + 10, Get16(font, at + 10));
        }
    }
    if (const Table t = FindTable(font, "cmap"); t.at) {
        const uint16_t count = Get16(font, t.at + 2);
        m.U16("cmap numTables", t.at + 2, count);
        for (uint32_t r = 0; r < count; ++r) {
            const std::string name = "cmap subtable " + std::to_string(r);
            const size_t record = t.at + 4 + 8 * r;
            m.U32(name + " offset", record + 4, Get32(font, record + 4));
            const size_t sub = t.at + Get32(font, record + 4);
            m.U16(name + " format", sub, Get16(font, sub));
            m.U16(name + " length", sub + 2, Get16(font, sub + 2));
            if (Get16(font, sub) != 4) continue;
            const uint16_t segCount = Get16(font, sub + 6) / 2;
            m.U16(name + " segCountX2", sub + 6, Get16(font, sub + 6));
            // The first, a middle and the last two segments: ends, starts, deltas, range offsets.
            for (uint32_t s : {0u, segCount / 2u, segCount - 2u, segCount - 1u}) {
                if (s >= segCount) continue;
                const std::string seg = name + " segment " + std::to_string(s);
                m.U16(seg + " endCode", sub + 14 + 2 * s, Get16(font, sub + 14 + 2 * s));
                const size_t starts = sub + 16 + 2 * segCount;
                m.U16(seg + " startCode", starts + 2 * s, Get16(font, starts + 2 * s));
                m.U16(seg + " idDelta", starts + 2 * segCount + 2 * s, 0);
                m.U16(seg + " idRangeOffset", starts + 4 * segCount + 2 * s,
                      Get16(font, starts + 4 * segCount + 2 * s));
            }
        }
    }
    if (const Table t = FindTable(font, "kern"); t.at) {
        m.U16("kern nTables", t.at + 2, Get16(font, t.at + 2));
        m.U16("kern subtable length", t.at + 6, Get16(font, t.at + 6));
        m.U16("kern nPairs", t.at + 10, Get16(font, t.at + 10));
    }
}

// loca entries and the headers of some glyphs, simple and composite.
void GlyfMutants(const Bytes& font, Mutants& m) {
    const Table loca = FindTable(font, "loca"), glyf = FindTable(font, "glyf");
    const uint16_t glyphs = Get16(font, FindTable(font, "maxp").at + 4);
    const bool longOffsets = Get16(font, FindTable(font, "head").at + 50) != 0;
    auto offset = [&](uint32_t g) {
        return longOffsets ? Get32(font, loca.at + 4 * g) : 2u * Get16(font, loca.at + 2 * g);
    };
    for (uint32_t g : {0u, 1u, 36u, uint32_t(glyphs / 2), uint32_t(glyphs - 1), uint32_t(glyphs)}) {
        const std::string name = "loca " + std::to_string(g);
        if (longOffsets) {
            m.U32(name, loca.at + 4 * g, offset(g));
        } else {
            m.Field(name, loca.at + 2 * g, 2, {0, 1, offset(g) / 2 + 1, uint32_t(glyf.length / 2), 0xFFFF});
        }
    }
    int composites = 0;
    for (uint32_t g = 1; g < 120 && g < glyphs; ++g) {
        if (offset(g + 1) <= offset(g)) continue;  // empty glyph
        const size_t at = glyf.at + offset(g);
        const int16_t contours = int16_t(Get16(font, at));
        const std::string name = "glyph " + std::to_string(g);
        if (contours > 0 && g % 12 == 0) {
            m.U16(name + " numberOfContours", at, uint16_t(contours));
            m.U16(name + " first endPt", at + 10, Get16(font, at + 10));
            const size_t last = at + 10 + 2 * size_t(contours - 1);
            m.U16(name + " last endPt", last, Get16(font, last));
            m.U16(name + " instructionLength", last + 2, Get16(font, last + 2));
        } else if (contours < 0 && composites++ < 3) {
            m.U16(name + " numberOfContours", at, 0xFFFF);
            m.U16(name + " component flags", at + 10, Get16(font, at + 10));
            m.Field(name + " component glyph", at + 12, 2, {g, 0xFFFF, glyphs});
        }
    }
}

// The integer operands of the first operator op of the DICT in [from, to).
std::vector<int64_t> DictOperands(const Bytes& b, size_t from, size_t to, int op) {
    std::vector<int64_t> operands;
    for (size_t i = from; i < to && i < b.size();) {
        const uint8_t b0 = b[i];
        if (b0 <= 21) {
            const int found = b0 == 12 && i + 1 < to ? 1200 + b[i + 1] : b0;
            if (found == op) return operands;
            operands.clear();
            i += b0 == 12 ? 2 : 1;
        } else if (b0 == 28) {
            operands.push_back(int16_t(Get16(b, i + 1)));
            i += 3;
        } else if (b0 == 29) {
            operands.push_back(int32_t(Get32(b, i + 1)));
            i += 5;
        } else if (b0 == 30) {  // a real number: skipped up to its end nibble
            ++i;
            while (i < to && (b[i] & 0x0F) != 0x0F && (b[i] >> 4) != 0x0F) ++i;
            ++i;
            operands.push_back(0);
        } else if (b0 >= 32 && b0 <= 246) {
            operands.push_back(b0 - 139);
            ++i;
        } else if (b0 >= 247 && b0 <= 250) {
            operands.push_back((b0 - 247) * 256 + b[i + 1] + 108);
            i += 2;
        } else if (b0 >= 251 && b0 <= 254) {
            operands.push_back(-(b0 - 251) * 256 - b[i + 1] - 108);
            i += 2;
        } else {
            ++i;
        }
    }
    return {};
}

// The header and every INDEX of a CFF table, its Top DICT byte by byte, and the local Subrs
// INDEX; at is where the CFF data starts.
void CffMutants(const Bytes& font, size_t at, Mutants& m) {
    m.Field("CFF hdrSize", at + 2, 1, {0, 1, 3, 5, 0xFF});
    m.Field("CFF offSize", at + 3, 1, {0, 1, 3, 5, 0xFF});
    auto index = [&](const std::string& name, size_t p) -> size_t {
        const uint16_t count = Get16(font, p);
        m.U16(name + " count", p, count);
        if (count == 0) return p + 2;
        const uint8_t offSize = font[p + 2];
        m.Field(name + " offSize", p + 2, 1, {0, 1, 2, 3, 4, 5, 0xFF});
        auto offsetAt = [&](uint32_t i) { return p + 3 + size_t(i) * offSize; };
        auto read = [&](uint32_t i) {
            uint32_t v = 0;
            for (int k = 0; k < offSize; ++k) v = v << 8 | font[offsetAt(i) + size_t(k)];
            return v;
        };
        const uint64_t top = (uint64_t(1) << (8 * offSize)) - 1;
        for (uint32_t i : {0u, uint32_t(count / 2), uint32_t(count)}) {
            m.Field(name + " offset " + std::to_string(i), offsetAt(i), offSize,
                    {0, 1, read(i) + 1, read(count) + 1, top});
        }
        return offsetAt(count) + offSize + read(count) - 1;
    };
    size_t p = at + font[at + 2];
    p = index("Name INDEX", p);
    const size_t topDict = p + 3 + 2 * size_t(font[p + 2]);  // count 1: two offsets
    const size_t next = index("Top DICT INDEX", p);
    for (size_t i = topDict; i < next && i < topDict + 80; ++i)
        m.Field("Top DICT byte " + std::to_string(i - topDict), i, 1, {0, 12, 17, 18, 28, 29, 30, 255});
    p = index("String INDEX", next);
    index("Global Subr INDEX", p);
    // The INDEXes the Top DICT and the Private DICT point at.
    const std::vector<int64_t> charStrings = DictOperands(font, topDict, next, 17);
    if (!charStrings.empty()) index("CharStrings INDEX", at + size_t(charStrings.back()));
    const std::vector<int64_t> priv = DictOperands(font, topDict, next, 18);
    if (priv.size() >= 2) {
        const size_t privateAt = at + size_t(priv[1]);
        const std::vector<int64_t> subrs =
            DictOperands(font, privateAt, privateAt + size_t(priv[0]), 19);
        if (!subrs.empty()) index("Subrs INDEX", privateAt + size_t(subrs.back()));
    }
}

// Type 1: the eexec section decrypted, a count or length in it rewritten, encrypted again.
class Type1Text {
  public:
    explicit Type1Text(const Bytes& font) : font_(font) {
        const std::string all(font.begin(), font.end());
        start_ = all.find("eexec") + 5;
        while (start_ < font.size() && (font[start_] == '\r' || font[start_] == '\n')) ++start_;
        uint32_t r = 55665;
        for (size_t i = start_; i < font.size(); ++i) {
            const uint8_t c = font[i];
            plain_ += char(c ^ (r >> 8));
            r = ((c + r) * 52845u + 22719u) & 0xFFFF;
        }
    }
    // The font with the number after the n-th occurrence of key replaced by text.
    bool Replace(const std::string& key, size_t nth, const std::string& text, Bytes* out) const {
        size_t at = 0;
        for (size_t i = 0; i <= nth; ++i) {
            at = plain_.find(key, i ? at + 1 : 0);
            if (at == std::string::npos) return false;
        }
        size_t from = at + key.size();
        while (from < plain_.size() && plain_[from] == ' ') ++from;
        size_t to = from;
        while (to < plain_.size() && (isdigit(uint8_t(plain_[to])) || plain_[to] == '-')) ++to;
        if (to == from) return false;
        std::string plain = plain_;
        plain.replace(from, to - from, text);
        *out = Bytes(font_.begin(), font_.begin() + long(start_));
        uint32_t r = 55665;
        for (char p : plain) {
            const uint8_t c = uint8_t(uint8_t(p) ^ (r >> 8));
            r = ((c + r) * 52845u + 22719u) & 0xFFFF;
            out->push_back(c);
        }
        return true;
    }
    // Occurrences of key in the decrypted program.
    size_t Count(const std::string& key) const {
        size_t n = 0;
        for (size_t at = plain_.find(key); at != std::string::npos; at = plain_.find(key, at + 1)) ++n;
        return n;
    }

  private:
    const Bytes& font_;
    size_t start_ = 0;
    std::string plain_;
};

void Type1Mutants(const Bytes& font, std::vector<Mutant>& list) {
    const Type1Text text(font);
    const std::vector<std::string> values = {"0", "1", "-1", "4", "65535", "99999999", "2147483647"};
    auto add = [&](const std::string& key, size_t nth, const std::string& what) {
        for (const std::string& v : values) {
            Bytes b;
            if (text.Replace(key, nth, v, &b)) list.push_back({what + " = " + v, std::move(b)});
        }
    };
    add("/Subrs", 0, "Subrs count");
    add("/CharStrings", 0, "CharStrings count");
    add("/lenIV", 0, "lenIV");
    const size_t subrs = text.Count("dup ");
    for (size_t i : {size_t(0), size_t(1), subrs / 2, subrs - 1}) {
        // "dup i length RD": the index, then the length.
        add("dup ", i, "subroutine " + std::to_string(i) + " index");
    }
    // The lengths: the number after each "dup i " and after a few glyph names.
    for (size_t i : {size_t(0), size_t(3), subrs - 1}) {
        for (const std::string& v : values) {
            Bytes b;
            const std::string key = "dup " + std::to_string(i) + " ";
            if (text.Replace(key, 0, v, &b)) list.push_back({key + "length = " + v, std::move(b)});
        }
    }
    for (const char* glyph : {"/A ", "/g ", "/ampersand ", "/zero ", "/.notdef "}) {
        for (const std::string& v : values) {
            Bytes b;
            if (text.Replace(glyph, 0, v, &b)) list.push_back({std::string(glyph) + "length = " + v, std::move(b)});
        }
    }
    // Cut inside the eexec section.
    for (size_t cut : {font.size() / 4, font.size() / 2, font.size() - 600, font.size() - 1}) {
        list.push_back({"cut to " + std::to_string(cut), Bytes(font.begin(), font.begin() + long(cut))});
    }
}

// Loads the bytes as a resource font and draws glyphs of it: the pixels inked, or -1 when the
// font was refused.
int LoadAndDraw(const Mutant& mutant, bool trueType, int serial) {
    // An exact-size copy, so that a read past the end is one AddressSanitizer sees.
    std::unique_ptr<uint8_t[]> data(new uint8_t[mutant.bytes.size() + (mutant.bytes.empty() ? 1 : 0)]);
    std::copy(mutant.bytes.begin(), mutant.bytes.end(), data.get());
    const GpStatus status =
        KXGdipAddFontResourceMemory(data.get(), u"mutant", INT(mutant.bytes.size()));
    EXPECT_TRUE(status == Ok || status == InvalidParameter) << status;
    if (status != Ok) return -1;
    EXPECT_EQ(KXGdipSelectFont(u"mutant"), 1);
    WhiteTarget target(64, 64);
    GpSolidFill* ink = nullptr;
    EXPECT_EQ(KXGdipCreateSolidFill(0xFF000000, &ink), Ok);
    GpBrush* brush = reinterpret_cast<GpBrush*>(ink);
    // A matrix of its own for each font, so that no mask of an earlier one is found in the
    // glyph cache (the cache name is the family name they share).
    GpMatrix* m = nullptr;
    EXPECT_EQ(KXGdipCreateMatrix2(FixedFromInt(40) + serial, 0, 0, -FixedFromInt(40), FixedFromInt(8),
                                  FixedFromInt(50), &m),
              Ok);
    const test::LentHandle<Graphics> lent(target.g);
    GpGraphics* g = lent.get();
    const UINT16 codes[] = {0, 1, 3, 36, 'A', 'g', '&', 0x00E9, 0xFFFF};
    for (UINT16 code : codes) {
        for (INT mode : {0, 1, 2}) EXPECT_EQ(KXGdipPlaceGlyph(g, code, m, brush, mode), Ok);
    }
    if (!trueType) {
        for (const char* name : {"A", "ampersand", "g", ".notdef", "nosuchglyph"}) {
            EXPECT_EQ(KXGdipPlaceGlyphName(g, name, m, brush), Ok);
        }
    }
    KXGdipDeleteMatrix(m);
    KXGdipDeleteBrush(brush);
    EXPECT_EQ(KXGdipRemoveFontResource(u"mutant"), Ok);
    return target.Inked(0, 0, 64, 64);
}

// The fonts loaded and drawn one after the other; the pixels each inked, -1 for a refused one.
std::vector<int> LoadAndDrawAll(const Bytes& original, const std::vector<Mutant>& mutants,
                                bool trueType) {
    std::vector<int> inked;
    StartedLibrary library;
    printf("[ mutants  ] %zu\n", mutants.size());
    EXPECT_EQ(library.status, Ok);
    EXPECT_GT(LoadAndDraw({"unchanged", original}, trueType, 0), 0);
    int serial = 1;
    for (const Mutant& mutant : mutants) {
        SCOPED_TRACE(mutant.what);
        inked.push_back(LoadAndDraw(mutant, trueType, serial++));
    }
    ClearResourceFonts();
    return inked;
}

int Refused(const std::vector<int>& inked) { return int(std::count(inked.begin(), inked.end(), -1)); }

TEST(MutatedRealFonts, TrueType) {
    const std::string path = SystemFontPath("LiberationSans-Regular.ttf");
    KX5_REQUIRE_FONT(path);
    const Bytes font = ReadBytes(path);
    Mutants m(font);
    SfntMutants(font, m);
    GlyfMutants(font, m);
    const std::vector<int> inked = LoadAndDrawAll(font, m.list, true);
    // A directory offset past the end is refused; some damage to one glyph is harmless.
    EXPECT_GT(Refused(inked), 0);
    EXPECT_LT(Refused(inked), int(inked.size()));
}

TEST(MutatedRealFonts, OpenTypeCff) {
    const std::string path = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
    KX5_REQUIRE_FONT(ReadBytes(path).empty() ? std::string() : path);
    const Bytes font = ReadBytes(path);
    Mutants m(font);
    SfntMutants(font, m);
    CffMutants(font, FindTable(font, "CFF ").at, m);
    const std::vector<int> inked = LoadAndDrawAll(font, m.list, false);
    EXPECT_GT(Refused(inked), 0);
    EXPECT_LT(Refused(inked), int(inked.size()));
}

TEST(MutatedRealFonts, Type1) {
    const std::string path = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
    KX5_REQUIRE_FONT(ReadBytes(path).empty() ? std::string() : path);
    const Bytes font = ReadBytes(path);
    std::vector<Mutant> mutants;
    Type1Mutants(font, mutants);
    const std::vector<int> inked = LoadAndDrawAll(font, mutants, false);
    // Missing or unreadable keys are no error for a Type 1 font: it loads with what it has.
    // Without charstrings it draws nothing.
    bool emptied = false;
    for (size_t i = 0; i < mutants.size(); ++i) {
        EXPECT_GE(inked[i], 0) << mutants[i].what;
        if (mutants[i].what == "CharStrings count = 0") {
            EXPECT_EQ(inked[i], 0);
            emptied = true;
        }
    }
    EXPECT_TRUE(emptied);
}

}  // namespace
}  // namespace kx5::test
