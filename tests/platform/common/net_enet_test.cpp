/*
 * Runs the network link over real UDP sockets on this machine, with both ends in one thread. Since
 * nothing moves unless an end is serviced, pump drives the ends in turn until a condition holds or
 * time runs out, and each End gathers the events it was given. On top of the ordinary exchange the
 * tests set a silent peer, a third player, raw ENet traffic, junk datagrams, half-open connects, a
 * flood and a lossy relay against the link. Most of them end by checking the exact events, so that
 * anything delivered in excess is caught too.
 */
#include <arpa/inet.h>
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/platform/common/test_support.h"
#include "tests/tools/netem/test_support.h"

namespace vx {
namespace {

using plat::NetEventKind;
using testing::Clock;
using testing::msSince;
using testing::Bytes;
using testing::End;
using testing::Got;
using testing::label;
using testing::text;
// The value our links ask in with.
constexpr uint32_t kOurConnectData = 0x56524C58;
// Services the ends in turn until done() holds, for limitMs at most.
template <class Done>
bool pump(std::initializer_list<End*> ends, Done done, double limitMs) {
    // The condition is tested after each round, so the ends are serviced before it is first asked.
    // With a condition that is never true this becomes a wait of limitMs that keeps the ends
    // running, and callers then ignore the result.
    const Clock::time_point start = Clock::now();
    while (msSince(start) < limitMs) {
        for (End* e : ends) e->service(1);
        if (done()) return true;
    }
    return false;
}

// Both ends have to be pumped together, as the handshake needs answers from each. The counts must
// be exactly 1: a second Connected event on either side makes this time out and fail.
bool connect(End& host, End& joiner, double limitMs = 3000) {
    return pump({&host, &joiner},
                [&] { return host.count(NetEventKind::Connected) == 1 && joiner.count(NetEventKind::Connected) == 1; },
                limitMs);
}

// A host on a port of its own, and a joiner it has welcomed there.
void openPair(End& host, End& joiner, uint16_t& port) {
    // Port 0 lets the system pick a free port, which is then read back for the joiner. An ASSERT
    // in here leaves only this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to
    // stop as well.
    host.link = plat::netHost(0);
    ASSERT_NE(host.link, nullptr);
    port = plat::netLocalPort(host.link);
    joiner.link = plat::netJoin("127.0.0.1", port);
    ASSERT_TRUE(connect(host, joiner));
}

TEST(NetLink, HostAndJoinerConnectAndCarryPacketsBothWays) {
    End host(plat::netHost(0));
    uint16_t port = 0;
    ASSERT_NO_FATAL_FAILURE(testing::expectLoneHost(host, port));

    End joiner(plat::netJoin("127.0.0.1", port));
    ASSERT_NE(joiner.link, nullptr);
    EXPECT_FALSE(joiner.send("early", true)) << "not welcomed yet";
    ASSERT_TRUE(connect(host, joiner));

    // Far larger than one datagram, so it has to be cut up and put together again. The second term
    // shifts the pattern every 1000 bytes, so that a piece in the wrong place does not match by
    // chance.
    Bytes big(300000);
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 31 + i / 1000);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(host.send(label("r", i), true));
    ASSERT_TRUE(plat::netSend(host.link, big.data(), big.size(), true));
    // Both ends are serviced after each packet, so the unreliable ones leave one by one and not in
    // a single burst that a socket buffer might drop.
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(joiner.send(label("u", i), false));
        host.service(1);
        joiner.service(1);
    }
    ASSERT_TRUE(pump({&host, &joiner},
                     [&] { return joiner.received(true).size() == 6 && host.received(false).size() == 20; }, 5000));

    const std::vector<Got> reliable = joiner.received(true);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(text(reliable[size_t(i)]), label("r", i));
    // Reliable packets keep their order, so the big one comes sixth, after the five small ones
    // sent before it.
    EXPECT_EQ(reliable[5].data, big);
    const std::vector<Got> unreliable = host.received(false);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(text(unreliable[size_t(i)]), label("u", i));
    // Only the connection and the packets sent: the welcome is the link's own.
    EXPECT_EQ(joiner.got.size(), 7u);
    // One Connected and 20 unreliable packets here; above, one Connected, five labels and the big
    // packet.
    EXPECT_EQ(host.got.size(), 21u);

