// The meeting server: one ENet host that hosts give a code, guests join by
// it, paired machines may relay through, and watchers follow a game from its
// start. All its state is in memory and bounded by MeetLimits.
#pragma once

#include <enet/enet.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "net/meet_packets.h"

namespace vx {

struct MeetLimits {
    size_t peers = 4000;                // ENet slots: connections in all, half-open ones too (at most 4095)
    size_t peersPerAddress = 64;        // slots one IPv4 address may hold (players behind one shared address)
    size_t codesPerAddress = 16;        // codes one address may have waiting or in play
    size_t watchersPerGame = 64;
    size_t watchersInAll = 2000;
    size_t relayPairs = 1000;           // pairs whose Paired allows the relay
    uint32_t relayBytesPerSecond = 64 << 10;  // each machine of a relayed pair, sustained
    size_t relayBurstBytes = kMeetMaxRelayPayload + (64 << 10);  // the game's start and a little input
    uint32_t attemptsPerMinute = 6;     // joins and watches one address may try...
    uint32_t attemptBurst = 6;          // ...of which this many at once
    size_t trackedAddresses = 65536;    // addresses whose attempts are counted; a new one past it is refused
    size_t storeBytesPerGame = size_t(8) << 20;  // a game's start and frames kept for watchers
    size_t storeBytesInAll = size_t(512) << 20;
    size_t waitingBytesInAll = size_t(256) << 20;  // ENet's messages still arriving, over all peers
    uint32_t codeUnusedMs = 10 * 60 * 1000;  // a code ends after this long unused
    uint32_t greetingMs = 5000;         // from the connect to the first message
    uint32_t proofMs = 2000;            // from the Check to the Proof
    uint32_t halfOpenMs = 3000;         // a connect answered but not acknowledged: answered once, then let go
    uint32_t idleMs = 60000;            // a peer that neither waits for a guest nor watches, silent
};

// What a message kept for watchers costs beyond its bytes: ENet's packet and our record.
constexpr size_t kMeetKeptOverhead = sizeof(ENetPacket) + 32;

struct MeetCounts {
    size_t peers = 0, halfOpen = 0, waitingCodes = 0, games = 0, relaying = 0, watchers = 0;
    size_t storeBytes = 0;
    uint64_t relayedPackets = 0, relayDropped = 0;
};

class MeetServer {
public:
    using Clock = std::function<uint64_t()>;  // milliseconds, never going back

    // Logs one line an event to logTo, or nowhere when it is null.
    MeetServer(const MeetLimits& limits, Clock clock, FILE* logTo);
    ~MeetServer();
    MeetServer(const MeetServer&) = delete;
    MeetServer& operator=(const MeetServer&) = delete;

    // Binds to address (dotted IPv4, or null for all) and port (0: any free
    // one); false, with a reason on stderr, if ENet or the port cannot be had.
    bool open(const char* address, uint16_t port);
    uint16_t port() const;
    // Serves for up to timeoutMs, or less once it has handled a burst of
    // events; sweeps when it found nothing to do, or 10 ms after the last sweep.
    void serve(uint32_t timeoutMs);
    // The sweeps of the limits that count time; serve runs them too.
    void sweep();
    MeetCounts counts() const;

private:
    enum class Role : uint8_t { None, Host, Guest, Watcher };

    struct Chunk {
        ENetPacket* packet;  // the WatchedFrames message, shared by every watcher it goes to
        uint32_t first, count;
    };

    struct Game {
        char code[kMeetCodeLength + 1] = {};
        bool codeLive = true;   // a code that has ended takes nobody, but its watchers drain
        bool paired = false;
        bool started = false;
        bool ended = false;     // the host said GameEnded or left: watchers get the end after the rest
        int host = -1, guest = -1;  // peer indexes, -1 when gone
        uint32_t hostIp = 0;
        MeetAddressList hostAddresses;
        uint64_t token = 0;
        bool relayAllowed = false;
        uint64_t lastUsedMs = 0;
        ENetPacket* start = nullptr;
        std::vector<Chunk> chunks;
        uint32_t framesKept = 0;
        size_t storeBytes = 0;
        bool cut = false;
        std::vector<int> watchers;
    };

