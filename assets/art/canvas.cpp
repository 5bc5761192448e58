/*
 * Draws sprites in palette indices. A picture starts as a Shape, which the add and cut functions
 * fill with covered pixels and surface normals; bevel may then tilt the normals at the rim, and
 * paint turns each normal into a light level and then a ramp shade inside a clipped Frame.
 * Outlining comes last because it looks for empty pixels beside filled ones in the whole frame.
 * The noise and cell functions are separate sources of repeating texture values.
 */
#include "assets/art/canvas.h"

#include <algorithm>
#include <cmath>

namespace art {

Frame frame(Image& sheet, int row, int index) { return span(sheet, row, index, 1); }

// Rows 0 to 7 fill the top 128 pixels, so row 8 starts there with 32-pixel frames: row 8, first 0,
// count 4 gives a 128 x 32 window at (0, 128). The Frame only points at the sheet, which must
// outlive it.
Frame span(Image& sheet, int row, int first, int count) {
    const int size = row == 8 ? 32 : 16;
    const int top = row == 8 ? 128 : 16 * row;
    return Frame{&sheet, first * size, top, count * size, size};
}

double bayer(int x, int y) {
    static constexpr int kMatrix[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // The half step keeps thresholds between 1/32 and 31/32, so a fraction of exactly 0 is never
    // raised to the next shade.
    return (kMatrix[y & 3][x & 3] + 0.5) / 16.0;
}

uint8_t shadeOf(const Ramp& ramp, double level, int x, int y, bool dither) {
    const uint8_t shades[3] = {ramp.dark, ramp.mid, ramp.light};
    const double scaled = std::clamp(level, 0.0, 1.0) * 2.0;
    int base = int(scaled);
    if (base >= 2) return shades[2];
    // Level 0.7 scales to 1.4, so the base is mid and the fraction 0.4 beats six of the sixteen
    // thresholds: six pixels in sixteen turn light. Without dithering the bands change just above
    // 0.25 and 0.75.
    if (scaled - base > (dither ? bayer(x, y) : 0.5)) ++base;
    return shades[base];
}

namespace {

double latticeValue(int x, int y, int seed) {
    // Unsigned arithmetic wraps by definition, so the same point and seed give the same value on
    // every run.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

}  // namespace

double tileNoise(double x, double y, int period, int cells, int seed) {
    const double u = x * cells / period, v = y * cells / period;
    const int x0 = int(std::floor(u)), y0 = int(std::floor(v));
    const double fx = u - x0, fy = v - y0;
    // Wrapping the lattice makes the edges meet: with period 16 and 4 cells, x = 15 lies between
    // points 3 and 4, and 4 wraps to 0. The second modulo brings negative indices into range.
    const auto wrap = [cells](int i) { return ((i % cells) + cells) % cells; };
    const auto smooth = [](double t) { return t * t * (3 - 2 * t); };
    const double a = latticeValue(wrap(x0), wrap(y0), seed), b = latticeValue(wrap(x0 + 1), wrap(y0), seed);
    const double c = latticeValue(wrap(x0), wrap(y0 + 1), seed), d = latticeValue(wrap(x0 + 1), wrap(y0 + 1), seed);
    const double sx = smooth(fx), sy = smooth(fy);
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

CellSample cellAt(double x, double y, int seeds, int seed) {
    CellSample out{0, 1e9, 1e9};
    for (int i = 0; i < seeds; ++i) {
        const double sx = 16 * latticeValue(i, 1, seed), sy = 16 * latticeValue(i, 2, seed);
        // Nine shifted copies of each seed let distances cross the tile border. One tile of shift
        // is enough only for coordinates within 0..16.
        for (int oy = -16; oy <= 16; oy += 16)
            for (int ox = -16; ox <= 16; ox += 16) {
                const double d = std::hypot(x - sx - ox, y - sy - oy);
                // The old nearest distance moves to d2 before d1 is replaced. Both may come from
                // copies of the same seed.
                if (d < out.d1) out.d2 = out.d1, out.d1 = d, out.nearest = i;
                else if (d < out.d2) out.d2 = d;
            }
    }
    return out;
}

void Shape::put(int x, int y, Vec3 n) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    cover[size_t(y) * width + x] = 1;
    normal[size_t(y) * width + x] = n;
}

void addEllipsoid(Shape& s, double cx, double cy, double rx, double ry) {
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
            const double d = u * u + v * v;
            if (d > 1.0) continue;
            // z completes u and v to a unit vector, so the normal faces the viewer at the centre
            // and sideways at the rim.
            s.put(x, y, Vec3{u, v, std::sqrt(1.0 - d)});
        }
}

void addPolygon(Shape& s, std::initializer_list<Point> points) { addPolygon(s, std::vector<Point>(points)); }

void addPolygon(Shape& s, const std::vector<Point>& pts) {
    const size_t n = pts.size();
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            bool inside = false;
            for (size_t i = 0, j = n - 1; i < n; j = i++) {
                const Point a = pts[i], b = pts[j];
                // Even-odd test: each edge crossed to the right of the pixel centre flips the
                // state. Horizontal edges fail the first comparison, so the division never sees a
                // zero height.
                if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x) inside = !inside;
            }
            if (inside) s.put(x, y, Vec3{0, 0, 1});
        }
}

