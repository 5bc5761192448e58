/*
 * Runs one frame of play: bonus lives and the stage end are checked, the world moves on unless the
 * game is paused, and then the views, bars and caption are drawn. The stage end only writes
 * GameScreen, so the rest of the frame still runs and the next screen starts a frame later. Two
 * timers, counted in unpaused frames, bring in new tanks and enemies.
 */
#include "frames/game_frame.h"

#include <cstdlib>

#include "actors/effects.h"
#include "actors/enemies.h"
#include "actors/enemy_table.h"
#include "actors/player_ship.h"
#include "actors/shots.h"
#include "core/game_status.h"
#include "core/random.h"
#include "core/screen.h"
#include "display/drawing.h"
#include "sound/sound_effects.h"
#include "view/actor_view.h"
#include "view/map_view.h"
#include "view/starfield.h"
#include "view/status_bar.h"
#include "world/growth.h"
#include "world/stage_setup.h"
#include "world/tile_map.h"

namespace vx {

int32_t ItemSeedTimer = 0;
int32_t SpawnTimer = 0;
int32_t PauseBlink = 0;

namespace {

constexpr int32_t kSeedPeriod = 2000;
constexpr int32_t kSpawnPeriod = 500;
// Lies below kSpawnPeriod, so that at least 200 counted frames pass between two spawns.
constexpr int32_t kSpawnResetCap = 300;
constexpr int32_t kSeedDrawLimit = 10000;
// Ships further apart than this no longer fit one view together.
constexpr int32_t kShareWidth = 550;
constexpr int32_t kShareHeight = 330;

void awardBonusLives() {
    for (int p = 0; p < kMaxPlayers; ++p) {
        // One step a frame: a score that jumps over several thresholds earns its lives over the
        // following frames.
        if (Score[p] >= BonusThreshold[p]) {
            BonusThreshold[p] += kBonusLifeStep;
            Lives[p] += 1;
            restartEffect(NEWLIFE);
        }
    }
}

// A ship that is down counts as out even with lives left, so the view goes to the other ship
// meanwhile.
bool inPlay(int p) { return Lives[p] >= 0 && ShipDown[p] == 0; }

void testStageEnd() {
    if (Stage == 1) {
        if (invadersReleased >= invaderQuota && enemiesAlive == 0 && vrilloxCount == 0)
            GameScreen = SCREEN_NEXT_STAGE;
    } else if (Stage == 2) {
        // With two players, one without lives counts as done, so the other can finish the stage
        // alone.
        const bool done1 = PlayerShip[0].finished != 0 || Lives[0] < 0;
        const bool done2 = PlayerShip[1].finished != 0 || Lives[1] < 0;
        if (PlayerCount == 2 ? (done1 && done2) : PlayerShip[0].finished != 0)
            GameScreen = SCREEN_NEXT_STAGE;
    } else if (Stage == 3) {
        if (vrilloxCount == 0) GameScreen = SCREEN_STAGE_CLEARED;
    }
    // Written last, so it wins over a stage end of the same frame.
    if (PlayerCount == 2 ? (Lives[0] < 0 && Lives[1] < 0) : Lives[0] < 0)
        GameScreen = SCREEN_GAME_OVER;
}

void seedTank() {
    if (ItemSeedTimer < kSeedPeriod) {
        ++ItemSeedTimer;
        return;
    }
    int32_t x = 0;
    int32_t y = 0;
    int32_t draws = 0;
    // Draws cells until an empty one turns up. The limit ends the search on a map with hardly any
    // room; a find on the very last draw counts as none. Both map sides must be longer than 10 to
    // leave a range to draw from.
    do {
        x = random(mapWidth - 10) + 5;
        y = random(mapHeight - 10) + 5;
        ++draws;
    } while (cellAt(x, y) != TILE_EMPTY && draws < kSeedDrawLimit);
    if (draws < kSeedDrawLimit) {
        // Every free record takes the same cell: one tank, freed all at once.
        for (MapObject& record : tankTable)
            if (record.live == 0) placeTank(record, x, y);
    }
    // Restarted even when no cell was found, so a full map is not searched again on every frame.
    ItemSeedTimer = random(250);
}

void spawnForStage(int32_t p) {
    // Draws from the shared generator, whose state is part of a snapshot: adding, dropping or
    // reordering a draw changes the results of later ones.
    if (Stage == 3) {
        if (random(100) < 96) {
            const int32_t t = random(7);
            if (t == 0)
                spawnEnemies(ENEMY_CARRIER, 1, p);
            else if (t <= 2)
                spawnEnemies(ENEMY_ORB, 1, p);
            else
                spawnEnemies(ENEMY_SPIKER, random(2) + 1, p);
        } else {
            spawnEnemies(ENEMY_LIFEBUG, 1, p);
        }
    } else if (Stage == 2) {
        const int32_t t = random(5);
        if (t <= 3)
            spawnEnemies(ENEMY_SPIKER, random(2) + 1, p);
        else
            spawnEnemies(ENEMY_ORB, 1, p);
    } else if (Stage == 1) {
        const int32_t t = random(10);
        if (t <= 3)
            spawnEnemies(ENEMY_SPIKER, random(3) + 1, p);
        else if (t == 4)
            spawnEnemies(ENEMY_ORB, 1, p);
        else
            spawnEnemies(ENEMY_INVADER, random(8) + 3, p);
    }
}

void scheduleEnemies() {
    const int32_t p = PlayerCount == 2 ? random(1) : 0;
    // The timer stands still while the chosen player has no lives left.
    if (Lives[p] < 0) return;
    if (SpawnTimer < kSpawnPeriod) {
        ++SpawnTimer;
        return;
    }
    spawnForStage(p);
    SpawnTimer = Stage == 3 ? random(250) : random(100);
    // A higher start means a shorter wait, so later rounds and a second player bring enemies
    // sooner. In round 4 with one player, a draw of 240 becomes 340 and is cut to 300, which
    // leaves 200 frames to count.
    SpawnTimer += Round * 25 * PlayerCount;
    if (SpawnTimer > kSpawnResetCap) SpawnTimer = kSpawnResetCap;
}

void drawSingleView(int32_t camX, int32_t camY, int32_t starSet) {
    // Painted from back to front: stars, map, actors, then the frame on top.
    drawStarfield(0, 64, 38, 24, starSet, 0);
    drawMapView(camX, camY, 0, 64, 38, 24);
    drawActors(camX, camY, 0, 64, 38, 24);
    drawViewFrame(0, 64, 38, 24, 0);
}

void drawTwoPlayerViews() {
    const PlayerShipRecord& s1 = PlayerShip[0];
    const PlayerShipRecord& s2 = PlayerShip[1];
    // Tested first, so when neither ship is in play the view stays on the second one.
    if (!inPlay(0)) {
        drawSingleView(s2.x, s2.y, 1);
    } else if (!inPlay(1)) {
        drawSingleView(s1.x, s1.y, 0);
    } else if (splitScreenMode == 0 && std::abs(s1.x - s2.x) <= kShareWidth &&
               std::abs(s1.y - s2.y) <= kShareHeight) {
        // The midpoint of the two ships. The shift rounds down for negative distances too, so 100
        // and 301 give 200 whichever ship is first.
        drawSingleView(s1.x + ((s2.x - s1.x) >> 1), s1.y + ((s2.y - s1.y) >> 1), 0);
    } else {
        drawStarfield(0, 64, 18, 24, 0, 1);
        drawMapView(s1.x, s1.y, 0, 64, 18, 24);
        drawActors(s1.x, s1.y, 0, 64, 18, 24);
        // The right half is one cell wider than its frame, so both windows
        // are 288 pixels wide.
        drawStarfield(320, 64, 19, 24, 1, 1);
        drawMapView(s2.x, s2.y, 320, 64, 19, 24);
        drawActors(s2.x, s2.y, 320, 64, 19, 24);
        drawViewFrame(320, 64, 18, 24, 1);
        drawViewFrame(0, 64, 18, 24, 1);
    }
    drawStatusBar(350, 38, 1);
    drawStatusBar(0, 38, 0);
}

void drawPauseCaption() {
    if (Paused != 1) {
        PauseBlink = 0;
        return;
    }
    // Runs through 0..80, an 81-frame cycle in which the caption shows while the value is below 60
    // and is hidden for the other 21 frames.
    PauseBlink = PauseBlink < 80 ? PauseBlink + 1 : 0;
    if (PauseBlink < 60)
        for (int32_t i = 0; i < 4; ++i) DrawSprite(270 + 32 * i, 220, 8, i);
}

}  // namespace

void GameFrame() {
    // These two checks judge what the previous frame left behind, and they run while paused as
    // well.
    awardBonusLives();
    testStageEnd();

    if (Paused == 0) {
        seedTank();
        if (Lives[0] >= 0) updateShip(0);
        if (PlayerCount == 2 && Lives[1] >= 0) updateShip(1);
        scheduleEnemies();
        updateEnemies();
        updateEffects();
        updateShots();
        animateMap();
    }

    if (PlayerCount == 2) {
        drawTwoPlayerViews();
    } else {
        drawSingleView(PlayerShip[0].x, PlayerShip[0].y, 0);
        drawStatusBar(160, 38, 0);
    }
    // Follows the views, which would otherwise paint over it.
    drawPauseCaption();
    if (Stage == 1) drawRadar();
}

void resetGameFrameState() {
    ItemSeedTimer = 0;
    SpawnTimer = 0;
    PauseBlink = 0;
}

}  // namespace vx
