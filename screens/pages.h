// One frame of each page outside play.
#pragma once

namespace vx {

void titlePageFrame();
void stageIntroFrame();
void stageClearedFrame();
void gameOverFrame();
void redefineKeysFrame();
void displayOptionsFrame();
void aboutPageFrame();

void resetPageState();

}  // namespace vx
