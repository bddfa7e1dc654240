// Every kx5demo scene rendered at 24 bits has the SHA-256 committed in
// tests/data/scene-hashes.txt, on every host the suite runs on (x86-64, ARM64, 32-bit ARM).
// A deliberate rendering change updates that file in the same commit: run
//   KX5_WRITE_SCENE_HASHES=tests/data/scene-hashes.txt build/tests/kx5tests
//       --gtest_filter='SceneHashes.*'
// and say in the commit why the pixels changed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "Scene.h"
#include "tests/support/Sha256.h"

namespace {

std::map<std::string, std::string> ReadHashes(const std::string& path) {
    std::map<std::string, std::string> hashes;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name, hash;
        if (line.empty() || line[0] == '#' || !(fields >> name >> hash)) continue;
        hashes[name] = hash;
    }
    return hashes;
}

TEST(SceneHashes, EverySceneRendersToItsCommittedPixels) {
    ASSERT_EQ(KXGdiplusStartup(nullptr, nullptr, nullptr), Ok);
    const std::map<std::string, std::string> expected =
        ReadHashes(KX5_TEST_DATA "/scene-hashes.txt");
    std::ostringstream table;
    table << "# scene, SHA-256 of its 640x480 24-bit pixels (red, green, blue, top row first)\n";
    for (const kx5demo::Scene& scene : kx5demo::AllScenes()) {
        kx5demo::Picture picture;
        ASSERT_EQ(kx5demo::RenderToMemory(scene, kx5demo::kDesignWidth, kx5demo::kDesignHeight,
                                          &picture),
                  Ok)
            << scene.name;
        const std::string hash = kx5::test::Sha256Hex(picture.rgb.data(), picture.rgb.size());
        table << scene.name << ' ' << hash << '\n';
        const auto found = expected.find(scene.name);
        if (found == expected.end()) {
            ADD_FAILURE() << "no committed hash for scene " << scene.name << ": " << hash;
        } else {
            EXPECT_EQ(found->second, hash) << "scene " << scene.name << " renders differently";
        }
    }
    if (const char* path = getenv("KX5_WRITE_SCENE_HASHES")) std::ofstream(path) << table.str();
    KXGdiplusShutdown(0);
}

}  // namespace
