// The small platform layer the game sees. Two backends implement it: SDL2 for
// players (platform/sdl) and headless for tests (platform/headless). Nothing in
// here names SDL; game code includes only this header from platform/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// ---------------------------------------------------------------- results
// What a surface or sound operation answers, in the terms the game's
// recovery paths need.
enum class Result {
    Ok,
    SurfaceLost,   // the device lost the surface: restore it, then reload
    StillDrawing,  // busy: try again at once
    Refused,       // a rectangle not wholly inside a surface: nothing drawn
    Failed,
};

// ---------------------------------------------------------------- window and messages
// Windows message numbers and virtual-key codes, so that the input rules of the
// game read exactly as its key tables are written.
enum : uint32_t {
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_KILLFOCUS = 0x0008,
    WM_QUIT = 0x0012,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    MM_JOY1MOVE = 0x3A0,
    MM_JOY2MOVE = 0x3A1,
    MM_JOY1BUTTONDOWN = 0x3B5,
    MM_JOY2BUTTONDOWN = 0x3B6,
    MM_JOY1BUTTONUP = 0x3B7,
    MM_JOY2BUTTONUP = 0x3B8,
};
enum : uint32_t { JOY_BUTTON1 = 0x0001, JOY_BUTTON2 = 0x0002 };

enum : uint32_t {
    VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11,
    VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14, VK_ESCAPE = 0x1B, VK_SPACE = 0x20,
    VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24,
    VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28,
    VK_INSERT = 0x2D, VK_DELETE = 0x2E,
    // '0'..'9' are 0x30..0x39 and 'A'..'Z' are 0x41..0x5A, as in ASCII.
    VK_NUMPAD0 = 0x60, VK_NUMPAD1, VK_NUMPAD2, VK_NUMPAD3, VK_NUMPAD4,
    VK_NUMPAD5, VK_NUMPAD6, VK_NUMPAD7, VK_NUMPAD8, VK_NUMPAD9,
    VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F,
    VK_F1 = 0x70, VK_F2, VK_F3, VK_F4, VK_F5, VK_F6, VK_F7, VK_F8, VK_F9, VK_F10, VK_F11, VK_F12,
    VK_NUMLOCK = 0x90, VK_SCROLL = 0x91,
    VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD,
    VK_OEM_PERIOD = 0xBE, VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB,
    VK_OEM_5 = 0xDC, VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE, VK_OEM_102 = 0xE2,
};

// The parameters are 64 bits wide on every machine, so that a message holds
// the same values (a key release's lParam, 0xC0...0001, stays positive) in a
// 32-bit build for the browser as on the desktop, in play, in recordings and
// in packets.
struct Message {
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
};

// The game's window procedure: every dispatched message goes through it.
using WindowProcedure = void (*)(uint32_t message, uint64_t wParam, int64_t lParam);

// Creates the one game window with its title; sends WM_CREATE to the procedure
// before returning (joystick capture happens there). False when no window can be made;
// a backend may instead make the window without a display, whose set-up then fails.
bool createWindow(const char* title, WindowProcedure procedure);
void destroyWindow();
void showCursor(bool visible);

// One main-loop turn takes at most one message: peek says whether one is
// pending, get takes it (false for WM_QUIT, whose wParam is then the exit code),
// translate queues the WM_CHAR a key press gives, dispatch calls the procedure.
bool peekMessage();
bool getMessage(Message& out);
void translateMessage(const Message& message);
void dispatchMessage(const Message& message);
void postQuitMessage(int exitCode);

// A modal box with an OK button over the window, closed by Return or Escape;
// the text also goes to stderr, which is all there is where no box can be seen.
void messageBox(const char* text, const char* caption);
// Lines about the link to the other machine ('\n' between them), which the
// player shows or hides with F11 over the picture, never in the game's
// surfaces. Empty: no link, and F11 is a key of the game as any other.
void setLinkText(const char* text);

