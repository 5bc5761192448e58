// What every kind of link shares. A link record starts with its kind, the
// functions that serve it: the real link on ENet (net_enet.h), and the
// headless backend's virtual one. Each backend's netHost and netJoin choose
// the kind; the other calls of the link API go through the record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace plat {

struct NetLinkKind {
    NetEvent (*service)(NetLink* link, uint32_t timeoutMs);
    bool (*send)(NetLink* link, const uint8_t* data, size_t size, bool reliable);
    NetStats (*stats)(NetLink* link);
    uint16_t (*localPort)(const NetLink* link);
    void (*close)(NetLink* link);
    // Of a link that meets through a server; null on the others.
    NetEvent (*serverService)(NetLink* link, uint32_t timeoutMs);
    bool (*serverSend)(NetLink* link, const uint8_t* data, size_t size, bool reliable);
};

struct NetLink {
    const NetLinkKind* kind;
};

// The promises every kind keeps alike.
constexpr uint32_t kNetConnectTimeoutMs = 5000;
constexpr uint32_t kNetPeerTimeoutMs = 3000;
// A peer still heard from is given up only when a reliable packet has gone
// unanswered this long: on a lossy line two lost answers in a row must not
// end a game that is being played.
constexpr uint32_t kNetPeerTimeoutMostMs = 10000;
constexpr uint32_t kNetCloseWaitMs = 1000;
// netService hands over one event; those for others are answered and passed
// over, this many at most in one call.
constexpr int kNetMaxEventsPerService = 256;
// Events a link holds for the side that has not asked yet (the server's, or
// the peer's); past this many the newest are dropped.
constexpr size_t kNetMaxEventsHeld = 1024;

}  // namespace plat
