// Runs kx5demo into a fresh folder and checks its pictures: every scene's PNG file exists, is
// not empty, decodes at the default size and shows the scene's colours at its probe pixels.
//   kx5demo_check path/to/kx5demo output-folder
#include <png.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Scene.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: kx5demo_check KX5DEMO OUTPUT-FOLDER\n");
        return 2;
    }
    const std::string tool = argv[1], out = argv[2];
    // The old folder is deleted first, so pictures left by an earlier run cannot pass. Whatever
    // else the folder held is lost too. The tool starts only if the removal succeeded.
    const std::string command = "rm -rf '" + out + "' && '" + tool + "' -o '" + out + "'";
    if (system(command.c_str()) != 0) {
        fprintf(stderr, "FAIL: %s\n", command.c_str());
        return 1;
    }
    int failures = 0;
    for (const kx5demo::Scene& scene : kx5demo::AllScenes()) {
        const std::string path = out + "/" + scene.name + ".png";
        struct stat st;
        if (stat(path.c_str(), &st) != 0 || st.st_size == 0) {
            fprintf(stderr, "FAIL: %s is missing or empty\n", path.c_str());
            ++failures;
            continue;
        }
        png_image image;
        // libpng's simplified API wants the structure zeroed and its version set before reading
        // begins.
        memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        std::vector<uint8_t> rgb;
        bool read = png_image_begin_read_from_file(&image, path.c_str()) != 0;
        if (read) {
            // The format has to be chosen before PNG_IMAGE_SIZE, which computes the buffer size
            // from it: three bytes per pixel here.
            image.format = PNG_FORMAT_RGB;
            rgb.resize(PNG_IMAGE_SIZE(image));
            read = png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
        }
        // This must come before the probes, whose index relies on the decoded width and on a
        // filled buffer.
        if (!read || image.width != kx5demo::kDesignWidth ||
            image.height != kx5demo::kDesignHeight) {
            fprintf(stderr, "FAIL: %s does not decode at %dx%d (%s)\n", path.c_str(),
                    kx5demo::kDesignWidth, kx5demo::kDesignHeight, image.message);
            ++failures;
            continue;
        }
        for (const kx5demo::Probe& probe : scene.probes) {
            // Rows are packed without padding. At a width of 640, probe (30, 17) starts at byte
            // (17 * 640 + 30) * 3 = 32730.
            const uint8_t* p = &rgb[(size_t(probe.y) * image.width + size_t(probe.x)) * 3];
            // Red goes in the high byte: D0, 30, 30 becomes 0xD03030, the layout of probe.rgb.
            const uint32_t got = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            if (got != probe.rgb) {
                fprintf(stderr, "FAIL: %s at (%d, %d): %06X, want %06X\n", path.c_str(), probe.x,
                        probe.y, got, probe.rgb);
                ++failures;
            }
        }
        printf("%s: %zu probes\n", path.c_str(), scene.probes.size());
    }
    // The count is reduced to 0 or 1 because a POSIX exit status keeps only eight bits, and 256
    // failures would read as success.
    return failures ? 1 : 0;
}
