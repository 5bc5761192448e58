// Row 3: the view frame's filler, two map tiles, the energy tank and the
// planet ground with its surface.
#include <cmath>

#include "assets/art/sheet.h"

namespace art {

namespace {

constexpr Ramp kSteel{grey(2), grey(5), grey(8), grey(11), grey(15)};
constexpr Ramp kBrass{cube(1, 0, 0), cube(2, 1, 0), cube(4, 3, 1), cube(5, 4, 2), cube(5, 5, 4)};
constexpr Ramp kEnergy{cube(0, 0, 2), cube(0, 2, 5), cube(1, 4, 5), cube(4, 5, 5), cube(5, 5, 5)};
constexpr Ramp kRock{cube(1, 0, 0), cube(2, 1, 0), cube(3, 1, 0), cube(3, 2, 1), cube(4, 3, 2)};
constexpr Ramp kStone{cube(1, 0, 0), cube(2, 1, 1), cube(3, 2, 1), cube(4, 3, 2), cube(5, 4, 3)};
constexpr Ramp kCrust{cube(2, 1, 0), cube(3, 2, 0), cube(4, 3, 1), cube(5, 4, 2), cube(5, 5, 3)};

// The filler: plain black, so the frame cuts the view cleanly and the title
// keeps a black border. Not index 0, which is the transparent key.
void drawFiller(const Frame& f) { fillRect(f, 0, 0, 16, 16, grey(0)); }

// Map tile: a riveted steel plate.
void drawPlate(const Frame& f) {
    Shape s(16, 16);
    addPolygon(s, {{0, 0}, {16, 0}, {16, 16}, {0, 16}});
    bevel(s, 1.5);
    paint(f, s, 0, 0, kSteel, 1.0, false);
    for (Point p : {Point{3, 3}, Point{12, 3}, Point{3, 12}, Point{12, 12}}) {
        f.set(int(p.x), int(p.y), kSteel.light);
        f.set(int(p.x) + 1, int(p.y) + 1, kSteel.outline);
    }
}

// Map tile: a steel grating over darkness.
void drawGrating(const Frame& f) {
    Shape s(16, 16);
    for (int k = 0; k < 4; ++k) {
        addPolygon(s, {{0, 4.0 * k}, {16, 4.0 * k}, {16, 4.0 * k + 2}, {0, 4.0 * k + 2}});
        addPolygon(s, {{4.0 * k, 0}, {4.0 * k + 2, 0}, {4.0 * k + 2, 16}, {4.0 * k, 16}});
    }
    bevel(s, 1);
    paint(f, s, 0, 0, kSteel, 0.9, false);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (!f.get(x, y)) f.set(x, y, kBlack);
}

// Tank: a glass cylinder of energy between two brass caps; the glow breathes
// and a bright band rises through it over the eight frames.
void drawTank(const Frame& f, int step) {
    const auto cylinder = [](Shape& s, double left, double right, int top, int bottom) {
        const double mid = (left + right) / 2, half = (right - left) / 2;
        for (int y = top; y <= bottom; ++y)
            for (int x = 0; x < 16; ++x) {
                const double u = (x + 0.5 - mid) / half;
                if (std::abs(u) <= 1) s.put(x, y, Vec3{u, -0.25, std::sqrt(1 - u * u) + 0.2});
            }
    };
    Shape glass(16, 16);
    cylinder(glass, 3.5, 12.5, 4, 11);
    const double glow = 0.75 + 0.35 * std::sin(step * M_PI / 4);
    paint(f, glass, 0, 0, kEnergy, glow, false, false);
    const int band = 11 - step;
    for (int x = 5; x <= 10; ++x) {
        f.set(x, band, kEnergy.glint);
        if (band > 4) f.set(x, band - 1, kEnergy.light);
    }
    Shape caps(16, 16);
    cylinder(caps, 2.5, 13.5, 1, 3);
    cylinder(caps, 2.5, 13.5, 12, 14);
    cylinder(caps, 5.5, 10.5, 0, 0);
    paint(f, caps, 0, 0, kBrass);
    outline(f, kBrass.outline);
}

// Ground: rock whose texture repeats every 16 pixels, so any neighbours fit,
// with stones of its own inside each variant's border.
void groundTexture(Shape& s) {
    const auto height = [](double x, double y) {
        return 0.6 * tileNoise(x, y, 16, 4, 31) + 0.4 * tileNoise(x, y, 16, 8, 32);
    };
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const double gx = height(x + 1, y) - height(x - 1, y), gy = height(x, y + 1) - height(x, y - 1);
            s.put(x, y, Vec3{-gx * 3, -gy * 3, 1});
        }
}

void drawStones(const Frame& f, int variant, int top) {
    struct Stone {
        double x, y, rx, ry;
    };
    const Stone stones[4][2] = {
        {{5.5, 6.5, 3.2, 2.4}, {0, 0, 0, 0}},
        {{10, 10, 2.6, 2}, {4, 4, 1.4, 1.1}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
        {{9, 5, 1.5, 1.2}, {5, 11, 3.5, 2.5}},
    };
    for (const Stone& st : stones[variant]) {
        if (st.rx == 0 || st.y - st.ry < top + 1) continue;
        Shape s(16, 16);
        addEllipsoid(s, st.x, st.y, st.rx, st.ry);
        paint(f, s, 0, 0, kStone, 1.0, false);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (!s.in(x, y) && (s.in(x - 1, y) || s.in(x, y - 1) || s.in(x - 1, y - 1))) f.set(x, y, kRock.outline);
    }
}

void drawGround(const Frame& f, int variant) {
    Shape s(16, 16);
    groundTexture(s);
    paint(f, s, 0, 0, kRock, 1.0, false);
    drawStones(f, variant, 0);
}

// Surface: the same rock under a sunlit crust whose upper edge waves
// differently per variant but meets its neighbours at the same height.
void drawSurface(const Frame& f, int variant) {
    Shape rock(16, 16);
    groundTexture(rock);
    paint(f, rock, 0, 0, kRock, 1.0, false);
    drawStones(f, variant, 6);
    for (int x = 0; x < 16; ++x) {
        const double wave = std::sin((x + 0.5) * M_PI / 16 * (variant % 2 + 1) + variant) * std::sin((x + 0.5) * M_PI / 16);
        const int edge = 3 + int(std::lround(1.5 * wave));
        for (int y = 0; y < edge; ++y) f.set(x, y, 0);
        f.set(x, edge, kCrust.light);
        f.set(x, edge + 1, kCrust.mid);
        f.set(x, edge + 2, (x + variant) % 3 ? kCrust.mid : kCrust.dark);
        f.set(x, edge + 3, kCrust.dark);
    }
}

}  // namespace

void drawTileRow(Image& sheet) {
    drawFiller(frame(sheet, 3, 0));
    drawPlate(frame(sheet, 3, 1));
    drawGrating(frame(sheet, 3, 2));
    for (int step = 0; step < 8; ++step) drawTank(frame(sheet, 3, 4 + step), step);
    for (int v = 0; v < 4; ++v) {
        drawGround(frame(sheet, 3, 12 + v), v);
        drawSurface(frame(sheet, 3, 16 + v), v);
    }
}

}  // namespace art
