// What the platform shows over the game's picture: the caption of a
// screenshot, the link's lines of online play and the message box. They are drawn into the converted 32-bit
// picture on its way to the screen, never into the game's surfaces, so the
// game's frames, their hashes and its replays stay as they are.
#include <algorithm>
#include <vector>

#include "platform/common/ttf_text.h"
#include "platform/common/overlay.h"

namespace plat {

namespace {

constexpr int kCellHeight = 16;
constexpr int kCellWidth = 7;
constexpr int kLineHeight = 18;
// Both caption times are in milliseconds; showCaption picks one and drawOverlay compares it with
// the time passed.
constexpr uint32_t kCaptionMs = 1500;
constexpr uint32_t kFailedCaptionMs = 4000;

// These colours are 0xRRGGBB with an empty top byte, which fillRect and overlayText fill with 0xFF
// as they write.
constexpr uint32_t kCaptionPanel = 0x16'1A'28;
constexpr uint32_t kCaptionEdge = 0x5A'66'8C;
constexpr uint32_t kCaptionText = 0xF0'F0'F0;
constexpr uint32_t kFailedText = 0xFF'8A'6A;
constexpr uint32_t kBoxEdge = 0xC8'CC'D8;
constexpr uint32_t kBoxBody = 0x1A'1C'24;
constexpr uint32_t kBoxTitle = 0x2C'3E'70;
constexpr uint32_t kBoxText = 0xE8'E8'E8;
constexpr uint32_t kButton = 0x3E'44'5A;
constexpr uint32_t kWhite = 0xFF'FF'FF;

struct Overlay {
    std::string caption;
    uint32_t captionColour = 0;
    uint32_t captionShown = 0;
    uint32_t captionMs = 0;
    std::vector<std::string> linkLines;
    bool linkShown = false;
    bool boxOpen = false;
    std::string boxCaption;
    std::vector<std::string> boxLines;
    OverlayRect button{};
};
// The only copy of the overlay's state: the setters below change it, and drawOverlay reads it on
// each call.
Overlay overlay;

struct Canvas {
    void* pixels;
    int32_t pitch;
    int width;
    int height;
    int factor;
};

// Clips in picture pixels first, then scales by the factor, so the rectangle may hang over any
// edge. With factor 2, x 8 and w 10 fill 20 screen pixels from the 16th on. The pitch counts
// bytes, hence the byte pointer for the row step.
void fillRect(const Canvas& c, OverlayRect r, uint32_t rgb) {
    const int left = std::max(r.x, 0), top = std::max(r.y, 0);
    const int right = std::min(r.x + r.w, c.width), bottom = std::min(r.y + r.h, c.height);
    for (int y = top * c.factor; y < bottom * c.factor; ++y)
        std::fill_n(reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(c.pixels) + ptrdiff_t(y) * c.pitch) +
                        left * c.factor,
                    std::max(right - left, 0) * c.factor, 0xFF000000u | rgb);
}

// A panel with a one-pixel edge.
void panel(const Canvas& c, OverlayRect r, uint32_t edge, uint32_t inside) {
    fillRect(c, r, edge);
    fillRect(c, {r.x + 1, r.y + 1, r.w - 2, r.h - 2}, inside);
}

// Null pixels make overlayText measure only. The line's mask is cached on the way, so drawing it
// afterwards need not render it again.
int textWidth(const std::string& s) {
    return overlayText(nullptr, 0, 0, 0, 1, 0, 0, kCellHeight, kCellWidth, 0, s.c_str());
}

void text(const Canvas& c, int x, int y, uint32_t rgb, const std::string& s) {
    overlayText(c.pixels, c.pitch, c.width, c.height, c.factor, x, y, kCellHeight, kCellWidth, rgb, s.c_str());
}

// Bottom left, out of the way of the page titles.
void drawCaption(const Canvas& c) {
    // The 16 is 8 pixels of margin on either side. The height of 24 holds the 16-pixel cell with 4
    // above and below.
    const int w = textWidth(overlay.caption) + 16;
    const OverlayRect r{8, c.height - 8 - 24, w, 24};
    panel(c, r, kCaptionEdge, kCaptionPanel);
    text(c, r.x + 8, r.y + 4, overlay.captionColour, overlay.caption);
}

// Bottom right, clear of the status bars and of the screenshot's caption:
// one line a figure.
void drawLinkLines(const Canvas& c) {
    int w = 0;
    for (const std::string& line : overlay.linkLines) w = std::max(w, textWidth(line));
    // Two lines give 2 * 18 + 8 = 44 pixels; the 8 is 4 above and 4 below.
    const int h = int(overlay.linkLines.size()) * kLineHeight + 8;
    const OverlayRect r{c.width - 8 - (w + 16), c.height - 8 - h, w + 16, h};
    panel(c, r, kCaptionEdge, kCaptionPanel);
    for (size_t i = 0; i < overlay.linkLines.size(); ++i)
        text(c, r.x + 8, r.y + 4 + int(i) * kLineHeight, kCaptionText, overlay.linkLines[i]);
}

// Splits at each newline and keeps empty lines: "a\n\nb" gives "a", "" and "b", and an empty
// string gives one empty line.
std::vector<std::string> linesOf(const std::string& all) {
    std::vector<std::string> lines;
    for (size_t from = 0;;) {
        const size_t end = all.find('\n', from);
        // Without a further newline end is npos, and the huge count that leaves is cut by substr
        // to the rest of the text.
        lines.push_back(all.substr(from, end - from));
        if (end == std::string::npos) break;
        from = end + 1;
    }
    return lines;
}

// Centred: a title bar with the caption, the text's lines centred, an OK button.
void drawBox(const Canvas& c) {
    // At least 160, so that the 72-pixel button fits under a short text.
    int content = std::max(textWidth(overlay.boxCaption), 160);
    for (const std::string& line : overlay.boxLines) content = std::max(content, textWidth(line));
    const int lines = int(overlay.boxLines.size());
    const int w = std::min(content + 40, c.width - 16);
    // From the top: title bar, gap, lines, gap, button, gap. Two lines make 24 + 14 + 36 + 14 + 24
    // + 14 = 126.
    const int h = 24 + 14 + lines * kLineHeight + 14 + 24 + 14;
    const OverlayRect box{(c.width - w) / 2, (c.height - h) / 2, w, h};
    panel(c, box, kBoxEdge, kBoxBody);
    fillRect(c, {box.x + 1, box.y + 1, box.w - 2, 24}, kBoxTitle);
    text(c, box.x + 10, box.y + 5, kWhite, overlay.boxCaption);
    for (int i = 0; i < lines; ++i) {
        const std::string& line = overlay.boxLines[size_t(i)];
        text(c, box.x + (box.w - textWidth(line)) / 2, box.y + 24 + 14 + i * kLineHeight, kBoxText, line);
    }
    // Kept for boxButton, so the button's place is known only once the box has been drawn. It is
    // worked out anew at each draw and follows a change of picture size.
    overlay.button = {box.x + (box.w - 72) / 2, box.y + box.h - 14 - 24, 72, 24};
    panel(c, overlay.button, kBoxEdge, kButton);
    text(c, overlay.button.x + (72 - textWidth("OK")) / 2, overlay.button.y + 4, kWhite, "OK");
}

}  // namespace

