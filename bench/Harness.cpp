/*
 * Sets up what the benchmarks draw on and read from, and collects the cases they run. Both targets
 * start out white and return pixels as 0xRRGGBB, so their results can be compared directly.
 * Starting the library first points it at a device root, a folder of font links built on first use
 * under one temporary folder that is deleted at exit. Cases and registrars are gathered in tables
 * that static initialisers fill before main.
 */
#include "Harness.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kx5bench {

// Each step needs the one before it. On failure graphics_ stays null, which is what ok() reports,
// and the handles made so far stay in their members for the destructor to release.
Kx5Target::Kx5Target(int width, int height) : width_(width), height_(height) {
    BITMAPINFO info;
    memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    dc_ = KXCreateCompatibleDC(nullptr);
    void* bits = nullptr;
    section_ = dc_ ? KXCreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    bits_ = static_cast<uint8_t*>(bits);
    previous_ = section_ ? KXSelectObject(dc_, section_) : nullptr;
    if (!previous_ || !bits_ || KXGdipCreateFromHDC(dc_, nullptr, &graphics_) != Ok) {
        graphics_ = nullptr;
        return;
    }
    KXGdipGraphicsClear(graphics_, kPaper);
}

Kx5Target::~Kx5Target() {
    // The graphics context goes first because it draws on the DC. The old bitmap is then selected
    // back, since GDI does not delete a bitmap that is still selected into a DC.
    if (graphics_) KXGdipDeleteGraphics(graphics_);
    if (previous_) KXSelectObject(dc_, previous_);
    if (dc_) KXDeleteDC(dc_);
    if (section_) KXDeleteObject(section_);
}

uint32_t Kx5Target::At(int x, int y) const {
    // DIB rows are padded to a multiple of four bytes: a width of 5 needs 15 and takes 16. Pixels
    // are stored blue, green, red.
    const size_t stride = (size_t(width_) * 3 + 3) & ~size_t(3);
    const uint8_t* p = bits_ + size_t(y) * stride + size_t(x) * 3;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

CairoTarget::CairoTarget(int width, int height) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cr_ = cairo_create(surface_);
    // White paper is painted before the source is switched to the ink, the colour that later fills
    // use unless they set their own.
    cairo_set_source_rgb(cr_, 1, 1, 1);
    cairo_paint(cr_);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    SetSource(cr_, kInk);
}

CairoTarget::~CairoTarget() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

uint32_t CairoTarget::At(int x, int y) const {
    // Pending drawing must reach the memory before it is read directly.
    cairo_surface_flush(surface_);
    const uint8_t* data = cairo_image_surface_get_data(surface_);
    uint32_t c;
    memcpy(&c, data + size_t(y) * size_t(cairo_image_surface_get_stride(surface_)) + 4 * size_t(x),
           4);
    return c & 0xFFFFFF;
}

void SetSource(cairo_t* cr, ARGB colour) {
    cairo_set_source_rgb(cr, (colour >> 16 & 0xFF) / 255.0, (colour >> 8 & 0xFF) / 255.0,
                         (colour & 0xFF) / 255.0);
}

// ---- Device roots ------------------------------------------------------------------------

