// Moving a bitmap into a surface and a palette: the sprite sheet's pixels
// and the palette of the whole display come from one 8-bit bitmap.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace vx {

// A device-independent bitmap read from memory: 1, 4 or 8 bits a pixel,
// uncompressed, with its colour table. Pixels are kept top-down, one index a byte.
struct Bitmap {
    int32_t width = 0;
    int32_t height = 0;
    int32_t colourCount = 0;
    plat::PaletteEntry colours[256] = {};
    uint8_t* indices = nullptr;  // width * height, owned
};

// Reads a bitmap with or without its 14-byte file header; false if it is not
// one of the formats above.
bool readBitmap(const uint8_t* data, size_t size, Bitmap& out);
void freeBitmap(Bitmap& bitmap);

// A COLORREF: 0x00BBGGRR.
constexpr uint32_t rgb(uint8_t red, uint8_t green, uint8_t blue) {
    return uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16;
}
constexpr uint32_t CLR_INVALID = 0xFFFFFFFF;

// Index of the display palette entry nearest to the colour (first of equals).
uint8_t nearestPaletteIndex(const plat::PaletteEntry palette[256], uint8_t red, uint8_t green, uint8_t blue);

// Copies the source rectangle (0 width or height: the bitmap's own) stretched
// onto the whole surface, mapping the bitmap's colours onto the display palette.
// Failed when the surface or the bitmap is missing, or the lock's answer.
plat::Result CopyBitmapToSurface(plat::Surface* surface, const Bitmap* bitmap, int32_t x, int32_t y, int32_t width,
                                 int32_t height);
// The default palette, then the colour table of the named bitmap resource or,
// failing that, of the bitmap file of that name.
bool LoadBitmapPalette(const char* name, plat::PaletteEntry out[256]);
// The surface's raw value for the colour, or CLR_INVALID; with CLR_INVALID the
// value of its first pixel.
uint32_t MatchSurfaceColour(plat::Surface* surface, uint32_t colour);
// The layer keys index 0 only: Ok when the colour matches index 0.
plat::Result SetSurfaceColourKey(plat::Surface* surface, uint32_t colour);

}  // namespace vx
