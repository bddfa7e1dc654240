// Type1Font: the clear text and the decrypted eexec section go into one working buffer,
// which the keys are then searched in. Nothing read points into the buffer afterwards.
#include "fonts/Type1Font.h"

#include <cstring>

#include "fonts/CffStandardTables.h"
#include "fonts/DecimalText.h"
#include "fonts/PostScriptFont.h"
#include "foundation/Memory.h"
#include "kx5platform.h"

namespace kx5 {

namespace {

// Position that means "not found". Literal, Integer, Token and BinaryStart hand it on when they
// get it as their start, so calls can be nested and one check at the end catches a miss at any
// step. The outputs of a failed step may be left unset.
constexpr size_t kNone = size_t(-1);

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The font program as text; every read stops at its end.
class Text {
  public:
    Text(const char* text, size_t length) : p_(text), n_(length) {}

    // The limit bounds where a match may begin, not where it ends. Comparing m with n_ - at cannot
    // wrap, because at is below n_ by then.
    size_t Find(const char* pattern, size_t from, size_t limit = kNone) const {
        const size_t m = std::strlen(pattern);
        const size_t end = limit < n_ ? limit : n_;
        for (size_t at = from; at < end && m <= n_ - at; ++at)
            if (std::memcmp(p_ + at, pattern, m) == 0) return at;
        return kNone;
    }
    bool StartsWith(size_t at, const char* pattern) const {
        const size_t m = std::strlen(pattern);
        return at <= n_ && m <= n_ - at && std::memcmp(p_ + at, pattern, m) == 0;
    }
    size_t SkipSpace(size_t at) const {
        while (at < n_ && IsSpace(p_[at])) ++at;
        return at;
    }
    // A literal after optional white space; the position after it, or kNone.
    size_t Literal(size_t at, const char* word) const {
        if (at == kNone) return kNone;
        at = SkipSpace(at);
        return StartsWith(at, word) ? at + std::strlen(word) : kNone;
    }
    // A decimal integer after optional white space (as %i reads one).
    size_t Integer(size_t at, int64_t* value) const {
        if (at == kNone) return kNone;
        at = SkipSpace(at);
        bool negative = false;
        if (at < n_ && (p_[at] == '-' || p_[at] == '+')) negative = p_[at++] == '-';
        if (at >= n_ || p_[at] < '0' || p_[at] > '9') return kNone;
        // Past 2^40 further digits are consumed but no longer added, so a long run of digits
        // cannot overflow v and the returned position is still the one after the number.
        int64_t v = 0;
        for (; at < n_ && p_[at] >= '0' && p_[at] <= '9'; ++at)
            if (v < (int64_t(1) << 40)) v = v * 10 + (p_[at] - '0');
        *value = negative ? -v : v;
        return at;
    }
    // A run of non-space bytes after optional white space (as %s reads one).
    size_t Token(size_t at, size_t* start, size_t* length) const {
        if (at == kNone) return kNone;
        at = SkipSpace(at);
        *start = at;
        while (at < n_ && !IsSpace(p_[at])) ++at;
        *length = at - *start;
        return *length ? at : kNone;
    }
    // After "<length> RD ": the position of the binary data, or kNone. The RD token may be
    // spelt any way; exactly one space follows it.
    size_t BinaryStart(size_t at, int64_t* length) const {
        size_t start, tokenLength;
        at = Token(Integer(at, length), &start, &tokenLength);
        // Only one byte is skipped after the token, because the binary data may itself begin with
        // a byte that looks like white space. For "23 RD " at position 0 the length is 23 and the
        // data starts at 6.
        if (at == kNone || at >= n_ || !IsSpace(p_[at])) return kNone;
        return at + 1;
    }
    bool Holds(size_t at, int64_t length) const {
        // kNone, negative lengths and positions past the end are refused first, so neither the
        // cast to unsigned nor n_ - at can wrap.
        return at != kNone && length >= 0 && at <= n_ && uint64_t(length) <= n_ - at;
    }
    const char* At(size_t at) const { return p_ + at; }
    size_t Size() const { return n_; }

