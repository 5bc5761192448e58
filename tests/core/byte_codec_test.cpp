#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "core/byte_codec.h"

namespace vx {
namespace {

using Bytes = std::vector<uint8_t>;

// ---------------------------------------------------------------- bytes worked out by hand

struct VarintCase {
    uint64_t value;
    Bytes bytes;
};

// Seven bits a byte from the low end, the high bit on every byte but the last.
const VarintCase kVarints[] = {
    {0, {0x00}},
    {1, {0x01}},
    {127, {0x7F}},
    {128, {0x80, 0x01}},                        // 1 << 7
    {300, {0xAC, 0x02}},                        // 0b10'0101100
    {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},  // four sevens, then the last four bits
    {uint64_t(1) << 63, {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}},  // nine empty sevens
    {UINT64_MAX, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
};

struct ZigzagCase {
    int64_t value;
    uint64_t zigzag;
    Bytes bytes;
};

// 0, -1, 1, -2 ... -> 0, 1, 2, 3 ...: a value v >= 0 goes to 2v, a v < 0 to -2v - 1.
const ZigzagCase kZigzags[] = {
    {0, 0, {0x00}},
    {-1, 1, {0x01}},
    {1, 2, {0x02}},
    {-2, 3, {0x03}},
    {-64, 127, {0x7F}},
    {64, 128, {0x80, 0x01}},
    {INT32_MAX, 0xFFFFFFFE, {0xFE, 0xFF, 0xFF, 0xFF, 0x0F}},
    {INT32_MIN, 0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
    {INT64_MAX, UINT64_MAX - 1, {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
    {INT64_MIN, UINT64_MAX, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
};

TEST(ByteCodec, WritesVarintsAsWorkedOutByHand) {
    for (const VarintCase& c : kVarints) {
        Bytes out;
        ByteWriter(out).varint(c.value);
        EXPECT_EQ(out, c.bytes) << c.value;
    }
}

TEST(ByteCodec, ReadsVarintsAsWorkedOutByHand) {
    for (const VarintCase& c : kVarints) {
        ByteReader r(c.bytes.data(), c.bytes.size());
        uint64_t v = 12345;
        ASSERT_TRUE(r.varint(v)) << c.value;
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(r.left(), 0u);
        EXPECT_EQ(r.error(), ByteReadError::None);
    }
}

TEST(ByteCodec, ZigzagsAsWorkedOutByHand) {
    for (const ZigzagCase& c : kZigzags) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(zigzagEncode(c.value), c.zigzag);
        EXPECT_EQ(zigzagDecode(c.zigzag), c.value);
        Bytes out;
        ByteWriter(out).zigzag(c.value);
        EXPECT_EQ(out, c.bytes);
        ByteReader r(c.bytes.data(), c.bytes.size());
        int64_t v = 7;
        ASSERT_TRUE(r.zigzag(v));
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(r.left(), 0u);
    }
}

// The packets and the replay file each had a zigzag of their own, written
// differently; they are one function: -(v + 1) is ~v, and ~v << 1 | 1 is
// (v << 1) ^ ~0. Both are kept here as they were, to show their bytes are the
// shared one's for every value either format writes.
uint64_t packetsZigzag(int64_t v) { return v < 0 ? (uint64_t(-(v + 1)) << 1) | 1 : uint64_t(v) << 1; }
int64_t packetsUnzigzag(uint64_t v) { return (v & 1) ? -int64_t(v >> 1) - 1 : int64_t(v >> 1); }
uint64_t replayZigzag(int64_t v) { return (uint64_t(v) << 1) ^ uint64_t(v >> 63); }
int64_t replayUnzigzag(uint64_t z) { return int64_t(z >> 1) ^ -int64_t(z & 1); }

TEST(ByteCodec, ZigzagIsTheOneBothFormatsHad) {
    std::vector<int64_t> values = {0, 1, -1, 2, -2, 63, -64, 64, -65, INT32_MAX, INT32_MIN, int64_t(INT32_MAX) + 1,
                                   int64_t(INT32_MIN) - 1, INT64_MAX, INT64_MIN, INT64_MAX - 1, INT64_MIN + 1};
    for (int bit = 0; bit < 64; ++bit) {
        const uint64_t p = uint64_t(1) << bit;  // and its neighbours, either sign, in two's complement
        for (const uint64_t u : {p, p - 1, p + 1, 0 - p, 0 - p - 1, 0 - p + 1}) values.push_back(int64_t(u));
    }
    uint64_t x = 0x9E3779B97F4A7C15;  // xorshift, for values of every width
    for (int i = 0; i < 100000; ++i) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        const uint64_t u = x >> (i % 64);
        values.push_back(int64_t(i % 2 ? 0 - u : u));
    }
    for (const int64_t v : values) {
        ASSERT_EQ(zigzagEncode(v), packetsZigzag(v)) << v;
        ASSERT_EQ(zigzagEncode(v), replayZigzag(v)) << v;
        const uint64_t z = uint64_t(v);  // every bit pattern as an encoded value too
        ASSERT_EQ(zigzagDecode(z), packetsUnzigzag(z)) << z;
        ASSERT_EQ(zigzagDecode(z), replayUnzigzag(z)) << z;
        ASSERT_EQ(zigzagDecode(zigzagEncode(v)), v) << v;
    }
}

TEST(ByteCodec, FixedWidthNumbersAreLittleEndian) {
    Bytes out;
    ByteWriter w(out);
    w.byte(0xA5);
    w.u16(0x1234);
    w.u32(0xDEADBEEF);
    w.u64(0x0123456789ABCDEF);
    const uint8_t run[] = {'a', 'b', 'c'};
    w.bytes(run, 3);
    w.bytes(nullptr, 0);
    const Bytes expected = {0xA5, 0x34, 0x12, 0xEF, 0xBE, 0xAD, 0xDE, 0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45,
                            0x23, 0x01, 'a',  'b',  'c'};
    ASSERT_EQ(out, expected);

    ByteReader r(out.data(), out.size());
    uint8_t b = 0;
    uint16_t s = 0;
    uint32_t l = 0;
    uint64_t q = 0;
    const uint8_t* text = nullptr;
    ASSERT_TRUE(r.byte(b) && r.u16(s) && r.u32(l) && r.u64(q) && r.bytes(3, text));
    EXPECT_EQ(b, 0xA5);
    EXPECT_EQ(s, 0x1234);
    EXPECT_EQ(l, 0xDEADBEEFu);
    EXPECT_EQ(q, 0x0123456789ABCDEFu);
    EXPECT_EQ(text, out.data() + 15);  // in place, not copied
    EXPECT_EQ(r.left(), 0u);
}

TEST(ByteCodec, PatchesAFieldWrittenBefore) {
    Bytes out;
    ByteWriter w(out);
    w.byte(1);
    w.u32(0);
    w.byte(2);
    w.patchU32(1, 0x0A0B0C0D);
    EXPECT_EQ(out, (Bytes{1, 0x0D, 0x0C, 0x0B, 0x0A, 2}));
    EXPECT_THROW(w.patchU32(3, 0), std::out_of_range);  // past what was written
}

// ---------------------------------------------------------------- what the reader refuses

struct Refusal {
    const char* what;
    Bytes bytes;
    ByteReadError error;
};

const Refusal kRefusals[] = {
    {"nothing", {}, ByteReadError::Truncated},
    {"a continuation and no more", {0x80}, ByteReadError::Truncated},
    {"2^63 without its last byte", {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}, ByteReadError::Truncated},
    {"0 in two bytes", {0x80, 0x00}, ByteReadError::Overlong},
    {"127 in two bytes", {0xFF, 0x00}, ByteReadError::Overlong},
    {"128 in three bytes", {0x80, 0x81, 0x00}, ByteReadError::Overlong},
    {"0 in ten bytes", {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, ByteReadError::Overlong},
    {"2^64", {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x02}, ByteReadError::TooWide},
    {"65 bits of ones", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x03}, ByteReadError::TooWide},
    {"an eleventh byte", {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x81, 0x01}, ByteReadError::TooWide},
    {"eleven bytes of 0", {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, ByteReadError::TooWide},
};

TEST(ByteCodec, RefusesTruncatedOverlongAndTooWideVarints) {
    for (const Refusal& c : kRefusals) {
        SCOPED_TRACE(c.what);
        ByteReader r(c.bytes.data(), c.bytes.size());
        uint64_t v = 99;
        EXPECT_FALSE(r.varint(v));
        EXPECT_EQ(r.error(), c.error);
        EXPECT_EQ(v, 99u) << "a failed read leaves its result alone";
        EXPECT_EQ(r.left(), c.bytes.size()) << "a failed read takes nothing";
    }
}

TEST(ByteCodec, EveryShorterVarintIsTruncated) {
    for (const VarintCase& c : kVarints) {
        for (size_t n = 0; n < c.bytes.size(); ++n) {
            // The whole encoding is in memory: only the bound given stops the reader.
            ByteReader r(c.bytes.data(), n);
            uint64_t v = 0;
            EXPECT_FALSE(r.varint(v)) << c.value << " cut to " << n;
            EXPECT_EQ(r.error(), ByteReadError::Truncated) << c.value << " cut to " << n;
        }
    }
}

TEST(ByteCodec, RefusesValuesAboveTheirBound) {
    // 2^32 overflows a 32-bit field: 0x80 0x80 0x80 0x80 0x10.
    const Bytes overflow = {0x80, 0x80, 0x80, 0x80, 0x10};
    ByteReader r(overflow.data(), overflow.size());
    uint64_t v = 5;
    EXPECT_FALSE(r.varint(v, UINT32_MAX));
    EXPECT_EQ(r.error(), ByteReadError::OutOfRange);
    EXPECT_EQ(v, 5u);
    EXPECT_EQ(r.left(), overflow.size());
    ByteReader wide(overflow.data(), overflow.size());
    EXPECT_TRUE(wide.varint(v));  // as a 64-bit number it is fine
    EXPECT_EQ(v, uint64_t(1) << 32);

    for (const VarintCase& c : kVarints) {
        SCOPED_TRACE(c.value);
        ByteReader exact(c.bytes.data(), c.bytes.size());
        EXPECT_TRUE(exact.varint(v, c.value));
        EXPECT_EQ(v, c.value);
        if (c.value == 0) continue;
        ByteReader below(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(below.varint(v, c.value - 1));
        EXPECT_EQ(below.error(), ByteReadError::OutOfRange);
    }
}

TEST(ByteCodec, ReadsUpToTheEndAndNotPastIt) {
    // Each read has one byte too few: the next byte is there in memory, past the bound.
    const uint8_t memory[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const auto shortBy1 = [&](size_t need) { return ByteReader(memory, need - 1); };
    uint8_t b = 0;
    uint16_t s = 0;
    uint32_t l = 0;
    uint64_t q = 0;
    const uint8_t* p = nullptr;
    {
        ByteReader r = shortBy1(1);
        EXPECT_FALSE(r.byte(b));
        EXPECT_EQ(r.error(), ByteReadError::Truncated);
    }
    {
        ByteReader r = shortBy1(2);
        EXPECT_FALSE(r.u16(s));
        EXPECT_EQ(r.error(), ByteReadError::Truncated);
    }
    {
        ByteReader r = shortBy1(4);
        EXPECT_FALSE(r.u32(l));
        EXPECT_EQ(r.error(), ByteReadError::Truncated);
    }
    {
        ByteReader r = shortBy1(8);
        EXPECT_FALSE(r.u64(q));
        EXPECT_EQ(r.error(), ByteReadError::Truncated);
    }
    {
        ByteReader r = shortBy1(6);
        EXPECT_FALSE(r.bytes(6, p));
        EXPECT_EQ(r.error(), ByteReadError::Truncated);
    }
    {
        const uint8_t number[] = {0x80, 0x01};  // 128, of which the bound leaves the first byte
        ByteReader r(number, 1);
        EXPECT_FALSE(r.varint(q));
        EXPECT_EQ(r.error(), ByteReadError::Truncated);
    }
    EXPECT_EQ(b, 0);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(l, 0u);
    EXPECT_EQ(p, nullptr);

    // Exactly enough: each read ends on the last byte, and then nothing is left.
    ByteReader r(memory, 1 + 2 + 4 + 1);
    ASSERT_TRUE(r.byte(b) && r.u16(s) && r.u32(l));
    ASSERT_TRUE(r.bytes(1, p));
    EXPECT_EQ(*p, 8);
    EXPECT_EQ(r.left(), 0u);
    EXPECT_TRUE(r.bytes(0, p));  // nothing, at the end, is still there
    EXPECT_EQ(p, memory + 8);
    EXPECT_FALSE(r.byte(b));
    EXPECT_EQ(r.error(), ByteReadError::Truncated);

    ByteReader empty(nullptr, 0);
    EXPECT_TRUE(empty.bytes(0, p));
    EXPECT_FALSE(empty.bytes(1, p));
    EXPECT_FALSE(ByteReader(nullptr, 0).varint(q));
}

TEST(ByteCodec, AFailedReaderStaysFailedWithItsFirstReason) {
    const Bytes bytes = {0x80, 0x00, 0x05, 0x06};
    ByteReader r(bytes.data(), bytes.size());
    uint64_t v = 0;
    uint8_t b = 0;
    EXPECT_FALSE(r.varint(v));
    EXPECT_EQ(r.error(), ByteReadError::Overlong);
    EXPECT_FALSE(r.byte(b));  // the bytes are there, but the reader has failed
    EXPECT_FALSE(r.varint(v, 0));
    EXPECT_EQ(r.error(), ByteReadError::Overlong);
    EXPECT_EQ(r.left(), bytes.size());
}

TEST(ByteCodec, VarintsRoundTripAtEveryWidth) {
    for (int bit = 0; bit < 64; ++bit) {
        for (const uint64_t v : {uint64_t(1) << bit, (uint64_t(1) << bit) - 1, (uint64_t(1) << bit) + 1}) {
            Bytes out;
            ByteWriter(out).varint(v);
            int significant = 64;
            while (significant > 1 && !(v >> (significant - 1))) --significant;
            EXPECT_EQ(out.size(), size_t((significant + 6) / 7)) << v;  // the shortest form
            ByteReader r(out.data(), out.size());
            uint64_t back = 0;
            ASSERT_TRUE(r.varint(back)) << v;
            EXPECT_EQ(back, v);
            EXPECT_EQ(r.left(), 0u);
        }
    }
}

}  // namespace
}  // namespace vx
