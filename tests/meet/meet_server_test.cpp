/*
 * Runs a real meeting server on loopback against small ENet clients, all served from the test's
 * own thread. A test calls start first, because connect needs the port it sets. greet then carries
 * a client through its first message, the Check and the Proof, and waitFor serves everyone until
 * the wanted message is in that client's inbox. From there the tests follow a code through
 * pairing, relaying, watching and expiry. Server time moves only when a test adds to nowMs, while
 * the pump times are real milliseconds, so waiting for a packet never uses up a limit that counts
 * time.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "tests/meet/test_support.h"

namespace vx::meet_test {
namespace {

constexpr uint32_t kLoopback = 0x7F000001;

MeetMessage join(const char* code, uint8_t addresses = 0) {
    MeetMessage m = codeMessage(MeetKind::Join, code);
    m.addresses.count = addresses;
    for (uint8_t i = 0; i < addresses; ++i) m.addresses.at[i] = {0x0A000002u + i, uint16_t(27183 + i)};
    return m;
}

TEST_F(MeetServerTest, AHostGetsACodeAndAGuestIsPairedWithIt) {
    start(roomy());
    Client& h = connect();
    MeetMessage reg = registerMessage();
    reg.addresses.count = 2;
    reg.addresses.at[0] = {0xC0A80105, 27183};
    reg.addresses.at[1] = {0x0A000001, 27183};
    ASSERT_TRUE(greet(h, reg));
    auto registered = waitFor(h, MeetKind::Registered);
    ASSERT_TRUE(registered);
    EXPECT_TRUE(isMeetCode(registered->message.code));
    // This is the address the server saw the host come from, not one the host announced. The
    // system picks the port, so it is read back from the client's socket.
    EXPECT_TRUE((registered->message.address == MeetAddress{kLoopback, h.localPort()}));
    EXPECT_EQ(server->counts().waitingCodes, 1u);

    Client& g = connect();
    ASSERT_TRUE(greet(g, join(registered->message.code, 1)));
    auto toGuest = waitFor(g, MeetKind::Paired);
    // The host's copy may already have arrived during the wait for the guest's, as each wait
    // serves all clients; it is kept in the inbox until taken here.
    auto toHost = waitFor(h, MeetKind::Paired);
    ASSERT_TRUE(toGuest && toHost);
    EXPECT_TRUE((toGuest->message.address == MeetAddress{kLoopback, h.localPort()}));
    ASSERT_EQ(toGuest->message.addresses.count, 2);
    EXPECT_TRUE((toGuest->message.addresses.at[0] == MeetAddress{0xC0A80105, 27183}));
    EXPECT_TRUE((toGuest->message.addresses.at[1] == MeetAddress{0x0A000001, 27183}));
    EXPECT_TRUE((toHost->message.address == MeetAddress{kLoopback, g.localPort()}));
    ASSERT_EQ(toHost->message.addresses.count, 1);
    EXPECT_TRUE((toHost->message.addresses.at[0] == MeetAddress{0x0A000002, 27183}));
    // Both sides get the same number, the token they must later send to open a relay.
    EXPECT_EQ(toGuest->message.number, toHost->message.number);
    EXPECT_TRUE(toGuest->message.relayAllowed && toHost->message.relayAllowed);
    // Pairing uses the code up.
    EXPECT_EQ(server->counts().waitingCodes, 0u);
}

TEST_F(MeetServerTest, CodesAreFreshAndSpreadOverTheAlphabet) {
    // 200 codes of 6 characters: 1,200 draws from 31 characters, so each
    // appears about 39 times; fewer than 10 for one would be a broken draw.
    std::set<std::string> codes;
    int seen[128] = {};
    for (int i = 0; i < 200; ++i) {
        // One more than the code's length, for the terminator that isMeetCode and std::string rely
        // on.
        char code[kMeetCodeLength + 1];
        meetRandomCode(code);
        ASSERT_TRUE(isMeetCode(code)) << code;
        codes.insert(code);
        for (char c : std::string(code)) ++seen[int(c)];
    }
    // There are 31^6, about 887 million, codes and 19,900 pairs among 200 draws, so even draws
    // give a repeat in about one run in 44,600.
    EXPECT_EQ(codes.size(), 200u);
    for (size_t i = 0; i < kMeetCodeAlphabetSize; ++i) EXPECT_GE(seen[int(kMeetCodeAlphabet[i])], 10) << kMeetCodeAlphabet[i];
}

TEST_F(MeetServerTest, EveryCodeThatTakesNoGuestGetsTheSameRefusal) {
    start(roomy());
    // Each case leaves a code in a state where a guest is turned away.
    struct Case {
        const char* name;
        // Called inside the loop, not when the table is built, so each state is set up just before
        // its guest asks and under its own trace.
        std::function<std::string()> code;
    };
    const Case cases[] = {
        {"never given", [] { return std::string("ABCDEF"); }},
        {"already paired",
         [&] {
             Client& h = connect();
             const std::string code = host(h);
             Client& g = connect();
             greet(g, join(code.c_str()));
             waitFor(h, MeetKind::Paired);
             return code;
         }},
        {"game started",
         [&] {
             Client& h = connect();
             const std::string code = host(h);
             h.send(codeMessage(MeetKind::GameStarted, code.c_str()));
             // The server sends nothing to wait for here, so some real time is given for the
             // message to arrive. Without it the guest could ask before the state has changed.
             pumpFor(50);
             return code;
         }},
        {"game ended",
         [&] {
             Client& h = connect();
             const std::string code = host(h);
             h.send(plain(MeetKind::GameEnded));
             pumpFor(50);
             return code;
         }},
        {"host gone",
         [&] {
             Client& h = connect();
             const std::string code = host(h);
             h.send(plain(MeetKind::Bye));
             pumpFor(50);
             return code;
         }},
    };
    Bytes first;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string code = c.code();
        // host gives an empty string on failure, and join copies six characters whatever the
        // string's length, so this has to stop the test first.
        ASSERT_EQ(code.size(), kMeetCodeLength);
        Client& g = connect();
        ASSERT_TRUE(greet(g, join(code.c_str())));
        auto refused = waitFor(g, MeetKind::Refused);
        ASSERT_TRUE(refused);
        EXPECT_TRUE(g.inbox.empty());
        // The first case sets the bytes that the later ones must equal, so a guest cannot tell
        // from the answer why a code failed.
        if (first.empty()) first = refused->bytes;
        EXPECT_EQ(refused->bytes, first);
    }
    EXPECT_EQ(first, (Bytes{0x07, 0x00}));
}

TEST_F(MeetServerTest, AnotherProtocolIsToldSo) {
    start(roomy());
    MeetMessage m = registerMessage();
    m.protocol = kMeetProtocolVersion + 1;
    // refusalOf gives -1 unless the check was passed, so another protocol still gets the Check
    // before its refusal.
    EXPECT_EQ(refusalOf(m), int(MeetRefusal::Version));
}

TEST_F(MeetServerTest, ACodeEndsTenMinutesAfterItsLastUse) {
    start(roomy());
    Client& a = connect();
    Client& b = connect();
    const std::string codeA = host(a);
    const std::string codeB = host(b);
    ASSERT_FALSE(codeA.empty());
    ASSERT_FALSE(codeB.empty());
    // 599,999 ms is the last moment at which both codes must still be good; a limit one step too
    // early would already fail the join below.
    nowMs += 10 * 60 * 1000 - 1;
    server->sweep();
    Client& g = connect();
    ASSERT_TRUE(greet(g, join(codeA.c_str())));
    ASSERT_TRUE(waitFor(g, MeetKind::Paired));
    nowMs += 1;  // b's code has now gone 600,000 ms unused; a's was used 1 ms ago
    server->sweep();
    auto told = waitFor(b, MeetKind::Refused);
    ASSERT_TRUE(told);
    EXPECT_EQ(told->message.reason, MeetRefusal::NoGame);
    EXPECT_EQ(refusalOf(join(codeB.c_str())), int(MeetRefusal::NoGame));
    // a may still hold its own Paired message unread, so only a Refused counts against it.
    EXPECT_TRUE(a.inbox.empty() || !a.take(MeetKind::Refused));
}

TEST_F(MeetServerTest, AttemptsArePacedPerAddress) {
    MeetLimits l;  // 6 at once, then one each 10 s
    start(l);
    // Each attempt is a new connection, so the count must belong to the address and not to the
    // connection. The clock stands still, so nothing is regained between them.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(refusalOf(join("ABCDEF")), int(MeetRefusal::NoGame)) << i;
    EXPECT_EQ(refusalOf(join("ABCDEF")), int(MeetRefusal::TooMany));
    EXPECT_EQ(refusalOf(codeMessage(MeetKind::Watch, "ABCDEF")), int(MeetRefusal::TooMany));
    // Another address has its own count.
    EXPECT_EQ(refusalOf(join("ABCDEF"), "127.0.0.2"), int(MeetRefusal::NoGame));
    nowMs += 9999;
    EXPECT_EQ(refusalOf(join("ABCDEF")), int(MeetRefusal::TooMany));
    nowMs += 1;
    // At 10,000 ms exactly one attempt is back. The tries turned away earlier neither cost
    // anything nor restarted the wait, or this one would fail as well.
    EXPECT_EQ(refusalOf(join("ABCDEF")), int(MeetRefusal::NoGame));
    EXPECT_EQ(refusalOf(join("ABCDEF")), int(MeetRefusal::TooMany));
}

struct RelayFixture : MeetServerTest {
    // Two pairs, each with its relay open: a/b and c/d.
    void pairUp(Client& h, Client& g, uint64_t& token) {
        // ASSERT macros need a function returning void, so the token comes back through the
        // reference. Both Paired messages are taken, leaving neither in an inbox for a later wait
        // to find.
        const std::string code = host(h);
        ASSERT_FALSE(code.empty());
        ASSERT_TRUE(greet(g, join(code.c_str())));
        auto paired = waitFor(g, MeetKind::Paired);
        ASSERT_TRUE(paired && waitFor(h, MeetKind::Paired));
        token = paired->message.number;
    }
    void open(Client& h, Client& g, uint64_t token) {
        // Both sides ask with the token, and the helper waits for both confirmations, because data
        // sent before the relay is open is not passed on.
        h.send(plain(MeetKind::RelayOpen, token));
        g.send(plain(MeetKind::RelayOpen, token));
        auto toH = waitFor(h, MeetKind::RelayOpen);
        auto toG = waitFor(g, MeetKind::RelayOpen);
        ASSERT_TRUE(toH && toG);
        EXPECT_EQ(toH->message.number, token);
    }
};

TEST_F(RelayFixture, RelayGoesOnlyBetweenThePairedOnTheirOwnChannel) {
    start(roomy());
    Client& a = connect();
    Client& b = connect();
    Client& c = connect();
    Client& d = connect();
    uint64_t ab = 0, cd = 0;
    pairUp(a, b, ab);
    pairUp(c, d, cd);
    ASSERT_NE(ab, cd);
    open(a, b, ab);
    // c and d, paired with each other, ask with a and b's token: nothing opens.
    c.send(plain(MeetKind::RelayOpen, ab));
    d.send(plain(MeetKind::RelayOpen, ab));
    // That nothing opens can only be seen by letting time pass, then looking in the inboxes.
    pumpFor(50);
    EXPECT_FALSE(c.take(MeetKind::RelayOpen));
    EXPECT_FALSE(d.take(MeetKind::RelayOpen));

    const Bytes reliable{1, 2, 3}, unreliable{9, 8};
    a.send(withData(MeetKind::Relay, reliable), true);
    b.send(withData(MeetKind::Relay, unreliable), false);
    auto atB = waitFor(b, MeetKind::Relay);
    auto atA = waitFor(a, MeetKind::Relay);
    ASSERT_TRUE(atB && atA);
    EXPECT_EQ(atB->payload(), reliable);
    // The client sends reliable packets on channel 0 and unreliable ones on 1; the server must
    // pass each on over the channel it came by.
    EXPECT_EQ(atB->channel, 0);
    EXPECT_EQ(atA->payload(), unreliable);
    EXPECT_EQ(atA->channel, 1);

    // c's relay is not open: what c sends goes nowhere.
    c.send(withData(MeetKind::Relay, Bytes{7}));
    pumpFor(100);
    for (Client* x : {&a, &b, &d}) EXPECT_FALSE(x->take(MeetKind::Relay));
    // Counts open relays, not clients: a and b together make one.
    EXPECT_EQ(server->counts().relaying, 1u);
}

TEST_F(RelayFixture, ARelayKeepsItsRate) {
    MeetLimits l = roomy();
    l.relayBytesPerSecond = 1000;
    l.relayBurstBytes = 2000;
    start(l);
    Client& a = connect();
    Client& b = connect();
    uint64_t token = 0;
    pairUp(a, b, token);
    open(a, b, token);
    // The Relay message counts its kind byte too: 900 + 1. 2000 -> 1099 -> 198,
    // and the third finds too little (the clock stands still: no refill).
    const Bytes payload(900, 0x55);
    // Sent unreliably, so the server may drop what goes over the rate and keep the relay open.
    for (int i = 0; i < 3; ++i) a.send(withData(MeetKind::Relay, payload), false);
    pumpFor(200);
    int got = 0;
    while (b.take(MeetKind::Relay)) ++got;
    EXPECT_EQ(got, 2);
    // A reliable packet over the rate cannot be dropped: the relay closes.
    a.send(withData(MeetKind::Relay, Bytes(1500, 1)), true);
    // 1,501 bytes against the 198 left. Both sides are told, and the packet itself is not
    // delivered.
    EXPECT_TRUE(waitFor(a, MeetKind::RelayEnded));
    EXPECT_TRUE(waitFor(b, MeetKind::RelayEnded));
    EXPECT_FALSE(b.take(MeetKind::Relay));
}

TEST_F(RelayFixture, WhenOneOfAPairLeavesTheOtherIsToldTheRelayEnded) {
    start(roomy());
    Client& a = connect();
    Client& b = connect();
    uint64_t token = 0;
    pairUp(a, b, token);
    open(a, b, token);
    b.send(plain(MeetKind::Bye));
    EXPECT_TRUE(waitFor(a, MeetKind::RelayEnded));
    a.send(withData(MeetKind::Relay, Bytes{1}));
    // Time for the late packet to reach the server, which must not bring the relay back.
    pumpFor(50);
    EXPECT_EQ(server->counts().relaying, 0u);
}

struct WatchFixture : MeetServerTest {
    // The frames of the recording's packed form: each frame no message.
    static Bytes emptyFrames(uint32_t count) { return Bytes(count, 0x00); }

    // count 0: as many frames as bytes, each empty.
    static MeetMessage frames(uint32_t first, const Bytes& packed, uint32_t count = 0) {
        // The message only points at packed. A temporary passed in lives until the end of the full
        // expression, so use the result in that same statement, as the send calls below do.
        MeetMessage m = withData(MeetKind::WatchedFrames, packed);
        m.first = first;
        // An empty frame is a single zero byte, so bytes equal frames. A frame with messages needs
        // its count given: the five bytes 01 80 02 41 01 are one frame.
        m.count = count ? count : uint32_t(packed.size());
        return m;
    }

    // A host whose game has started and sent its start; its code.
    std::string playing(Client& h, const Bytes& start) {
        // Reliable messages on one channel arrive in order, so the start follows GameStarted
        // without a wait between. The function returns before the server has handled them.
        const std::string code = host(h);
        h.send(codeMessage(MeetKind::GameStarted, code.c_str()));
        h.send(withData(MeetKind::WatchedStart, start));
        return code;
    }

    // Everything a watcher got, in order, until GameEnded or ms.
    std::vector<Got> watchToEnd(Client& w, int ms = 3000) {
        // GameEnded is taken out, so it is not in the result or its size. The copies' data
        // pointers still refer to bytes held by w.inbox, so that inbox must stay unchanged while
        // payload is used.
        pump([&] { return w.take(MeetKind::GameEnded) != nullptr; }, ms);
        return std::vector<Got>(w.inbox.begin(), w.inbox.end());
    }
};

TEST_F(WatchFixture, AWatcherGetsTheGameFromItsStartThenLive) {
    start(roomy());
    Client& h = connect();
    const Bytes startBytes{10, 20, 30, 40};
    const std::string code = playing(h, startBytes);
    h.send(frames(0, emptyFrames(2)));
    h.send(frames(2, Bytes{0x01, 0x80, 0x02, 0x41, 0x01}, 1));  // one frame, one message
    // Lets the server store three frames before the watcher arrives, so these must come from the
    // store and not live.
    pumpFor(50);
    Client& w = connect();
    ASSERT_TRUE(greet(w, codeMessage(MeetKind::Watch, code.c_str())));
    // The start and two stored chunks. Frames sent after this point reach the watcher live.
    ASSERT_TRUE(pump([&] { return w.inbox.size() >= 3; }));
    h.send(frames(3, emptyFrames(4)));
    // Frames 3 to 6 were the last kept, so 7 is the next one due.
    h.send(frames(9, emptyFrames(1)));  // a gap: not kept
    h.send(plain(MeetKind::GameEnded));
    auto got = watchToEnd(w);
    // The start and three chunks, each arriving as the host sent it and not merged with its
    // neighbours.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].message.kind, MeetKind::WatchedStart);
    EXPECT_EQ(got[0].payload(), startBytes);
    EXPECT_EQ(got[1].message.first, 0u);
    EXPECT_EQ(got[1].message.count, 2u);
    EXPECT_EQ(got[2].message.first, 2u);
    EXPECT_EQ(got[2].payload(), (Bytes{0x01, 0x80, 0x02, 0x41, 0x01}));
    EXPECT_EQ(got[3].message.first, 3u);
    EXPECT_EQ(got[3].message.count, 4u);
    EXPECT_TRUE(waitFor(h, MeetKind::Refused));  // the gap was out of turn
    // The code ended with the game: a late watcher is turned away.
    EXPECT_EQ(refusalOf(codeMessage(MeetKind::Watch, code.c_str())), int(MeetRefusal::NoGame));
}

TEST_F(WatchFixture, AGameKeepsForWatchersNoMoreThanItsBound) {
    MeetLimits l = roomy();
    // The start message is 1 + 1 + 100 bytes; each chunk of 10 empty frames
    // 1 + 1 + 1 + 1 + 10. Room for the start and exactly two chunks.
    l.storeBytesPerGame = (102 + kMeetKeptOverhead) + 2 * (14 + kMeetKeptOverhead);
    start(l);
    Client& h = connect();
    const std::string code = playing(h, Bytes(100, 7));
    // Chunks start at frames 0, 10, 20 and 30; the first two fill the store to its last byte, and
    // the others are not kept.
    for (uint32_t f = 0; f < 40; f += 10) h.send(frames(f, emptyFrames(10)));
    pumpFor(50);
    EXPECT_EQ(server->counts().storeBytes, l.storeBytesPerGame);
    Client& w = connect();
    ASSERT_TRUE(greet(w, codeMessage(MeetKind::Watch, code.c_str())));
    h.send(plain(MeetKind::GameEnded));
    auto got = watchToEnd(w);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].message.first, 0u);
    EXPECT_EQ(got[2].message.first, 10u);
    // Once its last watcher has it all, the game's store is let go.
    EXPECT_TRUE(pump([&] { return server->counts().storeBytes == 0; }));
    EXPECT_EQ(server->counts().games, 0u);
}

TEST_F(WatchFixture, WatchersAreCountedPerGame) {
    MeetLimits l = roomy();
    l.watchersPerGame = 2;
    start(l);
    Client& h = connect();
    const std::string code = playing(h, Bytes{1});
    for (int i = 0; i < 2; ++i) {
        Client& w = connect();
        ASSERT_TRUE(greet(w, codeMessage(MeetKind::Watch, code.c_str())));
        // Waiting for the start makes sure this watcher is admitted before the next one asks.
        EXPECT_TRUE(waitFor(w, MeetKind::WatchedStart));
    }
    // The third finds both places taken, and its refusal leaves the count at 2.
    EXPECT_EQ(refusalOf(codeMessage(MeetKind::Watch, code.c_str())), int(MeetRefusal::Full));
    EXPECT_EQ(server->counts().watchers, 2u);
}

}  // namespace
}  // namespace vx::meet_test
