// A player's game always plays over the real network.
#include "platform/common/net_enet.h"

namespace plat {

NetLink* netHost(uint16_t port) { return enetHost(port); }
NetLink* netJoin(const char* host, uint16_t port) { return enetJoin(host, port); }

}  // namespace plat
