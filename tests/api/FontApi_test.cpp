// The font exports: the installed collection built at start-up from a device root and the
// registry, families, fonts and resource fonts.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>

#include "api/Handles.h"
#include "fonts/Font.h"
#include "fonts/FontCollection.h"
#include "fonts/FontTestSupport.h"
#include "fonts/ResourceFontList.h"
#include "fonts/TextTestSupport.h"
#include "foundation/platform/PlatformTesting.h"
#include "foundation/platform/Registry.h"
#include "graphics/Lifecycle.h"

namespace kx5::test {
namespace {

// The two keys work as a pair: a value under the first gives a font's path, and the number of the
// same name under the second says whether it counts, where the tests below show 1 accepted and 2
// passed over. FaceRoot spells both paths out again in its registry text, so a change here must be
// made there too.
constexpr char16_t kFontsKey[] = u"Software\\Apps\\KORVANE\\Quillon5\\GlyphBox\\Fonts";
constexpr char16_t kInstalledKey[] = u"Software\\Apps\\KORVANE\\Quillon5\\GlyphBox\\Installed";

// The size is in bytes and includes the closing zero: "\one.ttf" has 8 characters, so (8 + 1) * 2
// = 18 bytes are written. A failed ASSERT in this helper or the next leaves the helper alone; the
// calling test runs on, marked as failed.
void SetString(HKEY key, const char16_t* name, const char16_t* value) {
    const DWORD size = DWORD((std::u16string(value).size() + 1) * sizeof(char16_t));
    ASSERT_EQ(KXRegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), size),
              ERROR_SUCCESS);
}
void SetNumber(HKEY key, const char16_t* name, DWORD value) {
    ASSERT_EQ(KXRegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4),
              ERROR_SUCCESS);
}

// A device root whose \Windows holds the given system and case fonts, and an empty registry.
class FontRoot : public ::testing::Test {
  protected:
    void SetUp() override {
        // The start count belongs to the whole process. A start left over from another test would
        // mean that Start() here is not the first one, and the collection is built from the root
        // and registry in force at start-up.
        ASSERT_EQ(StartCount(), 0) << "another test left the library started";
        windows_ = dir_.MakeDir("Windows");
        platform::LoadRegistryFile(nullptr);
    }
    // The loop undoes nested starts, and also those of a test that an ASSERT ended early. The
    // registry and the resource font list are process-wide as well, so both are put back before
    // the next test.
    void TearDown() override {
        while (StartCount() > 0) KXGdiplusShutdown(0);
        platform::ResetRegistry();
        ClearResourceFonts();
    }
    // Gives false when the machine lacks the font, so that the caller can skip the test. Like
    // AddCase, it must come before Start(), because the folder is read at start-up.
    bool AddSystem(const std::string& name) {
        const std::string path = SystemFontPath(name);
        if (path.empty()) return false;
        dir_.Link(path, "Windows/" + name);
        return true;
    }
    // The file name under \Windows is the caller's choice because the folder is listed by name: it
    // decides the order in which fonts are added, and so which of two faces of one name comes
    // first.
    void AddCase(const std::string& name, const std::string& as) {
        dir_.Link(CaseFontPath(name), "Windows/" + as);
    }
    void Start() { ASSERT_EQ(KXGdiplusStartup(nullptr, nullptr, nullptr), Ok); }
    // The export answers Ok even when the library is not started and then gives a null collection,
    // so a caller that cares has to look at the pointer and not at the status.
    GpFontCollection* Installed() {
        GpFontCollection* c = nullptr;
        EXPECT_EQ(KXGdipNewInstalledFontCollection(&c), Ok);
        return c;
    }
    // For names that must be found: any other status is recorded as a failure. Tests of unknown
    // names, or of lookups without a start, call the export directly.
    GpFontFamily* Family(const char16_t* name) {
        GpFontFamily* family = nullptr;
        EXPECT_EQ(KXGdipCreateFontFamilyFromName(name, nullptr, &family), Ok);
        return family;
    }

    // The declaration order matters: root_ is built from dir_.path(), so dir_ has to exist first,
    // and it is destroyed last, after the device root has been given up.
    testing::TempDir dir_;
    std::string windows_;
    testing::ScopedDeviceRoot root_{dir_.path()};
};

