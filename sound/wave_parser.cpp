/*
 * Walks the chunks of a RIFF file in memory and returns once it has both a format and a data
 * chunk, in either order. The samples are handed out as a pointer into the input, which must
 * therefore outlive the result. On failure the output may already be partly filled.
 */
#include "sound/wave_parser.h"

#include <cstring>

namespace vx {
namespace {

// Little-endian and byte by byte, so the address needs no alignment: 16, 0, 0, 0 reads as 16.
uint32_t read32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t read16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
bool isTag(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

}  // namespace

bool ParseWaveResource(const uint8_t* bytes, size_t size, WaveResource* out) {
    if (!bytes || size < 12 || !isTag(bytes, "RIFF") || !isTag(bytes + 8, "WAVE")) return false;
    // Chunks start before the end the RIFF length gives; none may reach past
    // the bytes that are really there.
    const uint64_t riffEnd = 8 + uint64_t(read32(bytes + 4));
    bool haveFormat = false, haveData = false;
    // 64 bits keep the sums below from wrapping, even with a length near the 32-bit limit.
    uint64_t at = 12;
    while (at < riffEnd && at + 8 <= size) {
        const uint8_t* chunk = bytes + at;
        const uint32_t length = read32(chunk + 4);
        const uint64_t dataAt = at + 8;
        if (dataAt + length > size) return false;
        // The first chunk of each kind counts; later ones are skipped.
        if (!haveFormat && isTag(chunk, "fmt ")) {
            if (length < 14) return false;
            const uint8_t* f = bytes + dataAt;
            out->format.formatTag = read16(f);
            out->format.channels = read16(f + 2);
            out->format.samplesPerSec = read32(f + 4);
            out->format.avgBytesPerSec = read32(f + 8);
            out->format.blockAlign = read16(f + 12);
            // A 14-byte record predates the sample width.
            out->format.bitsPerSample = length >= 16 ? read16(f + 14) : 0;
            haveFormat = true;
        } else if (!haveData && isTag(chunk, "data")) {
            out->samples = bytes + dataAt;
            out->size = length;
            haveData = true;
        }
        if (haveFormat && haveData) return true;
        // Chunks are padded to an even length: data at 20 with length 5 puts the next header at
        // 26.
        at = dataAt + length + (length & 1);
    }
    return false;
}

}  // namespace vx
