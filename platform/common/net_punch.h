// Hole punching on an ENet host's own socket: small datagrams of their own
// that both machines send to every address the other may have, which the
// host's intercept takes aside before ENet reads anything.
#pragma once

#include <enet/enet.h>

#include <chrono>
#include <cstdint>

#include "platform/platform.h"

namespace plat {

// The other's addresses: the public one the server saw, those of its own
// network, and any it is heard from.
constexpr int kPunchCandidates = 8;

struct Punching {
    bool answering = false;  // the token is known: probes carrying it are answered
    bool trying = false;     // probes still go out
    uint64_t token = 0;
    NetAddress candidates[kPunchCandidates] = {};
    int count = 0;
    bool found = false;
    NetAddress foundAt{};
    std::chrono::steady_clock::time_point started{}, lastSent{};
};

// The host's received datagrams pass the punching first, for as long as it
// is attached.
void attachPunching(ENetHost* host, Punching* punching);
void detachPunching(ENetHost* host);
void startPunching(ENetHost* host, Punching& punching, const NetAddress* candidates, int count, uint64_t token);
// Sends the probes that are due; punching fails once kNetPunchMs have passed.
void punchingTurn(ENetHost* host, Punching& punching);
NetPunchResult punchingResult(const Punching& punching, NetAddress* found);

ENetAddress enetAddress(const NetAddress& address);

}  // namespace plat