TEST_F(FontRoot, FamiliesOfAStyledTypefaceAndItsFonts) {
    for (const char* f : {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf",
                          "LiberationSans-Italic.ttf", "LiberationSans-BoldItalic.ttf"})
        if (!AddSystem(f)) GTEST_SKIP() << "fonts-liberation2 not installed";
    AddCase("Basic.ttf", "basic.TTF");  // the pattern matches without regard to case
    dir_.Write("Windows/notes.txt", "not a font");
    // This name passes the *.ttf pattern, so the file is opened and turned down for its contents,
    // while notes.txt fails on its name. Neither stops the start, and the count below stays at
    // four Liberation faces plus the case font.
    dir_.Write("Windows/broken.ttf", "not a font either");
    Start();
    INT count = -1;
    ASSERT_EQ(KXGdipGetFontCollectionFamilyCount(Installed(), &count), Ok);
    EXPECT_EQ(count, 2);  // names, not files
    EXPECT_EQ(ToObject(Installed())->fontCount, 5);

    GpFontFamily* regular = Family(u"liberation SANS");  // any case
    ASSERT_NE(regular, nullptr);
    WCHAR name[LF_FACESIZE];
    ASSERT_EQ(KXGdipGetFamilyName(regular, name, 0), Ok);
    EXPECT_EQ(std::u16string(name), u"Liberation Sans");
    GpFontFamily* missing = reinterpret_cast<GpFontFamily*>(1);
    EXPECT_EQ(KXGdipCreateFontFamilyFromName(u"Nonesuch", nullptr, &missing), FontFamilyNotFound);

    // The family found may be any style; make sure of the regular one.
    GpFont* font = nullptr;
    ASSERT_EQ(KXGdipCreateFont(regular, FixedFromInt(10), FontStyleRegular, UnitPoint, &font), Ok);
    // The family taken from the font is the one of the regular face itself. The style requests
    // below start from it and reach the other faces through the name they share.
    GpFontFamily* family = nullptr;
    ASSERT_EQ(KXGdipGetFamily(font, &family), Ok);
    INT style = -1;
    EXPECT_EQ(KXGdipGetFontStyle(font, &style), Ok);
    EXPECT_EQ(style, FontStyleRegular);
    GpFont* bold = nullptr;
    ASSERT_EQ(KXGdipCreateFont(family, FixedFromInt(12), FontStyleBold, UnitPoint, &bold), Ok);
    EXPECT_NE(bold, font);
    EXPECT_EQ(KXGdipGetFontStyle(bold, &style), Ok);
    EXPECT_EQ(style, FontStyleBold);
    EXPECT_EQ(Wide(static_cast<Font*>(ToObject(bold))->secondName), u"LiberationSans-Bold");
    // The created font is complete: it has its character map.
    EXPECT_EQ(static_cast<Font*>(ToObject(bold))->filePath, nullptr);
    GLYPHMETRICS gm;
    EXPECT_GT(KXGdipGetGlyphOutline(bold, 'A', GGO_NATIVE, &gm, 0, nullptr, nullptr), 0u);

    BOOL available = FALSE;
    EXPECT_EQ(KXGdipIsStyleAvailable(family, FontStyleBoldItalic, &available), Ok);
    EXPECT_TRUE(available);
    // A style with no face of its own is an answer, not an error: the call returns Ok and writes
    // FALSE over the TRUE left by the check before.
    EXPECT_EQ(KXGdipIsStyleAvailable(family, FontStyleUnderline, &available), Ok);
    EXPECT_FALSE(available);
}

TEST_F(FontRoot, CreateFontOnARegularFamilyPicksTheBoldFileOrFails) {
    if (!AddSystem("DejaVuSans.ttf") || !AddSystem("DejaVuSans-Bold.ttf")) GTEST_SKIP();
    Start();
    GpFontFamily* family = Family(u"DejaVu Sans");
    GpFont* regular = nullptr;
    ASSERT_EQ(KXGdipCreateFont(family, FixedFromInt(10), FontStyleRegular, UnitPoint, &regular),
              Ok);
    // The family found by name may belong to the bold face, depending on the order in the folder.
    // Going through the regular font's own family makes sure that the bold request has to move
    // from one face to another.
    GpFontFamily* regularFamily = nullptr;
    KXGdipGetFamily(regular, &regularFamily);
    GpFont* bold = nullptr;
    ASSERT_EQ(KXGdipCreateFont(regularFamily, FixedFromInt(10), FontStyleBold, UnitPoint, &bold),
              Ok);
    EXPECT_EQ(Wide(static_cast<Font*>(ToObject(bold))->secondName), u"DejaVuSans-Bold");
    // There is a regular and a bold file but no italic one. The request fails with
    // FontStyleNotFound; the regular face is not handed out in its place.
    GpFont* italic = reinterpret_cast<GpFont*>(1);
    EXPECT_EQ(
        KXGdipCreateFont(regularFamily, FixedFromInt(10), FontStyleItalic, UnitPoint, &italic),
        FontStyleNotFound);

    // One shared font: a second creation changes what every handle reports.
    GpFont* again = nullptr;
    ASSERT_EQ(
        KXGdipCreateFont(regularFamily, FixedFromInt(20), FontStyleRegular, UnitPixel, &again), Ok);
    EXPECT_EQ(again, regular);
    Fixed size = 0;
    GpUnit unit = -1;
    // The size is read through the first handle, made as 10 points, and gives the 20 pixels of the
    // second creation. Code that needs two sizes of one face must therefore create the font again
    // before each use.
    EXPECT_EQ(KXGdipGetFontSize(regular, &size), Ok);
    EXPECT_EQ(KXGdipGetFontUnit(regular, &unit), Ok);
    EXPECT_EQ(size, FixedFromInt(20));
    EXPECT_EQ(unit, UnitPixel);
    GpFont* clone = nullptr;
    EXPECT_EQ(KXGdipCloneFont(regular, &clone), Ok);
    EXPECT_EQ(clone, regular);
    EXPECT_EQ(KXGdipDeleteFont(clone), Ok);
    EXPECT_EQ(KXGdipGetFontSize(regular, &size), Ok);  // nothing was released
}

