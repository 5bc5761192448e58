// The game's fixed 256-colour palette and the bitmap loader built on it.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace vx {

// The exact palette of the sprite sheet: colour cube, greys, system colours.
void gamePalette(plat::PaletteEntry out[256]);

}  // namespace vx
