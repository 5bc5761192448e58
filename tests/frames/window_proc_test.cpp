// The window procedure's key, joystick and character rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/game_status.h"
#include "core/input_tables.h"
#include "core/screen.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "frames/frame_loop.h"
#include "shell/reset.h"
#include "frames/window_proc.h"

namespace vx {
namespace {

// Sends messages straight to WindowProc, with no window or message loop running, and checks the
// global input state it leaves behind: key bindings, held flags, joystick records, the name
// editor, the pause flag and the current screen. That state outlives a test, so the fixture resets
// both it and the headless platform before and after each one. The small helpers each turn a key
// or character into the matching message. Many tests set GameScreen first, because Escape, focus
// loss and typed characters act differently from screen to screen.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetAllState();
        plat::headless::reset();
    }
    void TearDown() override {
        plat::headless::reset();
        resetAllState();
    }
    static void down(uint32_t k) { WindowProc(plat::WM_KEYDOWN, k, 0); }
    static void up(uint32_t k) { WindowProc(plat::WM_KEYUP, k, 0); }
    static void type(uint64_t ch) { WindowProc(plat::WM_CHAR, ch, 0); }
    // The cast to unsigned char keeps a character above 127 from being sign-extended into a huge
    // 64-bit wParam.
    static void typeText(const char* text) {
        for (const char* c = text; *c; ++c) type(static_cast<unsigned char>(*c));
    }
    // Takes cursor + 1 characters so that the caret '_' standing at the cursor is included: with
    // one letter typed the cursor is 1 and the result is "A_".
    static std::string shownName() { return std::string(NameEditor.editBuffer, NameEditor.cursor + 1); }
};

TEST_F(InputTest, DefaultBindings) {
    // Rows are actions in index order, columns are players: the arrow keys and Control for the
    // first, numpad 4, 6, 8, 5 and Delete for the second.
    const uint32_t expected[kActionCount][kMaxPlayers] = {{0x25, 0x64}, {0x27, 0x66}, {0x26, 0x68}, {0x28, 0x65}, {0x11, 0x2E}};
    for (int a = 0; a < kActionCount; ++a)
        for (int p = 0; p < kMaxPlayers; ++p) EXPECT_EQ(KeyBindings[a][p], expected[a][p]) << a << " " << p;
    // Zeroed first, so that the value checked below can only come from setDefaultKeyBindings and
    // not from the fixture's reset.
    KeyBindings[ACTION_FIRE][0] = 0;
    setDefaultKeyBindings();
    EXPECT_EQ(KeyBindings[ACTION_FIRE][0], 0x11u);
}

TEST_F(InputTest, EveryDefaultKeySetsAndClearsItsOwnFlag) {
    for (int a = 0; a < kActionCount; ++a) {
        for (int p = 0; p < kMaxPlayers; ++p) {
            // The whole table is compared after each press, so a key that also reached another
            // action or the other player fails. The release below must come before the next key,
            // or its flag would still stand in that comparison.
            down(KeyBindings[a][p]);
            for (int b = 0; b < kActionCount; ++b)
                for (int q = 0; q < kMaxPlayers; ++q) EXPECT_EQ(ActionHeld[b][q], (a == b && p == q) ? 1 : 0);
            up(KeyBindings[a][p]);
            EXPECT_EQ(ActionHeld[a][p], 0);
        }
    }
}

TEST_F(InputTest, PPausesAndThrustResumesInTheSameMessage) {
    down(0x50);
    EXPECT_EQ(Paused, 1);
    down(0x50);  // auto-repeat keeps it paused
    EXPECT_EQ(Paused, 1);
    up(0x50);
    EXPECT_EQ(Paused, 1);  // releasing P does not resume
    // Up is the first player's default thrust key. The key that ends the pause is not swallowed:
    // one message clears Paused, sets the action and records the key.
    down(plat::VK_UP);
    EXPECT_EQ(Paused, 0);
    EXPECT_EQ(ActionHeld[ACTION_THRUST][0], 1);
    EXPECT_EQ(LastKeyDown, static_cast<uint32_t>(plat::VK_UP));
}

