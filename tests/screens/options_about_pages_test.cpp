#include <gtest/gtest.h>

#include "core/game_status.h"
#include "core/input_tables.h"
#include "core/screen.h"
#include "platform/platform.h"
#include "screens/options_about_pages.h"
#include "tests/screens/test_support.h"
#include "tests/view/test_support.h"

namespace vx {
namespace {

using testing::colourIn;
using testing::inkIn;
using testing::white;

class OptionsAboutPageTest : public testing::PageTest {
protected:
    void frame(void (*page)()) {
        testing::clearPage();
        testing::hideStars();
        page();
    }
};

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
    GameScreen = SCREEN_OPTIONS;
    LastKeyDown = 0;
    frame(displayOptionsFrame);
    EXPECT_EQ(colourIn(160, 230, 400, 246, white()), 0);
    EXPECT_GT(colourIn(160, 260, 500, 276, white()), 20);
    EXPECT_EQ(GameScreen, SCREEN_OPTIONS);
}

TEST_F(OptionsAboutPageTest, AboutLeavesOnlyOnEscape) {
    GameScreen = SCREEN_ABOUT;
    for (uint32_t key : {0u, uint32_t(plat::VK_F1), uint32_t('A'), uint32_t(plat::VK_RETURN)}) {
        LastKeyDown = key;
        frame(aboutPageFrame);
        EXPECT_EQ(GameScreen, SCREEN_ABOUT);
    }
    EXPECT_GT(inkIn(120, 270, 500, 286), 50);
    EXPECT_GT(colourIn(64, 54, 543, 85, 255), 100);
    LastKeyDown = plat::VK_ESCAPE;
    frame(aboutPageFrame);
    EXPECT_EQ(GameScreen, SCREEN_RESET);
}

}  // namespace
}  // namespace vx
