// The meeting server's rooms: peers from connect to goodbye, the games their
// codes name, the relay between the two machines of a pairing and the store
// each game keeps for its watchers. ENet packets received are passed on
// as they are where the bytes out are the bytes in (a relayed message, a
// stored start or chunk of frames), so a watcher or a relayed packet costs a
// reference, not a copy.
#include "tools/meet/meet_server.h"

#include <arpa/inet.h>
#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vx {

namespace {

// Channel 0 carries the server's own messages and reliable relayed ones; relayed packets on the
// other channel go out unreliable.
constexpr size_t kChannels = 2;
constexpr uint8_t kReliableChannel = 0;
// Bounds one call of serve, so that a steady stream of packets cannot keep it from its sweeps or
// from returning to the caller.
constexpr int kEventsPerServe = 4096;
// While fewer slots than this are free, the oldest half-open connect goes.
constexpr size_t kSpareSlots = 64;
// A watcher is given more frames only once ENet has sent what it had, and
// then about this much.
constexpr size_t kWatcherBurstBytes = 16 << 10;
// Buckets of attempts change slowly, so they are gone through far less often than peers and games.
constexpr uint64_t kAttemptSweepMs = 10000;
constexpr uint64_t kSweepMs = 10;
// A connect's answer is sent again only for a datagram of at least its size
// from the same address, and at most this many times in all.
constexpr size_t kConnectAnswerBytes = 48;
constexpr enet_uint16 kConnectAnswerSends = 4;

// The server whose host is being served on this thread: ENet's hook for
// received datagrams knows the host alone.
thread_local MeetServer* serving = nullptr;

// The address takes the bits from 16 up and the port the low 16, so no two pairs share a key. The
// address stays in network order, which is fine for a key that is only compared.
uint64_t addressKey(const ENetAddress& a) { return uint64_t(a.host) << 16 | a.port; }

// ENet holds the address in network order but the port in the machine's own, so only the first is
// swapped.
MeetAddress meetAddress(const ENetAddress& a) { return {ntohl(a.host), a.port}; }

// Gives back one reference, and takes null. A packet that ENet still has queued for a watcher has
// a higher count and lives until ENet drops its own reference.
void release(ENetPacket* packet) {
    if (packet && --packet->referenceCount == 0) enet_packet_destroy(packet);
}

// Takes the server's own reference to a received packet, so the count never reaches zero while the
// game keeps it, however many watchers it was sent to. Its flags are set here once, since all
// sends of a kept packet are reliable.
ENetPacket* hold(ENetPacket* packet) {
    packet->flags = ENET_PACKET_FLAG_RELIABLE;
    ++packet->referenceCount;
    return packet;
}

}  // namespace

// Used for codes, cookies and tokens, which must not be guessable; hence it ends the program
// rather than return a value only partly filled.
uint64_t meetRandom() {
    uint64_t value = 0;
    auto* bytes = reinterpret_cast<uint8_t*>(&value);
    size_t got = 0;
    // getrandom may give fewer bytes than asked or be interrupted: after 3 of 8 bytes the next try
    // asks for the other 5. Any other error ends the loop and is caught by the size check.
    for (int tries = 0; got < sizeof value && tries < 100; ++tries) {
        const ssize_t n = getrandom(bytes + got, sizeof value - got, 0);
        if (n > 0) got += size_t(n);
        else if (errno != EINTR) break;
    }
    if (got != sizeof value) {
        std::fputs("vrillox-meet: the kernel gives no random numbers\n", stderr);
        std::abort();
    }
    return value;
}

// The alphabet may have at most 64 characters: with more, kLimit would be 0, every draw thrown
// away and the loop endless. With 30 characters kLimit is 60, so draws 60 to 63 are dropped and
// each character answers to exactly two draws.
void meetRandomCode(char (&code)[kMeetCodeLength + 1]) {
    // 64 bits give ten draws of six; a draw past the last whole multiple of the
    // alphabet's size is thrown away, so every character is equally likely.
    constexpr unsigned kLimit = 64 / kMeetCodeAlphabetSize * kMeetCodeAlphabetSize;
    size_t filled = 0;
    while (filled < kMeetCodeLength) {
        uint64_t bits = meetRandom();
        for (int i = 0; i < 10 && filled < kMeetCodeLength; ++i, bits >>= 6) {
            const unsigned draw = unsigned(bits & 63);
            if (draw < kLimit) code[filled++] = kMeetCodeAlphabet[draw % kMeetCodeAlphabetSize];
        }
    }
    code[kMeetCodeLength] = 0;
}

// Opens nothing: open must succeed before serve is called, since it creates the ENet host and
// gives peers_ its slots.
MeetServer::MeetServer(const MeetLimits& limits, Clock clock, FILE* logTo)
    : limits_(limits), clock_(std::move(clock)), logTo_(logTo) {}

// Gives up the server's references first; packets still queued for watchers keep ENet's references
// and go when the host is destroyed with its peers.
MeetServer::~MeetServer() {
    for (auto& [code, game] : games_) {
        release(game.start);
        for (const Chunk& c : game.chunks) release(c.packet);
    }
    if (host_) enet_host_destroy(host_);
}