// One face of a family in a device root: a file linked into \Windows under the name `as` (the
// folder lists by name, and each font goes before those of its name already in), or, with no
// `as`, a file under \Fonts listed in the registry, values in table order.
struct Face {
    // A slash anywhere in the string marks a path, which is used as it stands; a bare file name is
    // looked up among the system fonts.
    std::string file;  // a system font, or a path made by the test
    // Only the pointer is held, so the string must live until the FaceRoot has been built. Null
    // sends the face to the registry.
    const char* as;
};

// A device root holding faces, with the library started on it for the object's life.
class FaceRoot {
  public:
    // All links and registry values are in place before the library starts, since it reads them
    // then. If a system font is not installed, the constructor leaves early with `missing` set and
    // the library not started, and the caller must check that before anything else.
    explicit FaceRoot(const std::vector<Face>& faces) {
        dir_.MakeDir("Windows");
        std::string registry;
        int n = 0;
        for (const Face& face : faces) {
            const std::string path =
                face.file.find('/') == std::string::npos ? SystemFontPath(face.file) : face.file;
            if (path.empty()) {
                missing = true;
                return;
            }
            if (face.as) {
                dir_.Link(path, std::string("Windows/") + face.as);
                continue;
            }
            // The number counts registered faces alone, as folder faces have already gone on to
            // the next turn: the first registered face is f0.ttf wherever it stands in the table.
            const std::string name = "f" + std::to_string(n++) + ".ttf";
            dir_.MakeDir("Fonts");
            dir_.Link(path, "Fonts/" + name);
            // Each face takes two lines of tab-separated key, value name, type and data: its path
            // under Fonts and a 1 under Installed, joined by the same value name. The lines follow
            // the order of the table, which sets the order of the values.
            registry += std::string("Software\\Apps\\KORVANE\\Quillon5\\GlyphBox\\Fonts\t") + name +
                        "\tREG_SZ\t\\Fonts\\" + name + "\n" +
                        "Software\\Apps\\KORVANE\\Quillon5\\GlyphBox\\Installed\t" + name +
                        "\tREG_DWORD\t1\n";
        }
        EXPECT_TRUE(platform::LoadRegistryFile(dir_.Write("registry.txt", registry).c_str()));
        EXPECT_EQ(KXGdiplusStartup(nullptr, nullptr, nullptr), Ok);
        started_ = true;
    }
    // The body runs before the members are destroyed, so the library shuts down while the device
    // root and its directory still exist. A root that left its constructor early has no start to
    // undo.
    ~FaceRoot() {
        if (started_) KXGdiplusShutdown(0);
        platform::ResetRegistry();
    }
    bool missing = false;

  private:
    testing::TempDir dir_;
    testing::ScopedDeviceRoot root_{dir_.path()};
    bool started_ = false;
};

// The regular font a family name gives, as drawing code asks for it.
GpFont* RegularFont(const char16_t* name) {
    // The family may be that of any face with this name; the request for the regular style then
    // decides the face. Each call also sets the shared font to 24 pixels, which makes the drawings
    // of different roots comparable.
    GpFontFamily* family = nullptr;
    EXPECT_EQ(KXGdipCreateFontFamilyFromName(name, nullptr, &family), Ok);
    GpFont* font = nullptr;
    EXPECT_EQ(KXGdipCreateFont(family, FixedFromInt(24), FontStyleRegular, UnitPixel, &font), Ok);
    return font;
}

std::vector<COLORREF> DrawnBy(GpFont* font) {
    TextCanvas canvas(360, 40);
    Ink ink;
    // The box gives the corner (4, 4) and no width or height, so it places the text without
    // setting a size for it.
    const FixedRect box{FixedFromInt(4), FixedFromInt(4), 0, 0};
    EXPECT_EQ(KXGdipDrawString(canvas.g, u"Hamburgefonstiv", -1, font, &box, nullptr, ink.brush()),
              Ok);
    return canvas.Pixels();
}

// A null font gives an empty name, so a failed lookup shows up as a mismatch of names and not as a
// crash.
std::u16string SecondName(GpFont* font) {
    return font ? Wide(static_cast<Font*>(ToObject(font))->secondName) : std::u16string();
}

struct Layout {
    const char* what;
    std::vector<Face> faces;
    // Checked before the result is judged: if the search met the plain face straight away, the
    // layout would pass without testing the choice.
    const char16_t* firstMet;  // the font the name search meets first in this root
};

