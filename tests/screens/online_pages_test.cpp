/*
 * Checks the text of the pages shown while a host waits for the other player, and the helper that
 * shortens a line to its room. Each page is drawn once with fixed arguments onto a cleared page,
 * and the last text pass is then compared line for line, with position, colour and font cell. The
 * helper is called directly and needs no display.
 */
#include "screens/online_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "tests/screens/test_support.h"

namespace vx {
namespace {

using testing::PageLine;
using testing::whiteLine;

class OnlinePagesTest : public testing::PageTest {};

// The command the page tells the other player, which must reach this port:
// without ":PORT" the other game asks port 27183.
TEST_F(OnlinePagesTest, TheWaitingPageSaysThePortToJoinUnlessItIsTheDefault) {
    // Sixteen characters hold the longest dotted IPv4 address, 15 characters, and its terminating
    // zero.
    const char addresses[2][16] = {"192.168.1.5", "10.0.0.7"};
    struct Case {
        uint16_t port;
        const char* command;
    };
    // Both ends of the usable port range and the neighbour of the default must be spelled out;
    // 27183 alone is left off the command. The address lines name the port in each case.
    const Case cases[] = {
        {27183, "The other player starts: vrillox --join ADDRESS"},
        {4000, "The other player starts: vrillox --join ADDRESS:4000"},
        {1, "The other player starts: vrillox --join ADDRESS:1"},
        {65535, "The other player starts: vrillox --join ADDRESS:65535"},
        {27184, "The other player starts: vrillox --join ADDRESS:27184"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        testing::clearPage();
        hostWaitingPage(addresses, 2, c.port);
        const std::string port = "port " + std::to_string(c.port);
        testing::expectTextPass({
            whiteLine(60, 120, "Online game"),
            {60, 150, "Waiting for the other player to join..."},
            {60, 190, "This machine's addresses:"},
            whiteLine(100, 215, "192.168.1.5"),
            whiteLine(280, 215, port),
            whiteLine(100, 237, "10.0.0.7"),
            whiteLine(280, 237, port),
            {60, 345, c.command},
            {60, 370, "Across the internet, a router in between must"},
            {60, 390, "forward this UDP port to this machine."},
            {190, 440, "ESCAPE to give up..."},
        });
    }
}

// Hosting through a meeting server: while it answers, the server asked; then
// the code, in white at three times the page font, its characters spaced.
TEST_F(OnlinePagesTest, TheMeetingHostsPageShowsTheCodeLargeOnceTheServerGaveIt) {
    testing::clearPage();
    // An empty code stands for a server that has not answered yet.
    hostCodePage("", "meet.example.org:27184", 0);
    testing::expectTextPass({
        whiteLine(60, 120, "Online game"),
        {190, 440, "ESCAPE to give up..."},
        {60, 190, "Asking the meeting server for a code"},
        whiteLine(100, 215, "meet.example.org:27184"),
        {60, 260, "Waiting for an answer"},
    });
    testing::clearPage();
    hostCodePage("HN3M5W", "meet.example.org:27184", 0);
    // The cell is 48 by 36, three times the ordinary 16 by 12. As the last text pass is what gets
    // compared, the code has to be drawn in a pass of its own after the page's other lines.
    testing::expectTextPass({whiteLine(140, 215, "H N 3 M 5 W")}, 48, 36);
}

TEST(OnlinePageLines, ALineLongerThanItsRoomIsCutToItWithDots) {
    struct Case {
        std::string text;
        size_t room;
        std::string shown;
    };
    // The dots count towards the room: eleven characters in a room of 10 keep 7 and gain 3 dots,
    // while exactly ten stay whole. In a room of 24, 21 are kept.
    const Case cases[] = {
        {"", 10, ""},
        {"abcdefghij", 10, "abcdefghij"},
        {"abcdefghijk", 10, "abcdefg..."},
        {std::string(255, 'h'), 24, std::string(21, 'h') + "..."},
    };
    for (const Case& c : cases) EXPECT_EQ(fittedLine(c.text.c_str(), c.room), c.shown) << c.text;
}

}  // namespace
}  // namespace vx