namespace {

// Empty until Temp makes the folder, so RemoveTemp has nothing to do if no root was needed.
std::string gTemp;

void RemoveTree(const std::string& path) {
    if (DIR* dir = opendir(path.c_str())) {
        while (struct dirent* entry = readdir(dir)) {
            if (!strcmp(entry->d_name, ".") || !strcmp(entry->d_name, "..")) continue;
            const std::string child = path + "/" + entry->d_name;
            struct stat info;
            // lstat does not follow links, so the links to system fonts are unlinked themselves
            // and their targets are left alone. Children go first because rmdir takes only empty
            // folders.
            if (lstat(child.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
                RemoveTree(child);
            } else {
                unlink(child.c_str());
            }
        }
        closedir(dir);
    }
    rmdir(path.c_str());
}

void RemoveTemp() {
    if (!gTemp.empty()) RemoveTree(gTemp);
}

const std::string& Temp() {
    if (gTemp.empty()) {
        char pattern[] = "/tmp/kx5bench-XXXXXX";
        // mkdtemp writes the chosen name over the Xs, so the pattern has to be a writable array.
        if (!mkdtemp(pattern)) {
            perror("kx5bench: mkdtemp");
            exit(1);
        }
        gTemp = pattern;
        atexit(RemoveTemp);
    }
    return gTemp;
}

void FindFonts(const std::string& folder, std::vector<std::string>* out) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (struct dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "/" + name;
        struct stat info;
        // stat follows links, so linked fonts and folders count as well; entries it cannot read
        // are skipped.
        if (stat(path.c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            FindFonts(path, out);
        } else if (name.size() > 4 && name.compare(name.size() - 4, 4, ".ttf") == 0) {
            out->push_back(path);
        }
    }
    closedir(dir);
}

std::string MakeRoot(const char* name, const std::vector<std::string>& fonts) {
    const std::string root = Temp() + "/" + name;
    mkdir(root.c_str(), 0777);
    mkdir((root + "/Windows").c_str(), 0777);
    for (const std::string& font : fonts) {
        // Links are named by the file name alone, so a second font of the same name from another
        // folder fails to link, is reported and is passed over.
        const std::string link = root + "/Windows/" + font.substr(font.rfind('/') + 1);
        if (symlink(font.c_str(), link.c_str()) != 0) perror(link.c_str());
    }
    return root;
}

}  // namespace

const std::vector<std::string>& Fonts50() {
    static const std::vector<std::string> fonts = [] {
        std::vector<std::string> all;
        FindFonts("/usr/share/fonts/truetype", &all);
        // readdir returns entries in no set order; sorting before the cut keeps the choice of 50
        // stable. With fewer fonts all are returned, and with no font folder none.
        std::sort(all.begin(), all.end());
        if (all.size() > 50) all.resize(50);
        return all;
    }();
    return fonts;
}

const std::string& DeviceRoot(const char* which) {
    // Both roots are built on the first call, whichever is asked for. A name other than "fonts50"
    // gives the text root.
    static const std::string text = MakeRoot("text", {kDejaVuSans});
    static const std::string fonts50 = MakeRoot("fonts50", Fonts50());
    return strcmp(which, "fonts50") == 0 ? fonts50 : text;
}

Started::Started() {
    // The root is set before the library starts. If starting fails, ok_ is false and the
    // destructor skips the shutdown.
    KXSetDeviceRoot(DeviceRoot("text").c_str());
    uintptr_t token = 0;
    ok_ = KXGdiplusStartup(&token, nullptr, nullptr) == Ok;
}

Started::~Started() {
    if (ok_) KXGdiplusShutdown(0);
}

// ---- Registration ------------------------------------------------------------------------

std::vector<DrawCase>& DrawCases() {
    // Built on first use, so a static initialiser in another source file can add cases before this
    // file's own globals are set up.
    static std::vector<DrawCase> cases;
    return cases;
}

AddCases::AddCases(std::vector<DrawCase> (*make)()) {
    for (DrawCase& c : make()) DrawCases().push_back(std::move(c));
}

std::vector<void (*)()>& Registrars() {
    static std::vector<void (*)()> all;
    return all;
}

AddRegistrar::AddRegistrar(void (*add)()) { Registrars().push_back(add); }

void Register(const std::string& name, std::function<void(benchmark::State&)> run) {
    // The lambda keeps its own copy of run, because the benchmark is called long after this
    // function has returned.
    benchmark::RegisterBenchmark(name.c_str(), [run](benchmark::State& state) { run(state); })
        ->Unit(benchmark::kMicrosecond);
}

}  // namespace kx5bench
