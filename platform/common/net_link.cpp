/*
 * Forwards each link call through the function table in the link's record, so callers need not
 * know which kind they hold. A null link is accepted everywhere: it gives a default event or
 * stats, port 0 or false, and closing it does nothing.
 */
#include "platform/common/net_link.h"

#include <string>

namespace plat {

NetEvent netService(NetLink* link, uint32_t timeoutMs) {
    return link ? link->kind->service(link, timeoutMs) : NetEvent{};
}

bool netSend(NetLink* link, const uint8_t* data, size_t size, bool reliable) {
    return link && link->kind->send(link, data, size, reliable);
}

NetStats netStats(NetLink* link) { return link ? link->kind->stats(link) : NetStats{}; }

uint16_t netLocalPort(const NetLink* link) { return link ? link->kind->localPort(link) : 0; }

NetEvent netServerService(NetLink* link, uint32_t timeoutMs) {
    return link && link->kind->serverService ? link->kind->serverService(link, timeoutMs) : NetEvent{};
}

bool netServerSend(NetLink* link, const uint8_t* data, size_t size, bool reliable) {
    return link && link->kind->serverSend && link->kind->serverSend(link, data, size, reliable);
}

void netClose(NetLink* link) {
    if (link) link->kind->close(link);
}

std::string netAddressText(const NetAddress& address) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) text += std::to_string(address.ip >> shift & 0xFF) + (shift ? "." : "");
    return text + ":" + std::to_string(address.port);
}

}  // namespace plat
