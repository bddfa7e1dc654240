// Text in DejaVu Sans, which the library finds in the device root "text" (\Windows holds only
// DejaVuSans.ttf, see Harness.h).
//   text/drawN-cold, text/drawN-warm: a paragraph of 1000 characters (25 lines) drawn with
//     KXGdipDrawString at N = 12 and 48 pixels. Cold starts every iteration with an empty glyph
//     cache: the cache lives from the first KXGdiplusStartup to the last KXGdiplusShutdown and
//     nothing else in the API empties it, so the library is stopped and started again (and
//     the font made anew) outside the timed part of every iteration. Warm draws again and
//     again with the masks cached. Peers: Cairo showing the same lines through cairo-ft with
//     the same font file (antialias none, no hinting since the library runs no hinting
//     instructions), cold with a new font face and so a new glyph cache every iteration; and,
//     for cold, FreeType loading and rendering each distinct glyph of the paragraph once
//     (FT_RENDER_MODE_MONO and FT_RENDER_MODE_NORMAL, no hinting): the glyphs the cache needs.
//   text/glyphs-coldN: glyph rendering alone, N = 12 and 48 pixels. Our side draws each
//     distinct glyph of the paragraph once (64, one line of them) into an empty glyph cache,
//     as cold draws do. The font's glyph tables (cmap, loca, glyf, decoded into point lists)
//     were read when the font was made, outside the timed part, so the timed part is the
//     layout of the line and, per glyph, its outline scaled and flattened, its mask
//     scan-converted and cached, and the mask painted. FreeType's ft-mono and ft-gray time the
//     rendering alone (FT_RENDER_MODE_MONO, FT_RENDER_MODE_NORMAL, no hinting) of the same
//     glyphs loaded and scaled before timing: FT_Glyph_To_Bitmap of a copy of each loaded
//     glyph, which runs FT_Render_Glyph's renderer, and the bitmap freed. ft-load-mono and
//     ft-load-gray time FT_Load_Glyph (reading the glyph from the file, decoding and scaling
//     its outline) and FT_Render_Glyph: the work FreeType does for a glyph it has not seen.
//   text/glyphs-allN: the same over every glyph DejaVu Sans maps below U+10000 (one character
//     per glyph), N = 12, 24, 48 and 96 pixels: each glyph rendered once per iteration on both
//     sides, ours in lines across the target, a page of lines per KXGdipDrawString call.
//     The font has more such glyphs (5369) than the glyph cache holds (4000), so on our side
//     the last ones evict the first, inside the timed part.
//   text/short10: ten characters drawn again and again at 12 pixels, warm: the fixed cost of a
//     call (layout, cache look-ups, the update rectangle) beside Cairo's cairo_show_text.
//   text/outlines: the native outline (KXGdipGetGlyphOutline, GGO_NATIVE) of every character
//     the font maps, beside FreeType loading each unscaled and walking its outline.
#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>

#include "Shapes.h"

