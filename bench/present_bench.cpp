// Presenting one 640 x 480 frame: our palette conversion against SDL's own
// 8-bit to ARGB8888 surface blit and against a plain copy of the output bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/sdl_reference_conversion.h"
#include "display/palette.h"
#include "platform/common/frame_convert.h"

namespace {

// Times three ways to fill one frame of 32-bit output: a table-driven conversion, an SDL blit and
// a memcpy that does no lookup. Both conversions start from the same palette and the same
// fillFrame picture, and setup stays outside the timed loops, so their byte rates compare
// directly.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr size_t kOutputBytes = size_t(kWidth) * kHeight * 4;

// A busy picture: every index in use, no long runs.
void fillFrame(uint8_t* pixels, int32_t pitch) {
    uint32_t state = 12345;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            state = state * 214013u + 2531011u;
            // Bits 16 to 23 are used because the low bits of this generator repeat quickly: the
            // lowest byte alone cycles every 256 steps.
            pixels[size_t(y) * size_t(pitch) + size_t(x)] = uint8_t(state >> 16);
        }
}

void BM_PresentOurs(benchmark::State& state) {
    plat::PaletteEntry palette[256];
    vx::gamePalette(palette);
    uint32_t table[256];
    plat::buildArgbTable(palette, table);
    std::vector<uint8_t> frame(size_t(kWidth) * kHeight);
    fillFrame(frame.data(), kWidth);
    std::vector<uint32_t> out(size_t(kWidth) * kHeight);
    for (auto _ : state) {
        plat::convertIndexedFrame(frame.data(), kWidth, table, out.data(), kWidth * 4, kWidth, kHeight);
        // Letting the pointer escape makes the clobber below count the pixels as read, so the
        // compiler must keep the writes.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Counts output only: 640 * 480 * 4 = 1,228,800 bytes a frame.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kOutputBytes));
}
BENCHMARK(BM_PresentOurs);

void BM_PresentSdlBlit(benchmark::State& state) {
    bench::SdlReferenceConversion sdl(kWidth, kHeight);
    if (!sdl.valid()) {
        state.SkipWithError("SDL surfaces could not be made");
        return;
    }
    plat::PaletteEntry palette[256];
    vx::gamePalette(palette);
    sdl.setPalette(palette);
    // Rows are placed by the surface's own pitch, which may exceed the width.
    fillFrame(sdl.indices(), sdl.pitch());
    for (auto _ : state) {
        benchmark::DoNotOptimize(sdl.convert());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kOutputBytes));
}
BENCHMARK(BM_PresentSdlBlit);

void BM_PresentMemcpy(benchmark::State& state) {
    // Filling both vectors here keeps first-touch page faults out of the timing.
    std::vector<uint32_t> from(size_t(kWidth) * kHeight, 0xFF336699u);
    std::vector<uint32_t> to(size_t(kWidth) * kHeight);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kOutputBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kOutputBytes));
}
BENCHMARK(BM_PresentMemcpy);

}  // namespace
