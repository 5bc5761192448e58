// The stage build: the world of the current stage, then everything that
// starts in it, one step after another.
#pragma once

namespace vx {

// False when the map could not be allocated: the box is shown, no further
// step runs, and the caller ends the program.
bool setupStage();

}  // namespace vx