// Every layout puts another face of the regular style where the name search meets it first;
// the plainly named face is still the one a name, the family list and each style's font
// lead to, and it draws as it does alone in a root.
void ExpectPlainRegular(const char16_t* family, const std::string& plainFile,
                        const std::u16string& plainName, const std::vector<Layout>& layouts) {
    // The reference pixels are kept outside the block because its root has to end there: each
    // FaceRoot starts the library for itself, and the collection is built from the root in force
    // at that time.
    std::vector<COLORREF> alone;
    {
        FaceRoot root({{plainFile, "only.ttf"}});
        if (root.missing) GTEST_SKIP() << plainFile << " not installed";
        GpFont* font = RegularFont(family);
        ASSERT_EQ(SecondName(font), plainName);
        alone = DrawnBy(font);
        // At least one pixel must differ from the paper. Two blank canvases would compare equal
        // below and prove nothing.
        ASSERT_NE(std::count(alone.begin(), alone.end(), kPaper), std::ptrdiff_t(alone.size()));
    }
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.what);
        FaceRoot root(layout.faces);
        if (root.missing) GTEST_SKIP() << "a font of the family is not installed";
        const FontCollection* c = InstalledFontCollection();
        ASSERT_NE(c, nullptr);
        // The index is that of the face the search lands on, which need not be the first of its
        // name in the collection. The layouts below depend on that difference.
        const int32_t met = c->FindIndex(family);
        ASSERT_GE(met, 0);
        ASSERT_EQ(Wide(c->fonts[met]->secondName), std::u16string(layout.firstMet));

        GpFont* font = RegularFont(family);
        EXPECT_EQ(SecondName(font), plainName);
        EXPECT_TRUE(DrawnBy(font) == alone) << "drawn unlike the face alone";
        GpFontFamily* plain = nullptr;
        ASSERT_EQ(KXGdipGetFamily(font, &plain), Ok);
        GpFontFamily* named = nullptr;
        ASSERT_EQ(KXGdipCreateFontFamilyFromName(family, nullptr, &named), Ok);
        // The name finds the style of the font it meets; of the regular style, the plain face.
        if (c->fonts[met]->style == FontStyleRegular)
            EXPECT_EQ(named, plain);
        else
            EXPECT_EQ(named, ToHandle(c->fonts[met]->family));

        // The family list hands out the first font of the name: the font of its style is the
        // plain face too.
        GpFontFamily* listed[4] = {};
        // This must start at 0: the list call reads the count as well as writing it, and counts
        // what is already there against the size of the array.
        INT found = 0;
        ASSERT_EQ(KXGdipGetFontCollectionFamilyList(ToHandle(const_cast<FontCollection*>(c)), 4,
                                                    listed, &found),
                  Ok);
        for (INT i = 0; i < found; ++i) {
            WCHAR name[LF_FACESIZE];
            KXGdipGetFamilyName(listed[i], name, 0);
            if (std::u16string(name) != family) continue;
            GpFont* again = nullptr;
            // This sets the same shared font to 12 pixels, so it has to come after the drawing at
            // 24 pixels has been compared.
            EXPECT_EQ(
                KXGdipCreateFont(listed[i], FixedFromInt(12), FontStyleRegular, UnitPixel, &again),
                Ok);
            EXPECT_EQ(again, font);
        }
    }
}

// Layouts of the files this reader accepts: the ExtraLight file (its first family name is
// "DejaVu Sans Light" anyway) and FreeSansOblique have two kerning subtables and are not read.
TEST(RegularFace, DejaVuSansIsItsBookFace) {
    // In the first layout, a.ttf to d.ttf are added in turn, each before the last, which gives
    // Bold Oblique, Oblique, Book, Bold. The search meets Oblique, the second of the four, as a
    // search by halving would. Adding or removing a face in a layout can thus change firstMet.
    ExpectPlainRegular(u"DejaVu Sans", "DejaVuSans.ttf", u"DejaVuSans",
                       {{"the folder meets Oblique first",
                         {{"DejaVuSans-Bold.ttf", "a.ttf"},
                          {"DejaVuSans.ttf", "b.ttf"},
                          {"DejaVuSans-Oblique.ttf", "c.ttf"},
                          {"DejaVuSans-BoldOblique.ttf", "d.ttf"}},
                         u"DejaVuSans-Oblique"},
                        {"the folder meets Bold first, and Bold Oblique before Book",
                         {{"DejaVuSans-Oblique.ttf", "a.ttf"},
                          {"DejaVuSans.ttf", "b.ttf"},
                          {"DejaVuSans-Bold.ttf", "c.ttf"},
                          {"DejaVuSans-BoldOblique.ttf", "d.ttf"}},
                         u"DejaVuSans-Bold"},
                        {"the registry meets Oblique first",
                         {{"DejaVuSans-BoldOblique.ttf", nullptr},
                          {"DejaVuSans-Oblique.ttf", nullptr},
                          {"DejaVuSans.ttf", nullptr}},
                         u"DejaVuSans-Oblique"},
                        {"a registered Oblique goes before Book in the folder",
                         {{"DejaVuSans.ttf", "a.ttf"}, {"DejaVuSans-Oblique.ttf", nullptr}},
                         u"DejaVuSans-Oblique"}});
}

TEST(RegularFace, FreeSansIsItsRegularFace) {
    // In the first layout the group stands as Bold, Bold Oblique, FreeSans; in the second as the
    // registered Bold Oblique, Bold, FreeSans. The middle one of the three is met each time, so
    // firstMet differs although the faces are the same.
    ExpectPlainRegular(u"FreeSans", "FreeSans.ttf", u"FreeSans",
                       {{"the folder meets Bold Oblique first",
                         {{"FreeSans.ttf", "a.ttf"},
                          {"FreeSansBoldOblique.ttf", "b.ttf"},
                          {"FreeSansBold.ttf", "c.ttf"}},
                         u"FreeSansBoldOblique"},
                        {"the folder meets Bold first, a registered Bold Oblique before it",
                         {{"FreeSans.ttf", "a.ttf"},
                          {"FreeSansBold.ttf", "b.ttf"},
                          {"FreeSansBoldOblique.ttf", nullptr}},
                         u"FreeSansBold"}});
}