bool MeetServer::open(const char* address, uint16_t port) {
    // ENet is started once in the process, however many servers are opened; a failure is
    // remembered and later calls fail as well.
    static const bool started = enet_initialize() == 0;
    if (!started) {
        log("ENet does not start");
        return false;
    }
    ENetAddress bind{};
    bind.host = ENET_HOST_ANY;
    bind.port = port;
    if (address && enet_address_set_host_ip(&bind, address) != 0) {
        log("%s is not an IPv4 address", address);
        return false;
    }
    // ENet cannot number more peers than its maximum, so a higher limit is cut to it. The two
    // zeros leave the bandwidth in and out unlimited.
    host_ = enet_host_create(&bind, std::min<size_t>(limits_.peers, ENET_PROTOCOL_MAXIMUM_PEER_ID), kChannels, 0, 0);
    if (!host_) {
        log("cannot have UDP port %u", unsigned(port));
        return false;
    }
    // Room for the bursts of many machines; the kernel keeps it within its
    // own bound (net.core.rmem_max, wmem_max).
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_RCVBUF, 8 << 20);
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_SNDBUF, 8 << 20);
    // One byte more than the largest relay payload. ENet refuses longer packets itself, before any
    // of them reaches onReceive.
    host_->maximumPacketSize = kMeetMaxRelayPayload + 1;
    // Counted by ENet for each peer: room for one largest message and 64 KiB besides. sweepWaiting
    // bounds the sum over the peers.
    host_->maximumWaitingData = kMeetMaxRelayPayload + (64 << 10);
    // ENet compares the address without the port, so this counts the connections of one address
    // together, half-open ones too.
    host_->duplicatePeers = limits_.peersPerAddress;
    // peers_[i] belongs to host_->peers[i], and an index names both throughout. The vector is not
    // resized after this, so a Peer& stays valid across calls, though onGone may empty what it
    // refers to.
    peers_.assign(host_->peerCount, Peer{});
    log("listening on %s:%u", address ? address : "0.0.0.0", unsigned(this->port()));
    return true;
}

// Asks the socket rather than keeping the number given to open, so that port 0 turns into the port
// the system chose.
uint16_t MeetServer::port() const {
    ENetAddress a{};
    if (!host_ || enet_socket_get_address(host_->socket, &a) != 0) return 0;
    return a.port;
}

// ENet calls this for a received datagram before reading it. Returning 0 lets ENet go on with it
// as usual; the one effect here is to make the answer to a pending connect due again.
int MeetServer::onDatagram(ENetHost* host, ENetEvent*) {
    MeetServer* self = serving;
    if (!self || host->receivedDataLength < kConnectAnswerBytes) return 0;
    const auto it = self->halfOpenAt_.find(addressKey(host->receivedAddress));
    if (it == self->halfOpenAt_.end()) return 0;
    ENetPeer* peer = &host->peers[it->second];
    // halfOpenAt_ dates from the last sweep, and the slot may have been connected or reset since.
    if (peer->state != ENET_PEER_STATE_ACKNOWLEDGING_CONNECT) return 0;
    // It sends again, so our answer or its acknowledgement was lost: one more
    // answer, on the next pass, for this one datagram.
    for (ENetListIterator c = enet_list_begin(&peer->sentReliableCommands);
         c != enet_list_end(&peer->sentReliableCommands); c = enet_list_next(c)) {
        // The cast holds because the list node is the first member of ENet's outgoing command.
        auto* command = reinterpret_cast<ENetOutgoingCommand*>(c);
        if (command->sendAttempts >= kConnectAnswerSends) continue;
        // The time already passed becomes the timeout, so ENet's next check finds the command
        // overdue: sent at 1000 and looked at when 1300, it gets 300. The next sweep puts the long
        // timeout back.
        command->roundTripTimeout = std::max<enet_uint32>(1, host->serviceTime - command->sentTime);
    }
    return 0;
}

// Needs a successful open. Waits up to timeoutMs for a first event, takes what else is ready
// without waiting, then sweeps when it is time. Time limits are acted on nowhere else, so it must
// be called again and again.
void MeetServer::serve(uint32_t timeoutMs) {
    // The hook gets no pointer of ours, so the server is named here for the length of the event
    // loop and cleared after it.
    serving = this;
    host_->intercept = onDatagram;
    bool idle = false;
    for (int turn = 0; turn < kEventsPerServe; ++turn) {
        ENetEvent e{};
        // A failed call is one datagram too large for ENet's buffer, read and
        // dropped: what waits behind it is read on.
        const int got = enet_host_service(host_, &e, turn == 0 ? timeoutMs : 0);
        // Nothing at all came when the very first turn is empty; the sweep then runs even if the
        // last was under 10 ms ago.
        if (got == 0) {
            idle = turn == 0;
            break;
        }
        if (got < 0) continue;
        const int index = int(e.peer - host_->peers);
        switch (e.type) {
        case ENET_EVENT_TYPE_CONNECT: onConnect(e.peer); break;
        case ENET_EVENT_TYPE_RECEIVE: onReceive(e.peer, e.packet, e.channelID); break;
        case ENET_EVENT_TYPE_DISCONNECT:
            // Peers that were never taken in by onConnect, or were already cleared by onGone, have
            // nothing to undo.
            if (peers_[size_t(index)].connected) onGone(index, "left");
            break;
        case ENET_EVENT_TYPE_NONE: break;
        }
    }
    serving = nullptr;
    // The sweeps go over every slot and game: under load, a hundred times a
    // second is enough for limits of a second or more.
    const uint64_t now = clock_();
    if (idle || now - lastSweepMs_ >= kSweepMs) {
        lastSweepMs_ = now;
        sweep();
    }
}

