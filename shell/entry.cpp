/*
 * Spends each turn on one waiting message or, when none waits, on one frame. Offline, messages
 * gather in the caller's FrameInput and move to LastFrameInput once their frame has run; online,
 * the session takes both messages and frames. Only getMessage returning false ends the loop, and
 * that message carries the exit code.
 */
#include "shell/entry.h"

#include <utility>

#include "core/screen.h"
#include "display/display.h"
#include "hiscore/hiscores.h"
#include "platform/platform.h"
#include "frames/frame_input.h"
#include "frames/frame_loop.h"
#include "recordings/game_recorder.h"
#include "online/online_session.h"
#include "frames/window_proc.h"
#include "sound/sound_effects.h"

namespace vx {

bool startProgram() {
    // A start that failed is reported as a failure, not as success.
    if (!InitDisplay(WindowProc)) {
        plat::destroyWindow();
        return false;
    }
    InitSound();
    GameScreen = SCREEN_RESET;
    SelectDrawTarget(1);
    loadHiscores();
    return true;
}

ProgramTurn programTurn(FrameInput& input, int& exitCode) {
    if (plat::peekMessage()) {
        plat::Message message;
        if (!plat::getMessage(message)) {
            exitCode = int(message.wParam);
            return ProgramTurn::Ended;
        }
        plat::translateMessage(message);
        // Online, the session gives each frame its messages.
        if (onlineActive()) {
            onlineMessage(message);
            return ProgramTurn::Message;
        }
        plat::dispatchMessage(message);
        recordMessage(input, message);
        return ProgramTurn::Message;
    }
    // QuitProgram has released the devices, so turns stay Idle until a message ends the loop.
    if (programQuitting()) return ProgramTurn::Idle;
    if (onlineActive()) {
        onlineTurn();
        return ProgramTurn::Frame;
    }
    recorderBeforeFrame();
    RunFrame();
    // Hands the recorder this frame's messages; the swap leaves the previous frame's in input, so
    // they are cleared before new ones gather.
    std::swap(LastFrameInput.messages, input.messages);
    input.messages.clear();
    recorderAfterFrame(LastFrameInput);
    return ProgramTurn::Frame;
}

void endProgram() {
    recorderProgramEnd();
    plat::destroyWindow();
}

int runProgram() {
    // A failed start has already destroyed the window, so endProgram is not called.
    if (!startProgram()) return 1;
    FrameInput input;  // what the coming frame has been given so far
    int exitCode = 0;
    while (programTurn(input, exitCode) != ProgramTurn::Ended) {
    }
    endProgram();
    return exitCode;
}

}  // namespace vx
