/*
 * Fills the 256 entries from three blocks that meet without a gap: a 6 x 6 x 6 colour cube at
 * 0..215, 20 greys at 216..235 and the fixed table behind them.
 */
#include "display/palette.h"

namespace vx {

namespace {

// Entries 236..255: the system colours that sit beside the cube and the greys.
constexpr uint8_t kSystemColours[20][3] = {
    {134, 134, 134}, {150, 150, 150}, {203, 203, 203}, {178, 178, 178}, {215, 215, 215},
    {221, 221, 221}, {227, 227, 227}, {234, 234, 234}, {241, 241, 241}, {248, 248, 248},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

}  // namespace

void gamePalette(plat::PaletteEntry out[256]) {
    // Blue runs fastest: r 1, g 2, b 3 lands at 36 + 12 + 3 = 51 and holds (51, 102, 153).
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                out[36 * r + 6 * g + b] = {uint8_t(51 * r), uint8_t(51 * g), uint8_t(51 * b), 0};
    for (int k = 0; k < 20; ++k) {
        // The division rounds down: k = 1 gives 13, and k = 19 gives exactly 255.
        const auto v = uint8_t(255 * k / 19);
        out[216 + k] = {v, v, v, 0};
    }
    for (int i = 0; i < 20; ++i)
        out[236 + i] = {kSystemColours[i][0], kSystemColours[i][1], kSystemColours[i][2], 0};
}

}  // namespace vx
