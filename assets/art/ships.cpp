// Row 4: the two ships, the shot, the status badges, the lifebug and the mine.
#include <cmath>

#include "assets/art/sheet.h"

namespace art {

namespace {

constexpr Ramp kShot{cube(3, 1, 0), cube(5, 3, 0), cube(5, 5, 1), cube(5, 5, 4), cube(5, 5, 5)};
constexpr Ramp kBugBody{cube(0, 1, 1), cube(0, 3, 3), cube(0, 5, 5), cube(3, 5, 5), cube(5, 5, 5)};
constexpr Ramp kBugWing{cube(0, 1, 2), grey(12), grey(16), grey(19), grey(19)};
constexpr Ramp kMineSteel{grey(1), grey(4), grey(8), grey(13), grey(18)};
constexpr Ramp kMineLightOn{cube(1, 0, 0), cube(5, 0, 0), cube(5, 2, 1), cube(5, 5, 3), cube(5, 5, 5)};
constexpr Ramp kMineLightOff{cube(1, 0, 0), cube(2, 0, 0), cube(3, 0, 0), cube(3, 1, 1), cube(4, 2, 2)};

void drawBall(const Frame& f, const Ramp& ramp, double radius) {
    Shape s(16, 16);
    addEllipsoid(s, 8, 8, radius, radius);
    paint(f, s, 0, 0, ramp);
    outline(f, ramp.outline);
}

// The badge: the ship's ball inside a thin ring of its colour.
void drawBadge(const Frame& f, const Ramp& ramp) {
    Shape ring(16, 16);
    addDisc(ring, 8, 8, 7.5);
    cutDisc(ring, 8, 8, 6.5);
    bevel(ring, 1);
    paint(f, ring, 0, 0, ramp, 1.0, false);
    Shape ball(16, 16);
    addEllipsoid(ball, 8, 8, 5, 5);
    paint(f, ball, 0, 0, ramp);
}

void drawShot(const Frame& f) {
    Shape s(16, 16);
    addEllipsoid(s, 8, 8, 2.5, 2.5);
    paint(f, s, 0, 0, kShot, 1.3);
    outline(f, kShot.dark);
}

// The lifebug from above: a round-backed beetle with a head and feelers.
// Still, its wing cases lie closed; in flight the wings sweep from forward
// (0) to back (1), shortening as they turn edge-on.
void drawLifebug(const Frame& f, double wing) {
    if (wing >= 0) {
        const double angle = -0.8 + 1.6 * wing, length = 6.5 - 1.5 * std::abs(wing - 0.4);
        Shape wings(16, 16);
        for (int side : {-1, 1}) {
            const double c = std::cos(angle), s = std::sin(angle);
            const Point root{8.0 + side * 1.5, 8.5};
            const Point tip{root.x + side * length * c, root.y + length * s};
            addThickLine(wings, root, tip, 3.2);
        }
        paint(f, wings, 0, 0, kBugWing, 1.0, false);
    }
    Shape body(16, 16);
    addEllipsoid(body, 8, 9.5, 3.5, 4.5);
    addEllipsoid(body, 8, 4, 2, 1.8);
    addThickLine(body, {7, 3}, {5, 0.5}, 1);
    addThickLine(body, {9, 3}, {11, 0.5}, 1);
    paint(f, body, 0, 0, kBugBody);
    if (wing < 0) line(f, 8, 6, 8, 13, kBugBody.outline);  // the seam of the closed wing cases
    f.set(6, 9, kBugBody.outline), f.set(10, 9, kBugBody.outline), f.set(7, 12, kBugBody.outline), f.set(9, 12, kBugBody.outline);
    f.set(7, 4, kBlack), f.set(9, 4, kBlack);
    outline(f, kBugBody.outline);
}

// Eight spikes turning a little each frame (the cycle closes after 45 degrees),
// and a warning light that blinks twice per cycle.
void drawMine(const Frame& f, int step) {
    const double turn = step * (M_PI / 4) / 10;
    Shape spikes(16, 16);
    for (int k = 0; k < 8; ++k) {
        const double a = turn + k * M_PI / 4, c = std::cos(a), s = std::sin(a);
        addPolygon(spikes, {{8 + 7.5 * c, 8 + 7.5 * s}, {8 + 4 * c - 1.4 * s, 8 + 4 * s + 1.4 * c}, {8 + 4 * c + 1.4 * s, 8 + 4 * s - 1.4 * c}});
    }
    bevel(spikes, 1);
    paint(f, spikes, 0, 0, kMineSteel, 1.0, false);
    Shape ball(16, 16);
    addEllipsoid(ball, 8, 8, 4.8, 4.8);
    paint(f, ball, 0, 0, kMineSteel);
    const bool on = step == 0 || step == 1 || step == 5 || step == 6;
    Shape light(16, 16);
    addEllipsoid(light, 8, 8, 1.8, 1.8);
    paint(f, light, 0, 0, on ? kMineLightOn : kMineLightOff, on ? 1.2 : 1.0);
    outline(f, kMineSteel.outline);
}

}  // namespace

void drawShipRow(Image& sheet) {
    drawBall(frame(sheet, 4, 0), ramps::kPlayerOne, 6.5);
    drawBall(frame(sheet, 4, 8), ramps::kPlayerTwo, 6.5);
    drawShot(frame(sheet, 4, 1));
    drawBadge(frame(sheet, 4, 2), ramps::kPlayerOne);
    drawBadge(frame(sheet, 4, 9), ramps::kPlayerTwo);
    drawLifebug(frame(sheet, 4, 3), -1);
    const double beats[4] = {0.0, 0.33, 0.67, 1.0};
    for (int i = 0; i < 4; ++i) drawLifebug(frame(sheet, 4, 4 + i), beats[i]);
    for (int i = 0; i < 10; ++i) drawMine(frame(sheet, 4, 10 + i), i);
}

}  // namespace art
