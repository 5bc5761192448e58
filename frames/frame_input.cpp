/*
 * Stores the messages of a frame so they can be sent again, with what the platform answered at
 * WM_CREATE written into the message itself.
 */
#include "frames/frame_input.h"

#include "core/input_tables.h"
#include "frames/window_proc.h"

namespace vx {

FrameInput LastFrameInput;

void recordMessage(FrameInput& input, const plat::Message& message) {
    // Changed in a copy: the caller's message keeps its own wParam.
    plat::Message kept = message;
    if (message.message == plat::WM_CREATE)
        kept.wParam = uint64_t(JoystickState[0].present ? 1 : 0) | uint64_t(JoystickState[1].present ? 2 : 0);
    input.messages.push_back(kept);
}

void dispatchFrameInput(const FrameInput& input) {
    for (const plat::Message& m : input.messages) {
        if (m.message == plat::WM_CREATE) joysticksFound(uint32_t(m.wParam));
        else if (m.message != plat::WM_DESTROY) WindowProc(m.message, m.wParam, m.lParam);
    }
}

}  // namespace vx
