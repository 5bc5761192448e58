/*
 * Checks that a frame's input can be recorded and run again. The main loop must note which
 * messages each frame was given, and simulateFrame must take the game to the same state and
 * picture as a live frame without showing, pacing or sounding anything. The FrameSeam tests take a
 * snapshot, run live frames, restore the snapshot and repeat the input, then compare the results.
 * The game state is global, so a restore has to come before each repeat, and the frame hook and
 * the picture callback pass their results on through file-level vectors.
 */
#include "frames/frame_input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/frame_outputs.h"
#include "core/game_status.h"
#include "core/input_tables.h"
#include "core/screen.h"
#include "display/display.h"
#include "platform/headless.h"
#include "platform/headless_sound.h"
#include "shell/entry.h"
#include "frames/frame_loop.h"
#include "frames/game_frame.h"
#include "frames/game_state.h"
#include "frames/window_proc.h"
#include "sound/sound_effects.h"
#include "tests/frames/test_support.h"

namespace vx {
namespace {

using plat::Message;

// Order counts as well as content. The size check must come first, since the loop indexes b by a's
// length.
bool sameMessages(const std::vector<Message>& a, const std::vector<Message>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].message != b[i].message || a[i].wParam != b[i].wParam || a[i].lParam != b[i].lParam) return false;
    return true;
}

// The loop's record of each frame's input, read before the next frame starts.
std::vector<std::vector<Message>> inputs;
// The call before frame n stores the input of frame n - 1, so inputs[n] belongs to frame n and
// frame 0 has nothing to store yet. The call before frame 6 adds the sixth record and then posts
// the quit.
void noteInput(uint32_t frame) {
    if (frame > 0) inputs.push_back(LastFrameInput.messages);
    if (frame == 6) plat::postQuitMessage(0);
}

TEST(FrameInputLoop, EachFrameIsGivenTheMessagesDispatchedBeforeItInTheirOrder) {
    resetAllState();
    plat::headless::reset();
    inputs.clear();
    plat::headless::setBeforeFrameHook(noteInput);
    const Message down{plat::WM_KEYDOWN, plat::VK_LEFT, 0};
    const Message typed{plat::WM_CHAR, 'a', 0};
    const Message up{plat::WM_KEYUP, plat::VK_LEFT, 0};
    const Message stick{plat::MM_JOY1MOVE, 0, 0x7FFF0000};
    plat::headless::scriptMessage(2, down);
    plat::headless::scriptMessage(2, typed);
    plat::headless::scriptMessage(2, up);
    plat::headless::scriptMessage(4, stick);
    // A pad plugged in: the capture finds joystick 0 only.
    plat::headless::scriptMessage(5, {plat::WM_CREATE, 0, 0});
    plat::headless::setJoysticksAttached(1);
    EXPECT_EQ(runProgram(), 0);
    ASSERT_EQ(inputs.size(), 6u);  // frames 0..5
    EXPECT_TRUE(inputs[0].empty());
    EXPECT_TRUE(inputs[1].empty());
    EXPECT_TRUE(sameMessages(inputs[2], {down, typed, up}));
    EXPECT_TRUE(inputs[3].empty());
    EXPECT_TRUE(sameMessages(inputs[4], {stick}));
    // It was scripted with wParam 0, but the record holds what the capture found: bit 0 set for
    // joystick 0.
    EXPECT_TRUE(sameMessages(inputs[5], {{plat::WM_CREATE, 1, 0}}));
    resetAllState();
    plat::headless::reset();
}

class FrameSeam : public testing::FrameTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        // Opens the sound so that calls to it are logged, which the tests below count.
        InitSound();
    }
    // Returns a copy, so a picture can be kept while later frames are shown. It is empty if no
    // frame was presented.
    static std::vector<uint8_t> presented() {
        const uint8_t* shown = nullptr;
        plat::PaletteEntry palette[256];
        EXPECT_TRUE(plat::headless::presentedFrame(&shown, palette));
        return shown ? std::vector<uint8_t>(shown, shown + 640 * 480) : std::vector<uint8_t>();
    }
    // What RunFrame does in the real loop, messages first.
    static void realFrame(const FrameInput& input) {
        for (const Message& m : input.messages) plat::dispatchMessage(m);
        RunFrame();
    }
};

