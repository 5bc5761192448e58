// Page text on the headless backend: drawn by the shared renderer, and the
// lines of the last pass kept for tests.
#include <cstring>

#include "platform/common/ttf_text.h"
#include "platform/headless.h"

namespace plat {

namespace {

struct TextPass {
    std::vector<headless::TextLine> lines;
    int cellHeight = 0;
    int cellWidth = 0;
    uint8_t red = 0, green = 0, blue = 0;
};
TextPass pass;

}  // namespace

void beginText(Surface* target, int cellHeight, int cellWidth) {
    pass = TextPass{};
    pass.cellHeight = cellHeight;
    pass.cellWidth = cellWidth;
    ttfBeginText(target, cellHeight, cellWidth);
}

void setTextColour(uint8_t red, uint8_t green, uint8_t blue) {
    pass.red = red;
    pass.green = green;
    pass.blue = blue;
    ttfSetTextColour(red, green, blue);
}

void textOut(int x, int y, const char* text, int count) {
    // As drawn: no more than count characters, and none after a NUL.
    const size_t length = text && count > 0 ? strnlen(text, size_t(count)) : 0;
    if (length > 0)
        pass.lines.push_back({x, y, std::string(text, length), pass.red, pass.green, pass.blue, pass.cellHeight,
                              pass.cellWidth});
    ttfTextOut(x, y, text, count);
}

void endText() { ttfEndText(); }

namespace headless {

const std::vector<TextLine>& lastTextPass() { return pass.lines; }

}  // namespace headless

}  // namespace plat
