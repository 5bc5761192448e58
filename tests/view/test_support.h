// Reading back what the view layers drew, against the sprite sheet itself.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "core/game_status.h"
#include "core/screen.h"
#include "display/display.h"
#include "display/drawing.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "frames/frame_loop.h"
#include "shell/reset.h"
#include "frames/window_proc.h"
#include "tests/screens/test_support.h"
#include "world/tile_map.h"

namespace vx::testing {

inline uint8_t surfacePixel(plat::Surface* surface, int32_t x, int32_t y) {
    uint8_t* pixels = nullptr;
    int32_t pitch = 0;
    if (plat::lock(surface, &pixels, &pitch) != plat::Result::Ok) return 0;
    const uint8_t v = pixels[y * pitch + x];
    plat::unlock(surface);
    return v;
}

inline uint8_t screenPixel(int32_t x, int32_t y) { return surfacePixel(GetDrawTarget(), x, y); }

inline uint8_t sheetPixel(int32_t row, int32_t frame, int32_t dx, int32_t dy) {
    int32_t top = 0;
    for (int32_t r = 0; r < row; ++r) top += SpriteRowTable[r].height;
    return surfacePixel(SpriteSheet, frame * SpriteRowTable[row].width + dx, top + dy);
}

// True when the screen holds exactly frame (row, frame) at (x, y), drawn on a
// cleared screen (keyed and opaque copies then look alike); `columns` limits
// the test to the frame's left part where a later sprite overlaps it.
inline bool spriteAt(int32_t x, int32_t y, int32_t row, int32_t frame, int32_t columns = 0) {
    const SpriteRow size = SpriteRowTable[row];
    const int32_t width = columns > 0 ? columns : size.width;
    for (int32_t dy = 0; dy < size.height; ++dy)
        for (int32_t dx = 0; dx < width; ++dx)
            if (screenPixel(x + dx, y + dy) != sheetPixel(row, frame, dx, dy)) return false;
    return true;
}

// Two frames that look alike would make spriteAt prove nothing.
inline bool framesDiffer(int32_t row, int32_t a, int32_t rowB, int32_t b) {
    const SpriteRow size = SpriteRowTable[row];
    for (int32_t dy = 0; dy < size.height; ++dy)
        for (int32_t dx = 0; dx < size.width; ++dx)
            if (sheetPixel(row, a, dx, dy) != sheetPixel(rowB, b, dx, dy)) return true;
    return false;
}

inline bool frameHasPixels(int32_t row, int32_t frame) {
    const SpriteRow size = SpriteRowTable[row];
    for (int32_t dy = 0; dy < size.height; ++dy)
        for (int32_t dx = 0; dx < size.width; ++dx)
            if (sheetPixel(row, frame, dx, dy) != 0) return true;
    return false;
}

inline bool areaBlank(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x)
            if (screenPixel(x, y) != 0) return false;
    return true;
}

// A known state in stage 3 of play, a display with the sheet loaded, a
// cleared back buffer and an empty 128 x 128 map.
class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetAllState();
        plat::headless::reset();
        if (!SpriteSheet) {
            ASSERT_TRUE(InitDisplay(WindowProc));
        }
        SelectDrawTarget(1);
        ClearDrawTarget();
        GameScreen = SCREEN_PLAY;
        Stage = 3;
        ASSERT_TRUE(allocateTileMap(128, 128));
        std::fill(mapCells, mapCells + 128 * 128, TILE_EMPTY);
    }
    void TearDown() override { resetAllState(); }
};

}  // namespace vx::testing
