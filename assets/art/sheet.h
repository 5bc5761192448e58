// The painters of the sprite sheet, one per row or group of pictures.
#pragma once

#include "assets/art/canvas.h"

namespace art {

// Materials shared by several rows.
namespace ramps {
constexpr Ramp kPlayerOne{cube(0, 0, 1), cube(0, 1, 3), cube(0, 3, 5), cube(2, 4, 5), cube(5, 5, 5)};
constexpr Ramp kPlayerTwo{cube(1, 0, 0), cube(3, 0, 0), cube(5, 1, 1), cube(5, 3, 2), cube(5, 5, 5)};
constexpr Ramp kGold{cube(1, 0, 0), cube(4, 2, 0), cube(5, 4, 1), cube(5, 5, 3), cube(5, 5, 5)};
// The creature is crimson so that it stands out of its green growth.
constexpr Ramp kVrillox{cube(1, 0, 0), cube(2, 0, 1), cube(4, 0, 2), cube(5, 2, 3), cube(5, 4, 5)};
constexpr Ramp kGrowth{cube(0, 1, 0), cube(1, 2, 0), cube(2, 4, 0), cube(4, 5, 1), cube(5, 5, 4)};
}  // namespace ramps

void drawHudRow(Image& sheet);        // row 0: digits, compass arrows, colon
void drawVrilloxRow(Image& sheet);    // row 1: growth, the Vrillox, hard block
void drawEnemyRow(Image& sheet);      // row 2: enemies, sparks, blast
void drawTileRow(Image& sheet);       // row 3: filler, map tiles, tank, ground
void drawShipRow(Image& sheet);       // row 4: ships, shot, badges, lifebug, mine
void drawCaptions(Image& sheet);      // rows 5, 6 and 8: the word pictures
void drawLogo(Image& sheet);          // row 7: the title logo strip

}  // namespace art
