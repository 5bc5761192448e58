/*
 * Runs the game's own sound, hiscore and quit calls under each output mode and checks which take
 * effect at once and which are only recorded in frameOutputs.written. Effects are read back from
 * the headless sound events, the disk, the message queue and primarySurface, records from the
 * shared struct. Held and Muted differ only in sound: both hold back the save and the quit, but
 * Held still plays.
 */
#include "core/frame_outputs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "display/display.h"
#include "frames/frame_loop.h"
#include "hiscore/hiscores.h"
#include "platform/headless.h"
#include "platform/headless_sound.h"
#include "sound/sound_effects.h"
#include "tests/display/test_support.h"
#include "tests/screens/test_support.h"

namespace vx {
namespace {

using plat::headless::SoundCall;

class FrameOutputsTest : public testing::DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        InitSound();
    }
    // Counts events on the effect's first buffer only, so a call that went to another of its
    // buffers would not show.
    static size_t callsOn(EffectId effect, SoundCall call) {
        size_t n = 0;
        for (const plat::headless::SoundEvent& e : plat::headless::soundEvents())
            n += e.call == call && e.buffer == test_seams::SoundEffects[effect]->buffers[0];
        return n;
    }
};

struct ModeCase {
    OutputMode mode;
    bool heard;    // the effect reaches the device
    bool written;  // the calls, the quit and the bytes are written down
};

TEST_F(FrameOutputsTest, TheModeDecidesWhatHappensNowAndWhatIsOnlyWrittenDown) {
    const ModeCase cases[] = {
        {OutputMode::Live, true, false},
        {OutputMode::Held, true, true},
        {OutputMode::Muted, false, true},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(int(c.mode));
        // A live quit releases the display, so each mode needs a fresh fixture. The first pass
        // tears down what GoogleTest set up, and GoogleTest's own TearDown matches the last SetUp.
        TearDown();
        SetUp();
        // The save is looked for by relative path, so a file left by the Live pass would fail the
        // Held pass.
        testing::ScratchDirectory scratch;
        SetEffectFrequency(2000);
        SetEffectVolume(-1000);
        // Drops whatever set-up and the two setters logged, leaving only the calls made under the
        // mode being tested.
        plat::headless::clearSoundEvents();
        frameOutputs.mode = c.mode;

        PlayEffect(LEVEL, 0);
        StopEffect(LEVEL);
        EXPECT_EQ(callsOn(LEVEL, SoundCall::Play), c.heard ? 1u : 0u);
        EXPECT_EQ(callsOn(LEVEL, SoundCall::Stop), c.heard ? 1u : 0u);
        const std::vector<EffectCall>& sounds = frameOutputs.written.sounds;
        ASSERT_EQ(sounds.size(), c.written ? 2u : 0u);
        if (c.written) {
            EXPECT_EQ(sounds[0].effect, LEVEL);
            EXPECT_TRUE(sounds[0].start);
            EXPECT_EQ(sounds[0].frequency, 2000u);
            EXPECT_EQ(sounds[0].volume, -1000);
            EXPECT_EQ(sounds[1].effect, LEVEL);
            EXPECT_FALSE(sounds[1].start);
        }

        // A held save still reports success: the game-over page goes on as after a write.
        EXPECT_TRUE(saveHiscores());
        EXPECT_EQ(std::filesystem::exists("Hiscore.vrx"), !c.written);
        EXPECT_EQ(frameOutputs.written.savesHiscores, c.written);
        if (c.written) {
            // The default first fighter: "Vrillox", 10000 = 0x2710, low byte first.
            const uint8_t* bytes = frameOutputs.written.hiscoreBytes;
            EXPECT_STREQ(reinterpret_cast<const char*>(bytes), "Vrillox");
            EXPECT_EQ(bytes[64], 0x10);
            EXPECT_EQ(bytes[65], 0x27);
        }

        QuitProgram(3);
        EXPECT_EQ(programQuitting(), !c.written);
        EXPECT_EQ(primarySurface == nullptr, !c.written) << "the display is released by a quit carried out";
        EXPECT_EQ(frameOutputs.written.quits, c.written);
        EXPECT_EQ(plat::peekMessage(), !c.written);
        if (c.written) {
            EXPECT_EQ(frameOutputs.written.exitCode, 3);
        } else {
            plat::Message quit;
            // getMessage returns false on the quit message itself, whose wParam carries the exit
            // code.
            EXPECT_FALSE(plat::getMessage(quit));
            EXPECT_EQ(quit.wParam, 3u);
        }
        // Back to Live before the next TearDown and SetUp, so that neither runs with its outputs
        // held back.
        frameOutputs.mode = OutputMode::Live;
    }
}

// Two opposite rules for repeated calls: a second quit leaves the exit code at 2, while a second
// save replaces the bytes of the first.
TEST_F(FrameOutputsTest, TheFirstQuitAndTheLastSaveAreWrittenDown) {
    testing::ScratchDirectory scratch;
    frameOutputs.mode = OutputMode::Held;
    QuitProgram(2);
    QuitProgram(0);  // live, the second call changes nothing either
    EXPECT_EQ(frameOutputs.written.exitCode, 2);
    saveHiscores();
    // A new name at place 0 changes the first bytes of the table, which tells the second save from
    // the first.
    insertHiscore(fighterTable, 0, "Later", 20000);
    saveHiscores();
    EXPECT_STREQ(reinterpret_cast<const char*>(frameOutputs.written.hiscoreBytes), "Later");
}

TEST_F(FrameOutputsTest, EveryCallOfAFrameIsWrittenDownAndClearingKeepsTheRoom) {
    testing::ScratchDirectory scratch;
    frameOutputs.mode = OutputMode::Muted;
    constexpr int kCalls = 200;
    for (int i = 0; i < kCalls; ++i) {
        // Effect and kind both follow from i, so a lost, doubled or reordered call shows up at its
        // index below.
        if (i % 2) StopEffect(EffectId(i % kEffectIdCount));
        else PlayEffect(EffectId(i % kEffectIdCount), 0);
    }
    FrameOutputs& w = frameOutputs.written;
    ASSERT_EQ(w.sounds.size(), size_t(kCalls));
    for (int i = 0; i < kCalls; ++i) {
        EXPECT_EQ(w.sounds[size_t(i)].effect, i % kEffectIdCount) << i;
        EXPECT_EQ(w.sounds[size_t(i)].start, i % 2 == 0) << i;
    }
    QuitProgram(1);
    saveHiscores();
    clearFrameOutputs(w);
    EXPECT_TRUE(w.sounds.empty());
    EXPECT_FALSE(w.quits);
    EXPECT_FALSE(w.savesHiscores);
    // vector::clear keeps its capacity; swapping in a new, empty vector would fail here.
    EXPECT_GE(w.sounds.capacity(), size_t(kCalls)) << "the next frame writes where this one did";
}

}  // namespace
}  // namespace vx
