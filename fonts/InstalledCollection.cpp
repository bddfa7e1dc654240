// The installed font collection: the TrueType files of "\Windows\", then the font files
// listed under the registry key ...\GlyphBox\Fonts whose value of the same name under
// ...\GlyphBox\Installed is the number 1, read from the last value to the first.
//
// The collection record lives in static storage, so building it needs no allocation that
// could fail the library's start; fonts that cannot be read or allocated are left out.
#include <atomic>

#include "fonts/Font.h"
#include "fonts/FontCollection.h"
#include "fonts/FontFamily.h"
#include "fonts/FontFile.h"
#include "foundation/Memory.h"
#include "kx5platform.h"

namespace kx5 {

namespace {

FontCollection gInstalled;
// Set last by a build, cleared first by a destroy; read by any thread.
std::atomic<bool> gBuilt{false};

constexpr char16_t kFontFolder[] = u"\\Windows\\";
constexpr char16_t kFontPattern[] = u"\\Windows\\*.TTF";
constexpr char16_t kFontsKey[] = u"Software\\Apps\\KORVANE\\Quillon5\\GlyphBox\\Fonts";
constexpr char16_t kInstalledKey[] = u"Software\\Apps\\KORVANE\\Quillon5\\GlyphBox\\Installed";
constexpr DWORD kValueNameChars = 260;
constexpr DWORD kValueDataBytes = 520;

struct Builder {
    FontCollection::Node* list = nullptr;
    FontCollection::Node* last = nullptr;  // where the next search starts
    int32_t fonts = 0;
    int32_t families = 0;

    void Add(const char16_t* path) {
        Font* font = OpenFontFile(path);
        if (!font) return;
        bool newName = false;
        font->family = FontFamily::Create(*font);
        if (!font->family || !FontCollection::InsertSorted(list, font, &newName, &last)) {
            Delete(font);  // and its family
            return;
        }
        ++fonts;
        if (newName) ++families;
    }

    void AddFontFolder() {
        WIN32_FIND_DATAW found;
        HANDLE find = KXFindFirstFileW(kFontPattern, &found);
        if (find == INVALID_HANDLE_VALUE) return;
        do {
            constexpr size_t folder = sizeof kFontFolder / sizeof(char16_t) - 1;
            char16_t path[folder + MAX_PATH + 1] = {};
            for (size_t i = 0; i < folder; ++i) path[i] = kFontFolder[i];
            for (size_t i = 0; i < MAX_PATH && found.cFileName[i]; ++i)
                path[folder + i] = found.cFileName[i];
            Add(path);
        } while (KXFindNextFileW(find, &found));
        KXFindClose(find);
    }

    void AddRegisteredFonts() {
        HKEY fontsKey = nullptr, installedKey = nullptr;
        if (KXRegOpenKeyExW(HKEY_LOCAL_MACHINE, kFontsKey, 0, 0, &fontsKey) != ERROR_SUCCESS)
            return;
        if (KXRegOpenKeyExW(HKEY_LOCAL_MACHINE, kInstalledKey, 0, 0, &installedKey) !=
            ERROR_SUCCESS) {
            KXRegCloseKey(fontsKey);
            return;
        }
        DWORD values = 0;
        KXRegQueryInfoKeyW(fontsKey, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                           nullptr, nullptr, nullptr, nullptr);
        for (DWORD index = values; index-- > 0;) {
            char16_t name[kValueNameChars];
            DWORD nameLength = kValueNameChars, type = 0, dataSize = kValueDataBytes;
            // One unit more than the registry may fill, so the path always ends in a NUL.
            char16_t data[kValueDataBytes / 2 + 1] = {};
            if (KXRegEnumValueW(fontsKey, index, name, &nameLength, nullptr, &type,
                                reinterpret_cast<BYTE*>(data), &dataSize) != ERROR_SUCCESS ||
                type != REG_SZ)
                continue;
            BYTE installed[4] = {};
            DWORD installedSize = sizeof installed;
            if (KXRegQueryValueExW(installedKey, name, nullptr, nullptr, installed,
                                   &installedSize) != ERROR_SUCCESS)
                continue;
            DWORD number = 0;
            for (DWORD i = 0; i < installedSize && i < 4; ++i)
                number |= DWORD(installed[i]) << 8 * i;
            if (number == 1) Add(data);
        }
        KXRegCloseKey(fontsKey);
        KXRegCloseKey(installedKey);
    }
};

}  // namespace

void BuildInstalledFontCollection() {
    DestroyInstalledFontCollection();
    Builder builder;
    builder.AddFontFolder();
    builder.AddRegisteredFonts();
    gInstalled.Adopt(builder.list, builder.fonts, builder.families);
    gBuilt.store(true, std::memory_order_release);
}

void DestroyInstalledFontCollection() {
    gBuilt.store(false, std::memory_order_release);
    gInstalled.Clear();
}

FontCollection* InstalledFontCollection() { return gBuilt.load(std::memory_order_acquire) ? &gInstalled : nullptr; }

}  // namespace kx5