// Peers go before games: a host dropped for silence ends its game, which the pass over games can
// then remove at once if nobody watches it.
void MeetServer::sweep() {
    const uint64_t now = clock_();
    sweepHalfOpen(now);
    sweepPeers(now);
    sweepGames(now);
    sweepWaiting();
    if (now - lastAttemptSweepMs_ >= kAttemptSweepMs) {
        lastAttemptSweepMs_ = now;
        for (auto it = attempts_.begin(); it != attempts_.end();) {
            // A bucket that would be full again is forgotten, which changes nothing, as a new one
            // starts full. At 6 attempts a minute and a burst of 10, an empty bucket goes after
            // 100 s: 100000 * 6 / 60000 = 10.
            const double refill = double(now - it->second.refillMs) * limits_.attemptsPerMinute / 60000.0;
            it = it->second.tokens + refill >= limits_.attemptBurst ? attempts_.erase(it) : std::next(it);
        }
    }
}

// Works the figures out from the slots and games on each call, so they cannot drift. Half-open
// connects are as the last sweep saw them.
MeetCounts MeetServer::counts() const {
    MeetCounts c;
    for (const Peer& p : peers_) {
        c.peers += p.connected;
        c.halfOpen += p.halfOpen;
    }
    for (const auto& [code, game] : games_) {
        c.games += 1;
        c.waitingCodes += game.codeLive && !game.paired && !game.started;
        // A relay counts once both machines have opened it, not from the moment its place is
        // reserved in joinGame.
        c.relaying += game.host >= 0 && game.guest >= 0 && peers_[size_t(game.host)].relayOpen &&
                      peers_[size_t(game.guest)].relayOpen;
    }
    c.watchers = watchers_;
    c.storeBytes = storeBytes_;
    c.relayedPackets = relayedPackets_;
    c.relayDropped = relayDropped_;
    return c;
}

// The connection is acknowledged now, but the peer can do nothing until it has passed two steps in
// onReceive: a first message, then the proof.
void MeetServer::onConnect(ENetPeer* peer) {
    const int index = int(peer - host_->peers);
    if (peer->eventData != kMeetConnectData) {
        enet_peer_reset(peer);
        return;
    }
    const uint64_t now = clock_();
    Peer& p = peers_[size_t(index)];
    // Starts from an empty record, which also clears the half-open mark that the sweep had set for
    // this slot.
    p = Peer{};
    p.connected = true;
    p.connectedMs = p.lastHeardMs = now;
    // Until it shows it hears us, a peer gets no pings, no resends past the
    // proof's time and none sooner than ENet's first guess of a round trip:
    // it may be anyone's address, given by someone who set the round trip
    // with acknowledgements of its own making.
    enet_peer_ping_interval(peer, 2 * limits_.greetingMs);
    enet_peer_timeout(peer, 0, limits_.proofMs, limits_.proofMs);
    // The figures measured during the connect are put aside; they return after the proof, if they
    // are lower than what ENet has by then.
    p.roundTrip = peer->roundTripTime;
    p.roundTripVariance = peer->roundTripTimeVariance;
    peer->roundTripTime = ENET_PEER_DEFAULT_ROUND_TRIP_TIME;
    peer->roundTripTimeVariance = 0;
    log("connect from %s", describe(index).c_str());
}

// A reset tells the other side nothing and raises no disconnect event, so onGone has to be called
// here. The log line comes first, while the slot is still in use. Afterwards the Peer is empty, so
// callers return or move on to another slot.
void MeetServer::dropSilently(ENetPeer* peer, const char* why) {
    const int index = int(peer - host_->peers);
    log("%s dropped: %s", describe(index).c_str(), why);
    enet_peer_reset(peer);
    onGone(index, nullptr);
}

