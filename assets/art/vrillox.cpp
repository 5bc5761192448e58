// Row 1: growth in four stages, the Vrillox in eight phases, hard block.
#include <algorithm>
#include <cmath>

#include "assets/art/sheet.h"

namespace art {

namespace {

constexpr Ramp kIris{cube(2, 1, 0), cube(4, 3, 0), cube(5, 5, 0), cube(5, 5, 3), cube(5, 5, 5)};
constexpr Ramp kCrystal{cube(0, 1, 1), cube(0, 2, 1), cube(0, 3, 2), cube(1, 4, 3), cube(3, 5, 4)};

// Where a pixel sits in the tissue: 0 at a cell's heart, 0.5 on a membrane.
double tissue(double x, double y, int seed) {
    const CellSample c = cellAt(x, y, 7, seed);
    return c.d1 / (c.d1 + c.d2);
}

// Growth is tissue that ripens: first a faint web of membranes, then seeds in
// its cells, then swelling cells, and at last packed, glossy buds.
void drawGrowth(const Frame& f, int stage) {
    constexpr int kSeed = 21;
    const Ramp shades[4] = {
        {cube(0, 1, 0), cube(0, 1, 0), cube(0, 2, 0), cube(0, 2, 1), cube(0, 2, 1)},
        {cube(0, 1, 0), cube(0, 1, 0), cube(0, 2, 0), cube(1, 3, 1), cube(1, 3, 1)},
        {cube(0, 1, 0), cube(0, 2, 0), cube(1, 3, 0), cube(2, 4, 1), cube(3, 5, 2)},
        ramps::kGrowth,
    };
    const double fill[4] = {0.0, 0.12, 0.3, 0.5};
    const Ramp& ramp = shades[stage];
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const double q = tissue(x + 0.5, y + 0.5, kSeed);
            const bool membrane = q > 0.42;
            if (membrane) {
                // Young film is too thin to cover its web completely.
                if (stage == 0 && bayer(x, y) > 0.55) continue;
                f.set(x, y, stage == 3 ? ramp.outline : stage == 0 ? ramp.mid : ramp.light);
                continue;
            }
            if (q >= fill[stage]) continue;
            const auto dome = [&](double u, double v) {
                const double t = tissue(u, v, kSeed) / fill[stage];
                return std::sqrt(std::max(0.0, 1 - t * t));
            };
            const double gx = dome(x + 1, y + 0.5) - dome(x, y + 0.5), gy = dome(x + 0.5, y + 1) - dome(x + 0.5, y);
            const double level = lightAt(Vec3{-gx * 2, -gy * 2, 1});
            f.set(x, y, level > 0.97 && stage == 3 ? ramp.glint : shadeOf(ramp, level, x, y));
        }
}

// The creature: a lobed body round a single eye, and four feelers toward the
// cells it grows into. It swells to phase 4 and relaxes again; its feelers
// reach out before it spreads at the end of phase 7.
void drawVrillox(const Frame& f, int phase) {
    const double pulse = 0.5 - 0.5 * std::cos(phase * M_PI / 4);  // 0 at phase 0, 1 at phase 4
    const double reach = phase == 0 ? 4 : 4 + 0.55 * phase;
    Shape feelers(16, 16);
    for (int k = 0; k < 4; ++k) {
        const double b = k * M_PI / 2;
        addThickLine(feelers, {8, 8}, {8 + reach * std::cos(b), 8 + reach * std::sin(b)}, 1.8);
        addDisc(feelers, 8 + reach * std::cos(b), 8 + reach * std::sin(b), 1.2);
    }
    bevel(feelers, 1);
    paint(f, feelers, 0, 0, ramps::kGrowth, 0.8, false);
    // Six lobes that bulge in turn round the body, so the pulse also ripples.
    Shape body(16, 16);
    addEllipsoid(body, 8, 8, 4 + 0.8 * pulse, 4 + 0.8 * pulse);
    for (int k = 0; k < 6; ++k) {
        const double a = k * M_PI / 3 + 0.3;
        const double swell = 0.5 + 0.5 * std::sin(phase * M_PI / 4 + k * 2.1);
        const double r = 1.9 + 0.6 * swell + 0.5 * pulse;
        addEllipsoid(body, 8 + (3.9 + 0.5 * pulse) * std::cos(a), 8 + (3.9 + 0.5 * pulse) * std::sin(a), r, r);
    }
    paint(f, body, 0, 0, ramps::kVrillox, 0.85 + 0.25 * pulse, false);
    outline(f, ramps::kVrillox.outline);
    // The eye: an iris that glows hotter as the creature swells.
    Shape eye(16, 16);
    addEllipsoid(eye, 8, 8, 2.2 + 0.3 * pulse, 2.2 + 0.3 * pulse);
    paint(f, eye, 0, 0, kIris, 0.7 + 0.5 * pulse, false);
    f.set(8, 8, kBlack);
    if (pulse > 0.3) f.set(8, 7, kBlack), f.set(7, 8, kBlack), f.set(7, 7, kBlack);
    f.set(6, 6, kIris.glint);
}

// Hard block: a cell packed with Vrillox crystal, facets cut at random planes
// with dark seams between them; it tiles with itself.
void drawBlock(const Frame& f) {
    constexpr int kSeed = 41;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const CellSample c = cellAt(x + 0.5, y + 0.5, 6, kSeed);
            const double q = c.d1 / (c.d1 + c.d2);
            if (q > 0.45) {
                f.set(x, y, kCrystal.outline);
                continue;
            }
            const double a = c.nearest * 2.4 + 0.7, tilt = 0.6 + 0.1 * (c.nearest % 3);
            const double level = lightAt(Vec3{tilt * std::cos(a), tilt * std::sin(a), 1});
            // The rim of each facet toward the light catches it.
            const CellSample up = cellAt(x - 0.5, y - 0.5, 6, kSeed);
            const bool rim = up.d1 / (up.d1 + up.d2) > 0.45;
            f.set(x, y, rim ? kCrystal.light : shadeOf(kCrystal, level * 0.9, x, y, false));
        }
    f.set(4, 3, kCrystal.glint);
    f.set(11, 10, kCrystal.glint);
}

}  // namespace

void drawVrilloxRow(Image& sheet) {
    for (int stage = 0; stage < 4; ++stage) drawGrowth(frame(sheet, 1, stage), stage);
    for (int phase = 0; phase < 8; ++phase) drawVrillox(frame(sheet, 1, 4 + phase), phase);
    drawBlock(frame(sheet, 1, 13));
}

}  // namespace art