// ---------------------------------------------------------------- clock
// Milliseconds since an arbitrary start; wraps at 2^32.
uint32_t timeMs();
// Returns once timeMs() - mark >= delay (unsigned). Sleeps precisely and spins
// only the last moments; the headless clock simply jumps there.
void waitUntil(uint32_t mark, uint32_t delay);

struct DateTime {
    int32_t year, month, day, hour, minute, second;  // month and day from 1
};
// The wall clock's local date and time; the headless one is 2000-01-01
// 00:00:00 when its clock starts and follows it.
DateTime localDateTime();

// ---------------------------------------------------------------- joysticks
// Capture of joystick 0 or 1 for the window: position and button messages
// (MM_JOY*) follow while captured. False when no such device is attached.
// A device plugged in or pulled out later sends WM_CREATE again, so that the
// window procedure captures anew and its present flags follow the devices.
bool captureJoystick(int index);
void releaseJoystick(int index);

// ---------------------------------------------------------------- surfaces
// 8-bit palette-indexed pixel surfaces held in memory.
struct Surface;

struct Rect {
    int32_t left, top, right, bottom;  // right and bottom exclusive
};

struct PaletteEntry {
    uint8_t red, green, blue, flags;
};

// The 640 x 480 flipping pair: the primary shows, the back buffer is drawn.
bool createDisplay(int width, int height, Surface** primary, Surface** backBuffer);
void releaseDisplay();
Surface* createSurface(int width, int height);
void releaseSurface(Surface* surface);

int surfaceWidth(const Surface* surface);
int surfaceHeight(const Surface* surface);

// Copies src rect of src to dest rect of dst (same size). Keyed copies leave
// the target unchanged where the source holds index 0. Any rectangle not wholly
// inside its surface is refused and nothing is drawn.
Result blit(Surface* dst, const Rect& destRect, Surface* src, const Rect& srcRect, bool keyed);
Result fill(Surface* dst, uint8_t colour);
Result lock(Surface* surface, uint8_t** pixels, int32_t* pitch);
void unlock(Surface* surface);
// After a reported loss: makes the surface usable again; its contents are lost.
Result restore(Surface* surface);
// While set, blits, fills and text into the surface leave its pixels as they
// are, though each still answers as it would: a frame run only for what it
// does, whose picture nobody sees, costs no drawing. Locked pixels still change.
void discardDraws(Surface* surface, bool discard);

// The palette the primary is shown through (256 entries).
void setPalette(const PaletteEntry entries[256]);
void getPalette(PaletteEntry entries[256]);

// Shows the back buffer. SurfaceLost when the display was lost: the picture is
// not shown, and the primary must be restored.
Result flip();
// The same, for a picture of the frame shown last, drawn again (online, after
// a correction): it takes that picture's place and is not a frame of its own.
Result flipAgain();

// ---------------------------------------------------------------- page text
// TrueType text drawn into an 8-bit surface: colours map onto the palette by
// nearest entry and glyph edges blend into the palette. Rendered lines are cached.
// The face is the page face; height and width are the font cell in pixels.
void beginText(Surface* target, int cellHeight, int cellWidth);
void setTextColour(uint8_t red, uint8_t green, uint8_t blue);
void textOut(int x, int y, const char* text, int count);
void endText();

// ---------------------------------------------------------------- sound
// A stand-in for a sound device with static buffers, each one voice.
struct WaveFormat {
    uint16_t formatTag;
    uint16_t channels;
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
};

using SoundBuffer = int32_t;  // a handle; kNoSoundBuffer when none
constexpr SoundBuffer kNoSoundBuffer = -1;

enum : uint32_t { SOUND_PLAYING = 0x1, SOUND_BUFFER_LOST = 0x2, SOUND_LOOPING = 0x4 };

