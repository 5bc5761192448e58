// Rows 5, 6 and 8: the words of the status bar, the stage intro and the
// pause caption, each cut across the frames the game draws it from.
#include <string_view>

#include "assets/art/sheet.h"
#include "assets/art/typeface.h"

namespace art {

namespace {

// Small status-bar words: bands of gold, lit from the top, with the outline.
// `x` places the word inside its frames.
void smallWord(Image& sheet, int row, int first, int count, int x, std::string_view text) {
    const Frame f = span(sheet, row, first, count);
    Shape s(f.width, f.height);
    addText(s, x, 4, text);
    paintBands(f, s, 0, 0, ramps::kGold, 4, 10);
    outline(f, ramps::kGold.outline);
}

// Doubled words of the stage intro, embossed like the digits beside them.
void largeWord(Image& sheet, int first, std::string_view text) {
    const Frame f = span(sheet, 6, first, 4);
    Shape s(f.width, f.height);
    addText(s, f.width - 1 - textWidth(text, 2), 0, text, 2);
    emboss(f, s, 0, 0, ramps::kGold);
}

void pauseWord(Image& sheet) {
    const Frame f = span(sheet, 8, 0, 4);
    Shape s(f.width, f.height);
    addText(s, (f.width - textWidth("Pause", 4)) / 2, 1, "Pause", 4);
    emboss(f, s, 0, 0, ramps::kGold, 2.0);
}

}  // namespace

void drawCaptions(Image& sheet) {
    smallWord(sheet, 5, 0, 4, 1, "Energy:");
    smallWord(sheet, 5, 4, 2, 3, "F1");
    smallWord(sheet, 5, 6, 2, 3, "F2");
    smallWord(sheet, 5, 8, 6, 1, "to continue!");
    smallWord(sheet, 5, 17, 3, 1, "Infest:");
    largeWord(sheet, 0, "Stage:");
    largeWord(sheet, 4, "Round:");
    pauseWord(sheet);
}

}  // namespace art
