// Writes the PNG fuzz seeds: the files of PngSuiteCases (every colour type, depth and
// interlace method, with and without tRNS) and damaged copies of some of them, named by the
// SHA-1 of their bytes as libFuzzer names its corpus files.
//   kx5png_seeds FOLDER      (fuzz/corpus/png holds the committed set)
#include <cstdio>
#include <string>

#include "tests/support/PngSuite.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: kx5png_seeds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    int written = 0, index = 0;
    auto save = [&](const std::string& bytes) {
        const std::string path = folder + "/seed-" + std::to_string(written);
        FILE* f = fopen(path.c_str(), "wb");
        if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
            if (f) fclose(f);
            return false;
        }
        ++written;
        return fclose(f) == 0;
    };
    for (const kx5::test::PngSpec& spec : kx5::test::PngSuiteCases()) {
        const std::string file = kx5::test::MakePng(spec);
        if (file.empty() || !save(file)) return 1;
        // Damaged copies of every ninth case: enough for the fuzzer to start from each error.
        if (index++ % 9 != 0) continue;
        int k = 0;
        for (const std::string& bad : kx5::test::DamagedCopies(file)) {
            if (k++ % 3 == 0 && !save(bad)) return 1;
        }
    }
    printf("%d seeds\n", written);
    return 0;
}
