// Window procedure: the backend's messages into the input tables.
#pragma once

#include <cstdint>

namespace vx {

void WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam);

}  // namespace vx
