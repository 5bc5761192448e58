// The frame loop: one screen handler per frame and the pacing it runs on.
#pragma once

#include <cstdint>

namespace vx {

extern uint32_t FrameDelay;
extern uint32_t FrameMark;
extern uint32_t FrameElapsed;
extern bool quitting;  // set by QuitProgram: the devices are gone, no frame runs again

void RunFrame();
void QuitProgram();
// True once QuitProgram has run: no further frame may run.
bool programQuitting();
// The pacing values and the quit flag back to their start.
void resetFrameLoopState();

}  // namespace vx
