/*
 * Renders the demo scenes inside the test process and checks their pixels, with no PNG files
 * involved. The fixture starts the library before each test and shuts it down afterwards. The
 * tests compare memory pictures with the scenes' probes, at design size and doubled, and with what
 * the screen shows.
 */
#include <gtest/gtest.h>

#include "Scene.h"

namespace {

class Kx5demoScenes : public ::testing::Test {
  protected:
    // A failed assertion here makes GoogleTest skip the test body, but TearDown still runs.
    void SetUp() override { ASSERT_EQ(KXGdiplusStartup(&token_, nullptr, nullptr), Ok); }
    void TearDown() override { KXGdiplusShutdown(token_); }
    uintptr_t token_ = 0;
};

TEST_F(Kx5demoScenes, EveryProbeHasItsColourInMemory) {
    // Without this, an empty scene list would pass, as the loop would check nothing.
    ASSERT_FALSE(kx5demo::AllScenes().empty());
    for (const kx5demo::Scene& scene : kx5demo::AllScenes()) {
        kx5demo::Picture picture;
        ASSERT_EQ(kx5demo::RenderToMemory(scene, kx5demo::kDesignWidth, kx5demo::kDesignHeight,
                                          &picture),
                  Ok)
            << scene.name;
        for (const kx5demo::Probe& p : scene.probes) {
            EXPECT_EQ(picture.At(p.x, p.y), p.rgb) << scene.name << " at " << p.x << "," << p.y;
        }
    }
}

TEST_F(Kx5demoScenes, TheScreenAt24BitsShowsTheSamePixelsAsMemory) {
    ASSERT_TRUE(KXCreateDisplay(kx5demo::kDesignWidth, kx5demo::kDesignHeight, 24, 96));
    for (const kx5demo::Scene& scene : kx5demo::AllScenes()) {
        kx5demo::Picture screen, memory;
        ASSERT_EQ(kx5demo::RenderOnScreen(scene, &screen), Ok) << scene.name;
        ASSERT_EQ(kx5demo::RenderToMemory(scene, kx5demo::kDesignWidth, kx5demo::kDesignHeight,
                                          &memory),
                  Ok);
        // This compares the complete buffers, so a difference between probes is caught as well.
        EXPECT_TRUE(screen.rgb == memory.rgb) << scene.name;
    }
}

TEST_F(Kx5demoScenes, OtherSizesScaleTheDesign) {
    // At twice the size every probe lands at twice its position.
    for (const kx5demo::Scene& scene : kx5demo::AllScenes()) {
        kx5demo::Picture picture;
        ASSERT_EQ(kx5demo::RenderToMemory(scene, 2 * kx5demo::kDesignWidth,
                                          2 * kx5demo::kDesignHeight, &picture),
                  Ok);
        for (const kx5demo::Probe& p : scene.probes) {
            // For example, a probe at (30, 17) is read at (60, 34).
            EXPECT_EQ(picture.At(2 * p.x, 2 * p.y), p.rgb) << scene.name << " at " << p.x << ","
                                                           << p.y;
        }
    }
}

}  // namespace