namespace kx5bench {

namespace {

constexpr int kTextWidth = 1200, kTextHeight = 1500;

const char* const kSentences[] = {
    "The quick brown fox jumps over the lazy dog. ",
    "Sphinx of black quartz, judge my vow! ",
    "Pack my box with five dozen liquor jugs; ",
    "How vexingly quick daft zebras jump? ",
    "0123456789 (+-*/=) [x, y] {a: b} <c> #1 $2 %3 &4 ",
    "Waltz, bad nymph, for quick jigs vex. ",
};

// 25 lines of up to 39 characters and a line feed: 1000 characters in all.
std::vector<std::string> Lines() {
    std::string all;
    for (int i = 0; all.size() < 1000; ++i) all += kSentences[i % 6];
    std::vector<std::string> lines;
    size_t at = 0;
    for (int i = 0; i < 25; ++i, at += 39) lines.push_back(all.substr(at, 39));
    return lines;
}

const std::u16string& Paragraph() {
    static const std::u16string text = [] {
        std::u16string t;
        for (const std::string& line : Lines()) {
            for (char c : line) t += char16_t(c);
            t += u'\n';
        }
        return t;
    }();
    return text;
}

// One font of the library: DejaVu Sans at `pixels` (UnitPoint: 3 pixels are 2.25 points).
struct Kx5Font {
    GpFontFamily* family = nullptr;
    GpFont* font = nullptr;
    explicit Kx5Font(int pixels) {
        if (KXGdipCreateFontFamilyFromName(u"DejaVu Sans", nullptr, &family) != Ok) return;
        KXGdipCreateFont(family, Whole(pixels) * 3 / 4, FontStyleRegular, UnitPoint, &font);
    }
    ~Kx5Font() {
        if (font) KXGdipDeleteFont(font);
        if (family) KXGdipDeleteFontFamily(family);
    }
};

// The paragraph's characters without spaces and line feeds, each once, in code order.
std::set<char16_t> DistinctGlyphs() {
    std::set<char16_t> distinct(Paragraph().begin(), Paragraph().end());
    distinct.erase(u' ');
    distinct.erase(u'\n');
    return distinct;
}

const std::u16string& GlyphLine() {
    static const std::u16string line = [] {
        const std::set<char16_t> distinct = DistinctGlyphs();
        return std::u16string(distinct.begin(), distinct.end());
    }();
    return line;
}

// A glyph both sides render: the character our side draws and FreeType's glyph index of it.
struct MappedGlyph {
    char16_t code;
    uint32_t index;
};

std::vector<MappedGlyph> MapGlyphs(const std::u16string& codes);
const std::vector<MappedGlyph>& AllGlyphs();

const std::vector<MappedGlyph>& LineGlyphs() {
    static const std::vector<MappedGlyph> glyphs = MapGlyphs(GlyphLine());
    return glyphs;
}

// Every glyph of AllGlyphs() in lines of kTextWidth / pixels characters (the em is wider than
// most glyphs) and pages of lines that fit kTextHeight: each glyph drawn once, mostly inside
// the target (a wide glyph past the edge is still rendered, then clipped).
std::vector<std::u16string> AllGlyphPages(int pixels) {
    const size_t perLine = size_t(std::max(1, (kTextWidth - 8) / pixels));
    const size_t linesPerPage = size_t(std::max(1, kTextHeight * 4 / (pixels * 5)));
    std::vector<std::u16string> pages(1);
    size_t column = 0, lines = 0;
    for (const MappedGlyph& g : AllGlyphs()) {
        if (column == perLine) {
            column = 0;
            if (++lines == linesPerPage) {
                lines = 0;
                pages.emplace_back();
            } else {
                pages.back() += u'\n';
            }
        }
        pages.back() += g.code;
        ++column;
    }
    return pages;
}

GpStatus DrawText(GpGraphics* g, const GpFont* font, const std::u16string& text) {
    const FixedRect box{Whole(4), 0, 0, 0};
    return KXGdipDrawString(g, text.data(), INT(text.size()), font, &box, nullptr, InkBrush());
}

GpStatus DrawPages(GpGraphics* g, const GpFont* font, const std::vector<std::u16string>& pages) {
    for (const std::u16string& page : pages) {
        if (GpStatus status = DrawText(g, font, page)) return status;
    }
    return Ok;
}

void Kx5Text(benchmark::State& state, int pixels, bool cold,
             const std::vector<std::u16string>& pages = {Paragraph()}) {
    KXSetDeviceRoot(DeviceRoot("text").c_str());
    Kx5Target target(kTextWidth, kTextHeight);
    uintptr_t token = 0;
    if (!target.ok() || KXGdiplusStartup(&token, nullptr, nullptr) != Ok) {
        return state.SkipWithError("no graphics context");
    }
    Kx5Font* font = new Kx5Font(pixels);
    if (!font->font) {
        delete font;
        KXGdiplusShutdown(token);
        return state.SkipWithError("DejaVu Sans not found");
    }
    if (DrawPages(target.graphics(), font->font, pages) != Ok) {
        delete font;
        KXGdiplusShutdown(token);
        return state.SkipWithError("KXGdipDrawString failed");
    }
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            delete font;
            KXGdiplusShutdown(token);
            KXGdiplusStartup(&token, nullptr, nullptr);
            font = new Kx5Font(pixels);
            state.ResumeTiming();
        }
        DrawPages(target.graphics(), font->font, pages);
        benchmark::ClobberMemory();
    }
    delete font;
    KXGdiplusShutdown(token);
}

// Ten characters of one line: a label or a field, what most calls draw.
const char kShort[] = "quick jigs";

const std::u16string& ShortText() {
    static const std::u16string text(std::begin(kShort), std::end(kShort) - 1);
    return text;
}

// ---- FreeType and Cairo ------------------------------------------------------------------

FT_Library Library() {
    static FT_Library library = [] {
        FT_Library l = nullptr;
        FT_Init_FreeType(&l);
        return l;
    }();
    return library;
}

FT_Face NewFace() {
    FT_Face face = nullptr;
    if (FT_New_Face(Library(), kDejaVuSans, 0, &face) != 0) return nullptr;
    return face;
}

const cairo_user_data_key_t kFaceKey = {};

