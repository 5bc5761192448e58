// A replay file's bytes. The input is decoded as it is, and once more sealed
// with the right size and checksum, so that mutations reach the parser behind
// the checksum. An accepted file must encode to the very same bytes (every
// replay has one encoding), and those must decode to the same replay.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "replay/replay_format.h"

namespace {

void check(bool holds) {
    if (!holds) std::abort();
}

bool same(const vx::Replay& a, const vx::Replay& b) {
    if (a.gameVersion != b.gameVersion || a.firstFrame != b.firstFrame || a.frameCount != b.frameCount ||
        a.start != b.start || a.messages.size() != b.messages.size())
        return false;
    for (size_t i = 0; i < a.messages.size(); ++i) {
        const vx::ReplayMessage& x = a.messages[i];
        const vx::ReplayMessage& y = b.messages[i];
        if (x.frame != y.frame || x.message.message != y.message.message || x.message.wParam != y.message.wParam ||
            x.message.lParam != y.message.lParam)
            return false;
    }
    return true;
}

void roundTrip(const uint8_t* data, size_t size) {
    vx::Replay replay;
    const vx::ReplayDecoded decoded = vx::decodeReplay(data, size, replay);
    if (decoded.error != vx::ReplayError::None) {
        check(!vx::replayErrorText(decoded).empty());
        check(replay.messages.empty() && replay.start.empty() && replay.frameCount == 0);
        return;
    }
    check(replay.start.size() <= vx::kReplayMaxStartBytes);
    check(uint64_t(replay.firstFrame) + replay.frameCount <= UINT32_MAX);
    uint32_t frame = 0;
    for (const vx::ReplayMessage& m : replay.messages) {
        check(m.frame >= frame && m.frame <= replay.frameCount);
        frame = m.frame;
    }
    const std::vector<uint8_t> again = vx::encodeReplay(replay);
    check(again.size() == size && std::memcmp(again.data(), data, size) == 0);
    vx::Replay back;
    check(vx::decodeReplay(again.data(), again.size(), back).error == vx::ReplayError::None);
    check(same(replay, back));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    roundTrip(data, size);
    if (size < 14) return 0;
    std::vector<uint8_t> sealed(data, data + size);
    const size_t total = size + 4;
    for (int i = 0; i < 4; ++i) sealed[10 + size_t(i)] = uint8_t(total >> (8 * i));
    const uint32_t crc = vx::replayChecksum(sealed.data(), sealed.size());
    for (int i = 0; i < 4; ++i) sealed.push_back(uint8_t(crc >> (8 * i)));
    roundTrip(sealed.data(), sealed.size());
    return 0;
}
