/*
 * Hashes a 640 x 480 picture together with its palette, so that a change in either gives another
 * input to the hash.
 */
#include "display/picture_hash.h"

#include "core/fnv_hash.h"

namespace vx {

uint64_t pictureHash(const uint8_t* pixels, int pitch, const plat::PaletteEntry (&palette)[256]) {
    uint64_t hash = kFnvStart;
    // Row by row, so that bytes between column 640 and the pitch stay out of the hash.
    for (int y = 0; y < 480; ++y) hash = fnvHash(pixels + size_t(y) * size_t(pitch), 640, hash);
    for (const plat::PaletteEntry& c : palette) {
        const uint8_t rgb[3] = {c.red, c.green, c.blue};
        hash = fnvHash(rgb, 3, hash);
    }
    return hash;
}

uint64_t surfaceHash(plat::Surface* surface) {
    uint8_t* pixels = nullptr;
    int32_t pitch = 0;
    // The lock is not retried, so a busy surface gives 0 as well.
    if (!surface || plat::lock(surface, &pixels, &pitch) != plat::Result::Ok) return 0;
    plat::PaletteEntry palette[256];
    plat::getPalette(palette);
    const uint64_t hash = pictureHash(pixels, pitch, palette);
    plat::unlock(surface);
    return hash;
}

}  // namespace vx