// With no plainly named regular face the first met stays the one found, as it always was.
TEST(RegularFace, WithoutAPlainFaceTheFirstMetStays) {
    // Neither file has a plain regular name, yet the regular request succeeds: these oblique faces
    // count as regular in style. b.ttf is added before a.ttf, so Bold Oblique leads and is the one
    // met.
    FaceRoot root({{"DejaVuSans-Oblique.ttf", "a.ttf"}, {"DejaVuSans-BoldOblique.ttf", "b.ttf"}});
    if (root.missing) GTEST_SKIP() << "fonts-dejavu not installed";
    EXPECT_EQ(SecondName(RegularFont(u"DejaVu Sans")), u"DejaVuSans-BoldOblique");
}

// The case font with its subfamily and PostScript names replaced (each no longer than
// "Regular" and "Kx5Test-Regular") in every record of the name table.
std::string NamedCaseFont(const testing::TempDir& dir, const std::string& subfamily,
                          const std::string& ps) {
    // The strings are overwritten in place inside a copy of the file, so no table moves and no
    // offset changes; only the bytes and the lengths of the two names differ from the case font.
    Bytes b = ReadBytes(CaseFontPath("Basic.ttf"));
    const auto get16 = [&](size_t at) { return uint16_t(b[at] << 8 | b[at + 1]); };
    const auto get32 = [&](size_t at) { return uint32_t(get16(at)) << 16 | get16(at + 2); };
    size_t table = 0;
    // The table directory starts at byte 12 with 16 bytes to an entry: the tag comes first and the
    // table's offset 8 bytes in. The number of entries is at byte 4. An offset of 0 would be the
    // file header, so 0 can stand for not found.
    for (uint32_t i = 0; i < get16(4); ++i)
        if (get32(12 + 16 * i) == SfntTag('n', 'a', 'm', 'e')) table = get32(12 + 16 * i + 8);
    EXPECT_NE(table, 0u);
    // The name table holds its record count at byte 2 and the start of its string storage at byte
    // 4. Records of 12 bytes follow from byte 6, with the platform at 0, the name id at 6, the
    // length at 8 and the string's offset at 10.
    const size_t strings = table + get16(table + 4);
    for (uint32_t i = 0; i < get16(table + 2); ++i) {
        const size_t record = table + 6 + 12 * i;
        const uint16_t id = get16(record + 6);
        // Id 2 is the subfamily and id 6 the PostScript name. The family name stays as it is, so
        // all the faces made here share "Kx5 Test".
        if (id != 2 && id != 6) continue;
        const std::string& text = id == 2 ? subfamily : ps;
        // Platforms 0 and 3 store big-endian UTF-16, two bytes to a character; other records are
        // taken as one byte to a character.
        const bool wide = get16(record) == 0 || get16(record) == 3;
        const size_t unit = wide ? 2 : 1;
        // The new text must fit into the old one's space, or it would run over the string stored
        // next to it.
        EXPECT_LE(text.size() * unit, get16(record + 8));
        const size_t at = strings + get16(record + 10);
        for (size_t k = 0; k < text.size(); ++k) {
            if (wide) b[at + 2 * k] = 0;
            // The low byte of character k: with k = 1, a wide record has its zero at byte 2 and
            // the letter at byte 3, while a narrow one has the letter at byte 1.
            b[at + unit * k + unit - 1] = uint8_t(text[k]);
        }
        // The length is in bytes and its high half can be 0: the longest name allowed,
        // "Kx5Test-Regular", takes 15 * 2 = 30.
        b[record + 8] = 0;
        b[record + 9] = uint8_t(text.size() * unit);
    }
    return dir.Write("made/" + ps + ".ttf",
                     std::string(reinterpret_cast<const char*>(b.data()), b.size()));
}

// "Regular" leads, then "Book", "Normal" and "Roman"; case does not count, as in the style
// rule itself. Each row lists its faces in folder order, the one that must win among them.
TEST(RegularFace, PlainNamesInTheirOrder) {
    // Declared outside the loop because the roots link to the files made here, which must outlive
    // each of them.
    testing::TempDir made;
    struct Row {
        std::vector<const char*> subfamilies;
        const char* plain;
    };
    for (const Row& row :
         {Row{{"Roman", "Oblique"}, "Roman"}, Row{{"Normal", "Roman", "Oblique"}, "Normal"},
          Row{{"Oblique", "Roman", "Book", "Normal"}, "Book"},
          Row{{"Book", "Roman", "Regular", "Normal", "Oblique"}, "Regular"},
          Row{{"Wide", "bOOK", "Oblique"}, "bOOK"}, Row{{"Oblique", "Bold", "Roman"}, "Roman"}}) {
        SCOPED_TRACE(row.plain);
        std::vector<Face> faces;
        std::vector<std::string> as;
        // All the file names are made before a pointer to one is taken. In a single loop,
        // push_back could move the strings and leave the earlier c_str() pointers dangling.
        for (size_t i = 0; i < row.subfamilies.size(); ++i)
            as.push_back(std::string(1, char('a' + i)) + ".ttf");
        for (size_t i = 0; i < row.subfamilies.size(); ++i)
            faces.push_back(
                {NamedCaseFont(made, row.subfamilies[i], std::string("Kx5-") + row.subfamilies[i]),
                 as[i].c_str()});
        FaceRoot root(faces);
        // The PostScript name carries the subfamily exactly as the row spells it, so it tells
        // which face won. In the first row the files are Roman, then Oblique; Oblique is added in
        // front and met first, yet "Kx5-Roman" must come back.
        EXPECT_EQ(SecondName(RegularFont(u"Kx5 Test")), WidePath(std::string("Kx5-") + row.plain));
    }
}

