// The enemy pass at its worst: 128 carriers, so every probe also scans the
// whole table for carriers to meet, against 16 live shots that hit nothing.
#include <benchmark/benchmark.h>

#include <cstring>

#include "actors/enemies.h"
#include "actors/enemy_table.h"
#include "actors/player_ship.h"
#include "actors/shots.h"
#include "core/game_status.h"
#include "core/random.h"
#include "core/screen.h"
#include "shell/reset.h"
#include "world/tile_map.h"

namespace {

using namespace vx;

void BM_UpdateEnemiesAllCarriers(benchmark::State& state) {
    resetAllState();
    seedRandom(3);
    if (!allocateTileMap(256, 256)) {
        state.SkipWithError("no map");
        return;
    }
    std::memset(mapCells, 0, 256 * 256);
    Stage = 3;
    GameScreen = SCREEN_PLAY;
    PlayerCount = 2;
    for (int i = 0; i < 8; ++i) carrierTargets[i] = {100 * 16 + i * 400, 120 * 16, 1};
    // A grid 40 pixels apart: no two meet and no ship is near.
    for (int i = 0; i < kEnemyCount; ++i) {
        Enemy& e = enemies[i];
        e = {};
        e.x = 200 + 40 * (i % 16);
        e.y = 200 + 40 * (i / 16);
        e.fineX = e.x * 16;
        e.fineY = e.y * 16;
        e.kind = ENEMY_CARRIER;
        e.param = i % 8;
        e.steerTimer = 1 << 30;  // straight flight: positions stay put with v = 0
    }
    for (int i = 0; i < kShotCount; ++i) shots[i] = {3000 + 20 * i, 3000, 0, 0, 0, SHOT_PLAYER, i & 1};
    PlayerShip[0].x = PlayerShip[1].x = -2000;
    for (auto _ : state) {
        updateEnemies();
        benchmark::DoNotOptimize(enemies[kEnemyCount - 1].steerTimer);
    }
    state.SetItemsProcessed(state.iterations() * kEnemyCount);
    resetAllState();
}
BENCHMARK(BM_UpdateEnemiesAllCarriers);

}  // namespace
