// Window procedure: the backend's messages into the input tables.
#pragma once

#include <cstdint>

namespace vx {

void WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam);
// The present flags after a capture, bit j for joystick j; a joystick found
// starts from a cleared record.
void joysticksFound(uint32_t found);

}  // namespace vx
