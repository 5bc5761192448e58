// A guest that sends garbage: the test plays the guest itself, over the link,
// against a vrillox-headless host. Whatever it sends besides its input must
// change nothing, so the host ends in the very state it ends in with a guest
// that sends only that input.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/frame_exchange.h"
#include "net/packets.h"
#include "platform/platform.h"
#include "tests/tools/headless/online_test_support.h"
#include "tests/tools/headless/scratch_tree.h"

namespace vx {
namespace {

using testing::Clock;
using testing::HeadlessChild;
using testing::msSince;
using testing::ScratchTree;

constexpr uint32_t kFrames = 600;
constexpr const char* kVersion = "hostile-test";

// The guest's own input by frame: player one's keys (its player two).
NetFrameInput plannedInput(uint32_t frame) {
    NetFrameInput f{};
    const auto key = [&f](uint32_t message, uint32_t k) { f.messages[f.count++] = {message, k, 0}; };
    if (frame == 60) key(plat::WM_KEYDOWN, plat::VK_F2);
    if (frame == 63) key(plat::WM_KEYUP, plat::VK_F2);
    if (frame == 300) key(plat::WM_KEYDOWN, plat::VK_CONTROL);
    if (frame == 320) key(plat::WM_KEYDOWN, plat::VK_RIGHT);
    if (frame == 360) key(plat::WM_KEYUP, plat::VK_RIGHT);
    if (frame == 420) key(plat::WM_KEYUP, plat::VK_CONTROL);
    return f;
}

struct Guest {
    plat::NetLink* link = nullptr;
    std::unique_ptr<FrameExchange> x = std::make_unique<FrameExchange>();
    std::unique_ptr<Packet> packet = std::make_unique<Packet>();
    std::vector<uint8_t> bytes;
    uint32_t hostFrame = 0;
    uint64_t noise = 0x1234567;
    bool hostile = false;

