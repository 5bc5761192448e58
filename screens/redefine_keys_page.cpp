/*
 * Draws the key binding page, then takes at most one new key per frame, so an accepted key shows
 * its OK on the next frame. keysDefined is both the number of bindings taken and the index of the
 * one asked for.
 */
#include "screens/redefine_keys_page.h"

#include "core/input_tables.h"
#include "core/screen.h"
#include "platform/platform.h"
#include "screens/page_text.h"

namespace vx {

int32_t keysDefined = 0;
// F4 opens this page from the title menu; starting with it keeps that press from being taken as a
// binding.
int32_t previousKey = int32_t(plat::VK_F4);

namespace {

// Player one's keys first, then player two's.
constexpr int32_t kKeyCount = kActionCount * kMaxPlayers;

constexpr char kActionLabels[kKeyCount][64] = {
    "Player one left     ", "Player one right    ", "Player one thrust   ", "Player one full stop",
    "Player one fire     ", "Player two left     ", "Player two right    ", "Player two thrust   ",
    "Player two full stop", "Player two fire     ",
};

// Searches both players' columns, so an old binding not yet replaced is refused as well.
bool keyBound(uint32_t key) {
    for (const auto& pair : KeyBindings)
        if (pair[0] == key || pair[1] == key) return true;
    return false;
}

}  // namespace

void redefineKeysFrame() {
    beginPage(true);
    if (JoystickState[0].present) pageText(120, 130, "Joystick 1 detected!");
    if (JoystickState[1].present) pageText(120, 150, "Joystick 2 detected!");
    if (!JoystickState[0].present && !JoystickState[1].present) pageText(120, 130, "No Joysticks detected.");
    pageText(120, 180, "Redefine Keys");
    for (int32_t i = 0; i <= keysDefined; ++i) {
        pageText(120, 200 + 20 * i, kActionLabels[i], 20);
        pageText(350, 200 + 20 * i, ":");
        if (i < keysDefined) pageText(370, 200 + 20 * i, "OK");
    }
    endPage();

    if (int32_t(LastKeyDown) == previousKey) return;
    // Stored before the test below, so that a refused key is dealt with only once.
    previousKey = int32_t(LastKeyDown);
    if (keyBound(LastKeyDown)) return;
    // With five actions, count 7 is player two's third key and goes to KeyBindings[2][1].
    if (keysDefined < kActionCount)
        KeyBindings[keysDefined][0] = LastKeyDown;
    else
        KeyBindings[keysDefined - kActionCount][1] = LastKeyDown;
    if (keysDefined < kKeyCount - 1) {
        ++keysDefined;
    } else {
        GameScreen = SCREEN_RESET;
        keysDefined = 0;
        previousKey = int32_t(plat::VK_F4);
    }
}

void resetRedefineKeysPage() {
    keysDefined = 0;
    previousKey = int32_t(plat::VK_F4);
}

}  // namespace vx
