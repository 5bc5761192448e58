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

void beginPageText(int32_t height, int32_t width, TextColour colour);
void endPageText();
void drawTitleLogo();
// Rewrites a 12-character buffer holding a number's decimal text into the
// 7-character score field.
void padScoreField(char text[12]);

}  // namespace vx