// Owns the packet: each path either destroys it or hands it to relay, with false meaning it is
// still ours, or to hostMessage, which takes it for good. The order of the checks is the order of
// a peer's life: greeted, verified, then in a game or not.
void MeetServer::onReceive(ENetPeer* peer, ENetPacket* packet, uint8_t channel) {
    const int index = int(peer - host_->peers);
    Peer& p = peers_[size_t(index)];
    MeetMessage m;
    // The message is still read after its packet has been destroyed further down, so m must not
    // point into the packet.
    const bool decoded = p.connected && decodeMeet(packet->data, packet->dataLength, m);
    if (!p.connected) {
        enet_packet_destroy(packet);
        return;
    }
    p.lastHeardMs = clock_();
    if (!p.greeted) {
        const bool first = decoded && (m.kind == MeetKind::Register || m.kind == MeetKind::Join ||
                                       m.kind == MeetKind::Watch);
        // Kept as bytes and acted on after the proof, so no code is given out and no attempt
        // counted for a peer that has not answered the check.
        if (first) std::memcpy(p.pending, packet->data, kMeetFirstMessageSize);
        enet_packet_destroy(packet);
        if (!first) {
            dropSilently(peer, "no first message");
            return;
        }
        p.greeted = true;
        // The peer must send this number back, which it can do only if it receives what is sent to
        // its address.
        p.cookie = meetRandom();
        p.checkMs = p.lastHeardMs;
        MeetMessage check;
        check.kind = MeetKind::Check;
        check.number = p.cookie;
        send(index, check);
        return;
    }
    if (!p.verified) {
        enet_packet_destroy(packet);
        // Between check and proof nothing else is accepted, so a client has to wait for the check
        // before it sends more.
        if (!decoded || m.kind != MeetKind::Proof || m.number != p.cookie) {
            dropSilently(peer, "no proof");
            return;
        }
        p.verified = true;
        // Undoes the restraints of onConnect: normal pings again, and zeros, which stand for
        // ENet's default timeouts.
        enet_peer_ping_interval(peer, ENET_PEER_PING_INTERVAL);
        enet_peer_timeout(peer, 0, 0, 0);
        // Relayed input must never be held back: ENet's throttle drops
        // unreliable packets whenever the round trip grows.
        enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
        // Takes the lower of the two estimates, so a connection does not keep the high first guess
        // that onConnect put in.
        peer->roundTripTime = std::min(peer->roundTripTime, p.roundTrip);
        peer->roundTripTimeVariance = std::min(peer->roundTripTimeVariance, p.roundTripVariance);
        MeetMessage first;
        // The same bytes were decoded when they arrived, so the result needs no second look.
        decodeMeet(p.pending, kMeetFirstMessageSize, first);
        firstMessage(index, first);
        return;
    }
    if (!decoded) {
        enet_packet_destroy(packet);
        log("%s sent a message that is none", describe(index).c_str());
        refuse(index, MeetRefusal::BadMessage);
        return;
    }
    if (m.kind == MeetKind::Bye) {
        enet_packet_destroy(packet);
        log("%s says goodbye", describe(index).c_str());
        // Leaves the game at once but disconnects only after what is queued has been sent. The
        // disconnect event that follows finds no role left and changes no game.
        leave(index);
        enet_peer_disconnect_later(peer, 0);
        return;
    }
    Game* game = gameOf(index);
    if (!game) {
        enet_packet_destroy(packet);
        // A verified peer without a game may ask again on the same connection, for example after a
        // mistyped code, and needs no new check.
        if (m.kind == MeetKind::Register || m.kind == MeetKind::Join || m.kind == MeetKind::Watch) {
            firstMessage(index, m);
        } else if (m.kind != MeetKind::Relay && m.kind != MeetKind::RelayOpen) {
            // Relay traffic may still be under way when a pairing ends.
            refuse(index, MeetRefusal::BadMessage);
        }
        return;
    }
    if (m.kind == MeetKind::Relay) {
        // A watcher's relay message ends here too: its relayOpen is never set, so relay turns it
        // down.
        if (!relay(index, *game, packet, channel)) enet_packet_destroy(packet);
        return;
    }
    if (m.kind == MeetKind::RelayOpen && p.role != Role::Watcher) {
        enet_packet_destroy(packet);
        relayOpen(index, *game, m.number);
        return;
    }
    if (p.role == Role::Host) {
        hostMessage(index, *game, m, packet);
        return;
    }
    enet_packet_destroy(packet);
    refuse(index, MeetRefusal::BadMessage);
}

// Called for a peer's first message after the proof and for later requests while it is in no game;
// both callers let through only the three kinds handled here.
void MeetServer::firstMessage(int index, const MeetMessage& m) {
    if (m.protocol != kMeetProtocolVersion) {
        log("%s speaks protocol %u", describe(index).c_str(), unsigned(m.protocol));
        refuse(index, MeetRefusal::Version);
        // Disconnects later rather than now, so that the refusal still arrives.
        enet_peer_disconnect_later(&host_->peers[index], 0);
        return;
    }
    switch (m.kind) {
    case MeetKind::Register: registerHost(index, m); break;
    case MeetKind::Join: joinGame(index, m); break;
    case MeetKind::Watch: watchGame(index, m); break;
    default: break;
    }
}

void MeetServer::registerHost(int index, const MeetMessage& m) {
    const uint32_t ip = ntohl(host_->peers[index].address.host);
    size_t codes = 0;
    // Counts live codes only: a game that has ended but still feeds watchers does not keep its
    // host's address from getting a new code.
    for (const auto& [code, game] : games_) codes += game.codeLive && game.hostIp == ip;
    if (codes >= limits_.codesPerAddress) {
        log("%s has %zu codes already", describe(index).c_str(), codes);
        refuse(index, MeetRefusal::Full);
        return;
    }
    char code[kMeetCodeLength + 1];
    int tries = 0;
    // Draws again while the code is taken, 16 times at most. A code stays taken while its ended
    // game still has watchers, so it cannot name two games.
    do meetRandomCode(code);
    while (games_.count(code) && ++tries < 16);
    if (games_.count(code)) {
        refuse(index, MeetRefusal::Full);
        return;
    }
    Game& game = games_[code];
    std::memcpy(game.code, code, sizeof code);
    game.host = index;
    game.hostIp = ip;
    game.hostAddresses = m.addresses;
    game.lastUsedMs = clock_();
    Peer& p = peers_[size_t(index)];
    p.role = Role::Host;
    p.game = code;
    MeetMessage reply;
    reply.kind = MeetKind::Registered;
    std::memcpy(reply.code, code, sizeof code);
    // The address the server sees the host at, which behind a router differs from those the host
    // knows of itself.
    reply.address = meetAddress(host_->peers[index].address);
    send(index, reply);
    log("code %s for %s (game %s)", code, describe(index).c_str(), m.version);
}

