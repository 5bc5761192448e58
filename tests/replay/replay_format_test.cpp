#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "replay/replay_format.h"

namespace vx {
namespace {

using Bytes = std::vector<uint8_t>;

// The header up to the body: magic, version 1, a size the seal fills in.
Bytes header() { return {'V', 'R', 'X', 'R', 'E', 'P', 'L', 'Y', 1, 0, 0, 0, 0, 0}; }

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Writes the size field and appends the checksum, as a writer would.
Bytes sealed(Bytes b) {
    const size_t total = b.size() + 4;
    for (int i = 0; i < 4; ++i) b[10 + size_t(i)] = uint8_t(total >> (8 * i));
    const uint32_t crc = replayChecksum(b.data(), b.size());
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(crc >> (8 * i)));
    return b;
}

// Version "1.0.0", frames 0..2, a start of three bytes stored as one literal.
const Bytes kPreamble = {5, '1', '.', '0', '.', '0', 0, 3, 3, 4, 4, 1, 2, 3};

// Before frame 0 Left goes down (lParam 1); before frame 2 it goes up (lParam
// 0xC0000001, zigzag 0x180000002 in five bytes) and down again, now from the
// cache where it is second; after the last frame the window is closed.
const Bytes kTokens = {0x80, 0x25, 0x02,                    // down, literal
                       0x01,                                // two frames
                       0x81, 0x25, 0x82, 0x80, 0x80, 0x80, 0x18,  // up, literal
                       0xC1,                                // down, cached
                       0x00,                                // one frame
                       0x85, 0x00, 0x00,                    // WM_DESTROY, literal
                       0x7F};

Replay sample() {
    Replay r;
    r.gameVersion = "1.0.0";
    r.frameCount = 3;
    r.start = {1, 2, 3};
    r.messages = {{0, {plat::WM_KEYDOWN, plat::VK_LEFT, 1}},
                  {2, {plat::WM_KEYUP, plat::VK_LEFT, int64_t(0xC0000001)}},
                  {2, {plat::WM_KEYDOWN, plat::VK_LEFT, 1}},
                  {3, {plat::WM_DESTROY, 0, 0}}};
    return r;
}

void expectSame(const Replay& a, const Replay& b) {
    EXPECT_EQ(a.gameVersion, b.gameVersion);
    EXPECT_EQ(a.firstFrame, b.firstFrame);
    EXPECT_EQ(a.frameCount, b.frameCount);
    EXPECT_EQ(a.start, b.start);
    ASSERT_EQ(a.messages.size(), b.messages.size());
    for (size_t i = 0; i < a.messages.size(); ++i) {
        EXPECT_EQ(a.messages[i].frame, b.messages[i].frame) << i;
        EXPECT_EQ(a.messages[i].message.message, b.messages[i].message.message) << i;
        EXPECT_EQ(a.messages[i].message.wParam, b.messages[i].message.wParam) << i;
        EXPECT_EQ(a.messages[i].message.lParam, b.messages[i].message.lParam) << i;
    }
}

ReplayError decodeError(const Bytes& b) {
    Replay r;
    return decodeReplay(b.data(), b.size(), r).error;
}

TEST(ReplayFormat, ChecksumIsTheCrc32OfZipAndPng) {
    const char* check = "123456789";
    EXPECT_EQ(replayChecksum(reinterpret_cast<const uint8_t*>(check), 9), 0xCBF43926u);
    EXPECT_EQ(replayChecksum(nullptr, 0), 0u);
}

TEST(ReplayFormat, EncodesTheHandBuiltBytes) {
    const Bytes want = sealed(header() + kPreamble + kTokens);
    ASSERT_EQ(want.size(), 49u);
    EXPECT_EQ(want[10], 49);
    EXPECT_EQ(encodeReplay(sample()), want);
}

TEST(ReplayFormat, DecodesTheHandBuiltBytes) {
    const Bytes file = sealed(header() + kPreamble + kTokens);
    Replay r;
    const ReplayDecoded d = decodeReplay(file.data(), file.size(), r);
    ASSERT_EQ(d.error, ReplayError::None) << d.detail;
    expectSame(r, sample());
}

TEST(ReplayFormat, LongRunsAndAFullCacheRoundTrip) {
    // 200 empty frames make one long run: 0x40, then 200 - 65 = 135 as 0x87 0x01.
    Replay r;
    r.gameVersion = "x";
    r.firstFrame = 7;
    r.frameCount = 200 + 70;
    r.messages.push_back({200, {plat::WM_CHAR, 'a', 1}});
    const Bytes file = encodeReplay(r);
    const Bytes want = sealed(header() + Bytes{1, 'x', 7, 0x8E, 0x02, 0, 0, 0x40, 0x87, 0x01, 0x82, 'a', 0x02,
                                               0x40, 0x05, 0x7F});
    EXPECT_EQ(file, want);

    // Seventy distinct characters push the first ones out of the cache of
    // 64: given again, they are literals once more; recent ones are not.
    for (uint32_t c = 0; c < 70; ++c) r.messages.push_back({200 + c, {plat::WM_CHAR, 'b' + c, 1}});
    r.messages.push_back({269, {plat::WM_CHAR, 'b', 1}});       // evicted: literal
    r.messages.push_back({269, {plat::WM_CHAR, 'b' + 69, 1}});  // second newest now
    const Bytes big = encodeReplay(r);
    ASSERT_FALSE(big.empty());
    // The end: 'b' in full, the cached one, a frame, the end marker, the checksum.
    EXPECT_EQ(Bytes(big.end() - 10, big.end() - 4), (Bytes{0x82, 'b', 0x02, 0xC1, 0x00, 0x7F}));
    Replay back;
    ASSERT_EQ(decodeReplay(big.data(), big.size(), back).error, ReplayError::None);
    expectSame(back, r);
}

TEST(ReplayFormat, RunsOfFramesAtTheirBounds) {
    struct Case {
        uint32_t frames;
        Bytes tokens;
    };
    const Case cases[] = {{0, {}},
                          {1, {0x00}},
                          {64, {0x3F}},
                          {65, {0x40, 0x00}},
                          {192, {0x40, 0x7F}},
                          {193, {0x40, 0x80, 0x01}}};
    for (const Case& c : cases) {
        Replay r;
        r.gameVersion = "v";
        r.frameCount = c.frames;
        Bytes count;  // the frame count as a varint
        for (uint32_t v = c.frames; count.empty() || v; v >>= 7) count.push_back(uint8_t((v & 0x7F) | (v >= 0x80 ? 0x80 : 0)));
        const Bytes want = sealed(header() + Bytes{1, 'v', 0} + count + Bytes{0, 0} + c.tokens + Bytes{0x7F});
        EXPECT_EQ(encodeReplay(r), want) << c.frames;
        Replay back;
        EXPECT_EQ(decodeReplay(want.data(), want.size(), back).error, ReplayError::None) << c.frames;
        EXPECT_EQ(back.frameCount, c.frames);
    }
}

TEST(ReplayFormat, PacksRepeatsInTheStart) {
    // Five 7s are a repeat (c = 1 << 1 | 1); the three 0s are too few and stay
    // in the literal with 1 and 2 (c = 4 << 1).
    Replay r;
    r.gameVersion = "v";
    r.start = {7, 7, 7, 7, 7, 1, 2, 0, 0, 0};
    const Bytes want = sealed(header() + Bytes{1, 'v', 0, 0, 10, 8, 3, 7, 8, 1, 2, 0, 0, 0, 0x7F});
    EXPECT_EQ(encodeReplay(r), want);
    Replay back;
    ASSERT_EQ(decodeReplay(want.data(), want.size(), back).error, ReplayError::None);
    EXPECT_EQ(back.start, r.start);

    r.start.assign(100000, 0x55);  // one repeat: 99996 << 1 | 1 in three bytes
    const Bytes big = encodeReplay(r);
    EXPECT_EQ(big.size(), 14u + 2 + 2 + 3 + 1 + 4 + 1 + 4);
}

TEST(ReplayFormat, RefusesToEncodeWhatItCannotRead) {
    Replay r = sample();
    r.messages[1].message.message = plat::WM_QUIT;
    EXPECT_TRUE(encodeReplay(r).empty());
    r = sample();
    r.messages[3].frame = 1;  // before the frame of the message ahead of it
    EXPECT_TRUE(encodeReplay(r).empty());
    r = sample();
    r.messages[3].frame = 4;  // after the frames there are
    EXPECT_TRUE(encodeReplay(r).empty());
    r = sample();
    r.gameVersion = "";
    EXPECT_TRUE(encodeReplay(r).empty());
    r.gameVersion = std::string(33, 'v');
    EXPECT_TRUE(encodeReplay(r).empty());
    r.gameVersion = "1.0\n";
    EXPECT_TRUE(encodeReplay(r).empty());
    r = sample();
    r.firstFrame = UINT32_MAX - 2;  // frames up to UINT32_MAX + 1
    EXPECT_TRUE(encodeReplay(r).empty());
}

TEST(ReplayFormat, EveryShorterFileIsCutShort) {
    const Bytes file = sealed(header() + kPreamble + kTokens);
    for (size_t n = 0; n < file.size(); ++n) {
        const Bytes part(file.begin(), file.begin() + long(n));
        EXPECT_EQ(decodeError(part), ReplayError::Truncated) << n << " bytes";
    }
}

TEST(ReplayFormat, RejectsOtherFilesVersionsAndDamage) {
    const Bytes good = sealed(header() + kPreamble + kTokens);
    Bytes png = good;
    png[0] = 0x89;
    EXPECT_EQ(decodeError(png), ReplayError::NotAReplay);
    EXPECT_EQ(decodeError(Bytes{'V', 'R', 'X', 'Z'}), ReplayError::NotAReplay);

    Bytes future = good;
    future[8] = 2;
    Replay r;
    const ReplayDecoded d = decodeReplay(future.data(), future.size(), r);
    EXPECT_EQ(d.error, ReplayError::WrongVersion);
    EXPECT_EQ(replayErrorText(d), "a replay of another format (format version 2); this game reads version 1");
    future.resize(12);  // the version is known before the rest is there
    EXPECT_EQ(decodeError(future), ReplayError::WrongVersion);

    Bytes longer = good;
    longer.push_back(0);
    EXPECT_EQ(decodeError(longer), ReplayError::Damaged);
    for (size_t at : {size_t(15), size_t(30), good.size() - 1}) {
        Bytes flipped = good;
        flipped[at] ^= 0x10;
        EXPECT_EQ(decodeError(flipped), ReplayError::Damaged) << at;
    }
    Bytes tiny = good;
    tiny[10] = 17;  // less than a header and a checksum
    EXPECT_EQ(decodeError(tiny), ReplayError::Damaged);
}

// The seeds of fuzz-replay (tests/fuzz/make_corpus.py), with what this game
// makes of each: a replay that encodes back to its very bytes, or the words a
// player is shown. Kept as they were written, they show the format unchanged;
// fuzz-replay asserts the round trip of every file it finds.
struct Seed {
    const char* name;
    const char* text;  // replayErrorText
};

const Seed kSeeds[] = {
    {"cache.vrxreplay", "a good replay"},
    {"cut.vrxreplay", "the replay is cut short (31 bytes of the 38 the file should have)"},
    {"joysticks.vrxreplay", "a good replay"},
    {"keys.vrxreplay", "a good replay"},
    {"names.vrxreplay", "a good replay"},
};

TEST(ReplayFormat, EverySeedOfTheFuzzerDecodesAsItDidAndEncodesBackToItsBytes) {
    const auto folder = std::filesystem::path(VRILLOX_TEST_DATA) / ".." / "fuzz" / "corpus" / "replay";
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const auto seed = std::find_if(std::begin(kSeeds), std::end(kSeeds), [&](const Seed& s) { return name == s.name; });
        ASSERT_NE(seed, std::end(kSeeds)) << name << ": a seed this test does not know";
        ++files;
        SCOPED_TRACE(name);
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        Replay r;
        const ReplayDecoded d = decodeReplay(bytes.data(), bytes.size(), r);
        EXPECT_EQ(replayErrorText(d), seed->text);
        if (d.error != ReplayError::None) continue;
        EXPECT_EQ(encodeReplay(r), bytes);
        EXPECT_FALSE(r.messages.empty() && r.start.empty());
        // Sealed again, any longer form of the body is refused.
        Bytes longer(bytes.begin(), bytes.end() - 4);
        longer.push_back(0);
        EXPECT_EQ(decodeError(sealed(longer)), ReplayError::Invalid);
    }
    EXPECT_EQ(files, std::size(kSeeds));
}

