/*
 * Checks the byte form of meeting messages in both directions, without a server or a network.
 * Hand-written bytes stand beside the message they mean: encodeMeet must produce exactly those
 * bytes, and decodeMeet must give the fields back. A second table holds bytes that decodeMeet must
 * turn down, and two further tests hold field values that encodeMeet must turn down, leaving its
 * output empty. The tests share only constant payloads and small message builders, so they can run
 * in any order. After a change to the wire layout the expected bytes have to be worked out again
 * by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "net/meet_packets.h"

namespace vx {
namespace {

using Bytes = std::vector<uint8_t>;

// Register, Join and Watch cases go through here; the other kinds are written at their natural
// length. resize would also cut a longer input, so the bytes given must fit.
Bytes padded(Bytes bytes) {
    bytes.resize(kMeetFirstMessageSize, 0);
    return bytes;
}

MeetMessage message(MeetKind kind) {
    MeetMessage m;
    m.kind = kind;
    return m;
}

// Copies at most kMeetCodeLength characters and no terminator. A shorter code such as "ABCDE" is
// therefore allowed, and leaves the sixth character as MeetMessage starts it.
MeetMessage withCode(MeetKind kind, const char* code) {
    MeetMessage m = message(kind);
    std::memcpy(m.code, code, std::min(std::strlen(code), kMeetCodeLength));
    return m;
}

// The zero in the middle shows that a payload goes by its length: a copy that stopped at a NUL
// would lose the 0x7F.
const uint8_t kPayload[] = {0xAB, 0x00, 0x7F};
// Two frames packed as a recording packs them: none, then one message of
// code 0x100, wParam 0x41, lParam zigzag(-1) = 1.
const uint8_t kTwoFrames[] = {0x00, 0x01, 0x80, 0x02, 0x41, 0x01};

struct GoodCase {
    const char* name;
    MeetMessage message;
    Bytes bytes;
};

// The data pointers set here refer to the static arrays above, so the cases stay usable after this
// function returns.
std::vector<GoodCase> goodCases() {
    std::vector<GoodCase> cases;
    {
        // Numbers go low byte first: protocol 0x0102 as 02 01, the address 0xC0A80105 as 05 01 A8
        // C0. The version follows its length, and the addresses follow their count.
        MeetMessage m = message(MeetKind::Register);
        m.protocol = 0x0102;
        std::strcpy(m.version, "1.0");
        m.addresses.count = 1;
        m.addresses.at[0] = {0xC0A80105, 27183};  // 192.168.1.5:27183 = 0x6A2F
        cases.push_back({"register", m,
                         padded({0x01, 0x02, 0x01, 0x03, '1', '.', '0', 0x01, 0x05, 0x01, 0xA8, 0xC0, 0x2F, 0x6A})});
    }
    {
        MeetMessage m = withCode(MeetKind::Registered, "AB2Z9H");
        m.address = {0xCB007107, 1};  // 203.0.113.7:1
        cases.push_back({"registered", m, {0x02, 'A', 'B', '2', 'Z', '9', 'H', 0x07, 0x71, 0x00, 0xCB, 0x01, 0x00}});
    }
    {
        MeetMessage m = withCode(MeetKind::Join, "KKKKKK");
        m.protocol = 1;
        cases.push_back({"join without addresses", m, padded({0x03, 0x01, 0x00, 'K', 'K', 'K', 'K', 'K', 'K', 0x00})});
    }
    {
        MeetMessage m = withCode(MeetKind::Watch, "ZZZZZ2");
        m.protocol = 0xFFFF;
        cases.push_back({"watch", m, padded({0x04, 0xFF, 0xFF, 'Z', 'Z', 'Z', 'Z', 'Z', '2'})});
    }
    {
        MeetMessage m = message(MeetKind::Check);
        m.number = 0x0102030405060708;
        cases.push_back({"check", m, {0x05, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}});
    }
    {
        MeetMessage m = message(MeetKind::Proof);
        m.number = 1;
        cases.push_back({"proof", m, {0x06, 0x01, 0, 0, 0, 0, 0, 0, 0}});
    }
    {
        MeetMessage m = message(MeetKind::Refused);
        m.reason = MeetRefusal::TooMany;
        cases.push_back({"refused", m, {0x07, 0x02}});
    }
    {
        // 29 bytes: kind 1, address 6, count 1, two addresses of 6, number 8, relay flag 1.
        MeetMessage m = message(MeetKind::Paired);
        m.address = {0x01020304, 0x0506};
        m.addresses.count = 2;
        m.addresses.at[0] = {0x0A000001, 2};
        m.addresses.at[1] = {0x0A000002, 3};
        m.number = 0xFF;
        m.relayAllowed = true;
        cases.push_back({"paired", m, {0x08, 0x04, 0x03, 0x02, 0x01, 0x06, 0x05, 0x02, 0x01, 0x00, 0x00, 0x0A, 0x02,
                                       0x00, 0x02, 0x00, 0x00, 0x0A, 0x03, 0x00, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0x01}});
    }
    {
        MeetMessage m = message(MeetKind::RelayOpen);
        m.number = 0x8000000000000000;
        cases.push_back({"relay open", m, {0x09, 0, 0, 0, 0, 0, 0, 0, 0x80}});
    }
    {
        // Relay writes no length, its payload being the rest of the message; WatchedStart below
        // puts the size, 03, in front of the same bytes.
        MeetMessage m = message(MeetKind::Relay);
        m.data = kPayload;
        m.size = sizeof kPayload;
        cases.push_back({"relay", m, {0x0A, 0xAB, 0x00, 0x7F}});
    }
    cases.push_back({"relay ended", message(MeetKind::RelayEnded), {0x0B}});
    cases.push_back({"game started", withCode(MeetKind::GameStarted, "MNPQRS"), {0x0C, 'M', 'N', 'P', 'Q', 'R', 'S'}});
    {
        MeetMessage m = message(MeetKind::WatchedStart);
        m.data = kPayload;
        m.size = sizeof kPayload;
        cases.push_back({"watched start", m, {0x0D, 0x03, 0xAB, 0x00, 0x7F}});
    }
    cases.push_back({"empty watched start", message(MeetKind::WatchedStart), {0x0D, 0x00}});
    {
        // 300 is 0x2C + 2 * 128, and the first byte also carries the continuation bit, hence AC.
        // The count 02 and the byte size 06 come before the frames.
        MeetMessage m = message(MeetKind::WatchedFrames);
        m.first = 300;  // varint AC 02
        m.count = 2;
        m.data = kTwoFrames;
        m.size = sizeof kTwoFrames;
        cases.push_back({"watched frames", m, {0x0E, 0xAC, 0x02, 0x02, 0x06, 0x00, 0x01, 0x80, 0x02, 0x41, 0x01}});
    }
    cases.push_back({"game ended", message(MeetKind::GameEnded), {0x0F}});
    cases.push_back({"bye", message(MeetKind::Bye), {0x10}});
    return cases;
}

TEST(MeetPackets, EachMessageHasTheBytesWorkedOutAndDecodesBack) {
    for (const GoodCase& c : goodCases()) {
        SCOPED_TRACE(c.name);
        // The leftover byte shows that encoding replaces what the vector held instead of appending
        // to it.
        Bytes out{0xEE};
        ASSERT_TRUE(encodeMeet(c.message, out));
        EXPECT_EQ(out, c.bytes);
        MeetMessage back;
        ASSERT_TRUE(decodeMeet(c.bytes.data(), c.bytes.size(), back));
        // Encoding the decoded message again also covers protocol, which has no comparison of its
        // own below.
        Bytes again;
        ASSERT_TRUE(encodeMeet(back, again));
        EXPECT_EQ(again, c.bytes);
        EXPECT_EQ(back.kind, c.message.kind);
        EXPECT_STREQ(back.code, c.message.code);
        EXPECT_STREQ(back.version, c.message.version);
        EXPECT_EQ(back.number, c.message.number);
        EXPECT_TRUE(back.address == c.message.address);
        // Must stop the test on a mismatch, since the count bounds the indexing of both address
        // arrays.
        ASSERT_EQ(back.addresses.count, c.message.addresses.count);
        for (int i = 0; i < back.addresses.count; ++i) EXPECT_TRUE(back.addresses.at[i] == c.message.addresses.at[i]);
        EXPECT_EQ(back.size, c.message.size);
        if (back.size) {
            EXPECT_EQ(0, std::memcmp(back.data, c.message.data, back.size));
        }
        EXPECT_EQ(back.first, c.message.first);
        EXPECT_EQ(back.count, c.message.count);
        EXPECT_EQ(back.relayAllowed, c.message.relayAllowed);
        EXPECT_EQ(back.reason, c.message.reason);
    }
}

// Check and Refused are what a server may send to an address that has not yet answered a check.
// Padding the first message to 64 bytes keeps both answers, kind plus 8 and kind plus 1, smaller
// than what was received.
TEST(MeetPackets, NoFirstAnswerIsLargerThanTheFirstMessage) {
    MeetMessage m = withCode(MeetKind::Join, "AAAAAA");
    Bytes join, check, refused;
    ASSERT_TRUE(encodeMeet(m, join));
    m = message(MeetKind::Check);
    ASSERT_TRUE(encodeMeet(m, check));
    m = message(MeetKind::Refused);
    ASSERT_TRUE(encodeMeet(m, refused));
    EXPECT_EQ(join.size(), 64u);
    EXPECT_EQ(check.size(), 9u);
    EXPECT_EQ(refused.size(), 2u);
}

struct BadCase {
    const char* name;
    Bytes bytes;
};

TEST(MeetPackets, EveryOtherFormIsRefused) {
    // The varints in the rows, seven bits a byte with the lowest first: 80 00 is zero written in
    // two bytes where one is enough; 81 80 80 02 is 1 + 2 * 2^21 = 4,194,305, one byte over 4 MiB;
    // 81 08 is 1 + 8 * 128 = 1025; 80 80 80 80 08 is 8 * 2^28 = 2^31. In the last frames row 0x42
    // is the message count, 66.
    const BadCase cases[] = {
        {"empty", {}},
        {"kind 0", {0x00}},
        {"kind past the last", {0x11}},
        {"register not padded", {0x01, 0x01, 0x00, 0x01, 'x', 0x00}},
        {"register padded past 64", [] {
             Bytes b = padded({0x01, 0x01, 0x00, 0x01, 'x', 0x00});
             b.push_back(0);
             return b;
         }()},
        {"register padding not zero", [] {
             Bytes b = padded({0x01, 0x01, 0x00, 0x01, 'x', 0x00});
             // The length stays at the right 64, so only the content of the padding can be the
             // reason for refusal.
             b.back() = 1;
             return b;
         }()},
        {"register empty version", padded({0x01, 0x01, 0x00, 0x00, 0x00})},
        {"register version of 33", padded({0x01, 0x01, 0x00, 33})},
        {"register unprintable version", padded({0x01, 0x01, 0x00, 0x01, 0x1F, 0x00})},
        {"register version with a NUL inside", padded({0x01, 0x01, 0x00, 0x02, 'x', 0x00, 0x00})},
        {"register five addresses", padded({0x01, 0x01, 0x00, 0x01, 'x', 0x05})},
        {"join with O in its code", padded({0x03, 0x01, 0x00, 'A', 'B', 'C', 'D', 'E', 'O', 0x00})},
        {"join with 1 in its code", padded({0x03, 0x01, 0x00, '1', 'B', 'C', 'D', 'E', 'F', 0x00})},
        {"join with a lower-case code", padded({0x03, 0x01, 0x00, 'a', 'B', 'C', 'D', 'E', 'F', 0x00})},
        {"join with a NUL in its code", padded({0x03, 0x01, 0x00, 'A', 'B', 0x00, 'D', 'E', 'F', 0x00})},
        {"watch not padded", {0x04, 0x01, 0x00, 'A', 'A', 'A', 'A', 'A', 'A'}},
        {"check short", {0x05, 1, 2, 3, 4, 5, 6, 7}},
        {"proof long", {0x06, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"refused reason 5", {0x07, 0x05}},
        {"refused with no reason", {0x07}},
        {"registered trailing byte", {0x02, 'A', 'A', 'A', 'A', 'A', 'A', 1, 2, 3, 4, 5, 6, 0}},
        {"paired relay flag 2", {0x08, 0, 0, 0, 0, 0, 0, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0x02}},
        {"paired address cut short", {0x08, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 0, 0}},
        {"empty relay", {0x0A}},
        {"relay ended with a byte", {0x0B, 0x00}},
        {"game started short code", {0x0C, 'A', 'A', 'A', 'A', 'A'}},
        {"watched start size past the bytes", {0x0D, 0x04, 1, 2, 3}},
        {"watched start bytes past the size", {0x0D, 0x02, 1, 2, 3}},
        {"watched start overlong size", {0x0D, 0x80, 0x00}},
        {"watched start over 4 MiB", {0x0D, 0x81, 0x80, 0x80, 0x02}},
        {"frames count 0", {0x0E, 0x00, 0x00, 0x00}},
        {"frames count 1025", {0x0E, 0x00, 0x81, 0x08, 0x01, 0x00}},
        {"frames first at 2^31", {0x0E, 0x80, 0x80, 0x80, 0x80, 0x08, 0x01, 0x01, 0x00}},
        {"frames fewer than counted", {0x0E, 0x00, 0x02, 0x01, 0x00}},
        {"frames more than counted", {0x0E, 0x00, 0x01, 0x02, 0x00, 0x00}},
        {"frames a message cut short", {0x0E, 0x00, 0x01, 0x03, 0x01, 0x01, 0x01}},
        {"frames 66 messages in one, past both machines' 32 and a release", {0x0E, 0x00, 0x01, 0x01, 0x42}},
        {"game ended with a byte", {0x0F, 0x00}},
        {"bye with a byte", {0x10, 0x00}},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        MeetMessage m;
        EXPECT_FALSE(decodeMeet(c.bytes.data(), c.bytes.size(), m));
    }
}

TEST(MeetPackets, FramesPastTheFrameLimitAreRefusedBothWays) {
    MeetMessage m = message(MeetKind::WatchedFrames);
    const uint8_t twoEmpty[] = {0x00, 0x00};
    // The first frame is the last one allowed, so a count of 2 would reach frame kMeetFrameLimit
    // itself. The limit applies to first + count, not to first alone.
    m.first = kMeetFrameLimit - 1;
    m.count = 2;
    m.data = twoEmpty;
    m.size = 2;
    Bytes out{1};
    EXPECT_FALSE(encodeMeet(m, out));
    EXPECT_TRUE(out.empty());
    // Count and size drop together, because the bytes must hold exactly as many frames as counted.
    m.count = 1;
    m.size = 1;
    ASSERT_TRUE(encodeMeet(m, out));
    // Kind, first in five varint bytes (FF FF FF FF 07), count, size, one frame.
    ASSERT_EQ(out.size(), 9u);
    // Bytes 6 and 7 are the count and the size. Raising both to 2 and adding an empty frame gives
    // a message that is consistent in itself and breaks nothing but the frame limit.
    out[6] = 0x02;
    out[7] = 0x02;
    out.push_back(0x00);
    // Two frames from 2^31 - 1 reach past the limit.
    MeetMessage back;
    EXPECT_FALSE(decodeMeet(out.data(), out.size(), back));
}

TEST(MeetPackets, BadFieldsDoNotEncode) {
    std::vector<MeetMessage> bad;
    bad.push_back(withCode(MeetKind::Join, "ABCDE"));
    // Right length, but L is not in the alphabet.
    bad.push_back(withCode(MeetKind::Watch, "ABCDEL"));
    bad.push_back(message(MeetKind::Register));  // no version
    MeetMessage m = withCode(MeetKind::Join, "ABCDEF");
    m.addresses.count = 5;
    bad.push_back(m);
    // A Relay must carry at least one byte, unlike WatchedStart, which may be empty.
    m = message(MeetKind::Relay);  // no payload
    bad.push_back(m);
    m = message(MeetKind::Refused);
    // The cast makes a value that decoding would refuse too, as it already does for reason 5.
    m.reason = MeetRefusal(9);
    bad.push_back(m);
    for (const MeetMessage& b : bad) {
        SCOPED_TRACE(int(b.kind));
        Bytes out{1};
        EXPECT_FALSE(encodeMeet(b, out));
        EXPECT_TRUE(out.empty());
    }
}

TEST(MeetPackets, CodesUseOnlyTheAlphabetWithoutLookAlikes) {
    EXPECT_EQ(kMeetCodeAlphabetSize, 31u);
    for (char c : std::string("0O1IL"))
        EXPECT_EQ(std::string(kMeetCodeAlphabet).find(c), std::string::npos) << c;
    EXPECT_TRUE(isMeetCode("ABC234"));
    EXPECT_FALSE(isMeetCode("ABC2345"));
    EXPECT_FALSE(isMeetCode("ABCL34"));
}

}  // namespace
}  // namespace vx
