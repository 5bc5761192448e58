/*
 * Tests the software mixer with short sounds whose output can be worked out by hand. A test puts
 * voices into the table, starts them, mixes a number of stereo frames at the device rate and
 * compares samples, position and flags. The mixer keeps its state in the table between calls, so
 * one mix goes on where the last one stopped. Some tests change voice fields directly to reach a
 * state quickly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/common/mixer.h"

namespace plat {
namespace {

constexpr uint32_t kDevice = 48000;

class Mixer : public ::testing::Test {
protected:
    VoiceTable voices;

    // A voice holding the given samples, written and ready.
    Voice& voice(uint16_t channels, uint16_t bits, uint32_t rate, const std::vector<uint8_t>& data) {
        // Bytes per second and bytes per frame are derived from the rest: 16-bit stereo at 48000
        // gives 192000 and 4. createVoice refuses a format whose fields do not fit.
        const WaveFormat f{1, channels, rate, rate * channels * bits / 8, uint16_t(channels * bits / 8), bits};
        const SoundBuffer b = createVoice(voices, f, uint32_t(data.size()));
        EXPECT_NE(b, kNoSoundBuffer);
        // The reference points into the table, so a test sees through it what a later mix does to
        // the voice.
        Voice& v = *findVoice(voices, b);
        EXPECT_TRUE(writeVoice(v, data.data(), uint32_t(data.size())));
        return v;
    }
    std::vector<int16_t> mix(uint32_t frames) {
        // Two samples to a frame, left then right. The fill is not silence, so output that the
        // mixer fails to write is noticed.
        std::vector<int16_t> out(2 * frames, 0x5555);
        mixVoices(voices, out.data(), frames, kDevice);
        return out;
    }
};

std::vector<uint8_t> constant8(size_t n, uint8_t value) { return std::vector<uint8_t>(n, value); }

TEST_F(Mixer, SilenceWhenNothingPlays) {
    voice(1, 8, 22050, constant8(100, 255));
    for (int16_t s : mix(300)) EXPECT_EQ(s, 0);
}

// Half the device rate: every other output frame falls between two samples.
TEST_F(Mixer, StepsAtItsRateAndInterpolates) {
    // 8-bit samples are unsigned around 128, so 192 becomes (192 - 128) * 256 = 16384. Frame 1
    // lies halfway between 0 and 16384, hence 8192. Five samples last ten frames; the final two
    // check the silence after the end.
    Voice& v = voice(1, 8, 24000, {128, 192, 128, 64, 128});
    ASSERT_TRUE(playVoice(v, false));
    const std::vector<int16_t> out = mix(12);
    const int16_t expected[] = {0, 8192, 16384, 8192, 0, -8192, -16384, -8192, 0, 0, 0, 0};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(out[2 * i], expected[i]) << i;
        EXPECT_EQ(out[2 * i + 1], expected[i]) << i;
    }
    EXPECT_FALSE(v.playing);
    EXPECT_EQ(v.position, 0u);
}

// Its own rate or a set frequency: 2000 frames last 2000 * device rate /
// frequency device frames.
TEST_F(Mixer, FrequencyDecidesHowLongItLasts) {
    struct Case {
        uint32_t rate, frequency, deviceFrames;
    };
    // A frequency of 0 means the voice's own rate. The first case is 2000 * 48000 / 22050 =
    // 4353.7, so about 4354 frames.
    const Case cases[] = {{22050, 0, 4354}, {22050, 44100, 2177}, {22050, 2000, 48000}, {48000, 0, 2000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frequency);
        // An empty Voice frees slot 0, so the next createVoice can take it again.
        voices[0] = Voice{};
        Voice& v = voice(1, 8, c.rate, constant8(2000, 200));
        ASSERT_TRUE(setVoiceFrequency(v, c.frequency));
        ASSERT_TRUE(playVoice(v, false));
        const std::vector<int16_t> out = mix(c.deviceFrames + 4);
        // The constant 200 gives (200 - 128) * 256 = 18432, never 0, so the first zero on the left
        // marks the end. The tolerance of one frame allows for the rounding of the step.
        uint32_t sounding = 0;
        while (sounding < c.deviceFrames + 4 && out[2 * sounding] != 0) ++sounding;
        EXPECT_NEAR(double(sounding), double(c.deviceFrames), 1.0);
        EXPECT_FALSE(v.playing);
    }
}

TEST_F(Mixer, VolumeInHundredthsOfADecibel) {
    struct Case {
        int32_t volume;
        double gain;
    };
    for (const Case c : {Case{0, 1.0}, Case{-600, 0.501187}, Case{-1000, 0.316228}, Case{-10000, 0.00001}}) {
        voices[0] = Voice{};
        Voice& v = voice(1, 8, 48000, constant8(64, 128 + 100));
        ASSERT_TRUE(setVoiceVolume(v, c.volume));
        ASSERT_TRUE(playVoice(v, true));
        // Index 10 is the left side of frame 5. At -600, which is -6 dB, it should be 25600 *
        // 0.501187, about 12830. At -10000 it is about 0.26, so 0 or 1 passes.
        EXPECT_NEAR(mix(16)[10], 100.0 * 256.0 * c.gain, 1.0) << c.volume;
    }
}

TEST_F(Mixer, SumIsClippedNeverWrapped) {
    // One voice gives (250 - 128) * 256 = 31232 and three give 93696, which would wrap to 28160 in
    // 16 bits. The low ones sum to -98304. Slots 0 to 2 are the loud positive voices and 3 to 5
    // the negative ones.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(playVoice(voice(1, 8, 48000, constant8(64, 250)), true));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(playVoice(voice(1, 8, 48000, constant8(64, 0)), true));
    voices[3].playing = voices[4].playing = voices[5].playing = false;
    for (int16_t s : mix(32)) EXPECT_EQ(s, 32767);
    voices[0].playing = voices[1].playing = voices[2].playing = false;
    voices[3].playing = voices[4].playing = voices[5].playing = true;
    for (int16_t s : mix(32)) EXPECT_EQ(s, -32768);
}

TEST_F(Mixer, StereoSidesAndSixteenBits) {
    // Left +0.5, right -0.25, in 16-bit little-endian frames.
    const std::vector<uint8_t> frame = {0x00, 0x40, 0x00, 0xE0};
    std::vector<uint8_t> data;
    for (int i = 0; i < 8; ++i) data.insert(data.end(), frame.begin(), frame.end());
    Voice& v = voice(2, 16, 48000, data);
    ASSERT_TRUE(playVoice(v, true));
    // Twenty frames from a loop of eight cross the seam twice, and neither side may change or swap
    // there.
    const std::vector<int16_t> out = mix(20);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(out[2 * i], 16384);
        EXPECT_EQ(out[2 * i + 1], -8192);
    }
}

TEST_F(Mixer, LoopWrapsToItsStartAndInterpolatesAcrossTheSeam) {
    Voice& v = voice(1, 8, 24000, {128, 192});
    ASSERT_TRUE(playVoice(v, true));
    const std::vector<int16_t> out = mix(8);
    // Two samples at half the device rate make a loop of four frames. Frame 3 lies between the
    // last sample, 16384, and the first, 0, so it is 8192 and not a fade towards the end.
    const int16_t expected[] = {0, 8192, 16384, 8192, 0, 8192, 16384, 8192};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[2 * i], expected[i]) << i;
    EXPECT_EQ(voiceStatus(v), uint32_t(SOUND_PLAYING | SOUND_LOOPING));
}

TEST_F(Mixer, StopKeepsThePlaceAndPositionRewinds) {
    Voice& v = voice(1, 8, 48000, constant8(1000, 200));
    ASSERT_TRUE(playVoice(v, false));
    mix(300);
    stopVoice(v);
    // The position is fixed point with whole frames in the upper 32 bits. At the device's own rate
    // 300 mixed frames move it by 300.
    EXPECT_EQ(v.position >> 32, 300u);
    EXPECT_EQ(voiceStatus(v), 0u);
    for (int16_t s : mix(10)) EXPECT_EQ(s, 0);
    EXPECT_TRUE(setVoicePosition(v, 0));
    EXPECT_EQ(v.position, 0u);
    // Positions run from 0 to 999 here, so the length itself is already out of range.
    EXPECT_FALSE(setVoicePosition(v, 1000));
}

TEST_F(Mixer, AdvancingMatchesMixing) {
    Voice& once = voice(2, 8, 22050, constant8(2 * 5000, 180));
    Voice& loop = voice(1, 16, 11025, std::vector<uint8_t>(2 * 777, 7));
    ASSERT_TRUE(setVoiceFrequency(once, 30000));
    ASSERT_TRUE(playVoice(once, false));
    ASSERT_TRUE(playVoice(loop, true));
    VoiceTable copy;
    // Copied after both voices were started, so the mixed and the merely advanced table set out
    // from the same state.
    for (int i = 0; i < kMaxVoices; ++i) copy[i] = voices[i];
    // The totals add up to 1000, 4000 and 13000 frames. The 5000 frames at 30000 last 8000 device
    // frames, so that voice ends in the third round; the loop of 777 at 11025 wraps first in the
    // second, after about 3383.
    for (uint32_t total : {1000u, 3000u, 9000u}) {
        mix(total);
        advanceVoices(copy, total, kDevice);
        EXPECT_EQ(copy[0].position, once.position) << total;
        EXPECT_EQ(copy[0].playing, once.playing) << total;
        EXPECT_EQ(copy[1].position, loop.position) << total;
    }
    EXPECT_FALSE(once.playing);
    EXPECT_TRUE(loop.playing);
}

TEST_F(Mixer, RefusesWhatADeviceCannotPlay) {
    const WaveFormat good{1, 1, 22050, 22050, 1, 8};
    // Five copies of a good format, each with one field changed. The fields derived from it stay
    // as they were, so more than one rule may refuse a copy.
    WaveFormat bad[] = {good, good, good, good, good};
    bad[0].formatTag = 3;
    bad[1].channels = 3;
    bad[2].bitsPerSample = 24;
    bad[3].blockAlign = 2;
    bad[4].samplesPerSec = 50;
    for (const WaveFormat& f : bad) EXPECT_EQ(createVoice(voices, f, 100), kNoSoundBuffer);
    EXPECT_EQ(createVoice(voices, good, 0), kNoSoundBuffer);

    Voice& v = voice(1, 8, 22050, constant8(10, 128));
    EXPECT_FALSE(setVoiceFrequency(v, 99));
    EXPECT_FALSE(setVoiceFrequency(v, 200001));
    EXPECT_TRUE(setVoiceFrequency(v, 2000));
    EXPECT_FALSE(setVoiceVolume(v, 1));
    EXPECT_FALSE(setVoiceVolume(v, -10001));
    EXPECT_EQ(v.frequency, 2000u);
    // The two refused volumes must leave the old value in place.
    EXPECT_EQ(v.volume, 0);
    // One byte more than the voice holds is refused as a whole.
    const std::vector<uint8_t> tooMuch(11, 1);
    EXPECT_FALSE(writeVoice(v, tooMuch.data(), 11));
}

TEST_F(Mixer, TableFillsAndHandlesStayValid) {
    const WaveFormat f{1, 1, 22050, 22050, 1, 8};
    // A handle is the index of its slot, and the first free slot is taken.
    for (int i = 0; i < kMaxVoices; ++i) ASSERT_EQ(createVoice(voices, f, 10), i);
    EXPECT_EQ(createVoice(voices, f, 10), kNoSoundBuffer);
    EXPECT_EQ(duplicateVoice(voices, 0), kNoSoundBuffer);
    EXPECT_EQ(findVoice(voices, -1), nullptr);
    EXPECT_EQ(findVoice(voices, kMaxVoices), nullptr);
    voices[5] = Voice{};
    EXPECT_EQ(findVoice(voices, 5), nullptr);
    // Slot 5 is the only free one, so a copy of voice 6 must land there.
    EXPECT_EQ(duplicateVoice(voices, 6), 5);
}

TEST_F(Mixer, LostVoiceIsSilentUntilRestored) {
    Voice& v = voice(1, 8, 48000, constant8(100, 200));
    v.lost = true;
    EXPECT_EQ(voiceStatus(v), uint32_t(SOUND_BUFFER_LOST));
    EXPECT_FALSE(playVoice(v, false));
    EXPECT_FALSE(writeVoice(v, v.data.data(), 1));
    restoreVoice(v);
    // Restoring fills the 8-bit data with 128, which is silence, so the caller has to write the
    // sound again.
    EXPECT_EQ(v.data[0], 128);  // the contents went with the loss
    EXPECT_TRUE(playVoice(v, false));
}

}  // namespace
}  // namespace plat