// A cairo-ft font face that owns a new FT_Face (freed when Cairo drops the font face).
cairo_font_face_t* NewCairoFace() {
    FT_Face face = NewFace();
    if (!face) return nullptr;
    cairo_font_face_t* font = cairo_ft_font_face_create_for_ft_face(face, 0);
    cairo_font_face_set_user_data(font, &kFaceKey, face,
                                  [](void* f) { FT_Done_Face(static_cast<FT_Face>(f)); });
    return font;
}

void SetCairoFont(cairo_t* cr, int pixels) {
    cairo_font_face_t* font = NewCairoFace();
    cairo_set_font_face(cr, font);
    cairo_font_face_destroy(font);
    cairo_set_font_size(cr, pixels);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

void CairoParagraph(cairo_t* cr, const std::vector<std::string>& lines) {
    cairo_font_extents_t extents;
    cairo_font_extents(cr, &extents);
    for (size_t i = 0; i < lines.size(); ++i) {
        cairo_move_to(cr, 4, extents.ascent + double(i) * extents.height);
        cairo_show_text(cr, lines[i].c_str());
    }
}

void CairoText(benchmark::State& state, int pixels, bool cold) {
    if (!Library()) return state.SkipWithError("no FreeType");
    const std::vector<std::string> lines = Lines();
    CairoTarget target(kTextWidth, kTextHeight);
    SetCairoFont(target.cr(), pixels);
    CairoParagraph(target.cr(), lines);
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            SetCairoFont(target.cr(), pixels);
            state.ResumeTiming();
        }
        CairoParagraph(target.cr(), lines);
        cairo_surface_flush(target.surface());
        benchmark::ClobberMemory();
    }
}

void CairoShort(benchmark::State& state) {
    if (!Library()) return state.SkipWithError("no FreeType");
    CairoTarget target(kTextWidth, kTextHeight);
    cairo_t* cr = target.cr();
    SetCairoFont(cr, 12);
    cairo_font_extents_t extents;
    cairo_font_extents(cr, &extents);
    for (auto _ : state) {
        cairo_move_to(cr, 4, extents.ascent);
        cairo_show_text(cr, kShort);
        cairo_surface_flush(target.surface());
        benchmark::ClobberMemory();
    }
}

FT_Int32 LoadFlags(FT_Render_Mode mode) {
    return FT_LOAD_NO_HINTING | (mode == FT_RENDER_MODE_MONO ? FT_LOAD_TARGET_MONO : 0);
}

// FreeType's whole work for a glyph it has not seen: FT_Load_Glyph reads the glyph from the
// file, decodes and scales its outline, and FT_Render_Glyph renders it.
void FreeTypeLoadRender(benchmark::State& state, int pixels, FT_Render_Mode mode,
                        const std::vector<MappedGlyph>& glyphs) {
    FT_Face face = Library() ? NewFace() : nullptr;
    if (!face) return state.SkipWithError("DejaVu Sans not loaded");
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels));
    for (auto _ : state) {
        for (const MappedGlyph& g : glyphs) {
            FT_Load_Glyph(face, g.index, LoadFlags(mode));
            FT_Render_Glyph(face->glyph, mode);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    }
    state.counters["glyphs"] = double(glyphs.size());
    FT_Done_Face(face);
}

// A hash of a rendered bitmap and its placement.
uint64_t Mix(uint64_t h, uint64_t v) { return (h ^ v) * 0x100000001B3ull; }
uint64_t BitmapHash(uint64_t h, const FT_Bitmap& b, FT_Int left, FT_Int top) {
    h = Mix(Mix(Mix(Mix(h, b.width), b.rows), uint64_t(left)), uint64_t(top));
    const unsigned bytes = b.pixel_mode == FT_PIXEL_MODE_MONO ? (b.width + 7) / 8 : b.width;
    for (unsigned y = 0; y < b.rows; ++y) {
        const unsigned char* row = b.buffer + ptrdiff_t(y) * b.pitch;
        for (unsigned x = 0; x < bytes; ++x) h = Mix(h, row[x]);
    }
    return h;
}

// Renders a loaded glyph (FT_Glyph_To_Bitmap runs FT_Render_Glyph's renderer on the outline,
// which it leaves as it was) and adds the bitmap to the hash h, or only frees it.
uint64_t RenderLoaded(FT_Glyph loaded, FT_Render_Mode mode, uint64_t h, bool hash) {
    FT_Glyph glyph = loaded;
    if (FT_Glyph_To_Bitmap(&glyph, mode, nullptr, 0) != 0) return Mix(h, 1);
    const FT_BitmapGlyph bitmap = reinterpret_cast<FT_BitmapGlyph>(glyph);
    if (hash) h = BitmapHash(h, bitmap->bitmap, bitmap->left, bitmap->top);
    benchmark::DoNotOptimize(bitmap->bitmap.buffer);
    FT_Done_Glyph(glyph);
    return h;
}