    ~Guest() {
        if (link) plat::netClose(link);
    }
    bool send(bool reliable) {
        return encodePacket(*packet, bytes) && plat::netSend(link, bytes.data(), bytes.size(), reliable);
    }
    uint32_t draw() {
        noise = noise * 6364136223846793005u + 1442695040888963407u;
        return uint32_t(noise >> 33);
    }
    void take(const uint8_t* data, size_t size) {
        if (!decodePacket(data, size, *packet) || packet->kind != PacketKind::Input) return;
        acceptInputPacket(*x, packet->input);
        x->keepFrom = x->peerCount;
        hostFrame = packet->input.first + packet->input.count - packet->input.delay;
    }
    // Everything a hostile peer might try that the codec lets through, and some it does not.
    void mischief() {
        // Bytes at random; not starting as an input, a goodbye or a desync
        // could, which a peer may send on purpose.
        std::vector<uint8_t> junk(1 + draw() % 40);
        for (uint8_t& b : junk) b = uint8_t(draw());
        if ((junk[0] & 0x0F) >= 3 && (junk[0] & 0x0F) <= 5) junk[0] ^= 0x08;
        plat::netSend(link, junk.data(), junk.size(), false);
        InputPacket& in = packet->input;
        packet->kind = PacketKind::Input;
        // Holding frames of the host's that it has not made yet.
        buildInputPacket(*x, in, false, 0, 0);
        in.acked = x->peerCount + 500;
        send(false);
        // Frames far ahead, keys and all.
        in = {};
        in.first = 5000000;
        in.count = 3;
        in.acked = x->peerCount;
        in.frames[1].count = 1;
        in.frames[1].messages[0] = {plat::WM_KEYDOWN, plat::VK_F6, 0};
        send(false);
        // Frames the host holds already, now with other keys: F6 on the
        // title, Escape in play.
        if (x->peerHolds >= 4) {
            in = {};
            in.first = x->peerHolds - 4;
            in.count = 4;
            in.acked = x->peerCount;
            for (uint32_t i = 0; i < 4; ++i) {
                in.frames[i].count = 2;
                in.frames[i].messages[0] = {plat::WM_KEYDOWN, plat::VK_F6, 0};
                in.frames[i].messages[1] = {plat::WM_KEYDOWN, plat::VK_ESCAPE, 0};
            }
            send(false);
        }
        // A second start and a second hello.
        static const uint8_t state[16] = {};
        packet->kind = PacketKind::Start;
        packet->start = {state, sizeof state};
        send(true);
        packet->kind = PacketKind::Hello;
        packet->hello = {kNetProtocolVersion, NetRole::Host, 0, "other"};
        send(true);
    }
    // Plays until the host closes the link, at most 60 s.
    void play(uint16_t port) {
        link = plat::netJoin("127.0.0.1", port);
        ASSERT_NE(link, nullptr);
        const Clock::time_point begun = Clock::now();
        bool connected = false, started = false;
        while (!started && msSince(begun) < 10000) {
            const plat::NetEvent e = plat::netService(link, 5);
            if (e.kind == plat::NetEventKind::Connected) {
                connected = true;
                packet->kind = PacketKind::Hello;
                packet->hello = {kNetProtocolVersion, NetRole::Guest, 0, {}};
                std::snprintf(packet->hello.version, sizeof packet->hello.version, "%s", kVersion);
                ASSERT_TRUE(send(true));
            } else if (e.kind == plat::NetEventKind::Received && decodePacket(e.data, e.size, *packet)) {
                if (packet->kind == PacketKind::Clock && !packet->clock.hasEcho) {
                    packet->clock = {0, true, packet->clock.stamp, 0};
                    ASSERT_TRUE(send(true));
                }
                if (packet->kind == PacketKind::Start) started = true;
            } else if (e.kind != plat::NetEventKind::None) {
                FAIL() << "the link ended before the start";
            }
        }
        ASSERT_TRUE(connected && started);
        startExchange(*x, 0);
        for (int turn = 0; msSince(begun) < 60000; ++turn) {
            bool closed = false;
            for (int i = 0; i < 64; ++i) {
                const plat::NetEvent e = plat::netService(link, i == 0 ? 2 : 0);
                if (e.kind == plat::NetEventKind::None) break;
                if (e.kind == plat::NetEventKind::Received) take(e.data, e.size);
                if (e.kind == plat::NetEventKind::Closed || e.kind == plat::NetEventKind::Lost) closed = true;
            }
            if (closed) return;
            while (x->ownCount < hostFrame + 4 && ownRoom(*x)) addOwnFrame(*x, plannedInput(x->ownCount));
            packet->kind = PacketKind::Input;
            buildInputPacket(*x, packet->input, false, 0, 0);
            send(false);
            if (hostile && turn % 3 == 0) mischief();
        }
        FAIL() << "the host never ended the session";
    }
};

std::string hostStateWith(bool hostile, const ScratchTree& scratch) {
    HeadlessChild host(scratch.path() / (hostile ? "hostile" : "plain"),
                       {"--host", "0", "--speed", "4", "--frames", std::to_string(kFrames), "--game-version", kVersion,
                        "--game-state", "state.bin", "--check-recording", "--script",
                        std::string(VRILLOX_TEST_DATA) + "/online_host.script"});
    const uint16_t port = host.hostPort(10000);
    EXPECT_NE(port, 0) << host.err();
    Guest guest;
    guest.hostile = hostile;
    guest.play(port);
    EXPECT_EQ(host.wait(30000), 0) << host.err();
    EXPECT_NE(host.out().find(std::to_string(kFrames) + " confirmed"), std::string::npos) << host.out();
    return host.file("state.bin");
}

TEST(OnlineHostilePeer, GarbageChangesNothingButTheSendersOwnInput) {
    ScratchTree scratch;
    const std::string plain = hostStateWith(false, scratch);
    const std::string hostile = hostStateWith(true, scratch);
    ASSERT_FALSE(plain.empty());
    EXPECT_TRUE(plain == hostile) << "the host's game went otherwise with garbage";
}

}  // namespace
}  // namespace vx
