// The screen state machine's value: which handler the next frame runs.
#pragma once

#include <cstdint>

namespace vx {

enum : int32_t {
    SCREEN_RESET = 0,
    SCREEN_PLAY = 1,
    SCREEN_NEXT_STAGE = 3,
    SCREEN_STAGE_INTRO = 4,
    SCREEN_REDEFINE_KEYS = 5,
    SCREEN_BUILD_STAGE = 6,
    SCREEN_ABOUT = 7,
    SCREEN_GAME_OVER = 8,
    SCREEN_STAGE_CLEARED = 10,
    SCREEN_TITLE = 11,
    SCREEN_OPTIONS = 12,
};

extern int32_t GameScreen;

void resetGameScreen();

}  // namespace vx
