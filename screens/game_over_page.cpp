/*
 * Draws the game over page and walks through name entry, moving gameOverStep on by at most one
 * step per frame. Each call redraws the statistics, then the current step either waits or
 * advances. Each player's score is offered to the fighter table and, with two players, their sum
 * to the team table; then the tables are saved and the page waits for Escape. NameEditor is shared
 * state: the page shows its buffer and takes enteredName once done is 1.
 */
#include "screens/game_over_page.h"

#include <cstring>

#include "core/game_status.h"
#include "core/input_tables.h"
#include "core/screen.h"
#include "hiscore/hiscores.h"
#include "platform/platform.h"
#include "screens/page_text.h"
#include "view/starfield.h"

namespace vx {

int32_t gameOverStep = 0;

namespace {

void drawStatistics(int32_t player, int32_t y) {
    char field[12];
    // scoreField gives six digits and a fixed 0, so seven characters show ten times the stored
    // score: 1234 appears as 0012340. The counts below leave that last 0 out.
    scoreField(Score[player], field);
    pageText(410, y, field, 7);
    pageText(50, y + 20, "Shots fired/hit/ratio:");
    scoreField(ShotsFired[player], field);
    pageText(300, y + 20, field + 1, 5);
    scoreField(ShotsHit[player], field);
    pageText(400, y + 20, field + 1, 5);
    // Computed in 64 bits, since hits times 100 can pass the 32-bit range. No shots give 0 instead
    // of a division by zero; 3 hits of 4 give 75, drawn as 075.
    const int64_t ratio = ShotsFired[player] > 0 ? int64_t(ShotsHit[player]) * 100 / ShotsFired[player] : 0;
    scoreField(int32_t(ratio), field);
    pageText(500, y + 20, field + 3, 3);
    pageText(545, y + 20, "%");
}

void entryPrompt(const char* congratulation, const char* request) {
    pageText(30, 260, congratulation);
    pageText(30, 280, request);
    highlightText(30, 300, NameEditor.editBuffer, NameEditor.cursor + 1);
}

// Offers a score to a table. True when the page may go on: the score does not
// qualify, or its name has just been stored.
bool offerEntry(HiscoreTable& table, int32_t score, const char* congratulation, const char* request) {
    const int32_t place = findHiscorePosition(table, score);
    if (place >= 10) return true;
    entryPrompt(congratulation, request);
    if (NameEditor.done != 1) return false;
    insertHiscore(table, place, NameEditor.enteredName, score);
    // Without this, the next prompt would take the same name as its answer one frame later.
    NameEditor.done = 0;
    return true;
}

}  // namespace

void gameOverFrame() {
    beginPage(true);
    pageText(200, 130, "G A M E - O V E R");
    pageText(120, 160, "Score Player 1:");
    drawStatistics(0, 160);
    if (PlayerCount == 2) {
        pageText(120, 210, "Score Player 2:");
        drawStatistics(1, 210);
    }

    switch (gameOverStep) {
        case kGameOverBegins:
            initStarfield();
            NameEditor.done = 0;
            NameEditor.cursor = 0;
            NameEditor.maxLength = 20;
            // Characters typed while no name was asked for must not show
            // in the next prompt.
            std::memset(NameEditor.editBuffer, 0, sizeof NameEditor.editBuffer);
            NameEditor.editBuffer[0] = '_';
            gameOverStep = kGameOverFighterOne;
            break;
        case kGameOverFighterOne:
            if (offerEntry(fighterTable, Score[0], "Congratulations Player 1! You are a Top 10 Fighter!",
                           "Please enter your name:"))
                gameOverStep = PlayerCount == 2 ? kGameOverFighterTwo : kGameOverSaves;
            break;
        case kGameOverFighterTwo:
            if (offerEntry(fighterTable, Score[1], "Congratulations Player 2! You are a Top 10 Fighter!",
                           "Please enter your name:")) {
                NameEditor.maxLength = 25;
                gameOverStep = kGameOverTeam;
            }
            break;
        case kGameOverTeam:
            if (offerEntry(teamTable, Score[0] + Score[1], "Congratulations! You are a Top 10 Team!",
                           "Please enter your Team name:"))
                gameOverStep = kGameOverSaves;
            break;
        case kGameOverSaves:
            // Runs for one frame, as the step advances at once, and also when no score qualified.
            saveHiscores();
            gameOverStep = kGameOverShown;
            break;
        default:
            pageText(190, 440, "ESCAPE to continue...");
            if (LastKeyDown == plat::VK_ESCAPE) {
                // Back to the first step, so the next game over starts with a cleared editor.
                gameOverStep = kGameOverBegins;
                GameScreen = SCREEN_RESET;
            }
            break;
    }
    endPage();
}

// Relies on the steps being numbered in the order they run. At step 0 nothing has been offered
// yet, and at step 5 the save is done.
bool gameOverSaveDue() { return gameOverStep >= kGameOverFighterOne && gameOverStep <= kGameOverSaves; }

void resetGameOverPage() {
    gameOverStep = kGameOverBegins;
}

}  // namespace vx
