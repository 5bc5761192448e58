// The indexed canvas of the sprite sheet and the small drawing kit every
// picture is made with: frames, shaded shapes, outlines, dithering.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace art {

constexpr int kSheetWidth = 320;
constexpr int kSheetHeight = 200;

// Palette: 6x6x6 cube at 0..215, twenty greys at 216..235.
constexpr uint8_t cube(int r, int g, int b) { return uint8_t(36 * r + 6 * g + b); }
constexpr uint8_t grey(int k) { return uint8_t(216 + k); }
// Index 0 is the transparent key, so black inside a sprite is grey 0.
constexpr uint8_t kBlack = grey(0);

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    Image(int w, int h) : width(w), height(h), pixels(std::size_t(w) * h, 0) {}
    uint8_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
    void set(int x, int y, uint8_t c) { pixels[std::size_t(y) * width + x] = c; }
};

// A clipped window of the sheet in local coordinates: drawing never spills
// into a neighbouring frame.
struct Frame {
    Image* image;
    int left, top, width, height;
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    uint8_t get(int x, int y) const { return inside(x, y) ? image->at(left + x, top + y) : 0; }
    void set(int x, int y, uint8_t c) const {
        if (inside(x, y)) image->set(left + x, top + y, c);
    }
};

// Frame `index` of sheet row `row` (rows 0..7 of 16 pixels, row 8 of 32).
Frame frame(Image& sheet, int row, int index);
// `count` neighbouring frames of a row as one picture.
Frame span(Image& sheet, int row, int first, int count);

// Shades of one material, darkest first; the outline is where it meets space.
struct Ramp {
    uint8_t outline, dark, mid, light, glint;
};

// Ordered-dither threshold in [0, 1) for a pixel.
double bayer(int x, int y);
// A shade of the ramp for light level 0..1, dithered between neighbours
// (or cut into hard bands).
uint8_t shadeOf(const Ramp& ramp, double level, int x, int y, bool dither = true);
// Smooth noise in 0..1 that repeats every `period` pixels on both axes, so
// textures made from it tile seamlessly.
double tileNoise(double x, double y, int period, int cells, int seed);

// Cellular texture on a 16-pixel torus: the nearest and second-nearest of a
// few seed points, for tissue and crystal that tile with themselves.
struct CellSample {
    int nearest;
    double d1, d2;
};
CellSample cellAt(double x, double y, int seeds, int seed);

struct Vec3 {
    double x, y, z;
};

// A picture before colouring: which pixels it covers and their surface normals.
struct Shape {
    int width, height;
    std::vector<uint8_t> cover;
    std::vector<Vec3> normal;
    Shape(int w, int h) : width(w), height(h), cover(std::size_t(w) * h, 0), normal(std::size_t(w) * h, Vec3{0, 0, 1}) {}
    bool in(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && cover[std::size_t(y) * width + x]; }
    void put(int x, int y, Vec3 n);
    void clear(int x, int y) {
        if (x >= 0 && y >= 0 && x < width && y < height) cover[std::size_t(y) * width + x] = 0;
    }
};

struct Point {
    double x, y;
};

// Bulges: normals of an ellipsoid over the ellipse (pixel centres inside it).
void addEllipsoid(Shape& s, double cx, double cy, double rx, double ry);
// Flat plates; `bevel` later rounds their edges.
void addPolygon(Shape& s, std::initializer_list<Point> points);
void addPolygon(Shape& s, const std::vector<Point>& points);
void cutPolygon(Shape& s, std::initializer_list<Point> points);
void addDisc(Shape& s, double cx, double cy, double r);
void addThickLine(Shape& s, Point a, Point b, double width);
void cutDisc(Shape& s, double cx, double cy, double r);
// Tilts the normals within `width` pixels of the edge outward, so flat
// plates catch the light on their upper-left rims.
void bevel(Shape& s, double width, double steepness = 1.5);

// Light from the upper left; returns 0..1.
double lightAt(Vec3 n);
// Colours the shape into the frame at (ox, oy) with the ramp; `gain` brightens
// or darkens the whole shape, and a specular glint marks the brightest spot.
void paint(const Frame& f, const Shape& s, int ox, int oy, const Ramp& ramp, double gain = 1.0, bool glint = true,
           bool dither = true);
// Bevelled plate with its outline: the look of every flat sprite.
void emboss(const Frame& f, Shape s, int ox, int oy, const Ramp& ramp, double width = 1.0);

// A ring of `colour` on every empty pixel that touches a filled one
// (4-neighbourhood): the dark edge against space.
void outline(const Frame& f, uint8_t colour);
void fillRect(const Frame& f, int x, int y, int w, int h, uint8_t colour);
void line(const Frame& f, int x0, int y0, int x1, int y1, uint8_t colour);

}  // namespace art
