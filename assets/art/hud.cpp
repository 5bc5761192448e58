// Row 0: the digits, the compass arrows and the colon of the status bar.
#include <string>

#include "assets/art/sheet.h"
#include "assets/art/typeface.h"

namespace art {

namespace {

constexpr Ramp kDigit{cube(0, 0, 1), cube(1, 2, 4), cube(3, 4, 5), cube(5, 5, 5), cube(5, 5, 5)};
constexpr Ramp kArrowDim{grey(1), grey(3), grey(5), grey(7), grey(8)};
constexpr Ramp kArrowLit{cube(1, 0, 0), cube(4, 2, 0), cube(5, 4, 0), cube(5, 5, 2), cube(5, 5, 5)};

// Digits are the typeface's, doubled: 10 x 14, centred in the frame.
void drawDigit(Image& sheet, int d) {
    Shape s(16, 16);
    addText(s, 3, 1, std::to_string(d), 2);
    emboss(frame(sheet, 0, d), s, 0, 0, kDigit);
}

// dir 0 left, 1 right, 2 up, 3 down: a solid wedge with its tip outward.
void drawArrow(const Frame& f, int dir, const Ramp& ramp) {
    const auto place = [dir](double along, double across) {
        switch (dir) {
            case 0: return Point{16 - along, across};
            case 1: return Point{along, across};
            case 2: return Point{across, 16 - along};
            default: return Point{across, along};
        }
    };
    Shape s(16, 16);
    addPolygon(s, {place(2.5, 2), place(14, 8), place(2.5, 14), place(5.5, 8)});
    emboss(f, s, 0, 0, ramp);
}

void drawColon(const Frame& f) {
    Shape s(16, 16);
    addPolygon(s, {{6, 4}, {9, 4}, {9, 7}, {6, 7}});
    addPolygon(s, {{6, 10}, {9, 10}, {9, 13}, {6, 13}});
    emboss(f, s, 0, 0, kDigit);
}

}  // namespace

void drawHudRow(Image& sheet) {
    for (int d = 0; d <= 9; ++d) drawDigit(sheet, d);
    for (int dir = 0; dir < 4; ++dir) {
        drawArrow(frame(sheet, 0, 10 + dir), dir, kArrowDim);
        drawArrow(frame(sheet, 0, 14 + dir), dir, kArrowLit);
    }
    drawColon(frame(sheet, 0, 18));
}

}  // namespace art