    const plat::NetStats hostStats = plat::netStats(host.link);
    const plat::NetStats joinerStats = plat::netStats(joiner.link);
    // Both counters include the protocol's own overhead, so they must exceed the payload.
    EXPECT_GT(hostStats.bytesSent, big.size());
    EXPECT_GT(joinerStats.bytesReceived, big.size());
    EXPECT_GT(hostStats.bytesReceived, 20u * 3);
    EXPECT_GE(hostStats.packetsReceived, 20u);
    EXPECT_GT(joinerStats.packetsSent, 20u);
    EXPECT_LT(hostStats.roundTripMs, 500u);
    EXPECT_LT(hostStats.msSinceReceived, 2000u);

    // One byte above the limit is refused by the sending side itself.
    Bytes tooBig(plat::kNetMaxPacketSize + 1);
    EXPECT_FALSE(plat::netSend(joiner.link, tooBig.data(), tooBig.size(), true));

    plat::netClose(joiner.link);
    // The closed link must not be used again through the End, so it is forgotten at once.
    joiner.link = nullptr;
    ASSERT_TRUE(pump({&host}, [&] { return host.count(NetEventKind::Closed) == 1; }, 3000));
    EXPECT_EQ(host.got.back().kind, NetEventKind::Closed);
    EXPECT_FALSE(host.send("after", true));
}

TEST(NetLink, APeerThatFallsSilentIsLostAfterThreeSeconds) {
    End host, joiner;
    uint16_t port = 0;
    ASSERT_NO_FATAL_FAILURE(openPair(host, joiner, port));
    // Ten packets over some 200 ms give the link a normal history before it falls silent. All ten
    // must still be counted at the end.
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(joiner.send("alive", false));
        pump({&host, &joiner}, [] { return false; }, 20);
    }
    // The joiner's machine stops: nothing of it is serviced any more.
    const Clock::time_point silent = Clock::now();
    uint32_t quietBeforeLost = 0;
    ASSERT_TRUE(pump({&host},
                     [&] {
                         if (host.count(NetEventKind::Lost)) return true;
                         // Read on each round while the link still stands, so it keeps the last
                         // value from just before the loss was reported.
                         quietBeforeLost = plat::netStats(host.link).msSinceReceived;
                         return false;
                     },
                     8000));
    const double lostAfter = msSince(silent);
    // The host last heard the joiner slightly before this clock was started, so the loss may seem
    // to come a little under three seconds.
    EXPECT_GE(lostAfter, 2900);
    EXPECT_LT(lostAfter, 6000);
    EXPECT_GE(quietBeforeLost, 2900u);
    EXPECT_EQ(host.count(NetEventKind::Received), 10);
    EXPECT_EQ(host.got.back().kind, NetEventKind::Lost);
}

TEST(NetLink, AJoinWithNobodyThereFailsWithinTenSeconds) {
    uint16_t port = 0;
    {
        // A host is opened only to learn a port number. It is closed at the end of the block,
        // which leaves a port where probably nobody listens.
        End gone(plat::netHost(0));
        ASSERT_NE(gone.link, nullptr);
        port = plat::netLocalPort(gone.link);
    }
    const Clock::time_point start = Clock::now();
    End joiner(plat::netJoin("127.0.0.1", port));
    ASSERT_NE(joiner.link, nullptr);
    ASSERT_TRUE(pump({&joiner}, [&] { return !joiner.got.empty(); }, 10000));
    EXPECT_LT(msSince(start), 10000);
    // The failure is told once and is the only event; in particular no Connected comes before it.
    ASSERT_EQ(joiner.got.size(), 1u);
    EXPECT_EQ(joiner.got[0].kind, NetEventKind::Unreachable);
    EXPECT_FALSE(joiner.send("anyone?", true));
}