// False when no audio device can be opened: the game then runs silent.
bool openSound();
void closeSound();
SoundBuffer createSoundBuffer(const WaveFormat& format, uint32_t bytes);
// A second voice with the same samples and settings, stopped at the start.
SoundBuffer duplicateSoundBuffer(SoundBuffer original);
void releaseSoundBuffer(SoundBuffer buffer);
// Copies size bytes of sample data into the buffer from offset 0.
bool writeSoundBuffer(SoundBuffer buffer, const uint8_t* data, uint32_t size);
bool playSoundBuffer(SoundBuffer buffer, bool loop);
bool stopSoundBuffer(SoundBuffer buffer);
bool setSoundPosition(SoundBuffer buffer, uint32_t position);
// Samples per second; 0 plays at the buffer's own rate.
bool setSoundFrequency(SoundBuffer buffer, uint32_t frequency);
// Hundredths of a decibel, 0 = full, negative quieter.
bool setSoundVolume(SoundBuffer buffer, int32_t volume);
// SOUND_* bits; false when the status cannot be read.
bool soundStatus(SoundBuffer buffer, uint32_t* status);
bool restoreSoundBuffer(SoundBuffer buffer);

// ---------------------------------------------------------------- resources
// The data compiled into the program: "BITMAP" and "WAVE" resources by name.
struct ResourceData {
    const uint8_t* data;
    size_t size;
};
bool findResource(const char* name, const char* type, ResourceData* out);

// ---------------------------------------------------------------- network
// One link between two machines over UDP and IPv4: the host waits for one
// peer, the other joins it. Reliable packets arrive once and in order;
// unreliable ones may be lost, and one older than a packet already received
// is dropped. Nothing from anyone but the connected peer is ever delivered.
struct NetLink;

enum class NetEventKind {
    None,         // nothing within the time given
    Connected,    // the peer is there: packets may flow
    Received,     // a packet from the peer
    Closed,       // the peer closed the link
    Lost,         // what was sent went unanswered 3 s, up to 10 s for a peer still heard
    Refused,      // joining: the host already has its peer
    Unreachable,  // joining: no answer from the host within 5 s
};

struct NetEvent {
    NetEventKind kind = NetEventKind::None;
    const uint8_t* data = nullptr;  // Received: valid until the next netService or netClose
    size_t size = 0;
    bool reliable = false;
};

struct NetStats {
    uint64_t bytesSent, bytesReceived;  // UDP payloads, transport headers included
    uint64_t packetsSent, packetsReceived;  // datagrams
    uint32_t roundTripMs;  // mean over recent reliable traffic
    uint32_t msSinceReceived;  // since the last packet netService delivered, or since connecting
};

constexpr uint16_t kNetDefaultPort = 27183;
constexpr size_t kNetMaxPacketSize = size_t(5) << 20;  // larger packets are neither sent nor accepted

// Waits for a peer on port (0: any free port) of every IPv4 address; null if the port cannot be had.
NetLink* netHost(uint16_t port);
// Starts connecting to host (a name or dotted address); null if the name does not resolve.
NetLink* netJoin(const char* host, uint16_t port);
// Sends, receives and returns the first event within timeoutMs.
NetEvent netService(NetLink* link, uint32_t timeoutMs);
// Queues a packet for the connected peer and sends it at once; false if not connected or too large.
bool netSend(NetLink* link, const uint8_t* data, size_t size, bool reliable);
NetStats netStats(NetLink* link);
// The port the link's socket is bound to.
uint16_t netLocalPort(const NetLink* link);
// Says goodbye to the peer (waiting at most 1 s for what is queued to go), then frees the link.
void netClose(NetLink* link);
// This machine's IPv4 addresses but loopback, dotted, in out[0 .. max-1]; returns how many.
int netLocalAddresses(char (*out)[16], int max);

