// Links that meet through a server: punching between two of them on
// loopback, and the relayed link, through a stand-in server of a few lines
// that passes every packet of one of its two peers to the other.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/common/net_link.h"
#include "platform/platform.h"
#include "tests/platform/common/test_support.h"

namespace vx {
namespace {

using plat::NetEventKind;
using plat::NetPunchResult;
using testing::Bytes;
using testing::End;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kLoopback = 0x7F000001;
constexpr uint32_t kServerData = 0x12345678;
// The first byte tells the two kinds of packet apart, so the values must differ: unwrap() refuses
// 0xEE and ended() refuses 0xAA.
constexpr uint8_t kWrapped = 0xAA, kEnded = 0xEE;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// The stand-in server: its two peers' packets go to the other, on the same channel.
struct Forwarder {
    // Stays null if ENet cannot make the host, and port then stays 0. serve() and the destructor
    // allow for that; sayEnded() needs a host.
    ENetHost* host = nullptr;
    // In order of connecting. The peers belong to host and go with it in enet_host_destroy, so
    // they are not freed here.
    std::vector<ENetPeer*> peers;
    uint16_t port = 0;
    Forwarder() {
        enet_initialize();
        // The port is left at 0, so the system picks a free one and tests running side by side do
        // not collide. The number is read back from the socket below.
        ENetAddress a{};
        enet_address_set_host(&a, "127.0.0.1");
        host = enet_host_create(&a, 4, 2, 0, 0);
        ENetAddress bound{};
        if (host && enet_socket_get_address(host->socket, &bound) == 0) port = bound.port;
    }
    ~Forwarder() {
        if (host) enet_host_destroy(host);
    }
    void serve() {
        ENetEvent e;
        // The timeout of 0 keeps this from blocking, and the bound of 64 events hands the turn
        // back to the ends even while packets keep coming.
        for (int i = 0; i < 64 && host && enet_host_service(host, &e, 0) > 0; ++i) {
            if (e.type == ENET_EVENT_TYPE_CONNECT) peers.push_back(e.peer);
            if (e.type != ENET_EVENT_TYPE_RECEIVE) continue;
            for (ENetPeer* p : peers)
                if (p != e.peer) {
                    // Each receiver gets a packet of its own, because a successful enet_peer_send
                    // hands the packet to ENet. Copying the flags keeps a reliable packet reliable
                    // on its second leg. With only one peer connected, nothing is passed on.
                    ENetPacket* copy = enet_packet_create(e.packet->data, e.packet->dataLength, e.packet->flags);
                    enet_peer_send(p, e.channelID, copy);
                }
            // ENet leaves a received packet to the receiver, so it is destroyed once the copies
            // are made.
            enet_packet_destroy(e.packet);
        }
        // Sends the queued copies now; otherwise they would wait for the next enet_host_service.
        if (host) enet_host_flush(host);
    }
    // Says to every peer what the meeting's end of a relay says.
    void sayEnded() {
        const uint8_t ended[] = {kEnded};
        for (ENetPeer* p : peers) enet_peer_send(p, 0, enet_packet_create(ended, 1, ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(host);
    }
};

// Puts the mark before the payload: 01 02 becomes AA 01 02. assign() drops whatever out held
// before, so a buffer can be used again.
bool wrap(const uint8_t* payload, size_t size, std::vector<uint8_t>& out) {
    out.assign(1, kWrapped);
    out.insert(out.end(), payload, payload + size);
    return true;
}
// The payload points into data without a copy, so it lasts only as long as the packet does. A lone
// AA is a valid wrap of an empty payload, with size 0.
bool unwrap(const uint8_t* data, size_t size, const uint8_t** payload, size_t* payloadSize) {
    if (size < 1 || data[0] != kWrapped) return false;
    *payload = data + 1;
    *payloadSize = size - 1;
    return true;
}
bool ended(const uint8_t* data, size_t size) { return size == 1 && data[0] == kEnded; }
// Filled by position: wrap, unwrap, ended.
constexpr plat::NetRelayCodec kCodec = {wrap, unwrap, ended};

// Serves the server and both ends until done() holds, for limitMs at most.
template <class Done>
bool pump(Forwarder& server, End& a, End& b, Done done, double limitMs) {
    const Clock::time_point start = Clock::now();
    while (msSince(start) < limitMs) {
        server.serve();
        a.service(1);
        b.service(1);
        // Asked only after the server and both ends have had a turn, so what arrived in this round
        // already counts.
        if (done()) return true;
    }
    return false;
}

// The server's events of an end, taken until it has connected.
bool serverConnected(Forwarder& server, End& a, End& b) {
    // Events are taken straight from the links, not through End::service, since the tests later
    // wait for exactly one Connected of the session itself. Once an end is in, the short-circuit
    // stops servicing its link here, so no later event of it is taken and lost.
    bool aIn = false, bIn = false;
    const Clock::time_point start = Clock::now();
    while (msSince(start) < 3000 && !(aIn && bIn)) {
        server.serve();
        aIn = aIn || plat::netServerService(a.link, 1).kind == NetEventKind::Connected;
        bIn = bIn || plat::netServerService(b.link, 1).kind == NetEventKind::Connected;
    }
    return aIn && bIn;
}

struct PunchCase {
    const char* name;
    bool hostKnowsGuest;   // the guest's address is among the host's candidates
    bool guestTriesDecoy;  // the guest tries a port where nobody answers first
    uint64_t guestToken;   // the host's is 77
    // What both ends must report: Found if true, Failed if false.
    bool found;
};

class Punching : public ::testing::TestWithParam<PunchCase> {};

TEST_P(Punching, TheFirstAddressThatAnswersWithTheTokenIsFound) {
    const PunchCase& c = GetParam();
    Forwarder server;
    ASSERT_NE(server.port, 0);
    // Port 0 lets the system choose, which is why both ports are read back below before they are
    // given out as candidates.
    End host(plat::netHostMeeting(0, "127.0.0.1", server.port, kServerData));
    End guest(plat::netJoinMeeting("127.0.0.1", server.port, kServerData));
    ASSERT_NE(host.link, nullptr);
    ASSERT_NE(guest.link, nullptr);
    ASSERT_TRUE(serverConnected(server, host, guest));
    const uint16_t hostPort = plat::netLocalPort(host.link), guestPort = plat::netLocalPort(guest.link);
    ASSERT_NE(guestPort, 0);
    // Nobody listens there: the port of a socket just closed.
    End gone(plat::netHost(0));
    const uint16_t decoyPort = plat::netLocalPort(gone.link);
    plat::netClose(gone.link);
    gone.link = nullptr;

    const plat::NetAddress toGuest[] = {{kLoopback, guestPort}};
    std::vector<plat::NetAddress> toHost;
    if (c.guestTriesDecoy) toHost.push_back({kLoopback, decoyPort});
    toHost.push_back({kLoopback, hostPort});
    // A count of 0 gives the host no candidate at all, though the array is passed; it can then
    // learn the guest's address only from the guest's own probe.
    plat::netPunch(host.link, toGuest, c.hostKnowsGuest ? 1 : 0, 77);
    plat::netPunch(guest.link, toHost.data(), int(toHost.size()), c.guestToken);
    const Clock::time_point start = Clock::now();
    plat::NetAddress hostFound, guestFound;
    NetPunchResult h = NetPunchResult::Trying, g = NetPunchResult::Trying;
    // Runs until neither end is still trying. The 4000 ms must outlast kNetPunchMs, or the failing
    // case would end with Trying instead of Failed.
    while ((h == NetPunchResult::Trying || g == NetPunchResult::Trying) && msSince(start) < 4000) {
        server.serve();
        host.service(5);
        guest.service(5);
        h = plat::netPunchResult(host.link, &hostFound);
        g = plat::netPunchResult(guest.link, &guestFound);
    }
    if (!c.found) {
        EXPECT_EQ(h, NetPunchResult::Failed);
        EXPECT_EQ(g, NetPunchResult::Failed);
        // The clock starts after both netPunch calls, so the time measured can fall a little short
        // of the full punching time; the 50 ms allow for it.
        EXPECT_GE(msSince(start), plat::kNetPunchMs - 50) << "punching gives up only after its time";
        return;
    }
    ASSERT_EQ(g, NetPunchResult::Found);
    ASSERT_EQ(h, NetPunchResult::Found);
    EXPECT_EQ(guestFound.ip, kLoopback);
    EXPECT_EQ(guestFound.port, hostPort);
    // Holds also where the host was given no candidate.
    EXPECT_EQ(hostFound.port, guestPort);
    EXPECT_LT(msSince(start), 1000) << "loopback answers at once";

    // The session's connect then runs to the address found.
    ASSERT_TRUE(plat::netConnectPeer(guest.link, guestFound));
    ASSERT_TRUE(pump(server, host, guest,
                     [&] { return host.count(NetEventKind::Connected) == 1 && guest.count(NetEventKind::Connected) == 1; },
                     3000));
    ASSERT_TRUE(host.send("over the punched path", true));
    ASSERT_TRUE(pump(server, host, guest, [&] { return guest.received(true).size() == 1; }, 3000));
    EXPECT_EQ(testing::text(guest.received(true)[0]), "over the punched path");
}

INSTANTIATE_TEST_SUITE_P(
    NetMeeting, Punching,
    ::testing::Values(PunchCase{"BothKnowEachOther", true, false, 77, true},
                      // The host hears the guest's probe first and tries where it came from.
                      PunchCase{"OnlyTheGuestKnowsTheHost", false, false, 77, true},
                      PunchCase{"ADeadCandidateComesFirst", true, true, 77, true},
                      PunchCase{"AnotherPairingsToken", true, false, 78, false}),
    [](const ::testing::TestParamInfo<PunchCase>& p) { return std::string(p.param.name); });

// Both ends relayed through the stand-in server.
struct RelayedPair {
    // Declared before the ends, so it is destroyed after them and outlives their links.
    Forwarder server;
    End host, guest;
    // The host makes its end at once, or as the meeting does, once the
    // guest's opening has come.
    void open(bool hostWaitsForOpening) {
        // A failed ASSERT returns from open() alone, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop the test too.
        ASSERT_NE(server.port, 0);
        host.link = plat::netHostMeeting(0, "127.0.0.1", server.port, kServerData);
        guest.link = plat::netJoinMeeting("127.0.0.1", server.port, kServerData);
        ASSERT_TRUE(serverConnected(server, host, guest));
        // The relayed link takes the place of the meeting's link in the End, so the old pointer is
        // not used again.
        guest.link = plat::netRelay(guest.link, kCodec, false);
        ASSERT_NE(guest.link, nullptr);
        if (hostWaitsForOpening) {
            bool heard = false;
            const Clock::time_point start = Clock::now();
            while (!heard && msSince(start) < 3000) {
                server.serve();
                guest.service(1);
                // Read as a server event, so that the test itself sees the opening and can
                // recognise it with netRelayOpening.
                const plat::NetEvent e = plat::netServerService(host.link, 1);
                heard = e.kind == NetEventKind::Received && plat::netRelayOpening(kCodec, e.data, e.size);
            }
            ASSERT_TRUE(heard);
        }
        // The flag tells the new link that the opening was already taken off the wire above.
        host.link = plat::netRelay(host.link, kCodec, hostWaitsForOpening);
        ASSERT_NE(host.link, nullptr);
        ASSERT_TRUE(pump(server, host, guest,
                         [&] {
                             return host.count(NetEventKind::Connected) == 1 &&
                                    guest.count(NetEventKind::Connected) == 1;
                         },
                         3000));
    }
};

TEST(NetRelay, PacketsCrossTheServerBothWaysKeepingWhetherTheyAreReliable) {
    for (bool sawOpening : {false, true}) {
        SCOPED_TRACE(sawOpening ? "the host waits for the guest's opening" : "both open at once");
        RelayedPair pair;
        ASSERT_NO_FATAL_FAILURE(pair.open(sawOpening));
        Bytes big(200000);
        // i * 7 alone repeats every 256 bytes, so pieces put together in the wrong order could go
        // unseen. The i / 300 shifts the pattern: byte 0 is 0, byte 256 is 0 again, but byte 512
        // is 3584 + 1, which is 1.
        for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 7 + i / 300);
        ASSERT_TRUE(plat::netSend(pair.host.link, big.data(), big.size(), true));
        // Sent unreliably as u0, u1, u2; the check below expects all three, with u2 last.
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(pair.guest.send(testing::label("u", size_t(i)), false));
        ASSERT_TRUE(pair.guest.send("r", true));
        ASSERT_TRUE(pump(pair.server, pair.host, pair.guest,
                         [&] {
                             return pair.guest.received(true).size() == 1 && pair.host.received(true).size() == 1 &&
                                    pair.host.received(false).size() == 3;
                         },
                         3000));
        EXPECT_EQ(pair.guest.received(true)[0].data, big);
        EXPECT_EQ(testing::text(pair.host.received(true)[0]), "r");
        EXPECT_EQ(testing::text(pair.host.received(false)[2]), "u2");
        EXPECT_EQ(pair.host.count(NetEventKind::Connected), 1) << "the opening said again is not a second connect";
    }
}

TEST(NetRelay, TheOtherEndsGoodbyeOrTheServersEndOfTheRelayClosesTheLink) {
    {
        RelayedPair pair;
        ASSERT_NO_FATAL_FAILURE(pair.open(false));
        plat::netClose(pair.guest.link);
        pair.guest.link = nullptr;
        // An End without a link, standing in for the guest already closed, since pump() services
        // two ends.
        End none;
        ASSERT_TRUE(pump(pair.server, pair.host, none, [&] { return pair.host.count(NetEventKind::Closed) == 1; }, 3000));
    }
    {
        RelayedPair pair;
        ASSERT_NO_FATAL_FAILURE(pair.open(false));
        pair.server.sayEnded();
        ASSERT_TRUE(pump(pair.server, pair.host, pair.guest,
                         [&] {
                             return pair.host.count(NetEventKind::Closed) == 1 &&
                                    pair.guest.count(NetEventKind::Closed) == 1;
                         },
                         3000));
        // Once the relay has ended, a send must be refused, not queued.
        EXPECT_FALSE(pair.host.send("after the end", true));
    }
}

TEST(NetRelay, AnEndTheOtherNeverOpensIsUnreachableAfterTheConnectTime) {
    Forwarder server;
    End host(plat::netHostMeeting(0, "127.0.0.1", server.port, kServerData));
    End guest(plat::netJoinMeeting("127.0.0.1", server.port, kServerData));
    ASSERT_TRUE(serverConnected(server, host, guest));
    // Only the guest switches to the relay; the host stays on its meeting link, so no opening ever
    // answers the guest's.
    guest.link = plat::netRelay(guest.link, kCodec, false);
    const Clock::time_point start = Clock::now();
    // The 7000 ms must be longer than kNetConnectTimeoutMs, or pump() would give up before the
    // link does.
    ASSERT_TRUE(pump(server, host, guest, [&] { return guest.count(NetEventKind::Unreachable) == 1; }, 7000));
    // The clock starts just after netRelay, so up to 100 ms less than the full connect time is
    // accepted.
    EXPECT_GE(msSince(start), plat::kNetConnectTimeoutMs - 100);
    EXPECT_EQ(guest.count(NetEventKind::Connected), 0);
    // What the server says besides the relay stays the meeting's.
    EXPECT_EQ(host.count(NetEventKind::Received), 0) << "the host's session hears nothing of the guest's openings";
}

}  // namespace
}  // namespace vx
