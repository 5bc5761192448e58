// The messages between a game's machine and the meeting server, and their
// bytes. The server hears anyone, so decoding is strict in the way of
// net/packets.h: one canonical form per message, nothing read past the end,
// every count bounded. Decoding bytes and encoding the result gives back those
// very bytes.
//
// The server is an ENet host on UDP (IPv4); a machine connects to it with the
// connect data kMeetConnectData and 2 channels, from the very ENet host its
// game link uses, so the address the server sees is the one to punch to.
// Channel 0 is reliable, channel 1 unreliable; one message per ENet packet.
//
// Bytes (as core/byte_codec.h writes them: u16, u32, u64 little-endian,
// varint LEB128 in its shortest form). An address is u32 IPv4 (a.b.c.d as
// a << 24 | b << 16 | c << 8 | d) then u16 port; a code is 6 bytes of
// kMeetCodeAlphabet; a list of addresses is u8 count <= kMeetMaxAddresses,
// then each.
//   Register      01 | u16 protocol | u8 length 1..32 | game version 0x20..0x7E
//                 | address list (the host's own) | zero bytes up to 64 in all
//   Registered    02 | code | address (the host's as the server sees it)
//   Join          03 | u16 protocol | code | address list | zeros up to 64 in all
//   Watch         04 | u16 protocol | code | zeros up to 64 in all
//   Check         05 | u64 cookie
//   Proof         06 | u64 cookie
//   Refused       07 | u8 reason
//   Paired        08 | address (the peer's as the server sees it) | address list (the peer's own)
//                 | u64 token | u8 relay allowed (0, 1)
//   RelayOpen     09 | u64 token
//   Relay         0A | payload, the rest of the message, 1..kMeetMaxRelayPayload bytes
//   RelayEnded    0B
//   GameStarted   0C | code
//   WatchedStart 0D | varint size <= kMeetMaxStartSize | that many bytes
//   WatchedFrames 0E | varint first | varint count 1..kMeetMaxChunkFrames
//                 | varint size <= kMeetMaxChunkBytes | that many bytes: count frames,
//                 each a varint n <= kMeetMaxFrameMessages then 3 n varints (the recording's packed form)
//   GameEnded     0F
//   Bye           10
//
// The exchange. A machine's first message is Register, Join or Watch. The
// server answers it with Check{cookie}, a fresh random number, and acts on it
// only once the same peer sends Proof{cookie}: whoever spoofs an address never
// sees the cookie, and until then gets nothing but the 9 bytes of Check, less
// than the 64 it sent. Any other message before the proof, or none within 2 s
// of the Check, and the server drops the connection without a word. A verified
// machine that was refused may send another first message on the same
// connection, with no new Check. Then:
//   host:    Registered; Paired when a guest joins; RelayOpen / Relay as the
//            guest; GameStarted once the game runs (no guest is taken after);
//            WatchedStart once, WatchedFrames in order from frame 0 as frames
//            are confirmed (every ten frames or so); GameEnded; Bye.
//   guest:   Paired, or Refused{NoGame} whatever the code's state.
//   watcher: WatchedStart, WatchedFrames from frame 0, then live; GameEnded.
// Relay: once the two machines of a pairing have each sent RelayOpen{token},
// the server sends each RelayOpen{token} back, and from then each Relay one of
// them sends reaches the other as Relay on the same channel (a Relay before
// that is dropped). RelayEnded tells both that the relay is over: the other
// left, or a reliable packet passed the relay's rate. Bye, from a machine,
// ends all it has at the server. A host whose code ends unused gets
// Refused{NoGame}.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/packets.h"

namespace vx {

constexpr uint16_t kMeetDefaultPort = 27184;
constexpr uint16_t kMeetProtocolVersion = 1;
// The value of an ENet connect to the server ("VRLM"); the game's own link uses another.
constexpr uint32_t kMeetConnectData = 0x56524C4D;
// No 0/O, 1/I/L: a code read aloud or off a screen is typed right.
constexpr char kMeetCodeAlphabet[] = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
constexpr size_t kMeetCodeAlphabetSize = sizeof kMeetCodeAlphabet - 1;
constexpr size_t kMeetCodeLength = 6;
constexpr size_t kMeetMaxAddresses = 4;
constexpr size_t kMeetMaxVersionLength = 32;
// Register, Join and Watch are padded to this: no first answer is larger.
constexpr size_t kMeetFirstMessageSize = 64;
// The game's largest packet, its start, with room for its kind and size.
constexpr size_t kMeetMaxRelayPayload = (size_t(4) << 20) + 16;
constexpr size_t kMeetMaxStartSize = size_t(4) << 20;
constexpr uint32_t kMeetMaxChunkFrames = 1024;
constexpr size_t kMeetMaxChunkBytes = size_t(64) << 10;
// A confirmed frame holds both machines' messages, and a release of F1.
constexpr uint32_t kMeetMaxFrameMessages = 2 * kNetMaxFrameMessages + 1;
// Frame numbers stay below 2^31, as the game's do.
constexpr uint32_t kMeetFrameLimit = uint32_t(1) << 31;

enum class MeetKind : uint8_t {
    Register = 1,
    Registered,
    Join,
    Watch,
    Check,
    Proof,
    Refused,
    Paired,
    RelayOpen,
    Relay,
    RelayEnded,
    GameStarted,
    WatchedStart,
    WatchedFrames,
    GameEnded,
    Bye,
};

// Why the server turned a machine away. NoGame says the same for a code that
// never was, one whose game has begun and one that has ended.
enum class MeetRefusal : uint8_t {
    NoGame = 0,
    Version = 1,     // another protocol than the server's
    TooMany = 2,     // too many attempts from that address: wait a while
    Full = 3,        // the server, or that address, holds all it may
    BadMessage = 4,  // a message out of turn, or not one at all
};
constexpr uint8_t kMeetRefusalCount = 5;

struct MeetAddress {
    uint32_t ip = 0;  // a.b.c.d as a << 24 | b << 16 | c << 8 | d
    uint16_t port = 0;
    bool operator==(const MeetAddress&) const = default;
};

struct MeetAddressList {
    uint8_t count = 0;
    MeetAddress at[kMeetMaxAddresses];
};

// One message; only the fields its kind names are meaningful. Byte runs point
// into the bytes decoded, or, to encode, into the caller's own.
struct MeetMessage {
    MeetKind kind = MeetKind::Bye;
    uint16_t protocol = 0;                          // Register, Join, Watch
    char version[kMeetMaxVersionLength + 1] = {};   // Register: NUL-terminated
    char code[kMeetCodeLength + 1] = {};            // Registered, Join, Watch, GameStarted: NUL-terminated
    MeetAddress address;                            // Registered, Paired
    MeetAddressList addresses;                      // Register, Join, Paired
    uint64_t number = 0;                            // Check, Proof: the cookie; Paired, RelayOpen: the token
    MeetRefusal reason = MeetRefusal::NoGame;       // Refused
    bool relayAllowed = false;                      // Paired
    uint32_t first = 0, count = 0;                  // WatchedFrames
    const uint8_t* data = nullptr;                  // Relay, WatchedStart, WatchedFrames
    size_t size = 0;
};

// Whether text is kMeetCodeLength characters of the alphabet.
bool isMeetCode(const char* text);

// The bytes of a message in out; false, with out empty, when it breaks a rule above.
bool encodeMeet(const MeetMessage& message, std::vector<uint8_t>& out);

// False for anything but the canonical bytes of a message; out is then unspecified.
bool decodeMeet(const uint8_t* data, size_t size, MeetMessage& out);

}  // namespace vx