// A program on raw ENet that does what ours never would: it asks in with our
// connect data and sends at once, before anyone welcomed it.
struct Intruder {
    // One peer, two channels and no bandwidth limits, enough for a single outgoing connection.
    ENetHost* host = enet_host_create(nullptr, 1, 2, 0, 0);
    ENetPeer* peer = nullptr;
    bool connected = false, disconnected = false;
    enet_uint32 disconnectData = 0;
    ~Intruder() { enet_host_destroy(host); }
    void start(uint16_t port) {
        ENetAddress a{};
        enet_address_set_host_ip(&a, "127.0.0.1");
        a.port = port;
        peer = enet_host_connect(host, &a, 2, kOurConnectData);
    }
    void service() {
        ENetEvent e;
        // A timeout of 0 returns at once, so the other ends in the pump are not held up, and the
        // limit of 64 keeps a busy host from staying in this loop.
        for (int i = 0; i < 64 && enet_host_service(host, &e, 0) > 0; ++i) {
            if (e.type == ENET_EVENT_TYPE_CONNECT) {
                connected = true;
                for (int c = 0; c < 2; ++c) {
                    const char spam[] = "take me";
                    // Channel 0 is sent reliably and channel 1 unreliably, so both ways of
                    // delivery are tried against the host.
                    enet_peer_send(peer, enet_uint8(c), enet_packet_create(spam, sizeof spam, c ? 0 : ENET_PACKET_FLAG_RELIABLE));
                }
                // Sends the packets now and not at the next service call, by which time the host's
                // disconnect may have arrived.
                enet_host_flush(host);
            }
            // ENet hands over ownership of a received packet, so it has to be destroyed here.
            if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
            if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
                disconnected = true;
                disconnectData = e.data;
            }
        }
    }
};

TEST(NetLink, AnotherMachineIsRefusedAndNothingOfItIsDelivered) {
    End host, joiner;
    uint16_t port = 0;
    ASSERT_NO_FATAL_FAILURE(openPair(host, joiner, port));

    // Joins by name and not by number, so this also covers the lookup of a host name.
    End third(plat::netJoin("localhost", port));
    ASSERT_NE(third.link, nullptr);
    Intruder intruder;
    intruder.start(port);
    ASSERT_TRUE(pump({&host, &joiner, &third},
                     [&] {
                         // The intruder is no End and pump does not know it, so it is serviced
                         // from inside the condition.
                         intruder.service();
                         return !third.got.empty() && intruder.disconnected;
                     },
                     5000));
    ASSERT_EQ(third.got.size(), 1u);
    EXPECT_EQ(third.got[0].kind, NetEventKind::Refused);
    EXPECT_FALSE(third.send("me too", true));
    EXPECT_TRUE(intruder.connected) << "ENet let it in, so that it could send";
    // The host gives 2 as its disconnect data when it turns somebody away; the half-open test
    // looks for the same value.
    EXPECT_EQ(intruder.disconnectData, 2u);

    // The host heard of nobody but its peer, which it still hears.
    ASSERT_TRUE(joiner.send("still here", true));
    ASSERT_TRUE(pump({&host, &joiner}, [&] { return host.count(NetEventKind::Received) == 1; }, 3000));
    // Exactly Connected and one Received: neither the intruder's two packets nor the third
    // player's attempt left an event.
    ASSERT_EQ(host.got.size(), 2u);
    EXPECT_EQ(host.got[0].kind, NetEventKind::Connected);
    EXPECT_EQ(text(host.got[1]), "still here");
}

// Bytes no program of ours sends: random lengths and contents, and some that
// look like the start of ENet's header (the connect peer id, our peer's id 0).
std::vector<Bytes> garbage() {
    std::vector<Bytes> out;
    // A fixed seed makes the same junk on each run, so a failure can be repeated. The upper half
    // of the state is used because the low bits of such a generator repeat after short periods.
    uint32_t x = 12345;
    auto next = [&x] {
        x = x * 1103515245 + 12345;
        return x >> 16;
    };
    for (int i = 0; i < 600; ++i) {
        // Lengths run from 0 to 1499. Short ones skip the header bytes set below, which need at
        // least two.
        Bytes b(next() % 1500);
        for (uint8_t& c : b) c = uint8_t(next());
        if (i % 3 == 1 && b.size() >= 2) b[0] = 0x0F, b[1] = 0xFF;
        if (i % 3 == 2 && b.size() >= 2) b[0] = 0x00, b[1] = 0x00;
        out.push_back(std::move(b));
    }
    out.push_back({});
    // With the empty datagram before it, this large one brings the list to 602.
    out.push_back(Bytes(60000, 0xFF));
    return out;
}

