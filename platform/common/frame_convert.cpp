#include "platform/common/frame_convert.h"

#include <cstring>

namespace plat {

void buildArgbTable(const PaletteEntry palette[256], uint32_t table[256]) {
    for (int i = 0; i < 256; ++i)
        table[i] = 0xFF000000u | uint32_t(palette[i].red) << 16 | uint32_t(palette[i].green) << 8 | palette[i].blue;
}

void convertIndexedFrame(const uint8_t* src, int32_t srcPitch, const uint32_t table[256], void* dst,
                         int32_t dstPitch, int width, int height) {
    auto* out = static_cast<uint8_t*>(dst);
    for (int y = 0; y < height; ++y) {
        const uint8_t* from = src + size_t(y) * size_t(srcPitch);
        auto* to = reinterpret_cast<uint32_t*>(out + size_t(y) * size_t(dstPitch));
        int x = 0;
        // Eight pixels a step: one 64-bit load of indices, four 64-bit stores.
        for (; x + 8 <= width; x += 8) {
            uint64_t indices;
            std::memcpy(&indices, from + x, 8);
            uint64_t pairs[4];
            for (int k = 0; k < 4; ++k) {
                const auto lo = uint8_t(indices >> (16 * k));
                const auto hi = uint8_t(indices >> (16 * k + 8));
                pairs[k] = uint64_t(table[lo]) | uint64_t(table[hi]) << 32;
            }
            std::memcpy(to + x, pairs, sizeof pairs);
        }
        for (; x < width; ++x) to[x] = table[from[x]];
    }
}

}  // namespace plat
