// The real link between two machines, on ENet: what netHost and netJoin make
// on the SDL backend, and on the headless one unless its virtual network is on.
#pragma once

#include <cstdint>

#include "platform/common/net_link.h"

namespace plat {

NetLink* enetHost(uint16_t port);
NetLink* enetJoin(const char* host, uint16_t port);

}  // namespace plat
