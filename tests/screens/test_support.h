// A page test's world: the display with its sheet, a starless backdrop, no
// enemies in sight, and a scratch working directory for the hiscore file.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "actors/enemy_table.h"
#include "display/display.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "shell/reset.h"
#include "frames/window_proc.h"
#include "view/starfield.h"

namespace vx::testing {

// A fresh directory that becomes the working directory for one test.
class ScratchDirectory {
public:
    ScratchDirectory() {
        char pattern[] = "/tmp/vrillox-test-XXXXXX";
        path_ = mkdtemp(pattern);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~ScratchDirectory() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

inline uint8_t pagePixel(int32_t x, int32_t y) {
    uint8_t* pixels = nullptr;
    int32_t pitch = 0;
    if (plat::lock(GetDrawTarget(), &pixels, &pitch) != plat::Result::Ok) return 0;
    const uint8_t v = pixels[y * pitch + x];
    plat::unlock(GetDrawTarget());
    return v;
}

// Pixels in [x0, x1) x [y0, y1) that are not background, or that are exactly
// the given palette index.
inline int32_t inkIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int32_t n = 0;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) n += pagePixel(x, y) != 0;
    return n;
}
inline int32_t colourIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t index) {
    int32_t n = 0;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) n += pagePixel(x, y) == index;
    return n;
}

// The palette entry nearest to a colour, as the text pass maps it.
inline uint8_t nearestIndex(uint8_t r, uint8_t g, uint8_t b) {
    plat::PaletteEntry palette[256];
    plat::getPalette(palette);
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i < 256; ++i) {
        const int dr = r - palette[i].red, dg = g - palette[i].green, db = b - palette[i].blue;
        if (dr * dr + dg * dg + db * db < bestDistance) {
            bestDistance = dr * dr + dg * dg + db * db;
            best = i;
        }
    }
    return uint8_t(best);
}

inline uint8_t white() { return nearestIndex(255, 255, 255); }

// One line of page text: where it starts, its characters and its colour.
struct PageLine {
    int x, y;
    std::string text;
    int red = 220, green = 190, blue = 140;  // the ordinary page text colour

    auto key() const { return std::tie(y, x, text, red, green, blue); }
    bool operator==(const PageLine& o) const { return key() == o.key(); }
    bool operator<(const PageLine& o) const { return key() < o.key(); }
};
inline std::ostream& operator<<(std::ostream& out, const PageLine& l) {
    return out << "(" << l.x << ", " << l.y << ") \"" << l.text << "\" rgb " << l.red << "," << l.green << ","
               << l.blue;
}
inline PageLine whiteLine(int x, int y, std::string text) { return {x, y, std::move(text), 255, 255, 255}; }

// The last text pass, line for line, against the expected lines in any order;
// every line in the given font cell.
inline void expectTextPass(std::vector<PageLine> expected, int cellHeight = 16, int cellWidth = 12) {
    std::vector<PageLine> drawn;
    for (const plat::headless::TextLine& l : plat::headless::lastTextPass()) {
        drawn.push_back({l.x, l.y, l.text, l.red, l.green, l.blue});
        EXPECT_EQ(l.cellHeight, cellHeight) << l.text;
        EXPECT_EQ(l.cellWidth, cellWidth) << l.text;
    }
    std::sort(drawn.begin(), drawn.end());
    std::sort(expected.begin(), expected.end());
    std::vector<PageLine> missing, unexpected;
    std::set_difference(expected.begin(), expected.end(), drawn.begin(), drawn.end(), std::back_inserter(missing));
    std::set_difference(drawn.begin(), drawn.end(), expected.begin(), expected.end(), std::back_inserter(unexpected));
    EXPECT_TRUE(missing.empty() && unexpected.empty())
        << "missing: " << ::testing::PrintToString(missing) << "\nunexpected: " << ::testing::PrintToString(unexpected);
}

inline void hideStars() {
    for (auto& record : starfield)
        for (Star& star : record) star = {16000, 16000, 0};
}

inline void clearPage() {
    SelectDrawTarget(1);
    ClearDrawTarget();
}

class PageTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetAllState();
        plat::headless::reset();
        if (!SpriteSheet) {
            ASSERT_TRUE(InitDisplay(WindowProc));
        }
        clearPage();
        hideStars();
    }
    void TearDown() override { resetAllState(); }

    ScratchDirectory scratch_;
};

}  // namespace vx::testing
