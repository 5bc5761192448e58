// Finds the format and the sample bytes in a RIFF WAVE file held in memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace vx {

struct WaveResource {
    plat::WaveFormat format;
    const uint8_t* samples;  // inside the parsed bytes, not copied
    uint32_t size;
};

// False unless a "fmt " chunk of at least 14 bytes and a "data" chunk lie
// inside both the RIFF length and the size bytes given.
bool ParseWaveResource(const uint8_t* bytes, size_t size, WaveResource* out);

}  // namespace vx
