// Rows 5, 6 and 8: the words of the status bar, the stage intro and the
// pause caption, each cut across the frames the game draws it from.
#include <string_view>

#include "assets/art/sheet.h"
#include "assets/art/typeface.h"

namespace art {

namespace {

// Status-bar words, doubled and set tight so that "Infest:" fits its three
// frames; `x` places the word inside its frames.
void barWord(Image& sheet, int first, int count, int x, std::string_view text) {
    const Frame f = span(sheet, 5, first, count);
    Shape s(f.width, f.height);
    addText(s, x, 0, text, 2, 1);
    emboss(f, s, 0, 0, ramps::kGold);
}

// Doubled words of the stage intro, embossed like the digits beside them and
// set to the right, so the colon stands close to the number that follows.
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
    barWord(sheet, 0, 4, 1, "Energy:");
    barWord(sheet, 4, 2, 5, "F1");
    barWord(sheet, 6, 2, 5, "F2");
    barWord(sheet, 8, 6, 4, "to continue!");
    barWord(sheet, 17, 3, 1, "Infest:");
    largeWord(sheet, 0, "Stage:");
    largeWord(sheet, 4, "Round:");
    pauseWord(sheet);
}

}  // namespace art
