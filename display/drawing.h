// Sprite blits from the sheet and the pixel and line primitives.
#pragma once

#include <cstdint>

namespace vx {

struct SpriteRow {
    int32_t width;
    int32_t height;
};
// Rows 0..8, then (0, 0).
extern const SpriteRow SpriteRowTable[10];

bool DrawSprite(int32_t x, int32_t y, int32_t row, int32_t frame);
bool DrawSpriteOpaque(int32_t x, int32_t y, int32_t row, int32_t frame);
bool DrawNumber(int32_t x, int32_t y, int32_t value, int32_t row, int32_t firstFrame, int32_t digits);
void PlotPixel(int32_t x, int32_t y, uint8_t colour);
void DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour);

}  // namespace vx
