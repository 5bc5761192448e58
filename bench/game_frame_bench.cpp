// The heaviest frame of play: stage 3 of round 3, two players on a split
// screen, every enemy, effect and shot record in use and in sight, and the
// windows full of tiles. Updates and all drawing go into the back buffer.
#include <benchmark/benchmark.h>

#include <cstring>

#include "actors/effects.h"
#include "actors/enemy_table.h"
#include "actors/player_ship.h"
#include "actors/shots.h"
#include "core/game_status.h"
#include "core/random.h"
#include "core/screen.h"
#include "display/display.h"
#include "platform/headless.h"
#include "frames/frame_input.h"
#include "frames/game_frame.h"
#include "frames/new_game.h"
#include "shell/reset.h"
#include "online/rollback_frames.h"
#include "frames/stage_build.h"
#include "frames/window_proc.h"
#include "world/tile_map.h"

namespace {

using namespace vx;

constexpr int32_t kEnemyKinds[] = {ENEMY_SPIKER, ENEMY_ORB, ENEMY_CARRIER, ENEMY_SPIKER_2,
                                   ENEMY_SPIKER_3, ENEMY_SPLINTER, ENEMY_LIFEBUG, ENEMY_SHRAPNEL};

struct Tables {
    PlayerShipRecord ships[kMaxPlayers];
    Enemy enemyTable[kEnemyCount];
    Effect effectTable[kEffectCount];
    Shot shotTable[kShotCount];
};

// Block around a ship, leaving it a small pocket to fly in.
void fillView(int32_t shipX, int32_t shipY) {
    const int32_t cx = shipX >> 4;
    const int32_t cy = shipY >> 4;
    for (int32_t y = cy - 13; y <= cy + 13; ++y)
        for (int32_t x = cx - 11; x <= cx + 11; ++x) {
            if (!insideMap(x, y) || cellAt(x, y) != TILE_EMPTY) continue;
            if (x >= cx - 2 && x <= cx + 2 && y >= cy - 2 && y <= cy + 2) continue;
            setCell(x, y, TILE_BLOCK);
        }
}

bool buildWorstFrame(Tables& start) {
    resetAllState();
    plat::headless::reset();
    if (!SpriteSheet && !InitDisplay(WindowProc)) return false;
    SelectDrawTarget(1);
    seedRandom(2024);
    startNewGame(2);
    Stage = 3;
    Round = 3;
    setupStage();
    GameScreen = SCREEN_PLAY;
    splitScreenMode = 1;

    const int32_t midY = mapHeight * 8;
    const int32_t x1 = mapWidth * 4;
    const int32_t x2 = mapWidth * 12;
    for (int32_t p = 0; p < kMaxPlayers; ++p) {
        PlayerShipRecord& s = PlayerShip[p];
        s.x = p == 0 ? x1 : x2;
        s.y = midY;
        s.fineX = s.x * 16;
        s.fineY = s.y * 16;
        s.vx = p == 0 ? 40 : -40;
        s.vy = 24;
        fillView(s.x, s.y);
    }
    // Everything in use, spread over both windows.
    for (int32_t i = 0; i < kEnemyCount; ++i) {
        Enemy& e = enemies[i];
        const PlayerShipRecord& s = PlayerShip[i & 1];
        e = {};
        e.x = s.x - 130 + (i * 37) % 260;
        e.y = s.y - 180 + (i * 53) % 360;
        e.fineX = e.x * 16;
        e.fineY = e.y * 16;
        e.vx = (i % 7) * 8 - 24;
        e.vy = (i % 5) * 8 - 16;
        e.kind = kEnemyKinds[i % 8];
        e.steerTimer = i % 40;
        e.param = 2;
        e.owner = i & 1;
    }
    for (int32_t i = 0; i < kEffectCount; ++i) {
        const PlayerShipRecord& s = PlayerShip[i & 1];
        effects[i] = {s.x - 120 + (i * 29) % 240, s.y - 150 + (i * 41) % 300, (i % 3) - 1, (i % 5) - 2,
                      20,   i % 2 ? EFFECT_SPARK : EFFECT_BLAST, i % 4};
    }
    for (int32_t i = 0; i < kShotCount; ++i) {
        const PlayerShipRecord& s = PlayerShip[i & 1];
        shots[i] = {s.x + 20 + 4 * i, s.y - 60 + 8 * i, 7, -1, 1, SHOT_PLAYER, i & 1};
    }
    std::memcpy(start.ships, PlayerShip, sizeof start.ships);
    std::memcpy(start.enemyTable, enemies, sizeof start.enemyTable);
    std::memcpy(start.effectTable, effects, sizeof start.effectTable);
    std::memcpy(start.shotTable, shots, sizeof start.shotTable);
    return true;
}

void BM_WorstGameFrame(benchmark::State& state) {
    Tables start;
    if (!buildWorstFrame(start)) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        // Put every actor back, so each frame is as full as the first; the
        // copy is a few kilobytes and part of the measured time.
        std::memcpy(PlayerShip, start.ships, sizeof start.ships);
        std::memcpy(enemies, start.enemyTable, sizeof start.enemyTable);
        std::memcpy(effects, start.effectTable, sizeof start.effectTable);
        std::memcpy(shots, start.shotTable, sizeof start.shotTable);
        Energy[0] = Energy[1] = 1000;
        Infest[0] = Infest[1] = 0;
        ShipDown[0] = ShipDown[1] = 0;
        Lives[0] = Lives[1] = 2;
        GameScreen = SCREEN_PLAY;
        GameFrame();
        benchmark::ClobberMemory();
    }
    resetAllState();
}
BENCHMARK(BM_WorstGameFrame);

// The correction of an online game at its longest: the worst scene's frame
// put back from its snapshot and 8 frames run again, the first with the other
// player's keys that the prediction missed (turning and firing).
FrameInput correction[8];
void correctedInput(uint32_t frame, FrameInput& out) { out = correction[frame % 8]; }

void BM_Rollback8(benchmark::State& state) {
    Tables start;
    if (!buildWorstFrame(start)) {
        state.SkipWithError("no display");
        return;
    }
    resetRollbackFrames();
    for (FrameInput& f : correction) f.messages.clear();
    for (uint32_t f = 0; f < 8; ++f) runNewestFrame(f, correctedInput, 0);
    correction[0].messages = {{plat::WM_KEYDOWN, plat::VK_NUMPAD4, 0}, {plat::WM_KEYDOWN, plat::VK_DELETE, 0}};
    for (auto _ : state) {
        if (!rerunFrames(0, 8, correctedInput, nullptr)) state.SkipWithError("frame 0 is no longer kept");
        benchmark::ClobberMemory();
    }
    resetRollbackFrames();
    resetAllState();
}
BENCHMARK(BM_Rollback8)->Unit(benchmark::kMicrosecond);

}  // namespace
