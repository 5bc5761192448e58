// The hash that names a picture in tests and comparisons: FNV-1a 64 of its
// 640 x 480 palette indices, then of the red, green and blue of the palette
// it is shown through (core/fnv_hash).
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace vx {

uint64_t pictureHash(const uint8_t* pixels, int pitch, const plat::PaletteEntry (&palette)[256]);
// The hash of a surface's picture through the display's palette; 0 when the
// surface cannot be read.
uint64_t surfaceHash(plat::Surface* surface);

}  // namespace vx
