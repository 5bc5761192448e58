// What strangers may send the meeting server, each with what the server must
// do: answer an address that has not shown it hears no more than it sent,
// keep no slot or memory for it, and go on serving the players.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <random>

#include "tests/meet/test_support.h"

namespace vx::meet_test {
namespace {

// The bytes waiting on a socket that its ENet host no longer reads.
size_t drain(int fd) {
    size_t total = 0;
    uint8_t buffer[65536];
    for (int i = 0; i < 10000; ++i) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0) break;
        total += size_t(n);
    }
    return total;
}

struct Outcome {
    size_t sent = 0, back = 0;  // UDP payload bytes from the attacker and to it
    bool dropped = false;       // the server holds nothing of it any more
};

struct AttackTest : MeetServerTest {
    // A host that registers after the attack: the server still serves.
    bool stillServes() {
        Client& h = connect("127.0.0.9");
        return !host(h).empty();
    }

    // A client that connects and sends a first message, then hears nothing
    // more: what an address someone else gave would do. The only peer.
    Outcome silentAfter(const MeetMessage& first) {
        Client& c = connect("127.0.0.5");
        Outcome o;
        if (!pump([&] { return c.connected; })) return o;
        c.send(first);
        c.serviced = false;
        // ENet resends what is not acknowledged; the proof's time runs out.
        pump([&] {
            o.back += drain(c.host->socket);
            return false;
        }, 700);
        nowMs += 2000;
        pump([&] {
            o.back += drain(c.host->socket);
            return false;
        }, 1500);
        o.sent = c.host->totalSentData;
        o.back += c.host->totalReceivedData;
        o.dropped = server->counts().peers == 0;
        return o;
    }
};

void report(const char* attack, const Outcome& o, const char* what) {
    std::printf("attack | %-44s | sent %6zu | back %6zu | %s\n", attack, o.sent, o.back, what);
}

TEST_F(AttackTest, JunkDatagramsOfAnySizeGetNoAnswer) {
    start();
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(0x7F000001);
    std::mt19937 random(7);
    Outcome o;
    for (size_t size : {1, 2, 4, 12, 48, 100, 1400, 4095, 4096, 4097, 9000, 65000}) {
        for (int copy = 0; copy < 20; ++copy) {
            std::vector<uint8_t> junk(size);
            for (uint8_t& b : junk) b = uint8_t(random());
            if (sendto(fd, junk.data(), size, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) == ssize_t(size))
                o.sent += size;
        }
    }
    pump([&] {
        o.back += drain(fd);
        return false;
    }, 300);
    close(fd);
    report("240 junk datagrams of 1 to 65000 bytes", o, "nothing back, still serves");
    EXPECT_EQ(o.back, 0u);
    EXPECT_EQ(server->counts().peers, 0u);
    EXPECT_TRUE(stillServes());
}

TEST_F(AttackTest, ConnectsNeverAcknowledgedGetOneAnswerEachAndLeaveNoSlot) {
    MeetLimits l;
    l.peers = 48;
    start(l);
    // Connects from an address that never answers: as many as the slots.
    std::vector<Client*> strangers;
    for (int i = 0; i < 48; ++i) {
        Client& c = connect("127.0.0.3");
        c.serviced = false;
        strangers.push_back(&c);
    }
    Outcome o;
    // Past ENet's first resend at 500 ms and its second at 1.5 s.
    pump([&] {
        for (Client* c : strangers) o.back += drain(c->host->socket);
        return false;
    }, 1700);
    for (Client* c : strangers) o.sent += c->host->totalSentData;
    report("48 connects never acknowledged", o, "one answer each, then the slot is free");
    EXPECT_LE(o.back, o.sent);
    EXPECT_GT(o.back, 0u);
    // 48 slots, of which a quarter are kept free by letting the oldest go.
    EXPECT_EQ(server->counts().halfOpen, 36u);
    EXPECT_EQ(server->counts().peers, 0u);
    nowMs += 3000;  // each half-open connect has had its time
    server->sweep();
    EXPECT_EQ(server->counts().halfOpen, 0u);
    EXPECT_TRUE(stillServes());
}

