/*
 * Checks the page that asks for ten keys, five actions for player one and then the same five for
 * player two. The page acts when LastKeyDown differs from previousKey, stores an unused key in
 * KeyBindings and counts it in keysDefined. The tenth key resets that count and leaves for
 * SCREEN_RESET. A test opens the page through open() and runs one frame for each press().
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/input_tables.h"
#include "core/screen.h"
#include "platform/platform.h"
#include "screens/redefine_keys_page.h"
#include "tests/screens/test_support.h"
#include "tests/view/test_support.h"

namespace vx {
namespace {

using testing::inkIn;
using testing::PageLine;

class RedefineKeysPageTest : public testing::PageTest {
protected:
    void SetUp() override {
        testing::PageTest::SetUp();
        open();
    }
    // As the title's F4 leaves it.
    void open() {
        for (auto& pair : KeyBindings) pair[0] = pair[1] = 0;
        // F4 stays in LastKeyDown as the key that opened the page; the first frame must not take
        // it as a binding.
        LastKeyDown = plat::VK_F4;
        GameScreen = SCREEN_REDEFINE_KEYS;
    }
    void press(uint32_t key) {
        LastKeyDown = key;
        testing::clearPage();
        testing::hideStars();
        redefineKeysFrame();
    }
};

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
    // C to F fill four places, B is turned down because player one already has it, and G to J
    // complete the ten.
    const uint32_t rest[] = {'C', 'D', 'E', 'F', 'B', 'G', 'H', 'I', 'J'};  // 'B' refused for player two
    for (uint32_t key : rest) press(key);
    EXPECT_EQ(GameScreen, SCREEN_RESET);
    EXPECT_EQ(keysDefined, 0);
    // previousKey goes back to F4 so that the F4 that opens the next visit counts as no change.
    EXPECT_EQ(previousKey, int32_t(plat::VK_F4));
    const uint32_t expected[kActionCount][kMaxPlayers] = {{'A', 'F'}, {'B', 'G'}, {'C', 'H'}, {'D', 'I'}, {'E', 'J'}};
    for (int a = 0; a < kActionCount; ++a)
        for (int p = 0; p < kMaxPlayers; ++p) EXPECT_EQ(KeyBindings[a][p], expected[a][p]);
}

TEST_F(RedefineKeysPageTest, SecondVisitStartsAtTheFirstLabel) {
    for (uint32_t key : {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J'}) press(key);
    ASSERT_EQ(GameScreen, SCREEN_RESET);
    open();
    press(plat::VK_F4);
    EXPECT_EQ(keysDefined, 0);
    EXPECT_EQ(GameScreen, SCREEN_REDEFINE_KEYS);
    // The OR is 0 only when both players' keys are 0.
    for (const auto& pair : KeyBindings) EXPECT_EQ(pair[0] | pair[1], 0u);
    EXPECT_GT(inkIn(120, 200, 340, 216), 20);  // "Player one left" asked for
    EXPECT_EQ(inkIn(120, 220, 340, 236), 0);
}

TEST_F(RedefineKeysPageTest, ExactTextsAsTheKeysComeIn) {
    const char* const labels[10] = {
        "Player one left     ", "Player one right    ", "Player one thrust   ", "Player one full stop",
        "Player one fire     ", "Player two left     ", "Player two right    ", "Player two thrust   ",
        "Player two full stop", "Player two fire     ",
    };
    // Labels 0 to `asked`, the ones before it bound.
    auto expectAsking = [&](int asked, std::vector<PageLine> joystickLines) {
        SCOPED_TRACE(::testing::Message() << "asking for " << asked);
        std::vector<PageLine> expected = std::move(joystickLines);
        expected.push_back({120, 180, "Redefine Keys"});
        for (int i = 0; i <= asked; ++i) {
            expected.push_back({120, 200 + 20 * i, labels[i]});
            expected.push_back({350, 200 + 20 * i, ":"});
            if (i < asked) expected.push_back({370, 200 + 20 * i, "OK"});
        }
        testing::expectTextPass(expected);
    };
    const std::vector<PageLine> none = {{120, 130, "No Joysticks detected."}};
    press(plat::VK_F4);
    expectAsking(0, none);
    // Nine keys only, as a tenth would leave the page. Asking for label i + 1 means that i + 1
    // labels before it show OK.
    const uint32_t keys[9] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I'};
    for (int i = 0; i < 9; ++i) {
        press(keys[i]);
        // Drawn before the key is taken: the next frame shows it bound.
        press(keys[i]);
        expectAsking(i + 1, none);
    }
    JoystickState[1].present = 1;
    press('I');
    expectAsking(9, {{120, 150, "Joystick 2 detected!"}});
    JoystickState[0].present = 1;
    press('I');
    expectAsking(9, {{120, 130, "Joystick 1 detected!"}, {120, 150, "Joystick 2 detected!"}});
}

TEST_F(RedefineKeysPageTest, JoystickLines) {
    // The ink count of row 130 serves as a fingerprint: the two texts that can stand there differ
    // in ink, so the words need not be read.
    auto row130 = [] { return inkIn(120, 130, 640, 146); };
    press(plat::VK_F4);
    const int32_t none = row130();
    EXPECT_EQ(inkIn(120, 150, 640, 166), 0);
    JoystickState[0].present = JoystickState[1].present = 1;
    press(plat::VK_F4);
    EXPECT_GT(inkIn(120, 150, 640, 166), 20);
    EXPECT_NE(row130(), none);  // "Joystick 1 detected!", not "No Joysticks detected."
}

}  // namespace
}  // namespace vx
