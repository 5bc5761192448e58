// The pages of an online game outside its frames: the host waiting for the
// other player, the joiner connecting, and the notices that end a session.
// They draw over the page backdrop and run no rule of the game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vx {

// The text cut to `room` characters, ending in "..." when it was longer (a
// host name may have 255).
std::string fittedLine(const char* text, size_t room);
// What --join takes to reach host on port: HOST, or HOST:PORT when the port
// is not the default one.
std::string joinTarget(const char* host, uint16_t port);

// This machine's IPv4 addresses (count of them; none is said so) and the port
// the other player joins.
void hostWaitingPage(const char (*addresses)[16], int32_t count, uint16_t port);
// Hosting through a meeting server: the code the other player joins with,
// large, once the server gave it (empty: still asking), and the server.
void hostCodePage(const char* code, const char* server, int32_t ticks);
// `ticks` counts the page's frames, so the player sees it is still trying.
void joinConnectingPage(const char* host, uint16_t port, int32_t ticks);

// A heading in white, up to five lines, and at the bottom what the player
// does next.
struct OnlineNotice {
    const char* heading;
    const char* lines[5];
    const char* footer;
};
void onlineNoticePage(const OnlineNotice& notice);

}  // namespace vx