TEST_F(FontRoot, FamilyMetricsAndHeights) {
    AddCase("Basic.ttf", "basic.ttf");
    Start();
    GpFontFamily* family = Family(u"Kx5 Test");
    UINT16 value = 0;
    ASSERT_EQ(KXGdipGetEmHeight(family, 0, &value), Ok);
    EXPECT_EQ(value, 700);
    ASSERT_EQ(KXGdipGetCellAscent(family, 0, &value), Ok);
    EXPECT_EQ(value, 900);
    ASSERT_EQ(KXGdipGetCellDescent(family, 0, &value), Ok);
    EXPECT_EQ(value, 250);
    ASSERT_EQ(KXGdipGetLineSpacing(family, 0, &value), Ok);
    EXPECT_EQ(value, 1150);  // lineGap 0 + 900 + 250
    GpFont* font = nullptr;
    ASSERT_EQ(KXGdipCreateFont(family, FixedFromInt(12), 0, UnitInch, &font), Ok);
    Fixed height = 0;
    // 12 points at 96 dpi: 16 pixels per em whatever the unit, times 1150 / 700, cut to 16
    // fraction bits: 1722660 / 65536 = 26.28570556640625.
    ASSERT_EQ(KXGdipGetFontHeightGivenDPI(font, FixedFromInt(96), &height), Ok);
    // The uncut product 16 * 1150 / 700 * 65536 is 1722660.57, and the fraction is dropped, not
    // rounded. The shift by 16 brings the 16 fraction bits to the 32 of a Fixed.
    EXPECT_EQ(height, Fixed(1722660) << 16);
    EXPECT_EQ(KXGdipGetFontHeightGivenDPI(nullptr, FixedFromInt(96), &height), InvalidParameter);
    EXPECT_EQ(KXGdipGetFontHeight(font, nullptr, &height), InvalidParameter);
}

TEST_F(FontRoot, RegisteredFontsAreReadFromTheLastValueToTheFirst) {
    dir_.Link(CaseFontPath("RegisteredOne.ttf"), "one.ttf");
    dir_.Link(CaseFontPath("RegisteredTwo.ttf"), "two.ttf");
    dir_.Link(CaseFontPath("BoldOblique.ttf"), "three.ttf");
    HKEY fonts, installed;
    ASSERT_EQ(KXRegCreateKeyExW(HKEY_LOCAL_MACHINE, kFontsKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                nullptr, &fonts, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(KXRegCreateKeyExW(HKEY_LOCAL_MACHINE, kInstalledKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                nullptr, &installed, nullptr),
              ERROR_SUCCESS);
    // The order of these calls gives the value indexes: One 0, Two 1, Three 2, Missing 3. Start-up
    // reads from 3 down to 0, and of these only Two and then One are added.
    SetString(fonts, u"One", u"\\one.ttf");
    SetString(fonts, u"Two", u"\\two.ttf");
    SetString(fonts, u"Three", u"\\three.ttf");  // not installed: 2, not 1
    SetString(fonts, u"Missing", u"\\missing.ttf");
    SetNumber(installed, u"One", 1);
    SetNumber(installed, u"Two", 1);
    SetNumber(installed, u"Three", 2);
    // Marked as installed although no such file exists: the value is passed over and the start
    // still succeeds.
    SetNumber(installed, u"Missing", 1);
    KXRegCloseKey(fonts);
    KXRegCloseKey(installed);
    Start();
    const FontCollection* c = InstalledFontCollection();
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->fontCount, 2);
    EXPECT_EQ(c->familyCount, 1);
    // Two was added first, One went before it: the lower value index leads its group.
    EXPECT_EQ(Wide(c->fonts[0]->secondName), u"Kx5Registered-One");
    EXPECT_EQ(Wide(c->fonts[1]->secondName), u"Kx5Registered-Two");
}

TEST_F(FontRoot, FamilyListWritesEachNameOnceAndAtMostNumSought) {
    AddCase("Basic.ttf", "a.ttf");
    AddCase("BoldItalicCase.ttf", "b.ttf");  // "Kx5 Test" again
    AddCase("RegisteredOne.ttf", "c.ttf");
    AddCase("MacNameFirst.ttf", "d.ttf");
    Start();
    INT count = 0;
    KXGdipGetFontCollectionFamilyCount(Installed(), &count);
    ASSERT_EQ(count, 3);
    // A marker that is neither null nor a real family. It is compared but not followed, and shows
    // which slots the call left alone.
    GpFontFamily* sentinel = reinterpret_cast<GpFontFamily*>(0x5);
    struct Case {
        INT numSought, numFoundBefore, written, numFoundAfter;
        GpStatus status;
    };
    // numSought is the size of the array: a negative one cannot be had (docs/limits.md).
    for (const Case& c : {Case{8, 0, 3, 3, Ok}, Case{2, 0, 2, 2, Ok}, Case{3, 1, 2, 3, Ok},
                          Case{0, 0, 0, 0, Ok}, Case{-1, 0, 0, 0, OutOfMemory}}) {
        // In the third case one family counts as found already, so an array of 3 has room for two
        // more: they go to slots 0 and 1, not after the first, and the count ends at 3. The
        // negative size leaves both array and count untouched.
        GpFontFamily* out[5] = {sentinel, sentinel, sentinel, sentinel, sentinel};
        INT found = c.numFoundBefore;
        ASSERT_EQ(KXGdipGetFontCollectionFamilyList(Installed(), c.numSought, out, &found),
                  c.status);
        EXPECT_EQ(found, c.numFoundAfter) << c.numSought;
        for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i] != sentinel, i < c.written) << i;
    }
    // The names come out sorted, not in the order of the files: a.ttf holds "Kx5 Test" and is
    // listed last.
    GpFontFamily* out[3];
    INT found = 0;
    KXGdipGetFontCollectionFamilyList(Installed(), 3, out, &found);
    WCHAR name[LF_FACESIZE];
    KXGdipGetFamilyName(out[0], name, 0);
    // The last character stays U+008E. Mac Roman would read that byte as an accented e, but the
    // name is not translated.
    EXPECT_EQ(std::u16string(name), u"Caf\u008E");
    KXGdipGetFamilyName(out[1], name, 0);
    EXPECT_EQ(std::u16string(name), u"Kx5 Registered");
    KXGdipGetFamilyName(out[2], name, 0);
    EXPECT_EQ(std::u16string(name), u"Kx5 Test");
    EXPECT_EQ(KXGdipGetFontCollectionFamilyList(nullptr, 3, out, &found), InvalidParameter);
}

