// The parallax starfield behind every view and page.
#pragma once

#include <cstdint>

#include "core/game_status.h"

namespace vx {

struct Star {
    int32_t x;  // 0..16000, 1/16 pixel
    int32_t y;
    int32_t layer;  // 0 nearest .. 2
};
constexpr int kStarCount = 128;
// [record][set]: each record holds one star of each set.
extern Star starfield[kStarCount][kMaxPlayers];

void initStarfield();
void drawStarfield(int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t player, int32_t split);

void resetStarfieldState();

}  // namespace vx