TEST_F(AttackTest, AConnectWhoseAnswerWasLostIsAnsweredWhenItComesAgain) {
    start();
    Client& c = connect();
    c.serviced = false;
    pumpFor(100);
    // The answer is lost on the way: the client asks again after 500 ms.
    const size_t lost = drain(c.host->socket);
    EXPECT_EQ(lost, 48u);
    c.serviced = true;
    EXPECT_TRUE(pump([&] { return c.connected; }, 2500));
    EXPECT_FALSE(host(c).empty());
}

TEST_F(AttackTest, AConnectionWithNothingToDoEndsAfterAMinute) {
    start();
    Client& c = connect();
    ASSERT_TRUE(greet(c, codeMessage(MeetKind::Join, "ABCDEF")));
    ASSERT_TRUE(waitFor(c, MeetKind::Refused));
    nowMs += 59999;
    pumpFor(50);
    EXPECT_EQ(server->counts().peers, 1u);
    nowMs += 1;
    EXPECT_TRUE(pump([&] { return c.closed && server->counts().peers == 0; }));
}

TEST_F(AttackTest, AnAddressThatNeverHearsTheCheckGetsLessThanItSent) {
    start();
    for (MeetKind kind : {MeetKind::Register, MeetKind::Join, MeetKind::Watch}) {
        SCOPED_TRACE(int(kind));
        MeetMessage first = kind == MeetKind::Register ? registerMessage() : codeMessage(kind, "ABCDEF");
        const Outcome o = silentAfter(first);
        report(kind == MeetKind::Register ? "register, the check never heard"
               : kind == MeetKind::Join   ? "join, the check never heard"
                                          : "watch, the check never heard",
               o, "Check alone, then dropped at 2 s");
        EXPECT_GT(o.sent, 0u);
        EXPECT_LE(o.back, o.sent);
        EXPECT_TRUE(o.dropped);
    }
    EXPECT_TRUE(stillServes());
}