TEST(NetLink, GarbageDatagramsAreNeitherDeliveredNorFatal) {
    End host(plat::netHost(0));
    ASSERT_NE(host.link, nullptr);
    const uint16_t port = plat::netLocalPort(host.link);
    testing::UdpSocket vandal;
    const std::vector<Bytes> junk = garbage();
    for (size_t i = 0; i < junk.size(); ++i) {
        vandal.sendTo(port, junk[i]);
        // Serviced now and then, so the junk reaches the link and does not merely overflow the
        // socket's buffer.
        if (i % 20 == 0) host.service(1);
    }
    // Leaves time for junk still queued to be read before the events are checked.
    pump({&host}, [] { return false; }, 200);
    EXPECT_TRUE(host.got.empty());

    End joiner(plat::netJoin("127.0.0.1", port));
    ASSERT_TRUE(connect(host, joiner));
    const uint16_t joinerPort = plat::netLocalPort(joiner.link);
    ASSERT_NE(joinerPort, 0);
    for (size_t i = 0; i < junk.size(); ++i) {
        // Odd entries go to the host and even ones to the joiner, so both ends are pelted while
        // they talk.
        vandal.sendTo(i % 2 ? port : joinerPort, junk[i]);
        if (i % 50 == 0) {
            ASSERT_TRUE(joiner.send(label("j", i / 50), true));
            ASSERT_TRUE(host.send(label("h", i / 50), false));
        }
        if (i % 10 == 0) {
            host.service(1);
            joiner.service(1);
        }
    }
    // Genuine packets go out at 0, 50 and so on up to 600, which is 13 times; (602 + 49) / 50 is
    // also 13.
    const size_t sent = (junk.size() + 49) / 50;
    ASSERT_TRUE(pump({&host, &joiner},
                     [&] { return host.received(true).size() == sent && joiner.received(false).size() == sent; },
                     5000));
    pump({&host, &joiner}, [] { return false; }, 100);
    // Exactly the genuine packets, in order, and nothing else.
    ASSERT_EQ(host.got.size(), 1 + sent);
    ASSERT_EQ(joiner.got.size(), 1 + sent);
    for (size_t i = 0; i < sent; ++i) {
        EXPECT_EQ(text(host.got[1 + i]), label("j", i));
        EXPECT_EQ(text(joiner.got[1 + i]), label("h", i));
    }
}

// High byte first whatever the machine's own order is, so 0x1234 becomes 12 34. put32 builds on it
// by sending the upper half first.
void put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

void put32(Bytes& b, uint32_t v) {
    put16(b, v >> 16);
    put16(b, v & 0xFFFF);
}

// Reads back what put32 writes. The caller must have made sure that four bytes follow at.
uint32_t get32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// What ENet sends to ask in, made by hand: a header for nobody's peer id that
// carries a sent time, then CONNECT, each field in network order.
Bytes connectDatagram(uint32_t connectID, uint32_t data) {
    Bytes b;
    // The flag and the peer id share one 16-bit field. The flag is needed because ENet
    // acknowledges a command only if the header carries a sent time; the time itself may be 0.
    put16(b, uint32_t(ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) | ENET_PROTOCOL_MAXIMUM_PEER_ID);
    put16(b, 0);
    b.push_back(uint8_t(ENET_PROTOCOL_COMMAND_CONNECT) | uint8_t(ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE));
    b.push_back(0xFF);  // no channel
    put16(b, 1);        // reliable sequence number
    put16(b, 0);        // the stranger's peer id
    b.push_back(0xFF);  // session ids: the host picks
    b.push_back(0xFF);
    put32(b, 1400);   // mtu
    put32(b, 65536);  // window
    put32(b, 2);      // channels
    put32(b, 0);      // bandwidth in and out: unlimited
    put32(b, 0);
    put32(b, ENET_PEER_PACKET_THROTTLE_INTERVAL);
    put32(b, ENET_PEER_PACKET_THROTTLE_ACCELERATION);
    put32(b, ENET_PEER_PACKET_THROTTLE_DECELERATION);
    put32(b, connectID);
    put32(b, data);
    return b;
}

