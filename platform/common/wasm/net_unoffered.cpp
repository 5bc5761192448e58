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

}  // namespace plat