// Replaces a caption still on show and starts its time again.
void showCaption(const std::string& caption, bool failed, uint32_t nowMs) {
    overlay.caption = caption;
    overlay.captionColour = failed ? kFailedText : kCaptionText;
    overlay.captionShown = nowMs;
    overlay.captionMs = failed ? kFailedCaptionMs : kCaptionMs;
}

void openBox(const char* caption, const char* boxText) {
    overlay.boxOpen = true;
    overlay.boxCaption = caption ? caption : "";
    overlay.boxLines = linesOf(boxText ? boxText : "");
}

bool hasLinkLines() { return !overlay.linkLines.empty(); }
void toggleLinkLines() { overlay.linkShown = !overlay.linkShown; }

// The button must be emptied too, or boxButton would go on giving the place of a box that is gone.
// The texts may stay, since openBox replaces them.
void closeBox() {
    overlay.boxOpen = false;
    overlay.button = {};
}

OverlayRect boxButton() { return overlay.button; }

void drawOverlay(void* pixels, int32_t pitch, int width, int height, int factor, uint32_t nowMs) {
    const Canvas canvas{pixels, pitch, width, height, factor};
    if (!overlay.caption.empty()) {
        // The unsigned difference stays right when the clock wraps: shown at 0xFFFFFF00 and now
        // 0x100 gives 512 ms. Clearing an expired caption keeps it from coming back after a later
        // wrap.
        if (nowMs - overlay.captionShown < overlay.captionMs) drawCaption(canvas);
        else overlay.caption.clear();
    }
    if (overlay.linkShown && !overlay.linkLines.empty()) drawLinkLines(canvas);
    // Drawn last, so the box lies over the caption and the link lines.
    if (overlay.boxOpen) drawBox(canvas);
}

void setOverlayLinkText(const char* text) {
    // Empty text is caught here because linesOf would make one empty line of it, and hasLinkLines
    // would then answer true. linkShown is left alone, so the player's choice outlasts a change of
    // text.
    overlay.linkLines = text && *text ? linesOf(text) : std::vector<std::string>{};
}

}  // namespace plat
