/*
 * Runs the two pages around a stage as small state machines, advanced one step per frame by
 * counters that outlive the call. The intro leads to SCREEN_BUILD_STAGE after a fixed wait; the
 * tally pays the bonus, reveals its lines one by one and leads to SCREEN_NEXT_STAGE on Escape.
 * Each page puts its counters back on leaving, so the next visit starts from the beginning.
 */
#include "screens/stage_pages.h"

#include "actors/enemy_table.h"
#include "core/game_status.h"
#include "core/input_tables.h"
#include "core/screen.h"
#include "display/drawing.h"
#include "platform/platform.h"
#include "screens/page_text.h"
#include "sound/sound_effects.h"
#include "view/starfield.h"

namespace vx {

int32_t introTimer = 0;
int32_t clearedStep = 0;
int32_t clearedTimer = 0;
int32_t clearedLines = 0;

namespace {

// Round 1 gives 1000, round 3 gives 1000 + 500 * 2 = 2000.
int32_t roundBonus() { return 1000 + 500 * (Round - 1); }

}  // namespace

void stageIntroFrame() {
    for (Enemy& e : enemies) e.kind = 0;

    beginPageText(kStageTitleFontHeight, kStageTitleFontWidth, StageTitleColour);
    if (Stage == 1) pageText(190, 230, "The Invasion");
    if (Stage == 2) pageText(0, 230, "Approaching Vrillox Empire");
    if (Stage == 3) pageText(160, 230, "The Final Battle");
    endPageText();

    for (int32_t i = 0; i < 4; ++i) {
        DrawSpriteOpaque(250 + 16 * i, 200, 6, i);
        DrawSpriteOpaque(250 + 16 * i, 300, 6, 4 + i);
    }
    DrawNumber(325, 200, Stage, 0, 0, 2);
    DrawNumber(325, 300, Round, 0, 0, 2);

    // A hundred frames count up, and the next one switches the screen.
    if (introTimer < 100) {
        ++introTimer;
    } else {
        introTimer = 0;
        GameScreen = SCREEN_BUILD_STAGE;
    }
}

void stageClearedFrame() {
    beginPage(false);
    if (clearedLines > 0) pageText(220, 170, "W e l l  d o n e !");
    if (clearedLines > 1) pageText(140, 200, "The VRILLOX are defeated!");
    if (clearedLines > 2) pageText(180, 230, "This System is free again.");
    if (clearedLines > 3) pageText(240, 280, "Your Bonus:");
    if (clearedLines > 4) {
        char field[12];
        scoreField(roundBonus(), field);
        highlightText(264, 310, field, 7);
    }

    switch (clearedStep) {
        case 0:
            // Paid here only, in the step that runs once per visit; adding it in a later step
            // would repeat it every frame.
            Score[0] += roundBonus();
            Score[1] += roundBonus();
            clearedTimer = 0;
            clearedLines = 0;
            initStarfield();
            // An effect with a single buffer refuses to play while it still sounds, so it is
            // stopped first.
            StopEffect(SUCCESS);
            PlayEffect(SUCCESS, 0);
            clearedStep = 1;
            break;
        case 1:
            // Each line takes 51 frames, 50 to count and one to reveal. After the fifth line one
            // more such wait passes before Escape is offered, 306 frames in all.
            if (clearedTimer < 50) {
                ++clearedTimer;
            } else {
                clearedTimer = 0;
                if (clearedLines < 5)
                    ++clearedLines;
                else
                    clearedStep = 2;
            }
            break;
        default:
            pageText(190, 440, "ESCAPE to continue...");
            if (LastKeyDown == plat::VK_ESCAPE) {
                clearedLines = 0;
                clearedStep = 0;
                GameScreen = SCREEN_NEXT_STAGE;
            }
            break;
    }
    endPage();
}

void resetStagePages() {
    introTimer = 0;
    clearedStep = 0;
    clearedTimer = 0;
    clearedLines = 0;
}

}  // namespace vx