TEST_F(AttackTest, WhatBreaksTheGreetingIsDroppedWithoutAWord) {
    start(roomy());
    struct Case {
        const char* name;
        std::function<void(Client&)> act;
        uint64_t waitMs;  // server time that passes after it
    };
    const Case cases[] = {
        {"connects and says nothing for 5 s", [](Client&) {}, 5000},
        {"a relayed packet first",
         [](Client& c) {
             const Bytes payload{1, 2};
             c.send(withData(MeetKind::Relay, payload));
         },
         0},
        {"bytes that are no message first", [](Client& c) { c.sendBytes(Bytes{0xFF, 0x00, 0x01}); }, 0},
        {"a wrong proof",
         [&](Client& c) {
             c.send(codeMessage(MeetKind::Join, "ABCDEF"));
             // The check comes; the proof is another number.
             pump([&] { return !c.inbox.empty(); });
             const uint64_t cookie = c.inbox.empty() ? 0 : c.inbox.front().message.number;
             c.inbox.clear();
             c.send(plain(MeetKind::Proof, cookie + 1));
         },
         0},
        {"a second first message before the proof",
         [&](Client& c) {
             c.send(codeMessage(MeetKind::Join, "ABCDEF"));
             pump([&] { return !c.inbox.empty(); });
             c.inbox.clear();
             c.send(codeMessage(MeetKind::Join, "ABCDEG"));
         },
         0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Client& c = connect();
        ASSERT_TRUE(pump([&] { return c.connected; }));
        k.act(c);
        pumpFor(50);
        nowMs += k.waitMs;
        EXPECT_TRUE(pump([&] { return server->counts().peers == 0; }));
        pumpFor(50);
        EXPECT_TRUE(c.inbox.empty());
        report(k.name, Outcome{}, "dropped, nothing sent");
    }
}

TEST_F(AttackTest, AConnectOfAnotherProgramHoldsNothing) {
    start();
    Client& c = connect("127.0.0.1", 0x56524C58);  // the game's own connect value
    pumpFor(200);
    EXPECT_EQ(server->counts().peers, 0u);
    EXPECT_TRUE(c.inbox.empty());
    report("a connect with another program's value", Outcome{}, "reset at once");
}

TEST_F(AttackTest, OneAddressHoldsNoMoreConnectionsThanItsShare) {
    MeetLimits l;
    l.peersPerAddress = 4;
    start(l);
    std::vector<Client*> many;
    for (int i = 0; i < 7; ++i) many.push_back(&connect("127.0.0.4"));
    pumpFor(300);
    int connected = 0;
    for (Client* c : many) connected += c->connected;
    EXPECT_EQ(connected, 4);
    report("7 connections from one address, 4 allowed", Outcome{}, "the other 3 never answered");
    EXPECT_TRUE(stillServes());
}

TEST_F(AttackTest, GuessingCodesIsPacedAndPairsNobody) {
    start();
    Client& h = connect("127.0.0.9");
    const std::string code = host(h);
    ASSERT_FALSE(code.empty());
    // One connection trying code after code, never the live one.
    Client& g = connect("127.0.0.6");
    MeetMessage guess = codeMessage(MeetKind::Join, code[0] == 'A' ? "BBBBBB" : "AAAAAA");
    ASSERT_TRUE(greet(g, guess));
    int noGame = 0, tooMany = 0;
    for (int i = 0; i < 20; ++i) {
        auto refused = waitFor(g, MeetKind::Refused);
        ASSERT_TRUE(refused) << i;
        noGame += refused->message.reason == MeetRefusal::NoGame;
        tooMany += refused->message.reason == MeetRefusal::TooMany;
        if (i < 19) g.send(guess);
    }
    EXPECT_EQ(noGame, 6);
    EXPECT_EQ(tooMany, 14);
    EXPECT_FALSE(h.take(MeetKind::Paired));
    report("20 guesses from one address at once", Outcome{}, "6 looked up, 14 told to wait");
}

TEST_F(AttackTest, AStrangerCannotOpenOrUseSomeoneElsesRelay) {
    start(roomy());
    Client& h = connect();
    Client& g = connect();
    const std::string code = host(h);
    ASSERT_TRUE(greet(g, codeMessage(MeetKind::Join, code.c_str())));
    auto paired = waitFor(g, MeetKind::Paired);
    ASSERT_TRUE(paired && waitFor(h, MeetKind::Paired));
    const uint64_t token = paired->message.number;
    // A stranger who somehow holds the token, from a connection of its own.
    Client& s = connect();
    ASSERT_TRUE(greet(s, codeMessage(MeetKind::Watch, code.c_str())));
    s.send(plain(MeetKind::RelayOpen, token));
    h.send(plain(MeetKind::RelayOpen, token));
    const Bytes payload{42};
    s.send(withData(MeetKind::Relay, payload));
    pumpFor(150);
    EXPECT_FALSE(h.take(MeetKind::Relay));
    EXPECT_FALSE(g.take(MeetKind::Relay));
    EXPECT_FALSE(s.take(MeetKind::RelayOpen));
    EXPECT_FALSE(h.take(MeetKind::RelayOpen));  // the guest has not opened it
    report("a stranger with the pair's token", Outcome{}, "no relay opened, nothing forwarded");
}

TEST_F(AttackTest, AMessageStillArrivingPastTheBoundIsDropped) {
    MeetLimits l;
    l.waitingBytesInAll = 64 << 10;
    start(l);
    Client& c = connect();
    ASSERT_TRUE(pump([&] { return c.connected; }));
    const Bytes big(1 << 20, 0x11);
    c.send(withData(MeetKind::Relay, big));
    EXPECT_TRUE(pump([&] { return server->counts().peers == 0; }));
    report("a 1 MiB message with 64 KiB allowed in all", Outcome{}, "its sender dropped");
    EXPECT_TRUE(stillServes());
}

}  // namespace
}  // namespace vx::meet_test