// Spends one attempt of the address, false when none is left. Tokens grow with the time passed: at
// 6 a minute, 10000 ms give 10000 * 6 / 60000 = 1. Fractions are kept, so frequent failed calls
// lose no time already earned.
bool MeetServer::attempt(int index) {
    const uint32_t ip = ntohl(host_->peers[index].address.host);
    const uint64_t now = clock_();
    auto it = attempts_.find(ip);
    if (it == attempts_.end()) {
        // With the table full, a new address is refused until the sweep has forgotten one that is
        // full again.
        if (attempts_.size() >= limits_.trackedAddresses) return false;
        it = attempts_.emplace(ip, Attempts{double(limits_.attemptBurst), now}).first;
    }
    Attempts& a = it->second;
    a.tokens = std::min<double>(limits_.attemptBurst,
                                a.tokens + double(now - a.refillMs) * limits_.attemptsPerMinute / 60000.0);
    a.refillMs = now;
    if (a.tokens < 1) return false;
    a.tokens -= 1;
    return true;
}

// Looks a code up for a guest or a watcher and sends the refusal itself, so callers just return on
// null. The attempt is spent before the lookup, whether the code is right or not.
MeetServer::Game* MeetServer::gameFor(int index, const char* code, bool asGuest) {
    if (!attempt(index)) {
        log("%s tries codes too often", describe(index).c_str());
        refuse(index, MeetRefusal::TooMany);
        return nullptr;
    }
    auto it = games_.find(code);
    // A guest needs a game neither paired nor started; a watcher may come at any time while the
    // code lives. Every case gets the same answer, which does not tell whether the code exists.
    if (it == games_.end() || !it->second.codeLive || (asGuest && (it->second.paired || it->second.started))) {
        log("%s: no game %s to %s", describe(index).c_str(), code, asGuest ? "join" : "watch");
        refuse(index, MeetRefusal::NoGame);
        return nullptr;
    }
    return &it->second;
}

void MeetServer::joinGame(int index, const MeetMessage& m) {
    Game* found = gameFor(index, m.code, true);
    if (!found) return;
    Game& game = *found;
    // Stays set when the guest leaves, so a code lets in one guest in its life.
    game.paired = true;
    game.guest = index;
    game.token = meetRandom();
    // The place for a relay is reserved at pairing, whether or not the two ever need it, so one
    // that was promised is there. closeRelay gives it back.
    game.relayAllowed = relayPairs_ < limits_.relayPairs;
    relayPairs_ += game.relayAllowed;
    game.lastUsedMs = clock_();
    Peer& p = peers_[size_t(index)];
    p.role = Role::Guest;
    p.game = game.code;
    MeetMessage toGuest;
    toGuest.kind = MeetKind::Paired;
    // host is a valid index here: a code is live only while its host is in the game, as endGame
    // clears both together.
    toGuest.address = meetAddress(host_->peers[game.host].address);
    toGuest.addresses = game.hostAddresses;
    toGuest.number = game.token;
    toGuest.relayAllowed = game.relayAllowed;
    // Both get the same token and the same word on the relay; only the addresses are exchanged,
    // each side getting the other's.
    MeetMessage toHost = toGuest;
    toHost.address = meetAddress(host_->peers[index].address);
    toHost.addresses = m.addresses;
    send(game.host, toHost);
    send(index, toGuest);
    log("%s joins %s%s", describe(index).c_str(), game.code, game.relayAllowed ? "" : " (no relay: all taken)");
}

void MeetServer::watchGame(int index, const MeetMessage& m) {
    Game* found = gameFor(index, m.code, false);
    if (!found) return;
    Game& game = *found;
    if (game.watchers.size() >= limits_.watchersPerGame || watchers_ >= limits_.watchersInAll) {
        log("%s: %s has all the watchers it may", describe(index).c_str(), game.code);
        refuse(index, MeetRefusal::Full);
        return;
    }
    Peer& p = peers_[size_t(index)];
    p.role = Role::Watcher;
    p.game = game.code;
    // The list and the peer's role change together; leave counts on finding every peer with the
    // Watcher role in it.
    game.watchers.push_back(index);
    ++watchers_;
    game.lastUsedMs = clock_();
    log("%s watches %s", describe(index).c_str(), game.code);
    // Someone who comes late gets the kept start right away rather than at the next sweep.
    feedWatchers(game);
}

// Takes over the packet in every case. A case that returns has dealt with the message; one that
// breaks ends in the refusal below, which does not end the game.
void MeetServer::hostMessage(int index, Game& game, const MeetMessage& m, ENetPacket* packet) {
    switch (m.kind) {
    case MeetKind::GameStarted:
        enet_packet_destroy(packet);
        if (std::strcmp(m.code, game.code) != 0) break;
        // From here the code no longer admits a guest, though watchers may still come.
        game.started = true;
        game.lastUsedMs = clock_();
        log("game %s started", game.code);
        return;
    case MeetKind::WatchedStart:
        if (game.start || !game.chunks.empty()) {
            enet_packet_destroy(packet);
            break;
        }
        keep(game, packet, true, 0, 0);
        return;
    case MeetKind::WatchedFrames:
        // Frames must follow on without gap or overlap: after a chunk with first 120 and count 60,
        // framesKept is 180 and the next chunk must start there.
        if (!game.start || m.first != game.framesKept) {
            enet_packet_destroy(packet);
            if (game.cut) return;  // frames past the cut are not kept, and that is no fault
            break;
        }
        keep(game, packet, false, m.first, m.count);
        return;
    case MeetKind::GameEnded:
        enet_packet_destroy(packet);
        endGame(game, "its host ended it");
        return;
    default: enet_packet_destroy(packet); break;
    }
    log("%s: a message out of turn for %s", describe(index).c_str(), game.code);
    refuse(index, MeetRefusal::BadMessage);
}