  private:
    const char* p_;
    size_t n_;
};

// A charstring or subroutine: length cipher bytes, decrypted with lenIV bytes dropped (none
// decrypted when lenIV is negative), with endchar appended when asked.
bool CopyCharstring(const uint8_t* cipher, size_t length, int64_t lenIV, bool endchar,
                    ByteString* out) {
    // With length 23 and lenIV 4, plain is 19. Data shorter than the dropped prefix leaves *out as
    // it was and still counts as success, so false means only that the allocation failed.
    const size_t skip = lenIV < 0 ? 0 : size_t(lenIV);
    if (length < skip) return true;  // skipped
    const size_t plain = length - skip;
    // The two spare bytes take the endchar and a closing zero that total does not count: 19 plain
    // bytes with endchar give a length of 20 in a block of 21.
    uint8_t* bytes = AllocateArray<uint8_t>(plain + 2);
    if (!bytes) return false;
    if (lenIV < 0)
        std::memcpy(bytes, cipher, length);
    else
        DecryptType1(cipher, length, kCharstringKey, skip, bytes);
    size_t total = plain;
    if (endchar) bytes[total++] = 14;
    bytes[total] = 0;
    Free(out->bytes);
    *out = {bytes, uint32_t(total)};
    return true;
}

// A name is kept as a position in the text, not as a copy, so it is valid only while the working
// buffer lives. In custom_ a length of 0 marks a code without a name.
struct Name {
    size_t start = 0, length = 0;
};

// Reads the keys one by one into font_. What ReadEncoding finds stays in standard_ and custom_
// until ReadCharStrings matches the glyph names against it.
class Loader {
  public:
    Loader(PostScriptFont& font, const Text& text) : font_(font), text_(text) {}
    bool Run();

  private:
    void ReadEncoding();
    void ReadFontMatrix();
    bool ReadFontName();
    int64_t ReadLenIV() const;
    bool ReadSubrs(int64_t lenIV);
    bool ReadCharStrings(int64_t lenIV);
    // "<key> <count>" where the key was found: the count (0 if it does not read) and the
    // position after it.
    size_t Count(const char* key, int64_t* count) const;
    bool SameName(const Name& name, const char* other) const {
        return name.length == std::strlen(other) &&
               std::memcmp(text_.At(name.start), other, name.length) == 0;
    }

