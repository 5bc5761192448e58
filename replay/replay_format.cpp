// Layout, all numbers little-endian, "varint" an unsigned LEB128 of at most
// 64 bits in its shortest form (both as core/byte_codec.h writes and reads them):
//   8 bytes   magic "VRXREPLY"
//   2 bytes   format version
//   4 bytes   size of the whole file
//   varint    length of the game's version (1..32), then its printable ASCII
//   varint    first frame; varint frame count (first + count fit in 32 bits)
//   varint    size of the start snapshot; varint size of its packed bytes; those
//   tokens    frames and messages, then 0x7F
//   4 bytes   CRC-32 of everything before it
// Tokens: 0x00..0x3F run 1..64 frames; 0x40 then varint v runs 65 + v frames;
// 0x80 + code index, then varint wParam and zigzag varint lParam, is a message
// not among the 64 last distinct ones; 0xC0 + i repeats the i-th most recent.
// Held keys repeat the same few messages, so most frames cost a byte or none.
// The packed snapshot: varint c, even for a literal of c / 2 + 1 bytes, odd
// for the next byte repeated c / 2 + 4 times.
// Every file has one encoding: runs are whole, messages come from the cache
// when they can, so decoding and encoding again gives back the same bytes.
#include "replay/replay_format.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/byte_codec.h"

