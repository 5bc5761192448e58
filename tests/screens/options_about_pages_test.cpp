/*
 * Checks the two-player screen options page and the about page through their text and colours. A
 * test sets GameScreen and LastKeyDown, runs one frame of a page function and looks at what was
 * drawn or changed. Escape in LastKeyDown sends either page to SCREEN_RESET, while the choice in
 * splitScreenMode outlives the page.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
using testing::PageLine;
using testing::white;
using testing::whiteLine;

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
    // On the way back in, LastKeyDown must be cleared first, as the Escape still stored there
    // would close the page in its first frame. F2's choice now shows: the white has moved from row
    // 230 to row 260.
    GameScreen = SCREEN_OPTIONS;
    LastKeyDown = 0;
    frame(displayOptionsFrame);
    EXPECT_EQ(colourIn(160, 230, 400, 246, white()), 0);
    EXPECT_GT(colourIn(160, 260, 500, 276, white()), 20);
    EXPECT_EQ(GameScreen, SCREEN_OPTIONS);
}

TEST_F(OptionsAboutPageTest, OptionsTextsWithTheChoiceInWhite) {
    GameScreen = SCREEN_OPTIONS;
    LastKeyDown = 0;
    for (int32_t mode : {0, 1}) {
        SCOPED_TRACE(::testing::Message() << "mode " << mode);
        splitScreenMode = mode;
        frame(displayOptionsFrame);
        // The two lines keep their place and words in both modes; only the white moves, to F1 for
        // mode 0 and to F2 for mode 1.
        const PageLine automatic{160, 230, "F1 : automatic"};
        const PageLine split{160, 260, "F2 : always split screen"};
        testing::expectTextPass({
            {110, 120, "Screen options for two player game."},
            {130, 200, "Press one of the following Keys:"},
            mode == 0 ? whiteLine(automatic.x, automatic.y, automatic.text) : automatic,
            mode == 1 ? whiteLine(split.x, split.y, split.text) : split,
            {200, 440, "ESCAPE to continue..."},
        });
    }
}

TEST_F(OptionsAboutPageTest, AboutTexts) {
    GameScreen = SCREEN_ABOUT;
    LastKeyDown = 0;
    frame(aboutPageFrame);
    // The address after "EMail: " is our own choice; it must look like one.
    std::string contact;
    for (const plat::headless::TextLine& l : plat::headless::lastTextPass())
        if (l.x == 120 && l.y == 270) contact = l.text;
    // rfind from position 0 matches only at the start. The test has to stop here on failure, since
    // substr(7), which skips the 7 characters of the label, throws on an empty string.
    ASSERT_EQ(contact.rfind("EMail: ", 0), 0u) << contact;
    const std::string address = contact.substr(7);
    const size_t at = address.find('@');
    ASSERT_NE(at, std::string::npos) << contact;
    EXPECT_GT(at, 0u) << contact;
    EXPECT_NE(address.find('.', at), std::string::npos) << contact;
    EXPECT_EQ(address.find(' '), std::string::npos) << contact;
    testing::expectTextPass({
        {280, 120, "V 1.0"},
        {270, 240, "Contact:"},
        {120, 270, contact},
        {200, 440, "ESCAPE to continue..."},
    });
}

TEST_F(OptionsAboutPageTest, AboutLeavesOnlyOnEscape) {
    GameScreen = SCREEN_ABOUT;
    // F1 makes a choice on the options page but must do nothing here; 0 stands for no key.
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