TEST_F(FontRoot, BeforeStartAndAfterShutdownThereIsNoCollection) {
    AddCase("Basic.ttf", "a.ttf");
    EXPECT_EQ(Installed(), nullptr);
    GpFontFamily* family = nullptr;
    // Without a collection the lookup gives GenericError, which sets it apart from
    // FontFamilyNotFound, the answer for an unknown name once the library is started.
    EXPECT_EQ(KXGdipCreateFontFamilyFromName(u"Kx5 Test", nullptr, &family), GenericError);
    Start();
    Start();
    family = Family(u"Kx5 Test");
    KXGdiplusShutdown(0);
    EXPECT_NE(Installed(), nullptr);  // one start is still outstanding
    KXGdiplusShutdown(0);
    EXPECT_EQ(Installed(), nullptr);
    EXPECT_EQ(KXGdipCreateFontFamilyFromName(u"Kx5 Test", nullptr, &family), GenericError);
}

TEST_F(FontRoot, NullArguments) {
    Start();
    // The outputs are left unset because the null first argument alone must decide the result;
    // only the status is looked at.
    INT count;
    GpFontFamily* family;
    GpFont* font;
    BOOL yes;
    UINT16 value;
    WCHAR name[LF_FACESIZE];
    EXPECT_EQ(KXGdipGetFontCollectionFamilyCount(nullptr, &count), InvalidParameter);
    EXPECT_EQ(KXGdipCloneFontFamily(nullptr, &family), InvalidParameter);
    EXPECT_EQ(KXGdipGetFamilyName(nullptr, name, 0), InvalidParameter);
    EXPECT_EQ(KXGdipGetEmHeight(nullptr, 0, &value), InvalidParameter);
    EXPECT_EQ(KXGdipIsStyleAvailable(nullptr, 0, &yes), InvalidParameter);
    EXPECT_EQ(KXGdipCreateFont(nullptr, kFixedOne, 0, UnitPoint, &font), InvalidParameter);
    EXPECT_EQ(KXGdipCloneFont(nullptr, &font), InvalidParameter);
    EXPECT_EQ(KXGdipGetFontStyle(nullptr, &count), InvalidParameter);
    // The two delete calls accept null and return Ok, unlike the calls above. Deleting a valid
    // font handle releases nothing either, as the shared font test shows.
    EXPECT_EQ(KXGdipDeleteFontFamily(nullptr), Ok);
    EXPECT_EQ(KXGdipDeleteFont(nullptr), Ok);
}

