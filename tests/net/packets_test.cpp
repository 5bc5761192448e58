/*
 * Holds the packet codec to its byte format from both sides. Small builders make zeroed packets on
 * the heap, and tables set some of them against bytes written by hand, which encodePacket must
 * produce and decodePacket must read back to equal fields. Further tables hold byte strings and
 * packets that break a rule, next to accepted ones just inside the same limits, and the seed files
 * must decode and encode back unchanged. The last part encodes a simulated minute of play and
 * bounds the bandwidth it takes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "net/packets.h"

namespace vx {
namespace {

using Bytes = std::vector<uint8_t>;

// Packets are large (an input packet has room for 64 x 32 messages), so they
// live on the heap, zeroed by value-initialization.
std::unique_ptr<Packet> blank(PacketKind kind) {
    // The kind is all that is set here. Where the result is only a target for decodePacket, the
    // tests pass Bye as a filler, and expectSame then checks that decoding put the real kind in
    // its place.
    auto p = std::make_unique<Packet>();
    p->kind = kind;
    return p;
}

std::unique_ptr<Packet> input(uint32_t first, uint32_t count, uint32_t acked) {
    auto p = blank(PacketKind::Input);
    p->input.first = first;
    p->input.count = count;
    p->input.acked = acked;
    return p;
}

// The frame is an index into the packet, not a frame number of the game: with first at 300, index
// 2 means frame 302. Messages are appended in call order with no bound check, so a caller must
// stay within the 64 frames and the 32 messages of each.
void add(Packet& p, uint32_t frame, uint32_t code, uint64_t wParam, int64_t lParam) {
    NetFrameInput& f = p.input.frames[frame];
    f.messages[f.count++] = {code, wParam, lParam};
}

// The copy stops one short of the field's size, and the last byte keeps the zero that blank gave
// it, so the version is always terminated. A longer string is cut without notice, so lengths over
// the limit have to be tested with raw bytes instead.
std::unique_ptr<Packet> hello(uint16_t protocol, NetRole role, const char* version, uint8_t inputDelay = 0) {
    auto p = blank(PacketKind::Hello);
    p->hello.protocol = protocol;
    p->hello.role = role;
    p->hello.inputDelay = inputDelay;
    std::strncpy(p->hello.version, version, sizeof p->hello.version - 1);
    return p;
}

// The output starts with a stray byte on purpose: an encoder that appended to the vector instead
// of replacing its contents would leave 0xEE in front and fail the byte comparisons.
Bytes encoded(const Packet& p) {
    Bytes out{0xEE};
    EXPECT_TRUE(encodePacket(p, out));
    return out;
}

// Gives only the verdict. The decoded packet dies here, before the bytes that a start packet's
// data pointer refers to.
bool decodes(const Bytes& bytes) {
    auto p = blank(PacketKind::Bye);
    return decodePacket(bytes.data(), bytes.size(), *p);
}

// Compares field by field and only in the member that the kind selects, so message slots past a
// frame's count play no part. A failed ASSERT leaves this function only; the calling test goes on.
void expectSame(const Packet& a, const Packet& b) {
    ASSERT_EQ(a.kind, b.kind);
    switch (a.kind) {
    case PacketKind::Hello:
        EXPECT_EQ(a.hello.protocol, b.hello.protocol);
        EXPECT_EQ(a.hello.role, b.hello.role);
        EXPECT_EQ(a.hello.inputDelay, b.hello.inputDelay);
        EXPECT_STREQ(a.hello.version, b.hello.version);
        break;
    case PacketKind::Start:
        ASSERT_EQ(a.start.size, b.start.size);
        // An empty start packet may carry a null pointer, as the data of an empty vector can be,
        // and memcmp must not be given one even for zero bytes.
        if (a.start.size) {
            EXPECT_EQ(std::memcmp(a.start.data, b.start.data, a.start.size), 0);
        }
        break;
    case PacketKind::Input:
        EXPECT_EQ(a.input.first, b.input.first);
        EXPECT_EQ(a.input.acked, b.input.acked);
        EXPECT_EQ(a.input.hasHash, b.input.hasHash);
        // Without the flag neither the frame nor the hash is in the bytes, so there is nothing to
        // compare.
        if (a.input.hasHash) {
            EXPECT_EQ(a.input.hashFrame, b.input.hashFrame);
            EXPECT_EQ(a.input.hash, b.input.hash);
        }
        // The counts must agree before the loops, which index both packets by the first one's
        // counts.
        ASSERT_EQ(a.input.count, b.input.count);
        for (uint32_t f = 0; f < a.input.count; ++f) {
            ASSERT_EQ(a.input.frames[f].count, b.input.frames[f].count) << "frame " << f;
            for (uint32_t m = 0; m < a.input.frames[f].count; ++m) {
                const plat::Message& x = a.input.frames[f].messages[m];
                const plat::Message& y = b.input.frames[f].messages[m];
                EXPECT_EQ(x.message, y.message) << "frame " << f << " message " << m;
                EXPECT_EQ(x.wParam, y.wParam) << "frame " << f << " message " << m;
                EXPECT_EQ(x.lParam, y.lParam) << "frame " << f << " message " << m;
            }
        }
        break;
    case PacketKind::Bye: EXPECT_EQ(a.bye.reason, b.bye.reason); break;
    case PacketKind::Desync:
        EXPECT_EQ(a.desync.frame, b.desync.frame);
        EXPECT_EQ(a.desync.reason, b.desync.reason);
        break;
    }
}

// Scan codes as the window backend puts them in a key's lParam: repeat count
// 1, scan code in bits 16..23, bits 30 and 31 set on release.
constexpr int64_t kLeftDown = 0x004B0001;
// The literal does not fit a 32-bit int and is therefore unsigned, so the cast gives the positive
// 3226140673. Sign-extended it would be negative, and the encoder refuses a negative lParam.
constexpr int64_t kLeftUp = int64_t(0xC04B0001);

// ---------------------------------------------------------------- bytes worked out by hand

struct HandCase {
    const char* name;
    // A function rather than a packet: the table holds no large packets, and each one exists only
    // while its case runs. Lambdas without captures convert to this pointer type.
    std::unique_ptr<Packet> (*make)();
    Bytes bytes;
};

// The low four bits of the first byte are the kind, and 0x10 marks a hash on input. Most numbers
// go in groups of seven bits, lowest first, with the high bit set on all but the last byte; the
// protocol takes two plain bytes and the hash eight, low byte first. An input packet has first,
// count, the zigzagged acked - first and the number of messages. Each message opens with a tag:
// its code's index in the low three bits, the frames stepped since the previous message above
// them.
const HandCase kHandCases[] = {
    {"hello", [] { return hello(2, NetRole::Guest, "1.0.0", 2); },
     {0x01, 0x02, 0x00, 0x01, 0x02, 0x05, '1', '.', '0', '.', '0'}},
    {"start",
     [] {
         // The packet stores only a pointer and a size, so the array must outlive this lambda; as
         // a plain local it would be gone before the packet is encoded.
         static const uint8_t data[] = {'a', 'b', 'c'};
         auto p = blank(PacketKind::Start);
         p->start = {data, 3};
         return p;
     },
     {0x02, 0x03, 'a', 'b', 'c'}},
    // 300 is 0b10_0101100: 0xAC 0x02. acked - first = -2 zigzags to 3.
    // 0x004B0001 in groups of seven bits from the low end: 0x01 0x00 0x2C 0x02.
    // 0xC04B0001: the same three, then 0x02 and 0x0C.
    {"input: a press and a release two frames later",
     [] {
         auto p = input(300, 3, 298);
         add(*p, 0, plat::WM_KEYDOWN, plat::VK_LEFT, kLeftDown);
         // Tag 0x11 is a step of 2 times 8 plus index 1, the key release. Bit 31 of the lParam
         // makes it one byte longer than the press.
         add(*p, 2, plat::WM_KEYUP, plat::VK_LEFT, kLeftUp);
         return p;
     },
     {0x03, 0xAC, 0x02, 0x03, 0x03, 0x02,              //
      0x00, 0x25, 0x81, 0x80, 0xAC, 0x02,              //
      0x11, 0x25, 0x81, 0x80, 0xAC, 0x82, 0x0C}},
    // acked 9 < first + count 11: the hash counts back from frame 8, so frame 5 is 3.
    {"input: no message, a hash",
     [] {
         auto p = input(10, 1, 9);
         p->input.hasHash = true;
         p->input.hashFrame = 5;
         p->input.hash = 0x0102030405060708;
         return p;
     },
     {0x13, 0x0A, 0x01, 0x01, 0x00, 0x03, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
    // 35 frames from the start: 31 in the tag (0xF8), 4 more after it; index 6.
    {"input: a long step",
     [] {
         auto p = input(0, 40, 0);
         add(*p, 35, plat::WM_KILLFOCUS, 0, 0);
         return p;
     },
     {0x03, 0x00, 0x28, 0x00, 0x01, 0xFE, 0x04, 0x00, 0x00}},
    // Index 7 with the pad there; then, a frame on, gone.
    {"input: the pad plugged in and pulled out",
     [] {
         auto p = input(0, 2, 0);
         add(*p, 0, plat::WM_CREATE, 1, 0);
         add(*p, 1, plat::WM_CREATE, 0, 0);
         return p;
     },
     {0x03, 0x00, 0x02, 0x00, 0x02, 0x07, 0x01, 0x00, 0x0F, 0x00, 0x00}},
    {"input: a character, a stick and its button in one frame",
     [] {
         // acked - first is 1, which zigzags to 2, the fourth byte. All four messages lie in the
         // packet's only frame, so every step is 0 and the tags are the bare indexes 2 to 5.
         auto p = input(5, 1, 6);
         add(*p, 0, plat::WM_CHAR, 'A', 1);
         add(*p, 0, plat::MM_JOY1MOVE, 0, 0x00800100);
         add(*p, 0, plat::MM_JOY1BUTTONDOWN, plat::JOY_BUTTON1, 0);
         add(*p, 0, plat::MM_JOY1BUTTONUP, 0, 0);
         return p;
     },
     {0x03, 0x05, 0x01, 0x02, 0x04,  //
      0x02, 0x41, 0x01,              //
      0x03, 0x00, 0x80, 0x82, 0x80, 0x04,  // 0x00800100: 0x00, 0x02, 0x00, 0x04 by sevens
      0x04, 0x01, 0x00,              //
      0x05, 0x00, 0x00}},
    {"bye",
     [] {
         auto p = blank(PacketKind::Bye);
         p->bye.reason = ByeReason::VersionMismatch;
         return p;
     },
     {0x04, 0x01}},
    {"desync",
     [] {
         auto p = blank(PacketKind::Desync);
         // 200 is 0b1_1001000, so it goes as 0xC8 0x01, and the reason follows in one byte.
         p->desync = {200, DesyncReason::RerunFailed};
         return p;
     },
     {0x05, 0xC8, 0x01, 0x01}},
};

// Decoding starts from the bytes in the table, not from the encoder's output, so a mistake made
// alike in encoder and decoder cannot cancel itself out.
TEST(NetPackets, EncodesTheBytesWorkedOutByHandAndDecodesThemBack) {
    for (const HandCase& c : kHandCases) {
        SCOPED_TRACE(c.name);
        const auto p = c.make();
        EXPECT_EQ(encoded(*p), c.bytes);
        auto back = blank(PacketKind::Bye);
        ASSERT_TRUE(decodePacket(c.bytes.data(), c.bytes.size(), *back));
        expectSame(*p, *back);
    }
}

// Each proper prefix, down to no bytes at all, must fail, and so must one zero byte too many: a
// packet has to end exactly where its contents say.
TEST(NetPackets, EveryShorterOrLongerFormOfAPacketIsRefused) {
    for (const HandCase& c : kHandCases) {
        SCOPED_TRACE(c.name);
        for (size_t n = 0; n < c.bytes.size(); ++n)
            EXPECT_FALSE(decodes(Bytes(c.bytes.begin(), c.bytes.begin() + long(n)))) << "cut to " << n;
        Bytes longer = c.bytes;
        longer.push_back(0);
        EXPECT_FALSE(decodes(longer));
    }
}

TEST(NetPackets, StartCarriesDataUpToItsLimit) {
    for (size_t size : {size_t(0), size_t(300000), kNetMaxStartSize}) {
        SCOPED_TRACE(size);
        Bytes data(size);
        // Multiplying by 7 alone would repeat every 256 bytes. The added i / 251 makes any two
        // bytes 256 apart differ, so data shifted by such a block would not pass for the right
        // data.
        for (size_t i = 0; i < size; ++i) data[i] = uint8_t(i * 7 + i / 251);
        auto p = blank(PacketKind::Start);
        p->start = {data.data(), size};
        // These bytes must stay alive and unresized until the checks below are done, because the
        // decoded start data points into them.
        const Bytes bytes = encoded(*p);
        auto back = blank(PacketKind::Bye);
        ASSERT_TRUE(decodePacket(bytes.data(), bytes.size(), *back));
        expectSame(*p, *back);
        EXPECT_EQ(back->start.data, bytes.data() + bytes.size() - size);  // read in place, not copied
    }
    Bytes over(kNetMaxStartSize + 1);
    auto p = blank(PacketKind::Start);
    p->start = {over.data(), over.size()};
    // Filled beforehand, so that finding it empty shows a refused packet clears the output and
    // does not just leave it alone.
    Bytes out{1};
    EXPECT_FALSE(encodePacket(*p, out));
    EXPECT_TRUE(out.empty());
    // The same by hand: 4 MiB + 1 is 0x400001, by sevens 0x01 0x00 0x00 0x02.
    Bytes bytes = {0x02, 0x81, 0x80, 0x80, 0x02};
    // Appends as many bytes as the size field announces, so the length is consistent and only the
    // limit is left to refuse the packet.
    bytes.resize(bytes.size() + over.size());
    EXPECT_FALSE(decodes(bytes));
}

TEST(NetPackets, TheFullestInputPacketRoundTrips) {
    auto p = input(kNetFrameLimit - kNetMaxInputFrames, kNetMaxInputFrames, kNetFrameLimit);
    // Every third frame is full, which makes 22 frames and 704 messages with steps of 3 between
    // them. The keys stay within 1 to 254, the range the decoder takes, and the lParams count down
    // from the largest 32-bit value, so each needs five bytes.
    for (uint32_t f = 0; f < kNetMaxInputFrames; f += 3)
        for (uint32_t m = 0; m < kNetMaxFrameMessages; ++m)
            add(*p, f, m % 2 ? plat::WM_KEYUP : plat::WM_KEYDOWN, 1 + (f * 32 + m) % 254, int64_t(0xFFFFFFFF) - m);
    p->input.hasHash = true;
    p->input.hashFrame = kNetFrameLimit - kNetMaxInputFrames;
    p->input.hash = ~uint64_t(0);
    const Bytes bytes = encoded(*p);
    auto back = blank(PacketKind::Bye);
    ASSERT_TRUE(decodePacket(bytes.data(), bytes.size(), *back));
    expectSame(*p, *back);
    // Acknowledgements from far behind and far ahead of the frames carried.
    for (uint32_t acked : {0u, kNetFrameLimit}) {
        // The two extremes of acked - first. With acked 0 it is -(2^31 - 1), which zigzags to 2^32
        // - 3; with acked at the limit it is 2^31, which zigzags to 2^32 and no longer fits 32
        // bits.
        auto q = input(acked ? 0 : kNetFrameLimit - 1, 1, acked);
        const Bytes b = encoded(*q);
        // The target still holds the 704 messages and the hash of the packet before, so decoding
        // must also reset what the new packet does not have.
        ASSERT_TRUE(decodePacket(b.data(), b.size(), *back));
        expectSame(*q, *back);
    }
}

// ---------------------------------------------------------------- the fuzz seeds

// The seeds of fuzz-net (tests/fuzz/make_corpus.py), each a packet the decoder
// takes and encodes back to its very bytes. Kept as they were written, they
// show the bytes of the format unchanged; fuzz-net asserts the same of every
// packet it finds.
struct Seed {
    const char* name;
    PacketKind kind;
};

// A seed added to the folder needs a row here, and a removed one must leave the table, or the test
// below fails.
const Seed kSeeds[] = {
    {"bye.bin", PacketKind::Bye},         {"desync.bin", PacketKind::Desync},
    {"hello.bin", PacketKind::Hello},     {"input_empty.bin", PacketKind::Input},
    {"input_keys.bin", PacketKind::Input}, {"input_pad_hash.bin", PacketKind::Input},
    {"start.bin", PacketKind::Start},
};

const std::filesystem::path kSeedFolder = std::filesystem::path(VRILLOX_TEST_DATA) / ".." / "fuzz" / "corpus" / "net";

TEST(NetPackets, EverySeedOfTheFuzzerDecodesAndEncodesBackToItsBytes) {
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kSeedFolder)) {
        const std::string name = entry.path().filename().string();
        const auto seed = std::find_if(std::begin(kSeeds), std::end(kSeeds), [&](const Seed& s) { return name == s.name; });
        // Stops at a file without a row. Since file names in a folder are unique, this and the
        // final count together make folder and table match one to one.
        ASSERT_NE(seed, std::end(kSeeds)) << name << ": a seed this test does not know";
        ++files;
        SCOPED_TRACE(name);
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_FALSE(bytes.empty());
        auto p = blank(PacketKind::Bye);
        ASSERT_TRUE(decodePacket(bytes.data(), bytes.size(), *p));
        EXPECT_EQ(p->kind, seed->kind);
        EXPECT_EQ(encoded(*p), bytes);
        for (size_t n = 0; n < bytes.size(); ++n)
            EXPECT_FALSE(decodes(Bytes(bytes.begin(), bytes.begin() + long(n)))) << "cut to " << n;
        Bytes longer = bytes;
        longer.push_back(0);
        EXPECT_FALSE(decodes(longer));
    }
    EXPECT_EQ(files, std::size(kSeeds));
}

// ---------------------------------------------------------------- refusals built by hand

struct Refusal {
    const char* why;
    Bytes bytes;
};

// Read by the layout above. In "acked below frame 0", first is 1 and 3 unzigzags to -2, giving -1.
// In "a hash of a frame before 0", acked is 2 and two frames are carried, so counting starts at
// frame 1 and 2 back is -1. The longer forms, such as 0x81 0x00 for 1, are refused because a
// number has just one encoding. The old seed's 0x78 reads as a size of 120 with only seven bytes
// after it.
const Refusal kRefusals[] = {
    {"nothing", {}},
    {"kind 0", {0x00}},
    {"kind 6", {0x06, 0x00}},
    {"kind 15", {0x0F}},
    {"an unknown flag on input", {0x23, 0x00, 0x00, 0x00, 0x00}},
    {"the hash flag on another kind", {0x14, 0x00}},
    {"hello: role 2", {0x01, 0x01, 0x00, 0x02, 0x00, 0x01, 'x'}},
    {"hello: an input delay of 9", {0x01, 0x01, 0x00, 0x00, 0x09, 0x01, 'x'}},
    {"hello: an empty version", {0x01, 0x01, 0x00, 0x00, 0x00, 0x00}},
    {"hello: 33 characters",
     [] {
         // All 33 announced characters are there, so the length limit is the only rule broken.
         Bytes b = {0x01, 0x01, 0x00, 0x00, 0x00, 33};
         b.resize(b.size() + 33, 'a');
         return b;
     }()},
    {"hello: a control character", {0x01, 0x01, 0x00, 0x00, 0x00, 0x02, 'a', 0x07}},
    {"hello: DEL", {0x01, 0x01, 0x00, 0x00, 0x00, 0x01, 0x7F}},
    {"start: fewer bytes than said", {0x02, 0x04, 1, 2, 3}},
    {"start: more bytes than said", {0x02, 0x02, 1, 2, 3}},
    {"start: a size in a longer form", {0x02, 0x81, 0x00, 1}},
    {"input: 65 frames", {0x03, 0x00, 0x41, 0x00, 0x00}},
    {"input: first at 2^31", {0x03, 0x80, 0x80, 0x80, 0x80, 0x08, 0x00, 0x00, 0x00}},
    {"input: frames past 2^31", {0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0x07, 0x02, 0x00, 0x00}},
    {"input: first in a longer form", {0x03, 0x80, 0x00, 0x00, 0x00, 0x00}},
    {"input: first of six bytes", {0x03, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01, 0x00, 0x00, 0x00}},
    {"input: acked below frame 0", {0x03, 0x01, 0x00, 0x03, 0x00}},
    {"input: acked past 2^31", {0x03, 0x00, 0x00, 0x82, 0x80, 0x80, 0x80, 0x10, 0x00}},
    {"input: a message in no frame", {0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x25, 0x00}},
    {"input: more messages than 32 a frame allows", {0x03, 0x00, 0x01, 0x00, 0x21}},
    {"input: a pad presence of 2", {0x03, 0x00, 0x01, 0x00, 0x01, 0x07, 0x02, 0x00}},
    {"input: a pad presence with an lParam", {0x03, 0x00, 0x01, 0x00, 0x01, 0x07, 0x01, 0x01}},
    {"input: a message past the last frame", {0x03, 0x00, 0x02, 0x00, 0x01, 0x10, 0x25, 0x00}},
    {"input: a long step past the last frame", {0x03, 0x00, 0x40, 0x00, 0x01, 0xF8, 0x21, 0x25, 0x00}},
    {"input: key 0", {0x03, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00}},
    {"input: key 255", {0x03, 0x00, 0x01, 0x00, 0x01, 0x00, 0xFF, 0x01, 0x00}},
    {"input: character 256", {0x03, 0x00, 0x01, 0x00, 0x01, 0x02, 0x80, 0x02, 0x00}},
    {"input: lParam of 33 bits", {0x03, 0x00, 0x01, 0x00, 0x01, 0x03, 0x00, 0x80, 0x80, 0x80, 0x80, 0x10}},
    {"input: wParam in a longer form", {0x03, 0x00, 0x01, 0x00, 0x01, 0x03, 0x80, 0x00, 0x00}},
    {"input: a hash with no frame held", {0x13, 0x00, 0x01, 0x00, 0x00, 0x00, 1, 2, 3, 4, 5, 6, 7, 8}},
    {"input: a hash of a frame before 0", {0x13, 0x00, 0x02, 0x04, 0x00, 0x02, 1, 2, 3, 4, 5, 6, 7, 8}},
    {"bye: reason 2", {0x04, 0x02}},
    {"desync: frame 2^31", {0x05, 0x80, 0x80, 0x80, 0x80, 0x08, 0x00}},
    {"desync: reason 2", {0x05, 0x01, 0x02}},
    {"desync: no reason", {0x05, 0x01}},
    {"desync: a byte after the reason", {0x05, 0x01, 0x00, 0x00}},
    {"start: an old seed before the size", {0x02, 0x78, 0x56, 0x34, 0x12, 0x03, 'a', 'b', 'c'}},
};

TEST(NetPackets, RefusesEveryMalformedPacket) {
    // The first row is an empty vector, whose data pointer may be null, so the decoder has to look
    // at the size before it reads the kind.
    for (const Refusal& r : kRefusals) EXPECT_FALSE(decodes(r.bytes)) << r.why;
}

// Each refusal above differs from one of these in the one rule it breaks, so
// these prove the refusals are refused for that rule.
TEST(NetPackets, AcceptsTheNeighboursOfTheRefusals) {
    // These sit on the permitted side of each limit: an input delay of 8, 32 characters, 64
    // frames, a frame range ending exactly at 2^31. The long step is 31 in the tag and 0x20 after
    // it, 63 in all, the last index of 64 frames.
    const Bytes accepted[] = {
        {0x01, 0x01, 0x00, 0x01, 0x00, 0x01, 'x'},
        {0x01, 0x01, 0x00, 0x00, 0x08, 0x01, 'x'},
        [] {
            Bytes b = {0x01, 0x01, 0x00, 0x00, 0x00, 32};
            b.resize(b.size() + 32, 'a');
            return b;
        }(),
        {0x01, 0x01, 0x00, 0x00, 0x00, 0x02, ' ', '~'},
        {0x02, 0x03, 1, 2, 3},
        {0x03, 0x00, 0x40, 0x00, 0x00},
        {0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0x07, 0x01, 0x00, 0x00},
        {0x03, 0x00, 0x00, 0x00, 0x00},
        {0x03, 0x01, 0x00, 0x01, 0x00},
        {0x03, 0x00, 0x00, 0x80, 0x80, 0x80, 0x80, 0x10, 0x00},
        {0x03, 0x00, 0x01, 0x00, 0x01, 0x06, 0x25, 0x00},
        {0x03, 0x00, 0x01, 0x00, 0x01, 0x07, 0x01, 0x00},
        {0x03, 0x00, 0x02, 0x00, 0x01, 0x08, 0x25, 0x00},
        {0x03, 0x00, 0x40, 0x00, 0x01, 0xF8, 0x20, 0x25, 0x00},
        {0x03, 0x00, 0x01, 0x00, 0x01, 0x00, 0xFE, 0x01, 0x00},
        {0x03, 0x00, 0x01, 0x00, 0x01, 0x02, 0xFF, 0x01, 0x00},
        {0x03, 0x00, 0x01, 0x00, 0x01, 0x03, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F},
        {0x13, 0x00, 0x02, 0x04, 0x00, 0x01, 1, 2, 3, 4, 5, 6, 7, 8},
        {0x05, 0xFF, 0xFF, 0xFF, 0xFF, 0x07, 0x00},
        {0x05, 0x01, 0x01},
    };
    for (const Bytes& b : accepted) {
        EXPECT_TRUE(decodes(b)) << "packet of kind " << int(b[0]) << " and " << b.size() << " bytes";
        auto p = blank(PacketKind::Bye);
        ASSERT_TRUE(decodePacket(b.data(), b.size(), *p));
        EXPECT_EQ(encoded(*p), b);
    }
}

TEST(NetPackets, ThirtyTwoMessagesFitAFrameAndAThirtyThirdGoesToTheNext) {
    // 33 messages over two frames are within the total of 64, so the count alone is no ground for
    // refusal; what matters is the frame the last one falls in.
    Bytes b = {0x03, 0x00, 0x02, 0x00, 33};
    for (int m = 0; m < 32; ++m) b.insert(b.end(), {0x00, 0x25, 0x00});
    Bytes refused = b;
    refused.insert(refused.end(), {0x00, 0x25, 0x00});
    EXPECT_FALSE(decodes(refused));
    // Tag 0x08 steps one frame on, where the refused variant's 0x00 stays in the full frame.
    b.insert(b.end(), {0x08, 0x25, 0x00});
    auto p = blank(PacketKind::Bye);
    ASSERT_TRUE(decodePacket(b.data(), b.size(), *p));
    EXPECT_EQ(p->input.frames[0].count, 32u);
    EXPECT_EQ(p->input.frames[1].count, 1u);
}

TEST(NetPackets, EncodingRefusesWhatDecodingWould) {
    struct Case {
        const char* why;
        std::unique_ptr<Packet> (*make)();
    };
    const Case cases[] = {
        {"a window message that does not travel",
         [] {
             auto p = input(0, 1, 0);
             add(*p, 0, plat::WM_DESTROY, 0, 0);
             return p;
         }},
        {"a pad presence of 2",
         [] {
             auto p = input(0, 1, 0);
             add(*p, 0, plat::WM_CREATE, 2, 0);
             return p;
         }},
        {"the second stick",
         [] {
             auto p = input(0, 1, 0);
             add(*p, 0, plat::MM_JOY2MOVE, 0, 0);
             return p;
         }},
        {"a negative lParam",
         [] {
             auto p = input(0, 1, 0);
             add(*p, 0, plat::WM_KEYDOWN, plat::VK_UP, -1);
             return p;
         }},
        {"65 frames", [] { return input(0, 65, 0); }},
        {"33 messages in a frame",
         [] {
             auto p = input(0, 1, 0);
             // There are only 32 slots, and the loop below fills just those. The encoder has to
             // check the count before it reads the messages, or it would run past the array.
             p->input.frames[0].count = 33;
             for (auto& m : p->input.frames[0].messages) m = {plat::WM_KEYDOWN, plat::VK_UP, 0};
             return p;
         }},
        {"frames past 2^31", [] { return input(kNetFrameLimit - 1, 2, 0); }},
        {"acked past 2^31", [] { return input(0, 1, kNetFrameLimit + 1); }},
        {"a hash of a frame the other's input is missing for",
         [] {
             // The newest frame both sides' input is known for is the lower of acked and first +
             // count, less one: min(12, 15) - 1 = 11, so a hash of frame 12 is one too far.
             auto p = input(10, 5, 12);
             p->input.hasHash = true;
             p->input.hashFrame = 12;
             return p;
         }},
        {"a hash of a frame not carried yet",
         [] {
             // Here the frames carried set the bound: min(20, 11) - 1 = 10, and frame 11 is
             // refused although acked is well beyond it.
             auto p = input(10, 1, 20);
             p->input.hasHash = true;
             p->input.hashFrame = 11;
             return p;
         }},
        {"an empty version", [] { return hello(1, NetRole::Host, ""); }},
        {"a tab in the version", [] { return hello(1, NetRole::Host, "1.0\t"); }},
        {"role 2", [] { return hello(1, NetRole(2), "1"); }},
        {"an input delay of 9", [] { return hello(1, NetRole::Host, "1", 9); }},
        {"bye for no reason",
         [] {
             auto p = blank(PacketKind::Bye);
             p->bye.reason = ByeReason(7);
             return p;
         }},
        {"kind 9", [] { return blank(PacketKind(9)); }},
    };
    for (const Case& c : cases) {
        Bytes out{1, 2};
        EXPECT_FALSE(encodePacket(*c.make(), out)) << c.why;
        EXPECT_TRUE(out.empty()) << c.why;
    }
    // A version of all 32 characters fills the field, NUL included, and goes.
    auto full = hello(1, NetRole::Host, "");
    // Writes no terminator; the byte after the 32 characters is still zero from blank. The 6 bytes
    // around them are the kind, two of protocol, the role, the input delay and the length.
    std::memset(full->hello.version, 'v', kNetMaxVersionLength);
    EXPECT_EQ(encoded(*full).size(), 6 + kNetMaxVersionLength);
}

TEST(NetPackets, OnlyTheEightCodesTravel) {
    const uint32_t travel[] = {plat::WM_KEYDOWN,         plat::WM_KEYUP,          plat::WM_CHAR,
                               plat::MM_JOY1MOVE,        plat::MM_JOY1BUTTONDOWN, plat::MM_JOY1BUTTONUP,
                               plat::WM_KILLFOCUS,       plat::WM_CREATE};
    for (uint32_t code = 0; code < 0x400; ++code) {
        const bool expected = std::find(std::begin(travel), std::end(travel), code) != std::end(travel);
        // wParam is 1 because WM_CREATE travels only with 0 or 1 there; the check after the loop
        // shows that 2 is turned down.
        EXPECT_EQ(isNetMessage({code, 1, 0}), expected) << std::hex << code;
    }
    EXPECT_FALSE(isNetMessage({plat::WM_CREATE, 2, 0}));
}

// ---------------------------------------------------------------- size

// Typical play at 60 frames a second: the player presses a key 4 times a
// second and lets go of it 7 frames later. A packet goes every `every` frames
// with the frames the other side has not yet confirmed: 8 at a 100 ms round
// trip with 2 of input delay, and those since the previous packet; every 30th
// frame adds a hash. Returns payload bytes a packet.
double typicalPacketSize(uint32_t every) {
    constexpr uint32_t kFrames = 3600;
    // 100 ms are 6 frames at 60 a second, and 2 of input delay make 8. With a packet every other
    // frame, one more frame is waiting, so 9.
    const uint32_t inFlight = 8 + every - 1;
    std::vector<NetFrameInput> frames(kFrames);
    for (auto& f : frames) f.count = 0;
    const uint32_t keys[] = {plat::VK_UP, plat::VK_LEFT, plat::VK_CONTROL, plat::VK_RIGHT};
    // Stopping 15 frames short of the end keeps the release at f + 7 inside the vector.
    for (uint32_t f = 0, k = 0; f + 15 < kFrames; f += 15, ++k) {
        const uint32_t vk = keys[k % 4];
        // The scan codes are made up, but lie between 0x40 and 0x7F, so a press encodes its lParam
        // in four bytes and a release in five, as the left arrow does in the hand cases.
        const int64_t scan = int64_t(0x40 + vk % 0x40) << 16;
        frames[f].messages[frames[f].count++] = {plat::WM_KEYDOWN, vk, 1 | scan};
        frames[f + 7].messages[frames[f + 7].count++] = {plat::WM_KEYUP, vk, int64_t(0xC0000001) | scan};
    }
    size_t total = 0, packets = 0;
    auto p = blank(PacketKind::Input);
    // From 10000 to 13599 a frame number always takes two bytes, so the size does not depend on
    // how far the game has run.
    for (uint32_t now = 10000; now < 10000 + kFrames; now += every, ++packets) {
        const uint32_t first = now - inFlight + 1;
        p->input.first = first;
        p->input.count = inFlight;
        p->input.acked = first;
        // True once in 30 frames for both rates: with every at 2, now is even and only a remainder
        // of 0 passes.
        p->input.hasHash = now % 30 < every;
        // acked equals first, so the hash counts back from first - 1 and its distance is 0, a
        // single byte.
        p->input.hashFrame = first - 1;
        for (uint32_t i = 0; i < inFlight; ++i) p->input.frames[i] = frames[(first + i) % kFrames];
        total += encoded(*p).size();
    }
    return double(total) / double(packets);
}

TEST(NetPackets, TypicalInputStaysWithinTenKilobitsASecond) {
    for (uint32_t every : {1u, 2u}) {
        const double size = typicalPacketSize(every);
        const double packetsPerSecond = 60.0 / every;
        // The key carries the rate, because a second value recorded under the same key would
        // replace the first.
        RecordProperty("bytes_per_packet_every_" + std::to_string(every), std::to_string(size));
        std::printf("typical input, a packet every %u frames: %.2f bytes, %.0f bit/s of payload\n", every, size,
                    size * packetsPerSecond * 8);
        // A packet of nothing but an acknowledgement costs six bytes at frame
        // 10000 (kind, two of frame, count, acked, messages): the floor.
        EXPECT_GE(size, 6.0);
        // At 60 packets a second this leaves about 16.6 bytes for each, at 30 about 33.3, so
        // sending every frame is the tighter case.
        EXPECT_LT(size * packetsPerSecond * 8, 8000.0);
    }
    // ENet adds ten bytes to a lone unreliable packet: with those, a packet
    // every other frame stays under 10 kbit/s.
    EXPECT_LT((typicalPacketSize(2) + 10) * 30 * 8, 10000.0);
}

}  // namespace
}  // namespace vx
