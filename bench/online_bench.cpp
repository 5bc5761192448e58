// The memory an hour of online play keeps: a hostile guest sends 32 messages
// a frame, key repeats with their lParam, for 216,000 frames (an hour at 60
// a second); the session records each confirmed frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "frames/game_state.h"
#include "online/session_recording.h"

namespace vx {
namespace {

constexpr uint32_t kFramesAnHour = 60 * 60 * 60;

void BM_HostileHourRecording(benchmark::State& state) {
    FrameInput hostile;
    for (uint32_t i = 0; i < 32; ++i)
        hostile.messages.push_back({plat::WM_KEYDOWN, 0x25 + i % 4, int64_t(1) << 30 | 1});
    size_t held = 0, kept = 0;
    for (auto _ : state) {
        OnlineRecording r;
        saveGameState(r.start);
        for (uint32_t f = 0; f < kFramesAnHour; ++f) recordFrame(r, hostile);
        held = r.start.capacity() + r.frames.capacity();
        kept = r.frameCount;
        benchmark::DoNotOptimize(r.frames.data());
    }
    // What the frames as they ran would have held: a vector of messages each.
    const double asRun = double(kFramesAnHour) * double(sizeof(FrameInput) + 32 * sizeof(plat::Message));
    state.counters["heldMiB"] = double(held) / double(1 << 20);
    state.counters["framesKept"] = double(kept);
    state.counters["asRunMiB"] = asRun / double(1 << 20);
}
BENCHMARK(BM_HostileHourRecording)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace vx
