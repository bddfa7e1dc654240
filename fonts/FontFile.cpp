// Font files: format recognition, mapping files and the deferred tables.
#include "fonts/FontFile.h"

#include <cstring>
#include <mutex>

#include "foundation/Memory.h"
#include "fonts/ByteReader.h"
#include "fonts/PostScriptFont.h"
#include "fonts/TrueTypeFont.h"
#include "kx5platform.h"

namespace kx5 {

namespace {

enum class Kind { None, BareCff, TrueType, OpenTypeCff, Type1 };

Kind Recognise(const uint8_t* data, size_t size) {
    ByteReader bytes(data, size);
    if (size >= 5 && data[0] == 1 && data[2] == 4) return Kind::BareCff;
    if (size >= 13 && bytes.U32(0) == 0x00010000) return Kind::TrueType;
    if (size >= 13 && bytes.U32(0) == SfntTag('O', 'T', 'T', 'O')) {
        const uint16_t count = bytes.U16(4);
        // The table records follow a 12-byte header and take 16 bytes each, so record 2 starts at
        // 12 + 32 = 44. The Has test ends the search when the data is shorter than its table count
        // claims.
        for (uint32_t i = 0; i < count && bytes.Has(12 + 16 * i, 16); ++i)
            if (bytes.U32(12 + 16 * i) == SfntTag('C', 'F', 'F', ' ')) return Kind::OpenTypeCff;
        return Kind::None;
    }
    if (size >= 2 && data[0] == '%' && data[1] == '!') return Kind::Type1;
    return Kind::None;
}

// The start of the "CFF " table of an OpenType file, or null when its offset lies outside.
const uint8_t* CffTable(const uint8_t* data, size_t size) {
    ByteReader bytes(data, size);
    const uint16_t count = bytes.U16(4);
    for (uint32_t i = 0; i < count && bytes.Has(12 + 16 * i, 16); ++i) {
        if (bytes.U32(12 + 16 * i) != SfntTag('C', 'F', 'F', ' ')) continue;
        const uint32_t offset = bytes.U32(12 + 16 * i + 8);
        // An offset equal to size is refused as well, so at least one byte lies behind the
        // returned pointer.
        return offset < size ? data + offset : nullptr;
    }
    return nullptr;
}

// A read-only view of a device file, released on destruction.
class MappedView {
public:
    // Every failure leaves view_ null, so callers need to test only Data(). Until the mapping
    // exists the file handle is closed here on each way out; after that it goes with the mapping.
    explicit MappedView(const char16_t* path) {
        HANDLE file = KXCreateFileForMappingW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                                              nullptr);
        if (file == INVALID_HANDLE_VALUE || !file) return;
        size_ = KXGetFileSize(file, nullptr);
        if (size_ == 0 || size_ == INVALID_FILE_SIZE) {
            KXCloseHandle(file);
            return;
        }
        mapping_ = KXCreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
        if (!mapping_) {
            KXCloseHandle(file);
            return;
        }
        view_ = static_cast<const uint8_t*>(KXMapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, 0));
    }
    // Each part is tested by itself because the mapping can exist without a view.
    ~MappedView() {
        if (view_) KXUnmapViewOfFile(view_);
        if (mapping_) KXCloseHandle(mapping_);  // closes the file handle too
    }
    // A copy would unmap the view and close the mapping a second time.
    MappedView(const MappedView&) = delete;
    MappedView& operator=(const MappedView&) = delete;

    const uint8_t* Data() const { return view_; }
    size_t Size() const { return size_; }

private:
    HANDLE mapping_ = nullptr;
    const uint8_t* view_ = nullptr;
    size_t size_ = 0;
};

}  // namespace

// The caller owns the font returned. Every failure after its creation destroys it, so a
// half-loaded font never gets out.
Font* CreateFontFromData(const char16_t* path, const uint8_t* data, size_t size) {
    if (!data) return nullptr;
    Font* font = nullptr;
    const uint8_t* start = data;
    switch (Recognise(data, size)) {
    case Kind::TrueType: font = New<TrueTypeFont>(); break;
    case Kind::BareCff:
    case Kind::Type1: font = New<PostScriptFont>(); break;
    case Kind::OpenTypeCff:
        font = New<PostScriptFont>();
        // Loading starts at the table rather than at the file: with 1000 bytes and the table at
        // 200, Load gets the last 800.
        start = CffTable(data, size);
        if (!start) {
            Delete(font);
            return nullptr;
        }
        break;
    default: return nullptr;
    }
    if (!font) return nullptr;
    // The CFF table of an OpenType file is read through the rest of the data.
    const size_t length = size - size_t(start - data);
    // The path has to be set before Load, since a TrueType font with a path puts off some of its
    // tables.
    if ((path && !font->SetFilePath(path)) || !font->Load(start, length)) {
        Delete(font);
        return nullptr;
    }
    return font;
}

// The view ends with this call, so the font may keep no pointer into the mapped data.
Font* OpenFontFile(const char16_t* path) {
    MappedView view(path);
    if (!view.Data()) return nullptr;
    return CreateFontFromData(path, view.Data(), view.Size());
}

namespace {

// Fonts are shared: threads creating a font of the same face at once take turns.
std::mutex gFontSetupLock;

}  // namespace

// The tests run under the lock: a thread that waited while another completed the font finds the
// path gone and returns false. False therefore does not always mean that the tables are missing.
bool CompleteDeferredLoad(Font* font) {
    std::lock_guard<std::mutex> hold(gFontSetupLock);
    if (!font || !font->filePath || !font->isTrueType) return false;
    MappedView view(font->filePath);
    if (!view.Data()) return false;
    TrueTypeFont* tt = static_cast<TrueTypeFont*>(font);
    if (!tt->LoadDeferredTables(ByteReader(view.Data(), view.Size()))) return false;
    // Freeing the path marks the font as complete, so it comes only after the tables have loaded.
    font->FreeFilePath();
    return true;
}

// The font must not be null here. The lock is one for all fonts, shared with CompleteDeferredLoad.
void SetFontSize(Font* font, Fixed size, uint32_t unit) {
    std::lock_guard<std::mutex> hold(gFontSetupLock);
    if (font->size != size) font->size = size;
    if (font->unit != unit) font->unit = unit;
}

}  // namespace kx5
