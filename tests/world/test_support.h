// A clean world for each test: all state reset, a fixed seed, a map of a
// chosen stage and size.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/game_status.h"
#include "core/random.h"
#include "shell/reset.h"
#include "frames/stage_build.h"
#include "tests/world/make_map.h"
#include "world/tile_map.h"

namespace vx::testing {

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetAllState();
        seedRandom(20261218);
    }
    void TearDown() override { resetAllState(); }

    // The stage as the stage-build screen builds it.
    static void build(int32_t stage, int32_t round, int32_t players) {
        Stage = stage;
        Round = round;
        PlayerCount = players;
        ASSERT_TRUE(setupStage());
        ASSERT_NE(mapCells, nullptr);
    }

    static std::vector<uint8_t> mapCopy() {
        return std::vector<uint8_t>(mapCells, mapCells + static_cast<size_t>(mapWidth) * mapHeight);
    }

    static int32_t liveRecords(const MapObject* table) {
        int32_t n = 0;
        for (int i = 0; i < kMapObjectCount; ++i) n += table[i].live != 0;
        return n;
    }
};

inline bool isGrowth(uint8_t code) { return code >= TILE_GROWTH && code < TILE_GROWTH + 4; }
inline bool isMine(uint8_t code) { return code >= TILE_MINE && code < TILE_MINE + 10; }
inline bool isTank(uint8_t code) { return code >= TILE_TANK && code < TILE_TANK + 8; }

}  // namespace vx::testing
