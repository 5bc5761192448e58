// What every page shares: the text pass, the dotted logo, score fields.
#pragma once

#include <cstdint>

namespace vx {

struct TextColour {
    uint8_t red, green, blue;
};
constexpr TextColour PageTextColour{220, 190, 140};
constexpr TextColour HighlightColour{255, 255, 255};
constexpr TextColour StageTitleColour{0, 80, 255};
// Font cells in pixels: the page font of every page, the stage intro's title.
constexpr int32_t kPageFontHeight = 16;
constexpr int32_t kPageFontWidth = 12;
constexpr int32_t kStageTitleFontHeight = 24;
constexpr int32_t kStageTitleFontWidth = 20;

void beginPageText(int32_t height, int32_t width, TextColour colour);
void endPageText();
void drawTitleLogo();
// Rewrites a 12-character buffer holding a number's decimal text into the
// 7-character score field.
void padScoreField(char text[12]);

// One line of the text pass at its top-left corner: count characters of text,
// fewer where a NUL comes first.
void pageText(int32_t x, int32_t y, const char* text, int32_t count);
// A literal line, all of it.
void pageText(int32_t x, int32_t y, const char* text);
// A line in white, the colour going back to PageTextColour after it.
void highlightText(int32_t x, int32_t y, const char* text, int32_t count);
// The score field of a value: its decimal text through padScoreField.
void scoreField(int32_t value, char field[12]);

// The common page frame around a page's own lines: the backdrop (the enemy
// table cleared first when asked) and the text pass in the page font; then
// the end of the pass and the logo.
void beginPage(bool clearEnemies);
void endPage();

}  // namespace vx