std::vector<uint8_t> seenPicture;
// Handed to simulateFrame, which calls it with the surface it drew. Rows are copied one at a time
// because the pitch may be wider than 640. If the lock fails, the assertion leaves only this
// callback; the caller has emptied seenPicture beforehand, so its comparison then fails too.
void keepPicture(plat::Surface* drawn) {
    uint8_t* p = nullptr;
    int32_t pitch = 0;
    ASSERT_EQ(plat::lock(drawn, &p, &pitch), plat::Result::Ok);
    seenPicture.clear();
    for (int y = 0; y < 480; ++y) seenPicture.insert(seenPicture.end(), p + y * pitch, p + y * pitch + 640);
    plat::unlock(drawn);
}

TEST_F(FrameSeam, ASimulatedFrameDoesWhatTheRealOneDidAndDrawsItsPicture) {
    buildStage(3, 1, 2);
    // The schedule falls due at 500 and the timer counts one a frame, so enemies spawn early in
    // the 60 frames and the random draws are part of what is compared.
    SpawnTimer = 490;
    // Keys change only in frames 0 and 30. In the frames between, the held keys must come from the
    // restored and simulated state, not from messages.
    FrameInput thrust{{{plat::WM_KEYDOWN, plat::VK_UP, 0}, {plat::WM_KEYDOWN, plat::VK_CONTROL, 0}}};
    FrameInput turn{{{plat::WM_KEYUP, plat::VK_UP, 0}, {plat::WM_KEYDOWN, plat::VK_NUMPAD4, 0}}};
    const FrameInput none;
    const std::vector<uint8_t> start = snapshot();
    std::vector<std::vector<uint8_t>> states, pictures;
    for (int i = 0; i < 60; ++i) {
        realFrame(i == 0 ? thrust : i == 30 ? turn : none);
        states.push_back(snapshot());
        pictures.push_back(presented());
    }
    // Noted after the live run, so that the 60 simulated frames can be shown to leave them
    // untouched.
    const uint32_t flips = plat::headless::frameCount();
    const uint32_t delay = FrameDelay, mark = FrameMark, clock = plat::timeMs();
    const size_t sounds = plat::headless::soundEvents().size();

    ASSERT_TRUE(restoreGameState(start.data(), start.size()));
    for (int i = 0; i < 60; ++i) {
        // Emptied so that a frame that draws nothing cannot pass with the picture of the frame
        // before.
        seenPicture.clear();
        ASSERT_TRUE(simulateFrame(i == 0 ? thrust : i == 30 ? turn : none, keepPicture));
        const std::vector<uint8_t> now = snapshot();
        // Compared frame by frame, so a failure names the first frame that went another way and
        // not just the end result.
        ASSERT_EQ(difference(now, states[i]), "")
            << "frame " << i;
        ASSERT_EQ(seenPicture, pictures[i]) << "frame " << i;
    }
    // Nothing shown, paced, waited for or heard; the back buffer is clear for the next frame.
    EXPECT_EQ(plat::headless::frameCount(), flips);
    EXPECT_EQ(FrameDelay, delay);
    EXPECT_EQ(FrameMark, mark);
    EXPECT_EQ(plat::timeMs(), clock);
    EXPECT_EQ(plat::headless::soundEvents().size(), sounds);
    EXPECT_EQ(testing::countNonZero(backBuffer), 0);
}

TEST_F(FrameSeam, NoRuleReadsThePacing) {
    buildStage(3, 1, 1);
    SpawnTimer = 490;
    ActionHeld[ACTION_THRUST][0] = 1;
    // One starting point for three runs of 200 frames: paced from a delay of 5, paced from 50 with
    // an uneven clock, and simulated without any pacing. All three must end in the same state.
    const std::vector<uint8_t> start = snapshot();
    FrameDelay = 5;
    for (int i = 0; i < 200; ++i) RunFrame();
    const std::vector<uint8_t> paced = snapshot();

    ASSERT_TRUE(restoreGameState(start.data(), start.size()));
    FrameDelay = 50;
    // This is 256 ms before the wrap. The advances below add up to 67 * 40 + 133 = 2813 ms even
    // without the waits, so the wrap is passed early in the run.
    plat::headless::setClock(0xFFFFFF00u);  // a clock that wraps on the way
    for (int i = 0; i < 200; ++i) {
        plat::headless::advanceClock(i % 3 == 0 ? 40 : 1);  // slow handlers, too
        RunFrame();
    }
    std::vector<uint8_t> now = snapshot();
    EXPECT_EQ(difference(now, paced), "");

    ASSERT_TRUE(restoreGameState(start.data(), start.size()));
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(simulateFrame({}));
    now = snapshot();
    EXPECT_EQ(difference(now, paced), "");
}