    struct Peer {
        bool connected = false;
        uint64_t connectedMs = 0, lastHeardMs = 0, checkMs = 0;
        bool greeted = false, verified = false;
        uint64_t cookie = 0;
        enet_uint32 roundTrip = 0, roundTripVariance = 0;  // as the connect measured them
        uint8_t pending[kMeetFirstMessageSize] = {};
        Role role = Role::None;
        std::string game;  // the code of the game the role is in
        bool relayOpen = false;
        double relayTokens = 0;
        uint64_t relayRefillMs = 0;
        bool startSent = false, endSent = false;
        size_t nextChunk = 0;
        bool halfOpen = false;
        enet_uint32 halfOpenId = 0;
        uint64_t halfOpenMs = 0;
    };

    struct Attempts {
        double tokens = 0;
        uint64_t refillMs = 0;
    };

    static int onDatagram(ENetHost* host, ENetEvent* event);
    void onConnect(ENetPeer* peer);
    void onReceive(ENetPeer* peer, ENetPacket* packet, uint8_t channel);
    void onGone(int index, const char* why);
    // Takes the peer out of its game, as when it says goodbye.
    void leave(int index);
    void dropSilently(ENetPeer* peer, const char* why);
    void firstMessage(int index, const MeetMessage& m);
    void registerHost(int index, const MeetMessage& m);
    // The live game the code names, one a guest may still join if asGuest;
    // null, the peer told why not, when there is none or it tries too often.
    Game* gameFor(int index, const char* code, bool asGuest);
    void joinGame(int index, const MeetMessage& m);
    void watchGame(int index, const MeetMessage& m);
    void hostMessage(int index, Game& game, const MeetMessage& m, ENetPacket* packet);
    void relayOpen(int index, Game& game, uint64_t token);
    // Forwards the received packet itself; false when it was not taken.
    bool relay(int index, Game& game, ENetPacket* packet, uint8_t channel);
    void keep(Game& game, ENetPacket* packet, bool isStart, uint32_t first, uint32_t count);
    void feedWatchers(Game& game);
    void endGame(Game& game, const char* why);
    void closeRelay(Game& game, const char* why);
    void forget(Game& game);
    bool attempt(int index);
    void refuse(int index, MeetRefusal reason);
    void send(int index, const MeetMessage& m);
    void sendKept(int index, ENetPacket* packet);
    void sweepHalfOpen(uint64_t now);
    void sweepPeers(uint64_t now);
    void sweepGames(uint64_t now);
    void sweepWaiting();
    Game* gameOf(int index);
    std::string describe(int index) const;
    void log(const char* format, ...) const;

    MeetLimits limits_;
    Clock clock_;
    FILE* logTo_;
    ENetHost* host_ = nullptr;
    std::vector<Peer> peers_;
    std::unordered_map<std::string, Game> games_;
    std::unordered_map<uint32_t, Attempts> attempts_;
    std::unordered_map<uint64_t, int> halfOpenAt_;  // address and port -> slot, as the last sweep found them
    size_t storeBytes_ = 0;
    size_t relayPairs_ = 0;
    size_t watchers_ = 0;
    uint64_t relayedPackets_ = 0, relayDropped_ = 0;
    uint64_t lastAttemptSweepMs_ = 0, lastSweepMs_ = 0;
    std::vector<uint8_t> scratch_;
};

// A fresh random number from the kernel's generator; it aborts the program
// if there is none, since a guessable code or cookie is worse than no server.
uint64_t meetRandom();
// A fresh code of kMeetCodeLength characters, uniform over the alphabet.
void meetRandomCode(char (&code)[kMeetCodeLength + 1]);

}  // namespace vx
