/*
 * Builds small RIFF files in memory and checks what ParseWaveResource accepts and where its result
 * points. The helpers nest: the integer writers fill a format record, chunks wrap such data, and
 * riff joins them into a file. A table of layouts then covers chunk order, padding and lengths, a
 * second test covers the format fields, and a last one damages a good file at random to check the
 * bounds. The parsed samples point into the input bytes, so each file must outlive its result.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sound/wave_parser.h"

namespace {

using Bytes = std::vector<uint8_t>;

// RIFF numbers are little-endian, so the low byte goes first whatever the host: 22050 is 0x5622
// and is stored as 22 56.
void put16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

struct Chunk {
    std::string tag;
    Bytes data;
};

Bytes fmtData(uint16_t channels, uint32_t rate, uint16_t bits, size_t length = 16) {
    Bytes d;
    const uint16_t align = uint16_t(channels * bits / 8);
    put16(d, 1);
    put16(d, channels);
    put32(d, rate);
    put32(d, rate * align);
    put16(d, align);
    put16(d, bits);
    // The full record is 16 bytes. A length of 14 cuts off the sample width, and 12 cuts off the
    // block alignment as well; a longer one would be filled with 0xEE.
    d.resize(length, 0xEE);
    return d;
}

// A RIFF file of the given chunks, odd ones padded; riffLength < 0 writes the true length.
Bytes riff(const std::vector<Chunk>& chunks, long riffLength = -1) {
    Bytes body;
    for (const Chunk& c : chunks) {
        body.insert(body.end(), c.tag.begin(), c.tag.end());
        put32(body, uint32_t(c.data.size()));
        body.insert(body.end(), c.data.begin(), c.data.end());
        // The pad byte keeps the next chunk at an even offset. It is left out of the chunk's own
        // size but counted in the RIFF length.
        if (c.data.size() & 1) body.push_back(0);
    }
    Bytes file{'R', 'I', 'F', 'F'};
    // The RIFF length starts at the WAVE tag, so it adds 4 for the tag and leaves out the 8 bytes
    // before it.
    put32(file, riffLength < 0 ? uint32_t(4 + body.size()) : uint32_t(riffLength));
    file.insert(file.end(), {'W', 'A', 'V', 'E'});
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

const Bytes kSamples{128, 140, 150, 140, 128, 116, 106};  // odd on purpose

struct ParseCase {
    const char* name;
    Bytes file;
    bool accepted;
    size_t samplesAt;  // offset of the sample bytes in the file when accepted
};

std::vector<ParseCase> parseCases() {
    const Chunk fmt{"fmt ", fmtData(2, 22050, 8)};
    const Chunk data{"data", kSamples};
    const Chunk list{"LIST", Bytes(22, 'x')};
    const Chunk odd{"junk", Bytes(3, 'j')};
    const Bytes plain = riff({fmt, data});
    Bytes trailing = plain;
    // Added after the RIFF length was written, so this empty data chunk lies outside it and must
    // not replace the first.
    trailing.insert(trailing.end(), {'d', 'a', 't', 'a', 0, 0, 0, 0});
    Bytes notWave = plain;
    std::memcpy(&notWave[8], "WAVX", 4);
    // Takes off the pad byte and the last three samples, while the data chunk still claims 7
    // bytes.
    const Bytes cut(plain.begin(), plain.end() - 4);
    Bytes notRiff = plain;
    std::memcpy(&notRiff[0], "RIFX", 4);
    // Offsets add up the 12-byte file header, the chunks passed over and the 8-byte data header,
    // so the plain file gives 12 + 8 + 16 + 8 = 44. LIST takes 8 + 22 = 30, and junk takes 8 + 3 +
    // 1 = 12 with its pad.
    return {
        {"fmt then data", plain, true, 12 + 8 + 16 + 8},
        {"fmt of 12 bytes", riff({{"fmt ", fmtData(2, 22050, 8, 12)}, data}), false, 0},
        {"fmt of 14 bytes", riff({{"fmt ", fmtData(2, 22050, 8, 14)}, data}), true, 12 + 8 + 14 + 8},
        {"LIST before fmt", riff({list, fmt, data}), true, 12 + 30 + 24 + 8},
        {"data before fmt", riff({data, fmt}), true, 12 + 8},
        {"odd chunk then fmt at the even offset", riff({odd, fmt, data}), true, 12 + 12 + 24 + 8},
        {"first fmt decides", riff({{"fmt ", fmtData(2, 22050, 8, 12)}, fmt, data}), false, 0},
        {"data outside a short RIFF length", riff({fmt, data}, 4 + 24), false, 0},
        {"bytes past the RIFF length ignored", trailing, true, 12 + 8 + 16 + 8},
        {"no data", riff({fmt, list}), false, 0},
        {"no fmt", riff({list, data}), false, 0},
        {"RIFF length beyond the file", riff({fmt, data}, 4000), true, 12 + 8 + 16 + 8},
        {"data longer than the file", cut, false, 0},
        {"not WAVE", notWave, false, 0},
        {"not RIFF", notRiff, false, 0},
        {"only a header", Bytes(plain.begin(), plain.begin() + 12), false, 0},
    };
}

TEST(SoundParser, ChunkWalkCases) {
    for (const ParseCase& c : parseCases()) {
        SCOPED_TRACE(c.name);
        vx::WaveResource wave{};
        ASSERT_EQ(vx::ParseWaveResource(c.file.data(), c.file.size(), &wave), c.accepted);
        if (!c.accepted) continue;
        // Compares addresses, not just contents: the result must refer to the file's own bytes.
        EXPECT_EQ(wave.samples, c.file.data() + c.samplesAt);
        // The size is 7, without the pad byte, even though that is no whole number of 2-byte
        // frames.
        EXPECT_EQ(wave.size, kSamples.size());
        EXPECT_EQ(0, std::memcmp(wave.samples, kSamples.data(), kSamples.size()));
        EXPECT_EQ(wave.format.formatTag, 1);
        EXPECT_EQ(wave.format.channels, 2);
        EXPECT_EQ(wave.format.samplesPerSec, 22050u);
        EXPECT_EQ(wave.format.avgBytesPerSec, 44100u);
        EXPECT_EQ(wave.format.blockAlign, 2);
    }
}

TEST(SoundParser, FormatRecordFields) {
    const Bytes file = riff({{"fmt ", fmtData(1, 11025, 16)}, {"data", kSamples}});
    vx::WaveResource wave{};
    ASSERT_TRUE(vx::ParseWaveResource(file.data(), file.size(), &wave));
    EXPECT_EQ(wave.format.channels, 1);
    EXPECT_EQ(wave.format.samplesPerSec, 11025u);
    EXPECT_EQ(wave.format.avgBytesPerSec, 22050u);
    EXPECT_EQ(wave.format.blockAlign, 2);
    EXPECT_EQ(wave.format.bitsPerSample, 16);

    // A 14-byte record has no sample width; nothing after it is taken for one.
    const Bytes old = riff({{"fmt ", fmtData(1, 11025, 16, 14)}, {"data", kSamples}});
    ASSERT_TRUE(vx::ParseWaveResource(old.data(), old.size(), &wave));
    // The same wave object still held 16 from the parse before, so 0 shows that the field is
    // cleared. Reading on would have taken the first two letters of the data tag as the width.
    EXPECT_EQ(wave.format.bitsPerSample, 0);
}

// Whatever the bytes, an accepted file points only inside itself.
TEST(SoundParser, DamagedFilesNeverPointOutside) {
    const Bytes good = riff({{"LIST", Bytes(5, 'x')}, {"fmt ", fmtData(2, 22050, 8)}, {"data", kSamples}});
    // A fixed seed gives the same damage on each run, so a failing round can be repeated.
    uint32_t seed = 7;
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        Bytes file = good;
        for (int k = 0; k < 3; ++k) {
            seed = seed * 1103515245u + 12345u;
            // The shift drops the low bits of the generator, which repeat after short cycles,
            // before picking one of the 66 bytes.
            const size_t at = (seed >> 8) % file.size();
            seed = seed * 1103515245u + 12345u;
            file[at] = uint8_t(seed >> 16);
        }
        // Cuts 0 to 8 bytes off the end, so chunk lengths may also run past the file.
        file.resize(file.size() - (seed >> 4) % 9);
        vx::WaveResource wave{};
        if (!vx::ParseWaveResource(file.data(), file.size(), &wave)) continue;
        ++accepted;
        ASSERT_GE(wave.samples, file.data());
        // Equality is allowed because the samples may end exactly where the file does.
        ASSERT_LE(wave.samples + wave.size, file.data() + file.size());
    }
    // Without this the test would pass even if the parser turned down each damaged file and no
    // bounds were checked.
    EXPECT_GT(accepted, 0);
}

}  // namespace
