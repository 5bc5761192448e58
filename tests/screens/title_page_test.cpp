/*
 * Checks the title page: the cycle of legend, fighter table and team table, the exact texts, the
 * wave of enemies behind them and the function keys of the menu. Most tests set titleCycle to just
 * before a turning point, run one titlePageFrame and look at what was drawn. Layout tests park an
 * enemy out of view first to keep the picture still, while the wave tests let the frame spawn or
 * move enemies. The menu test goes through RunFrame instead, with GameScreen choosing the page.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "actors/enemy_table.h"
#include "actors/player_ship.h"
#include "core/game_status.h"
#include "core/input_tables.h"
#include "core/random.h"
#include "core/screen.h"
#include "hiscore/hiscores.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "screens/title_page.h"
#include "frames/frame_loop.h"
#include "frames/game_state.h"
#include "tests/screens/test_support.h"
#include "tests/view/test_support.h"

namespace vx {
namespace {

using testing::colourIn;
using testing::inkIn;
using testing::PageLine;

// An enemy far outside the view, so that the title spawns no wave and draws
// no actor over the texts.
void parkEnemy() {
    enemies[0] = {};
    enemies[0].kind = ENEMY_ORB;
    enemies[0].x = enemies[0].y = 20000;
    // The fine coordinates count sixteenths of a pixel and must agree with x and y, here 20000 *
    // 16 = 320000.
    enemies[0].fineX = enemies[0].fineY = 20000 * 16;
    PlayerShip[0].x = PlayerShip[0].y = 20000;
}

class TitlePageTest : public testing::PageTest {
protected:
    // The enemy is parked anew for each frame, since a title frame moves the wave and removes an
    // enemy that has reached its target; with none left, the next frame would spawn a wave over
    // the texts.
    void frame() {
        testing::clearPage();
        testing::hideStars();
        parkEnemy();
        titlePageFrame();
    }
    // Regions only one of the middle texts reaches.
    bool legendTexts() { return inkIn(200, 160, 330, 176) > 0; }
    // Team scores start at x 460 and ink this region too, so the test for the fighter table also
    // asks for teamNames() to be false.
    bool fighterScores() { return inkIn(430, 130, 520, 146) > 0; }
    // Stops at x 89 because fighter names start at 90. The ten rows from y 130 in steps of 20 end
    // at 310 + 16 = 326, inside the region.
    bool teamNames() { return inkIn(50, 130, 89, 330) > 0; }
    // The top rows of the Vrillox sprite, above the table heading's line.
    bool legendSprite() {
        // Just ten rows are compared: the fighter heading starts at y 110 and crosses x 120 to
        // 136, so lower rows could hold letters.
        for (int32_t dy = 0; dy < 10; ++dy)
            for (int32_t dx = 0; dx < 16; ++dx)
                if (testing::screenPixel(120 + dx, 100 + dy) != testing::sheetPixel(1, 9, dx, dy)) return false;
        // A blank sheet cell would match a blank page, so some ink is required as well.
        return testing::inkIn(120, 100, 136, 110) > 0;
    }
};

// The sprites follow the count before the increment and the texts the count after it. Going from
// 399 to 400 therefore shows fighter texts beside the legend's sprites for one frame.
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

// The same one-frame lag at the wrap: 1200 becomes 0, the legend texts are back at once, and the
// sprites follow on the next frame.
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
    // One value from each part of the cycle: legend, fighters and teams.
    for (int32_t cycle : {0, 500, 900}) {
        titleCycle = cycle;
        frame();
        for (int32_t i = 0; i < 6; ++i) EXPECT_GT(inkIn(180, 350 + 20 * i, 380, 366 + 20 * i), 20) << cycle << " " << i;
        EXPECT_GT(colourIn(64, 54, 543, 85, 255), 100);
    }
}

// The lines of the page for each part of the cycle, with the tables as the
// defaults leave them but for two entries: a name of our own and an empty one.
TEST_F(TitlePageTest, ExactTextsThroughTheCycle) {
    std::strcpy(fighterTable.entries[3].name, "Ace Pilot");
    std::strcpy(teamTable.entries[9].name, "");
    const std::vector<PageLine> menu = {
        {180, 350, "F1: Start one Player game"}, {180, 370, "F2: Start two Player game"},
        {180, 390, "F3: Display options"},       {180, 410, "F4: Redefine Keys"},
        {180, 430, "F5: About Vrillox"},         {180, 450, "F6: Quit Vrillox"},
    };
    const std::vector<PageLine> legend = {
        {140, 100, ": Destroy the Vrillox!"},
        {140, 130, ": Don't touch me!"},
        {140, 160, ": Don't touch me!"},
        {140, 190, ": Don't touch me!"},
        {140, 220, ": Creates new Vrillox, if two meet."},
        {140, 250, ": Don't touch me!"},
        {140, 280, ": Bonuslife, catch me if you can!"},
        {140, 310, "Bonuslife every 25000 points!"},
    };
    // The default scores 10000 down to 1000 units, in points.
    const char* const scores[10] = {"0100000", "0090000", "0080000", "0070000", "0060000",
                                    "0050000", "0040000", "0030000", "0020000", "0010000"};
    // Builds the expected lines of one table: the heading, then a name and a score for each of ten
    // rows, with row ownName holding own instead of the default name.
    auto table = [&](PageLine heading, int nameX, int scoreX, const char* name, int ownName, const char* own) {
        std::vector<PageLine> lines = {heading};
        for (int i = 0; i < 10; ++i) {
            const std::string text = i == ownName ? own : name;
            // An empty name produces no text line at all, but its score is still expected.
            if (!text.empty()) lines.push_back({nameX, 130 + 20 * i, text});
            lines.push_back({scoreX, 130 + 20 * i, scores[i]});
        }
        return lines;
    };
    const std::vector<PageLine> fighters = table({90, 110, "Top 10 Fighter:"}, 90, 430, "Vrillox", 3, "Ace Pilot");
    const std::vector<PageLine> teams = table({50, 110, "Top 10 Teams:"}, 50, 460, "Space Team", 9, "");
    struct Case {
        int32_t cycleBefore;
        const std::vector<PageLine>* middle;
    };
    // The frame increments before it picks the text, so 398 draws for 399, still the legend, and
    // 399 draws for 400, the fighters. Likewise 1199 draws for 1200, the last team frame, and 1200
    // wraps to 0.
    for (const Case c : {Case{0, &legend}, Case{398, &legend}, Case{399, &fighters}, Case{799, &teams},
                         Case{1199, &teams}, Case{1200, &legend}}) {
        SCOPED_TRACE(::testing::Message() << "cycle " << c.cycleBefore);
        titleCycle = c.cycleBefore;
        frame();
        std::vector<PageLine> expected = *c.middle;
        expected.insert(expected.end(), menu.begin(), menu.end());
        testing::expectTextPass(expected);
    }
}

// Online the F1 line, which starts nothing there, names the other machine;
// the rest of the page is the local one, and the game the frame leaves is
// the very game it leaves without the line.
TEST_F(TitlePageTest, OnlineTheF1LineNamesTheOtherMachineAndTheGameStaysTheSame) {
    const std::vector<PageLine> restOfMenu = {
        {180, 370, "F2: Start two Player game"}, {180, 390, "F3: Display options"},
        {180, 410, "F4: Redefine Keys"},         {180, 430, "F5: About Vrillox"},
        {180, 450, "F6: Quit Vrillox"},
    };
    const std::vector<PageLine> legend = {
        {140, 100, ": Destroy the Vrillox!"},   {140, 130, ": Don't touch me!"},
        {140, 160, ": Don't touch me!"},        {140, 190, ": Don't touch me!"},
        {140, 220, ": Creates new Vrillox, if two meet."}, {140, 250, ": Don't touch me!"},
        {140, 280, ": Bonuslife, catch me if you can!"},  {140, 310, "Bonuslife every 25000 points!"},
    };
    // A wave in flight and the cycle on its way, so the frame moves and draws.
    seedRandom(5);
    titlePageFrame();
    titleCycle = 120;
    std::vector<uint8_t> start, local, online;
    saveGameState(start);
    for (const char* line : {"", "Online: guest of 192.168.1.5:4000"}) {
        SCOPED_TRACE(line);
        // Both runs start from the same saved state, random numbers and wave included, so that the
        // online line is the one thing that differs between them.
        ASSERT_TRUE(restoreGameState(start.data(), start.size()));
        std::snprintf(titleOnlineLine, sizeof titleOnlineLine, "%s", line);
        testing::clearPage();
        titlePageFrame();
        saveGameState(line[0] ? online : local);
        std::vector<PageLine> expected = legend;
        expected.insert(expected.end(), restOfMenu.begin(), restOfMenu.end());
        expected.push_back({180, 350, line[0] ? line : "F1: Start one Player game"});
        testing::expectTextPass(expected);
    }
    // Equality also shows that the line is no part of the saved state, for it differs between the
    // two runs.
    EXPECT_EQ(firstStateDifference(local.data(), local.size(), online.data(), online.size()), "");
    // Guards the comparison above: two frames that did nothing would be equal as well.
    EXPECT_NE(firstStateDifference(start.data(), start.size(), local.data(), local.size()), "")
        << "the frame should have moved the game on";
}

TEST_F(TitlePageTest, TheResetForgetsTheOnlineLine) {
    std::snprintf(titleOnlineLine, sizeof titleOnlineLine, "Online: host, the guest has joined");
    resetAllState();
    EXPECT_STREQ(titleOnlineLine, "");
}

// 25 letters of 12 pixels from x 90 end at 390, before the scores at 430. The region from x 330
// begins at the 21st letter, so a name cut at 20 would leave it empty.
TEST_F(TitlePageTest, LongNameIsDrawnInFull) {
    std::strcpy(fighterTable.entries[0].name, "ABCDEFGHIJKLMNOPQRSTUVWXY");
    titleCycle = 500;
    frame();
    EXPECT_GT(inkIn(330, 130, 420, 146), 10);  // the last letters, short of the score
}

// Predicts the wave by making the same random calls in the same order as the title, then seeds
// again and lets the real frame run. A draw added, dropped or moved in the title shifts all later
// values and fails here.
TEST_F(TitlePageTest, WaveFollowsTheDrawOrder) {
    for (uint32_t seed : {1u, 77u, 12345u, 999999u}) {
        resetAllState();
        testing::clearPage();
        seedRandom(seed);
        const int32_t kinds[3] = {ENEMY_CARRIER, ENEMY_SPIKER, ENEMY_ORB};
        const int32_t kind = kinds[random(2)];
        const int32_t side = random(3);
        int32_t count = 0, targetX = 0, targetY = 0;
        // The limit is drawn again on every pass, so the loop itself uses up random numbers. At
        // least one enemy comes out, as 0 is below the smallest limit of 1.
        while (count < random(6) + 1) {
            switch (side) {
                // The first draw goes unused here but must be made to keep the sequence in step.
                // The target is overwritten on each pass, so the last enemy's target is the one
                // PlayerShip[0] must hold.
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

// The enemy is 2 pixels across and 1 down from its target, near enough to count as arrived. The
// ShipDown flag left by the lost game must not stop that, and the frame clears it.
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
    // With two keys held the later one wins: F2 over F1 gives two players, and F5 over F1 opens
    // the about page instead of a game.
    const Case cases[] = {
        {{0}, SCREEN_NEXT_STAGE, 1},   {{1}, SCREEN_NEXT_STAGE, 2}, {{0, 1}, SCREEN_NEXT_STAGE, 2},
        {{3}, SCREEN_REDEFINE_KEYS, 1}, {{2}, SCREEN_OPTIONS, 1},    {{4}, SCREEN_ABOUT, 1},
        {{0, 4}, SCREEN_ABOUT, 1},
    };
    for (const Case& c : cases) {
        resetAllState();
        plat::headless::reset();
        GameScreen = SCREEN_TITLE;
        LastKeyDown = plat::VK_F3;
        for (int k : c.held) FunctionKeyHeld[k] = 1;
        RunFrame();
        EXPECT_EQ(GameScreen, c.screen);
        if (c.screen == SCREEN_NEXT_STAGE) {
            EXPECT_EQ(PlayerCount, c.players);
        }
        if (c.screen == SCREEN_REDEFINE_KEYS) {
            // Zero means unbound, and the OR is zero only when both players' keys are.
            for (const auto& pair : KeyBindings) EXPECT_EQ(pair[0] | pair[1], 0u);
        }
        // The options page takes its choice from LastKeyDown, so the F3 that opened it must not
        // linger there.
        if (c.screen == SCREEN_OPTIONS) {
            EXPECT_EQ(LastKeyDown, 0u);
        }
    }
}

}  // namespace
}  // namespace vx
