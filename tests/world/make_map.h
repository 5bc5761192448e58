// An empty map of a chosen size and stage. The fields are named at every call,
// so a width cannot pass for a stage.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "core/game_status.h"
#include "world/tile_map.h"

namespace vx::testing {

struct MapShape {
    int32_t width;
    int32_t height;
    int32_t stage;
    uint8_t fill = TILE_EMPTY;
};

inline void makeMap(const MapShape& shape) {
    Stage = shape.stage;
    ASSERT_TRUE(allocateTileMap(shape.width, shape.height));
    std::memset(mapCells, shape.fill, static_cast<size_t>(shape.width) * static_cast<size_t>(shape.height));
}

}  // namespace vx::testing
