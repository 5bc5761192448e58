/*
 * Draws the pages shown around an online game: hosting at an address, hosting with a code,
 * connecting, and a notice. Each function draws one whole page from its arguments, from beginPage
 * to endPage, and keeps nothing between calls. What changes on a page, such as the waiting dots,
 * therefore comes from the values the caller passes each time.
 */
#include "screens/online_pages.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "screens/page_text.h"

namespace vx {

namespace {

constexpr int32_t kLeft = 60;
constexpr int32_t kCodeFontHeight = 3 * kPageFontHeight;
constexpr int32_t kCodeFontWidth = 3 * kPageFontWidth;
// Characters of a line that the page holds right of kLeft.
constexpr size_t kLineRoom = 50;

// Cuts the text to kLineRoom characters first, so that text of unknown length, such as a host
// name, does not run on along the line.
void fittedText(int32_t x, int32_t y, const char* text, bool white) {
    const std::string line = fittedLine(text, kLineRoom);
    if (white)
        highlightText(x, y, line.c_str(), int32_t(line.size()));
    else
        pageText(x, y, line.c_str());
}

}  // namespace

// The dots count towards the room: with room 50, a text of 60 characters keeps its first 47. A
// text of exactly 50 stays whole. The room must be at least 3.
std::string fittedLine(const char* text, size_t room) {
    const size_t n = std::strlen(text);
    if (n <= room) return text;
    return std::string(text, room - 3) + "...";
}

// The default port is left out, as the joining game uses it when none is given.
std::string joinTarget(const char* host, uint16_t port) {
    std::string target = host;
    if (port != plat::kNetDefaultPort) {
        target += ':';
        target += std::to_string(port);
    }
    return target;
}

// Each address has 16 bytes, enough for the longest dotted IPv4 address, 15 characters, and its
// closing zero.
void hostWaitingPage(const char (*addresses)[16], int32_t count, uint16_t port) {
    beginPage(true);
    highlightText(kLeft, 120, "Online game", 11);
    pageText(kLeft, 150, "Waiting for the other player to join...");
    char line[64];
    if (count > 0) {
        pageText(kLeft, 190, "This machine's addresses:");
        // Five rows end at 215 + 22 * 4 = 303, above the command line at 345; further addresses
        // are not drawn.
        constexpr int32_t kShown = 5;
        std::snprintf(line, sizeof line, "port %u", unsigned(port));
        for (int32_t i = 0; i < count && i < kShown; ++i) {
            fittedText(kLeft + 40, 215 + 22 * i, addresses[i], true);
            fittedText(kLeft + 220, 215 + 22 * i, line, true);
        }
    } else {
        pageText(kLeft, 190, "This machine has no network address but itself.");
        std::snprintf(line, sizeof line, "Port %u", unsigned(port));
        fittedText(kLeft + 40, 215, line, true);
    }
    // Without the port, the other player's game would ask the default one.
    const std::string command = "The other player starts: vrillox --join " + joinTarget("ADDRESS", port);
    pageText(kLeft, 345, command.c_str());
    pageText(kLeft, 370, "Across the internet, a router in between must");
    pageText(kLeft, 390, "forward this UDP port to this machine.");
    pageText(190, 440, "ESCAPE to give up...");
    endPage();
}

// An empty code means the meeting server has not answered yet, and a shorter page is drawn until
// it has one.
void hostCodePage(const char* code, const char* server, int32_t ticks) {
    beginPage(true);
    highlightText(kLeft, 120, "Online game", 11);
    pageText(190, 440, "ESCAPE to give up...");
    if (!code[0]) {
        pageText(kLeft, 190, "Asking the meeting server for a code");
        fittedText(kLeft + 40, 215, server, true);
        static const char kWaiting[] = "Waiting for an answer.....";
        // The last argument is the length to draw. sizeof counts the closing zero, so taking off 6
        // leaves the text without its five dots, and ticks add 0 to 5 of them: 40 ticks show two,
        // 96 start again at none.
        pageText(kLeft, 260, kWaiting, int32_t(sizeof kWaiting - 6) + ticks / 16 % 6);
        endPage();
        return;
    }
    pageText(kLeft, 150, "Waiting for the other player to join...");
    pageText(kLeft, 190, "The code of this game:");
    const std::string command = std::string("The other player starts: vrillox --join ") + code + " --meet";
    pageText(kLeft, 290, command.c_str());
    fittedText(kLeft + 40, 315, server, true);
    pageText(kLeft, 360, "No port needs forwarding: where no direct path");
    pageText(kLeft, 380, "forms, the meeting server relays the game.");
    // The page's own text is ended before the code's larger font is begun; endPage then follows
    // that second text.
    endPageText();
    // Three times the page font, spaced for reading aloud.
    beginPageText(kCodeFontHeight, kCodeFontWidth, HighlightColour);
    std::string spaced;
    // Draws at most six characters with a space between them, so ABCDEF appears as A B C D E F; a
    // shorter code ends at its zero.
    for (size_t i = 0; code[i] && i < 6; ++i) {
        if (i) spaced += ' ';
        spaced += code[i];
    }
    pageText(kLeft + 80, 215, spaced.c_str());
    endPage();
}

void joinConnectingPage(const char* host, uint16_t port, int32_t ticks) {
    beginPage(true);
    highlightText(kLeft, 120, "Online game", 11);
    // A host too long for the buffer is cut by snprintf, and fittedText then shortens the line to
    // the page.
    char line[320];
    std::snprintf(line, sizeof line, "%s:%u", host, unsigned(port));
    pageText(kLeft, 190, "Connecting to");
    fittedText(kLeft + 40, 215, line, true);
    // A dot more every half second, up to five.
    static const char kWaiting[] = "Waiting for an answer.....";
    pageText(kLeft, 260, kWaiting, int32_t(sizeof kWaiting - 6) + ticks / 16 % 6);
    pageText(190, 440, "ESCAPE to give up...");
    endPage();
}

// The heading must be given, while null lines and a null footer are skipped. A skipped line keeps
// its row empty, so the lines after it do not move up.
void onlineNoticePage(const OnlineNotice& notice) {
    beginPage(true);
    highlightText(kLeft, 120, "Online game", 11);
    fittedText(kLeft, 170, notice.heading, true);
    for (int32_t i = 0; i < 5; ++i)
        if (notice.lines[i]) fittedText(kLeft, 210 + 22 * i, notice.lines[i], false);
    if (notice.footer) fittedText(kLeft, 440, notice.footer, false);
    endPage();
}

}  // namespace vx
