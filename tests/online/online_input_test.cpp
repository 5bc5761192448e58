/*
 * Checks how one frame of input from each of two machines becomes a single message list, and what
 * that list then does to held keys, pads and the pause. Most tests build the two inputs with
 * frame(), merge them and compare the result message by message, order included; some pass it on
 * to dispatchFrameInput and look at the game's state. The merge depends on globals such as
 * GameScreen, Paused, KeyBindings and JoystickState, so a test sets these before it merges. The
 * last test plays a whole session of two machines over the virtual network instead.
 */
#include "online/online_input.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "core/game_status.h"
#include "core/input_tables.h"
#include "core/screen.h"
#include "shell/reset.h"
#include "frames/window_proc.h"
#include "tests/online/test_support.h"

namespace vx {
namespace {

using plat::Message;

// The count starts at zero and grows with each message, so the order of the list is the order in
// which the machine sent them.
NetFrameInput frame(std::initializer_list<Message> messages) {
    NetFrameInput f{};
    for (const Message& m : messages) f.messages[f.count++] = m;
    return f;
}

// With lParam left at 0, bit 30 is clear, which makes this a fresh press; repeat() below sets that
// bit.
Message down(uint64_t key, int64_t lParam = 0) { return {plat::WM_KEYDOWN, key, lParam}; }
// A held key's repeat, as the keyboard makes it.
Message repeat(uint64_t key) { return {plat::WM_KEYDOWN, key, int64_t(1) << 30 | 1}; }
Message up(uint64_t key) { return {plat::WM_KEYUP, key, 0}; }

// Merges without dispatching, so the messages never reach the window procedure and a test can
// merge several times from the same key and pad state.
std::vector<Message> merged(const NetFrameInput& host, const NetFrameInput& guest) {
    FrameInput out;
    mergeOnlineInput(host, guest, out);
    return out.messages;
}

// The sizes must match before the loop, which indexes got by the length of want. A failed ASSERT
// leaves only this function: the calling test goes on with its next row, so what has to name the
// row.
void expectMessages(const std::vector<Message>& got, std::initializer_list<Message> want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    size_t i = 0;
    for (const Message& w : want) {
        EXPECT_EQ(got[i].message, w.message) << what << ", message " << i;
        EXPECT_EQ(got[i].wParam, w.wParam) << what << ", message " << i;
        EXPECT_EQ(got[i].lParam, w.lParam) << what << ", message " << i;
        ++i;
    }
}

// The reset on both sides keeps changed bindings, pads or a pause from reaching another test. The
// play screen is set after the reset, because the title page treats F1 differently.
class OnlineInput : public ::testing::Test {
protected:
    void SetUp() override {
        resetAllState();
        GameScreen = SCREEN_PLAY;
    }
    void TearDown() override { resetAllState(); }
};

// Default keys: player one the arrows and Ctrl, player two keypad 4, 6, 8, 5 and Delete.
TEST_F(OnlineInput, EachMachinePlaysWithPlayerOnesKeysForItsOwnPlayer) {
    struct Case {
        const char* what;
        NetFrameInput host, guest;
        std::initializer_list<Message> want;
    };
    // The host's messages come first, then the guest's. A guest's key bound to player one is
    // swapped for player two's key of the same action, and only wParam changes: Left with lParam
    // 0x4B0001 comes out as keypad 4, still with 0x4B0001. Keys bound to player two are dropped
    // from both sides, or the host's keyboard could steer the guest's player.
    const Case cases[] = {
        {"host's left arrow stays", frame({down(plat::VK_LEFT, 0x4B0001)}), frame({}),
         {down(plat::VK_LEFT, 0x4B0001)}},
        {"guest's left arrow is player two's left", frame({}), frame({down(plat::VK_LEFT, 0x4B0001)}),
         {down(plat::VK_NUMPAD4, 0x4B0001)}},
        {"guest's Ctrl and up arrow, pressed and let go",
         frame({}), frame({down(plat::VK_CONTROL), down(plat::VK_UP), up(plat::VK_CONTROL)}),
         {down(plat::VK_DELETE), down(plat::VK_NUMPAD8), up(plat::VK_DELETE)}},
        {"player two's keys are nobody's on either machine", frame({down(plat::VK_NUMPAD6)}),
         frame({down(plat::VK_DELETE), up(plat::VK_NUMPAD5)}), {}},
        {"host first, each in its order", frame({down(plat::VK_RIGHT), down('P')}),
         frame({down(plat::VK_RIGHT), down(plat::VK_F2)}),
         {down(plat::VK_RIGHT), down('P'), down(plat::VK_NUMPAD6), down(plat::VK_F2)}},
        {"function keys, Escape, P and other keys as at one keyboard", frame({down(plat::VK_F1), down('A')}),
         frame({down(plat::VK_ESCAPE), down('P'), up(plat::VK_F5), down(plat::VK_SPACE)}),
         {down(plat::VK_F1), down('A'), down(plat::VK_ESCAPE), down('P'), up(plat::VK_F5), down(plat::VK_SPACE)}},
        {"typed characters and a lost focus from both", frame({{plat::WM_CHAR, 'x', 1}}),
         frame({{plat::WM_CHAR, 'y', 1}, {plat::WM_KILLFOCUS, 0, 0}}),
         {{plat::WM_CHAR, 'x', 1}, {plat::WM_CHAR, 'y', 1}, {plat::WM_KILLFOCUS, 0, 0}}},
        {"the guest's pad is joystick 2",
         frame({{plat::MM_JOY1MOVE, 0, 0x10002000}, {plat::MM_JOY1BUTTONDOWN, plat::JOY_BUTTON1, 0}}),
         frame({{plat::MM_JOY1MOVE, 0, 0x7FFF7FFF},
                {plat::MM_JOY1BUTTONDOWN, plat::JOY_BUTTON1, 0},
                {plat::MM_JOY1BUTTONUP, 0, 0}}),
         {{plat::MM_JOY1MOVE, 0, 0x10002000},
          {plat::MM_JOY1BUTTONDOWN, plat::JOY_BUTTON1, 0},
          {plat::MM_JOY2MOVE, 0, 0x7FFF7FFF},
          {plat::MM_JOY2BUTTONDOWN, plat::JOY_BUTTON1, 0},
          {plat::MM_JOY2BUTTONUP, 0, 0}}},
    };
    for (const Case& c : cases) expectMessages(merged(c.host, c.guest), c.want, c.what);
}

// The guest's key is looked up among player one's bindings, column 0, and replaced by column 1 of
// the same action. The defaults therefore play no part once a binding has changed.
TEST_F(OnlineInput, RedefinedKeysMapByAction) {
    // Player one fires with Space and thrusts with W, player two fires with
    // Return and has no thrust key yet (the redefine page cleared it).
    KeyBindings[ACTION_FIRE][0] = plat::VK_SPACE;
    KeyBindings[ACTION_FIRE][1] = plat::VK_RETURN;
    KeyBindings[ACTION_THRUST][0] = 'W';
    // Zero stands for no key: the guest's W must then vanish, not go out as key 0.
    KeyBindings[ACTION_THRUST][1] = 0;
    // Player two's left is F3, which acts as F3 and never as a binding.
    KeyBindings[ACTION_LEFT][1] = plat::VK_F3;
    // The same key takes two ways here: the host's Space stays Space, while the guest's becomes
    // Return, player two's fire.
    expectMessages(merged(frame({down(plat::VK_SPACE), down('W')}), frame({down(plat::VK_SPACE)})),
                   {down(plat::VK_SPACE), down('W'), down(plat::VK_RETURN)}, "fire and thrust");
    // W finds a zero binding. Left finds F3, which would act as the function key if it were sent,
    // so it is dropped too.
    expectMessages(merged(frame({}), frame({down('W'), down(plat::VK_LEFT)})), {}, "actions with no key of player two");
    // Ctrl is nobody's now: it goes as it is, and drives no one.
    expectMessages(merged(frame({}), frame({down(plat::VK_CONTROL)})), {down(plat::VK_CONTROL)}, "a free key");
    // The host's Return is player two's fire: left out.
    expectMessages(merged(frame({down(plat::VK_RETURN)}), frame({})), {}, "the host's key of player two");
}

TEST_F(OnlineInput, OnTheTitleF1StartsNothing) {
    GameScreen = SCREEN_TITLE;
    // Both presses of F1 are dropped but its release passes, so a key that is down can still come
    // up. F2 is untouched.
    expectMessages(merged(frame({down(plat::VK_F1), up(plat::VK_F1)}), frame({down(plat::VK_F1), down(plat::VK_F2)})),
                   {up(plat::VK_F1), down(plat::VK_F2)}, "title");
    // F1 held from the page before is let go first.
    FunctionKeyHeld[0] = 1;
    // Neither machine sent anything: the release is made by the merge itself from FunctionKeyHeld,
    // whose index 0 is F1.
    expectMessages(merged(frame({}), frame({})), {up(plat::VK_F1)}, "held F1");
    // Elsewhere F1 is F1 (a continue, a choice on the options page).
    GameScreen = SCREEN_OPTIONS;
    expectMessages(merged(frame({}), frame({down(plat::VK_F1)})), {down(plat::VK_F1)}, "options page");
}

TEST_F(OnlineInput, APadPluggedInOrOutTellsBothMachinesPads) {
    JoystickState[0].present = 1;
    JoystickState[1].present = 0;
    // In its own frame a machine speaks only of its own pad: wParam is 1 for in and 0 for out,
    // whichever side sends it.
    const Message guestPad{plat::WM_CREATE, 1, 0};
    const Message hostGone{plat::WM_CREATE, 0, 0};
    // Each keeps the other machine's pad as it is.
    const uint64_t keepHosts = 1u << kJoystickKeptShift, keepGuests = 2u << kJoystickKeptShift;
    // In the merged message bit 0 is the host's pad and bit 1 the guest's. The host's is in
    // already and the guest's arrives, so 1 | 2 gives 3, and the keep bit covers the host's pad
    // alone.
    expectMessages(merged(frame({}), frame({guestPad})), {{plat::WM_CREATE, 3 | keepHosts, 0}}, "guest's pad in");
    // The second message must build on the first. JoystickState still says the host's pad is in,
    // as nothing was dispatched, yet the guest's message carries 2 and not 3, because the host's
    // pad went out earlier in the same frame.
    expectMessages(merged(frame({hostGone}), frame({guestPad})),
                   {{plat::WM_CREATE, 0 | keepGuests, 0}, {plat::WM_CREATE, 2 | keepHosts, 0}},
                   "host's out, then guest's in, in one frame");
}

TEST_F(OnlineInput, APadMessageChangesOnlyItsSendersPad) {
    struct Case {
        const char* what;
        NetFrameInput host, guest;
        uint8_t present[2];
        // Whether the pad's x, left and fire should be zero afterwards. Only a pad reported in is
        // cleared; one pulled out loses its present flag but keeps the x of 2, the left and the
        // fire it was seeded with.
        bool cleared[2];
    };
    const Message padIn{plat::WM_CREATE, 1, 0}, padOut{plat::WM_CREATE, 0, 0};
    const Case cases[] = {
        {"the guest's pad found again", frame({}), frame({padIn}), {1, 1}, {false, true}},
        {"the host's pad found again", frame({padIn}), frame({}), {1, 1}, {true, false}},
        {"the guest's pad pulled out", frame({}), frame({padOut}), {1, 0}, {false, false}},
        {"the host's pad pulled out", frame({padOut}), frame({}), {0, 1}, {false, false}},
    };
    for (const Case& c : cases) {
        // Both pads are in, held to the left with fire down.
        for (JoystickRecord& j : JoystickState) j = {2, 16, 1, 1, 0, 0, 0, 1, {0, 0}};
        FrameInput out;
        mergeOnlineInput(c.host, c.guest, out);
        // The merge only marks which pad to keep; the clearing shows once the message has been
        // dispatched.
        dispatchFrameInput(out);
        for (int p = 0; p < 2; ++p) {
            const JoystickRecord& j = JoystickState[p];
            EXPECT_EQ(j.present, c.present[p]) << c.what << ", pad " << p;
            EXPECT_EQ(j.x, c.cleared[p] ? 0 : 2) << c.what << ", pad " << p;
            EXPECT_EQ(j.left, c.cleared[p] ? 0 : 1) << c.what << ", pad " << p;
            EXPECT_EQ(j.fire, c.cleared[p] ? 0 : 1) << c.what << ", pad " << p;
        }
    }
}

// At one keyboard P stops the repeat of a key held before it; the other
// machine's keyboard goes on repeating.
TEST_F(OnlineInput, RepeatsOfAKeyHeldBeforeThePauseDoNotResumeIt) {
    struct Case {
        const char* what;
        int32_t screen;
        // The pause as it stands when the frame begins; messages within the frame may change it.
        uint8_t paused;
        NetFrameInput host, guest;
        std::initializer_list<Message> want;
    };
    // A repeat is dropped if the game is paused at its place in the merged order, not just at the
    // frame's start. P or a lost focus from the host pauses first, so the guest's repeat after it
    // goes. A fresh press resumes, so with Paused at 1 the host's Up lets the guest's repeat
    // through as keypad 4. After Escape play is over, and the lost focus that follows pauses
    // nothing.
    const Case cases[] = {
        {"a repeat in a pause", SCREEN_PLAY, 1, frame({}), frame({repeat(plat::VK_LEFT)}), {}},
        {"a fresh press resumes", SCREEN_PLAY, 1, frame({}), frame({down(plat::VK_LEFT)}),
         {down(plat::VK_NUMPAD4)}},
        {"repeats in play", SCREEN_PLAY, 0, frame({repeat(plat::VK_LEFT)}), frame({repeat(plat::VK_LEFT)}),
         {repeat(plat::VK_LEFT), repeat(plat::VK_NUMPAD4)}},
        {"the host's P, then the guest's repeat", SCREEN_PLAY, 0, frame({down(kPauseKey)}),
         frame({repeat(plat::VK_LEFT)}), {down(kPauseKey)}},
        {"the host's fresh press, then the guest's repeat", SCREEN_PLAY, 1, frame({down(plat::VK_UP)}),
         frame({repeat(plat::VK_LEFT)}), {down(plat::VK_UP), repeat(plat::VK_NUMPAD4)}},
        {"the host's lost focus, then the guest's repeat", SCREEN_PLAY, 0, frame({{plat::WM_KILLFOCUS, 0, 0}}),
         frame({repeat(plat::VK_LEFT)}), {{plat::WM_KILLFOCUS, 0, 0}}},
        {"the host's Escape leaves play", SCREEN_PLAY, 1, frame({down(plat::VK_ESCAPE), {plat::WM_KILLFOCUS, 0, 0}}),
         frame({repeat(plat::VK_LEFT)}), {down(plat::VK_ESCAPE), {plat::WM_KILLFOCUS, 0, 0}, repeat(plat::VK_NUMPAD4)}},
        {"a page holds no pause", SCREEN_OPTIONS, 1, frame({}), frame({repeat(plat::VK_SPACE)}),
         {repeat(plat::VK_SPACE)}},
    };
    for (const Case& c : cases) {
        GameScreen = c.screen;
        Paused = c.paused;
        expectMessages(merged(c.host, c.guest), c.want, c.what);
    }
}

TEST_F(OnlineInput, TheWindowProcedureMovesOnlyTheSendersPlayer) {
    FrameInput out;
    // Keypad 4 belongs to player two, so from the host it moves nobody and left stays 0 in both
    // columns. The guest's Right and Ctrl arrive as keypad 6 and Delete and set column 1 only.
    mergeOnlineInput(frame({down(plat::VK_NUMPAD4)}), frame({down(plat::VK_RIGHT), down(plat::VK_CONTROL)}), out);
    dispatchFrameInput(out);
    EXPECT_EQ(ActionHeld[ACTION_LEFT][0], 0);
    EXPECT_EQ(ActionHeld[ACTION_LEFT][1], 0);
    EXPECT_EQ(ActionHeld[ACTION_RIGHT][0], 0);
    EXPECT_EQ(ActionHeld[ACTION_RIGHT][1], 1);
    EXPECT_EQ(ActionHeld[ACTION_FIRE][0], 0);
    EXPECT_EQ(ActionHeld[ACTION_FIRE][1], 1);
    JoystickState[1].present = 1;
    // The low word of lParam is x and the high word y, so 0 is the top left corner: left and up at
    // once, on the guest's pad.
    mergeOnlineInput(frame({}), frame({{plat::MM_JOY1MOVE, 0, 0x00000000}}), out);
    dispatchFrameInput(out);
    EXPECT_EQ(JoystickState[1].left, 1);
    EXPECT_EQ(JoystickState[1].up, 1);
    EXPECT_EQ(JoystickState[0].left, 0);
}

class OnlineInputSession : public testing::SessionTest {};

TEST_F(OnlineInputSession, APauseHoldsWhileTheOtherHoldsAKey) {
    // The guest holds Left from frame 300, its keyboard repeating it; the
    // host presses P at 400. Both pause, and stay paused. The scripts stay in
    // frame order: the flights' keys end before frame 200.
    testing::MachinePlan host = testing::flyer(true, 480), guest = testing::flyer(false, 480);
    testing::pressKey(host.script, kPauseKey, 400, 405);
    // No release is ever scripted, so Left is still held when the pause comes.
    guest.script.push_back({300, testing::keyDown(plat::VK_LEFT)});
    // Repeats fall on every second frame from 330 to 478. Those from 400 on, 40 of them, come at
    // or after the frame of the host's P, and one getting through would end the pause.
    for (uint32_t f = 330; f < 480; f += 2) guest.script.push_back({f, repeat(plat::VK_LEFT)});
    plat::headless::VirtualLine line;
    line.toHost = line.toJoiner = plat::headless::VirtualWay{10, 0, 0, 0, false};
    plat::headless::setVirtualNetwork(line);
    testing::TwoMachines pair(host, guest);
    ASSERT_TRUE(pair.start());
    constexpr uint32_t kTurns = 40000;
    pair.run(kTurns);
    // Reaching the turn limit means the session hung; the checks below need one that has ended.
    ASSERT_LT(pair.turns(), kTurns) << "the session did not end";
    for (testing::Machine* m : {&pair.host(), &pair.guest()}) {
        SCOPED_TRACE(m->plan().hosting ? "host" : "guest");
        ASSERT_EQ(m->status().phase, OnlinePhase::Ended) << m->status().message;
        ASSERT_EQ(m->status().frame, 480u);
        // Both machines share this process's one set of globals, so a machine's game has to be
        // switched in before GameScreen and Paused are read, and parked before the other's turn.
        pair.switchTo(*m);
        EXPECT_EQ(GameScreen, SCREEN_PLAY);
        EXPECT_EQ(Paused, 1);
        pair.park();
    }
}

}  // namespace
}  // namespace vx
