#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "core/game_status.h"
#include "core/input_tables.h"
#include "core/screen.h"
#include "hiscore/hiscores.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "screens/game_over_page.h"
#include "shell/window_proc.h"
#include "tests/screens/test_support.h"
#include "tests/view/test_support.h"

namespace vx {
namespace {

using testing::colourIn;
using testing::inkIn;
using testing::white;

void keyDown(uint32_t key) { WindowProc(plat::WM_KEYDOWN, key, 0); }
void type(const std::string& text) {
    for (char c : text) WindowProc(plat::WM_CHAR, uintptr_t(uint8_t(c)), 0);
}

class GameOverPageTest : public testing::PageTest {
protected:
    void SetUp() override {
        testing::PageTest::SetUp();
        GameScreen = SCREEN_GAME_OVER;
    }
    void frame() {
        testing::clearPage();
        testing::hideStars();
        gameOverFrame();
    }
    bool prompt() { return inkIn(30, 260, 600, 296) > 0; }
};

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
    keyDown(plat::VK_ESCAPE);
    frame();
    EXPECT_EQ(GameScreen, SCREEN_RESET);
    EXPECT_EQ(gameOverStep, 0);
    EXPECT_EQ(inkIn(120, 210, 400, 246), 0);  // no player-two lines
}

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
    type(std::string(26, 'T') + "\r");
    frame();
    EXPECT_EQ(gameOverStep, 4);
    EXPECT_EQ(std::string(teamTable.entries[9].name), std::string(25, 'T'));
    EXPECT_EQ(teamTable.entries[9].score, 1100);
    EXPECT_GT(inkIn(120, 210, 400, 226), 20);  // player two's score line
}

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
    type("\r");  // an empty team name
    frame();
    EXPECT_EQ(gameOverStep, 4);
    EXPECT_STREQ(teamTable.entries[0].name, "");
    EXPECT_EQ(teamTable.entries[0].score, 10000);
    EXPECT_STREQ(teamTable.entries[1].name, "Space Team");
}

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
    std::filesystem::create_directory("Hiscore.vrx.tmp");
    for (int i = 0; i < 4; ++i) frame();
    EXPECT_EQ(gameOverStep, 5);
    ASSERT_EQ(plat::headless::messageBoxes().size(), 1u);
    EXPECT_EQ(plat::headless::messageBoxes()[0].text, "Could not Save Hiscores!");
}

}  // namespace
}  // namespace vx
