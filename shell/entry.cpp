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

int runProgram() {
    // A start that failed is reported as a failure, not as success.
    if (!InitDisplay(WindowProc)) {
        plat::destroyWindow();
        return 1;
    }
    InitSound();
    GameScreen = SCREEN_RESET;
    SelectDrawTarget(1);
    loadHiscores();
    int exitCode = 0;
    FrameInput input;  // what the coming frame has been given so far
    for (;;) {
        if (plat::peekMessage()) {
            plat::Message message;
            if (!plat::getMessage(message)) {
                exitCode = int(message.wParam);
                break;
            }
            plat::translateMessage(message);
            // Online, the session gives each frame its messages.
            if (onlineActive()) {
                onlineMessage(message);
                continue;
            }
            plat::dispatchMessage(message);
            recordMessage(input, message);
        } else if (programQuitting()) {
            continue;
        } else if (onlineActive()) {
            onlineTurn();
        } else {
            recorderBeforeFrame();
            RunFrame();
            std::swap(LastFrameInput.messages, input.messages);
            input.messages.clear();
            recorderAfterFrame(LastFrameInput);
        }
    }
    recorderProgramEnd();
    plat::destroyWindow();
    return exitCode;
}

}  // namespace vx
