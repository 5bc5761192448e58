#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "platform/common/mixer.h"
#include "sound/sound_effects.h"

namespace {

constexpr uint32_t kDeviceRate = 48000;

// One second of output at the device rate with every effect looping at once;
// the counter is the time it takes as a fraction of that second.
void BM_Mixer14Voices(benchmark::State& state) {
    static plat::VoiceTable voices;
    for (plat::Voice& v : voices) v = plat::Voice{};
    for (const char* name : vx::test_seams::EffectNames) {
        vx::WaveResource wave{};
        if (!vx::test_seams::GetWaveResource(name, &wave)) {
            state.SkipWithError("a recording is missing");
            return;
        }
        plat::Voice* v = plat::findVoice(voices, plat::createVoice(voices, wave.format, wave.size));
        if (!v || !plat::writeVoice(*v, wave.samples, wave.size) || !plat::setVoiceVolume(*v, -600) ||
            !plat::playVoice(*v, true)) {
            state.SkipWithError("a voice cannot be made");
            return;
        }
    }
    std::vector<int16_t> out(2 * kDeviceRate);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        plat::mixVoices(voices, out.data(), kDeviceRate, kDeviceRate);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Each iteration is one second of sound.
    state.counters["fraction_of_real_time"] = seconds / double(state.iterations());
}
BENCHMARK(BM_Mixer14Voices)->Unit(benchmark::kMillisecond);

}  // namespace
