#include <gtest/gtest.h>

#include <cstring>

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
#include "shell/frame_loop.h"
#include "tests/screens/test_support.h"
#include "tests/view/test_support.h"

namespace vx {
namespace {

using testing::colourIn;
using testing::inkIn;

// An enemy far outside the view, so that the title spawns no wave and draws
// no actor over the texts.
void parkEnemy() {
    enemies[0] = {};
    enemies[0].kind = ENEMY_ORB;
    enemies[0].x = enemies[0].y = 20000;
    enemies[0].fineX = enemies[0].fineY = 20000 * 16;
    PlayerShip[0].x = PlayerShip[0].y = 20000;
}

class TitlePageTest : public testing::PageTest {
protected:
    void frame() {
        testing::clearPage();
        testing::hideStars();
        parkEnemy();
        titlePageFrame();
    }
    // Regions only one of the middle texts reaches.
    bool legendTexts() { return inkIn(200, 160, 330, 176) > 0; }
    bool fighterScores() { return inkIn(430, 130, 520, 146) > 0; }
    bool teamNames() { return inkIn(50, 130, 89, 330) > 0; }
    // The top rows of the Vrillox sprite, above the table heading's line.
    bool legendSprite() {
        for (int32_t dy = 0; dy < 10; ++dy)
            for (int32_t dx = 0; dx < 16; ++dx)
                if (testing::screenPixel(120 + dx, 100 + dy) != testing::sheetPixel(1, 9, dx, dy)) return false;
        return testing::inkIn(120, 100, 136, 110) > 0;
    }
};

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

TEST_F(TitlePageTest, LongNameIsDrawnInFull) {
    std::strcpy(fighterTable.entries[0].name, "ABCDEFGHIJKLMNOPQRSTUVWXY");
    titleCycle = 500;
    frame();
    EXPECT_GT(inkIn(330, 130, 420, 146), 10);  // the last letters, short of the score
}

TEST_F(TitlePageTest, WaveFollowsTheDrawOrder) {
    for (uint32_t seed : {1u, 77u, 12345u, 999999u}) {
        resetAllState();
        testing::clearPage();
        seedRandom(seed);
        const int32_t kinds[3] = {ENEMY_CARRIER, ENEMY_SPIKER, ENEMY_ORB};
        const int32_t kind = kinds[random(2)];
        const int32_t side = random(3);
        int32_t count = 0, targetX = 0, targetY = 0;
        while (count < random(6) + 1) {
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
            for (const auto& pair : KeyBindings) EXPECT_EQ(pair[0] | pair[1], 0u);
        }
        if (c.screen == SCREEN_OPTIONS) {
            EXPECT_EQ(LastKeyDown, 0u);
        }
    }
}

}  // namespace
}  // namespace vx
