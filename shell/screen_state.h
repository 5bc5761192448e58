// The screen state machine's value and the frame pacing it runs on.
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
extern uint32_t FrameDelay;
extern uint32_t FrameMark;
extern uint32_t FrameElapsed;

void RunFrame();
void QuitProgram();
// True once QuitProgram has run: no further frame may run.
bool programQuitting();
// GameScreen, the pacing values and the quit flag back to their start.
void resetFrameLoopState();

}  // namespace vx
