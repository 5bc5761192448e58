// The packet codec: one table of rules serves both directions, so whatever is
// encoded decodes and nothing else does.
#include "net/packets.h"

#include <algorithm>
#include <cstring>

#include "core/byte_codec.h"

namespace vx {

namespace {

// A code's place here is its number on the wire, so reordering the table changes the format. The
// eight entries fill the three bits the tag has for it; a ninth would spill into the step.
constexpr uint32_t kMessageCodes[] = {
    plat::WM_KEYDOWN,         plat::WM_KEYUP,         plat::WM_CHAR,      plat::MM_JOY1MOVE,
    plat::MM_JOY1BUTTONDOWN,  plat::MM_JOY1BUTTONUP,  plat::WM_KILLFOCUS, plat::WM_CREATE,
};
constexpr uint32_t kCodeCount = sizeof kMessageCodes / sizeof kMessageCodes[0];
// Lies in the high four bits of the first byte, clear of the kind: an Input with a hash begins
// with 0x13.
constexpr uint8_t kHashFlag = 0x10;
// The largest value the tag's five step bits hold, so a step of exactly 31 also takes the escape,
// followed by a varint 0.
constexpr uint32_t kStepEscape = 31;
constexpr uint64_t kMax32 = 0xFFFFFFFF;
// The largest start packet still goes through the link.
static_assert(kNetMaxStartSize + 16 <= plat::kNetMaxPacketSize);

int codeIndex(uint32_t code) {
    for (uint32_t i = 0; i < kCodeCount; ++i)
        if (kMessageCodes[i] == code) return int(i);
    return -1;
}

// The 32-bit limit comes first and is the only rule for the pad messages and WM_KILLFOCUS. A value
// of 255 passes as a character but not as a key.
bool parametersFit(uint32_t code, uint64_t wParam, uint64_t lParam) {
    if (wParam > kMax32 || lParam > kMax32) return false;
    if (code == plat::WM_KEYDOWN || code == plat::WM_KEYUP) return wParam >= 1 && wParam <= 0xFE;
    if (code == plat::WM_CHAR) return wParam >= 1 && wParam <= 0xFF;
    if (code == plat::WM_CREATE) return wParam <= 1 && lParam == 0;
    return true;
}

// The frame of the hash counts back from the newest frame whose inputs the
// sender holds both of; 0 when it holds none.
uint32_t hashLimit(const InputPacket& p) { return std::min(p.acked, p.first + p.count); }

// The first two tests keep first + count from wrapping, and the limit on count keeps the loop
// inside frames. When hashLimit is 0 no hashFrame is below it, so a packet with a hash is refused.
bool validInput(const InputPacket& p) {
    if (p.first >= kNetFrameLimit || p.count > kNetMaxInputFrames || p.first + p.count > kNetFrameLimit ||
        p.acked > kNetFrameLimit)
        return false;
    for (uint32_t f = 0; f < p.count; ++f) {
        if (p.frames[f].count > kNetMaxFrameMessages) return false;
        for (uint32_t m = 0; m < p.frames[f].count; ++m)
            if (!isNetMessage(p.frames[f].messages[m])) return false;
    }
    return !p.hasHash || p.hashFrame < hashLimit(p);
}

// Expects a packet validInput has passed: codeIndex would give -1 for an unknown message, and a
// hashFrame at or above the limit would wrap when subtracted.
void writeInput(ByteWriter& w, const InputPacket& p) {
    w.byte(uint8_t(PacketKind::Input) | (p.hasHash ? kHashFlag : 0));
    w.varint(p.first);
    w.byte(uint8_t(p.count));
    // acked may lie on either side of first, so the difference is signed: first 100 and acked 98
    // give -2, which zigzag turns into 3.
    w.zigzag(int64_t(p.acked) - int64_t(p.first));
    uint32_t total = 0;
    for (uint32_t f = 0; f < p.count; ++f) total += p.frames[f].count;
    // One total stands for the whole packet; frames without messages cost nothing, as the steps
    // pass over them.
    w.varint(total);
    uint32_t previous = 0;
    for (uint32_t f = 0; f < p.count; ++f) {
        for (uint32_t m = 0; m < p.frames[f].count; ++m) {
            const plat::Message& message = p.frames[f].messages[m];
            // The step is 0 for a further message of the same frame. With messages in frames 0, 0
            // and 40 the steps are 0, 0 and 40.
            const uint32_t step = f - previous;
            previous = f;
            const auto code = uint8_t(codeIndex(message.message));
            // A step of 2 with code 1 gives 2 << 3 | 1 = 0x11. A step of 40 puts 31 in the tag and
            // 9 in the varint after it.
            w.byte(uint8_t(std::min(step, kStepEscape) << 3 | code));
            if (step >= kStepEscape) w.varint(step - kStepEscape);
            w.varint(uint64_t(message.wParam));
            w.varint(uint64_t(message.lParam));
        }
    }
    if (p.hasHash) {
        // With first 98, count 10 and acked 100 the limit is 100, so a hash of frame 95 is sent as
        // 100 - 1 - 95 = 4.
        w.varint(hashLimit(p) - 1 - p.hashFrame);
        w.u64(p.hash);
    }
}

// Fills p in place and resets only the frames below count; later ones keep what they held, so a
// reader must stop at p.count.
bool readInput(ByteReader& r, bool hasHash, InputPacket& p) {
    uint64_t first = 0, zig = 0, total = 0;
    uint8_t count = 0;
    // The greatest difference, acked 2^31 with first 0, is 2^32 in zigzag, hence the limit of
    // twice kNetFrameLimit. It also keeps the signed sum below far from overflow.
    if (!r.varint(first, kNetFrameLimit - 1) || !r.byte(count) || count > kNetMaxInputFrames ||
        first + count > kNetFrameLimit || !r.varint(zig, uint64_t(kNetFrameLimit) * 2))
        return false;
    const int64_t acked = int64_t(first) + zigzagDecode(zig);
    if (acked < 0 || acked > int64_t(kNetFrameLimit)) return false;
    p.first = uint32_t(first);
    p.count = count;
    p.acked = uint32_t(acked);
    p.hasHash = hasHash;
    p.hashFrame = 0;
    p.hash = 0;
    for (uint32_t f = 0; f < p.count; ++f) p.frames[f].count = 0;
    // Allows the count of frames times 32 messages, so a packet of no frames can have none. The
    // loop below still has to check each frame, since the total could all be aimed at one.
    if (!r.varint(total, uint64_t(count) * kNetMaxFrameMessages)) return false;
    uint64_t frame = 0;
    for (uint64_t i = 0; i < total; ++i) {
        uint8_t tag = 0;
        if (!r.byte(tag)) return false;
        const uint32_t code = tag & 7;
        uint64_t step = tag >> 3;
        uint64_t more = 0;
        if (step == kStepEscape) {
            if (!r.varint(more, kNetMaxInputFrames)) return false;
            step += more;
        }
        frame += step;
        // Checked after every step, before frame is used as an index. Steps are never negative, so
        // messages come back in frame order, and in their sent order within a frame.
        if (code >= kCodeCount || frame >= count) return false;
        NetFrameInput& input = p.frames[frame];
        uint64_t wParam = 0, lParam = 0;
        // A full frame is refused before anything is stored in it. The parameters are held to the
        // same rules as in isNetMessage, so what is accepted here can be encoded again.
        if (input.count == kNetMaxFrameMessages || !r.varint(wParam, kMax32) || !r.varint(lParam, kMax32) ||
            !parametersFit(kMessageCodes[code], wParam, lParam))
            return false;
        input.messages[input.count++] = {kMessageCodes[code], uint64_t(wParam), int64_t(lParam)};
    }
    if (hasHash) {
        const uint32_t limit = hashLimit(p);
        uint64_t back = 0;
        // limit is tested for 0 before 1 is taken from it, which would otherwise wrap and let any
        // value through. Bounding back by limit - 1 keeps hashFrame from going below 0.
        if (limit == 0 || !r.varint(back, limit - 1) || !r.u64(p.hash)) return false;
        p.hashFrame = uint32_t(limit - 1 - back);
    }
    return true;
}

bool printable(char c) { return c >= 0x20 && c <= 0x7E; }

}  // namespace

// lParam is signed in the message but unsigned on the wire, so a negative one is refused before
// the cast.
bool isNetMessage(const plat::Message& message) {
    return codeIndex(message.message) >= 0 && message.lParam >= 0 &&
           parametersFit(message.message, uint64_t(message.wParam), uint64_t(message.lParam));
}

// In each case the checks come before the first byte is written, which is what leaves out empty on
// failure; a new check belongs above the writes too.
bool encodePacket(const Packet& packet, std::vector<uint8_t>& out) {
    out.clear();
    ByteWriter w(out);
    switch (packet.kind) {
    case PacketKind::Hello: {
        const HelloPacket& h = packet.hello;
        // The length is bounded by the array, so a version without a NUL comes out as 33 and is
        // refused.
        const size_t length = strnlen(h.version, sizeof h.version);
        if (length == 0 || length > kNetMaxVersionLength || !std::all_of(h.version, h.version + length, printable) ||
            (h.role != NetRole::Host && h.role != NetRole::Guest) || h.inputDelay > kNetMaxInputDelay)
            return false;
        w.byte(uint8_t(PacketKind::Hello));
        w.u16(h.protocol);
        w.byte(uint8_t(h.role));
        w.byte(h.inputDelay);
        w.byte(uint8_t(length));
        w.bytes(reinterpret_cast<const uint8_t*>(h.version), length);
        return true;
    }
    case PacketKind::Start:
        // A null pointer is accepted only with size 0.
        if (packet.start.size > kNetMaxStartSize || (packet.start.size && !packet.start.data)) return false;
        w.byte(uint8_t(PacketKind::Start));
        w.varint(packet.start.size);
        w.bytes(packet.start.data, packet.start.size);
        return true;
    case PacketKind::Input:
        if (!validInput(packet.input)) return false;
        writeInput(w, packet.input);
        return true;
    case PacketKind::Bye:
        if (packet.bye.reason != ByeReason::Quit && packet.bye.reason != ByeReason::VersionMismatch) return false;
        w.byte(uint8_t(PacketKind::Bye));
        w.byte(uint8_t(packet.bye.reason));
        return true;
    case PacketKind::Desync:
        // The bound is the last reason in the enum; one added after it must be let in here and in
        // decodePacket.
        if (packet.desync.frame >= kNetFrameLimit || uint8_t(packet.desync.reason) > uint8_t(DesyncReason::RerunFailed))
            return false;
        w.byte(uint8_t(PacketKind::Desync));
        w.varint(packet.desync.frame);
        w.byte(uint8_t(packet.desync.reason));
        return true;
    }
    return false;
}

// Only the kind and the member it names are written, the rest of out keeping its old contents. A
// Start's data points into the bytes given, which must outlive its use.
bool decodePacket(const uint8_t* data, size_t size, Packet& out) {
    ByteReader r(data, size);
    uint8_t head = 0;
    if (!r.byte(head)) return false;
    const auto kind = PacketKind(head & 0x0F);
    const uint8_t flags = head & 0xF0;
    // A flag on another kind is refused, not ignored: 0x14, a Bye with the hash flag, would
    // otherwise be encoded again as 0x04.
    if (flags && !(kind == PacketKind::Input && flags == kHashFlag)) return false;
    out.kind = kind;
    uint64_t v = 0;
    switch (kind) {
    case PacketKind::Hello: {
        uint8_t role = 0, delay = 0, length = 0;
        const uint8_t* text = nullptr;
        if (!r.u16(out.hello.protocol) || !r.byte(role) || role > uint8_t(NetRole::Guest) || !r.byte(delay) ||
            delay > kNetMaxInputDelay || !r.byte(length) || length == 0 || length > kNetMaxVersionLength ||
            !r.bytes(length, text) || !std::all_of(text, text + length, printable))
            return false;
        out.hello.role = NetRole(role);
        out.hello.inputDelay = delay;
        std::memcpy(out.hello.version, text, length);
        out.hello.version[length] = 0;
        break;
    }
    case PacketKind::Start:
        // The size must match the bytes left exactly, so a cut or overlong start fails before its
        // pointer is taken.
        if (!r.varint(v, kNetMaxStartSize) || r.left() != v) return false;
        out.start.size = size_t(v);
        if (!r.bytes(out.start.size, out.start.data)) return false;
        break;
    case PacketKind::Input:
        if (!readInput(r, flags == kHashFlag, out.input)) return false;
        break;
    case PacketKind::Bye: {
        uint8_t reason = 0;
        if (!r.byte(reason) || reason > uint8_t(ByeReason::VersionMismatch)) return false;
        out.bye.reason = ByeReason(reason);
        break;
    }
    case PacketKind::Desync: {
        if (!r.varint(v, kNetFrameLimit - 1)) return false;
        uint8_t reason = 0;
        out.desync.frame = uint32_t(v);
        if (!r.byte(reason) || reason > uint8_t(DesyncReason::RerunFailed)) return false;
        out.desync.reason = DesyncReason(reason);
        break;
    }
    default: return false;
    }
    // Bytes left over mean this is not the one form of the packet, even when all its fields were
    // good.
    return r.left() == 0;
}

}  // namespace vx
