// A packet from the other machine. An accepted one must keep every bound of
// the format, and encoding it must give back exactly the bytes received: the
// decoder takes one form of each packet, the one the encoder writes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/packets.h"

namespace {

void check(bool holds) {
    if (!holds) std::abort();
}

vx::Packet packet;
std::vector<uint8_t> bytes;

void checkInput(const vx::InputPacket& p) {
    check(p.first < vx::kNetFrameLimit && p.count <= vx::kNetMaxInputFrames);
    check(p.first + p.count <= vx::kNetFrameLimit && p.acked <= vx::kNetFrameLimit);
    if (p.hasHash) check(p.hashFrame < p.acked && p.hashFrame < p.first + p.count);
    for (uint32_t f = 0; f < p.count; ++f) {
        check(p.frames[f].count <= vx::kNetMaxFrameMessages);
        for (uint32_t m = 0; m < p.frames[f].count; ++m) check(vx::isNetMessage(p.frames[f].messages[m]));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vx::decodePacket(data, size, packet)) return 0;
    switch (packet.kind) {
    case vx::PacketKind::Hello: {
        const size_t length = strnlen(packet.hello.version, sizeof packet.hello.version);
        check(length >= 1 && length <= vx::kNetMaxVersionLength);
        check(packet.hello.reserved <= vx::kNetMaxInputDelay);
        for (size_t i = 0; i < length; ++i) check(packet.hello.version[i] >= 0x20 && packet.hello.version[i] <= 0x7E);
        break;
    }
    case vx::PacketKind::Start:
        check(packet.start.size <= vx::kNetMaxStartSize);
        check(packet.start.data >= data && packet.start.data + packet.start.size == data + size);
        break;
    case vx::PacketKind::Input: checkInput(packet.input); break;
    case vx::PacketKind::Bye: break;
    case vx::PacketKind::Desync: check(packet.desync.frame < vx::kNetFrameLimit); break;
    case vx::PacketKind::Clock: check(packet.clock.hasEcho || packet.clock.heldMs == 0); break;
    default: check(false);
    }
    check(vx::encodePacket(packet, bytes));
    check(bytes.size() == size && std::memcmp(bytes.data(), data, size) == 0);
    return 0;
}
