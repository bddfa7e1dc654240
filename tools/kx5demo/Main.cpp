// kx5demo: renders named scenes on the simulated screen and writes each as a PNG file.
//
//   kx5demo [-o DIR] [--size WxH] [--bits 16|24|32] [scene...]   (all scenes when none named)
//   kx5demo --list
//   kx5demo --fonts      (the font families the library found on the device)
//   kx5demo --help
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "PngFile.h"
#include "Scene.h"

namespace {

using kx5demo::Scene;

const char kUsage[] =
    "usage: kx5demo [-o DIR] [--size WxH] [--bits 16|24|32] [scene...]\n"
    "       kx5demo --list | --fonts | --help\n";

// A usage error: what is wrong, the usage, exit status 2.
int Usage(const char* problem) {
    fprintf(stderr, "kx5demo: %s\n%s", problem, kUsage);
    // main returns this value directly while it is still reading arguments, so a usage error ends
    // the run before the display, the output folder or the library is touched.
    return 2;
}

int Help() {
    printf("%s\n"
           "Draws the named scenes (all of them by default) on the simulated screen through\n"
           "the kx5gdip API and writes each as DIR/SCENE.png.\n\n"
           "  -o DIR          output folder, made if missing (default ./kx5demo-out)\n"
           "  --size WxH      screen size, each 1 to 8192 (default 640x480); scenes scale\n"
           "  --bits N        screen depth: 16, 24 or 32 (default 24)\n"
           "  --list          name and describe the scenes\n"
           "  --fonts         the font families found in the device's \\Windows\\ folder\n"
           "  -h, --help      this text\n\n"
           "Fonts come from the device root: KX5_ROOT, else the installed root\n"
           "(<prefix>/share/kx5gdip/root). Exit status 0, 1 when a scene or file failed,\n"
           "2 for a usage error.\n",
           kUsage);
    return 0;
}

int List() {
    for (const Scene& scene : kx5demo::AllScenes()) printf("%-12s %s\n", scene.name,
                                                           scene.description);
    return 0;
}

// UTF-8 of a NUL-terminated UTF-16 name (the BMP is enough for family names).
std::string Utf8(const WCHAR* name) {
    std::string out;
    for (; *name; ++name) {
        const unsigned c = *name;
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            // Two bytes hold 11 bits, five then six: U+00E9 becomes C3 A9.
            out += char(0xC0 | c >> 6), out += char(0x80 | (c & 0x3F));
        } else {
            // Three bytes hold 16 bits, four, six and six: U+20AC becomes E2 82 AC.
            out += char(0xE0 | c >> 12), out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Starts and stops the library itself, because main calls this during argument parsing, ahead of
// its own KXGdiplusStartup.
int ListFonts() {
    uintptr_t token = 0;
    if (KXGdiplusStartup(&token, nullptr, nullptr) != Ok) return 1;
    GpFontCollection* fonts = nullptr;
    // Stays 0 when the collection cannot be made, since the && chain below stops there; that case
    // then ends with the same message and exit status 1 as an empty collection.
    INT count = 0;
    if (KXGdipNewInstalledFontCollection(&fonts) == Ok &&
        KXGdipGetFontCollectionFamilyCount(fonts, &count) == Ok && count > 0) {
        std::vector<GpFontFamily*> families(static_cast<size_t>(count));
        INT found = 0;
        KXGdipGetFontCollectionFamilyList(fonts, count, families.data(), &found);
        // Runs to found, the number the library reports as filled in, rather than to count, the
        // size of the array.
        for (INT i = 0; i < found; ++i) {
            WCHAR name[LF_FACESIZE] = {};
            if (KXGdipGetFamilyName(families[size_t(i)], name, 0) == Ok) {
                printf("%s\n", Utf8(name).c_str());
            }
        }
    }
    KXGdiplusShutdown(token);
    if (count <= 0) fprintf(stderr, "kx5demo: no fonts in the device's \\Windows\\ folder\n");
    return count > 0 ? 0 : 1;
}

}  // namespace

// Parses the arguments, makes the display, checks the folder, starts the library and only then
// renders. A failure in the set-up steps returns 1 at once, while a failing scene or file is
// counted and the remaining scenes still run.
int main(int argc, char** argv) {
    std::string outDir = "kx5demo-out";
    int width = kx5demo::kDesignWidth, height = kx5demo::kDesignHeight, bits = 24;
    std::vector<const Scene*> chosen;
    // Arguments take effect from left to right: a later -o, --size or --bits replaces an earlier
    // one, and --list, --fonts or --help ends the run where it stands, so a bad argument before it
    // is reported instead.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Tested before each ++i below, so that an option at the end of the line does not step
        // past the last argument.
        const bool hasValue = i + 1 < argc;
        if (arg == "--list") return List();
        if (arg == "--fonts") return ListFonts();
        if (arg == "-h" || arg == "--help") return Help();
        if (arg == "-o") {
            if (!hasValue) return Usage("-o needs a folder");
            outDir = argv[++i];
        } else if (arg == "--size") {
            // Catches a character after the height: "800x600" converts two items and passes,
            // "800x600p" converts three and "800" only one, and both are refused.
            char rest = 0;
            // The order of the tests matters: without a value the first one stops the chain before
            // ++i, and the ranges are looked at only once both numbers have been read.
            if (!hasValue || sscanf(argv[++i], "%dx%d%c", &width, &height, &rest) != 2 ||
                width < 1 || height < 1 || width > 8192 || height > 8192) {
                return Usage(("--size needs WxH, each 1 to 8192, not '" +
                              std::string(hasValue ? argv[i] : "") + "'")
                                 .c_str());
            }
        } else if (arg == "--bits") {
            const std::string value = hasValue ? argv[++i] : "";
            // Compares the whole string, so "24x" or "024" is refused; 0 is not a valid depth and
            // marks the refusal.
            bits = value == "16" ? 16 : value == "24" ? 24 : value == "32" ? 32 : 0;
            if (!bits) return Usage(("--bits needs 16, 24 or 32, not '" + value + "'").c_str());
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage(("unknown option " + arg).c_str());
        } else {
            const Scene* scene = kx5demo::FindScene(arg.c_str());
            if (!scene) {
                std::string names;
                for (const Scene& known : kx5demo::AllScenes()) names += std::string(" ") + known.name;
                fprintf(stderr, "kx5demo: no scene named '%s'; the scenes are:%s\n", arg.c_str(),
                        names.c_str());
                return 2;
            }
            // Points into the static table of AllScenes, which lives until the program ends. A
            // scene named twice is rendered twice to the same path.
            chosen.push_back(scene);
        }
    }
    if (chosen.empty()) {
        for (const Scene& scene : kx5demo::AllScenes()) chosen.push_back(&scene);
    }

    // Must come before the rendering: RenderOnScreen takes its width and height from this display,
    // not from the command line.
    if (!KXCreateDisplay(width, height, bits, 96)) {
        fprintf(stderr, "kx5demo: cannot make a %dx%d display of %d bits\n", width, height, bits);
        return 1;
    }
    struct stat folder;
    // mkdir makes only the last folder of the path, so its parent must exist. EEXIST is let
    // through because a folder from an earlier run is fine; it is also the answer for a plain file
    // of that name, which the stat below sorts out.
    if (mkdir(outDir.c_str(), 0777) != 0 && errno != EEXIST) {
        fprintf(stderr, "kx5demo: cannot make the output folder %s: %s\n", outDir.c_str(),
                strerror(errno));
        return 1;
    }
    if (stat(outDir.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
        fprintf(stderr, "kx5demo: the output %s is not a folder\n", outDir.c_str());
        return 1;
    }
    // Asked once here so that a read-only folder gives one message up front, not one for each
    // scene after it has been drawn.
    if (access(outDir.c_str(), W_OK) != 0) {
        fprintf(stderr, "kx5demo: cannot write into %s: %s\n", outDir.c_str(), strerror(errno));
        return 1;
    }
    // One start serves all chosen scenes; the returns above come before it and so have nothing to
    // shut down.
    uintptr_t token = 0;
    if (KXGdiplusStartup(&token, nullptr, nullptr) != Ok) {
        fprintf(stderr, "kx5demo: the library did not start\n");
        return 1;
    }
    int failures = 0;
    for (const Scene* scene : chosen) {
        kx5demo::Picture picture;
        const GpStatus status = kx5demo::RenderOnScreen(*scene, &picture);
        const std::string path = outDir + "/" + scene->name + ".png";
        std::string error;
        // The file is written only after a successful render, as RenderOnScreen leaves the picture
        // empty on failure; error has text only when WritePng returns false.
        if (status != Ok) {
            fprintf(stderr, "kx5demo: scene %s failed with status %d\n", scene->name, status);
            ++failures;
        } else if (!kx5demo::WritePng(path, picture, &error)) {
            fprintf(stderr, "kx5demo: %s: %s\n", path.c_str(), error.c_str());
            ++failures;
        } else {
            printf("%s\n", path.c_str());
        }
    }
    KXGdiplusShutdown(token);
    return failures ? 1 : 0;
}
