// The program: set-up, main loop, exit code.
#pragma once

#include "frames/frame_input.h"
#include "frames/frame_loop.h"

namespace vx {

// Runs the whole program on the linked backend; returns the exit code.
int runProgram();

// The same program a turn at a time, for a backend whose loop is not ours
// (the browser calls it once a picture): runProgram is exactly
// startProgram, programTurn until Ended, endProgram.
// False when the start failed; the program then ends with exit code 1.
bool startProgram();
// input gathers the messages of the coming frame between turns.
ProgramTurn programTurn(FrameInput& input, int& exitCode);
void endProgram();

}  // namespace vx
