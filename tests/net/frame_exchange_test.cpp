#include "net/frame_exchange.h"

#include <gtest/gtest.h>

#include <memory>

namespace vx {
namespace {

// Exchanges and packets hold 64 frames of 32 messages each: on the heap.
std::unique_ptr<FrameExchange> exchange(uint32_t delay) {
    auto x = std::make_unique<FrameExchange>();
    startExchange(*x, delay);
    return x;
}

NetFrameInput keyFrame(uint32_t key) {
    NetFrameInput f{};
    f.count = 1;
    f.messages[0] = {plat::WM_KEYDOWN, key, 0};
    return f;
}

// The other's packet for its frames first .. first + count - 1, each with
// the key of its frame number, holding ours up to acked.
std::unique_ptr<InputPacket> peerPacket(uint32_t first, uint32_t count, uint32_t acked) {
    auto p = std::make_unique<InputPacket>();
    p->first = first;
    p->count = count;
    p->acked = acked;
    for (uint32_t i = 0; i < count; ++i) p->frames[i] = keyFrame(1 + (first + i) % 200);
    return p;
}

TEST(FrameExchange, TheFramesOfTheInputDelayStartEmptyAndGoInTheFirstPacket) {
    auto x = exchange(2);
    EXPECT_EQ(x->ownCount, 2u);
    auto p = std::make_unique<InputPacket>();
    buildInputPacket(*x, *p, false, 0, 0);
    EXPECT_EQ(p->first, 0u);
    EXPECT_EQ(p->count, 2u);
    EXPECT_EQ(p->acked, 0u);
    EXPECT_EQ(p->frames[0].count, 0u);
    EXPECT_EQ(p->frames[1].count, 0u);
    ASSERT_TRUE(addOwnFrame(*x, keyFrame(0x25)));
    buildInputPacket(*x, *p, true, 0, 0xABCD);
    EXPECT_EQ(p->count, 3u);
    EXPECT_EQ(p->frames[2].messages[0].wParam, 0x25u);
    EXPECT_TRUE(p->hasHash);
    EXPECT_EQ(p->hash, 0xABCDu);
}

TEST(FrameExchange, PacketsCarryOnlyWhatTheOtherDoesNotHold) {
    auto x = exchange(0);
    for (uint32_t f = 0; f < 10; ++f) ASSERT_TRUE(addOwnFrame(*x, keyFrame(1 + f)));
    auto held = peerPacket(0, 0, 7);
    ASSERT_TRUE(acceptInputPacket(*x, *held));
    auto p = std::make_unique<InputPacket>();
    buildInputPacket(*x, *p, false, 0, 0);
    EXPECT_EQ(p->first, 7u);
    EXPECT_EQ(p->count, 3u);
    EXPECT_EQ(p->frames[0].messages[0].wParam, 8u);
    // An older packet saying less changes nothing.
    auto older = peerPacket(0, 0, 3);
    ASSERT_TRUE(acceptInputPacket(*x, *older));
    EXPECT_EQ(x->peerHolds, 7u);
}

TEST(FrameExchange, TakesTheOthersFramesInOrderOnce) {
    auto x = exchange(0);
    for (uint32_t f = 0; f < 20; ++f) addOwnFrame(*x, NetFrameInput{});
    auto a = peerPacket(0, 5, 0);
    ASSERT_TRUE(acceptInputPacket(*x, *a));
    EXPECT_EQ(x->peerCount, 5u);
    // Overlapping: frames 3 and 4 are passed over, even with other contents.
    auto b = peerPacket(3, 4, 0);
    b->frames[0] = keyFrame(0x99);
    ASSERT_TRUE(acceptInputPacket(*x, *b));
    EXPECT_EQ(x->peerCount, 7u);
    EXPECT_EQ(peerFrame(*x, 3).messages[0].wParam, 4u);
    EXPECT_EQ(peerFrame(*x, 6).messages[0].wParam, 7u);
    // After a gap nothing is taken: those frames wait for a packet that fills it.
    auto gap = peerPacket(9, 3, 0);
    EXPECT_TRUE(acceptInputPacket(*x, *gap));
    EXPECT_EQ(x->peerCount, 7u);
}

TEST(FrameExchange, RefusesAPacketThatHoldsFramesNotYetMade) {
    auto x = exchange(2);
    addOwnFrame(*x, NetFrameInput{});  // own frames 0..2
    auto p = peerPacket(0, 4, 4);
    EXPECT_FALSE(acceptInputPacket(*x, *p));
    EXPECT_EQ(x->peerCount, 0u);
    EXPECT_EQ(x->peerHolds, 0u);
    p->acked = 3;
    EXPECT_TRUE(acceptInputPacket(*x, *p));
    EXPECT_EQ(x->peerCount, 4u);
    EXPECT_EQ(x->peerHolds, 3u);
}

TEST(FrameExchange, KeepsNoFrameBeyondItsRoom) {
    auto x = exchange(0);
    // Own frames: 64 fit beside frame 0 not yet held by the other, the 65th waits.
    for (uint32_t f = 0; f < kExchangeFrames; ++f) ASSERT_TRUE(addOwnFrame(*x, NetFrameInput{}));
    EXPECT_FALSE(ownRoom(*x));
    EXPECT_FALSE(addOwnFrame(*x, NetFrameInput{}));
    // Held by the other, but not yet confirmed here: still no room.
    auto ack = peerPacket(0, 0, 10);
    acceptInputPacket(*x, *ack);
    EXPECT_FALSE(ownRoom(*x));
    x->keepFrom = 10;
    EXPECT_TRUE(addOwnFrame(*x, NetFrameInput{}));
    // The other's frames: only those within 64 of the first not yet confirmed.
    auto far = peerPacket(0, 64, 0);
    acceptInputPacket(*x, *far);
    EXPECT_EQ(x->peerCount, 64u);
    auto beyond = peerPacket(64, 64, 0);
    acceptInputPacket(*x, *beyond);
    EXPECT_EQ(x->peerCount, 10u + kExchangeFrames);
}

}  // namespace
}  // namespace vx