namespace vx {

namespace {

constexpr uint8_t kMagic[8] = {'V', 'R', 'X', 'R', 'E', 'P', 'L', 'Y'};
// The magic, the format version and the file size, 8 + 2 + 4 bytes; the varints start after them.
constexpr size_t kFixedHeader = 14;
constexpr size_t kChecksumBytes = 4;

// A token's kind is read from its range. The values left between them, 0x41 to 0x7E and 0x8C to
// 0xBF, are refused as unknown.
constexpr uint8_t kLongRun = 0x40;
constexpr uint8_t kEnd = 0x7F;
constexpr uint8_t kLiteral = 0x80;
constexpr uint8_t kCached = 0xC0;
constexpr uint32_t kShortRunMax = 64;
// Index 63 gives 0xC0 + 63 = 0xFF, so a larger cache would no longer fit its index into the token
// byte.
constexpr size_t kCacheSize = 64;
// Shorter repeats stay inside a literal. Packing and unpacking both use this bound, and the stored
// count is reduced by it.
constexpr size_t kMinimumRepeat = 4;

// The messages the window procedure acts on, by their index in a file.
constexpr uint32_t kCodes[] = {
    plat::WM_KEYDOWN,        plat::WM_KEYUP,         plat::WM_CHAR,
    plat::WM_KILLFOCUS,      plat::WM_CREATE,        plat::WM_DESTROY,
    plat::MM_JOY1MOVE,       plat::MM_JOY2MOVE,      plat::MM_JOY1BUTTONDOWN,
    plat::MM_JOY2BUTTONDOWN, plat::MM_JOY1BUTTONUP,  plat::MM_JOY2BUTTONUP,
};
// A message's position in kCodes is what a file stores, so reordering the entries changes the
// meaning of files already written.
constexpr size_t kCodeCount = sizeof kCodes / sizeof kCodes[0];

// The -1 for a message outside the table makes encodeReplay give up the whole replay.
int codeIndex(uint32_t message) {
    for (size_t i = 0; i < kCodeCount; ++i)
        if (kCodes[i] == message) return int(i);
    return -1;
}

// Built at compile time: entry n is what byte n leaves after eight shifts, lowest bit first, with
// the CRC-32 polynomial in its bit-reversed form.
constexpr std::array<uint32_t, 256> kCrcTable = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

// These three fields are all a file stores of a message, so they alone decide whether two are the
// same.
bool sameMessage(const plat::Message& a, const plat::Message& b) {
    return a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam;
}

// The 64 most recent distinct messages, the newest first.
class MessageCache {
public:
    int find(const plat::Message& m) const {
        for (size_t i = 0; i < size_; ++i)
            if (sameMessage(entries_[i], m)) return int(i);
        return -1;
    }
    const plat::Message& at(size_t i) const { return entries_[i]; }
    size_t size() const { return size_; }
    // Moves entry i to the front and shifts the newer ones back by one: with i = 2, a b c d
    // becomes c a b d.
    void toFront(size_t i) { std::rotate(entries_.begin(), entries_.begin() + long(i), entries_.begin() + long(i) + 1); }
    // Expects a message that find does not know, which keeps the entries distinct. In a full cache
    // the size stays at 64 and the shift overwrites the oldest entry.
    void add(const plat::Message& m) {
        if (size_ < kCacheSize) ++size_;
        std::copy_backward(entries_.begin(), entries_.begin() + long(size_) - 1, entries_.begin() + long(size_));
        entries_[0] = m;
    }

private:
    std::array<plat::Message, kCacheSize> entries_{};
    size_t size_ = 0;
};

// ---------------------------------------------------------------- writing

void packStart(const std::vector<uint8_t>& start, ByteWriter& w) {
    const size_t n = start.size();
    size_t literal = 0;  // where the pending literal began
    // Writes the bytes from `literal` up to `end` as one literal, or nothing when there are none,
    // as between two neighbouring repeats.
    const auto flush = [&](size_t end) {
        if (end > literal) {
            w.varint(uint64_t(end - literal - 1) << 1);
            w.bytes(start.data() + literal, end - literal);
        }
    };
    // Goes from one stretch of equal bytes to the next. The bytes 1 2 0 0 0 0 0 pack into 02 01
    // 02, a literal of two, and 03 00, five zeros. A stretch below four leaves `literal` where it
    // is and so joins the pending literal.
    size_t i = 0;
    while (i < n) {
        size_t j = i;
        while (j < n && start[j] == start[i]) ++j;
        if (j - i >= kMinimumRepeat) {
            flush(i);
            w.varint(uint64_t(j - i - kMinimumRepeat) << 1 | 1);
            w.byte(start[i]);
            literal = j;
        }
        i = j;
    }
    flush(n);
}

// The whole run goes into one token, as the decoder refuses two in a row: 64 frames give 3F, 65
// give 40 00 and 66 give 40 01. No frames write nothing, which is how messages of one frame follow
// each other.
void writeRun(uint64_t frames, ByteWriter& w) {
    if (frames == 0) return;
    if (frames <= kShortRunMax) {
        w.byte(uint8_t(frames - 1));
    } else {
        w.byte(kLongRun);
        w.varint(frames - kShortRunMax - 1);
    }
}

// ---------------------------------------------------------------- reading

struct Bad {
    // Thrown while the body is decoded and caught in decodeReplay, where the detail ends up in an
    // Invalid result.
    std::string detail;
};

// The shared reader, its failures thrown in the words of this file's errors.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : in_(data, size) {}
    size_t left() const { return in_.left(); }
    uint8_t byte() {
        uint8_t b = 0;
        if (!in_.byte(b)) fail("");
        return b;
    }
    const uint8_t* take(size_t count) {
        const uint8_t* p = nullptr;
        if (!in_.bytes(count, p)) fail("");
        return p;
    }
    uint64_t varint() { return varintAtMost(UINT64_MAX, ""); }
    // `what` names the value for the out of range text only; the other failures have fixed
    // wording.
    uint64_t varintAtMost(uint64_t bound, const char* what) {
        uint64_t v = 0;
        if (!in_.varint(v, bound)) fail(what);
        return v;
    }
    int64_t zigzag() {
        int64_t v = 0;
        if (!in_.zigzag(v)) fail("");
        return v;
    }

private:
    [[noreturn]] void fail(const char* what) const {
        switch (in_.error()) {
        case ByteReadError::Truncated: throw Bad{"the data ends early"};
        case ByteReadError::TooWide: throw Bad{"a number beyond 64 bits"};
        case ByteReadError::Overlong: throw Bad{"a number not in its shortest form"};
        case ByteReadError::OutOfRange: throw Bad{std::string(what) + " out of range"};
        case ByteReadError::None: break;
        }
        throw Bad{"?"};
    }
    ByteReader in_;
};

// The stated size is bounded before the reserve, so a file cannot ask for more than
// kReplayMaxStartBytes. The packed bytes get a reader of their own, so no entry can reach into the
// tokens behind them.
std::vector<uint8_t> unpackStart(Reader& r) {
    const size_t size = size_t(r.varintAtMost(kReplayMaxStartBytes, "the start snapshot's size"));
    const size_t packedSize = size_t(r.varintAtMost(r.left(), "the packed start's size"));
    Reader packed(r.take(packedSize), packedSize);
    std::vector<uint8_t> start;
    start.reserve(size);
    enum { None, Literal, Repeat } previous = None;
    // -1 equals no byte value, so the comparisons below fail unless a repeat came just before.
    int repeated = -1;  // the byte of a repeat just before
    while (packed.left() > 0) {
        const uint64_t c = packed.varint();
        // c = 2 is a literal of 2 bytes, c = 3 a repeat of 5. Halving c first keeps the sum from
        // wrapping even for the largest value.
        const uint64_t count = (c >> 1) + (c & 1 ? kMinimumRepeat : 1);
        if (count > size - start.size()) throw Bad{"the start unpacks beyond its size"};
        if (c & 1) {
            // packStart takes each stretch of equal bytes whole, so a repeat never follows the
            // same byte, whether that byte ended a repeat or a literal.
            const uint8_t b = packed.byte();
            if (b == repeated || (previous == Literal && start.back() == b))
                throw Bad{"a repeat that should have joined its neighbour"};
            start.insert(start.end(), size_t(count), b);
            previous = Repeat;
            repeated = b;
        } else {
            if (previous == Literal) throw Bad{"two literals in a row"};
            const uint8_t* p = packed.take(size_t(count));
            if (previous == Repeat && p[0] == repeated) throw Bad{"a literal that continues a repeat"};
            // Looks at each group of four neighbouring bytes: four equal ones would have been
            // packed as a repeat. The sum on the left keeps a literal shorter than four from
            // wrapping the bound.
            for (size_t k = 0; k + kMinimumRepeat <= count; ++k)
                if (std::count(p + k, p + k + kMinimumRepeat, p[k]) == long(kMinimumRepeat))
                    throw Bad{"a literal holding a repeat"};
            start.insert(start.end(), p, p + count);
            previous = Literal;
            repeated = -1;
        }
    }
    if (start.size() != size) throw Bad{"the start unpacks short of its size"};
    return start;
}

// Mirrors the message loop of encodeReplay. Both sides must change their cache in the same way
// after each message, or an index would name a different message here than it did when written.
void readTokens(Reader& r, Replay& out) {
    MessageCache cache;
    uint64_t frame = 0;
    bool afterRun = false;
    for (;;) {
        const uint8_t t = r.byte();
        if (t == kEnd) break;
        if (t <= kLongRun) {
            if (afterRun) throw Bad{"two runs of frames in a row"};
            // 05 is 6 frames, 40 00 is 65. The sum is made in 64 bits, so the largest varint
            // allowed cannot wrap it.
            const uint64_t run = t < kLongRun ? t + 1u : r.varintAtMost(UINT32_MAX, "a run of frames") + kShortRunMax + 1;
            // frame never passes frameCount, so the subtraction cannot go below zero; comparing
            // with what is left also avoids a sum that might overflow.
            if (run > out.frameCount - frame) throw Bad{"more frames than the header says"};
            frame += run;
            afterRun = true;
            continue;
        }
        plat::Message m;
        if (t >= kCached) {
            const size_t i = t - kCached;
            if (i >= cache.size()) throw Bad{"a repeat of a message never given"};
            // Copied before toFront, because at gives a reference into the array that toFront
            // rearranges.
            m = cache.at(i);
            cache.toFront(i);
        } else if (t >= kLiteral && t - kLiteral < int(kCodeCount)) {
            m.message = kCodes[t - kLiteral];
            m.wParam = r.varint();
            m.lParam = r.zigzag();
            // The encoder would have written a message still in the cache as an index, so a full
            // copy breaks the rule of one encoding.
            if (cache.find(m) >= 0) throw Bad{"a message given again in full"};
            cache.add(m);
        } else {
            throw Bad{"an unknown token"};
        }
        out.messages.push_back({uint32_t(frame), m});
        afterRun = false;
    }
    if (frame != out.frameCount) throw Bad{"fewer frames than the header says"};
}

}  // namespace

