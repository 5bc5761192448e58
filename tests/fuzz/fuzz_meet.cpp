// A message from anyone who reaches the meeting server. An accepted one must
// keep every bound of its kind, and encoding it must give back exactly the
// bytes received.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/meet_packets.h"

namespace {

void check(bool holds) {
    if (!holds) std::abort();
}

// Both outlive a call, so whatever an earlier input left in a field stays there until decoding or
// encoding overwrites it.
vx::MeetMessage message;
std::vector<uint8_t> bytes;

// An empty run passes wherever its pointer lies; any other may end exactly at data + size.
bool inside(const uint8_t* run, size_t runSize, const uint8_t* data, size_t size) {
    return !runSize || (run >= data && run + runSize <= data + size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vx::decodeMeet(data, size, message)) return 0;
    check(message.addresses.count <= vx::kMeetMaxAddresses);
    // The payload is a view into the input, not a copy, so it is good only as long as data is.
    check(inside(message.data, message.size, data, size));
    switch (message.kind) {
    case vx::MeetKind::Register:
    case vx::MeetKind::Join:
    case vx::MeetKind::Watch: check(size == vx::kMeetFirstMessageSize); break;
    case vx::MeetKind::Registered:
    case vx::MeetKind::GameStarted: check(vx::isMeetCode(message.code)); break;
    case vx::MeetKind::Relay: check(message.size >= 1 && message.size <= vx::kMeetMaxRelayPayload); break;
    case vx::MeetKind::WatchedStart: check(message.size <= vx::kMeetMaxStartSize); break;
    case vx::MeetKind::WatchedFrames:
        check(message.count >= 1 && message.count <= vx::kMeetMaxChunkFrames);
        // Summed in 64 bits: in 32, a first of 0xFFFFFFFF with a count of 1 would wrap to 0 and
        // pass.
        check(uint64_t(message.first) + message.count <= vx::kMeetFrameLimit);
        check(message.size <= vx::kMeetMaxChunkBytes);
        break;
    case vx::MeetKind::Refused: check(uint8_t(message.reason) < vx::kMeetRefusalCount); break;
    default: break;
    }
    // Apart from the switch, where these two share their case with Register, whose code is not
    // checked.
    if (message.kind == vx::MeetKind::Join || message.kind == vx::MeetKind::Watch) check(vx::isMeetCode(message.code));
    check(vx::encodeMeet(message, bytes));
    // Sizes are compared first, so memcmp reads no further than either buffer.
    check(bytes.size() == size && std::memcmp(bytes.data(), data, size) == 0);
    return 0;
}
