// The input of a frame, as the main loop gathers it, and its replay through the
// window procedure.
#pragma once

#include <vector>

#include "platform/platform.h"

namespace vx {

// The window messages dispatched before one frame, after translation (so the
// WM_CHAR of a key too), in their order.
struct FrameInput {
    std::vector<plat::Message> messages;
};

// What the main loop gave the frame that ran last.
extern FrameInput LastFrameInput;

// Adds a message the loop has just dispatched. WM_CREATE is kept with the
// joysticks its capture found in wParam (bit j for joystick j).
void recordMessage(FrameInput& input, const plat::Message& message);
// Sends the messages through the window procedure in their order. WM_CREATE
// sets the joystick flags it was recorded with and asks the platform nothing, so
// a frame runs again as it ran, whatever is plugged in now; WM_DESTROY is left
// out, since closing the window ends the program, not a frame of the game.
void dispatchFrameInput(const FrameInput& input);

}  // namespace vx