// Takes over the packet. Once one does not fit, the game is cut for good: a later, smaller chunk
// might fit, but would leave a gap in the frames.
void MeetServer::keep(Game& game, ENetPacket* packet, bool isStart, uint32_t first, uint32_t count) {
    // Counts as use even when nothing is kept, so a long game past its cut does not lose its code
    // as unused.
    game.lastUsedMs = clock_();
    // Includes a fixed share for bookkeeping, so that many tiny chunks count for more than their
    // contents.
    const size_t bytes = packet->dataLength + kMeetKeptOverhead;
    if (game.cut || game.storeBytes + bytes > limits_.storeBytesPerGame ||
        storeBytes_ + bytes > limits_.storeBytesInAll) {
        if (!game.cut) log("game %s kept for watchers up to frame %u", game.code, unsigned(game.framesKept));
        game.cut = true;
        enet_packet_destroy(packet);
        return;
    }
    game.storeBytes += bytes;
    storeBytes_ += bytes;
    if (isStart) {
        game.start = hold(packet);
    } else {
        game.chunks.push_back({hold(packet), first, count});
        game.framesKept = first + count;
    }
    feedWatchers(game);
}

// Gives each watcher its next piece: the start, then the chunks in order, then the end. Runs when
// something is kept or ends, when a watcher joins, and in every sweep, so watchers at different
// places need no timers. It must not change the list it walks; a watcher leaves it through leave.
void MeetServer::feedWatchers(Game& game) {
    for (int w : game.watchers) {
        Peer& p = peers_[size_t(w)];
        ENetPeer* peer = &host_->peers[w];
        if (p.endSent || !enet_list_empty(&peer->outgoingCommands)) continue;
        if (!p.startSent && game.start) {
            sendKept(w, game.start);
            p.startSent = true;
            // The start goes alone; the frames follow on a later call, once it has been sent.
            continue;
        }
        size_t given = 0;
        // The size is checked before a chunk, not after, so one chunk always goes: with chunks of
        // 10000 bytes, two are given, since 10000 is below 16384 and 20000 is not.
        while (p.startSent && p.nextChunk < game.chunks.size() && given < kWatcherBurstBytes) {
            ENetPacket* chunk = game.chunks[p.nextChunk++].packet;
            given += chunk->dataLength;
            sendKept(w, chunk);
        }
        // The second part lets a game end for its watchers even when no start was ever kept;
        // otherwise they would wait for one without end.
        if (game.ended && p.nextChunk == game.chunks.size() && (p.startSent || !game.start)) {
            MeetMessage end;
            end.kind = MeetKind::GameEnded;
            send(w, end);
            p.endSent = true;
            enet_peer_disconnect_later(peer, 0);
        }
    }
}

// Both machines must ask, each with the token of their pairing. The first to ask is only marked;
// the second sets off the message to both. A wrong token is logged but not answered.
void MeetServer::relayOpen(int index, Game& game, uint64_t token) {
    if (!game.relayAllowed || token != game.token || game.host < 0 || game.guest < 0) {
        log("%s: no relay for that token", describe(index).c_str());
        return;
    }
    Peer& p = peers_[size_t(index)];
    // Asking again must not fill the allowance up anew, so it is set only the first time.
    if (!p.relayOpen) {
        p.relayOpen = true;
        p.relayTokens = double(limits_.relayBurstBytes);
        p.relayRefillMs = clock_();
    }
    const int other = index == game.host ? game.guest : game.host;
    if (!peers_[size_t(other)].relayOpen) return;
    MeetMessage open;
    open.kind = MeetKind::RelayOpen;
    open.number = game.token;
    send(index, open);
    send(other, open);
    game.lastUsedMs = clock_();
    log("relay open for %s", game.code);
}

// Returns true when ENet has taken the packet; on false the caller still owns it and destroys it.
bool MeetServer::relay(int index, Game& game, ENetPacket* packet, uint8_t channel) {
    Peer& p = peers_[size_t(index)];
    const int other = index == game.host ? game.guest : game.host;
    if (!p.relayOpen || other < 0 || !peers_[size_t(other)].relayOpen) {
        ++relayDropped_;
        return false;
    }
    const uint64_t now = clock_();
    // The allowance grows with time up to the burst: at 64000 bytes a second, 250 ms add 16000.
    // The sender pays, so each machine has a rate of its own.
    p.relayTokens = std::min<double>(double(limits_.relayBurstBytes),
                                     p.relayTokens + double(now - p.relayRefillMs) * limits_.relayBytesPerSecond / 1000.0);
    p.relayRefillMs = now;
    const bool reliable = channel == kReliableChannel;
    if (p.relayTokens < double(packet->dataLength)) {
        ++relayDropped_;
        // A reliable packet dropped would break the promise the link makes.
        if (reliable) closeRelay(game, "over its rate");
        return false;
    }
    p.relayTokens -= double(packet->dataLength);
    // Replaces the flags the packet came with. The fragment flag matters for packets too large for
    // one datagram, which ENet would otherwise send reliably.
    packet->flags = reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT;
    if (enet_peer_send(&host_->peers[other], channel, packet) < 0) {
        ++relayDropped_;
        return false;
    }
    ++relayedPackets_;
    game.lastUsedMs = now;
    return true;
}