TEST_F(FrameSeam, AFrameRunAgainStartsNoSoundButKeepsTheSettings) {
    // The title's reset starts its looping sound at 2000 Hz, 10 dB down.
    const std::vector<uint8_t> start = snapshot();
    // Drops what the setup logged, so any event found later comes from the simulated frame.
    plat::headless::clearSoundEvents();
    ASSERT_TRUE(simulateFrame({}));
    EXPECT_EQ(GameScreen, SCREEN_TITLE);
    // The settings are game state and must change even though nothing is played, or later frames
    // would start from other values.
    EXPECT_EQ(EffectFrequency, 2000u);
    EXPECT_EQ(EffectVolume, -1000);
    EXPECT_TRUE(plat::headless::soundEvents().empty());
    EXPECT_EQ(frameOutputs.mode, OutputMode::Live);
    EXPECT_TRUE(frameOutputs.written.sounds.empty()) << "live, nothing stays written down";

    ASSERT_TRUE(restoreGameState(start.data(), start.size()));
    // The same frame run live plays one sound, which shows that the silence above is due to the
    // simulation and not to the frame.
    RunFrame();
    size_t plays = 0;
    for (const plat::headless::SoundEvent& e : plat::headless::soundEvents())
        plays += e.call == plat::headless::SoundCall::Play;
    EXPECT_EQ(plays, 1u);
}

TEST_F(FrameSeam, WindowCreationAndDestructionInARecordedInput) {
    // A leftover position that handling the creation message must clear.
    JoystickState[1].x = 9;
    plat::headless::setJoysticksAttached(0);
    // Recorded where joystick 1 was found: the flags follow the record, not the machine.
    dispatchFrameInput({{{plat::WM_CREATE, 2, 0}}});
    // In a recorded WM_CREATE, wParam is a bit mask of the joysticks found: 2 has only bit 1 set,
    // so joystick 1 is present and joystick 0 is not.
    EXPECT_EQ(JoystickState[0].present, 0);
    EXPECT_EQ(JoystickState[1].present, 1);
    EXPECT_EQ(JoystickState[1].x, 0);
    // A recorded WM_DESTROY must not quit the program, and the message after it must still be
    // handled.
    dispatchFrameInput({{{plat::WM_DESTROY, 0, 0}, {plat::WM_KEYDOWN, plat::VK_F3, 0}}});
    EXPECT_FALSE(programQuitting());
    EXPECT_EQ(FunctionKeyHeld[2], 1);

    FrameInput recorded;
    plat::headless::setJoysticksAttached(2);
    // The window procedure has to run first, because recordMessage replaces the creation's wParam
    // with what was found: 0 becomes 3, one bit for each of the two joysticks. The key message is
    // stored unchanged.
    WindowProc(plat::WM_CREATE, 0, 0);
    recordMessage(recorded, {plat::WM_CREATE, 0, 0});
    recordMessage(recorded, {plat::WM_KEYUP, plat::VK_F3, 0});
    EXPECT_TRUE(sameMessages(recorded.messages, {{plat::WM_CREATE, 3, 0}, {plat::WM_KEYUP, plat::VK_F3, 0}}));
}

TEST_F(FrameSeam, AFrameThatQuitsReportsIt) {
    ASSERT_TRUE(simulateFrame({}));  // the reset, on to the title
    EXPECT_FALSE(simulateFrame({{{plat::WM_KEYDOWN, plat::VK_F6, 0}}}));
    EXPECT_TRUE(programQuitting());
    EXPECT_EQ(frameOutputs.mode, OutputMode::Live);
    // With live outputs, a quit is carried out within the call, so no note of it may remain to be
    // carried out again.
    EXPECT_FALSE(frameOutputs.written.quits) << "the quit was carried out";
}

}  // namespace
}  // namespace vx
