// A WAVE resource as the effects receive it. An accepted one must point its
// samples wholly inside the bytes, behind a chunk that starts within the RIFF
// length; every sample byte is read so that the sanitizer sees any overrun.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "sound/wave_parser.h"

namespace {

void check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vx::WaveResource wave{};
    if (!vx::ParseWaveResource(data, size, &wave)) return 0;
    check(size >= 12 + 8 + 8 + 14);
    const size_t at = size_t(wave.samples - data);
    check(wave.samples >= data + 12 + 8 && at <= size && wave.size <= size - at);
    const uint64_t riffEnd = 8 + uint64_t(data[4] | data[5] << 8 | data[6] << 16 | uint32_t(data[7]) << 24);
    check(at - 8 < riffEnd);
    unsigned sum = 0;
    for (uint32_t i = 0; i < wave.size; ++i) sum += wave.samples[i];
    volatile unsigned sink = sum;
    (void)sink;
    return 0;
}
