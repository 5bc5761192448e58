// Row 2: the enemies, the sparks of a burst spiker and the blast of an orb.
#include <cmath>

#include "assets/art/sheet.h"

namespace art {

namespace {

constexpr Ramp kCarrier{cube(1, 0, 0), cube(3, 1, 0), cube(5, 2, 0), cube(5, 4, 1), cube(5, 5, 4)};
constexpr Ramp kSpiker{cube(1, 0, 1), cube(3, 0, 3), cube(5, 1, 5), cube(5, 3, 5), cube(5, 5, 5)};
constexpr Ramp kOrb{cube(0, 0, 1), cube(0, 1, 3), cube(0, 2, 5), cube(2, 3, 5), cube(4, 5, 5)};
constexpr Ramp kOrbSeam{cube(0, 0, 1), cube(0, 0, 2), cube(0, 0, 2), cube(0, 1, 3), cube(0, 1, 3)};
constexpr Ramp kEye{cube(1, 0, 0), cube(4, 0, 0), cube(5, 1, 0), cube(5, 4, 2), cube(5, 5, 4)};
constexpr Ramp kInvader{cube(0, 1, 0), cube(0, 2, 0), cube(0, 4, 0), cube(2, 5, 1), cube(4, 5, 4)};
constexpr Ramp kShrapnel{grey(2), grey(6), grey(10), grey(15), grey(19)};
constexpr Ramp kHot{cube(2, 0, 0), cube(5, 1, 0), cube(5, 3, 0), cube(5, 5, 2), cube(5, 5, 5)};
constexpr Ramp kSpark{cube(1, 0, 1), cube(4, 0, 4), cube(5, 2, 5), cube(5, 4, 5), cube(5, 5, 5)};

Point polar(double cx, double cy, double r, double a) { return {cx + r * std::cos(a), cy + r * std::sin(a)}; }

// Carrier: a wide flat pod with two fins, a Vrillox seed glowing in its dome.
void drawCarrier(const Frame& f) {
    Shape fins(16, 16);
    addPolygon(fins, {{3, 10}, {0.5, 15}, {6, 12}});
    addPolygon(fins, {{13, 10}, {15.5, 15}, {10, 12}});
    bevel(fins, 1);
    paint(f, fins, 0, 0, kCarrier, 0.8, false);
    Shape hull(16, 16);
    addEllipsoid(hull, 8, 9.5, 7.5, 4.5);
    paint(f, hull, 0, 0, kCarrier);
    Shape seed(16, 16);
    addEllipsoid(seed, 8, 6, 4.2, 4);
    paint(f, seed, 0, 0, ramps::kVrillox, 1.1);
    f.set(3, 10, kCarrier.glint), f.set(12, 10, kCarrier.glint);  // running lights
    outline(f, kCarrier.outline);
}

// Spiker: a core with four spikes; its three phases turn it by 30 degrees.
void drawSpiker(const Frame& f, int phase) {
    Shape spikes(16, 16);
    for (int k = 0; k < 4; ++k) {
        const double a = phase * M_PI / 6 + k * M_PI / 2;
        addPolygon(spikes, {polar(8, 8, 7.4, a), polar(8, 8, 3, a + 0.55), polar(8, 8, 3, a - 0.55)});
    }
    bevel(spikes, 1);
    paint(f, spikes, 0, 0, kSpiker, 1.0, false);
    Shape core(16, 16);
    addEllipsoid(core, 8, 8, 3.6, 3.6);
    paint(f, core, 0, 0, kSpiker);
    outline(f, kSpiker.outline);
}

// Splinter: a jagged piece of carrier hull with seed matter on its break.
void drawSplinter(const Frame& f) {
    Shape s(16, 16);
    addPolygon(s, {{3, 4}, {10, 2.5}, {13, 7}, {11, 9}, {12.5, 13}, {6, 11}, {4.5, 8}});
    emboss(f, s, 0, 0, kCarrier);
    line(f, 6, 11, 12, 13, ramps::kVrillox.light);
    f.set(5, 9, ramps::kVrillox.mid);
}

// Orb: a sphere of armour plates with dark seams, rivets and one red eye.
void drawOrb(const Frame& f) {
    Shape s(16, 16);
    addEllipsoid(s, 8, 8, 7, 7);
    paint(f, s, 0, 0, kOrb);
    for (int i = 2; i <= 13; ++i) {
        if (s.in(i, 8)) f.set(i, 8, kOrbSeam.mid);
        if (s.in(8, i) && (i < 6 || i > 10)) f.set(8, i, kOrbSeam.mid);
    }
    for (Point p : {Point{4, 4}, Point{11, 4}, Point{4, 11}, Point{11, 11}}) f.set(int(p.x), int(p.y), kOrb.glint);
    Shape eye(16, 16);
    addEllipsoid(eye, 8, 8, 2.2, 1.6);
    paint(f, eye, 0, 0, kEye, 1.2);
    outline(f, kOrb.outline);
}

// Invader: a falling jelly, three phases of its trailing tentacles.
void drawInvader(const Frame& f, int phase) {
    Shape s(16, 16);
    for (int k = 0; k < 4; ++k) {
        const double x = 3.5 + 3 * k;
        const double sway = std::sin(phase * 2 * M_PI / 3 + k * 1.7) * 2.0;
        addThickLine(s, {x, 8}, {x + sway, 12}, 1.6);
        addThickLine(s, {x + sway, 12}, {x - sway * 0.5, 15}, 1.2);
    }
    addEllipsoid(s, 8, 7, 7, 5.5);
    cutPolygon(s, {{0, 9.5}, {16, 9.5}, {16, 10.5}, {0, 10.5}});
    addEllipsoid(s, 8, 7, 7, 3);
    paint(f, s, 0, 0, kInvader);
    f.set(5, 6, kBlack), f.set(10, 6, kBlack);
    f.set(5, 5, kInvader.glint), f.set(10, 5, kInvader.glint);
    outline(f, kInvader.outline);
}

// Shrapnel: a small twisted piece of mine steel, still glowing on its edges.
void drawShrapnel(const Frame& f) {
    Shape s(16, 16);
    addPolygon(s, {{5, 5}, {9, 6.5}, {12, 4}, {11, 9}, {12.5, 12}, {8, 10.5}, {4.5, 12}, {6, 8.5}});
    bevel(s, 1);
    paint(f, s, 0, 0, kShrapnel, 1.0, false);
    f.set(12, 4, kHot.light), f.set(4, 11, kHot.mid), f.set(12, 11, kHot.mid);
    outline(f, kHot.outline);
}

// Sparks: a four-pointed glitter that turns and flickers as it cycles.
void drawSpark(const Frame& f, int step) {
    const double size[4] = {5.5, 7.5, 6.5, 4.5};
    const double turn = step % 2 ? M_PI / 4 : 0;
    Shape s(16, 16);
    for (int k = 0; k < 4; ++k) {
        const double a = turn + k * M_PI / 2;
        addPolygon(s, {polar(8, 8, size[step], a), polar(8, 8, 2, a + 0.7), polar(8, 8, 2, a - 0.7)});
    }
    addDisc(s, 8, 8, 2);
    paint(f, s, 0, 0, kSpark, 1.0, false);
    f.set(7, 7, kSpark.glint), f.set(8, 8, kSpark.glint);
    outline(f, kSpark.outline);
}

// Blast: the orb cracks along its seams, splits into its four plates over a
// flash, and the plates fly off as the fireball dies into smoke.
void drawBlast(const Frame& f, int step) {
    constexpr Ramp kSmoke{cube(1, 0, 0), cube(2, 0, 0), cube(3, 1, 0), cube(4, 1, 0), cube(5, 2, 0)};
    const double fireRadius[4] = {0, 3.5, 5.5, 5}, fireGain[4] = {0, 1.5, 1.2, 0.9};
    if (step > 0) {
        Shape fire(16, 16);
        addEllipsoid(fire, 8, 8, fireRadius[step], fireRadius[step]);
        // The last fire thins out into smoke.
        if (step == 3)
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    if (bayer(x, y) > 0.6) fire.clear(x, y);
        paint(f, fire, 0, 0, step == 3 ? kSmoke : kHot, fireGain[step], false);
    }
    if (step <= 1) {
        // The whole orb, its quarters pushed apart by `step` pixels.
        Shape orb(16, 16);
        addEllipsoid(orb, 8, 8, 6.5, 6.5);
        Shape pieces(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                if (!orb.in(x, y) || (step && (x == 7 || x == 8 || y == 7 || y == 8))) continue;
                pieces.put(x + (x < 8 ? -step : step), y + (y < 8 ? -step : step), orb.normal[size_t(y) * 16 + x]);
            }
        paint(f, pieces, 0, 0, kOrb, 1.1, false);
    } else {
        const double distance = step == 2 ? 4.8 : 6.2, size = step == 2 ? 2.6 : 1.7;
        for (int k = 0; k < 4; ++k) {
            const Point c = polar(8, 8, distance, M_PI / 4 + k * M_PI / 2 + 0.2 * step);
            Shape chunk(16, 16);
            addEllipsoid(chunk, c.x, c.y, size, size);
            paint(f, chunk, 0, 0, kOrb, 1.15, false);
        }
    }
    if (step == 0) {
        line(f, 2, 8, 13, 8, kHot.light);
        line(f, 8, 2, 8, 13, kHot.light);
        f.set(8, 8, kHot.glint);
    }
    outline(f, kOrb.outline);
}

}  // namespace

void drawEnemyRow(Image& sheet) {
    drawCarrier(frame(sheet, 2, 1));
    for (int phase = 0; phase < 3; ++phase) drawSpiker(frame(sheet, 2, 2 + phase), phase);
    drawSplinter(frame(sheet, 2, 5));
    for (int step = 0; step < 4; ++step) drawSpark(frame(sheet, 2, 6 + step), step);
    drawOrb(frame(sheet, 2, 10));
    for (int step = 0; step < 4; ++step) drawBlast(frame(sheet, 2, 11 + step), step);
    for (int phase = 0; phase < 3; ++phase) drawInvader(frame(sheet, 2, 15 + phase), phase);
    drawShrapnel(frame(sheet, 2, 18));
}

}  // namespace art
