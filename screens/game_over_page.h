// The game over page: statistics and the hiscore name entry.
#pragma once

#include <cstdint>

namespace vx {

void gameOverFrame();

// The steps of the page, kept between frames in gameOverStep.
enum GameOverStep : int32_t {
    kGameOverBegins = 0,
    kGameOverFighterOne = 1,  // player one's name, if the score makes the table
    kGameOverFighterTwo = 2,
    kGameOverTeam = 3,
    kGameOverSaves = 4,
    kGameOverShown = 5,  // saved; Escape goes on
};
extern int32_t gameOverStep;

// Entries may have changed the tables and the save has not come yet.
bool gameOverSaveDue();

void resetGameOverPage();

}  // namespace vx
