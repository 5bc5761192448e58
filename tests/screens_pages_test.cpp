/*
 * Runs the title, stage, game over, key, options and about pages frame by frame and checks what
 * they draw and where they lead. Tests call a page's frame function directly and steer it through
 * globals such as GameScreen, LastKeyDown and the step counters; typed names go through WindowProc
 * as window messages. Results are read from page pixels, from the globals and, for the hiscores,
 * from the tables and the file saved in the scratch directory. Since the pages keep their progress
 * in globals, the number and order of frame calls within a test matter.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "actors/enemy_table.h"
#include "actors/player_ship.h"
#include "core/game_status.h"
#include "core/input_tables.h"
#include "core/random.h"
#include "core/screen.h"
#include "hiscore/hiscores.h"
#include "platform/platform.h"
#include "screens/game_over_page.h"
#include "screens/options_about_pages.h"
#include "screens/page_text.h"
#include "screens/redefine_keys_page.h"
#include "screens/stage_pages.h"
#include "screens/title_page.h"
#include "shell/frame_loop.h"
#include "shell/window_proc.h"
#include "tests/screens_test_support.h"
#include "tests/view_test_support.h"

namespace vx {
namespace {

using testing::colourIn;
using testing::inkIn;

uint8_t white() { return testing::nearestIndex(255, 255, 255); }

// Goes through the window procedure rather than setting LastKeyDown, so the message handling is
// tested along with the page.
void keyDown(uint32_t key) { WindowProc(plat::WM_KEYDOWN, key, 0); }
// Sends characters only, with no WM_KEYDOWN; "\r" ends the name. The cast to uint8_t keeps a
// character above 127 from being sign-extended into a huge parameter.
void type(const std::string& text) {
    for (char c : text) WindowProc(plat::WM_CHAR, uintptr_t(uint8_t(c)), 0);
}

// An enemy far outside the view, so that the title spawns no wave and draws
// no actor over the texts.
void parkEnemy() {
    enemies[0] = {};
    enemies[0].kind = ENEMY_ORB;
    enemies[0].x = enemies[0].y = 20000;
    // Sixteenths of a pixel, kept in agreement with x and y above.
    enemies[0].fineX = enemies[0].fineY = 20000 * 16;
    PlayerShip[0].x = PlayerShip[0].y = 20000;
}

class TitlePageTest : public testing::PageTest {
protected:
    // Parks the enemy before every frame, because the title moves the wave and removes enemies
    // that arrive, and an empty sky would bring a new wave.
    void frame() {
        testing::clearPage();
        testing::hideStars();
        parkEnemy();
        titlePageFrame();
    }
    // Regions only one of the middle texts reaches.
    bool legendTexts() { return inkIn(200, 160, 330, 176) > 0; }
    // True for the team table as well, whose scores begin at x 460; teamNames() tells the two
    // tables apart.
    bool fighterScores() { return inkIn(430, 130, 520, 146) > 0; }
    // Ends just left of x 90, where the fighter names begin.
    bool teamNames() { return inkIn(50, 130, 89, 330) > 0; }
    // The top rows of the Vrillox sprite, above the table heading's line.
    bool legendSprite() {
        for (int32_t dy = 0; dy < 10; ++dy)
            for (int32_t dx = 0; dx < 16; ++dx)
                if (testing::screenPixel(120 + dx, 100 + dy) != testing::sheetPixel(1, 9, dx, dy)) return false;
        // Without this a blank page would pass against a blank sheet cell.
        return testing::inkIn(120, 100, 136, 110) > 0;
    }
};

// Texts are chosen by the new count and sprites by the old one, so at 400 the fighter scores share
// one frame with the legend's sprite.
TEST_F(TitlePageTest, CycleTurnsFromLegendToFighters) {
    titleCycle = 399;
    frame();
    EXPECT_EQ(titleCycle, 400);
    EXPECT_TRUE(legendSprite());
    EXPECT_TRUE(fighterScores());
    EXPECT_FALSE(legendTexts());
    EXPECT_FALSE(teamNames());
}

TEST_F(TitlePageTest, CycleTurnsFromFightersToTeams) {
    titleCycle = 799;
    frame();
    EXPECT_EQ(titleCycle, 800);
    EXPECT_TRUE(teamNames());
    EXPECT_FALSE(legendSprite());
}

// At the wrap from 1200 to 0 the lag shows the other way round: legend texts first, their sprites
// one frame later.
TEST_F(TitlePageTest, CycleWrapsToTheLegendTextsBeforeItsSprites) {
    titleCycle = 1200;
    frame();
    EXPECT_EQ(titleCycle, 0);
    EXPECT_TRUE(legendTexts());
    EXPECT_FALSE(legendSprite());
    EXPECT_FALSE(teamNames());
    frame();
    EXPECT_EQ(titleCycle, 1);
    EXPECT_TRUE(legendTexts());
    EXPECT_TRUE(legendSprite());
}

TEST_F(TitlePageTest, MenuAndLogoOnEveryFrame) {
    for (int32_t cycle : {0, 500, 900}) {
        titleCycle = cycle;
        frame();
        for (int32_t i = 0; i < 6; ++i) EXPECT_GT(inkIn(180, 350 + 20 * i, 380, 366 + 20 * i), 20) << cycle << " " << i;
        EXPECT_GT(colourIn(64, 54, 543, 85, 255), 100);
    }
}

// The 25 letters take 25 * 12 = 300 pixels from x 90 and end at 390, so ink from x 330 on proves
// that the last letters were not cut.
TEST_F(TitlePageTest, LongNameIsDrawnInFull) {
    std::strcpy(fighterTable.entries[0].name, "ABCDEFGHIJKLMNOPQRSTUVWXY");
    titleCycle = 500;
    frame();
    EXPECT_GT(inkIn(330, 130, 420, 146), 10);  // the last letters, short of the score
}

// Repeats the title's random calls from the same seed to learn what the wave must be, then seeds
// again for the real frame. The test thus fixes the order of the calls, not just their results.
TEST_F(TitlePageTest, WaveFollowsTheDrawOrder) {
    for (uint32_t seed : {1u, 77u, 12345u, 999999u}) {
        resetAllState();
        testing::clearPage();
        seedRandom(seed);
        const int32_t kinds[3] = {ENEMY_CARRIER, ENEMY_SPIKER, ENEMY_ORB};
        const int32_t kind = kinds[random(2)];
        const int32_t side = random(3);
        int32_t count = 0, targetX = 0, targetY = 0;
        // random(6) is called on every pass, also on the one that ends the loop, so the limit
        // varies while the wave is built.
        while (count < random(6) + 1) {
            // Unused draws still have to be made, or the targets after them would come from the
            // wrong place in the sequence.
            switch (side) {
                case 0: random(480); targetX = 688; targetY = random(480); break;
                case 1: random(480); targetX = -48; targetY = random(640); break;
                case 2: random(640); targetX = random(640); targetY = 528; break;
                default: random(640); targetX = random(640); targetY = -48; break;
            }
            random(8);
            random(8);
            ++count;
        }
        seedRandom(seed);
        titlePageFrame();
        int32_t flying = 0;
        for (const Enemy& e : enemies)
            if (e.kind != 0) {
                ++flying;
                EXPECT_EQ(e.kind, kind);
                EXPECT_EQ(e.owner, 0);
            }
        EXPECT_EQ(flying, count) << seed;
        EXPECT_GE(count, 1);
        EXPECT_EQ(PlayerShip[0].x, targetX);
        EXPECT_EQ(PlayerShip[0].y, targetY);
        EXPECT_EQ(PlayerShip[0].vx, 48);
        EXPECT_EQ(PlayerShip[0].vy, 0);
    }
}

// An enemy 2 pixels across and 1 down from the target is removed within one frame, even though
// ShipDown[0] is still set from the lost game.
TEST_F(TitlePageTest, WaveArrivesAfterAGameLostByPlayerOne) {
    ShipDown[0] = 1;
    PlayerShip[0].x = 300;
    PlayerShip[0].y = 200;
    enemies[0] = {};
    enemies[0].kind = ENEMY_ORB;
    enemies[0].x = 302;
    enemies[0].y = 201;
    enemies[0].fineX = 302 * 16;
    enemies[0].fineY = 201 * 16;
    titlePageFrame();
    EXPECT_EQ(enemies[0].kind, 0);
    EXPECT_EQ(ShipDown[0], 0);
}

TEST_F(TitlePageTest, MenuKeys) {
    struct Case {
        std::vector<int> held;  // 0 = F1
        int32_t screen;
        int32_t players;
    };
    // The pairs fix the precedence: F2 beats F1, and F5 beats F1. The player count is compared
    // only where a game starts.
    const Case cases[] = {
        {{0}, SCREEN_NEXT_STAGE, 1},   {{1}, SCREEN_NEXT_STAGE, 2}, {{0, 1}, SCREEN_NEXT_STAGE, 2},
        {{3}, SCREEN_REDEFINE_KEYS, 1}, {{2}, SCREEN_OPTIONS, 1},    {{4}, SCREEN_ABOUT, 1},
        {{0, 4}, SCREEN_ABOUT, 1},
    };
    for (const Case& c : cases) {
        resetAllState();
        plat::headless::reset();
        GameScreen = SCREEN_TITLE;
        // A stale key in every case, so that the options case can prove it is cleared on entry.
        LastKeyDown = plat::VK_F3;
        for (int k : c.held) FunctionKeyHeld[k] = 1;
        RunFrame();
        EXPECT_EQ(GameScreen, c.screen);
        if (c.screen == SCREEN_NEXT_STAGE) {
            EXPECT_EQ(PlayerCount, c.players);
        }
        if (c.screen == SCREEN_REDEFINE_KEYS) {
            for (const auto& pair : KeyBindings) EXPECT_EQ(pair[0] | pair[1], 0u);
        }
        if (c.screen == SCREEN_OPTIONS) {
            EXPECT_EQ(LastKeyDown, 0u);
        }
    }
}

class StagePagesTest : public testing::PageTest {};

// Frame 101 both changes the screen and zeroes introTimer, which is what lets the next stage start
// here without a reset.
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

// Follows one whole visit: payment on frame 1, a new line every 51 frames from frame 52 to 256,
// step 2 after frame 307, and the prompt on frame 308.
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
    testing::clearPage();
    testing::hideStars();
    stageClearedFrame();  // frame 307: the last step-1 frame
    EXPECT_EQ(clearedStep, 2);
    EXPECT_EQ(GameScreen, SCREEN_STAGE_CLEARED);
    EXPECT_GT(colourIn(264, 310, 360, 326, white()), 20);  // the bonus in white
    EXPECT_EQ(inkIn(190, 440, 450, 456), 0);
    testing::clearPage();
    testing::hideStars();
    // The ESCAPE from before the first frame is still in LastKeyDown, so the page leaves on the
    // same frame that first shows the prompt.
    stageClearedFrame();
    EXPECT_GT(inkIn(190, 440, 450, 456), 20);
    EXPECT_EQ(GameScreen, SCREEN_NEXT_STAGE);
    EXPECT_EQ(clearedStep, 0);
    EXPECT_EQ(clearedLines, 0);
    EXPECT_EQ(clearedTimer, 0);
    EXPECT_EQ(Score[0], 1300);
}

// Each round adds 500 to a base of 500, and both scores get the full amount. The reset returns the
// page to its paying step; otherwise only the first case would be paid.
TEST_F(StagePagesTest, RoundBonusGrowsWithTheRound) {
    for (auto [round, bonus] : {std::pair{1, 1000}, {2, 1500}, {3, 2000}, {10, 5500}}) {
        resetStagePages();
        Round = round;
        Score[0] = Score[1] = 0;
        stageClearedFrame();
        EXPECT_EQ(Score[0], bonus);
        EXPECT_EQ(Score[1], bonus);
    }
}

// The page works through gameOverStep: 0 prepares, 1 and 2 take the players' names, 3 the team's
// name, 4 saves and 5 waits for ESCAPE. Steps with nothing to ask are passed over in one frame,
// and a single player goes from 1 straight to 4.
class GameOverPageTest : public testing::PageTest {
protected:
    void SetUp() override {
        // The base goes first, as its reset of all state would undo the screen set below.
        testing::PageTest::SetUp();
        GameScreen = SCREEN_GAME_OVER;
    }
    void frame() {
        testing::clearPage();
        testing::hideStars();
        gameOverFrame();
    }
    // Ink where the request for a name is drawn; the name being typed sits lower, at y 300.
    bool prompt() { return inkIn(30, 260, 600, 296) > 0; }
};

// 999 is one short of the lowest default score of 1000, so no name is asked for. Saving has a
// frame of its own: the file is still absent when step 4 is reached and present one frame later.
TEST_F(GameOverPageTest, OnePlayerWithoutAPlaceSavesAndWaits) {
    PlayerCount = 1;
    Score[0] = 999;
    frame();
    EXPECT_EQ(gameOverStep, 1);
    frame();
    EXPECT_EQ(gameOverStep, 4);
    EXPECT_FALSE(std::filesystem::exists("Hiscore.vrx"));
    frame();
    EXPECT_EQ(gameOverStep, 5);
    EXPECT_EQ(std::filesystem::file_size("Hiscore.vrx"), 1320u);
    frame();
    EXPECT_GT(inkIn(190, 440, 450, 456), 20);
    EXPECT_EQ(GameScreen, SCREEN_GAME_OVER);
    // Step 5 has stayed on the page until now; only this key lets the next frame leave it.
    keyDown(plat::VK_ESCAPE);
    frame();
    EXPECT_EQ(GameScreen, SCREEN_RESET);
    EXPECT_EQ(gameOverStep, 0);
    EXPECT_EQ(inkIn(120, 210, 400, 246), 0);  // no player-two lines
}

// The default scores fall from 10000 to 1000 in steps of 1000, so 5000 already stands at index 5.
// The newcomer goes in front of an equal score and pushes the old entry to index 6.
TEST_F(GameOverPageTest, OnePlayerEntersAName) {
    PlayerCount = 1;
    Score[0] = 5000;
    frame();
    frame();
    EXPECT_EQ(gameOverStep, 1);
    EXPECT_TRUE(prompt());
    type("Ace");
    frame();
    EXPECT_GT(colourIn(30, 300, 100, 316, white()), 10);  // the typed name in white
    EXPECT_EQ(gameOverStep, 1);
    type("\r");
    frame();
    EXPECT_EQ(gameOverStep, 4);
    EXPECT_STREQ(fighterTable.entries[5].name, "Ace");
    EXPECT_EQ(fighterTable.entries[5].score, 5000);
    EXPECT_STREQ(fighterTable.entries[6].name, "Vrillox");
    EXPECT_EQ(fighterTable.entries[6].score, 5000);
    frame();
    EXPECT_EQ(gameOverStep, 5);
}

// Neither 500 nor 600 reaches 1000, but the team's sum of 1100 does. Steps 1 and 2 pass without a
// prompt, and 1100 takes the last row of the team table, index 9.
TEST_F(GameOverPageTest, TwoPlayersWhereOnlyTheTeamQualifies) {
    PlayerCount = 2;
    Score[0] = 500;
    Score[1] = 600;
    frame();
    frame();
    EXPECT_EQ(gameOverStep, 2);
    frame();
    EXPECT_EQ(gameOverStep, 3);
    EXPECT_EQ(NameEditor.maxLength, 25);
    frame();
    EXPECT_TRUE(prompt());
    // One letter more than the team limit of 25; the extra one is dropped and the return still
    // ends the name.
    type(std::string(26, 'T') + "\r");
    frame();
    EXPECT_EQ(gameOverStep, 4);
    EXPECT_EQ(std::string(teamTable.entries[9].name), std::string(25, 'T'));
    EXPECT_EQ(teamTable.entries[9].score, 1100);
    EXPECT_GT(inkIn(120, 210, 400, 226), 20);  // player two's score line
}

// Both names are entered in turn with the same score. Player two is inserted later and so lands
// ahead of player one, at index 5 against 6.
TEST_F(GameOverPageTest, BothPlayersWithEqualScores) {
    PlayerCount = 2;
    Score[0] = Score[1] = 5000;
    frame();
    frame();
    EXPECT_EQ(gameOverStep, 1);
    type("One\r");
    frame();
    EXPECT_EQ(gameOverStep, 2);
    EXPECT_EQ(NameEditor.maxLength, 20);
    frame();
    type("Two\r");
    frame();
    EXPECT_EQ(gameOverStep, 3);
    EXPECT_STREQ(fighterTable.entries[5].name, "Two");
    EXPECT_STREQ(fighterTable.entries[6].name, "One");
    frame();
    // An empty name is accepted like any other. The team's 10000 equals the top default score and
    // therefore goes in above it, at index 0.
    type("\r");  // an empty team name
    frame();
    EXPECT_EQ(gameOverStep, 4);
    EXPECT_STREQ(teamTable.entries[0].name, "");
    EXPECT_EQ(teamTable.entries[0].score, 10000);
    EXPECT_STREQ(teamTable.entries[1].name, "Space Team");
}

// A fighter name holds 20 letters, so the 21st leaves the cursor where it is. Character 8, the
// backspace, takes one away, and the table receives the remaining 19.
TEST_F(GameOverPageTest, NameEditorLimitAndBackspace) {
    PlayerCount = 1;
    Score[0] = 20000;
    frame();
    type(std::string(21, 'x'));
    EXPECT_EQ(NameEditor.cursor, 20);
    WindowProc(plat::WM_CHAR, 8, 0);
    EXPECT_EQ(NameEditor.cursor, 19);
    type("\r");
    frame();
    EXPECT_EQ(std::string(fighterTable.entries[0].name), std::string(19, 'x'));
}

// Text, cursor and the done flag from an earlier entry must all be cleared by the first frame. Had
// done stayed set, the second frame would have accepted a name nobody typed and moved past step 1.
TEST_F(GameOverPageTest, FirstStepShowsTheCaretAlone) {
    PlayerCount = 1;
    Score[0] = 20000;
    std::strcpy(NameEditor.editBuffer, "Left_over");
    NameEditor.cursor = 4;
    NameEditor.done = 1;
    frame();
    EXPECT_EQ(NameEditor.editBuffer[0], '_');
    EXPECT_EQ(NameEditor.editBuffer[1], '\0');
    EXPECT_EQ(NameEditor.cursor, 0);
    EXPECT_EQ(NameEditor.done, 0);
    frame();
    EXPECT_EQ(gameOverStep, 1);
}

TEST_F(GameOverPageTest, SaveFailureShowsTheBoxAndGoesOn) {
    PlayerCount = 1;
    Score[0] = 0;
    // A directory under the temporary file's name cannot be opened for writing, which makes the
    // save fail.
    std::filesystem::create_directory("Hiscore.vrx.tmp");
    // Steps 0, 1 and 4 take three frames; the fourth waits in step 5. A single message box shows
    // that the failed save is not tried again there.
    for (int i = 0; i < 4; ++i) frame();
    EXPECT_EQ(gameOverStep, 5);
    ASSERT_EQ(plat::headless::messageBoxes().size(), 1u);
    EXPECT_EQ(plat::headless::messageBoxes()[0].text, "Could not Save Hiscores!");
}

// The page takes a key only when LastKeyDown differs from previousKey, so the tests feed it one
// value per frame.
class RedefineKeysPageTest : public testing::PageTest {
protected:
    void SetUp() override {
        testing::PageTest::SetUp();
        open();
    }
    // As the title's F4 leaves it.
    void open() {
        // Unbound keys are zero. A binding left over from an earlier visit would make the page
        // refuse that key as already taken.
        for (auto& pair : KeyBindings) pair[0] = pair[1] = 0;
        LastKeyDown = plat::VK_F4;
        GameScreen = SCREEN_REDEFINE_KEYS;
    }
    // One frame with this key as the latest one; calling it twice with the same key stands for a
    // key that has not changed.
    void press(uint32_t key) {
        LastKeyDown = key;
        testing::clearPage();
        testing::hideStars();
        redefineKeysFrame();
    }
};

// Ten keys are asked for, all five of player one before those of player two. The opening F4 is not
// taken as the first answer.
TEST_F(RedefineKeysPageTest, RefusesBoundKeysAndTakesTenDistinctOnes) {
    press(plat::VK_F4);
    EXPECT_EQ(keysDefined, 0);
    press('A');
    press('B');
    EXPECT_EQ(keysDefined, 2);
    press('A');  // refused, thrust still asked for
    EXPECT_EQ(keysDefined, 2);
    press('A');  // no change of LastKeyDown: nothing at all
    EXPECT_EQ(keysDefined, 2);
    EXPECT_EQ(KeyBindings[ACTION_THRUST][0], 0u);
    // Nine presses with one refusal give eight bindings, which with 'A' and 'B' make ten. 'B'
    // shows that a key is refused even when it belongs to the other player.
    const uint32_t rest[] = {'C', 'D', 'E', 'F', 'B', 'G', 'H', 'I', 'J'};  // 'B' refused for player two
    for (uint32_t key : rest) press(key);
    EXPECT_EQ(GameScreen, SCREEN_RESET);
    EXPECT_EQ(keysDefined, 0);
    // Back to F4, so that the F4 opening the next visit again counts as no change.
    EXPECT_EQ(previousKey, int32_t(plat::VK_F4));
    const uint32_t expected[5][2] = {{'A', 'F'}, {'B', 'G'}, {'C', 'H'}, {'D', 'I'}, {'E', 'J'}};
    for (int a = 0; a < 5; ++a)
        for (int p = 0; p < 2; ++p) EXPECT_EQ(KeyBindings[a][p], expected[a][p]);
}

// Completes one visit to show that nothing of it remains: the count is zero, the bindings are
// empty and only the first label, at y 200, is drawn.
TEST_F(RedefineKeysPageTest, SecondVisitStartsAtTheFirstLabel) {
    for (uint32_t key : {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J'}) press(key);
    ASSERT_EQ(GameScreen, SCREEN_RESET);
    open();
    press(plat::VK_F4);
    EXPECT_EQ(keysDefined, 0);
    EXPECT_EQ(GameScreen, SCREEN_REDEFINE_KEYS);
    for (const auto& pair : KeyBindings) EXPECT_EQ(pair[0] | pair[1], 0u);
    EXPECT_GT(inkIn(120, 200, 340, 216), 20);  // "Player one left" asked for
    EXPECT_EQ(inkIn(120, 220, 340, 236), 0);
}

// F4 is used for both frames because it binds nothing, so the joystick lines are the only thing
// that changes. Row 150 is empty until joysticks are present.
TEST_F(RedefineKeysPageTest, JoystickLines) {
    auto row130 = [] { return inkIn(120, 130, 640, 146); };
    press(plat::VK_F4);
    const int32_t none = row130();
    EXPECT_EQ(inkIn(120, 150, 640, 166), 0);
    JoystickState[0].present = JoystickState[1].present = 1;
    press(plat::VK_F4);
    EXPECT_GT(inkIn(120, 150, 640, 166), 20);
    EXPECT_NE(row130(), none);  // "Joystick 1 detected!", not "No Joysticks detected."
}

class OptionsAboutPageTest : public testing::PageTest {
protected:
    // Takes the page as a function pointer, so that the options and about pages share the same
    // preparation.
    void frame(void (*page)()) {
        testing::clearPage();
        testing::hideStars();
        page();
    }
};

// The white line marks the current mode, y 230 for mode 0 and y 260 for mode 1. F2 selects mode 1,
// and leaving with ESCAPE keeps it.
TEST_F(OptionsAboutPageTest, ChoiceIsKeptAndShownInWhite) {
    GameScreen = SCREEN_OPTIONS;
    LastKeyDown = 0;
    frame(displayOptionsFrame);
    EXPECT_GT(colourIn(160, 230, 400, 246, white()), 20);
    EXPECT_EQ(colourIn(160, 260, 500, 276, white()), 0);
    LastKeyDown = plat::VK_F2;
    frame(displayOptionsFrame);
    EXPECT_EQ(splitScreenMode, 1);
    LastKeyDown = plat::VK_ESCAPE;
    frame(displayOptionsFrame);
    EXPECT_EQ(GameScreen, SCREEN_RESET);
    EXPECT_EQ(splitScreenMode, 1);
    // A second visit with no key pressed, so a white second line can come only from the remembered
    // choice.
    GameScreen = SCREEN_OPTIONS;
    LastKeyDown = 0;
    frame(displayOptionsFrame);
    EXPECT_EQ(colourIn(160, 230, 400, 246, white()), 0);
    EXPECT_GT(colourIn(160, 260, 500, 276, white()), 20);
    EXPECT_EQ(GameScreen, SCREEN_OPTIONS);
}

// No key, F1, a letter and the return key must all leave the page open.
TEST_F(OptionsAboutPageTest, AboutLeavesOnlyOnEscape) {
    GameScreen = SCREEN_ABOUT;
    for (uint32_t key : {0u, uint32_t(plat::VK_F1), uint32_t('A'), uint32_t(plat::VK_RETURN)}) {
        LastKeyDown = key;
        frame(aboutPageFrame);
        EXPECT_EQ(GameScreen, SCREEN_ABOUT);
    }
    // Looks at the page as the last frame of the loop drew it, before ESCAPE closes it.
    EXPECT_GT(inkIn(120, 270, 500, 286), 50);
    EXPECT_GT(colourIn(64, 54, 543, 85, 255), 100);
    LastKeyDown = plat::VK_ESCAPE;
    frame(aboutPageFrame);
    EXPECT_EQ(GameScreen, SCREEN_RESET);
}

}  // namespace
}  // namespace vx