void MeetServer::closeRelay(Game& game, const char* why) {
    // relayAllowed also marks that the game holds one of the counted places, so clearing it makes
    // a second call harmless and keeps relayPairs_ right. It also means a closed relay cannot be
    // opened again.
    if (!game.relayAllowed) return;
    game.relayAllowed = false;
    --relayPairs_;
    MeetMessage ended;
    ended.kind = MeetKind::RelayEnded;
    for (int i : {game.host, game.guest}) {
        if (i < 0 || !peers_[size_t(i)].relayOpen) continue;
        peers_[size_t(i)].relayOpen = false;
        send(i, ended);
    }
    log("relay of %s closed: %s", game.code, why);
}

// Ends a game once; later calls return at once. It does not erase the game, because callers go on
// using the reference and watchers may still be reading its store: sweepGames removes it.
void MeetServer::endGame(Game& game, const char* why) {
    if (game.ended) return;
    // Must come before host and guest are cleared, as it sends to both.
    closeRelay(game, why);
    game.codeLive = false;
    game.ended = true;
    for (int i : {game.host, game.guest}) {
        if (i < 0) continue;
        // Both stay connected without a game, free to register or join again until they are idle
        // too long.
        peers_[size_t(i)].role = Role::None;
        peers_[size_t(i)].game.clear();
    }
    game.host = game.guest = -1;
    log("code %s ended: %s", game.code, why);
    feedWatchers(game);
}

// Clears a slot for its next connection. leave goes first, since it needs the role and code that
// are wiped after it. A null why means the caller has already logged the reason.
void MeetServer::onGone(int index, const char* why) {
    if (why) log("%s %s", describe(index).c_str(), why);
    leave(index);
    peers_[size_t(index)] = Peer{};
}

// What leaving means depends on the role: without its host a game ends, without its guest it goes
// on, and a watcher is only taken off the list. With no role it does nothing, so it may be called
// twice.
void MeetServer::leave(int index) {
    Peer& p = peers_[size_t(index)];
    if (Game* game = gameOf(index)) {
        switch (p.role) {
        case Role::Host: endGame(*game, "its host left"); break;
        case Role::Guest:
            closeRelay(*game, "the guest left");
            game->guest = -1;
            break;
        case Role::Watcher:
            game->watchers.erase(std::find(game->watchers.begin(), game->watchers.end(), index));
            --watchers_;
            break;
        case Role::None: break;
        }
    }
    p.role = Role::None;
    p.game.clear();
}

// Leaves the connection open; a caller that wants it closed asks for that itself.
void MeetServer::refuse(int index, MeetRefusal reason) {
    MeetMessage m;
    m.kind = MeetKind::Refused;
    m.reason = reason;
    send(index, m);
}

// ENet copies the bytes into its packet, so scratch_ is free for the next message at once. A
// packet ENet does not take is still ours to destroy. Failures are not reported to the caller.
void MeetServer::send(int index, const MeetMessage& m) {
    if (!encodeMeet(m, scratch_)) return;
    ENetPacket* packet = enet_packet_create(scratch_.data(), scratch_.size(), ENET_PACKET_FLAG_RELIABLE);
    if (!packet) return;
    if (enet_peer_send(&host_->peers[index], kReliableChannel, packet) < 0) enet_packet_destroy(packet);
}

void MeetServer::sendKept(int index, ENetPacket* packet) {
    // A kept packet holds our reference, so a failed send frees nothing.
    enet_peer_send(&host_->peers[index], kReliableChannel, packet);
}

