// The meeting codec: each message's fields are checked once, by the same
// rules both ways, so whatever encodes decodes and nothing else does.
#include "net/meet_packets.h"

#include <algorithm>
#include <cstring>

#include "core/byte_codec.h"

namespace vx {

namespace {

// A byte of 0x80 or more fails whichever sign char has: negative it is below 0x20, positive it is
// above 0x7E.
bool printable(char c) { return c >= 0x20 && c <= 0x7E; }

// The size leaves out the alphabet's terminating NUL and c is tested first, so a NUL never counts
// as a letter; isMeetCode depends on that to stop at the end of a short text.
bool inAlphabet(char c) { return c && std::memchr(kMeetCodeAlphabet, c, kMeetCodeAlphabetSize); }

// encodeMeet pads these kinds and decodeMeet demands the padded size of them, so both must ask
// here. The longest, a Register with 32 version characters and 4 addresses, takes 1 + 2 + 1 + 32 +
// 1 + 24 = 61 bytes; if a raised limit took it past 64, the resize in encodeMeet would cut the
// message instead of padding it.
bool paddedKind(MeetKind kind) {
    return kind == MeetKind::Register || kind == MeetKind::Join || kind == MeetKind::Watch;
}

// The packed frames of a recording: exactly count of them, each a message
// count and three varints a message, and nothing after.
bool packedFrames(const uint8_t* data, size_t size, uint32_t count) {
    ByteReader r(data, size);
    uint64_t v = 0;
    // Only the shape is checked: the values of the varints are read and dropped. A frame without
    // messages is the single byte 0, so three empty frames are 00 00 00. With the limit on
    // messages, a frame asks for at most 65 * 3 = 195 varints.
    for (uint32_t f = 0; f < count; ++f) {
        uint64_t messages = 0;
        if (!r.varint(messages, kMeetMaxFrameMessages)) return false;
        for (uint64_t i = 0; i < messages * 3; ++i)
            if (!r.varint(v)) return false;
    }
    return r.left() == 0;
}

// The count is a byte and could say 255, so this must hold before writeAddresses walks the four
// slots.
bool validAddresses(const MeetAddressList& list) { return list.count <= kMeetMaxAddresses; }

void writeAddress(ByteWriter& w, const MeetAddress& a) {
    w.u32(a.ip);
    w.u16(a.port);
}

void writeAddresses(ByteWriter& w, const MeetAddressList& list) {
    w.byte(list.count);
    for (uint8_t i = 0; i < list.count; ++i) writeAddress(w, list.at[i]);
}

// The NUL is not sent; readCode puts it back.
void writeCode(ByteWriter& w, const char* code) {
    w.bytes(reinterpret_cast<const uint8_t*>(code), kMeetCodeLength);
}

bool readAddress(ByteReader& r, MeetAddress& a) { return r.u32(a.ip) && r.u16(a.port); }

bool readAddresses(ByteReader& r, MeetAddressList& list) {
    // Checked before the loop, which writes into a fixed array of kMeetMaxAddresses.
    if (!r.byte(list.count) || list.count > kMeetMaxAddresses) return false;
    for (uint8_t i = 0; i < list.count; ++i)
        if (!readAddress(r, list.at[i])) return false;
    return true;
}

// code must have room for kMeetCodeLength + 1 characters. The terminator goes in before isMeetCode
// runs, since that reads the place after the last letter.
bool readCode(ByteReader& r, char* code) {
    const uint8_t* text = nullptr;
    if (!r.bytes(kMeetCodeLength, text)) return false;
    std::memcpy(code, text, kMeetCodeLength);
    code[kMeetCodeLength] = 0;
    return isMeetCode(code);
}

// Whether the fields of the message keep the rules its kind has.
bool validFields(const MeetMessage& m) {
    // encodeMeet asks this before it writes a byte, decodeMeet after it has read them all. There
    // is no default, so a kind outside the enum falls through to the false at the end.
    switch (m.kind) {
    case MeetKind::Register: {
        // A version with no NUL in its 33 characters gives length 33, which the limit of 32
        // refuses, so an unterminated array is never read past its end.
        const size_t length = strnlen(m.version, sizeof m.version);
        return length >= 1 && length <= kMeetMaxVersionLength && std::all_of(m.version, m.version + length, printable) &&
               validAddresses(m.addresses);
    }
    case MeetKind::Registered:
    case MeetKind::GameStarted:
    case MeetKind::Watch: return isMeetCode(m.code);
    case MeetKind::Join: return isMeetCode(m.code) && validAddresses(m.addresses);
    // decodeMeet casts the reason byte without a look at it, so this is the test that refuses a 5
    // or more off the wire.
    case MeetKind::Refused: return uint8_t(m.reason) < kMeetRefusalCount;
    case MeetKind::Paired: return validAddresses(m.addresses);
    case MeetKind::Relay: return m.size >= 1 && m.size <= kMeetMaxRelayPayload && m.data;
    // An empty start may have a null pointer; a Relay, above, must carry at least one byte.
    case MeetKind::WatchedStart: return m.size <= kMeetMaxStartSize && (m.data || !m.size);
    case MeetKind::WatchedFrames:
        // The order matters: first is known to be below the limit before it is subtracted, so the
        // difference cannot wrap. With first = 2^31 - 10, a count of 10 passes and 11 does not.
        // packedFrames comes last, once the pointer and size are known to be good; as count is at
        // least 1, an empty run fails there.
        return m.count >= 1 && m.count <= kMeetMaxChunkFrames && m.first < kMeetFrameLimit &&
               m.count <= kMeetFrameLimit - m.first && m.size <= kMeetMaxChunkBytes && (m.data || !m.size) &&
               packedFrames(m.data, m.size, m.count);
    case MeetKind::Check:
    case MeetKind::Proof:
    case MeetKind::RelayOpen:
    case MeetKind::RelayEnded:
    case MeetKind::GameEnded:
    case MeetKind::Bye: return true;
    }
    return false;
}

}  // namespace

// The loop stops at the first character outside the alphabet, a NUL included, so a shorter text is
// not read past its end. The last test refuses a longer one.
bool isMeetCode(const char* text) {
    for (size_t i = 0; i < kMeetCodeLength; ++i)
        if (!inAlphabet(text[i])) return false;
    return text[kMeetCodeLength] == 0;
}

// m.data must not point into out, which is cleared first and grows as the message is written.
bool encodeMeet(const MeetMessage& m, std::vector<uint8_t>& out) {
    out.clear();
    if (!validFields(m)) return false;
    ByteWriter w(out);
    w.byte(uint8_t(m.kind));
    switch (m.kind) {
    case MeetKind::Register: {
        const size_t length = strnlen(m.version, sizeof m.version);
        w.u16(m.protocol);
        w.byte(uint8_t(length));
        w.bytes(reinterpret_cast<const uint8_t*>(m.version), length);
        writeAddresses(w, m.addresses);
        break;
    }
    case MeetKind::Registered:
        writeCode(w, m.code);
        writeAddress(w, m.address);
        break;
    case MeetKind::Join:
        w.u16(m.protocol);
        writeCode(w, m.code);
        writeAddresses(w, m.addresses);
        break;
    case MeetKind::Watch:
        w.u16(m.protocol);
        writeCode(w, m.code);
        break;
    case MeetKind::Check:
    case MeetKind::Proof:
    case MeetKind::RelayOpen: w.u64(m.number); break;
    case MeetKind::Refused: w.byte(uint8_t(m.reason)); break;
    case MeetKind::Paired:
        writeAddress(w, m.address);
        writeAddresses(w, m.addresses);
        w.u64(m.number);
        w.byte(m.relayAllowed ? 1 : 0);
        break;
    // No size is written: the payload runs to the end of the packet, so a byte added after it
    // would become payload.
    case MeetKind::Relay: w.bytes(m.data, m.size); break;
    case MeetKind::GameStarted: writeCode(w, m.code); break;
    case MeetKind::WatchedStart:
        w.varint(m.size);
        w.bytes(m.data, m.size);
        break;
    case MeetKind::WatchedFrames:
        w.varint(m.first);
        w.varint(m.count);
        w.varint(m.size);
        w.bytes(m.data, m.size);
        break;
    case MeetKind::RelayEnded:
    case MeetKind::GameEnded:
    case MeetKind::Bye: break;
    }
    if (paddedKind(m.kind)) out.resize(kMeetFirstMessageSize, 0);
    return true;
}

// out.data points into data for the kinds with a byte run, so data must outlive the use of out.
bool decodeMeet(const uint8_t* data, size_t size, MeetMessage& out) {
    ByteReader r(data, size);
    uint8_t kind = 0;
    // The kinds run without a gap from Register to Bye, so two comparisons cover them; a kind
    // added after Bye would be refused until this bound moves.
    if (!r.byte(kind) || kind < uint8_t(MeetKind::Register) || kind > uint8_t(MeetKind::Bye)) return false;
    // Clearing the fields also supplies the NUL after the version, which is copied below without
    // one.
    out = MeetMessage{};
    out.kind = MeetKind(kind);
    if (paddedKind(out.kind) && size != kMeetFirstMessageSize) return false;
    uint64_t v = 0;
    switch (out.kind) {
    case MeetKind::Register: {
        uint8_t length = 0;
        const uint8_t* text = nullptr;
        // Each byte, since a NUL would end the text short of its length.
        if (!r.u16(out.protocol) || !r.byte(length) || length == 0 || length > kMeetMaxVersionLength ||
            !r.bytes(length, text) || !std::all_of(text, text + length, [](uint8_t c) { return printable(char(c)); }))
            return false;
        std::memcpy(out.version, text, length);
        if (!readAddresses(r, out.addresses)) return false;
        break;
    }
    case MeetKind::Registered:
        if (!readCode(r, out.code) || !readAddress(r, out.address)) return false;
        break;
    case MeetKind::Join:
        if (!r.u16(out.protocol) || !readCode(r, out.code) || !readAddresses(r, out.addresses)) return false;
        break;
    case MeetKind::Watch:
        if (!r.u16(out.protocol) || !readCode(r, out.code)) return false;
        break;
    case MeetKind::Check:
    case MeetKind::Proof:
    case MeetKind::RelayOpen:
        if (!r.u64(out.number)) return false;
        break;
    case MeetKind::Refused: {
        uint8_t reason = 0;
        if (!r.byte(reason)) return false;
        out.reason = MeetRefusal(reason);
        break;
    }
    case MeetKind::Paired: {
        uint8_t relay = 0;
        // Any byte but 0 or 1 is refused, as a 2 read as true would be encoded again as 1 and the
        // bytes would differ.
        if (!readAddress(r, out.address) || !readAddresses(r, out.addresses) || !r.u64(out.number) ||
            !r.byte(relay) || relay > 1)
            return false;
        out.relayAllowed = relay == 1;
        break;
    }
    case MeetKind::Relay:
        // An empty payload gets through here and is refused by validFields.
        out.size = r.left();
        if (!r.bytes(out.size, out.data)) return false;
        break;
    case MeetKind::GameStarted:
        if (!readCode(r, out.code)) return false;
        break;
    case MeetKind::WatchedStart:
        if (!r.varint(v, kMeetMaxStartSize) || !r.bytes(size_t(v), out.data)) return false;
        out.size = size_t(v);
        break;
    case MeetKind::WatchedFrames: {
        uint64_t first = 0, count = 0;
        if (!r.varint(first, kMeetFrameLimit - 1) || !r.varint(count, kMeetMaxChunkFrames) ||
            !r.varint(v, kMeetMaxChunkBytes) || !r.bytes(size_t(v), out.data))
            return false;
        out.first = uint32_t(first);
        out.count = uint32_t(count);
        out.size = size_t(v);
        break;
    }
    case MeetKind::RelayEnded:
    case MeetKind::GameEnded:
    case MeetKind::Bye: break;
    }
    // Only zeros may follow a padded message, and nothing any other.
    const uint8_t* rest = nullptr;
    // A Watch uses 1 + 2 + 6 = 9 of its 64 bytes, so 55 zeros must be left here.
    const size_t left = r.left();
    if (!r.bytes(left, rest) || (left && !paddedKind(out.kind))) return false;
    if (!std::all_of(rest, rest + left, [](uint8_t b) { return b == 0; })) return false;
    // Catches what the reads above let by: an unknown reason, an empty Relay, a chunk of no frames
    // or past the frame limit, and packed frames that don't match their count.
    return validFields(out);
}

}  // namespace vx