void cutPolygon(Shape& s, std::initializer_list<Point> points) {
    Shape hole(s.width, s.height);
    addPolygon(hole, points);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (hole.in(x, y)) s.clear(x, y);
}

void addDisc(Shape& s, double cx, double cy, double r) {
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) s.put(x, y, Vec3{0, 0, 1});
}

void addThickLine(Shape& s, Point a, Point b, double width) {
    // The floor on the squared length avoids dividing by zero when both ends coincide; the line
    // then becomes a disc.
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = std::max(dx * dx + dy * dy, 1e-9);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const double px = x + 0.5 - a.x, py = y + 0.5 - a.y;
            const double t = std::clamp((px * dx + py * dy) / len2, 0.0, 1.0);
            if (std::hypot(px - t * dx, py - t * dy) <= width / 2) s.put(x, y, Vec3{0, 0, 1});
        }
}

void cutDisc(Shape& s, double cx, double cy, double r) {
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) s.clear(x, y);
}

void bevel(Shape& s, double width, double steepness) {
    const int reach = int(std::ceil(width)) + 1;
    std::vector<Vec3> out = s.normal;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            if (!s.in(x, y)) continue;
            // Nearest uncovered pixel, and the way to it.
            double best = 1e9, bx = 0, by = 0;
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx) {
                    if (s.in(x + dx, y + dy)) continue;
                    const double d = std::hypot(dx, dy);
                    // The strict comparison keeps the first of equally near gaps, so a pixel open
                    // both above and below tilts upward. Pixels beyond the canvas count as gaps
                    // too.
                    if (d < best) best = d, bx = dx, by = dy;
                }
            if (best > width) continue;
            // The tilt is strongest beside the gap: with width 2 and steepness 1.5 it is 1.5 at
            // distance 1 and 0.75 at distance 2.
            const double tilt = steepness * (1.0 - (best - 1.0) / width);
            const Vec3 n = s.normal[size_t(y) * s.width + x];
            Vec3 t{n.x + tilt * bx / best, n.y + tilt * by / best, n.z};
            const double l = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
            out[size_t(y) * s.width + x] = Vec3{t.x / l, t.y / l, t.z / l};
        }
    s.normal = out;
}

double lightAt(Vec3 n) {
    static const Vec3 kLight = [] {
        const double l = std::sqrt(1.0 + 1.0 + 1.44);
        return Vec3{-1.0 / l, -1.0 / l, 1.2 / l};
    }();
    const double l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // A flat normal gives d of about 0.65 and a level of about 0.70, which paint dithers between
    // mid and light.
    const double d = (n.x * kLight.x + n.y * kLight.y + n.z * kLight.z) / l;
    return std::clamp(0.15 + 0.85 * d, 0.0, 1.0);
}

void paint(const Frame& f, const Shape& s, int ox, int oy, const Ramp& ramp, double gain, bool glint, bool dither) {
    double brightest = -1;
    int gx = -1, gy = -1;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            if (!s.in(x, y)) continue;
            const double level = lightAt(s.normal[size_t(y) * s.width + x]) * gain;
            f.set(ox + x, oy + y, shadeOf(ramp, level, ox + x, oy + y, dither));
            // The small margin leaves the glint on the first of equally bright pixels in scan
            // order.
            if (level > brightest + 1e-9) brightest = level, gx = x, gy = y;
        }
    if (glint && gx >= 0 && brightest > 0.8) f.set(ox + gx, oy + gy, ramp.glint);
}

// The shape is taken by value, so bevelling leaves the caller's copy unchanged.
void emboss(const Frame& f, Shape s, int ox, int oy, const Ramp& ramp, double width) {
    bevel(s, width);
    paint(f, s, ox, oy, ramp, 1.0, false);
    outline(f, ramp.outline);
}

void outline(const Frame& f, uint8_t colour) {
    // The ring is collected before anything is drawn; otherwise fresh outline pixels would count
    // as filled and the edge would spread.
    std::vector<uint8_t> ring(size_t(f.width) * f.height, 0);
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            if (f.get(x, y) == 0 && (f.get(x - 1, y) || f.get(x + 1, y) || f.get(x, y - 1) || f.get(x, y + 1)))
                ring[size_t(y) * f.width + x] = 1;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            if (ring[size_t(y) * f.width + x]) f.set(x, y, colour);
}

void fillRect(const Frame& f, int x, int y, int w, int h, uint8_t colour) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) f.set(i, j, colour);
}

void line(const Frame& f, int x0, int y0, int x1, int y1, uint8_t colour) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        f.set(x0, y0, colour);
        if (x0 == x1 && y0 == y1) return;
        // Both tests use the error from before this step, so x and y can advance together. From
        // (0,0) to (3,1) the pixels are (0,0), (1,0), (2,1), (3,1).
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
}

}  // namespace art
