/*
 * Checks the text and logo drawing that the pages share: score fields, the title logo, fonts,
 * colours, clipping, the reuse of drawn lines and the fallback between font files. Text goes out
 * between beginPageText, which sets cell size and colour, and endPageText; the tests then count
 * pixels in rectangles whose right and bottom edges are left out. Colours are compared as palette
 * indices, so a wanted RGB value is first turned into its nearest entry.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "display/display.h"
#include "display/drawing.h"
#include "platform/common/ttf_text.h"
#include "screens/page_text.h"
#include "tests/case_names.h"
#include "tests/screens/test_support.h"

namespace vx {
namespace {

using testing::colourIn;
using testing::inkIn;
using testing::nearestIndex;
using testing::pagePixel;

struct FieldCase {
    const char* text;
    const char* field;
};
std::ostream& operator<<(std::ostream& out, const FieldCase& c) { return out << c.text << " shows " << c.field; }
class PadScoreFieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(PadScoreFieldTest, SevenCharacterField) {
    char buffer[12] = {};
    std::strcpy(buffer, GetParam().text);
    padScoreField(buffer);
    // The field is the last six digits, filled up with zeros in front, and a fixed zero behind: 7
    // becomes 000007 and then 0000070.
    EXPECT_EQ(std::string(buffer, 7), GetParam().field);
}
INSTANTIATE_TEST_SUITE_P(Cases, PadScoreFieldTest,
                         ::testing::Values(FieldCase{"0", "0000000"}, FieldCase{"7", "0000070"},
                                           FieldCase{"2500", "0025000"}, FieldCase{"10000", "0100000"},
                                           FieldCase{"999999", "9999990"},
                                           // Seven digits and more: the last six.
                                           FieldCase{"1234567", "2345670"}, FieldCase{"2147483647", "4836470"}),
                         testing::CaseName());

TEST(ScoreFieldTest, PartsOfTheFieldShowShortNumbers) {
    char field[12];
    scoreField(123456, field);
    // 123456 makes the field 1234560; five characters from offset 1 pass over the leading 1 and
    // the trailing zero.
    EXPECT_EQ(std::string(field + 1, 5), "23456");  // a shot count of six digits
    scoreField(7, field);
    // 7 gives 0000070, and offsets 3 to 5 hold 007.
    EXPECT_EQ(std::string(field + 3, 3), "007");  // a percentage
    scoreField(100, field);
    EXPECT_EQ(std::string(field + 3, 3), "100");
}

class PageTextTest : public testing::PageTest {};

TEST_F(PageTextTest, LogoDotsSitAtEvenOffsets) {
    drawTitleLogo();
    uint8_t* sheet = nullptr;
    int32_t pitch = 0;
    ASSERT_EQ(plat::lock(SpriteSheet, &sheet, &pitch), plat::Result::Ok);
    int dots = 0;
    // The strip is 240 by 16 on the sheet and is spread to every second pixel: column u lands on
    // 64 + 2u and row v on 2v - 170, so row 112 goes to 54 and row 127 to 84. The pixels between
    // must stay 0.
    for (int v = 112; v < 128; ++v)
        for (int u = 0; u < 240; ++u) {
            const bool set = sheet[v * pitch + u] != 0;
            dots += set;
            ASSERT_EQ(pagePixel(64 + 2 * u, 2 * v - 170), set ? 255 : 0) << u << "," << v;
            ASSERT_EQ(pagePixel(65 + 2 * u, 2 * v - 170), 0);
            ASSERT_EQ(pagePixel(64 + 2 * u, 2 * v - 169), 0);
        }
    plat::unlock(SpriteSheet);
    EXPECT_GT(dots, 100);  // the strip has a picture to test with
    EXPECT_EQ(inkIn(0, 0, 640, 54), 0);
    EXPECT_EQ(inkIn(0, 85, 640, 480), 0);
    EXPECT_EQ(inkIn(543, 0, 640, 480), 0);
}

TEST_F(PageTextTest, NoLogoWhileTheSheetIsLost) {
    plat::headless::loseSurfaces();
    // Only the page is restored, so drawTitleLogo meets a sheet it can't read and has to leave the
    // page empty.
    ASSERT_EQ(plat::restore(GetDrawTarget()), plat::Result::Ok);  // the sheet stays lost
    testing::clearPage();
    drawTitleLogo();
    EXPECT_EQ(inkIn(0, 0, 640, 480), 0);
    ASSERT_EQ(plat::restore(SpriteSheet), plat::Result::Ok);
    // Restoring gives the surface back but not its picture, so the sheet is loaded again before
    // the logo can show.
    ASSERT_TRUE(LoadSpriteSheet());
    testing::clearPage();
    drawTitleLogo();
    EXPECT_GT(colourIn(64, 54, 543, 85, 255), 100);
}

TEST_F(PageTextTest, LogoLiesOverText) {
    beginPageText(kPageFontHeight, kPageFontWidth, PageTextColour);
    // The text cell runs from row 52 to 67 and so crosses the logo, which starts at row 54; each
    // set dot must still read 255 after the text.
    pageText(64, 52, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    endPageText();
    const int32_t before = colourIn(64, 54, 543, 85, 255);
    drawTitleLogo();
    uint8_t* sheet = nullptr;
    int32_t pitch = 0;
    ASSERT_EQ(plat::lock(SpriteSheet, &sheet, &pitch), plat::Result::Ok);
    for (int v = 112; v < 128; ++v)
        for (int u = 0; u < 240; ++u)
            if (sheet[v * pitch + u] != 0) {
                ASSERT_EQ(pagePixel(64 + 2 * u, 2 * v - 170), 255);
            }
    plat::unlock(SpriteSheet);
    EXPECT_GT(colourIn(64, 54, 543, 85, 255), before);
}

TEST_F(PageTextTest, GlyphsStayInTheirCellInThePaletteColour) {
    const uint8_t solid = nearestIndex(220, 190, 140);
    beginPageText(kPageFontHeight, kPageFontWidth, PageTextColour);
    pageText(100, 200, "Player one full stop", 20);
    endPageText();
    EXPECT_GT(colourIn(100, 200, 340, 216, solid), 100);
    EXPECT_EQ(inkIn(0, 0, 640, 200), 0);
    EXPECT_EQ(inkIn(0, 216, 640, 480), 0);
    EXPECT_EQ(inkIn(0, 200, 100, 216), 0);
    // About 12 pixels a character: 20 characters end well before 20 x 16.
    int32_t last = 0;
    for (int32_t x = 100; x < 640; ++x)
        if (inkIn(x, 200, x + 1, 216) > 0) last = x;
    // The last inked column has to lie between 8 and 15 pixels a character, which is past 260 and
    // before 400.
    EXPECT_GT(last, 100 + 20 * 8);
    EXPECT_LT(last, 100 + 20 * 15);
    // Anti-aliased edges: entries between the background and the colour.
    const int32_t edge = inkIn(100, 200, 340, 216) - colourIn(100, 200, 340, 216, solid);
    EXPECT_GT(edge, 20);
}

TEST_F(PageTextTest, StageTitleCellIs24High) {
    beginPageText(kStageTitleFontHeight, kStageTitleFontWidth, StageTitleColour);
    pageText(0, 230, "Approaching Vrillox Empire");
    endPageText();
    EXPECT_GT(colourIn(0, 230, 640, 254, nearestIndex(0, 80, 255)), 100);
    EXPECT_EQ(inkIn(0, 0, 640, 230), 0);
    EXPECT_EQ(inkIn(0, 254, 640, 480), 0);
}

TEST_F(PageTextTest, HighlightIsWhiteAndReturnsToThePageColour) {
    beginPageText(kPageFontHeight, kPageFontWidth, PageTextColour);
    highlightText(100, 100, "F2 : always split screen", 24);
    // Drawn with no colour of its own after the highlight: if highlightText left white set, this
    // line would be white too.
    pageText(100, 140, "F1 : automatic");
    endPageText();
    const uint8_t white = nearestIndex(255, 255, 255);
    EXPECT_GT(colourIn(100, 100, 640, 116, white), 50);
    EXPECT_EQ(colourIn(100, 140, 640, 156, white), 0);
    EXPECT_GT(colourIn(100, 140, 640, 156, nearestIndex(220, 190, 140)), 50);
}

TEST_F(PageTextTest, CountLimitsTheLineAndTextIsClippedToTheTarget) {
    beginPageText(kPageFontHeight, kPageFontWidth, PageTextColour);
    // A count of 1 draws the A alone. The next two lines hang over the edges: from row 470 a
    // 16-high cell would reach 486 on a 480-row page, and from row -8 only its lower half is
    // visible.
    pageText(100, 100, "ABCDEFGH", 1);
    pageText(600, 470, "Clipped at the corner");
    pageText(-30, -8, "Clipped at the origin");
    endPageText();
    EXPECT_GT(inkIn(100, 100, 114, 116), 10);
    EXPECT_EQ(inkIn(116, 100, 640, 116), 0);
    EXPECT_GT(inkIn(600, 470, 640, 480), 0);
    EXPECT_GT(inkIn(0, 0, 100, 8), 0);
}

TEST_F(PageTextTest, UnchangedLinesAreNotRasterizedAgain) {
    auto frame = [](const char* varying) {
        beginPageText(kPageFontHeight, kPageFontWidth, PageTextColour);
        pageText(180, 350, "F1: Start one Player game");
        highlightText(30, 300, varying, int32_t(std::strlen(varying)));
        endPageText();
    };
    frame("Ace_");
    const uint64_t afterFirst = plat::textRasterCount();
    frame("Ace_");
    EXPECT_EQ(plat::textRasterCount(), afterFirst);
    // Only the changed name costs a new raster; the F1 line is reused, so the count goes up by 1
    // and not 2.
    frame("Aces_");
    EXPECT_EQ(plat::textRasterCount(), afterFirst + 1);
}

TEST_F(PageTextTest, MissingOrBrokenFaceFallsBack) {
    const std::string broken = (scratch_.path() / "broken.ttf").string();
    std::ofstream(broken) << "this is no face at all";
    std::vector<std::string> files = {"/nonexistent/face.ttf", broken};
    const std::vector<std::string> packaged = plat::pageFaceCandidates();
    ASSERT_FALSE(packaged.empty());
    files.insert(files.end(), packaged.begin(), packaged.end());
    // The result is the index of the first file that loads: 0 does not exist, 1 holds no font, 2
    // is the first packaged face. With no usable file it is -1, and text then draws nothing.
    EXPECT_EQ(plat::choosePageFace(files), 2);
    EXPECT_EQ(plat::pageFaceFile(), packaged[0]);
    beginPageText(kPageFontHeight, kPageFontWidth, PageTextColour);
    pageText(100, 100, "Still readable");
    endPageText();
    EXPECT_GT(inkIn(100, 100, 300, 116), 50);

    EXPECT_EQ(plat::choosePageFace({"/nonexistent/face.ttf", broken}), -1);
    testing::clearPage();
    beginPageText(kPageFontHeight, kPageFontWidth, PageTextColour);
    pageText(100, 100, "Nothing to draw with");
    endPageText();
    EXPECT_EQ(inkIn(0, 0, 640, 480), 0);
    plat::closePageText();
}

TEST(PageFaceTest, PackagedFaceIsChosenWithoutTheRequestedOne) {
    const std::vector<std::string> files = plat::pageFaceCandidates();
    ASSERT_FALSE(files.empty());
    // Either the user has the requested face, or ours comes first.
    const bool requested = files[0].find("BankGothic") != std::string::npos ||
                           files[0].find("bgothm") != std::string::npos;
    // When the requested face heads the list, nothing further is checked.
    if (!requested) {
        EXPECT_NE(files[0].find("Play-Regular"), std::string::npos) << files[0];
    }
}

}  // namespace
}  // namespace vx
