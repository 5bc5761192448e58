// The program: set-up, main loop, exit code.
#pragma once

namespace vx {

// Runs the whole program on the linked backend; returns the exit code.
int runProgram();

}  // namespace vx