// FreeType's rendering alone: each glyph loaded unhinted (FT_Load_Glyph) and kept as an
// FT_Glyph (FT_Get_Glyph) before timing, then each rendered to a bitmap and the bitmap freed.
// FreeType keeps one loaded glyph per face in its glyph slot, so the loaded outlines are kept
// as FT_Glyph objects; the setup checks that they render the bitmaps a fresh load renders.
void FreeTypeRender(benchmark::State& state, int pixels, FT_Render_Mode mode,
                    const std::vector<MappedGlyph>& glyphs) {
    FT_Face face = Library() ? NewFace() : nullptr;
    if (!face) return state.SkipWithError("DejaVu Sans not loaded");
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels));
    std::vector<FT_Glyph> loaded;
    uint64_t fresh = 0;
    bool ok = true;
    for (const MappedGlyph& g : glyphs) {
        FT_Glyph glyph = nullptr;
        ok = ok && FT_Load_Glyph(face, g.index, LoadFlags(mode)) == 0 &&
             FT_Get_Glyph(face->glyph, &glyph) == 0;
        if (!ok) break;
        loaded.push_back(glyph);
        if (FT_Render_Glyph(face->glyph, mode) != 0) fresh = Mix(fresh, 1);
        const FT_GlyphSlot slot = face->glyph;
        fresh = BitmapHash(fresh, slot->bitmap, slot->bitmap_left, slot->bitmap_top);
    }
    uint64_t again[2] = {0, 0};
    for (uint64_t& h : again) {
        for (FT_Glyph glyph : loaded) h = RenderLoaded(glyph, mode, h, true);
    }
    if (!ok || again[0] != fresh || again[1] != fresh) {
        state.SkipWithError("FreeType's loaded glyphs do not render as fresh ones");
    } else {
        for (auto _ : state) {
            for (FT_Glyph glyph : loaded) RenderLoaded(glyph, mode, 0, false);
        }
        state.counters["glyphs"] = double(glyphs.size());
    }
    for (FT_Glyph glyph : loaded) FT_Done_Glyph(glyph);
    FT_Done_Face(face);
}

// ---- Outlines ----------------------------------------------------------------------------

std::vector<uint32_t> MappedCodes() {
    std::vector<uint32_t> codes;
    FT_Face face = Library() ? NewFace() : nullptr;
    if (!face) return codes;
    FT_UInt glyph = 0;
    for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0;
         c = FT_Get_Next_Char(face, c, &glyph)) {
        if (c < 0x10000) codes.push_back(uint32_t(c));
    }
    FT_Done_Face(face);
    return codes;
}

std::vector<MappedGlyph> MapGlyphs(const std::u16string& codes) {
    std::vector<MappedGlyph> glyphs;
    FT_Face face = Library() ? NewFace() : nullptr;
    if (!face) return glyphs;
    for (char16_t c : codes) glyphs.push_back({c, FT_Get_Char_Index(face, c)});
    FT_Done_Face(face);
    return glyphs;
}

// One character for each glyph the font maps below U+10000 (a text run takes one UTF-16 unit
// per character), the lowest code of the glyph, without the glyphs of the characters a run
// only lays out (space, line feed) and of controls. Our side caches masks by character, so
// two characters of one glyph would be rendered twice.
const std::vector<MappedGlyph>& AllGlyphs() {
    static const std::vector<MappedGlyph> glyphs = [] {
        std::vector<MappedGlyph> all;
        FT_Face face = Library() ? NewFace() : nullptr;
        if (!face) return all;
        std::set<uint32_t> seen = {FT_Get_Char_Index(face, ' '), FT_Get_Char_Index(face, '\n'),
                                   0};
        for (uint32_t c : MappedCodes()) {
            const uint32_t index = FT_Get_Char_Index(face, c);
            if (c >= 0x20 && !(c >= 0x7F && c < 0xA0) && seen.insert(index).second) {
                all.push_back({char16_t(c), index});
            }
        }
        FT_Done_Face(face);
        return all;
    }();
    return glyphs;
}

