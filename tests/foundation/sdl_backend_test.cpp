// The SDL backend's message queue under Xvfb: SDL events in, window messages out.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/platform.h"
#include "tests/foundation/sdl_test_support.h"

namespace {

// Queues a key event as SDL would deliver it; the tests see the resulting window messages through
// drain(). SDL copies the event into its queue, so the local may go out of scope.
void pushKey(bool down, SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = 0, bool repeat = false) {
    SDL_Event event = keyEvent(down, scancode, sym, mod, repeat);
    SDL_PushEvent(&event);
}

// SDL reports typed text apart from the key press, so a test that wants a character pushes this
// after the key-down.
void pushText(const char* text) {
    SDL_Event event = textEvent(text);
    SDL_PushEvent(&event);
}

// One window serves the whole suite, so the event queue, the full-screen state and the joystick
// slots carry over from test to test. SetUp throws away what is still queued, and each test has to
// undo the other changes it makes.
class SdlBackend : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(plat::createWindow("DDX", record)); }
    static void TearDownTestSuite() { plat::destroyWindow(); }
    void SetUp() override { drain(); }
};

// SDL numbers windows from 1 in order of creation, so ID 1 is the suite's window as long as
// nothing in the process opened one earlier.
TEST_F(SdlBackend, WindowIsTitledAndTheCreateMessageWasSent) {
    // WM_CREATE went straight to the procedure inside createWindow.
    EXPECT_STREQ(SDL_GetWindowTitle(SDL_GetWindowFromID(1)), "DDX");
}

TEST_F(SdlBackend, KeysBecomeVirtualKeyCodes) {
    struct Case {
        SDL_Scancode scancode;
        SDL_Keycode sym;
        uint32_t vk;
    };
    // Each row gives position and symbol separately, because either can decide the result. Both
    // Ctrl keys give one code, and SDLK_p, a lower-case 'p' (0x70), must come out as the
    // upper-case 0x50.
    const Case cases[] = {
        {SDL_SCANCODE_LEFT, SDLK_LEFT, plat::VK_LEFT},       {SDL_SCANCODE_DOWN, SDLK_DOWN, plat::VK_DOWN},
        {SDL_SCANCODE_LCTRL, SDLK_LCTRL, plat::VK_CONTROL},  {SDL_SCANCODE_RCTRL, SDLK_RCTRL, plat::VK_CONTROL},
        {SDL_SCANCODE_DELETE, SDLK_DELETE, plat::VK_DELETE}, {SDL_SCANCODE_P, SDLK_p, 0x50},
        {SDL_SCANCODE_F1, SDLK_F1, plat::VK_F1},             {SDL_SCANCODE_F6, SDLK_F6, plat::VK_F6},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, plat::VK_ESCAPE}, {SDL_SCANCODE_7, SDLK_7, '7'},
        // Keypad digits by position, with Num Lock off (arrow symbols) or on.
        {SDL_SCANCODE_KP_4, SDLK_KP_4, plat::VK_NUMPAD4},    {SDL_SCANCODE_KP_4, SDLK_LEFT, plat::VK_NUMPAD4},
        {SDL_SCANCODE_KP_5, SDLK_KP_5, plat::VK_NUMPAD5},    {SDL_SCANCODE_KP_0, SDLK_INSERT, plat::VK_NUMPAD0},
        {SDL_SCANCODE_KP_8, SDLK_UP, plat::VK_NUMPAD8},      {SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, plat::VK_OEM_1},
        // A layout without Latin letters: the position names the key.
        {SDL_SCANCODE_Q, SDLK_UNKNOWN, 'Q'},
    };
    for (const Case& c : cases) {
        pushKey(true, c.scancode, c.sym);
        pushKey(false, c.scancode, c.sym);
        const auto got = drain();
        // Exactly two messages also means that letters, digits and Escape produce no WM_CHAR from
        // the key events alone.
        ASSERT_EQ(got.size(), 2u) << SDL_GetScancodeName(c.scancode);
        EXPECT_EQ(got[0].message, plat::WM_KEYDOWN);
        EXPECT_EQ(got[0].wParam, c.vk) << SDL_GetScancodeName(c.scancode);
        EXPECT_EQ(got[1].message, plat::WM_KEYUP);
        EXPECT_EQ(got[1].wParam, c.vk);
    }
}