// Meeting through a server: a link whose own socket also talks to a server,
// so that the address and port the server sees are those a peer must reach.
// The link takes its peer only once it knows where (netConnectPeer, or a
// peer's connect to a host); until then only the server talks.
struct NetAddress {
    uint32_t ip = 0;  // IPv4, host order
    uint16_t port = 0;
};
// How long punching tries before the link is relayed.
constexpr uint32_t kNetPunchMs = 3000;
// Hosting on port (0: any) or joining from any port, with a connect to the
// server; null when the port cannot be had or the server's name does not
// resolve. connectData is what the server's connect request must carry.
NetLink* netHostMeeting(uint16_t port, const char* server, uint16_t serverPort, uint32_t connectData);
NetLink* netJoinMeeting(const char* server, uint16_t serverPort, uint32_t connectData);
// The server's events on a meeting link, apart from the peer's: Connected,
// Received, Closed, Lost, Unreachable; None on any other link.
NetEvent netServerService(NetLink* link, uint32_t timeoutMs);
bool netServerSend(NetLink* link, const uint8_t* data, size_t size, bool reliable);
// Sends the token to every candidate from the link's socket, again every
// 100 ms for kNetPunchMs, and answers whoever sends it; an address that sends
// it first is tried too.
void netPunch(NetLink* link, const NetAddress* candidates, int count, uint64_t token);
enum class NetPunchResult { Trying, Found, Failed };
// Found: the first address that answered (*found).
NetPunchResult netPunchResult(NetLink* link, NetAddress* found);
// A joining meeting link connects to its peer there.
bool netConnectPeer(NetLink* link, const NetAddress& address);
// The server's message of a relayed packet, wrapped and unwrapped by the
// meeting's protocol, which only the game knows.
struct NetRelayCodec {
    bool (*wrap)(const uint8_t* payload, size_t size, std::vector<uint8_t>& message);
    // False for a message that is not a relayed packet.
    bool (*unwrap)(const uint8_t* message, size_t size, const uint8_t** payload, size_t* payloadSize);
    // Whether the message says the peer has left the relay.
    bool (*ended)(const uint8_t* message, size_t size);
};
// A link to the peer that goes through the server: it takes the meeting link
// over and closes it with itself. Connected once the peer has opened its end
// too (peerOpened: its opening has been seen already, by the caller).
NetLink* netRelay(NetLink* meeting, const NetRelayCodec& codec, bool peerOpened);
// Whether the server's message is the peer's opening of a relayed link.
bool netRelayOpening(const NetRelayCodec& codec, const uint8_t* message, size_t size);
// "192.0.2.1:27184"
std::string netAddressText(const NetAddress& address);

// ---------------------------------------------------------------- files
// Writes an RGB picture (3 bytes a pixel, rows top-down) as a PNG file.
bool writePng(const char* path, int width, int height, const uint8_t* rgb);

// What reading a whole file found. Every outcome but Read leaves out empty and
// says in reason, in words, what stood in the way.
enum class FileRead {
    Read,
    Missing,     // nothing of that name
    NotRegular,  // a directory, FIFO, device or socket; a FIFO is never waited on
    Unreadable,  // no permission, or an I/O error
    TooLarge,    // longer than maxBytes
};
FileRead readFile(const char* path, size_t maxBytes, std::vector<uint8_t>& out, std::string& reason);

// Puts the bytes in place of the file at path so that at every moment either
// the old file or the whole new one is there: they go to PATH.tmp beside it,
// every write checked, flushed to disk, renamed over path, and the directory
// flushed. The new file keeps the mode of the regular file it replaces; a new
// one gets 0644 less the umask. Only a regular file or a link is replaced.
// False with the reason in words on any failure before the rename: the old
// file is then as it was and PATH.tmp is gone. Also false when the directory
// cannot be flushed after the rename, though the new file is in place then.
bool replaceFile(const char* path, const uint8_t* data, size_t size, std::string& reason);

// Renames the file at path to PATH.damaged, or to PATH.damaged.1, .2, ...,
// the first name that is free; never replaces anything. newName gets the
// name it now has; reason says why not when false.
bool keepAside(const char* path, std::string& newName, std::string& reason);

// The names of the regular files in a directory that end in suffix, in no
// particular order; false when the directory cannot be read.
bool listFiles(const char* directory, const char* suffix, std::vector<std::string>& names);
bool removeFile(const char* path);
// True when the directory is there afterwards, made now or before.
bool makeDirectory(const char* path);

}  // namespace plat
