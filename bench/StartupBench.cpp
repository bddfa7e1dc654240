// Start-up: KXGdiplusStartup and KXGdiplusShutdown with a device root whose \Windows holds
// links to 50 TrueType files of the system, beside FreeType opening the same 50 faces and
// reading their family names.
#include <cstring>

#include "Shapes.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace kx5bench {

namespace {

void Kx5Startup(benchmark::State& state) {
    KXSetDeviceRoot(DeviceRoot("fonts50").c_str());
    uintptr_t token = 0;
    INT families = 0;
    // A trial start outside the timing, just to count the families. The count is read before the
    // shutdown and stays 0 if a step fails.
    if (KXGdiplusStartup(&token, nullptr, nullptr) == Ok) {
        GpFontCollection* fonts = nullptr;
        if (KXGdipNewInstalledFontCollection(&fonts) == Ok) {
            KXGdipGetFontCollectionFamilyCount(fonts, &families);
        }
        KXGdiplusShutdown(token);
    }
    for (auto _ : state) {
        KXGdiplusStartup(&token, nullptr, nullptr);
        KXGdiplusShutdown(token);
    }
    state.counters["families"] = families;
    // The device root outlives this function, so it is set to the text root for whatever runs
    // next.
    KXSetDeviceRoot(DeviceRoot("text").c_str());
}

void FreeTypeStartup(benchmark::State& state) {
    const std::vector<std::string>& paths = Fonts50();
    std::vector<FT_Face> faces(paths.size());
    size_t names = 0;
    for (auto _ : state) {
        FT_Library library = nullptr;
        FT_Init_FreeType(&library);
        for (size_t i = 0; i < paths.size(); ++i) {
            // The vector outlives the iteration, so without this a failed open could leave last
            // round's freed face to be freed again.
            faces[i] = nullptr;
            if (FT_New_Face(library, paths[i].c_str(), 0, &faces[i]) == 0 && faces[i]->family_name) {
                // Adding up the lengths forces the names to be read, and DoNotOptimize keeps the
                // sum alive.
                names += strlen(faces[i]->family_name);
            }
        }
        benchmark::DoNotOptimize(names);
        // Faces belong to the library object, so they are released before it.
        for (FT_Face face : faces) {
            if (face) FT_Done_Face(face);
        }
        FT_Done_FreeType(library);
    }
    state.counters["files"] = double(paths.size());
}

void RegisterStartup() {
    Register("startup/fonts50/kx5", Kx5Startup);
    Register("startup/fonts50/freetype", FreeTypeStartup);
}

const AddRegistrar registered(RegisterStartup);

}  // namespace

}  // namespace kx5bench
