#include "shell/reset.h"

#include "actors/effects.h"
#include "actors/enemies.h"
#include "actors/enemy_table.h"
#include "actors/player_ship.h"
#include "display/display.h"
#include "hiscore/hiscores.h"
#include "screens/pages.h"
#include "shell/game_frame.h"
#include "shell/game_status.h"
#include "shell/input.h"
#include "shell/random.h"
#include "shell/screen_state.h"
#include "sound/sound_effects.h"
#include "view/starfield.h"
#include "view/status_bar.h"
#include "world/growth.h"
#include "world/stage_setup.h"
#include "world/tile_map.h"

namespace vx {

void resetAllState() {
    resetGameStatus();
    resetInputState();
    resetDisplayState();
    resetSoundState();
    resetWorldState();
    resetStageState();
    resetGrowthState();
    resetShipState();
    resetEnemyState();
    resetEnemiesState();
    resetEffectState();
    resetStarfieldState();
    resetGameFrameState();
    resetStatusBarState();
    resetPageState();
    resetHiscoreState();
    resetFrameLoopState();
    seedRandom(1);
}

}  // namespace vx
