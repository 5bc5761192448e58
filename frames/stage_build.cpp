/*
 * Builds the current stage in one fixed sequence and reports whether it could. The map is
 * allocated first, so a failure stops the build before any table is cleared.
 */
#include "frames/stage_build.h"

#include "actors/effects.h"
#include "actors/enemy_table.h"
#include "actors/ship_placement.h"
#include "actors/shots.h"
#include "core/game_status.h"
#include "platform/platform.h"
#include "view/starfield.h"
#include "world/stage_setup.h"
#include "world/tile_map.h"

namespace vx {

// The order of these steps is the order of their random draws.
bool setupStage() {
    if (!allocateStageWorld()) {
        plat::messageBox("Vrillox Init error!", "Not enough memory!");
        return false;
    }
    initStarfield();
    clearTable(vrilloxTable);
    freeAllEnemies();
    clearTable(mineTable);
    buildTerrain();
    if (Stage == 2) placeShipsInMaze();
    clearTable(tankTable);
    freeAllShots();
    populateStage();
    scatterEnemies();
    freeAllEffects();
    placeCarrierTargets();
    // Both ships are placed, whatever PlayerCount says.
    placeShip(0);
    placeShip(1);
    setShotLifetime();
    return true;
}

}  // namespace vx
