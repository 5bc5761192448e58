#include "shell/entry.h"

#include "core/screen.h"
#include "display/display.h"
#include "hiscore/hiscores.h"
#include "platform/platform.h"
#include "shell/frame_loop.h"
#include "sound/sound_effects.h"

namespace vx {

int runProgram() {
    // A start that failed is reported as a failure, not as success.
    if (!InitDisplay()) {
        plat::destroyWindow();
        return 1;
    }
    InitSound();
    GameScreen = SCREEN_RESET;
    SelectDrawTarget(1);
    loadHiscores();
    int exitCode = 0;
    for (;;) {
        if (plat::peekMessage()) {
            plat::Message message;
            if (!plat::getMessage(message)) {
                exitCode = int(message.wParam);
                break;
            }
            plat::translateMessage(message);
            plat::dispatchMessage(message);
        } else if (!programQuitting()) {
            RunFrame();
        }
    }
    plat::destroyWindow();
    return exitCode;
}

}  // namespace vx
