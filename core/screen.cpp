/*
 * Holds the current screen, which starts and resets as SCREEN_RESET.
 */
#include "core/screen.h"

namespace vx {

int32_t GameScreen = SCREEN_RESET;

void resetGameScreen() { GameScreen = SCREEN_RESET; }

}  // namespace vx
