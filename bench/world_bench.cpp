#include <benchmark/benchmark.h>

#include <cstring>

#include "core/game_status.h"
#include "core/random.h"
#include "shell/reset.h"
#include "frames/stage_build.h"
#include "world/growth.h"
#include "world/tile_map.h"

namespace {

// The largest world of each stage type.
void runSetup(benchmark::State& state, int32_t stage, int32_t round, int32_t players) {
    vx::resetAllState();
    vx::Stage = stage;
    vx::Round = round;
    vx::PlayerCount = players;
    uint32_t seed = 1;
    for (auto _ : state) {
        vx::seedRandom(seed++);
        vx::setupStage();
        benchmark::DoNotOptimize(vx::mapCells);
    }
    vx::resetAllState();
}

void BM_SetupStage1(benchmark::State& state) { runSetup(state, 1, 5, 2); }
void BM_SetupStage2(benchmark::State& state) { runSetup(state, 2, 4, 1); }
void BM_SetupStage3(benchmark::State& state) { runSetup(state, 3, 3, 1); }
// From round 20 the final battle has all 64 Vrillox, the most pre-growth.
void BM_SetupStage3Crowded(benchmark::State& state) { runSetup(state, 3, 20, 1); }

// Every cell of a 512 x 512 map ripe: one spread runs through all of them.
void BM_GrowthCascade(benchmark::State& state) {
    vx::resetAllState();
    vx::Stage = 3;
    vx::allocateTileMap(512, 512);
    for (auto _ : state) {
        state.PauseTiming();
        std::memset(vx::mapCells, vx::TILE_GROWTH + 3, 512 * 512);
        state.ResumeTiming();
        vx::spreadAround(256, 256);
        benchmark::DoNotOptimize(vx::mapCells);
    }
    vx::resetAllState();
}

}  // namespace

BENCHMARK(BM_SetupStage1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetupStage2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetupStage3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetupStage3Crowded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrowthCascade)->Unit(benchmark::kMillisecond);