void Kx5Outlines(benchmark::State& state) {
    Started started;
    Kx5Font font(12);
    if (!started.ok() || !font.font) return state.SkipWithError("DejaVu Sans not found");
    const std::vector<uint32_t> codes = MappedCodes();
    std::vector<uint8_t> buffer(1 << 18);
    for (auto _ : state) {
        for (uint32_t c : codes) {
            GLYPHMETRICS gm;
            benchmark::DoNotOptimize(KXGdipGetGlyphOutline(
                font.font, c, GGO_NATIVE, &gm, DWORD(buffer.size()), buffer.data(), nullptr));
        }
        benchmark::ClobberMemory();
    }
    state.counters["glyphs"] = double(codes.size());
}

// Writes the outline's points into a buffer, as the native format does.
struct PointWriter {
    FT_Vector* out;
    static int Move(const FT_Vector* p, void* self) { return Put(p, self); }
    static int Line(const FT_Vector* p, void* self) { return Put(p, self); }
    static int Conic(const FT_Vector* c, const FT_Vector* p, void* self) {
        return Put(c, self) | Put(p, self);
    }
    static int Cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* p, void* self) {
        return Put(c1, self) | Put(c2, self) | Put(p, self);
    }
    static int Put(const FT_Vector* p, void* self) {
        *static_cast<PointWriter*>(self)->out++ = *p;
        return 0;
    }
};

void FreeTypeOutlines(benchmark::State& state) {
    FT_Face face = Library() ? NewFace() : nullptr;
    if (!face) return state.SkipWithError("DejaVu Sans not loaded");
    const std::vector<uint32_t> codes = MappedCodes();
    std::vector<FT_Vector> points(1 << 16);
    const FT_Outline_Funcs funcs = {PointWriter::Move, PointWriter::Line, PointWriter::Conic,
                                    PointWriter::Cubic, 0, 0};
    for (auto _ : state) {
        for (uint32_t c : codes) {
            FT_Load_Char(face, c, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
            PointWriter writer{points.data()};
            FT_Outline_Decompose(&face->glyph->outline, &funcs, &writer);
        }
        benchmark::ClobberMemory();
    }
    state.counters["glyphs"] = double(codes.size());
    FT_Done_Face(face);
}

// FreeType's four sides of a glyph case: rendering alone and loading with rendering, each
// monochrome and grey.
void RegisterFreeType(const std::string& base, int pixels,
                      const std::vector<MappedGlyph>& (*glyphs)()) {
    for (FT_Render_Mode mode : {FT_RENDER_MODE_MONO, FT_RENDER_MODE_NORMAL}) {
        const std::string kind = mode == FT_RENDER_MODE_MONO ? "mono" : "gray";
        Register(base + "/ft-" + kind,
                 [=](benchmark::State& s) { FreeTypeRender(s, pixels, mode, glyphs()); });
        Register(base + "/ft-load-" + kind,
                 [=](benchmark::State& s) { FreeTypeLoadRender(s, pixels, mode, glyphs()); });
    }
}

void RegisterText() {
    for (int pixels : {12, 48}) {
        const std::string size = std::to_string(pixels);
        for (bool cold : {true, false}) {
            const std::string base = "text/draw" + size + (cold ? "-cold" : "-warm");
            Register(base + "/kx5", [=](benchmark::State& s) { Kx5Text(s, pixels, cold); });
            Register(base + "/cairo", [=](benchmark::State& s) { CairoText(s, pixels, cold); });
            if (!cold) continue;
            Register(base + "/ft-mono", [=](benchmark::State& s) {
                FreeTypeLoadRender(s, pixels, FT_RENDER_MODE_MONO, LineGlyphs());
            });
            Register(base + "/ft-gray", [=](benchmark::State& s) {
                FreeTypeLoadRender(s, pixels, FT_RENDER_MODE_NORMAL, LineGlyphs());
            });
        }
        Register("text/glyphs-cold" + size + "/kx5",
                 [=](benchmark::State& s) { Kx5Text(s, pixels, true, {GlyphLine()}); });
        RegisterFreeType("text/glyphs-cold" + size, pixels, LineGlyphs);
    }
    for (int pixels : {12, 24, 48, 96}) {
        const std::string base = "text/glyphs-all" + std::to_string(pixels);
        Register(base + "/kx5",
                 [=](benchmark::State& s) { Kx5Text(s, pixels, true, AllGlyphPages(pixels)); });
        RegisterFreeType(base, pixels, AllGlyphs);
    }
    Register("text/short10/kx5",
             [](benchmark::State& s) { Kx5Text(s, 12, false, {ShortText()}); });
    Register("text/short10/cairo", CairoShort);
    Register("text/outlines/kx5", Kx5Outlines);
    Register("text/outlines/freetype", FreeTypeOutlines);
}

const AddRegistrar registered(RegisterText);

}  // namespace

}  // namespace kx5bench
