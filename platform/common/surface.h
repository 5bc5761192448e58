// What both backends share about surfaces: the record behind plat::Surface,
// the display pair and palette, and the loss every live surface reports.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/platform.h"

namespace plat {

struct Surface {
    int width = 0;
    int height = 0;
    std::unique_ptr<uint8_t[]> pixels;  // width * height, pitch = width
    bool lost = false;
    bool discardDraws = false;  // blits, fills and text change nothing
};

// The display's current palette, set by setPalette.
const PaletteEntry* displayPalette();

// Makes every live surface report SurfaceLost until it is restored.
void markAllSurfacesLost();

// Exchanges the pictures of the two surfaces of the flipping pair.
void swapSurfacePixels(Surface* a, Surface* b);

// Creates the 640 x 480 pair for createDisplay; false if out of memory.
bool createSurfacePair(int width, int height, Surface** primary, Surface** backBuffer);

}  // namespace plat
