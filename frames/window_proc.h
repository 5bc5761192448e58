// Window procedure: the backend's messages into the input tables.
#pragma once

#include <cstdint>

namespace vx {

// A key press pauses play with this key and resumes it with any other.
constexpr uint32_t kPauseKey = 0x50;  // 'P'
// In a WM_CREATE's recorded wParam, bit kJoystickKeptShift + j keeps joystick
// j's record as it is: online, one machine's pad leaves the other's alone.
constexpr uint32_t kJoystickKeptShift = 2;

void WindowProc(uint32_t message, uint64_t wParam, int64_t lParam);
// The present flags after a capture, bit j for joystick j; a joystick found
// starts from a cleared record, unless its kept bit is set.
void joysticksFound(uint32_t found);

}  // namespace vx
