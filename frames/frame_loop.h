// The frame loop: one screen handler per frame and the pacing it runs on.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace vx {

extern uint32_t FrameDelay;
extern uint32_t FrameMark;
extern uint32_t FrameElapsed;
extern bool quitting;  // set by QuitProgram: the devices are gone, no frame runs again

// One frame of the real loop: the screen's handler, then the pacing, the
// present, the wait and the clearing of the draw target. holdMs more go by
// before the present, unseen by the pacing (online, the machine that runs
// ahead slows down by them). `afterHandler`, when given, runs right after the
// handler: a caller whose held frames are final as they run carries out there what the
// frame wrote down, so that a quit comes before the present, as it does live.
void RunFrame(uint32_t holdMs = 0, void (*afterHandler)() = nullptr);
struct FrameInput;
// One frame's rules without pacing, present, wait or sound: the input through
// the window procedure, then the screen's handler; `picture`, when given, sees
// the draw target holding the frame's picture before it is cleared as after a
// present. False when the frame ended the program (nothing is cleared then).
// The frame runs muted (core/frame_outputs.h); live, what it wrote down (the
// hiscore bytes, then a quit) is carried out once it has run. With `sounds` it
// runs in the mode of its caller instead and its effects do play: a frame run
// once, but not shown, as when a replay runs fast.
bool simulateFrame(const FrameInput& input, void (*picture)(plat::Surface* drawn) = nullptr, bool sounds = false);
// Releases the devices and ends the program with the exit code; unless frames
// run live, the quit is only written down in frameOutputs.
void QuitProgram(int exitCode = 0);
// True once QuitProgram has run: no further frame may run.
bool programQuitting();
// The period the pacing aims at: play runs faster than the pages.
constexpr uint32_t kPlayFramePeriodMs = 16;
constexpr uint32_t kPageFramePeriodMs = 31;
// The period of the screen the game is on.
uint32_t framePeriodMs();
// What one turn of a main loop did, for a backend that runs the loop a turn
// at a time.
enum class ProgramTurn {
    Message,  // one message was taken
    Frame,    // a frame ran (online: the session had its turn)
    Idle,     // the program is quitting or ending, and nothing was taken
    Ended,    // WM_QUIT came: the loop is over
};
// The pacing values, the quit flag and the frame outputs back to their start.
void resetFrameLoopState();

}  // namespace vx
