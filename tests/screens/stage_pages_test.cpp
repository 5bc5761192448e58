/*
 * Drives the stage intro and stage cleared pages one call per frame and checks their timing,
 * texts, sprites and bonus payments. Each test sets the game globals, calls stageIntroFrame or
 * stageClearedFrame, then reads back the globals, the pixels of the page or the last text pass.
 * The page counters are globals too, so consecutive calls form one visit to a page, and a test
 * that wants a new visit must finish the old one or reset the counters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "actors/enemy_table.h"
#include "core/game_status.h"
#include "core/input_tables.h"
#include "core/screen.h"
#include "platform/platform.h"
#include "screens/stage_pages.h"
#include "tests/screens/test_support.h"
#include "tests/view/test_support.h"

namespace vx {
namespace {

using testing::colourIn;
using testing::inkIn;
using testing::PageLine;
using testing::white;
using testing::whiteLine;

class StagePagesTest : public testing::PageTest {};

// The stages run back to back without a reset, so each pass relies on frame 101 having put
// introTimer back to 0; a stale timer would end the next intro early.
TEST_F(StagePagesTest, IntroLasts101Frames) {
    for (int32_t stage : {1, 2, 3}) {
        Stage = stage;
        Round = 4;
        GameScreen = SCREEN_STAGE_INTRO;
        enemies[5].kind = ENEMY_ORB;
        for (int32_t frame = 1; frame <= 100; ++frame) {
            testing::clearPage();
            stageIntroFrame();
            ASSERT_EQ(GameScreen, SCREEN_STAGE_INTRO) << frame;
        }
        EXPECT_EQ(enemies[5].kind, 0);
        EXPECT_TRUE(testing::spriteAt(250, 200, 6, 0));
        EXPECT_TRUE(testing::spriteAt(298, 300, 6, 7));
        EXPECT_TRUE(testing::spriteAt(341, 300, 0, 4));  // units digit of round 4
        EXPECT_GT(colourIn(0, 230, 640, 254, testing::nearestIndex(0, 80, 255)), 50);
        EXPECT_EQ(inkIn(0, 54, 640, 85), 0);  // no logo
        stageIntroFrame();
        EXPECT_EQ(GameScreen, SCREEN_BUILD_STAGE);
        EXPECT_EQ(introTimer, 0);
    }
}

TEST_F(StagePagesTest, ClearedPagePaysAndRevealsOnTime) {
    Round = 1;
    Score[0] = 300;
    Score[1] = 0;
    GameScreen = SCREEN_STAGE_CLEARED;
    LastKeyDown = plat::VK_ESCAPE;  // pressed early, nothing after it
    stageClearedFrame();
    EXPECT_EQ(Score[0], 1300);
    EXPECT_EQ(Score[1], 1000);
    EXPECT_EQ(clearedStep, 1);
    int32_t frame = 1;
    for (int32_t line = 1; line <= 5; ++line) {
        // Line n appears on frame 51 * n + 1, so the five lines come on frames 52, 103, 154, 205
        // and 256.
        while (frame < 51 * line) {
            stageClearedFrame();
            ++frame;
            ASSERT_EQ(clearedLines, line - 1) << frame;
        }
        stageClearedFrame();
        ++frame;
        EXPECT_EQ(clearedLines, line) << frame;
    }
    EXPECT_EQ(frame, 256);
    while (frame < 306) {
        stageClearedFrame();
        ++frame;
        ASSERT_EQ(clearedStep, 1);
    }
    // Wiped first, so that the ink checks below see frame 307 alone and not what earlier frames
    // left.
    testing::clearPage();
    testing::hideStars();
    stageClearedFrame();  // frame 307: the last step-1 frame
    EXPECT_EQ(clearedStep, 2);
    EXPECT_EQ(GameScreen, SCREEN_STAGE_CLEARED);
    EXPECT_GT(colourIn(264, 310, 360, 326, white()), 20);  // the bonus in white
    EXPECT_EQ(inkIn(190, 440, 450, 456), 0);
    testing::clearPage();
    testing::hideStars();
    // Frame 308 draws the prompt and, as the early ESCAPE still stands in LastKeyDown, leaves the
    // page at once.
    stageClearedFrame();
    EXPECT_GT(inkIn(190, 440, 450, 456), 20);
    EXPECT_EQ(GameScreen, SCREEN_NEXT_STAGE);
    EXPECT_EQ(clearedStep, 0);
    EXPECT_EQ(clearedLines, 0);
    EXPECT_EQ(clearedTimer, 0);
    // Still 300 + 1000: the bonus was paid on the first frame and not again.
    EXPECT_EQ(Score[0], 1300);
}

TEST_F(StagePagesTest, IntroNamesTheStageInBlueInTheLargeFont) {
    struct Case {
        int32_t stage;
        std::vector<PageLine> lines;
    };
    // Stages 0 and 4 lie just outside the named range and must draw no text.
    const Case cases[] = {
        {1, {{190, 230, "The Invasion", 0, 80, 255}}},
        {2, {{0, 230, "Approaching Vrillox Empire", 0, 80, 255}}},
        {3, {{160, 230, "The Final Battle", 0, 80, 255}}},
        {0, {}},
        {4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "stage " << c.stage);
        Stage = c.stage;
        Round = 2;
        stageIntroFrame();
        testing::expectTextPass(c.lines, 24, 20);
    }
}

TEST_F(StagePagesTest, ClearedPageTextsLineByLine) {
    const std::vector<PageLine> all = {
        {220, 170, "W e l l  d o n e !"},
        {140, 200, "The VRILLOX are defeated!"},
        {180, 230, "This System is free again."},
        {240, 280, "Your Bonus:"},
        whiteLine(264, 310, "0015000"),  // round 2: 1000 + 500 units
    };
    Round = 2;
    for (int32_t shown = 0; shown <= 5; ++shown) {
        SCOPED_TRACE(::testing::Message() << shown << " lines");
        // Step 1 skips the payment, and a zero timer keeps this frame from revealing one more line
        // than asked for.
        clearedStep = 1;
        clearedTimer = 0;
        clearedLines = shown;
        stageClearedFrame();
        testing::expectTextPass(std::vector<PageLine>(all.begin(), all.begin() + shown));
    }
    clearedStep = 2;
    clearedLines = 5;
    LastKeyDown = 0;
    stageClearedFrame();
    std::vector<PageLine> waiting = all;
    waiting.push_back({190, 440, "ESCAPE to continue..."});
    testing::expectTextPass(waiting);
}

TEST_F(StagePagesTest, RoundBonusGrowsWithTheRound) {
    for (auto [round, bonus] : {std::pair{1, 1000}, {2, 1500}, {3, 2000}, {10, 5500}}) {
        // Payment happens on leaving step 0, so without this reset the later rounds would add
        // nothing. The bonus is 500 * round + 500, which makes 5500 for round 10.
        resetStagePages();
        Round = round;
        Score[0] = Score[1] = 0;
        stageClearedFrame();
        EXPECT_EQ(Score[0], bonus);
        EXPECT_EQ(Score[1], bonus);
    }
}

}  // namespace
}  // namespace vx
