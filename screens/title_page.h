// The title page: legend, hiscore tables and the menu over an enemy wave.
#pragma once

#include <cstdint>

namespace vx {

void titlePageFrame();

// Kept between frames.
extern int32_t titleCycle;     // 0..1200: legend, fighters, teams

// Online, the line in place of "F1: Start one Player game", which starts
// nothing there: whom this machine plays with. Empty in a game at this
// machine alone. Not game state: each machine draws its own words, and no
// frame reads it for anything else, so both games stay the same.
extern char titleOnlineLine[64];

void resetTitlePage();

}  // namespace vx
