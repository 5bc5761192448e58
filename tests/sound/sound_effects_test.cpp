/*
 * Runs the effect player against the headless sound backend, whose clock moves when a test
 * advances it and whose log records device and buffer calls. Tests typically call InitSound, read
 * a buffer handle from the shared SoundEffects table, clear the log, start or stop effects, then
 * compare logged calls, playback positions and status bits. Missing devices, hidden or replaced
 * resources and lost buffers must be arranged before the call that is to meet them. The table and
 * the backend are global state, so the fixture resets both around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/headless.h"
#include "platform/headless_sound.h"
#include "sound/sound_effects.h"

namespace vx {
namespace {

using namespace test_seams;
using plat::headless::SoundCall;
using plat::headless::SoundEvent;

// Keeps tests independent: the effect table and the headless backend are global, so both are reset
// before and after each one. The helpers are static because they read that global state and the
// fixture holds none of its own.
class SoundPlayer : public ::testing::Test {
protected:
    void SetUp() override {
        resetSoundState();
        plat::headless::reset();
    }
    void TearDown() override {
        resetSoundState();
        plat::headless::reset();
    }

    // Needs an effect that InitSound managed to create, since a null table entry would be
    // dereferenced here. For an effect with several buffers it gives just the first.
    static plat::SoundBuffer bufferOf(EffectId id) { return SoundEffects[id]->buffers[0]; }
    // Tests the playing bit alone, so a looping buffer counts too. A failed status query reads as
    // not playing.
    static bool playing(plat::SoundBuffer b) {
        uint32_t status = 0;
        return plat::soundStatus(b, &status) && (status & plat::SOUND_PLAYING);
    }
    // The calls made on one buffer since the log was last cleared.
    static std::vector<SoundEvent> callsOn(plat::SoundBuffer b) {
        // The matches are copied out, so a result stays usable after the log is cleared.
        std::vector<SoundEvent> out;
        for (const SoundEvent& e : plat::headless::soundEvents())
            if (e.buffer == b) out.push_back(e);
        return out;
    }
    static std::vector<SoundCall> kinds(const std::vector<SoundEvent>& events) {
        std::vector<SoundCall> out;
        for (const SoundEvent& e : events) out.push_back(e.call);
        return out;
    }
    // Moves the simulated clock without sleeping, which keeps the positions and end times below
    // repeatable.
    static void wait(uint32_t ms) { plat::headless::advanceClock(ms); }
};

// Creation order, which differs from the release order tested further down: here KNACK precedes
// EXPL1 and BING comes near the end. It also serves as a list of the ids to loop over.
constexpr EffectId kCreateOrder[] = {SHOOT1, BLOCKGETR, KNACK, EXPL1, FRESS, EXPL2, GOINGUP,
                                     GOINGDN, TANK, MIENE, SUCCESS, LEVEL, BING, NEWLIFE};

TEST_F(SoundPlayer, InitMakesEveryEffectWithOneBufferInItsOrder) {
    InitSound();
    ASSERT_TRUE(SoundDevice);
    int created = 0;
    for (const SoundEvent& e : plat::headless::soundEvents()) {
        // Create events are paired with ids by position, the first with SHOOT1, the second with
        // BLOCKGETR and so on. Other events are skipped so they do not shift the pairing.
        if (e.call != SoundCall::Create) continue;
        // Stops the test before a surplus Create could index past the end of kCreateOrder. Too few
        // are caught by the count after the loop.
        ASSERT_LT(created, kEffectIdCount);
        const SoundEffect* record = SoundEffects[kCreateOrder[created]];
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->bufferCount, 1);
        EXPECT_EQ(record->current, 0);
        EXPECT_EQ(record->buffers[0], e.buffer) << EffectNames[kCreateOrder[created]];
        // A Create event carries the buffer size in bytes, which must match the wave data exactly.
        EXPECT_EQ(e.value, int64_t(record->waveSize));
        ++created;
    }
    EXPECT_EQ(created, kEffectIdCount);
    EXPECT_TRUE(plat::headless::messageBoxes().empty());
}

// The recordings the build embeds: 8-bit PCM at 22050 Hz in the listed
// layout, each within a tenth of its listed length, and clean at the edges.
TEST_F(SoundPlayer, EmbeddedRecordingsHaveTheirFormatAndLength) {
    struct Listed {
        EffectId id;
        int channels;
        double seconds;
    };
    const Listed table[] = {
        {SHOOT1, 2, 0.47}, {BLOCKGETR, 2, 0.37}, {KNACK, 2, 0.37},   {EXPL1, 2, 0.81},   {FRESS, 2, 0.55},
        {BING, 2, 0.63},   {EXPL2, 2, 0.53},     {GOINGUP, 2, 2.26}, {GOINGDN, 2, 1.76}, {TANK, 1, 1.04},
        {MIENE, 1, 2.82},  {SUCCESS, 1, 2.93},   {LEVEL, 1, 3.14},   {NEWLIFE, 1, 2.18},
    };
    for (const Listed& l : table) {
        SCOPED_TRACE(EffectNames[l.id]);
        WaveResource wave{};
        ASSERT_TRUE(GetWaveResource(EffectNames[l.id], &wave));
        EXPECT_EQ(wave.format.formatTag, 1);
        EXPECT_EQ(wave.format.channels, l.channels);
        EXPECT_EQ(wave.format.samplesPerSec, 22050u);
        EXPECT_EQ(wave.format.bitsPerSample, 8);
        EXPECT_EQ(wave.format.blockAlign, l.channels);
        // At 8 bits a sample is one byte, so size divided by channels gives frames. SHOOT1 at 0.47
        // s in stereo is about 0.47 * 22050 * 2 = 20727 bytes.
        const double seconds = double(wave.size) / l.channels / 22050.0;
        EXPECT_NEAR(seconds, l.seconds, l.seconds * 0.1);
        // Peaks at or below -1 dBFS, silent first and last frames (no click),
        // and no offset beyond a fraction of a step.
        int peak = 0;
        double sum = 0;
        for (uint32_t i = 0; i < wave.size; ++i) {
            // 8-bit PCM is unsigned with silence at 128, so subtracting 128 gives a signed swing
            // from -128 to 127.
            const int v = int(wave.samples[i]) - 128;
            peak = std::max(peak, v < 0 ? -v : v);
            sum += v;
        }
        // 1 dB below the full swing of 128 is 128 * 0.891, about 114. The lower bound of 40 turns
        // away a recording that is nearly silent.
        EXPECT_LE(peak, 114);
        EXPECT_GT(peak, 40);
        EXPECT_LT(std::fabs(sum / wave.size), 0.1);
        // Checks one whole frame at each end: in stereo, bytes 0 and 1 and the last two; in mono,
        // a single byte at each end.
        for (int c = 0; c < l.channels; ++c) {
            EXPECT_EQ(wave.samples[c], 128);
            EXPECT_EQ(wave.samples[wave.size - 1 - c], 128);
        }
    }
}

// Two shots ten frames apart: the second starts SHOOT1 over from its first
// sample; a tank picked up in between sounds over both.
TEST_F(SoundPlayer, RestartCutsTheSameEffectAndOthersPlayOver) {
    InitSound();
    const plat::SoundBuffer shot = bufferOf(SHOOT1), tank = bufferOf(TANK);
    plat::headless::clearSoundEvents();

    restartEffect(SHOOT1);
    EXPECT_TRUE(playing(shot));
    wait(84);
    restartEffect(TANK);
    EXPECT_TRUE(playing(tank));
    EXPECT_TRUE(playing(shot));
    wait(83);
    // 84 + 83 = 167 ms have passed, and 167 * 22050 / 1000 = 3682. SHOOT1 is stereo, so the
    // position counts frames; in bytes it would be twice that. The tolerance of 30 frames is a
    // little over 1 ms.
    const uint32_t before = plat::headless::soundBufferPosition(shot);
    EXPECT_NEAR(before, 167 * 22050 / 1000, 30);

    restartEffect(SHOOT1);
    EXPECT_EQ(plat::headless::soundBufferPosition(shot), 0u);
    EXPECT_TRUE(playing(shot));
    EXPECT_TRUE(playing(tank));

    // The order matters: the buffer is stopped and rewound before the settings are applied and it
    // is played. The same five calls are expected even on the first start, when there is nothing
    // to cut off.
    const std::vector<SoundCall> restart = {SoundCall::Stop, SoundCall::Position, SoundCall::Frequency,
                                            SoundCall::Volume, SoundCall::Play};
    std::vector<SoundCall> twice = restart;
    twice.insert(twice.end(), restart.begin(), restart.end());
    EXPECT_EQ(kinds(callsOn(shot)), twice);
    EXPECT_EQ(kinds(callsOn(tank)), restart);
    // A Position of 0 is the rewind to the first sample, and a Play value of 0 means the start
    // does not loop.
    for (const SoundEvent& e : callsOn(shot)) {
        if (e.call == SoundCall::Position || e.call == SoundCall::Play) {
            EXPECT_EQ(e.value, 0);
        }
    }
}

TEST_F(SoundPlayer, PlayingSingleBufferIsNotStartedAgain) {
    InitSound();
    const plat::SoundBuffer shot = bufferOf(SHOOT1);
    ASSERT_TRUE(PlayEffect(SHOOT1, 0));
    wait(100);
    plat::headless::clearSoundEvents();
    // Unlike restartEffect, PlayEffect leaves a busy single buffer alone and returns false. The
    // empty log and the position above zero show that it was neither stopped nor rewound.
    EXPECT_FALSE(PlayEffect(SHOOT1, 0));
    EXPECT_TRUE(callsOn(shot).empty());
    EXPECT_GT(plat::headless::soundBufferPosition(shot), 0u);

    // Once its 0.47 s have gone by it is free again.
    wait(400);
    // 100 + 400 = 500 ms have now passed, beyond the 0.47 s of SHOOT1, so the buffer ended by
    // itself without a StopEffect.
    EXPECT_FALSE(playing(shot));
    EXPECT_TRUE(PlayEffect(SHOOT1, 0));
}

TEST_F(SoundPlayer, StopRewindsEveryBuffer) {
    InitSound();
    const plat::SoundBuffer boom = bufferOf(MIENE);
    ASSERT_TRUE(PlayEffect(MIENE, 0));
    // MIENE lasts about 2.8 s, so at 500 ms it is still in the middle and the stop has something
    // to cut and rewind.
    wait(500);
    ASSERT_GT(plat::headless::soundBufferPosition(boom), 0u);
    EXPECT_TRUE(StopEffect(MIENE));
    EXPECT_FALSE(playing(boom));
    EXPECT_EQ(plat::headless::soundBufferPosition(boom), 0u);
}

TEST_F(SoundPlayer, TwoBufferEffectRefusesLoopingAndTakesTurns) {
    InitSound();
    // InitSound gives each effect one buffer, so the test swaps in a record with two. The old one
    // is destroyed first, while the table still points to it.
    DestroySoundEffect(SoundEffects[SUCCESS]);
    plat::headless::clearSoundEvents();
    SoundEffects[SUCCESS] = CreateSoundEffect("SUCCESS", 2);
    SoundEffect* record = SoundEffects[SUCCESS];
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->bufferCount, 2);
    // The wave is written once, into the first buffer; the second is made as a duplicate and needs
    // no Write of its own.
    EXPECT_EQ(kinds(plat::headless::soundEvents()),
              (std::vector<SoundCall>{SoundCall::Create, SoundCall::Write, SoundCall::Duplicate}));
    const plat::SoundBuffer first = record->buffers[0], second = record->buffers[1];

    plat::headless::clearSoundEvents();
    // The refusal comes before any logged device call, so neither buffer is disturbed. A looping
    // effect must therefore be created with a single buffer.
    EXPECT_FALSE(PlayEffect(SUCCESS, DSBPLAY_LOOPING));
    EXPECT_TRUE(plat::headless::soundEvents().empty());
    EXPECT_FALSE(playing(first));
    EXPECT_FALSE(playing(second));

    // While the first plays, the next start goes to the second; a third start
    // cuts the first off and plays it from the beginning.
    EXPECT_TRUE(PlayEffect(SUCCESS, 0));
    EXPECT_TRUE(playing(first));
    // SUCCESS runs for nearly 3 s, so both buffers are still busy after these two waits of 200 ms
    // and the third start has no free one to take.
    wait(200);
    EXPECT_TRUE(PlayEffect(SUCCESS, 0));
    EXPECT_EQ(record->current, 1);
    EXPECT_TRUE(playing(second));
    wait(200);
    plat::headless::clearSoundEvents();
    EXPECT_TRUE(PlayEffect(SUCCESS, 0));
    // The turn wraps from 1 back to 0. Being busy does not cause a refusal here as it does with
    // one buffer: the first is restarted while the second plays on untouched.
    EXPECT_EQ(record->current, 0);
    EXPECT_EQ(kinds(callsOn(first)), (std::vector<SoundCall>{SoundCall::Stop, SoundCall::Position, SoundCall::Frequency,
                                                             SoundCall::Volume, SoundCall::Play}));
    EXPECT_EQ(plat::headless::soundBufferPosition(first), 0u);
    EXPECT_TRUE(callsOn(second).empty());
}

// The title's slow, quiet setting reaches every start until it is put back.
TEST_F(SoundPlayer, FrequencyAndVolumeApplyToEveryStart) {
    InitSound();
    // Frequency is in samples per second, where 0 stands for the recording's own rate, and volume
    // is in hundredths of a decibel, so -1000 is 10 dB down and 0 is full level.
    SetEffectFrequency(2000);
    SetEffectVolume(-1000);
    StopEffect(SUCCESS);
    plat::headless::clearSoundEvents();
    EXPECT_TRUE(PlayEffect(SUCCESS, DSBPLAY_LOOPING));
    restartEffect(BING);
    restartEffect(EXPL1);
    // Put back before LEVEL starts but after SUCCESS has begun to loop. The position check at the
    // end shows that the running loop keeps the 2000 it was started with.
    SetEffectFrequency(0);
    SetEffectVolume(0);
    restartEffect(LEVEL);

    struct Expected {
        EffectId id;
        int64_t frequency, volume, loop;
    };
    const Expected expected[] = {{SUCCESS, 2000, -1000, 1}, {BING, 2000, -1000, 0}, {EXPL1, 2000, -1000, 0}, {LEVEL, 0, 0, 0}};
    for (const Expected& x : expected) {
        SCOPED_TRACE(EffectNames[x.id]);
        const std::vector<SoundEvent> calls = callsOn(bufferOf(x.id));
        ASSERT_GE(calls.size(), 3u);
        // PlayEffect logs three calls on an idle buffer and restartEffect five, the first two
        // being Stop and Position. Taking the last three lets one check serve both, and the size
        // assertion above keeps the subtraction from wrapping.
        const SoundEvent* tail = &calls[calls.size() - 3];
        EXPECT_EQ(tail[0].call, SoundCall::Frequency);
        EXPECT_EQ(tail[0].value, x.frequency);
        EXPECT_EQ(tail[1].call, SoundCall::Volume);
        EXPECT_EQ(tail[1].value, x.volume);
        EXPECT_EQ(tail[2].call, SoundCall::Play);
        EXPECT_EQ(tail[2].value, x.loop);
        for (const SoundEvent& e : calls) EXPECT_TRUE(e.ok);
    }
    // Eleven times slower, the loop is still going after its own 2.93 s.
    wait(10000);
    uint32_t status = 0;
    ASSERT_TRUE(plat::soundStatus(bufferOf(SUCCESS), &status));
    EXPECT_EQ(status, plat::SOUND_PLAYING | plat::SOUND_LOOPING);
    // 10 s at 2000 frames per second is 20000 frames. The recording holds about 2.93 * 22050 =
    // 64600, so the loop is still in its first pass.
    EXPECT_NEAR(plat::headless::soundBufferPosition(bufferOf(SUCCESS)), 20000u, 50u);
}

TEST_F(SoundPlayer, NoDeviceMeansSilenceWithoutAMessage) {
    plat::headless::setSoundDeviceMissing(true);
    InitSound();
    EXPECT_FALSE(SoundDevice);
    for (int id = 0; id < kEffectIdCount; ++id) EXPECT_EQ(SoundEffects[id], nullptr);
    SetEffectFrequency(2000);
    EXPECT_FALSE(PlayEffect(SUCCESS, DSBPLAY_LOOPING));
    EXPECT_FALSE(StopEffect(SUCCESS));
    restartEffect(SHOOT1);
    ReleaseSound();
    // The failed Open is the whole log: the later calls never reach a device, and ReleaseSound
    // does not close one that was not opened.
    EXPECT_EQ(kinds(plat::headless::soundEvents()), std::vector<SoundCall>{SoundCall::Open});
    EXPECT_FALSE(plat::headless::soundEvents()[0].ok);
    EXPECT_TRUE(plat::headless::messageBoxes().empty());
}

TEST_F(SoundPlayer, MissingBingShowsTheBoxAndTheGameGoesOn) {
    // The RIFF length is 4 + 20 + 8 = 32. The fmt chunk is 12 bytes long and ends before the block
    // alignment, so the wave is refused although the resource can be found.
    const uint8_t twelveByteFormat[] = {'R', 'I', 'F', 'F', 32, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 12, 0, 0, 0,
                                        1,   0,   1,   0,   0x22, 0x56, 0, 0, 0x22, 0x56, 0, 0, 'd', 'a', 't', 'a', 0, 0, 0, 0};
    struct Case {
        const char* name;
        bool hide;
    };
    for (const Case c : {Case{"hidden", true}, Case{"malformed", false}}) {
        SCOPED_TRACE(c.name);
        // The framework runs SetUp once per test, not once per case. Calling it again clears the
        // previous case's hidden resource, effects and message box, so the count of one box holds
        // for both.
        SetUp();
        if (c.hide)
            plat::headless::hideResource("BING", "WAVE");
        else
            plat::headless::overrideResource("BING", "WAVE", twelveByteFormat, sizeof twelveByteFormat);
        InitSound();
        ASSERT_EQ(plat::headless::messageBoxes().size(), 1u);
        EXPECT_EQ(plat::headless::messageBoxes()[0].text, "Uaaaaa");
        EXPECT_EQ(plat::headless::messageBoxes()[0].caption, "Tschaga!");
        EXPECT_EQ(SoundEffects[BING], nullptr);
        EXPECT_FALSE(PlayEffect(BING, 0));
        for (EffectId id : kCreateOrder) {
            if (id != BING) {
                EXPECT_NE(SoundEffects[id], nullptr) << EffectNames[id];
            }
        }
        // NEWLIFE is created after BING, so its playing shows that InitSound carried on past the
        // failure.
        EXPECT_TRUE(PlayEffect(NEWLIFE, 0));
    }
}

TEST_F(SoundPlayer, OtherMissingEffectsAreSilentWithoutABox) {
    plat::headless::hideResource("SHOOT1", "WAVE");
    InitSound();
    EXPECT_EQ(SoundEffects[SHOOT1], nullptr);
    EXPECT_FALSE(PlayEffect(SHOOT1, 0));
    // With no record StopEffect returns false, whereas a record without a buffer makes it return
    // true, as the next test shows.
    EXPECT_FALSE(StopEffect(SHOOT1));
    EXPECT_TRUE(plat::headless::messageBoxes().empty());
}

// A resource the device cannot play still makes a record: BING then exists,
// so there is no box, but it never sounds.
TEST_F(SoundPlayer, UnplayableFormatLeavesARecordWithoutBuffer) {
    // A well-formed file of 24-bit mono: 3 bytes per frame, 22050 * 3 = 66150 bytes per second and
    // two frames of data. It gets through the parser, and the failure comes when the buffer is
    // created.
    const uint8_t wideSamples[] = {'R', 'I', 'F', 'F', 42, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                                   1,   0,   1,   0,   0x22, 0x56, 0, 0, 0x66, 0x02, 1, 0, 3, 0, 24, 0,
                                   'd', 'a', 't', 'a', 6, 0, 0, 0, 1, 2, 3, 4, 5, 6};
    plat::headless::overrideResource("BING", "WAVE", wideSamples, sizeof wideSamples);
    InitSound();
    ASSERT_NE(SoundEffects[BING], nullptr);
    EXPECT_EQ(SoundEffects[BING]->buffers[0], plat::kNoSoundBuffer);
    EXPECT_TRUE(plat::headless::messageBoxes().empty());
    EXPECT_FALSE(PlayEffect(BING, 0));
    EXPECT_TRUE(StopEffect(BING));
}

TEST_F(SoundPlayer, LostBufferIsRestoredAndRefilledBeforeItPlays) {
    InitSound();
    const plat::SoundBuffer tank = bufferOf(TANK);
    plat::headless::loseSoundBuffer(tank);
    plat::headless::clearSoundEvents();
    EXPECT_TRUE(PlayEffect(TANK, 0));
    // A restored buffer has lost its contents, so the wave must be written again before Play.
    // There is no Stop or Position because the buffer was idle.
    EXPECT_EQ(kinds(callsOn(tank)), (std::vector<SoundCall>{SoundCall::Restore, SoundCall::Write, SoundCall::Frequency,
                                                            SoundCall::Volume, SoundCall::Play}));
    EXPECT_EQ(callsOn(tank)[1].value, int64_t(SoundEffects[TANK]->waveSize));
    EXPECT_TRUE(playing(tank));

    // When the device will not give it back, that start is skipped.
    StopEffect(TANK);
    // The false argument makes the coming Restore fail. Nothing may follow it in the log, since a
    // buffer that is still lost can be neither filled nor played.
    plat::headless::loseSoundBuffer(tank, false);
    plat::headless::clearSoundEvents();
    EXPECT_FALSE(PlayEffect(TANK, 0));
    EXPECT_EQ(kinds(callsOn(tank)), std::vector<SoundCall>{SoundCall::Restore});
    EXPECT_FALSE(playing(tank));
}

TEST_F(SoundPlayer, ReleaseFreesInItsOrderThenClosesTheDevice) {
    InitSound();
    const EffectId order[] = {SHOOT1, BLOCKGETR, EXPL1, KNACK, FRESS, BING, EXPL2,
                              GOINGUP, GOINGDN, TANK, MIENE, SUCCESS, LEVEL, NEWLIFE};
    std::vector<plat::SoundBuffer> expected;
    // The handles are collected first because ReleaseSound empties the table that bufferOf reads.
    for (EffectId id : order) expected.push_back(bufferOf(id));
    plat::headless::clearSoundEvents();
    ReleaseSound();
    std::vector<plat::SoundBuffer> released;
    const std::vector<SoundEvent>& log = plat::headless::soundEvents();
    for (const SoundEvent& e : log)
        if (e.call == SoundCall::Release) released.push_back(e.buffer);
    EXPECT_EQ(released, expected);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().call, SoundCall::Close);
    // One Release for each of the 14 effects plus the final Close makes 15, which leaves no room
    // for a Stop or a second release.
    EXPECT_EQ(log.size(), expected.size() + 1);
    EXPECT_FALSE(SoundDevice);
    for (int id = 0; id < kEffectIdCount; ++id) EXPECT_EQ(SoundEffects[id], nullptr);
    EXPECT_FALSE(PlayEffect(SHOOT1, 0));
}

TEST_F(SoundPlayer, FillRefusesMissingArguments) {
    InitSound();
    const uint8_t byte = 128;
    EXPECT_FALSE(FillSoundBuffer(plat::kNoSoundBuffer, &byte, 1));
    EXPECT_FALSE(FillSoundBuffer(bufferOf(TANK), nullptr, 1));
    EXPECT_FALSE(FillSoundBuffer(bufferOf(TANK), &byte, 0));
    // Same buffer and byte as the refused calls, so those failed because of the missing argument.
    // It also shows that a fill may be shorter than the buffer.
    EXPECT_TRUE(FillSoundBuffer(bufferOf(TANK), &byte, 1));
}

}  // namespace
}  // namespace vx