// With the build tree's device root, as on a fresh machine: every system TrueType file that
// this reader accepts is in the collection.
TEST(InstalledCollection, HoldsTheSystemFontsOutOfTheBox) {
    ASSERT_EQ(StartCount(), 0);
    const char* root = getenv("KX5_ROOT");
    if (!root) GTEST_SKIP() << "run through ctest, which sets KX5_ROOT";
    int accepted = 0;
    // The expected number is worked out apart from the library's start-up: each .ttf file, in any
    // letter case, is read on its own, and it counts when the reader makes a font of it.
    for (const auto& entry : std::filesystem::directory_iterator(std::string(root) + "/Windows")) {
        std::string ext = entry.path().extension().string();
        for (char& ch : ext) ch = char(tolower(ch));
        if (ext != ".ttf") continue;
        accepted += FontFromBytes(ReadBytes(entry.path().string())) != nullptr;
    }
    StartedLibrary library;
    ASSERT_EQ(library.status, Ok);
    const FontCollection* c = InstalledFontCollection();
    ASSERT_NE(c, nullptr);
    // Equality checks both directions: start-up leaves out no file the reader accepts, and brings
    // in no font from outside this folder.
    EXPECT_EQ(c->fontCount, accepted);
    if (!SystemFontPath("DejaVuSans.ttf").empty()) {
        GpFontFamily* family = nullptr;
        EXPECT_EQ(KXGdipCreateFontFamilyFromName(u"DejaVu Sans", nullptr, &family), Ok);
    }
}

// Resource fonts form a list of their own, apart from the installed collection: these tests add,
// select and remove them without starting the library. The list outlives a test, hence the
// clearing.
class ResourceFonts : public ::testing::Test {
  protected:
    void TearDown() override { ClearResourceFonts(); }
};

TEST_F(ResourceFonts, AddSelectAndRemoveByName) {
    testing::ScopedDeviceRoot root(std::string(KX5_TEST_DATA) + "/fonts");
    EXPECT_EQ(KXGdipRemoveFontResource(u"Kx5Test-Regular"), GenericError);  // empty list
    ASSERT_EQ(KXGdipAddFontResource(u"\\Basic.ttf", nullptr), Ok);
    // Adding a font does not select it; KXGdipSelectFont has to be called first.
    Font* first = SelectedResourceFont();
    EXPECT_EQ(first, nullptr);
    // With no name given, the font goes by the PostScript name in its file, so a second load of
    // the same file clashes. Under the name "Renamed" below, the same file is accepted again.
    EXPECT_EQ(KXGdipAddFontResource(u"\\Basic.ttf", nullptr), GenericError);  // same name
    EXPECT_EQ(KXGdipAddFontResource(u"\\missing.ttf", nullptr), InvalidParameter);
    EXPECT_EQ(KXGdipAddFontResource(nullptr, nullptr), InvalidParameter);
    ASSERT_EQ(KXGdipAddFontResource(u"\\Basic.ttf", u"Renamed"), Ok);
    // Unlike the family lookup, which finds "liberation SANS", this one tells upper from lower
    // case.
    EXPECT_EQ(KXGdipSelectFont(u"kx5test-regular"), 0);  // exact comparison
    EXPECT_NE(KXGdipSelectFont(u"Kx5Test-Regular"), 0);
    Font* selected = SelectedResourceFont();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->size, FixedFromInt(1536));
    EXPECT_EQ(selected->filePath, nullptr);  // complete
    EXPECT_EQ(selected->family, nullptr);
    // A resource font has no family: no line spacing to give a height with.
    Fixed height;
    EXPECT_EQ(
        KXGdipGetFontHeightGivenDPI(ToHandle(selected), FixedFromInt(96), &height),
        InvalidParameter);
    EXPECT_NE(KXGdipSelectFont(u"Renamed"), 0);
    EXPECT_EQ(Wide(SelectedResourceFont()->familyName), u"Renamed");
    // Removing the selected font also clears the selection, so SelectedResourceFont() does not go
    // on pointing at a font that has left the list.
    EXPECT_EQ(KXGdipRemoveFontResource(u"Renamed"), Ok);
    EXPECT_EQ(SelectedResourceFont(), nullptr);
    EXPECT_EQ(KXGdipRemoveFontResource(u"Renamed"), GenericError);
    EXPECT_EQ(KXGdipSelectFont(u"Renamed"), 0);
}

TEST_F(ResourceFonts, FromMemoryDuplicatesAreDroppedQuietly) {
    const Bytes bytes = ReadBytes(CaseFontPath("Basic.ttf"));
    ASSERT_EQ(KXGdipAddFontResourceMemory(bytes.data(), u"Mem", INT(bytes.size())), Ok);
    // The same name again gives Ok here, where the file version gives GenericError. A caller
    // cannot tell from the status whether its bytes were taken, and one removal is enough after
    // any number of adds.
    EXPECT_EQ(KXGdipAddFontResourceMemory(bytes.data(), u"Mem", INT(bytes.size())), Ok);
    // Twelve bytes are just the header of a TrueType file, with no room for a table entry, so the
    // data is refused.
    EXPECT_EQ(KXGdipAddFontResourceMemory(bytes.data(), nullptr, 12), InvalidParameter);
    EXPECT_EQ(KXGdipAddFontResourceMemory(nullptr, nullptr, 100), InvalidParameter);
    ASSERT_NE(KXGdipSelectFont(u"Mem"), 0);
    EXPECT_EQ(KXGdipRemoveFontResource(u"Mem"), Ok);
    EXPECT_EQ(KXGdipRemoveFontResource(u"Mem"), GenericError);  // only one was kept
}

}  // namespace
}  // namespace kx5::test
