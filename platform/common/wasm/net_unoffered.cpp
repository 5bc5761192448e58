// The link where the build has no ENet (the browser has no UDP): hosting and
// joining fail with one line on standard error, so the online pages show their
// failure as for any link that cannot be opened.
#include <cstdio>

#include "platform/common/net_enet.h"

namespace plat {

namespace {

NetLink* unoffered() {
    std::fputs("Online play is not offered in this build.\n", stderr);
    return nullptr;
}

}  // namespace

NetLink* enetHost(uint16_t) { return unoffered(); }

NetLink* enetJoin(const char*, uint16_t) { return unoffered(); }

int netLocalAddresses(char (*)[16], int) { return 0; }

NetLink* netHostMeeting(uint16_t, const char*, uint16_t, uint32_t) { return unoffered(); }

NetLink* netJoinMeeting(const char*, uint16_t, uint32_t) { return unoffered(); }

// No meeting link is ever made here, so these are never asked of one.
void netPunch(NetLink*, const NetAddress*, int, uint64_t) {}

NetPunchResult netPunchResult(NetLink*, NetAddress*) { return NetPunchResult::Failed; }

bool netConnectPeer(NetLink*, const NetAddress&) { return false; }

}  // namespace plat