    PostScriptFont& font_;
    const Text& text_;
    bool standard_ = true;
    Name custom_[256];
};

void Loader::ReadEncoding() {
    const size_t at = text_.Find("/Encoding", 0);
    if (at == kNone) return;
    if (text_.StartsWith(at, "/Encoding StandardEncoding")) {
        font_.encoding.kind = kEncodingStandard;
        font_.charset.kind = kCharsetCustom;
        return;
    }
    KXOutputDebugStringW(u"[InitializeType1] Unique Encoding\n");
    standard_ = false;
    int64_t size;
    if (text_.Literal(text_.Integer(text_.Literal(at, "/Encoding"), &size), "array") == kNone)
        return;
    font_.encoding.kind = kEncodingCustom;
    font_.charset.kind = kCharsetCustom;
    // "dup 65 /A put" stores A at custom_[65]. The first entry of another form ends the table, a
    // code outside 0 to 255 is passed over, and a later entry for the same code replaces the
    // earlier one.
    size_t dup = text_.Find("dup", at);
    while (dup != kNone) {
        int64_t code;
        Name name;
        size_t p = text_.Literal(text_.Integer(dup + 3, &code), "/");
        // Token skips leading white space, so without this test an empty name would take the next
        // word as its name.
        if (p == kNone || p >= text_.Size() || IsSpace(*text_.At(p))) break;
        p = text_.Token(p, &name.start, &name.length);
        if (text_.Literal(p, "put") == kNone) break;
        if (code >= 0 && code < 256) custom_[code] = name;
        // The next dup must begin within 256 bytes after this one. An unlimited search would run
        // on into later parts of the font, such as the /Subrs entries, which also begin with dup.
        dup = text_.Find("dup", dup + 3, dup + 3 + 256);
    }
}

void Loader::ReadFontMatrix() {
    const size_t at = text_.Find("/FontMatrix", 0);
    if (at == kNone) return;
    size_t p = text_.Literal(text_.Literal(at, "/FontMatrix"), "[");
    // Reading stops at the first value that does not parse; it and those after it keep the 0 that
    // LoadType1 stored.
    for (int i = 0; i < 6 && p != kNone; ++i) {
        double v;
        const size_t used = ParseDecimal(text_.At(p), text_.Size() - p, &v);
        if (!used) break;
        font_.topDict.fontMatrix[i] = DecimalToFixed(v);
        p += used;
    }
}

bool Loader::ReadFontName() {
    const size_t key = text_.Find("/FontName", 0);
    if (key == kNone) return true;
    // Starting one past the key skips the key's own slash, so "/FontName /Abc def" gives "Abc". If
    // the slash or " def" is missing, the name stays unset and loading goes on.
    const size_t slash = text_.Find("/", key + 1);
    if (slash == kNone) return true;
    const size_t end = text_.Find(" def", slash + 1);
    if (end == kNone) return true;
    font_.familyName =
        WidenName(reinterpret_cast<const uint8_t*>(text_.At(slash + 1)), end - slash - 1);
    return font_.familyName != nullptr;
}

size_t Loader::Count(const char* key, int64_t* count) const {
    *count = 0;
    const size_t at = text_.Find(key, 0);
    if (at == kNone) return kNone;
    size_t start, length;
    // Token steps over the key itself, which leaves Integer at the count.
    const size_t p = text_.Integer(text_.Token(at, &start, &length), count);
    if (p == kNone) *count = 0;
    // No more entries than the bytes after the key could hold.
    const int64_t room = int64_t((text_.Size() - at) / 4);
    if (*count < 0) *count = 0;
    if (*count > room) *count = room;
    // ReadCharStrings adds one to this, so the cap keeps its glyph count at 65535, the largest
    // 16-bit value.
    if (*count > 65534) *count = 65534;
    return p;
}

// A missing or unreadable key gives 4, the default of the Type 1 format. A negative value is
// passed on, and CopyCharstring then copies the data without decrypting it.
int64_t Loader::ReadLenIV() const {
    int64_t lenIV;
    const size_t at = text_.Find("/lenIV", 0);
    size_t start, length;
    if (at == kNone || text_.Integer(text_.Token(at, &start, &length), &lenIV) == kNone) return 4;
    return lenIV;
}

bool Loader::ReadSubrs(int64_t lenIV) {
    int64_t n;
    size_t p = Count("/Subrs ", &n);
    if (p == kNone || n == 0) return true;
    font_.subroutines = NewByteStrings(uint32_t(n));
    if (!font_.subroutines) return false;
    // Set only once the array exists, because the interpreter checks subroutine numbers against
    // this count before it indexes the array.
    font_.subroutineCount = uint32_t(n);
    for (uint32_t i = 0; i < n; ++i) {
        const size_t dup = text_.Find("dup", p);
        if (dup == kNone) break;
        p = dup + 3;
        int64_t index, length;
        const size_t data = text_.BinaryStart(text_.Integer(p, &index), &length);
        // An entry whose data does not fit still uses up slot i. The scan goes on just after its
        // dup, where p already stands.
        if (!text_.Holds(data, length)) continue;
        if (!CopyCharstring(reinterpret_cast<const uint8_t*>(text_.At(data)), size_t(length), lenIV,
                            false, &font_.subroutines[i]))
            return false;
        // Jumping over the binary data keeps cipher bytes that happen to spell "dup" from being
        // taken for the next entry.
        p = data + size_t(length);
    }
    return true;
}

bool Loader::ReadCharStrings(int64_t lenIV) {
    int64_t n;
    size_t p = Count("/CharStrings ", &n);
    if (p == kNone) return true;
    // With the standard encoding, glyph 0 is a lone endchar made below and the entries follow it:
    // 3 entries give a count of 4 and fill glyphs 1 to 3. With any other encoding the entries
    // start at glyph 0. Either way g stays below count.
    const uint32_t count = uint32_t(n) + 1;
    // Kept across Allocate and written back afterwards, so that the kind ReadEncoding chose stands
    // whatever Allocate leaves there.
    const uint32_t kind = font_.encoding.kind;
    font_.charstrings = NewByteStrings(count);
    if (!font_.charstrings || !font_.charset.Allocate(count - 1) ||
        !font_.encoding.Allocate(count - 1))
        return false;
    font_.glyphCount = count;
    font_.encoding.kind = kind;
    uint32_t g = 0;
    if (standard_) {
        static const uint8_t kEndchar[1] = {14};
        if (!CopyBytes(ByteReader(kEndchar, 1), &font_.charstrings[0])) return false;
        g = 1;
    }
    for (uint32_t entry = 0; entry < n; ++entry, ++g) {
        const size_t slash = text_.Find("/", p);
        if (slash == kNone) break;
        p = slash + 1;
        Name name;
        int64_t length;
        const size_t data = text_.BinaryStart(text_.Token(p, &name.start, &name.length), &length);
        if (!text_.Holds(data, length)) continue;
        // charset and encoding have no element for glyph 0, so glyph g is stored at g - 1, which
        // would wrap for g = 0.
        if (g >= 1) {
            const int32_t sid = FindStandardString(text_.At(name.start), name.length);
            font_.charset.data[g - 1] = uint16_t(sid > 0 ? sid : 0);
            // Code 0 also means that no code was found. The search stops at the first nonzero
            // match, so a name listed at both 65 and 97 gets 65.
            uint32_t code = 0;
            for (uint32_t c = standard_ ? 0 : 1; c < 256 && !code; ++c)
                if (standard_ ? SameName(name, kAdobeStandardEncodingNames[c])
                              : custom_[c].length && custom_[c].length == name.length &&
                                    std::memcmp(text_.At(custom_[c].start), text_.At(name.start),
                                                name.length) == 0)
                    code = c;
            font_.encoding.data[g - 1] = uint8_t(code);
        }
        if (!CopyCharstring(reinterpret_cast<const uint8_t*>(text_.At(data)), size_t(length), lenIV,
                            true, &font_.charstrings[g]))
            return false;
        p = data + size_t(length);
    }
    return true;
}

// The encoding must be read before the charstrings, which are matched against it, and lenIV before
// either list is decrypted. A missing key does not fail the load.
bool Loader::Run() {
    ReadEncoding();
    ReadFontMatrix();
    if (!ReadFontName()) return false;
    const int64_t lenIV = ReadLenIV();
    return ReadSubrs(lenIV) && ReadCharStrings(lenIV);
}

}  // namespace

void DecryptType1(const uint8_t* in, size_t length, uint16_t key, size_t skip, uint8_t* out) {
    uint32_t r = key;
    for (size_t i = 0; i < length; ++i) {
        const uint8_t c = in[i];
        // The key advances over the skipped bytes too, since each step depends on the cipher byte
        // before it. With kEexecKey the first byte is XORed with 55665 >> 8 = 217.
        if (i >= skip) out[i - skip] = uint8_t(c ^ (r >> 8));
        // The largest product, (255 + 65535) * 52845, is about 3.48e9, so the sum fits in 32 bits
        // before it is cut to 16.
        r = ((c + r) * 52845u + 22719u) & 0xFFFF;
    }
}

bool LoadType1(PostScriptFont& font, const uint8_t* data, size_t size) {
    font.isType1 = true;
    std::memset(static_cast<void*>(&font.topDict), 0, sizeof font.topDict);
    const Text input(reinterpret_cast<const char*>(data), size);
    const size_t eexec = input.Find("eexec", 0);
    if (eexec == kNone) return false;
    size_t cipher = eexec + 5;
    // Takes a CR, an LF or a CR LF pair and no more, because the bytes that follow are cipher.
    if (cipher < size && data[cipher] == '\r') ++cipher;
    if (cipher < size && data[cipher] == '\n') ++cipher;

    // The clear part up to eexec and the decrypted rest, which is shorter than its cipher,
    // together never exceed size bytes.
    char* buffer = AllocateArray<char>(size + 1);
    if (!buffer) return false;
    size_t length = 0;
    for (size_t i = 0; i < eexec + 5; ++i)
        buffer[length++] = data[i] == '\r' ? '\n' : char(data[i]);
    // Four cipher bytes or fewer leave nothing once the first 4 are dropped; the loader then sees
    // the clear part alone.
    if (size - cipher > 4) {
        DecryptType1(data + cipher, size - cipher, kEexecKey, 4,
                     reinterpret_cast<uint8_t*>(buffer + length));
        length += size - cipher - 4;
    }
    const Text text(buffer, length);
    Loader* loader = New<Loader>(font, text);
    const bool ok = loader && loader->Run();
    Delete(loader);
    Free(buffer);
    return ok;
}

}  // namespace kx5