// Whether ENet's datagram holds a DISCONNECT that carries data. A host
// answering a connect sends ACKNOWLEDGE and VERIFY_CONNECT before it.
bool carriesDisconnect(const Bytes& b, uint32_t data) {
    if (b.size() < 2) return false;
    // The flag is the top bit of the first byte. With it the header is four bytes long, without it
    // the two bytes of the sent time are absent and the commands start earlier.
    size_t at = (b[0] << 8 & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? sizeof(ENetProtocolHeader) : 2;
    while (at < b.size()) {
        const int command = b[at] & ENET_PROTOCOL_COMMAND_MASK;
        const size_t size = command == ENET_PROTOCOL_COMMAND_ACKNOWLEDGE      ? sizeof(ENetProtocolAcknowledge)
                            : command == ENET_PROTOCOL_COMMAND_VERIFY_CONNECT ? sizeof(ENetProtocolVerifyConnect)
                            : command == ENET_PROTOCOL_COMMAND_DISCONNECT     ? sizeof(ENetProtocolDisconnect)
                                                                              : 0;
        // A command of another kind has size 0 here. Giving up on it keeps the walk from standing
        // still, and the length check keeps the reads below inside the datagram.
        if (size == 0 || at + size > b.size()) return false;
        // The data is the field straight after the command header. The first DISCONNECT decides;
        // later commands are not looked at.
        if (command == ENET_PROTOCOL_COMMAND_DISCONNECT) return get32(b, at + sizeof(ENetProtocolCommandHeader)) == data;
        at += size;
    }
    return false;
}

struct HalfOpenCase {
    const char* name;
    uint32_t data;
    bool refused;  // each stranger is told at once
};

// Strangers ask in from a new port every 25 ms and never acknowledge the
// answer; ENet alone would keep each one's slot some 30 s.
TEST(NetLink, AWaitingHostTakesItsGuestWhileStrangersLeaveConnectsHalfOpen) {
    // Compares the handmade datagram with ENet's own structures, so a field left out or of the
    // wrong width shows here and not as an unexplained silence from the host.
    ASSERT_EQ(connectDatagram(1, 1).size(), sizeof(ENetProtocolHeader) + sizeof(ENetProtocolConnect));
    // With our value a stranger looks like a real joiner, so the test expects no immediate answer.
    // With another value the host can turn it away at once, and the end of the loop checks that.
    const HalfOpenCase cases[] = {{"our connect value", kOurConnectData, false}, {"another value", 0x12345678, true}};
    for (const HalfOpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        End host(plat::netHost(0));
        ASSERT_NE(host.link, nullptr);
        const uint16_t port = plat::netLocalPort(host.link);
        // The sockets stay open until the case is over: each keeps its own port, and the answers
        // to it are read at the end.
        std::vector<std::unique_ptr<testing::UdpSocket>> strangers;
        std::unique_ptr<End> guest;
        Clock::time_point joined;
        const Clock::time_point start = Clock::now();
        while (msSince(start) < 4000 && !(guest && guest->count(NetEventKind::Connected))) {
            // Stranger n is due 25 * n ms after the start. A late loop catches up by one per turn,
            // and some 40 have asked by the time the guest comes.
            if (msSince(start) >= 25.0 * double(strangers.size())) {
                strangers.push_back(std::make_unique<testing::UdpSocket>());
                // The size is taken after the push, so connect ids start at 0x1001 and no two
                // strangers in a case share one.
                ASSERT_TRUE(strangers.back()->sendTo(port, connectDatagram(0x1000 + uint32_t(strangers.size()), c.data)));
            }
            // By now ENet alone would have had all its slots taken ten times over.
            if (!guest && msSince(start) >= 1000) {
                guest = std::make_unique<End>(plat::netJoin("127.0.0.1", port));
                joined = Clock::now();
            }
            host.service(1);
            if (guest) guest->service(1);
        }
        ASSERT_NE(guest, nullptr);
        // Its first connect is taken; one second leaves room for ENet to send it again.
        EXPECT_LT(msSince(joined), 1000);
        EXPECT_EQ(guest->got.size(), 1u);
        EXPECT_EQ(guest->count(NetEventKind::Connected), 1);
        EXPECT_EQ(host.got.size(), 1u) << "the strangers are never heard of";
        EXPECT_EQ(host.count(NetEventKind::Connected), 1);

        if (!c.refused) continue;
        // Gives the answer to the last stranger time to go out before the sockets are read.
        pump({&host, guest.get()}, [] { return false; }, 50);
        for (size_t i = 0; i < strangers.size(); ++i) {
            bool told = false;
            Bytes answer;
            // The disconnect need not be in the first datagram, so up to sixteen are searched for
            // it.
            for (int n = 0; n < 16 && !told && strangers[i]->receive(answer, 0); ++n)
                told = carriesDisconnect(answer, 2);
            EXPECT_TRUE(told) << "stranger " << i << " of " << strangers.size();
        }
    }
}

// Datagrams larger than ENet's buffer, up to the largest UDP carries, and
// small junk, as fast as this thread can send them while the two play.
TEST(NetLink, AFloodOfOversizeDatagramsNeitherEndsNorStarvesASession) {
    End host, joiner;
    uint16_t port = 0;
    ASSERT_NO_FATAL_FAILURE(openPair(host, joiner, port));
    testing::UdpSocket vandal;
    // From one byte over ENet's largest MTU up to 65507, which is 65535 less the IPv4 and UDP
    // headers. The first and last bytes values pass for a header with nobody's peer id.
    const std::vector<Bytes> junk = {Bytes(ENET_PROTOCOL_MAXIMUM_MTU + 1, 0x0F), Bytes(9000, 0x00),
                                     Bytes(20000, 0xFF), Bytes(65507, 0x80), Bytes(3, 0x0F)};
    // One entry for each batch of genuine packets. Its index is the number in the labels, and its
    // size the count sent so far.
    std::vector<Clock::time_point> sentAt;
    const Clock::time_point start = Clock::now();
    // Sent before each end is served: neither finds the flood paused.
    auto flood = [&] {
        for (const Bytes& b : junk) vandal.sendTo(port, b);
    };
    // Time normally ends the loop; the limit on turns only bounds it otherwise.
    for (int turn = 0; msSince(start) < 2000 && turn < 100000; ++turn) {
        flood();
        if (turn % 5 == 0) {
            ASSERT_TRUE(joiner.send(label("j", sentAt.size()), true));
            ASSERT_TRUE(host.send(label("h", sentAt.size()), true));
            ASSERT_TRUE(joiner.send("u", false));
            sentAt.push_back(Clock::now());
        }
        host.service(1);
        flood();
        joiner.service(1);
    }
    const size_t sent = sentAt.size();
    // With fewer batches the comparison below would say little.
    ASSERT_GT(sent, 20u);
    // A stall costs at most half a second: what was sent before that has come.
    const Clock::time_point end = Clock::now();
    // Counts the batches at least 500 ms old. Comparing counts is enough, since reliable packets
    // arrive in order and so the oldest come first.
    const auto due = size_t(std::count_if(sentAt.begin(), sentAt.end(), [&](Clock::time_point t) {
        return end - t >= std::chrono::milliseconds(500);
    }));
    EXPECT_GE(host.received(true).size(), due);
    EXPECT_GE(joiner.received(true).size(), due);
    // The result is not checked here, because the assertions that follow tell more exactly what is
    // missing.
    pump({&host, &joiner},
         [&] { return host.received(true).size() == sent && joiner.received(true).size() == sent; }, 3000);
    EXPECT_EQ(host.count(NetEventKind::Lost) + joiner.count(NetEventKind::Lost), 0);
    const std::vector<Got> atHost = host.received(true), atJoiner = joiner.received(true);
    ASSERT_EQ(atHost.size(), sent);
    ASSERT_EQ(atJoiner.size(), sent);
    for (size_t i = 0; i < sent; ++i) {
        EXPECT_EQ(text(atHost[i]), label("j", i));
        EXPECT_EQ(text(atJoiner[i]), label("h", i));
    }
}

TEST(NetLink, ThroughARelayWithDelayAndLoss) {
    End host(plat::netHost(0));
    ASSERT_NE(host.link, nullptr);
    // The joiner talks to the relay's port and the relay to the host's, so traffic both ways meets
    // the delay and the loss. The fixed seed is meant to keep runs alike.
    testing::Netem relay({"--forward", "127.0.0.1:" + std::to_string(plat::netLocalPort(host.link)), "--delay",
                          "40", "--jitter", "10", "--loss", "10", "--seed", "3", "--idle", "5", "--seconds", "60"});
    ASSERT_NE(relay.port(), 0);
    End joiner(plat::netJoin("127.0.0.1", relay.port()));
    // More than the usual three seconds, as packets of the handshake itself may be lost and have
    // to be sent again.
    ASSERT_TRUE(connect(host, joiner, 8000));

    constexpr int kReliable = 30, kUnreliable = 200;
    for (int i = 0; i < kUnreliable; ++i) {
        // The reliable packets go out between the first 30 unreliable ones, so resending them has
        // to work alongside other traffic.
        if (i < kReliable) {
            ASSERT_TRUE(joiner.send(label("r", i), true));
            ASSERT_TRUE(host.send(label("r", i), true));
        }
        ASSERT_TRUE(joiner.send(label("u", i), false));
        pump({&host, &joiner}, [] { return false; }, 5);
    }
    // Waits for the reliable packets alone. Lost unreliable ones never come, so waiting for all
    // 200 would run out of time.
    ASSERT_TRUE(pump({&host, &joiner},
                     [&] { return host.received(true).size() == kReliable && joiner.received(true).size() == kReliable; },
                     15000));
    for (End* e : {&host, &joiner}) {
        const std::vector<Got> r = e->received(true);
        for (int i = 0; i < kReliable; ++i) EXPECT_EQ(text(r[size_t(i)]), label("r", i));
    }
    // Unreliable ones: some lost, none twice, none out of order.
    const std::vector<Got> u = host.received(false);
    // At least one of 200 must be missing, or the relay dropped nothing and the test proved
    // little. ENet also discards an unreliable packet overtaken by a later one, so jitter can cost
    // some as well.
    EXPECT_LT(u.size(), size_t(kUnreliable));
    EXPECT_GT(u.size(), size_t(kUnreliable) / 2);
    int previous = -1;
    for (const Got& g : u) {
        const int n = std::stoi(text(g).substr(1));
        // Strictly greater rules out repeats and swaps at once: after "u57" neither 57 nor 56 may
        // come.
        EXPECT_GT(n, previous);
        previous = n;
    }
    // 40 ms each way, and ENet's mean follows from its first guess of 500 ms.
    const uint32_t rtt = plat::netStats(joiner.link).roundTripMs;
    // Two ways of at least 40 - 10 ms make 60, so a smaller value would mean the relay was
    // bypassed or the figure is wrong.
    EXPECT_GE(rtt, 60u);
    EXPECT_LT(rtt, 500u);
    EXPECT_TRUE(relay.stop(5000));
}

TEST(NetLink, LocalAddressesAreDottedIpv4ButLoopback) {
    // Sixteen bytes hold the longest dotted address, 15 characters, and its terminator.
    char addresses[8][16];
    EXPECT_EQ(plat::netLocalAddresses(addresses, 0), 0);
    const int n = plat::netLocalAddresses(addresses, 8);
    // Zero is accepted, since a machine may have no address but loopback.
    ASSERT_GE(n, 0);
    ASSERT_LE(n, 8);
    for (int i = 0; i < n; ++i) {
        in_addr a{};
        EXPECT_EQ(inet_pton(AF_INET, addresses[i], &a), 1) << addresses[i];
        // The top byte in host order is the first number of the address; 127 there marks the whole
        // loopback range.
        EXPECT_NE(ntohl(a.s_addr) >> 24, 127u) << addresses[i];
    }
}

}  // namespace
}  // namespace vx
