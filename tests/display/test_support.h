// A started display on the headless backend, and pixel access to surfaces.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "display/display.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "shell/reset.h"
#include "frames/window_proc.h"

namespace vx::testing {

inline uint8_t pixelOf(plat::Surface* surface, int32_t x, int32_t y) {
    uint8_t* pixels = nullptr;
    int32_t pitch = 0;
    EXPECT_EQ(plat::lock(surface, &pixels, &pitch), plat::Result::Ok);
    const uint8_t v = pixels[y * pitch + x];
    plat::unlock(surface);
    return v;
}

inline void setPixelOf(plat::Surface* surface, int32_t x, int32_t y, uint8_t v) {
    uint8_t* pixels = nullptr;
    int32_t pitch = 0;
    ASSERT_EQ(plat::lock(surface, &pixels, &pitch), plat::Result::Ok);
    pixels[y * pitch + x] = v;
    plat::unlock(surface);
}

inline int countNonZero(plat::Surface* surface) {
    int n = 0;
    for (int y = 0; y < plat::surfaceHeight(surface); ++y)
        for (int x = 0; x < plat::surfaceWidth(surface); ++x) n += pixelOf(surface, x, y) != 0;
    return n;
}

// The display as the entry sequence leaves it: set up, drawing into the back buffer.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::headless::reset();
        resetAllState();
        ASSERT_TRUE(InitDisplay(WindowProc));
        SelectDrawTarget(1);
        ClearDrawTarget();
    }
    void TearDown() override {
        resetAllState();
        plat::headless::reset();
    }
};

}  // namespace vx::testing