struct Hostile {
    const char* what;
    Bytes body;  // after the header, sealed
};

TEST(ReplayFormat, RejectsIntactFilesThatNoGameWrites) {
    const Bytes version = {5, '1', '.', '0', '.', '0'};
    const Bytes frames03 = {0, 3};
    const Bytes noStart = {0, 0};
    const Bytes start3 = {3, 4, 4, 1, 2, 3};
    const Hostile cases[] = {
        {"empty version", Bytes{0, 0, 0, 0, 0, 0x7F}},
        {"version too long", Bytes{33} + Bytes(33, 'v') + Bytes{0, 0, 0, 0, 0x7F}},
        {"version not printable", Bytes{2, '1', 0x07, 0, 0, 0, 0, 0x7F}},
        {"frames past 32 bits", version + Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 1} + noStart + Bytes{0x00, 0x7F}},
        {"overlong number", version + Bytes{0x80, 0x00, 0} + noStart + Bytes{0x7F}},
        {"number beyond 64 bits", version + Bytes{0, 0} + noStart +
                                      Bytes{0x80, 0x25, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x7F}},
        {"start too large", version + frames03 + Bytes{0x81, 0x80, 0x80, 0x08, 0} + Bytes{0x02, 0x7F}},
        {"packed size past the end", version + frames03 + Bytes{3, 40, 4, 1, 2, 3, 0x02, 0x7F}},
        {"start unpacks short", version + frames03 + Bytes{4, 4, 4, 1, 2, 3, 0x02, 0x7F}},
        {"start unpacks long", version + frames03 + Bytes{2, 4, 4, 1, 2, 3, 0x02, 0x7F}},
        {"two literals", version + frames03 + Bytes{3, 5, 2, 1, 2, 0, 3, 0x02, 0x7F}},
        {"literal holding a repeat", version + frames03 + Bytes{4, 5, 6, 9, 9, 9, 9, 0x02, 0x7F}},
        {"repeat after repeat", version + frames03 + Bytes{8, 4, 1, 9, 1, 9, 0x02, 0x7F}},
        {"literal continuing a repeat", version + frames03 + Bytes{5, 4, 1, 9, 0, 9, 0x02, 0x7F}},
        {"repeat continuing a literal", version + frames03 + Bytes{5, 4, 0, 9, 1, 9, 0x02, 0x7F}},
        {"unknown token 0x41", version + frames03 + start3 + Bytes{0x41, 0x02, 0x7F}},
        {"unknown code 0x8C", version + frames03 + start3 + Bytes{0x8C, 0, 0, 0x02, 0x7F}},
        {"cache entry never given", version + frames03 + start3 + Bytes{0x80, 0x25, 0x02, 0xC1, 0x02, 0x7F}},
        {"literal of a cached message", version + frames03 + start3 + Bytes{0x80, 0x25, 0x02, 0x80, 0x25, 0x02, 0x02, 0x7F}},
        {"two runs in a row", version + frames03 + start3 + Bytes{0x01, 0x00, 0x7F}},
        {"more frames than stated", version + frames03 + start3 + Bytes{0x03, 0x7F}},
        {"long run past the frames", version + frames03 + start3 + Bytes{0x40, 0x00, 0x7F}},
        {"fewer frames than stated", version + frames03 + start3 + Bytes{0x01, 0x7F}},
        {"bytes after the end marker", version + frames03 + start3 + Bytes{0x02, 0x7F, 0x00}},
        {"no end marker", version + frames03 + start3 + Bytes{0x02}},
    };
    for (const Hostile& c : cases) {
        const Bytes file = sealed(header() + c.body);
        Replay r;
        r.frameCount = 99;
        const ReplayDecoded d = decodeReplay(file.data(), file.size(), r);
        EXPECT_EQ(d.error, ReplayError::Invalid) << c.what;
        EXPECT_FALSE(d.detail.empty()) << c.what;
        EXPECT_EQ(r.frameCount, 0u) << c.what << ": a refused file leaves nothing half read";
    }
    // The same frames and start in their one right form are accepted.
    EXPECT_EQ(decodeError(sealed(header() + version + frames03 + start3 + Bytes{0x02, 0x7F})), ReplayError::None);
}

