// One frame of each page outside play.
#pragma once

#include <cstdint>

namespace vx {

void titlePageFrame();
void stageIntroFrame();
void stageClearedFrame();
void gameOverFrame();
void redefineKeysFrame();
void displayOptionsFrame();
void aboutPageFrame();

// The pages' own counters, kept between frames.
extern int32_t titleCycle;     // 0..1200: legend, fighters, teams
extern int32_t introTimer;     // 0..100
extern int32_t clearedStep;    // 0 enter, 1 reveal lines, 2 wait for Escape
extern int32_t clearedTimer;   // 0..50
extern int32_t clearedLines;   // 0..5
extern int32_t gameOverStep;   // 0..5
extern int32_t keysDefined;    // bindings taken on this visit, 0..9
extern int32_t previousKey;    // the LastKeyDown value already dealt with

void resetPageState();

}  // namespace vx
