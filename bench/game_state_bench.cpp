// A snapshot saved and restored in the largest world: a 512 x 512 map (stage 3
// of round 3), every enemy, effect and shot record in use; beside it a plain
// copy of the same bytes both ways, measured in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "actors/effects.h"
#include "actors/enemy_table.h"
#include "actors/shots.h"
#include "core/game_status.h"
#include "core/random.h"
#include "frames/game_state.h"
#include "frames/new_game.h"
#include "shell/reset.h"
#include "frames/stage_build.h"
#include "world/tile_map.h"

namespace {

using namespace vx;

void buildLargestWorld() {
    resetAllState();
    seedRandom(2024);
    startNewGame(2);
    Stage = 3;
    Round = 3;
    setupStage();
    for (Enemy& e : enemies) e.kind = ENEMY_SPIKER;
    for (Effect& e : effects) e.kind = EFFECT_SPARK;
    for (Shot& s : shots) s.kind = SHOT_PLAYER;
}

void BM_SnapshotSaveRestore(benchmark::State& state) {
    buildLargestWorld();
    std::vector<uint8_t> snapshot;
    saveGameState(snapshot);
    for (auto _ : state) {
        saveGameState(snapshot.data());
        benchmark::ClobberMemory();
        if (!restoreGameState(snapshot.data(), snapshot.size())) state.SkipWithError("the snapshot was refused");
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = double(snapshot.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * int64_t(snapshot.size()));
    resetAllState();
}

void BM_SnapshotMemcpy(benchmark::State& state) {
    buildLargestWorld();
    const size_t size = gameStateSize();
    std::vector<uint8_t> game(size, 1);
    std::vector<uint8_t> copy(size);
    for (auto _ : state) {
        std::memcpy(copy.data(), game.data(), size);
        benchmark::ClobberMemory();
        std::memcpy(game.data(), copy.data(), size);
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = double(size);
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * int64_t(size));
    resetAllState();
}

}  // namespace

BENCHMARK(BM_SnapshotSaveRestore)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SnapshotMemcpy)->Unit(benchmark::kMicrosecond);