// ENet raises no event for a connect that is not yet acknowledged, so these slots are found by
// looking at their state. The address table that onDatagram uses is rebuilt on the way.
void MeetServer::sweepHalfOpen(uint64_t now) {
    size_t freeSlots = 0;
    halfOpenAt_.clear();
    for (size_t i = 0; i < host_->peerCount; ++i) {
        ENetPeer* peer = &host_->peers[i];
        Peer& p = peers_[i];
        const bool half = peer->state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT;
        // A slot may be reused between two sweeps; the connect's number tells a new one from the
        // old, so that its time starts afresh.
        if (half && (!p.halfOpen || p.halfOpenId != peer->connectID)) {
            p.halfOpen = true;
            p.halfOpenId = peer->connectID;
            p.halfOpenMs = now;
        }
        p.halfOpen = half;
        // An answer to a connect is not resent by the clock, since the address
        // may be someone else's: only each datagram that comes again from it
        // has one more (onDatagram).
        if (half) {
            halfOpenAt_[addressKey(peer->address)] = int(i);
            // The timeout lies well past the moment the slot is given up: with halfOpenMs at 3000
            // it is 7000, so it does not run out on its own.
            for (ENetListIterator it = enet_list_begin(&peer->sentReliableCommands);
                 it != enet_list_end(&peer->sentReliableCommands); it = enet_list_next(it))
                reinterpret_cast<ENetOutgoingCommand*>(it)->roundTripTimeout = 2 * limits_.halfOpenMs + 1000;
        }
        // Silence, not a disconnect, for the same reason.
        if (half && (peer->eventData != kMeetConnectData || now - p.halfOpenMs >= limits_.halfOpenMs)) {
            log("%s: connect never acknowledged, or of another program", describe(int(i)).c_str());
            enet_peer_reset(peer);
            p.halfOpen = false;
        }
        freeSlots += peer->state == ENET_PEER_STATE_DISCONNECTED;
    }
    // Small servers keep a quarter of their slots free instead: with 100 slots the goal is 25, not
    // 64. If no half-open connect is left, it stops short of the goal, as acknowledged peers are
    // not put out for room.
    for (; freeSlots < std::min(kSpareSlots, host_->peerCount / 4); ++freeSlots) {
        size_t oldest = host_->peerCount;
        for (size_t i = 0; i < host_->peerCount; ++i)
            if (peers_[i].halfOpen && (oldest == host_->peerCount || peers_[i].halfOpenMs < peers_[oldest].halfOpenMs))
                oldest = i;
        if (oldest == host_->peerCount) return;
        log("%s: the oldest connect not acknowledged, let go for room", describe(int(oldest)).c_str());
        enet_peer_reset(&host_->peers[oldest]);
        // Clearing the mark makes the next round pick another slot.
        peers_[oldest].halfOpen = false;
    }
}

// One limit for each stage: time to the first message, time to the proof, then idleness. Hosts,
// watchers and guests with an open relay are spared the last; a host whose code goes unused loses
// its role in sweepGames and falls under it then.
void MeetServer::sweepPeers(uint64_t now) {
    for (size_t i = 0; i < peers_.size(); ++i) {
        Peer& p = peers_[i];
        if (!p.connected) continue;
        ENetPeer* peer = &host_->peers[i];
        if (!p.greeted && now - p.connectedMs >= limits_.greetingMs) {
            dropSilently(peer, "no first message in time");
        } else if (p.greeted && !p.verified && now - p.checkMs >= limits_.proofMs) {
            dropSilently(peer, "no proof in time");
        } else if (p.verified && now - p.lastHeardMs >= limits_.idleMs &&
                   (p.role == Role::None || (p.role == Role::Guest && !p.relayOpen)) &&
                   peer->state == ENET_PEER_STATE_CONNECTED) {
            // The peer leaves the connected state with this call, so the condition above keeps it
            // from being logged and disconnected again in every sweep.
            log("%s idle", describe(int(i)).c_str());
            enet_peer_disconnect_later(peer, 0);
        }
    }
}

void MeetServer::sweepGames(uint64_t now) {
    for (auto it = games_.begin(); it != games_.end();) {
        Game& game = it->second;
        if (game.codeLive && now - game.lastUsedMs >= limits_.codeUnusedMs) {
            // endGame sets host to -1, so it is remembered for the refusal that tells it its code
            // is gone.
            const int host = game.host;
            endGame(game, "unused");
            if (host >= 0) refuse(host, MeetRefusal::NoGame);
        }
        feedWatchers(game);
        // Watchers leave the list when they disconnect, so the store stays until the last of them
        // has gone. Its bytes then return to the common limit.
        if (game.ended && game.watchers.empty()) {
            release(game.start);
            for (const Chunk& c : game.chunks) release(c.packet);
            storeBytes_ -= game.storeBytes;
            it = games_.erase(it);
        } else {
            ++it;
        }
    }
}

// Holds the bytes of unfinished messages down for all peers together by dropping the one with most
// until the sum fits. Each reset sets that peer's count to zero, so the loop comes to an end.
void MeetServer::sweepWaiting() {
    for (;;) {
        size_t total = 0, largest = 0;
        for (size_t i = 0; i < host_->peerCount; ++i) {
            total += host_->peers[i].totalWaitingData;
            if (host_->peers[i].totalWaitingData > host_->peers[largest].totalWaitingData) largest = i;
        }
        if (total <= limits_.waitingBytesInAll) return;
        ENetPeer* peer = &host_->peers[largest];
        // A slot without a record of ours needs only ENet's reset.
        if (peers_[largest].connected) {
            dropSilently(peer, "too much still arriving");
        } else {
            enet_peer_reset(peer);
        }
    }
}

// Peers hold their game's code, not a pointer, so a game that has been erased gives null here
// instead of a stale address.
MeetServer::Game* MeetServer::gameOf(int index) {
    const Peer& p = peers_[size_t(index)];
    if (p.role == Role::None) return nullptr;
    auto it = games_.find(p.game);
    return it == games_.end() ? nullptr : &it->second;
}

std::string MeetServer::describe(int index) const {
    const ENetAddress& a = host_->peers[index].address;
    char text[32];
    const uint32_t ip = ntohl(a.host);
    std::snprintf(text, sizeof text, "%u.%u.%u.%u:%u", ip >> 24, (ip >> 16) & 255, (ip >> 8) & 255, ip & 255,
                  unsigned(a.port));
    return text;
}

// Does nothing without a file to write to. A message longer than 255 characters is cut, not
// overrun.
void MeetServer::log(const char* format, ...) const {
    if (!logTo_) return;
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(logTo_, "vrillox-meet: %s\n", line);
}

}  // namespace vx
