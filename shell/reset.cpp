/*
 * Returns the program to its starting state by calling the reset of one module after another, then
 * seeding the random generator. The actor tests run it both before and after each test, so it has
 * to work on state that is already reset. A module that gains a global must put it back in its own
 * reset, or the value leaks into the next run.
 */
#include "shell/reset.h"

#include "actors/effects.h"
#include "actors/enemies.h"
#include "actors/enemy_table.h"
#include "actors/player_ship.h"
#include "actors/shots.h"
#include "core/game_status.h"
#include "core/input_tables.h"
#include "core/random.h"
#include "core/screen.h"
#include "display/display.h"
#include "hiscore/hiscores.h"
#include "screens/game_over_page.h"
#include "screens/redefine_keys_page.h"
#include "screens/stage_pages.h"
#include "screens/title_page.h"
#include "frames/frame_loop.h"
#include "frames/game_frame.h"
#include "recordings/game_recorder.h"
#include "online/online_session.h"
#include "online/online_window.h"
#include "online/watching.h"
#include "sound/sound_effects.h"
#include "view/starfield.h"
#include "view/status_bar.h"
#include "world/growth.h"
#include "world/maze.h"
#include "world/stage_setup.h"
#include "world/tile_map.h"

namespace vx {

// Every global it puts back is a region of the snapshot (game_state.cpp, beside
// this file) or listed there as not state; a test holds the three together.
void resetAllState() {
    resetGameStatus();
    resetInputState();
    resetDisplayState();
    // Releases the sound device too, so InitSound must run again before effects can be heard.
    resetSoundState();
    resetWorldState();
    resetStageState();
    resetMazeState();
    resetGrowthState();
    resetShipState();
    resetShotState();
    resetEnemyState();
    resetEnemiesState();
    resetEffectState();
    resetStarfieldState();
    resetGameFrameState();
    resetStatusBarState();
    resetTitlePage();
    resetStagePages();
    resetGameOverPage();
    resetRedefineKeysPage();
    resetHiscoreState();
    resetGameScreen();
    // Clears the quit flag, without which programTurn would run no frame again.
    resetFrameLoopState();
    resetGameRecorderState();
    resetOnlineState();
    resetOnlineWindowState();
    resetWatchingState();
    // A fixed seed makes random draws repeat from run to run; a caller wanting another sequence
    // seeds after this call.
    seedRandom(1);
}

}  // namespace vx