// Starts with all bits set and inverts the result, as zip does: the nine characters 123456789 give
// 0xCBF43926, and no bytes at all give 0.
uint32_t replayChecksum(const uint8_t* data, size_t size) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) c = kCrcTable[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Writes the header with a size of zero, then the packed start and the tokens, and fills in the
// size once the length is known.
std::vector<uint8_t> encodeReplay(const Replay& replay) {
    const std::string& version = replay.gameVersion;
    if (version.empty() || version.size() > kReplayMaxVersionLength ||
        std::any_of(version.begin(), version.end(), [](char c) { return c < 0x20 || c > 0x7E; }))
        return {};
    // Widened to 64 bits before adding, as a 32-bit sum could wrap round and pass the test.
    if (uint64_t(replay.firstFrame) + replay.frameCount > UINT32_MAX || replay.start.size() > kReplayMaxStartBytes)
        return {};
    std::vector<uint8_t> out;
    ByteWriter w(out);
    w.bytes(kMagic, sizeof kMagic);
    w.u16(kReplayFormatVersion);
    w.u32(0);  // the size, once known
    w.varint(version.size());
    w.bytes(reinterpret_cast<const uint8_t*>(version.data()), version.size());
    w.varint(replay.firstFrame);
    w.varint(replay.frameCount);
    w.varint(replay.start.size());
    // Packed into a buffer of its own, because the packed length is written ahead of the bytes.
    std::vector<uint8_t> packed;
    ByteWriter packer(packed);
    packStart(replay.start, packer);
    w.varint(packed.size());
    w.bytes(packed.data(), packed.size());

    MessageCache cache;
    uint32_t frame = 0;
    for (const ReplayMessage& m : replay.messages) {
        const int code = codeIndex(m.message.message);
        // Refusing a frame that goes backwards or beyond the count also keeps the subtractions for
        // writeRun from wrapping.
        if (code < 0 || m.frame < frame || m.frame > replay.frameCount) return {};
        writeRun(m.frame - frame, w);
        frame = m.frame;
        const int i = cache.find(m.message);
        if (i >= 0) {
            w.byte(uint8_t(kCached + i));
            cache.toFront(size_t(i));
        } else {
            w.byte(uint8_t(kLiteral + code));
            w.varint(m.message.wParam);
            w.zigzag(int64_t(m.message.lParam));
            cache.add(m.message);
        }
    }
    writeRun(replay.frameCount - frame, w);
    w.byte(kEnd);
    // Counts the checksum that is still to come, since the size field covers the whole file.
    const size_t total = out.size() + kChecksumBytes;
    if (total > kReplayMaxFileBytes) return {};
    // The size field is at offset 10, after the magic and the version. It has to be set before the
    // checksum is taken, which covers it too.
    w.patchU32(sizeof kMagic + 2, uint32_t(total));
    w.u32(replayChecksum(out.data(), out.size()));
    return out;
}

// The checks run from the outside in: magic, version, size, checksum, then contents. So a file
// that was merely cut off is reported as Truncated, and Invalid is left for one whose checksum
// matches.
ReplayDecoded decodeReplay(const uint8_t* data, size_t size, Replay& out) {
    out = Replay{};
    // Compares only as many bytes as there are: a file holding just VRX passes here and is then
    // reported as cut short.
    if (size > 0 && std::memcmp(data, kMagic, std::min(size, sizeof kMagic)) != 0)
        return {ReplayError::NotAReplay, {}};
    ByteReader header(data, size);
    const uint8_t* magic = nullptr;
    uint16_t version = 0;
    if (!header.bytes(sizeof kMagic, magic) || !header.u16(version))
        return {ReplayError::Truncated, "the header ends early"};
    if (version != kReplayFormatVersion) return {ReplayError::WrongVersion, "format version " + std::to_string(version)};
    uint32_t stated = 0;
    if (!header.u32(stated)) return {ReplayError::Truncated, "the header ends early"};
    if (size < stated) {
        return {ReplayError::Truncated,
                std::to_string(size) + " bytes of the " + std::to_string(stated) + " the file should have"};
    }
    // This and the next test leave size equal to stated and at least 18, so neither subtraction of
    // the header and checksum sizes below can wrap.
    if (stated < kFixedHeader + kChecksumBytes) return {ReplayError::Damaged, "the size field is too small"};
    if (size > stated) return {ReplayError::Damaged, std::to_string(size - stated) + " bytes after the end"};
    const size_t body = size - kChecksumBytes;
    ByteReader closing(data + body, kChecksumBytes);
    uint32_t checksum = 0;
    if (!closing.u32(checksum) || replayChecksum(data, body) != checksum)
        return {ReplayError::Damaged, "the checksum does not match"};

    Reader r(data + kFixedHeader, body - kFixedHeader);
    try {
        const size_t length = size_t(r.varintAtMost(kReplayMaxVersionLength, "the version's length"));
        if (length == 0) throw Bad{"an empty game version"};
        const uint8_t* text = r.take(length);
        if (std::any_of(text, text + length, [](uint8_t c) { return c < 0x20 || c > 0x7E; }))
            throw Bad{"a game version that is not printable"};
        out.gameVersion.assign(reinterpret_cast<const char*>(text), length);
        out.firstFrame = uint32_t(r.varintAtMost(UINT32_MAX, "the first frame"));
        // The bound keeps the first frame plus the count within 32 bits, the rule encodeReplay
        // applies too.
        out.frameCount = uint32_t(r.varintAtMost(UINT32_MAX - out.firstFrame, "the frame count"));
        out.start = unpackStart(r);
        readTokens(r, out);
        if (r.left() != 0) throw Bad{"bytes after the end marker"};
    } catch (const Bad& bad) {
        // Drops what was decoded before the failure, so a caller never sees half a replay.
        out = Replay{};
        return {ReplayError::Invalid, bad.detail};
    }
    return {};
}

std::string replayErrorText(const ReplayDecoded& decoded) {
    const std::string detail = decoded.detail.empty() ? "" : " (" + decoded.detail + ")";
    switch (decoded.error) {
    case ReplayError::None: return "a good replay";
    case ReplayError::NotAReplay: return "not a Vrillox replay";
    case ReplayError::WrongVersion:
        return "a replay of another format" + detail + "; this game reads version " +
               std::to_string(kReplayFormatVersion);
    case ReplayError::Truncated: return "the replay is cut short" + detail;
    case ReplayError::Damaged: return "the replay is damaged" + detail;
    case ReplayError::Invalid: return "the replay holds something no game records" + detail;
    }
    return "?";
}

}  // namespace vx
