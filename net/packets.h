// The packets of an online game and their bytes. Every packet comes from the
// other machine, so decoding is strict: it takes only the one canonical form of
// a packet, never reads past the end, and checks every count and frame number.
// Decoding bytes and encoding the result gives back those very bytes.
//
// Bytes (varint: LEB128, 7 bits a byte, low first, shortest form only; u16,
// u32, u64: little-endian; all as core/byte_codec.h writes and reads them).
// The first byte is the kind in its low four bits and flags in its high four,
// zero unless the kind says otherwise.
//   Hello   01 | u16 protocol | u8 role (0 host, 1 guest) | u8 reserved <= 8 | u8 length 1..32
//           | that many bytes 0x20..0x7E
//           (protocol 3 said its input delay in the reserved byte: kept, so
//           that either reads the other's version and can say they differ)
//   Start   02 | varint size <= 4 MiB | that many bytes
//   Input   03, with 10 for a hash and 20 for an echo | varint first | u8 count <= 64
//           | varint zigzag(acked - first) | u8 delay <= 8, <= first + count | u8 ran ms | clock
//           | varint messages <= 32 * count | each message | with a hash: varint back | u64 hash
//   Clock   06, or 26 with an echo | clock
// A clock is u16 stamp | with an echo: u16 echo | varint held <= 65535.
//   Bye     04 | u8 reason (0 quit, 1 version mismatch)
//   Desync  05 | varint frame | u8 reason (0 the states' hashes differ, 1 a frame could not run again)
// An input message is a tag byte (code index in the low three bits, the number
// of frames since the previous message, or since first, in the high five; 31
// there means 31 more given by a varint), then varint wParam, varint lParam.
// Code indexes: 0 WM_KEYDOWN, 1 WM_KEYUP, 2 WM_CHAR, 3 MM_JOY1MOVE,
// 4 MM_JOY1BUTTONDOWN, 5 MM_JOY1BUTTONUP, 6 WM_KILLFOCUS, 7 WM_CREATE (wParam 1
// when the sender's pad is there, else 0; lParam 0). The hash is of frame
// min(acked, first + count) - 1 - back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace vx {

constexpr uint16_t kNetProtocolVersion = 4;
constexpr size_t kNetMaxVersionLength = 32;
constexpr uint8_t kNetMaxInputDelay = 8;
constexpr size_t kNetMaxStartSize = size_t(4) << 20;
constexpr uint32_t kNetMaxInputFrames = 64;
constexpr uint32_t kNetMaxFrameMessages = 32;
// Frame numbers stay below 2^31 (a year at 60 frames a second), so sums of
// them never wrap.
constexpr uint32_t kNetFrameLimit = uint32_t(1) << 31;

enum class PacketKind : uint8_t { Hello = 1, Start = 2, Input = 3, Bye = 4, Desync = 5, Clock = 6 };
enum class NetRole : uint8_t { Host = 0, Guest = 1 };
enum class ByeReason : uint8_t { Quit = 0, VersionMismatch = 1 };
enum class DesyncReason : uint8_t { HashesDiffer = 0, RerunFailed = 1 };

struct HelloPacket {
    uint16_t protocol;
    NetRole role;
    uint8_t reserved;
    char version[kNetMaxVersionLength + 1];  // NUL-terminated, 1..32 printable characters
};

// The host's start of the game: the state it is built from, generator included.
struct StartPacket {
    const uint8_t* data;  // decoded: points into the bytes decoded
    size_t size;
};

// The sender's clock when it sent (its milliseconds, low 16 bits), and the
// stamp of the newest packet it had taken from the receiver, with the time it
// held it since: the receiver's clock then gives the round trip exactly.
struct ClockStamp {
    uint16_t stamp;
    bool hasEcho;
    uint16_t echo;
    uint16_t heldMs;
};

// The window messages one machine gave one frame, in order.
struct NetFrameInput {
    uint32_t count;
    plat::Message messages[kNetMaxFrameMessages];
};

// The sender's own input for frames first .. first + count - 1. It names no
// player: whoever receives it applies it to the sender's player.
struct InputPacket {
    uint32_t first;
    uint32_t count;
    uint32_t acked;  // frames of the receiver's input the sender holds without a gap, from frame 0
    // The sender's input delay when it sent: it had run frames up to
    // first + count - delay, and its input goes that many frames ahead.
    uint8_t delay;
    // Milliseconds from the start of the newest frame it ran to its sending
    // (at most 255): where in its frame it was.
    uint8_t ranMs;
    ClockStamp clock;
    bool hasHash;
    uint32_t hashFrame;  // below both acked and first + count: a frame both inputs of which it holds
    uint64_t hash;
    NetFrameInput frames[kNetMaxInputFrames];
};

struct ByePacket {
    ByeReason reason;
};

// The frame at which the sender stopped, and why.
struct DesyncPacket {
    uint32_t frame;
    DesyncReason reason;
};

// One packet; only the member its kind names is meaningful.
struct Packet {
    PacketKind kind;
    HelloPacket hello;
    StartPacket start;
    InputPacket input;
    ByePacket bye;
    DesyncPacket desync;
    ClockStamp clock;  // a clock on its own: in the greeting, to measure the round trip
};

// Whether a window message may travel: one of the eight codes, with a key or
// character in 1..255 (keys 1..254), a pad presence of 0 or 1, and both
// parameters within 32 bits.
bool isNetMessage(const plat::Message& message);

// The bytes of a packet in out; false, with out empty, when it breaks a rule
// above (the same rules decoding checks).
bool encodePacket(const Packet& packet, std::vector<uint8_t>& out);

// False for anything but the canonical bytes of a packet; out is then unspecified.
bool decodePacket(const uint8_t* data, size_t size, Packet& out);

}  // namespace vx
