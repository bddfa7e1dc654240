// Truncated and corrupted CFF and Type 1 data: every font either loads or is refused, and
// every glyph of one that loads draws without reading outside the data or recursing without
// end (the suite runs under AddressSanitizer in CI).
#include <gtest/gtest.h>

#include "fonts/PostScriptTestSupport.h"

namespace kx5::test {
namespace {

// Damages fonts built in memory and checks that loading and drawing them stays bounded. BuildCff
// and BuildType1 turn recipes into bytes, a test then cuts, overwrites or fills those bytes with
// extreme values, and LoadAndDraw takes the result through the loader and the charstring
// interpreter. Tests of file structure look at whether a font comes back. Tests of charstrings
// need the font to load, then look at the interpreter's state after one glyph. Where either
// outcome is acceptable, surviving the run is the whole check.
const Bytes kEndchar = {14};
// Moves to (10, 20), then draws lines to (110, 20) and (110, 120): the operands are relative to
// the current point.
const Bytes kTriangle = Cs({{{10, 20}, {21}}, {{100, 0}, {5}}, {{0, 100}, {5}}, {{}, {14}}});

// Loads the data and, when a font is made, draws each of its glyphs; true when it loaded.
bool LoadAndDraw(const Bytes& data) {
    FontPtr font = FontFromBytes(data);
    // A borrowed pointer: font owns the object and must outlive the drawing loop.
    PostScriptFont* f = AsPostScript(font);
    if (!f) return false;
    // A damaged count can claim far more glyphs than the data holds, so the cap keeps the
    // byte-by-byte tests quick.
    for (uint32_t g = 0; g < f->glyphCount && g < 2000; ++g) {
        Path path;
        Outline(*f, g, &path);
    }
    return true;
}

// A small CFF font that uses both kinds of subroutine and its own charset and encoding, so that
// damage can reach each of these parsers. Type 2 charstrings add a bias of 107 to subroutine
// numbers in short lists, so the operand -107 calls number 0.
CffRecipe Sample() {
    CffRecipe recipe;
    recipe.strings = {"extra"};
    recipe.charstrings = {kEndchar, kTriangle, Cs({{{10, 10}, {21}}, {{-107}, {10}}, {{}, {14}}}),
                          Cs({{{5, 5}, {21}}, {{-107}, {29}}, {{}, {14}}})};
    recipe.subrs = {Cs({{{50, 0, 0, 50}, {5}}, {{}, {11}}})};
    recipe.gsubrs = {Cs({{{0, 30, 30, 30, 30, 0}, {8}}, {{}, {11}}})};
    recipe.charsetId = -1;
    // Format 2 with one range: string id 34 and the 2 after it, which names glyphs 1 to 3 "A", "B"
    // and "C".
    recipe.customCharset = {2, 0, 34, 0, 2};
    recipe.encodingId = -1;
    // Format 1 with one range: code 0x41 and the 2 after it, so 0x41 to 0x43 lead to glyphs 1 to
    // 3.
    recipe.customEncoding = {1, 1, 0x41, 2};
    return recipe;
}

// The data with the five-byte operand of a DICT operator replaced (the first such operator:
// the Top DICT's, or for 19 the Private DICT's).
Bytes WithTopDictOperand(Bytes data, uint8_t op, int32_t value) {
    // Starts after the four header bytes. The search finds an operand only if it is stored in the
    // five-byte form, prefix 29, directly before its operator. For Private (18), which takes a
    // size and an offset, that is the offset, and the size stays as it was.
    for (size_t i = 4; i + 5 < data.size(); ++i) {
        if (data[i] != 29 || data[i + 5] != op) continue;
        const Bytes v = Int5(value);
        std::copy(v.begin(), v.end(), data.begin() + long(i));
        return data;
    }
    // Without this, a changed recipe would hand back undamaged data and the caller would test
    // nothing.
    ADD_FAILURE() << "no operator " << int(op);
    return data;
}

TEST(CorruptCff, EveryTruncationLoadsOrFailsCleanly) {
    const Bytes whole = BuildCff(Sample());
    ASSERT_TRUE(LoadAndDraw(whole));
    int loaded = 0;
    for (size_t size = 5; size < whole.size(); ++size)
        loaded += LoadAndDraw(Bytes(whole.begin(), whole.begin() + long(size)));
    // Cut anywhere before the subroutines' end, the font has a table past its end.
    EXPECT_EQ(loaded, 0);
}

TEST(CorruptCff, EveryByteSetToEachOfSomeValuesLoadsOrFailsCleanly) {
    const Bytes whole = BuildCff(Sample());
    for (size_t at = 4; at < whole.size(); ++at) {
        // The result is ignored because some changes are harmless and others fatal. The values
        // include operators the sample uses (5 and 10) and 0x1D, the 29 that starts a five-byte
        // operand.
        for (uint8_t value : {0x00, 0x01, 0x05, 0x0A, 0x1D, 0x7F, 0xFF}) {
            Bytes data = whole;
            data[at] = value;
            LoadAndDraw(data);
        }
    }
}

TEST(CorruptCff, HostileHeadersAndOffsets) {
    const Bytes whole = BuildCff(Sample());
    const size_t nameIndex = 4;
    // Overwrites bytes in a fresh copy, so the cases don't add up. The Name INDEX begins with a
    // two-byte count at 4, then the offset size at 6 and the offsets from 7.
    auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        Bytes data = whole;
        size_t i = at;
        for (uint8_t b : bytes) data[i++] = b;
        return data;
    };
    const struct {
        const char* what;
        Bytes data;
    } cases[] = {
        {"Name INDEX count 65535", with(nameIndex, {0xFF, 0xFF})},
        {"Name INDEX offSize 0", with(nameIndex + 2, {0})},
        {"Name INDEX offSize 5", with(nameIndex + 2, {5})},
        {"header size past the end", with(2, {0xFF})},
        {"first offset not 1", with(nameIndex + 3, {2})},
        {"last offset past the end", with(nameIndex + 4, {0xFF})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(LoadAndDraw(c.data));
    }
    // Each offset of the Top DICT pointed past the end or before the start.
    for (uint8_t op : {15, 16, 17, 18}) {
        // The second value is the first position past the data, and the last would overflow a
        // 32-bit sum of offset and length.
        for (int32_t offset :
             {-5, int32_t(whole.size()), int32_t(whole.size()) + 1000, 0x7FFFFFFF}) {
            SCOPED_TRACE(std::to_string(op) + " at " + std::to_string(offset));
            EXPECT_FALSE(LoadAndDraw(WithTopDictOperand(whole, op, offset)));
        }
    }
    // A Subrs offset (from the Private DICT) outside the data.
    for (int32_t offset : {-100000, 100000}) {
        const Bytes data = WithTopDictOperand(whole, 19, offset);
        EXPECT_FALSE(LoadAndDraw(data)) << offset;
    }
}

TEST(CorruptCff, HostileCharstringsEndTheGlyph) {
    Bytes many;
    for (int i = 0; i < 10000; ++i) many = Cat(many, Num(1));
    Bytes deep;  // 10 000 nested calls of subroutine 0, which calls itself
    // Glyph 1 of each case. In the repeated-call case subroutine 0 calls itself seven times: if
    // calls nested too deeply were merely skipped, ten levels would already mean 7^10, about 282
    // million calls, so the total work needs a limit as well as the depth. The outside numbers
    // become 107, -1 and 30107 after the bias, with one subroutine present. The hintmask follows
    // 12 operands, which make six stems, and lacks its one mask byte.
    const struct {
        const char* what;
        Bytes glyph;
        std::vector<Bytes> subrs, gsubrs;
    } cases[] = {
        {"self-calling local subroutine",
         Cs({{{-107}, {10}}, {{}, {14}}}),
         {Cs({{{-107}, {10}}, {{}, {11}}})},
         {}},
        {"self-calling global subroutine",
         Cs({{{-107}, {29}}, {{}, {14}}}),
         {},
         {Cs({{{-107}, {29}}, {{}, {11}}})}},
        {"mutual recursion", Cs({{{-107}, {10}}}), {Cs({{{-107}, {29}}})}, {Cs({{{-107}, {10}}})}},
        {"a subroutine calling itself many times",
         Cs({{{0, 0}, {21}}, {{-107}, {10}}, {{}, {14}}}),
         {Cat(Cs({{{1, 1}, {5}}}),
              Cat(Cs({{{-107}, {10}}, {{-107}, {10}}, {{-107}, {10}}, {{-107}, {10}}}),
                  Cs({{{-107}, {10}}, {{-107}, {10}}, {{-107}, {10}}, {{}, {11}}})))},
         {}},
        {"10 000 operands", Cat(many, Cs({{{}, {21}}, {{}, {14}}})), {}, {}},
        {"subroutine numbers outside",
         Cs({{{0}, {10}}, {{-108}, {10}}, {{30000}, {29}}, {{}, {14}}}),
         {kEndchar},
         {kEndchar}},
        {"hintmask past the end",
         Cs({{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {18}}, {{}, {19}}}),
         {},
         {}},
        {"operand cut off", Bytes{28, 1}, {}, {}},
        {"escape cut off", Bytes{139, 139, 12}, {}, {}},
        {"32-bit operand cut off", Bytes{255, 0, 0}, {}, {}},
        {"no endchar", Cs({{{10, 10}, {21}}, {{5, 5}, {5}}}), {}, {}},
        {"seac of itself", Cs({{{0, 0, 0x41, 0x41}, {14}}}), {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CffRecipe recipe;
        // Forty glyphs, so that number 34 exists: the accent composition in glyph 1 then leads to
        // a glyph that composes itself.
        std::vector<Bytes> glyphs(40, kEndchar);
        glyphs[1] = c.glyph;
        glyphs[34] = Cs({{{0, 0, 0x41, 0x41}, {14}}});  // "A" is seac of itself too
        recipe.charstrings = glyphs;
        recipe.subrs = c.subrs;
        recipe.gsubrs = c.gsubrs;
        FontPtr font = FontFromBytes(BuildCff(recipe));
        PostScriptFont* f = AsPostScript(font);
        // The damage is confined to charstrings, so the font itself has to load.
        ASSERT_NE(f, nullptr);
        Path path;
        Outline(*f, 1, &path);
        EXPECT_TRUE(f->Machine().noSubpath);  // ended and reset
        // Ties the size of the path to the interpreter's step limit, so runaway drawing fails here
        // even if it does end.
        EXPECT_LE(path.PointCount(), 4 * kMaxCharstringSteps);
        // The next glyph starts from (0, 0) again.
        Path next;
        // The interpreter's state belongs to the font and is shared between glyphs, so a position
        // left by the aborted glyph would show up here.
        Outline(*f, 34, &next);
        EXPECT_EQ(f->Machine().current.x, 0);
    }
}

TEST(CorruptCff, ADictOf10000OperandsIsRefused) {
    CffRecipe recipe;
    recipe.charstrings = {kEndchar};
    for (int i = 0; i < 10000; ++i) recipe.extraTopDict = Cat(recipe.extraTopDict, Num(1));
    // The operator that ends the operand list. Too many operands in a DICT refuse the whole font,
    // whereas in a charstring they cost only that glyph.
    recipe.extraTopDict.push_back(5);
    EXPECT_FALSE(LoadAndDraw(BuildCff(recipe)));
}

// Type 1 subroutine numbers carry no bias. "A" calls subroutine 0 for a line, while "B" calls
// subroutine 1, which calls itself, so even the undamaged sample exercises the recursion limit.
Type1Recipe Type1Sample() {
    Type1Recipe recipe;
    recipe.subrs = {Cs({{{100, 0}, {5}}, {{}, {11}}}), Cs({{{1}, {10}}, {{}, {11}}})};
    recipe.glyphs = {{".notdef", kEndchar},
                     {"A", Cs({{{0, 500}, {13}}, {{10, 20}, {21}}, {{0}, {10}}, {{}, {14}}})},
                     {"B", Cs({{{0, 500}, {13}}, {{1}, {10}}, {{}, {14}}})}};
    return recipe;
}

TEST(CorruptType1, EveryTruncationLoadsOrFailsCleanly) {
    const Bytes whole = BuildType1(Type1Sample());
    ASSERT_TRUE(LoadAndDraw(whole));
    const size_t eexec = std::string(whole.begin(), whole.end()).find("eexec");
    for (size_t size = 2; size < whole.size(); ++size) {
        const bool loaded = LoadAndDraw(Bytes(whole.begin(), whole.begin() + long(size)));
        // Unlike CFF, a Type 1 font cut short still loads once the word "eexec" is complete, with
        // whatever could be read after it. If the word starts at 100, sizes up to 104 are refused
        // and 105 is the first to load.
        EXPECT_EQ(loaded, size >= eexec + 5) << size;
    }
}

TEST(CorruptType1, HostileTextLoadsOrFailsCleanly) {
    const std::string eexec = "currentfile eexec\n";
    // Puts the program behind a minimal clear-text header, encrypted with the standard eexec key
    // and four leading bytes, so the damage reaches the private-part parser instead of being lost
    // as noise.
    auto plain = [&](const std::string& program) {
        Bytes priv = Encrypt(Str(program), 55665, 4);
        return Cat(Str("%!FontType1\n/FontName /Bad def\n" + eexec), priv);
    };
    const std::string rd = " RD ";
    // Only the case without eexec is refused. Bad counts, lengths and unfinished entries in the
    // private part must leave a font that loads, possibly with fewer glyphs.
    const struct {
        const char* what;
        Bytes data;
        bool loads;
    } cases[] = {
        {"no eexec", Str("%!PS-AdobeFont-1.0\n/FontName /X def\n"), false},
        {"eexec with no data", Str("%!PS\n/FontName /X def\ncurrentfile eexec"), true},
        {"eexec with three bytes", Str("%!PS\ncurrentfile eexec\nabc"), true},
        {"huge counts", plain("/Subrs 2147483647 array\n/CharStrings 99999999 dict\n"), true},
        {"negative counts", plain("/Subrs -5 array\n/CharStrings -1 dict\n"), true},
        {"lengths past the end",
         plain("/Subrs 1 array\ndup 0 5000 RD xx\n/CharStrings 1 "
               "dict\n/A 9999 RD abc"),
         true},
        {"negative length",
         plain("/Subrs 1 array\ndup 0 -4 RD xxxx\n/CharStrings 1 dict\n/A -3"
               " RD abcd"),
         true},
        {"length below lenIV", plain("/CharStrings 1 dict\n/A 2 RD ab ND\n"), true},
        {"name to the end", plain("/FontName /Unended"), true},
        {"FontMatrix cut off", plain("/FontMatrix [0.001 0"), true},
        {"encoding cut off", plain("/Encoding 256 array\ndup 65 /A"), true},
        {"encoding dup without put", plain("/Encoding 256 array\ndup 65 /A\ndup 66 /B put\n"),
         true},
        {"lenIV huge", plain("/lenIV 2000000000 def\n/CharStrings 1 dict\n/A 4 RD abcd ND\n"),
         true},
        {"dup at the very end", plain("/Subrs 3 array\ndup"), true},
        {"slash at the very end", plain("/CharStrings 3 dict\n/"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LoadAndDraw(c.data), c.loads);
    }
}

TEST(CorruptType1, HostileCharstringsEndTheGlyph) {
    Bytes many;
    for (int i = 0; i < 10000; ++i) many = Cat(many, Num(1));
    const struct {
        const char* what;
        std::vector<Bytes> subrs;
        Bytes glyph;
    } cases[] = {
        {"self-calling subroutine", {Cs({{{0}, {10}}, {{}, {11}}})}, Cs({{{0}, {10}}, {{}, {14}}})},
        {"10 000 operands", {}, Cat(many, Cs({{{}, {21}}}))},
        {"10 000 values through callothersubr",
         {},
         Cat(many, Cs({{{}, {12, 16}}, {{}, {12, 17}}}))},
        {"pop with nothing passed", {}, Cs({{{}, {12, 17}}, {{}, {12, 17}}, {{}, {21}}})},
        {"div by zero", {}, Cs({{{5, 0}, {12, 12}}, {{0}, {21}}})},
        {"seac of itself", {}, Cs({{{0, 0, 0, 0x41, 0x41}, {12, 6}}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Type1Recipe recipe;
        recipe.subrs = c.subrs;
        recipe.glyphs = {{".notdef", kEndchar}, {"A", c.glyph}};
        FontPtr font = FontFromBytes(BuildType1(recipe));
        PostScriptFont* f = AsPostScript(font);
        ASSERT_NE(f, nullptr);
        Path path;
        Outline(*f, 2, &path);
        // Holds even for glyphs that never reach endchar: however a charstring stops, the open
        // subpath is finished.
        EXPECT_TRUE(f->Machine().noSubpath);
    }
}

// Every allocation of a load made to fail in turn: the load fails without leaving anything
// behind (LeakSanitizer checks that under AddressSanitizer), until enough succeed.
TEST(PostScriptOutOfMemory, AFailedAllocationFailsTheLoadCleanly) {
    for (const Bytes& data : {BuildCff(Sample()), BuildType1(Type1Sample())}) {
        long countdown = 0;
        // Lets one more allocation succeed on each pass, so the failure point moves through the
        // load until a pass completes.
        for (;; ++countdown) {
            SetAllocationFailureCountdown(countdown);
            Font* font = CreateFontFromData(nullptr, data.data(), data.size());
            // Switched off before anything else runs, so that the checks and Delete aren't hit by
            // the injected failure.
            SetAllocationFailureCountdown(-1);
            if (font) {
                Delete(font);
                break;
            }
            // Ends the test if the load keeps failing for some other reason.
            ASSERT_LT(countdown, 1000);
        }
        // At least four passes must have failed, which shows that the injection really reaches the
        // loader.
        EXPECT_GT(countdown, 3);
    }
}

}  // namespace
}  // namespace kx5::test