TEST_F(InputTest, LosingFocusPausesOnlyPlayAndLeavesTheLastKey) {
    // Gives LastKeyDown a known nonzero value, so that a focus message storing its own wParam of 0
    // would be noticed below.
    down(0x41);
    GameScreen = SCREEN_TITLE;
    WindowProc(plat::WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(Paused, 0);
    GameScreen = SCREEN_PLAY;
    WindowProc(plat::WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(Paused, 1);
    EXPECT_EQ(LastKeyDown, 0x41u);
    down(KeyBindings[ACTION_THRUST][0]);
    EXPECT_EQ(Paused, 0);
    EXPECT_EQ(ActionHeld[ACTION_THRUST][0], 1);
}

TEST_F(InputTest, EscapeAbandonsOnlyARunningGame) {
    GameScreen = SCREEN_TITLE;
    down(plat::VK_ESCAPE);
    EXPECT_EQ(GameScreen, SCREEN_TITLE);
    // Escape is still recorded as the last key on a screen where it abandons nothing.
    EXPECT_EQ(LastKeyDown, 0x1Bu);
    GameScreen = SCREEN_PLAY;
    down(plat::VK_ESCAPE);
    EXPECT_EQ(GameScreen, SCREEN_RESET);
}

TEST_F(InputTest, EscapeAndFunctionKeysNeverSetActions) {
    // Both keys are bound to actions on purpose: the handler has to pass over the bindings for
    // them even when a binding matches.
    KeyBindings[ACTION_FIRE][0] = plat::VK_ESCAPE;
    KeyBindings[ACTION_LEFT][1] = plat::VK_F3;
    GameScreen = SCREEN_TITLE;
    down(plat::VK_ESCAPE);
    down(plat::VK_F3);
    EXPECT_EQ(ActionHeld[ACTION_FIRE][0], 0);
    EXPECT_EQ(ActionHeld[ACTION_LEFT][1], 0);
    EXPECT_EQ(FunctionKeyHeld[2], 1);
    up(plat::VK_F3);
    EXPECT_EQ(FunctionKeyHeld[2], 0);
}

TEST_F(InputTest, FunctionKeysOneToSix) {
    for (int f = 0; f < 6; ++f) {
        down(plat::VK_F1 + f);
        // Earlier keys stay down, so the flags fill up from the left: after F3 (f = 2) entries 0
        // to 2 are 1 and entries 3 to 5 are 0.
        for (int g = 0; g < 6; ++g) EXPECT_EQ(FunctionKeyHeld[g], g <= f ? 1 : 0);
    }
    down(plat::VK_F7);  // not one of them
    for (int f = 0; f < 6; ++f) {
        up(plat::VK_F1 + f);
        EXPECT_EQ(FunctionKeyHeld[f], 0);
    }
}

TEST_F(InputTest, OneKeyBoundTwiceSetsAndClearsBoth) {
    // The search through the bindings may not stop at its first match, or the second player's flag
    // would be missed on the press or left set after the release.
    KeyBindings[ACTION_FIRE][1] = KeyBindings[ACTION_FIRE][0];
    down(plat::VK_CONTROL);
    EXPECT_EQ(ActionHeld[ACTION_FIRE][0], 1);
    EXPECT_EQ(ActionHeld[ACTION_FIRE][1], 1);
    up(plat::VK_CONTROL);
    EXPECT_EQ(ActionHeld[ACTION_FIRE][0], 0);
    EXPECT_EQ(ActionHeld[ACTION_FIRE][1], 0);
}

TEST_F(InputTest, UnboundKeyChangesOnlyPauseAndLastKey) {
    // Starts paused to show that a key need not be bound to anything to resume the game.
    Paused = 1;
    down(0x51);
    EXPECT_EQ(Paused, 0);
    EXPECT_EQ(LastKeyDown, 0x51u);
    for (int a = 0; a < kActionCount; ++a)
        for (int p = 0; p < kMaxPlayers; ++p) EXPECT_EQ(ActionHeld[a][p], 0);
    for (int f = 0; f < 6; ++f) EXPECT_EQ(FunctionKeyHeld[f], 0);
    // A marker other than 0x51, so that a key-up which stored its code would show.
    LastKeyDown = 7;
    up(0x51);
    EXPECT_EQ(LastKeyDown, 7u);  // key-up never changes it
}

TEST_F(InputTest, UnboundZeroCodeIsNeverMatchedByAKeyUpOfAnotherKey) {
    KeyBindings[ACTION_LEFT][0] = 0;
    ActionHeld[ACTION_RIGHT][0] = 1;
    up(0x51);
    EXPECT_EQ(ActionHeld[ACTION_RIGHT][0], 1);
}

// One axis position and what it must become. The low flag stands for left or up, the high flag for
// right or down.
struct AxisCase {
    uint32_t raw;
    int32_t scaled;
    bool low;
    bool high;
};

TEST_F(InputTest, JoystickAxesAndDeadZone) {
    // The scaled value is raw / 2048, rounded down, giving 0 to 31. Below 12 counts as low and
    // above 20 as high, so the cases sit on both sides of each edge: 24575 gives 11 and 24576
    // gives 12, 43007 gives 20 and 43008 gives 21.
    const AxisCase cases[] = {
        {0, 0, true, false},          {24575, 11, true, false},  {24576, 12, false, false},
        {32768, 16, false, false},    {43007, 20, false, false}, {43008, 21, false, true},
        {65535, 31, false, true},
    };
    for (int j = 0; j < kMaxPlayers; ++j) {
        const uint32_t moveX = j == 0 ? plat::MM_JOY1MOVE : plat::MM_JOY2MOVE;
        for (const AxisCase& c : cases) {
            // x in the low word, y centred in the high word.
            WindowProc(moveX, 0, static_cast<int64_t>(c.raw | (32768u << 16)));
            const JoystickRecord& s = JoystickState[j];
            EXPECT_EQ(s.x, c.scaled) << c.raw;
            EXPECT_EQ(s.left, c.low) << c.raw;
            EXPECT_EQ(s.right, c.high) << c.raw;
            EXPECT_EQ(s.up, 0);
            EXPECT_EQ(s.down, 0);
            // The halves change places. The centred axis scales to 16, inside the dead zone, so
            // the flags set by the message before must be cleared again.
            WindowProc(moveX, 0, static_cast<int64_t>(32768u | (c.raw << 16)));
            EXPECT_EQ(s.y, c.scaled) << c.raw;
            EXPECT_EQ(s.up, c.low) << c.raw;
            EXPECT_EQ(s.down, c.high) << c.raw;
            EXPECT_EQ(s.left, 0);
            EXPECT_EQ(s.right, 0);
        }
    }
    // Joystick 1's messages leave joystick 2 alone.
    JoystickState[1] = {};
    WindowProc(plat::MM_JOY1MOVE, 0, 0);
    EXPECT_EQ(JoystickState[1].left, 0);
}

TEST_F(InputTest, JoystickButtons) {
    const uint32_t downs[kMaxPlayers] = {plat::MM_JOY1BUTTONDOWN, plat::MM_JOY2BUTTONDOWN};
    const uint32_t ups[kMaxPlayers] = {plat::MM_JOY1BUTTONUP, plat::MM_JOY2BUTTONUP};
    for (int j = 0; j < kMaxPlayers; ++j) {
        // Here wParam is the set of buttons held. A button-down message works fire out anew from
        // button 1's bit, so it can clear the flag as well as set it.
        WindowProc(downs[j], plat::JOY_BUTTON1, 0);
        EXPECT_EQ(JoystickState[j].fire, 1);
        EXPECT_EQ(JoystickState[1 - j].fire, 0);
        WindowProc(downs[j], plat::JOY_BUTTON2, 0);  // button 2 alone, button 1 up
        EXPECT_EQ(JoystickState[j].fire, 0);
        WindowProc(downs[j], plat::JOY_BUTTON1 | plat::JOY_BUTTON2, 0);
        EXPECT_EQ(JoystickState[j].fire, 1);
        WindowProc(ups[j], plat::JOY_BUTTON2, 0);  // any button released clears
        EXPECT_EQ(JoystickState[j].fire, 0);
    }
}

TEST_F(InputTest, CreationCapturesTheAttachedJoysticks) {
    // Stale values in both records show what a capture touches: success clears the record and
    // marks it present, failure only clears the present mark.
    JoystickState[0].x = 9;
    JoystickState[0].fire = 1;
    JoystickState[1].x = 7;
    JoystickState[1].present = 1;
    plat::headless::setJoysticksAttached(1);
    WindowProc(plat::WM_CREATE, 0, 0);
    EXPECT_EQ(JoystickState[0].present, 1);
    EXPECT_EQ(JoystickState[0].x, 0);
    EXPECT_EQ(JoystickState[0].fire, 0);
    EXPECT_EQ(JoystickState[1].present, 0);
    EXPECT_EQ(JoystickState[1].x, 7);  // a failed capture leaves the rest
}

TEST_F(InputTest, JoystickCountsOnlyWhenPresent) {
    JoystickState[1].fire = 1;
    JoystickState[1].left = 1;
    EXPECT_FALSE(actionActive(1, ACTION_FIRE));
    JoystickState[1].present = 1;
    EXPECT_TRUE(actionActive(1, ACTION_FIRE));
    EXPECT_TRUE(actionActive(1, ACTION_LEFT));
    EXPECT_FALSE(actionActive(1, ACTION_RIGHT));
    EXPECT_FALSE(actionActive(0, ACTION_FIRE));
    const struct {
        int32_t action;
        uint8_t JoystickRecord::*flag;
    } map[] = {{ACTION_LEFT, &JoystickRecord::left},
               {ACTION_RIGHT, &JoystickRecord::right},
               {ACTION_THRUST, &JoystickRecord::up},
               {ACTION_FULL_STOP, &JoystickRecord::down},
               {ACTION_FIRE, &JoystickRecord::fire}};
    for (const auto& m : map) {
        // Starting from an empty record leaves one flag set per round, so each direction or button
        // must answer for its own action and for no other.
        JoystickState[0] = {};
        JoystickState[0].present = 1;
        JoystickState[0].*m.flag = 1;
        for (int a = 0; a < kActionCount; ++a) EXPECT_EQ(actionActive(0, a), a == m.action) << a;
    }
    // With no joystick present, the held key alone must be enough.
    JoystickState[0] = {};
    ActionHeld[ACTION_THRUST][0] = 1;
    EXPECT_TRUE(actionActive(0, ACTION_THRUST));
}

TEST_F(InputTest, NameEditorKeepsTheFirstMaxLengthCharacters) {
    GameScreen = SCREEN_GAME_OVER;
    // 26 letters against the default limit of 25: the Z is dropped and the caret stays at index
    // 25.
    typeText("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(NameEditor.cursor, 25);
    EXPECT_EQ(shownName(), "ABCDEFGHIJKLMNOPQRSTUVWXY_");
    // Enter copies the name without its caret, raises done and empties the editor for the next
    // entry.
    type(13);
    EXPECT_STREQ(NameEditor.enteredName, "ABCDEFGHIJKLMNOPQRSTUVWXY");
    EXPECT_EQ(NameEditor.done, 1);
    EXPECT_EQ(NameEditor.cursor, 0);
    EXPECT_EQ(NameEditor.editBuffer[0], '_');
}

TEST_F(InputTest, NameEditorBackspaceAndEmptyEnter) {
    GameScreen = SCREEN_GAME_OVER;
    type(8);
    EXPECT_EQ(NameEditor.cursor, 0);
    EXPECT_EQ(NameEditor.editBuffer[0], '_');
    typeText("AB");
    type(8);
    EXPECT_EQ(shownName(), "A_");
    type(8);
    type(8);
    EXPECT_EQ(shownName(), "_");
    type(13);
    EXPECT_STREQ(NameEditor.enteredName, "");
    EXPECT_EQ(NameEditor.done, 1);
}

TEST_F(InputTest, NameEditorCharacterRangeAndLimit) {
    GameScreen = SCREEN_GAME_OVER;
    NameEditor.maxLength = 20;
    // Characters 32 to 127 are accepted, both ends included. 31, 128 and the tab lie outside and
    // leave the cursor where it is.
    type(31);
    type(128);
    type(9);
    EXPECT_EQ(NameEditor.cursor, 0);
    type(32);
    type(127);
    EXPECT_EQ(NameEditor.cursor, 2);
    // Two characters are already in, so 18 of these 30 fit before the limit of 20.
    for (int i = 0; i < 30; ++i) type('x');
    EXPECT_EQ(NameEditor.cursor, 20);
    // A limit beyond the buffer still stops before the caret would leave it.
    NameEditor.maxLength = 1000;
    // From 20 the cursor takes 43 more and stops at 63, keeping that last place for the caret.
    for (int i = 0; i < 100; ++i) type('y');
    EXPECT_EQ(NameEditor.cursor, 63);
    EXPECT_EQ(NameEditor.editBuffer[63], '_');
}

TEST_F(InputTest, CharactersOutsideTheGameOverPageChangeNothing) {
    for (int32_t screen : {SCREEN_TITLE, SCREEN_PLAY, SCREEN_REDEFINE_KEYS, SCREEN_STAGE_INTRO}) {
        GameScreen = screen;
        typeText("AB");
        type(13);
        type(8);
    }
    EXPECT_EQ(NameEditor.cursor, 0);
    EXPECT_EQ(NameEditor.done, 0);
    // Reads up to the terminator, so it also shows that nothing follows the caret.
    EXPECT_EQ(std::string(NameEditor.editBuffer), "_");
    EXPECT_STREQ(NameEditor.enteredName, "");
}

TEST_F(InputTest, DestroyingTheWindowEndsTheProgram) {
    EXPECT_FALSE(programQuitting());
    WindowProc(plat::WM_DESTROY, 0, 0);
    EXPECT_TRUE(programQuitting());
    plat::Message quit;
    // getMessage returns false for the quit message, which is what ends a message loop; its wParam
    // is the exit code.
    EXPECT_FALSE(plat::getMessage(quit));  // the quit message is queued
    EXPECT_EQ(quit.wParam, 0u);
}

TEST_F(InputTest, ResetRestoresTheStartValues) {
    KeyBindings[0][0] = 0;
    ActionHeld[1][1] = 1;
    FunctionKeyHeld[5] = 1;
    LastKeyDown = 3;
    JoystickState[0].present = 1;
    // Typed characters count only on this screen, so without it the Q below would not move the
    // cursor and the cursor check would prove nothing.
    GameScreen = SCREEN_GAME_OVER;
    NameEditor.maxLength = 20;
    type('Q');
    resetInputState();
    // Bindings go back to their default keys, not to zero like the held flags.
    EXPECT_EQ(KeyBindings[0][0], static_cast<uint32_t>(plat::VK_LEFT));
    EXPECT_EQ(ActionHeld[1][1], 0);
    EXPECT_EQ(FunctionKeyHeld[5], 0);
    EXPECT_EQ(LastKeyDown, 0u);
    EXPECT_EQ(JoystickState[0].present, 0);
    EXPECT_EQ(NameEditor.cursor, 0);
    EXPECT_EQ(NameEditor.maxLength, 25);
    EXPECT_EQ(NameEditor.editBuffer[0], '_');
}

}  // namespace
}  // namespace vx