// The numbers are read by the shared reader (core/byte_codec.h); what it
// refuses reaches the player in this file's words.
TEST(ReplayFormat, ARefusedNumberIsToldInTheFilesOwnWords) {
    const Bytes version = {5, '1', '.', '0', '.', '0'};
    const struct {
        Bytes body;
        const char* text;
    } cases[] = {
        {version + Bytes{0x80, 0x00, 0, 0, 0, 0x7F}, "a number not in its shortest form"},
        {version + Bytes{0, 0, 0, 0, 0x80, 0x25, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x7F},
         "a number beyond 64 bits"},
        {version + Bytes{0, 0, 0, 0, 0x80, 0x25, 0x80}, "the data ends early"},
        {version + Bytes{0, 0, 0, 0}, "the data ends early"},
        {Bytes{33} + Bytes(33, 'v') + Bytes{0, 0, 0, 0, 0x7F}, "the version's length out of range"},
        {version + Bytes{0, 0, 0, 9, 0x7F}, "the packed start's size out of range"},
    };
    for (const auto& c : cases) {
        const Bytes file = sealed(header() + c.body);
        Replay r;
        const ReplayDecoded d = decodeReplay(file.data(), file.size(), r);
        EXPECT_EQ(replayErrorText(d), std::string("the replay holds something no game records (") + c.text + ")");
    }
}

}  // namespace
}  // namespace vx
