/*
 * Drives the game over page one frame at a time through the step counter gameOverStep, feeding
 * keys and characters straight into WindowProc. A test sets player count, scores and shots, then
 * runs frames: step 0 leads to 1, the name prompts of player one, player two and the team are
 * steps 1, 2 and 3, step 4 saves the hiscores and step 5 waits for ESCAPE. A prompt whose score
 * has no place is passed over. Results are read from the globals, the score tables, the drawn
 * pixels or the last text pass, so the number of frame() calls between checks matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/game_status.h"
#include "core/input_tables.h"
#include "core/screen.h"
#include "hiscore/hiscores.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "screens/game_over_page.h"
#include "frames/window_proc.h"
#include "tests/case_names.h"
#include "tests/screens/test_support.h"
#include "tests/view/test_support.h"

namespace vx {
namespace {

using testing::colourIn;
using testing::inkIn;
using testing::PageLine;
using testing::white;
using testing::whiteLine;

void keyDown(uint32_t key) { WindowProc(plat::WM_KEYDOWN, key, 0); }
// Sends characters without key-down messages; "\r" ends a name. The cast through uint8_t keeps a
// char above 127 from being sign-extended into a huge wParam.
void type(const std::string& text) {
    for (char c : text) WindowProc(plat::WM_CHAR, uint64_t(uint8_t(c)), 0);
}

class GameOverPageTest : public testing::PageTest {
protected:
    // The base class must run first: it resets all state, which would undo a screen chosen
    // earlier.
    void SetUp() override {
        testing::PageTest::SetUp();
        GameScreen = SCREEN_GAME_OVER;
    }
    // Clearing the page and moving the stars away before each step makes the ink counts cover what
    // this one frame drew, with nothing left from the frame before.
    void frame() {
        testing::clearPage();
        testing::hideStars();
        gameOverFrame();
    }
    // The box spans the congratulation at y 260 and the request at y 280, whose 16-pixel line ends
    // at 296. The typed name at y 300 lies outside it.
    bool prompt() { return inkIn(30, 260, 600, 296) > 0; }
};

// With 999 points no name is asked for, so the second frame goes from step 1 directly to 4. The
// file must be absent until the frame that runs step 4 has written it.
TEST_F(GameOverPageTest, OnePlayerWithoutAPlaceSavesAndWaits) {
    PlayerCount = 1;
    Score[0] = 999;
    frame();
    EXPECT_EQ(gameOverStep, 1);
    frame();
    EXPECT_EQ(gameOverStep, 4);
    EXPECT_FALSE(std::filesystem::exists("Hiscore.vrx"));
    frame();
    EXPECT_EQ(gameOverStep, 5);
    EXPECT_EQ(std::filesystem::file_size("Hiscore.vrx"), 1320u);
    frame();
    EXPECT_GT(inkIn(190, 440, 450, 456), 20);
    EXPECT_EQ(GameScreen, SCREEN_GAME_OVER);
    keyDown(plat::VK_ESCAPE);
    frame();
    EXPECT_EQ(GameScreen, SCREEN_RESET);
    EXPECT_EQ(gameOverStep, 0);
    EXPECT_EQ(inkIn(120, 210, 400, 246), 0);  // no player-two lines
}

// A frame without a finished name leaves the step at 1; the return lets the next frame store it.
// On a tie the newcomer goes ahead: 5000 takes entry 5 and the older 5000 of "Vrillox" moves down
// to 6.
TEST_F(GameOverPageTest, OnePlayerEntersAName) {
    PlayerCount = 1;
    Score[0] = 5000;
    frame();
    frame();
    EXPECT_EQ(gameOverStep, 1);
    EXPECT_TRUE(prompt());
    type("Ace");
    frame();
    EXPECT_GT(colourIn(30, 300, 100, 316, white()), 10);  // the typed name in white
    EXPECT_EQ(gameOverStep, 1);
    type("\r");
    frame();
    EXPECT_EQ(gameOverStep, 4);
    EXPECT_STREQ(fighterTable.entries[5].name, "Ace");
    EXPECT_EQ(fighterTable.entries[5].score, 5000);
    EXPECT_STREQ(fighterTable.entries[6].name, "Vrillox");
    EXPECT_EQ(fighterTable.entries[6].score, 5000);
    frame();
    EXPECT_EQ(gameOverStep, 5);
}

// Neither 500 nor 600 has a place, so steps 1 and 2 take a frame each, but the sum 500 + 600 =
// 1100 takes the last team entry. The editor's limit is already 25 when step 3 begins, so the 26th
// T is dropped.
TEST_F(GameOverPageTest, TwoPlayersWhereOnlyTheTeamQualifies) {
    PlayerCount = 2;
    Score[0] = 500;
    Score[1] = 600;
    frame();
    frame();
    EXPECT_EQ(gameOverStep, 2);
    frame();
    EXPECT_EQ(gameOverStep, 3);
    EXPECT_EQ(NameEditor.maxLength, 25);
    frame();
    EXPECT_TRUE(prompt());
    type(std::string(26, 'T') + "\r");
    frame();
    EXPECT_EQ(gameOverStep, 4);
    EXPECT_EQ(std::string(teamTable.entries[9].name), std::string(25, 'T'));
    EXPECT_EQ(teamTable.entries[9].score, 1100);
    EXPECT_GT(inkIn(120, 210, 400, 226), 20);  // player two's score line
}

// Both names go in at entry 5: "One" first, then "Two", which pushes "One" down to 6. The team's
// 5000 + 5000 = 10000 takes entry 0, and an empty name is stored as it is.
TEST_F(GameOverPageTest, BothPlayersWithEqualScores) {
    PlayerCount = 2;
    Score[0] = Score[1] = 5000;
    frame();
    frame();
    EXPECT_EQ(gameOverStep, 1);
    type("One\r");
    frame();
    EXPECT_EQ(gameOverStep, 2);
    EXPECT_EQ(NameEditor.maxLength, 20);
    frame();
    type("Two\r");
    frame();
    EXPECT_EQ(gameOverStep, 3);
    EXPECT_STREQ(fighterTable.entries[5].name, "Two");
    EXPECT_STREQ(fighterTable.entries[6].name, "One");
    frame();
    type("\r");  // an empty team name
    frame();
    EXPECT_EQ(gameOverStep, 4);
    EXPECT_STREQ(teamTable.entries[0].name, "");
    EXPECT_EQ(teamTable.entries[0].score, 10000);
    EXPECT_STREQ(teamTable.entries[1].name, "Space Team");
}

// The page shows a score with one more zero in seven digits, so 123 reads 0001230. Shots take five
// digits and the ratio three, with the fraction cut off.
struct Statistics {
    int32_t score, fired, hit;
    const char *scoreField, *firedField, *hitField, *ratioField;  // worked out by hand
};

// A one-player case still fills both places; the second one's strings stay empty because they are
// never compared.
struct StatisticsCase {
    const char* name;
    int32_t players;
    Statistics player[kMaxPlayers];
};

// Lets a failing test print the case's name instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const StatisticsCase& c) { return out << c.name; }

class GameOverStatisticsTest : public GameOverPageTest, public ::testing::WithParamInterface<StatisticsCase> {};

// Scores that enter no table, so the page runs straight through to its last step.
TEST_P(GameOverStatisticsTest, ExactLinesWhileWaitingForEscape) {
    const StatisticsCase& c = GetParam();
    PlayerCount = c.players;
    // Both players' counters are set even when one plays, so the page has to go by PlayerCount.
    for (int p = 0; p < kMaxPlayers; ++p) {
        Score[p] = c.player[p].score;
        ShotsFired[p] = c.player[p].fired;
        ShotsHit[p] = c.player[p].hit;
    }
    LastKeyDown = 0;
    while (gameOverStep != 5) frame();
    // The loop stops at the frame that sets step 5. This one starts in that step, so the text pass
    // checked below belongs to the wait for ESCAPE.
    frame();
    std::vector<PageLine> expected = {{200, 130, "G A M E - O V E R"}, {190, 440, "ESCAPE to continue..."}};
    for (int p = 0; p < c.players; ++p) {
        const Statistics& s = c.player[p];
        // Player one's lines start at y 160 and 180, player two's at 210 and 230.
        const int y = 160 + 50 * p;
        expected.insert(expected.end(), {
            {120, y, p == 0 ? "Score Player 1:" : "Score Player 2:"},
            {410, y, s.scoreField},
            {50, y + 20, "Shots fired/hit/ratio:"},
            {300, y + 20, s.firedField},
            {400, y + 20, s.hitField},
            {500, y + 20, s.ratioField},
            {545, y + 20, "%"},
        });
    }
    // Lines too many fail as well as lines missing, so a one-player case also proves that nothing
    // is drawn for player two.
    testing::expectTextPass(expected);
}

// New cases need scores, and a team sum, too low for the tables; here the highest sum is 99 + 900
// = 999. A score with a place would stop the page at a prompt and the loop above would never end.
INSTANTIATE_TEST_SUITE_P(
    Fields, GameOverStatisticsTest,
    ::testing::Values(
        // 83 of 250 is 33.2 %; 7 of 7 is 100 %.
        StatisticsCase{"TwoPlayers", 2,
                       {{123, 250, 83, "0001230", "00250", "00083", "033"},
                        {456, 7, 7, "0004560", "00007", "00007", "100"}}},
        // Six digits of shots show their last five; 5 of 123456 is 0 %.
        StatisticsCase{"OnePlayerManyShots", 1,
                       {{0, 123456, 5, "0000000", "23456", "00005", "000"}, {0, 0, 0, "", "", "", ""}}},
        // No shot fired is 0 %; 2 of 3 is 66.7 %, cut to 66.
        StatisticsCase{"NoShotAndTwoThirds", 2,
                       {{99, 0, 0, "0000990", "00000", "00000", "000"},
                        {900, 3, 2, "0009000", "00003", "00002", "066"}}}),
    testing::CaseName());

TEST_F(GameOverPageTest, EachPromptAsksInItsOwnWords) {
    PlayerCount = 2;
    Score[0] = 6000;
    Score[1] = 5000;
    // The statistics stay on the page during all three prompts, so they are part of what each one
    // is compared with.
    const std::vector<PageLine> statistics = {
        {200, 130, "G A M E - O V E R"},
        {120, 160, "Score Player 1:"}, {410, 160, "0060000"}, {50, 180, "Shots fired/hit/ratio:"},
        {300, 180, "00000"}, {400, 180, "00000"}, {500, 180, "000"}, {545, 180, "%"},
        {120, 210, "Score Player 2:"}, {410, 210, "0050000"}, {50, 230, "Shots fired/hit/ratio:"},
        {300, 230, "00000"}, {400, 230, "00000"}, {500, 230, "000"}, {545, 230, "%"},
    };
    auto expectPrompt = [&](const char* congratulation, const char* request, const char* typed) {
        std::vector<PageLine> expected = statistics;
        expected.insert(expected.end(), {{30, 260, congratulation}, {30, 280, request}, whiteLine(30, 300, typed)});
        testing::expectTextPass(expected);
    };
    frame();  // step 0
    frame();
    ASSERT_EQ(gameOverStep, 1);
    expectPrompt("Congratulations Player 1! You are a Top 10 Fighter!", "Please enter your name:", "_");
    type("Ace");
    frame();
    expectPrompt("Congratulations Player 1! You are a Top 10 Fighter!", "Please enter your name:", "Ace_");
    type("\r");
    frame();
    ASSERT_EQ(gameOverStep, 2);
    // The frame that took the return moved the step on; another is needed before the next prompt
    // can be checked.
    frame();
    expectPrompt("Congratulations Player 2! You are a Top 10 Fighter!", "Please enter your name:", "_");
    type("Bo\r");
    frame();
    ASSERT_EQ(gameOverStep, 3);
    frame();
    expectPrompt("Congratulations! You are a Top 10 Team!", "Please enter your Team name:", "_");
}

// Typing works right after the first frame, before a prompt has been checked. The 21st x is
// refused at the limit of 20, and character 8, backspace, leaves 19.
TEST_F(GameOverPageTest, NameEditorLimitAndBackspace) {
    PlayerCount = 1;
    Score[0] = 20000;
    frame();
    type(std::string(21, 'x'));
    EXPECT_EQ(NameEditor.cursor, 20);
    WindowProc(plat::WM_CHAR, 8, 0);
    EXPECT_EQ(NameEditor.cursor, 19);
    type("\r");
    frame();
    EXPECT_EQ(std::string(fighterTable.entries[0].name), std::string(19, 'x'));
}

// The first frame must clear what an earlier edit left behind. Were done still 1, the second frame
// would take the name as finished and leave step 1.
TEST_F(GameOverPageTest, FirstStepShowsTheCaretAlone) {
    PlayerCount = 1;
    Score[0] = 20000;
    std::strcpy(NameEditor.editBuffer, "Left_over");
    NameEditor.cursor = 4;
    NameEditor.done = 1;
    frame();
    EXPECT_EQ(NameEditor.editBuffer[0], '_');
    EXPECT_EQ(NameEditor.editBuffer[1], '\0');
    EXPECT_EQ(NameEditor.cursor, 0);
    EXPECT_EQ(NameEditor.done, 0);
    frame();
    EXPECT_EQ(gameOverStep, 1);
}

TEST_F(GameOverPageTest, SaveFailureShowsTheBoxAndGoesOn) {
    PlayerCount = 1;
    Score[0] = 0;
    // A directory of this name stands in the way of the save. It lies in the scratch directory,
    // which is removed after the test.
    std::filesystem::create_directory("Hiscore.vrx.tmp");
    // Three frames reach step 5 and the fourth stays there; a single box shows that the save is
    // not tried again.
    for (int i = 0; i < 4; ++i) frame();
    EXPECT_EQ(gameOverStep, 5);
    ASSERT_EQ(plat::headless::messageBoxes().size(), 1u);
    EXPECT_EQ(plat::headless::messageBoxes()[0].text, "Could not Save Hiscores!");
}

}  // namespace
}  // namespace vx
