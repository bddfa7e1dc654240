// Small CFF and Type 1 fonts written by the tests: a CFF writer (INDEXes, DICTs with fixed-size
// offsets, charsets, encodings, subroutines) and a Type 1 writer with eexec and charstring
// encryption, plus Type 2 charstring assembly and a look at the figures of a path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fonts/FontTestSupport.h"
#include "fonts/PostScriptFont.h"
#include "geometry/Path.h"

namespace kx5::test {

// ---- Charstrings ----

// A charstring number (whole numbers only).
inline Bytes Num(int v) {
    // One byte covers -107 to 107: -107 becomes 32, 0 becomes 139 and 107 becomes 246.
    if (v >= -107 && v <= 107) return {uint8_t(v + 139)};
    // Two bytes, with the lead byte counting steps of 256 above 108. 500 leaves 392, which gives
    // 248 and 136.
    if (v >= 108 && v <= 1131) return {uint8_t((v - 108) / 256 + 247), uint8_t((v - 108) % 256)};
    // The mirror of the positive range, on its own lead bytes from 251: -500 gives 252 and 136.
    if (v >= -1131 && v <= -108)
        return {uint8_t((-v - 108) / 256 + 251), uint8_t((-v - 108) % 256)};
    // Operator 28 with a big-endian 16-bit value, so 2000 becomes 28, 7, 208. Anything outside the
    // signed 16-bit range loses its high bits.
    return {28, uint8_t(v >> 8), uint8_t(v)};
}

// Operands then operators: "Cs({10, 20}, {21})" is "10 20 rmoveto".
struct Piece {
    std::vector<int> operands;
    // Raw bytes rather than one code, so a two-byte escape operator fits, and an empty one leaves
    // the operands on the stack for the next piece.
    Bytes op;
};
inline Bytes Cs(const std::vector<Piece>& pieces) {
    Bytes out;
    for (const Piece& p : pieces) {
        for (int v : p.operands) {
            const Bytes n = Num(v);
            out.insert(out.end(), n.begin(), n.end());
        }
        // Operands come first because charstrings are postfix: operands 10 and 20 with operator 21
        // give the bytes 149, 159, 21.
        out.insert(out.end(), p.op.begin(), p.op.end());
    }
    return out;
}
inline Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---- CFF ----

inline Bytes Index(const std::vector<Bytes>& items) {
    Bytes out = {uint8_t(items.size() >> 8), uint8_t(items.size())};
    // An empty INDEX is the two count bytes alone, with no offset size and no offsets.
    if (items.empty()) return out;
    // Offsets count from 1, so this sum ends as the last and largest offset, and it decides the
    // offset width. Items of 3 and 5 bytes give offsets 1, 4, 9 in one byte each; a single item of
    // 300 bytes needs two.
    size_t total = 1;
    for (const Bytes& b : items) total += b.size();
    const int offSize = total < 0x100 ? 1 : total < 0x10000 ? 2 : 4;
    out.push_back(uint8_t(offSize));
    size_t offset = 1;
    auto put = [&](size_t v) {
        for (int i = offSize - 1; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
    };
    put(offset);
    // Each pass writes the end of its item, which is also the start of the next, so n items get n
    // + 1 offsets.
    for (const Bytes& b : items) put(offset += b.size());
    for (const Bytes& b : items) out.insert(out.end(), b.begin(), b.end());
    return out;
}
inline Bytes Str(const std::string& s) { return Bytes(s.begin(), s.end()); }
// A DICT integer in five bytes, so that offsets can be planned before they are known.
inline Bytes Int5(int32_t v) {
    return {29, uint8_t(uint32_t(v) >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

struct CffRecipe {
    std::vector<std::string> names = {"TestCff"};
    std::vector<std::string> strings;
    std::vector<Bytes> charstrings;  // glyph 0 first
    std::vector<Bytes> subrs, gsubrs;
    int charsetId = 0;     // 0, 1, 2, or -1 for customCharset
    Bytes customCharset;   // with its format byte
    int encodingId = 0;    // 0, 1, or -1 for customEncoding
    Bytes customEncoding;  // with its format byte
    Bytes extraTopDict;    // more operators for the Top DICT
};

// Built in two passes. The first lays out the front part with zero offsets just to measure it; the
// second repeats it with the real ones. This works only because each offset takes five bytes
// whatever its value, so both front parts have the same length.
inline Bytes BuildCff(const CffRecipe& recipe) {
    std::vector<Bytes> names;
    for (const std::string& n : recipe.names) names.push_back(Str(n));
    std::vector<Bytes> strings;
    for (const std::string& s : recipe.strings) strings.push_back(Str(s));
    // The operand is a placeholder; only the size, six bytes, matters here. Without subroutines
    // the Private DICT is empty and its size is written as 0.
    const Bytes privateDict = recipe.subrs.empty() ? Bytes{} : Cat(Int5(0), {19});
    // The Top DICT: charset, Encoding, CharStrings, Private, each with five-byte operands.
    auto topDict = [&](int32_t charset, int32_t encoding, int32_t charStrings, int32_t priv) {
        Bytes d = recipe.extraTopDict;
        d = Cat(Cat(d, Int5(charset)), {15});
        d = Cat(Cat(d, Int5(encoding)), {16});
        d = Cat(Cat(d, Int5(charStrings)), {17});
        // Private takes two operands, the size first and then the offset.
        d = Cat(Cat(Cat(d, Int5(int32_t(privateDict.size()))), Int5(priv)), {18});
        return d;
    };
    const Bytes header = {1, 0, 4, 1};
    // Every name gets its own copy of the same Top DICT, so several names make a set of fonts that
    // share all their data.
    std::vector<Bytes> tops(recipe.names.size(), topDict(0, 0, 0, 0));
    Bytes front = Cat(Cat(header, Index(names)), Index(tops));
    front = Cat(Cat(front, Index(strings)), Index(recipe.gsubrs));
    int32_t at = int32_t(front.size());
    // A predefined id goes into the DICT in place of an offset; custom data takes the next free
    // position. The order in which the position advances here must match the order of the appends
    // below.
    const int32_t charset = recipe.charsetId >= 0 ? recipe.charsetId : at;
    if (recipe.charsetId < 0) at += int32_t(recipe.customCharset.size());
    const int32_t encoding = recipe.encodingId >= 0 ? recipe.encodingId : at;
    if (recipe.encodingId < 0) at += int32_t(recipe.customEncoding.size());
    const int32_t charStrings = at;
    const Bytes glyphs = Index(recipe.charstrings);
    at += int32_t(glyphs.size());
    const int32_t priv = at;
    // Subrs sit right after the Private DICT.
    Bytes privateBytes = privateDict;
    // The Subrs offset counts from the start of the Private DICT, not of the file, so it equals
    // that DICT's own size.
    if (!recipe.subrs.empty()) privateBytes = Cat(Int5(int32_t(privateDict.size())), {19});
    tops.assign(recipe.names.size(), topDict(charset, encoding, charStrings, priv));
    Bytes out = Cat(Cat(header, Index(names)), Index(tops));
    out = Cat(Cat(out, Index(strings)), Index(recipe.gsubrs));
    if (recipe.charsetId < 0) out = Cat(out, recipe.customCharset);
    if (recipe.encodingId < 0) out = Cat(out, recipe.customEncoding);
    out = Cat(out, glyphs);
    out = Cat(out, privateBytes);
    if (!recipe.subrs.empty()) out = Cat(out, Index(recipe.subrs));
    return out;
}

inline PostScriptFont* AsPostScript(const FontPtr& font) {
    // The cast is unchecked and relies on isTrueType. The pointer owns nothing and lasts only as
    // long as the font.
    return font && !font->isTrueType ? static_cast<PostScriptFont*>(font.get()) : nullptr;
}

// ---- Type 1 ----

inline Bytes Encrypt(const Bytes& plain, uint16_t key, size_t lead) {
    Bytes out;
    uint32_t r = key;
    auto put = [&](uint8_t p) {
        const uint8_t c = uint8_t(p ^ (r >> 8));
        // The cipher byte, not the plain one, feeds the next key. The product stays below 2^32 for
        // a 16-bit key, so the unsigned arithmetic does not wrap before the mask.
        r = ((c + r) * 52845u + 22719u) & 0xFFFF;
        out.push_back(c);
    };
    // The reader decrypts and discards these bytes. With key 55665 the first one, 0x5A, becomes
    // 0x83, which is no hex digit, so the eexec data reads as binary.
    for (size_t i = 0; i < lead; ++i) put(uint8_t(0x5A + i));
    for (uint8_t b : plain) put(b);
    return out;
}

struct Type1Glyph {
    std::string name;
    Bytes charstring;  // plain Type 1 charstring
};

struct Type1Recipe {
    std::string encoding = "/Encoding StandardEncoding def\n";
    std::string afterEexec = "\n";
    std::string fontMatrix = "/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n";
    // A negative value leaves the charstrings unencrypted, with no lead bytes.
    int lenIV = 4;
    // When false, the entry is left out but lenIV still governs the encryption; a reader then
    // assumes the default of 4.
    bool writeLenIV = true;
    std::string rd = "RD";
    std::vector<Bytes> subrs;
    std::vector<Type1Glyph> glyphs;
};

inline Bytes BuildType1(const Type1Recipe& recipe) {
    std::string clear = "%!PS-AdobeFont-1.0: TestType1 001.000\n/FontName /TestType1 def\n";
    clear += recipe.fontMatrix + recipe.encoding + "currentfile eexec" + recipe.afterEexec;
    Bytes priv =
        Str("dup /Private 8 dict dup begin\n/RD{string currentfile exch readstring pop}"
            "executeonly def\n");
    if (recipe.writeLenIV)
        priv = Cat(priv, Str("/lenIV " + std::to_string(recipe.lenIV) + " def\n"));
    const size_t lead = recipe.lenIV < 0 ? 0 : size_t(recipe.lenIV);
    auto encrypted = [&](const Bytes& plain) {
        return recipe.lenIV < 0 ? plain : Encrypt(plain, 4330, lead);
    };
    priv = Cat(priv, Str("/Subrs " + std::to_string(recipe.subrs.size()) + " array\n"));
    for (size_t i = 0; i < recipe.subrs.size(); ++i) {
        // The length written is that of the encrypted bytes: a 10-byte subroutine with lenIV 4 is
        // announced as 14. Exactly one space may separate the token from the binary data.
        const Bytes e = encrypted(recipe.subrs[i]);
        priv = Cat(priv, Str("dup " + std::to_string(i) + " " + std::to_string(e.size()) + " " +
                             recipe.rd + " "));
        priv = Cat(Cat(priv, e), Str(" NP\n"));
    }
    priv = Cat(priv, Str("ND\n2 index /CharStrings " + std::to_string(recipe.glyphs.size()) +
                         " dict dup begin\n"));
    for (const Type1Glyph& g : recipe.glyphs) {
        const Bytes e = encrypted(g.charstring);
        priv =
            Cat(priv, Str("/" + g.name + " " + std::to_string(e.size()) + " " + recipe.rd + " "));
        priv = Cat(Cat(priv, e), Str(" ND\n"));
    }
    priv = Cat(priv, Str("end\nend\nreadonly put\nnoaccess put\ndup /FontName get exch "
                         "definefont pop\nmark currentfile closefile\n"));
    // Charstrings end up encrypted twice, first with key 4330 and then here with the whole private
    // part.
    return Cat(Str(clear), Encrypt(priv, 55665, 4));
}

// ---- Paths ----

struct Figure {
    std::vector<FixedPoint> points;
    std::vector<uint8_t> types;
    bool closed;
};

inline std::vector<Figure> Figures(const Path& path) {
    std::vector<Figure> out;
    uint32_t first = 0;
    for (uint32_t f = 0; f < path.FigureCount(); ++f) {
        const uint32_t n = path.figures[f];
        // The figures array holds lengths, so first is a running sum: after figures of 4 and 6
        // points the third starts at point 10.
        if (n == 0) continue;
        Figure fig{{path.points.Data() + first, path.points.Data() + first + n},
                   {path.types.Data() + first, path.types.Data() + first + n},
                   (path.types[first + n - 1] & kPointCloseFlag) != 0};
        out.push_back(fig);
        first += n;
    }
    return out;
}

inline bool SamePath(const Path& a, const Path& b) {
    // Equal counts keep the indexes below in range for both paths.
    if (a.PointCount() != b.PointCount() || a.FigureCount() != b.FigureCount()) return false;
    for (uint32_t i = 0; i < a.PointCount(); ++i)
        if (a.points[i].x != b.points[i].x || a.points[i].y != b.points[i].y ||
            a.types[i] != b.types[i])
            return false;
    // The same points can be split differently, such as 4 + 6 against 6 + 4, so lengths are
    // compared too.
    for (uint32_t i = 0; i < a.FigureCount(); ++i)
        if (a.figures[i] != b.figures[i]) return false;
    return true;
}

// The outline of one glyph in a fresh path.
inline void Outline(PostScriptFont& font, uint32_t glyph, Path* path) {
    font.outlineTarget = path;
    font.AppendGlyphOutline(glyph);
    // Reset so that the font keeps no pointer to a path that may not outlive the call.
    font.outlineTarget = nullptr;
}

inline FixedPoint P(int x, int y) { return {FixedFromInt(x), FixedFromInt(y)}; }

}  // namespace kx5::test
