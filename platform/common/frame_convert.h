// Turning an 8-bit frame into the 32-bit pixels a streaming texture takes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace plat {

// count indices through the palette into 3 bytes a pixel, as picture files take them.
void convertToRgb(const uint8_t* indices, size_t count, const PaletteEntry palette[256], uint8_t* rgb);

// One ARGB8888 word per palette entry, alpha opaque.
void buildArgbTable(const PaletteEntry palette[256], uint32_t table[256]);

// Converts width x height indices (srcPitch bytes a row) through the table
// into dst (dstPitch bytes a row).
void convertIndexedFrame(const uint8_t* src, int32_t srcPitch, const uint32_t table[256], void* dst,
                         int32_t dstPitch, int width, int height);

// The same, each pixel drawn as a factor x factor block: dst holds
// width * factor x height * factor pixels.
void convertIndexedFrameScaled(const uint8_t* src, int32_t srcPitch, const uint32_t table[256], void* dst,
                               int32_t dstPitch, int width, int height, int factor);

}  // namespace plat
