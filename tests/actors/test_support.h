// A clean world for the actor tests: every global reset, an empty map of the
// wanted size and stage, and helpers that put actors at exact positions.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "actors/effects.h"
#include "actors/enemies.h"
#include "actors/enemy_table.h"
#include "actors/player_ship.h"
#include "actors/shots.h"
#include "core/game_status.h"
#include "core/input_tables.h"
#include "core/random.h"
#include "core/screen.h"
#include "frames/frame_loop.h"
#include "shell/reset.h"
#include "frames/window_proc.h"
#include "tests/world/make_map.h"
#include "world/stage_setup.h"
#include "world/tile_map.h"

namespace vx::testing {

class ActorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetAllState();
        seedRandom(12345);
        PlayerCount = 1;
        Round = 1;
        Lives[0] = Lives[1] = 2;
        GameScreen = SCREEN_PLAY;
        shotLifetime = 30;
    }
    void TearDown() override { resetAllState(); }

    static void putShip(int32_t p, int32_t fineX, int32_t fineY, int32_t heading = 270) {
        PlayerShipRecord& s = PlayerShip[p];
        s.fineX = fineX;
        s.fineY = fineY;
        s.x = fineX >> 4;
        s.y = fineY >> 4;
        s.heading = heading;
        s.dirX = headingCos(heading);
        s.dirY = headingSin(heading);
    }

    // An enemy that flies straight (no steering, no homing) at (x, y) pixels.
    static Enemy& putEnemy(int i, int32_t kind, int32_t x, int32_t y, int32_t owner = 0) {
        Enemy& e = enemies[i];
        e = {};
        e.fineX = x * 16;
        e.fineY = y * 16;
        e.x = x;
        e.y = y;
        e.kind = kind;
        e.steerTimer = 50;
        e.owner = owner;
        return e;
    }

    static Shot& putShot(int i, int32_t x, int32_t y, int32_t owner = 0) {
        shots[i] = {x, y, 0, 0, 0, SHOT_PLAYER, owner};
        return shots[i];
    }

    static int liveEnemies(int32_t kind) {
        return static_cast<int>(std::count_if(enemies, enemies + kEnemyCount, [kind](const Enemy& e) { return e.kind == kind; }));
    }
    static int liveEffects(int32_t kind) {
        return static_cast<int>(std::count_if(effects, effects + kEffectCount, [kind](const Effect& e) { return e.kind == kind; }));
    }
};

}  // namespace vx::testing
