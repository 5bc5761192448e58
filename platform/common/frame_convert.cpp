/*
 * Turns rows of palette indices into true-colour pixels by table lookup, at the same size or
 * enlarged by a whole factor. The caller first builds a table of 32-bit words from the palette,
 * then passes it with every frame until the palette changes. The 24-bit conversion stands apart
 * and reads the palette directly. Both pitches count bytes, so rows may carry padding, which is
 * skipped and left untouched.
 */
#include "platform/common/frame_convert.h"

#include <bit>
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
        // Eight indices from one 64-bit load; the lookups then run independently.
        for (; std::endian::native == std::endian::little && x + 8 <= width; x += 8) {
            // Copied rather than cast, since a row may start at an address not aligned for 64
            // bits.
            uint64_t v;
            std::memcpy(&v, from + x, 8);
            // On a little-endian machine the lowest byte is the leftmost pixel, hence the rising
            // shifts.
            to[x] = table[v & 0xFF];
            to[x + 1] = table[(v >> 8) & 0xFF];
            to[x + 2] = table[(v >> 16) & 0xFF];
            to[x + 3] = table[(v >> 24) & 0xFF];
            to[x + 4] = table[(v >> 32) & 0xFF];
            to[x + 5] = table[(v >> 40) & 0xFF];
            to[x + 6] = table[(v >> 48) & 0xFF];
            to[x + 7] = table[v >> 56];
        }
        // Takes what the blocks of eight left: at width 10, pixels 8 and 9. On a big-endian
        // machine it does the whole row.
        for (; x < width; ++x) to[x] = table[from[x]];
    }
}

void convertIndexedFrameScaled(const uint8_t* src, int32_t srcPitch, const uint32_t table[256], void* dst,
                               int32_t dstPitch, int width, int height, int factor) {
    if (factor <= 1) {
        convertIndexedFrame(src, srcPitch, table, dst, dstPitch, width, height);
        return;
    }
    auto* out = static_cast<uint8_t*>(dst);
    const size_t rowBytes = size_t(width) * size_t(factor) * 4;
    for (int y = 0; y < height; ++y) {
        const uint8_t* from = src + size_t(y) * size_t(srcPitch);
        uint8_t* first = out + size_t(y) * size_t(factor) * size_t(dstPitch);
        auto* to = reinterpret_cast<uint32_t*>(first);
        if (factor == 2) {
            // The common case (a 1280 x 960 output): each colour written twice in one store.
            for (int x = 0; x < width; ++x) {
                const uint64_t colour = table[from[x]];
                // Both halves are equal, so byte order does not matter here.
                const uint64_t pair = colour | colour << 32;
                std::memcpy(to + 2 * x, &pair, 8);
            }
        } else {
            for (int x = 0; x < width; ++x) {
                const uint32_t colour = table[from[x]];
                for (int k = 0; k < factor; ++k) *to++ = colour;
            }
        }
        // Only the first line of each block row is looked up; the rest are copies. At factor 3,
        // source row 2 fills output row 6, then 7 and 8 from it.
        for (int k = 1; k < factor; ++k) std::memcpy(first + size_t(k) * size_t(dstPitch), first, rowBytes);
    }
}

void convertToRgb(const uint8_t* indices, size_t count, const PaletteEntry palette[256], uint8_t* rgb) {
    for (size_t i = 0; i < count; ++i) {
        const PaletteEntry& c = palette[indices[i]];
        rgb[3 * i] = c.red;
        rgb[3 * i + 1] = c.green;
        rgb[3 * i + 2] = c.blue;
    }
}

}  // namespace plat