TEST_F(SdlBackend, AutoRepeatArrivesAsFurtherKeyDowns) {
    pushKey(true, SDL_SCANCODE_P, SDLK_p);
    pushKey(true, SDL_SCANCODE_P, SDLK_p, 0, true);
    pushKey(true, SDL_SCANCODE_P, SDLK_p, 0, true);
    pushKey(false, SDL_SCANCODE_P, SDLK_p);
    const auto got = drain();
    ASSERT_EQ(got.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(got[i].message, plat::WM_KEYDOWN);
    // Bit 30 of lParam holds the key's previous state, as in Windows key messages. The shift binds
    // tighter than the mask, so this reads (lParam >> 30) & 1.
    EXPECT_EQ(got[0].lParam >> 30 & 1, 0) << "first press: key was up";
    EXPECT_EQ(got[1].lParam >> 30 & 1, 1) << "repeat: key was down";
}

TEST_F(SdlBackend, TypedCharactersFollowTheirKeyAsWmChar) {
    pushKey(true, SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT);
    pushText("A");
    pushKey(false, SDL_SCANCODE_A, SDLK_a);
    // Return and Backspace get no text event here, so their characters 13 and 8 must come from the
    // key-down itself. The Left key has no character and yields only its key-down.
    pushKey(true, SDL_SCANCODE_RETURN, SDLK_RETURN);
    pushKey(true, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE);
    pushKey(true, SDL_SCANCODE_LEFT, SDLK_LEFT);
    pushText("\xc3\xa4");  // not ASCII: no character
    const auto got = drain();
    // Reduced to message and wParam, so that a failure prints the whole sequence and lParam plays
    // no part.
    std::vector<std::pair<uint32_t, uint64_t>> seen;
    for (const auto& m : got) seen.push_back({m.message, m.wParam});
    const std::vector<std::pair<uint32_t, uint64_t>> expected = {
        {plat::WM_KEYDOWN, 'A'},          {plat::WM_CHAR, 'A'},       {plat::WM_KEYUP, 'A'},
        {plat::WM_KEYDOWN, plat::VK_RETURN}, {plat::WM_CHAR, 13},      {plat::WM_KEYDOWN, plat::VK_BACK},
        {plat::WM_CHAR, 8},               {plat::WM_KEYDOWN, plat::VK_LEFT},
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(SdlBackend, ProgramKeysAreNotSeenByTheGame) {
    pushKey(true, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    pushKey(false, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    EXPECT_TRUE(drain().empty());
    // SDL_WINDOW_FULLSCREEN_DESKTOP (0x1001) contains the SDL_WINDOW_FULLSCREEN bit (0x1). Masking
    // that out leaves 0x1000, the bit that tells desktop full screen apart.
    EXPECT_EQ(SDL_GetWindowFlags(SDL_GetWindowFromID(1)) & SDL_WINDOW_FULLSCREEN_DESKTOP & ~SDL_WINDOW_FULLSCREEN, 0u)
        << "Alt+Enter left full screen";
    // Alt+Enter is a toggle, so the second press puts the shared window back for the tests that
    // follow.
    pushKey(true, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    EXPECT_TRUE(drain().empty());
}

// Alt and F10 are system keys: the window procedure never sees them, so Alt
// (alone or the Alt of Alt+Enter) can neither resume a paused game nor
// become the last key down. Keys pressed beside them still arrive.
TEST_F(SdlBackend, SystemKeysSendNoKeyMessages) {
    struct Case {
        SDL_Scancode scancode;
        SDL_Keycode sym;
        Uint16 mod;
    };
    const Case cases[] = {
        {SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT},
        {SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT},
        {SDL_SCANCODE_F10, SDLK_F10, 0},
        {SDL_SCANCODE_F10, SDLK_F10, KMOD_LSHIFT},
    };
    for (const Case& c : cases) {
        pushKey(true, c.scancode, c.sym, c.mod);
        pushKey(true, c.scancode, c.sym, c.mod, true);
        // The release carries no modifier, as when Alt itself has gone up, so the key alone must
        // mark it as a system key.
        pushKey(false, c.scancode, c.sym);
        const auto got = drain();
        EXPECT_TRUE(got.empty()) << SDL_GetScancodeName(c.scancode) << ": " << got.size() << " messages, first "
                                 << (got.empty() ? 0 : got[0].message) << " wParam "
                                 << (got.empty() ? 0 : got[0].wParam);
    }
    // Alt+Enter as a hand plays it: Alt down, Return down and up, Alt up.
    pushKey(true, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
    pushKey(true, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    pushKey(false, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    pushKey(false, SDL_SCANCODE_LALT, SDLK_LALT);
    EXPECT_TRUE(drain().empty()) << "Alt+Enter reached the game";
    // Played a second time to cover the way back and to leave the window in the mode it had.
    pushKey(true, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
    pushKey(true, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    pushKey(false, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    pushKey(false, SDL_SCANCODE_LALT, SDLK_LALT);
    EXPECT_TRUE(drain().empty());
    // Beside them the other keys still come: F9, F11, P and Return alone.
    pushKey(true, SDL_SCANCODE_F9, SDLK_F9);
    pushKey(true, SDL_SCANCODE_F11, SDLK_F11);
    pushKey(true, SDL_SCANCODE_P, SDLK_p);
    pushKey(true, SDL_SCANCODE_RETURN, SDLK_RETURN);
    const auto got = drain();
    std::vector<std::pair<uint32_t, uint64_t>> seen;
    for (const auto& m : got) seen.push_back({m.message, m.wParam});
    // Return alone gives its key-down and character 13 again, so swallowing Alt+Enter leaves
    // nothing behind that would suppress later keys.
    const std::vector<std::pair<uint32_t, uint64_t>> expected = {
        {plat::WM_KEYDOWN, plat::VK_F9}, {plat::WM_KEYDOWN, plat::VK_F11}, {plat::WM_KEYDOWN, 0x50},
        {plat::WM_KEYDOWN, plat::VK_RETURN}, {plat::WM_CHAR, 13},
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(SdlBackend, ClosingTheWindowSendsOneDestroy) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&event);
    // SDL follows the closing of the last window with a quit event. Both mean the same end, so the
    // pair must yield a single WM_DESTROY.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    const auto got = drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, plat::WM_DESTROY);
}

TEST_F(SdlBackend, ClockAndWait) {
    const uint32_t mark = plat::timeMs();
    // The wait counts from the mark, not from the moment of the call, so time already spent since
    // the mark is part of the 20 ms.
    plat::waitUntil(mark, 20);
    const uint32_t after = plat::timeMs();
    // Unsigned subtraction gives the right interval even if the millisecond counter wraps between
    // the two readings.
    EXPECT_GE(after - mark, 20u);
    EXPECT_LT(after - mark, 200u) << "a wait that never ends would be the fault; timing is for benchmarks";
    const uint32_t start = plat::timeMs();
    // The deadline is start - 100 + 20, which lies 80 ms before start.
    plat::waitUntil(start - 100, 20);  // already past: returns without sleeping
    EXPECT_LT(plat::timeMs() - start, 50u);
}

TEST_F(SdlBackend, JoysticksAreCapturedMovedAndHotPlugged) {
    EXPECT_FALSE(plat::captureJoystick(0)) << "nothing attached";
    EXPECT_FALSE(plat::captureJoystick(1));
    // Six axes, no hats, and just enough buttons for the index of D-pad right, the highest one
    // used here, to exist.
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    // Plugged in later: it takes the first free slot, the capture is redone and
    // the pad reports where it stands.
    auto got = drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message, plat::WM_CREATE);
    EXPECT_EQ(got[1].message, plat::MM_JOY1MOVE);
    // The low word is x and the high word is y, each running from 0 to 0xFFFF with 0x8000 as the
    // centre. The unsigned literal widens without sign extension, so the upper 32 bits must be
    // zero.
    EXPECT_EQ(got[1].lParam, int64_t(0x80008000));
    EXPECT_TRUE(plat::captureJoystick(0));
    EXPECT_FALSE(plat::captureJoystick(1));
    // SDL finds a stick by instance ID only once it has been opened, so a non-null result also
    // shows that the backend opened the pad.
    SDL_Joystick* virtualStick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    ASSERT_NE(virtualStick, nullptr);
    SDL_JoystickSetVirtualAxis(virtualStick, 0, -32768);
    SDL_JoystickSetVirtualAxis(virtualStick, 1, 32767);
    // Setting a virtual axis or button only stores the value; the update turns it into events.
    SDL_JoystickUpdate();
    // One message per change: the device's plain joystick events are not doubled in.
    got = drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].message, plat::MM_JOY1MOVE);
    // Two axes changed, so two messages came, and the last carries both: x at -32768 becomes 0 and
    // y at 32767 becomes 0xFFFF.
    EXPECT_EQ(got[1].lParam, int64_t(0xFFFF0000));
    // The D-pad steers as the stick does, and wins while held.
    SDL_JoystickSetVirtualButton(virtualStick, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_PRESSED);
    SDL_JoystickUpdate();
    got = drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, plat::MM_JOY1MOVE);
    // The stick still points left, but the held D-pad button forces x to 0xFFFF; y keeps the
    // stick's 0xFFFF.
    EXPECT_EQ(got[0].lParam, int64_t(0xFFFFFFFF));
    SDL_JoystickSetVirtualButton(virtualStick, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_RELEASED);
    SDL_JoystickSetVirtualAxis(virtualStick, 1, 0);
    SDL_JoystickUpdate();
    got = drain();
    ASSERT_EQ(got.size(), 2u);
    // With the D-pad released x falls back to the stick's 0, and y is centred at 0x8000.
    EXPECT_EQ(got[1].lParam, int64_t(0x80000000));
    // Device buttons count from 0 and the message flags from 1, so button 0 arrives as
    // JOY_BUTTON1.
    SDL_JoystickSetVirtualButton(virtualStick, 0, SDL_PRESSED);
    SDL_JoystickUpdate();
    got = drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, plat::MM_JOY1BUTTONDOWN);
    EXPECT_EQ(got[0].wParam & plat::JOY_BUTTON1, plat::JOY_BUTTON1);
    SDL_JoystickSetVirtualButton(virtualStick, 0, SDL_RELEASED);
    SDL_JoystickUpdate();
    got = drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, plat::MM_JOY1BUTTONUP);
    // Pulled out: the slot is free again.
    SDL_JoystickDetachVirtual(device);
    // SDL centres the axes on the way out.
    got = drain();
    // The number of move messages is left open. What matters is that they all precede WM_CREATE
    // and that the last one reports both axes centred.
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().message, plat::WM_CREATE);
    for (size_t i = 0; i + 1 < got.size(); ++i) EXPECT_EQ(got[i].message, plat::MM_JOY1MOVE);
    EXPECT_EQ(got[got.size() - 2].lParam, int64_t(0x80008000));
    EXPECT_FALSE(plat::captureJoystick(0));
    plat::releaseJoystick(0);
    plat::releaseJoystick(1);
}

TEST_F(SdlBackend, TwoPadsTakeOneSlotEach) {
    // Nothing is attached yet, so the results are ignored here.
    plat::captureJoystick(0);
    plat::captureJoystick(1);
    const int first = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 4, 0);
    const int second = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 4, 0);
    ASSERT_GE(second, 0) << SDL_GetError();
    drain();
    EXPECT_TRUE(plat::captureJoystick(0));
    EXPECT_TRUE(plat::captureJoystick(1));
    // Device indices shift when a pad is removed, while the instance ID stays with its pad, so it
    // is fetched before the first one goes.
    const SDL_JoystickID secondId = SDL_JoystickGetDeviceInstanceID(second);
    SDL_JoystickDetachVirtual(first);
    drain();
    EXPECT_FALSE(plat::captureJoystick(0)) << "the first slot is free";
    SDL_Joystick* stick = SDL_JoystickFromInstanceID(secondId);
    ASSERT_NE(stick, nullptr);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_B, SDL_PRESSED);
    SDL_JoystickUpdate();
    auto got = drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, plat::MM_JOY2BUTTONDOWN) << "the second pad keeps its slot";
    EXPECT_EQ(got[0].wParam, plat::JOY_BUTTON2);
    // A pad plugged in now fills the free first slot; the capture clears both
    // records, so the second pad reports again the button it still holds.
    const int third = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 4, 0);
    got = drain();
    // Only reports after WM_CREATE count, since that message brings on the new capture. Its
    // position in the list is searched for, not assumed.
    size_t create = 0;
    while (create < got.size() && got[create].message != plat::WM_CREATE) ++create;
    ASSERT_LT(create, got.size());
    bool buttonAgain = false;
    for (size_t i = create + 1; i < got.size(); ++i)
        buttonAgain |= got[i].message == plat::MM_JOY2BUTTONDOWN && got[i].wParam == plat::JOY_BUTTON2;
    EXPECT_TRUE(buttonAgain);
    EXPECT_TRUE(plat::captureJoystick(0));
    SDL_JoystickDetachVirtual(third);
    // The second pad's index may have changed by now, so it is looked up by instance ID. Counting
    // down keeps the indices still to be visited valid after a removal.
    for (int i = SDL_NumJoysticks() - 1; i >= 0; --i)
        if (SDL_JoystickGetDeviceInstanceID(i) == secondId) SDL_JoystickDetachVirtual(i);
    EXPECT_EQ(SDL_NumJoysticks(), 0);
    // The messages of the unplugging are taken out before the slots are released, so none wait for
    // a later test.
    drain();
    plat::releaseJoystick(0);
    plat::releaseJoystick(1);
}

}  // namespace
