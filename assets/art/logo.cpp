// Row 7: the title logo, a 240 x 16 strip that the title page plots as
// dots at twice its size. Broad letters with thick strokes keep it legible
// when every pixel becomes a lone dot.
#include <initializer_list>
#include <vector>

#include "assets/art/sheet.h"

namespace art {

namespace {

constexpr Ramp kLogo{cube(0, 0, 1), cube(0, 2, 4), cube(1, 4, 5), cube(4, 5, 5), cube(5, 5, 5)};

using Outline = std::initializer_list<Point>;

// Adds (or, with `cut`, removes) one polygon of a letter whose left edge is at x.
void part(Shape& s, double x, Outline pts, bool cut = false) {
    std::vector<Point> moved;
    for (Point p : pts) moved.push_back({p.x + x, p.y});
    Shape piece(s.width, s.height);
    addPolygon(piece, moved);
    for (int y = 0; y < s.height; ++y)
        for (int i = 0; i < s.width; ++i)
            if (piece.in(i, y)) cut ? s.clear(i, y) : s.put(i, y, Vec3{0, 0, 1});
}

// Each letter draws itself at x and returns its width.
double letterV(Shape& s, double x) {
    part(s, x, {{0, 0}, {7, 0}, {18, 11}, {29, 0}, {36, 0}, {21, 16}, {15, 16}});
    return 36;
}
double letterR(Shape& s, double x) {
    part(s, x, {{0, 0}, {27, 0}, {32, 4}, {32, 6}, {27, 10}, {0, 10}});
    part(s, x, {{6, 4}, {25, 4}, {26, 5}, {25, 6}, {6, 6}}, true);
    part(s, x, {{0, 0}, {6, 0}, {6, 16}, {0, 16}});
    part(s, x, {{17, 10}, {24, 10}, {32, 16}, {25, 16}});
    return 32;
}
double letterI(Shape& s, double x) {
    part(s, x, {{0, 0}, {7, 0}, {7, 16}, {0, 16}});
    return 7;
}
double letterL(Shape& s, double x) {
    part(s, x, {{0, 0}, {6, 0}, {6, 12}, {28, 12}, {28, 16}, {0, 16}});
    return 28;
}
double letterO(Shape& s, double x) {
    part(s, x, {{4, 0}, {32, 0}, {36, 4}, {36, 12}, {32, 16}, {4, 16}, {0, 12}, {0, 4}});
    part(s, x, {{8, 4}, {28, 4}, {30, 6}, {30, 10}, {28, 12}, {8, 12}, {6, 10}, {6, 6}}, true);
    return 36;
}
double letterX(Shape& s, double x) {
    part(s, x, {{0, 0}, {7.5, 0}, {36, 16}, {28.5, 16}});
    part(s, x, {{28.5, 0}, {36, 0}, {7.5, 16}, {0, 16}});
    return 36;
}

}  // namespace

void drawLogo(Image& sheet) {
    const Frame strip = span(sheet, 7, 0, 15);
    Shape s(strip.width, strip.height);
    double x = 1;
    for (auto letter : {letterV, letterR, letterI, letterL, letterL, letterO, letterX}) x += letter(s, x) + 6;
    bevel(s, 1.5);
    paint(strip, s, 0, 0, kLogo, 1.0, false);
}

}  // namespace art
