// Page text: TrueType lines rasterized once into coverage masks, then blended
// into the 8-bit target through per-colour palette lookups.
#include <SDL_ttf.h>
#ifndef VRILLOX_PACKED_FACES
#include <fontconfig/fontconfig.h>
#endif

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/common/surface.h"
#include "platform/common/ttf_text.h"
#include "platform/platform.h"

namespace plat {

namespace {

// Coverage is kept in 17 steps: 0 leaves the target alone, 16 is solid colour.
constexpr int kLevels = 16;
// At either limit the whole cache is emptied rather than its oldest entry dropped; what is still
// needed is built again on demand.
constexpr size_t kMaxCachedLines = 512;
constexpr size_t kMaxBlendTables = 8;

// One opened font for each cell size asked for. text.fonts owns the handles, and closeFonts gives
// them back.
struct Font {
    int cellHeight;
    int cellWidth;
    TTF_Font* font;
};

// The mask holds coverage from 0 to kLevels and no colour, so one mask serves every text colour,
// on the 8-bit pages and the 32-bit overlay alike.
struct Line {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> level;  // row by row
};

// Holds only for the palette it was computed from. Its rows end at coverage 15, because full
// coverage writes the colour itself.
struct BlendTable {
    uint8_t colour;               // palette index of the text colour
    uint8_t mix[kLevels][256];    // [coverage][target index] -> index
};

// Fonts and lines are shared by the page text and overlayText. The palette, the blends and the
// fields of the current pass belong to the page text alone.
struct TextState {
    bool ttfReady = false;
    bool faceChosen = false;
    std::string faceFile;
    std::vector<Font> fonts;
    std::unordered_map<std::string, Line> lines;
    uint64_t rasterCount = 0;

    // The palette the blend tables were built from; ttfBeginText compares it with the current one.
    PaletteEntry palette[256] = {};
    std::vector<BlendTable> blends;

    // The current pass.
    Surface* target = nullptr;
    uint8_t* pixels = nullptr;
    int32_t pitch = 0;
    int width = 0;
    int height = 0;
    TTF_Font* font = nullptr;
    int cellHeight = 0;
    int cellWidth = 0;
    // Points into blends, so it goes stale when that vector is cleared or grows. colourDirty makes
    // ttfTextOut look it up again before use.
    const BlendTable* blend = nullptr;
    uint8_t red = 0, green = 0, blue = 0;
    bool colourDirty = true;
};
TextState text;

void closeFonts();

// The fonts and the library live for the whole run and go at its end.
void shutDownText() {
    // Fonts must be closed while the library is still up, so this comes before TTF_Quit.
    closeFonts();
    if (text.ttfReady) TTF_Quit();
    text.ttfReady = false;
#ifndef VRILLOX_PACKED_FACES
    FcFini();
#endif
}

bool ensureTtf() {
    if (!text.ttfReady) {
        text.ttfReady = TTF_WasInit() > 0 || TTF_Init() == 0;
        // The static makes the registration happen once, however often this is called. A failed
        // start is tried again at the next call, since ttfReady stays false.
        static const bool registered = std::atexit(shutDownText) == 0;
        (void)registered;
    }
    return text.ttfReady;
}

#ifndef VRILLOX_PACKED_FACES
// The file fontconfig gives for a pattern; with wantFamily, only when the match
// really is that family rather than its substitute.
std::string matchFace(const char* pattern, const char* wantFamily) {
    std::string file;
    FcPattern* query = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!query) return file;
    // FcFontMatch expects both substitutions to have been made on the query: first the user's
    // configuration, then the defaults.
    FcConfigSubstitute(nullptr, query, FcMatchPattern);
    FcDefaultSubstitute(query);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, query, &result);
    if (match) {
        FcChar8* family = nullptr;
        FcChar8* path = nullptr;
        // FcFontMatch answers with the nearest font it has even when the family is not installed,
        // so the name has to be compared.
        const bool familyOk =
            !wantFamily || (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
                            FcStrCmpIgnoreCase(family, reinterpret_cast<const FcChar8*>(wantFamily)) == 0);
        // The path belongs to match, so it is copied into file before the pattern is destroyed.
        if (familyOk && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
            file = reinterpret_cast<const char*>(path);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(query);
    return file;
}
#endif

// The lines must go with the fonts: their keys name the text and the cell but not the face, so old
// masks would show up under a new face. Call it only between passes, since text.font is not reset
// here.
void closeFonts() {
    for (Font& f : text.fonts) TTF_CloseFont(f.font);
    text.fonts.clear();
    text.lines.clear();
}

// A face is usable when it opens and has the glyphs the pages write.
// A damaged file can map every character and still hold no outlines: the face
// must draw some ink.
bool drawsInk(TTF_Font* font, const char* sample) {
    // A blended render is a 32-bit surface with the coverage in its alpha, so one pixel with any
    // alpha proves that the face has an outline. The loops stop at the first one found.
    SDL_Surface* probe = TTF_RenderText_Blended(font, sample, SDL_Color{255, 255, 255, 255});
    if (!probe) return false;
    bool inked = false;
    if (SDL_LockSurface(probe) == 0) {
        for (int y = 0; y < probe->h && !inked; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(probe->pixels) +
                                                                 size_t(y) * size_t(probe->pitch));
            for (int x = 0; x < probe->w && !inked; ++x) inked = (row[x] & probe->format->Amask) != 0;
        }
        SDL_UnlockSurface(probe);
    }
    SDL_FreeSurface(probe);
    return inked;
}

// Goes from the cheap tests to the dear one: the file opens, has a height, maps each sample
// character, and draws. The font opened here is only a probe; fontFor opens the file again at the
// size it needs.
bool usableFace(const std::string& file) {
    if (file.empty()) return false;
    TTF_Font* font = TTF_OpenFont(file.c_str(), 16);
    if (!font) return false;
    static const char kSample[] = "0O1I:_%!";
    bool ok = TTF_FontHeight(font) > 0;
    for (const char* c = kSample; ok && *c; ++c) ok = TTF_GlyphIsProvided(font, Uint16(*c)) != 0;
    ok = ok && drawsInk(font, kSample);
    TTF_CloseFont(font);
    return ok;
}

// Sizes the font so that its cell is cellHeight high and its letters average
// cellWidth wide: the point size sets the height, the horizontal resolution
// stretches the glyphs to the width.
bool fitCell(TTF_Font* font, int cellHeight, int cellWidth) {
    int points = cellHeight;
    // At 72 dpi a point is one pixel, but a face's line height is often more than its point size,
    // so the size steps down until the line fits or 1 is reached.
    for (;;) {
        if (TTF_SetFontSizeDPI(font, points, 72, 72) != 0) return false;
        if (TTF_FontHeight(font) <= cellHeight || points == 1) break;
        --points;
    }
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    int w = 0, h = 0;
    if (TTF_SizeText(font, kLetters, &w, &h) != 0 || w <= 0) return false;
    // Scales the 72 dpi by wanted width over measured width. For a cell width of 7 the 52 letters
    // should take 364 pixels; if they measure 416, the result is 72 * 364 / 416 = 63. The vertical
    // resolution stays at 72, so the height found above holds.
    const unsigned hdpi = unsigned((72.0 * cellWidth * (sizeof kLetters - 1)) / w + 0.5);
    return TTF_SetFontSizeDPI(font, points, hdpi ? hdpi : 1, 72) == 0;
}

// Gives the cached font of this cell size or opens one, choosing the face at first use. Null means
// no usable face, or a font that could not be opened or fitted.
TTF_Font* fontFor(int cellHeight, int cellWidth) {
    for (const Font& f : text.fonts)
        if (f.cellHeight == cellHeight && f.cellWidth == cellWidth) return f.font;
    if (!text.faceChosen) {
        // With this set, a search that finds nothing is not repeated for each line of text.
        text.faceChosen = true;
        choosePageFace(pageFaceCandidates());
    }
    if (text.faceFile.empty()) return nullptr;
    TTF_Font* font = TTF_OpenFont(text.faceFile.c_str(), cellHeight);
    if (!font) return nullptr;
    if (!fitCell(font, cellHeight, cellWidth)) {
        TTF_CloseFont(font);
        return nullptr;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    text.fonts.push_back({cellHeight, cellWidth, font});
    return font;
}

// Smallest squared distance in red, green and blue; on a tie the lowest index wins. The largest
// possible distance, 3 * 255 * 255 = 195075, is below the starting value, so some entry is always
// taken.
uint8_t nearestEntry(int r, int g, int b) {
    int best = 0;
    int bestDistance = 1 << 30;
    for (int i = 0; i < 256; ++i) {
        const int dr = r - text.palette[i].red, dg = g - text.palette[i].green, db = b - text.palette[i].blue;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return uint8_t(best);
}

// A new table takes 15 * 256 palette searches, which is why tables are kept for each colour. The
// pointer holds only until the next table is added or the tables are cleared.
const BlendTable* blendFor(uint8_t colour) {
    for (const BlendTable& t : text.blends)
        if (t.colour == colour) return &t;
    if (text.blends.size() >= kMaxBlendTables) text.blends.clear();
    BlendTable& t = text.blends.emplace_back();
    t.colour = colour;
    const PaletteEntry fg = text.palette[colour];
    for (int bg = 0; bg < 256; ++bg) t.mix[0][bg] = uint8_t(bg);
    for (int l = 1; l < kLevels; ++l)
        for (int bg = 0; bg < 256; ++bg) {
            const PaletteEntry& b = text.palette[bg];
            // A weighted mean of background and text colour; half of kLevels is added to round.
            // From 0 to 255 at level 8: (0 + 2040 + 8) / 16 = 128.
            t.mix[l][bg] = nearestEntry((b.red * (kLevels - l) + fg.red * l + kLevels / 2) / kLevels,
                                        (b.green * (kLevels - l) + fg.green * l + kLevels / 2) / kLevels,
                                        (b.blue * (kLevels - l) + fg.blue * l + kLevels / 2) / kLevels);
        }
    return &t;
}

// Pointers into text.lines stay valid until the cache is cleared, which only
// happens here, before a new line is added.
const Line* lineFor(const std::string& s, TTF_Font* font, int cellHeight, int cellWidth) {
    std::string key = s;
    // The zero byte cannot occur in the text, so it parts the text from the cell size and no two
    // pairs share a key.
    key.push_back('\0');
    key += std::to_string(cellHeight) + 'x' + std::to_string(cellWidth);
    if (auto it = text.lines.find(key); it != text.lines.end()) return &it->second;

    // Rendered in white because only the alpha is used; the real colour is mixed in when the line
    // is drawn.
    SDL_Surface* rendered = TTF_RenderText_Blended(font, s.c_str(), SDL_Color{255, 255, 255, 255});
    if (!rendered) return nullptr;
    ++text.rasterCount;
    Line line;
    // Fixes the layout, so that the alpha is the top byte of each pixel whatever format the
    // library gave.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    if (!argb) return nullptr;
    line.width = argb->w;
    line.height = argb->h;
    line.level.resize(size_t(line.width) * size_t(line.height));
    SDL_LockSurface(argb);
    for (int y = 0; y < line.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        // Rounds alpha 0 to 255 onto 0 to 16: 7 gives 239 / 255 = 0, 8 gives 255 / 255 = 1, and
        // 255 gives 4207 / 255 = 16.
        for (int x = 0; x < line.width; ++x)
            line.level[size_t(y) * size_t(line.width) + size_t(x)] = uint8_t(((row[x] >> 24) * kLevels + 127) / 255);
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    // Clearing ends every mask pointer handed out before, so a caller must be done with its mask
    // before asking for another line.
    if (text.lines.size() >= kMaxCachedLines) text.lines.clear();
    return &text.lines.emplace(std::move(key), std::move(line)).first->second;
}

}  // namespace

#ifdef VRILLOX_PACKED_FACES
// No fontconfig where the game is built for the browser: the faces packed with
// it, in the desktop's order of preference.
std::vector<std::string> pageFaceCandidates() { return {VRILLOX_PACKED_FACES}; }
#else
// The order is the preference, since choosePageFace takes the first usable file. Families that are
// not installed are left out, and without fontconfig the list is empty.
std::vector<std::string> pageFaceCandidates() {
    std::vector<std::string> files;
    if (!FcInit()) return files;
    auto add = [&files](const char* pattern, const char* family) {
        std::string file = matchFace(pattern, family);
        if (!file.empty()) files.push_back(std::move(file));
    };
    add("BankGothic Md BT", "BankGothic Md BT");
    // Squared and wide like the requested face, with 0/O and 1/I that differ.
    add("Play:style=Regular", "Play");
    add("Jura:style=Medium", "Jura");
    add("Routed Gothic Wide:style=Regular", "Routed Gothic Wide");
    // No family is demanded here, so whatever fontconfig substitutes is accepted.
    add("sans-serif", nullptr);
    return files;
}
#endif

// Drops the old face before trying the new ones. After -1 no face is in use and fontFor does not
// search again until closePageText or another call here.
int choosePageFace(const std::vector<std::string>& files) {
    closeFonts();
    text.faceChosen = true;
    text.faceFile.clear();
    if (!ensureTtf()) return -1;
    for (size_t i = 0; i < files.size(); ++i)
        if (usableFace(files[i])) {
            text.faceFile = files[i];
            return int(i);
        }
    return -1;
}

const std::string& pageFaceFile() { return text.faceFile; }

uint64_t textRasterCount() { return text.rasterCount; }

void closePageText() {
    closeFonts();
    text.faceChosen = false;
    text.faceFile.clear();
    text.blends.clear();
}

// Opens a pass: finds the font, follows the palette, then locks the target. On any failure target
// stays null, which turns ttfTextOut and ttfEndText into calls that do nothing to the surface.
void ttfBeginText(Surface* target, int cellHeight, int cellWidth) {
    text.target = nullptr;
    text.pixels = nullptr;
    text.font = nullptr;
    text.colourDirty = true;
    if (!target || !ensureTtf()) return;
    text.font = fontFor(cellHeight, cellWidth);
    if (!text.font) return;
    text.cellHeight = cellHeight;
    text.cellWidth = cellWidth;

    PaletteEntry palette[256];
    getPalette(palette);
    // The blend tables hold palette indices, so any change of the palette makes them wrong.
    if (std::memcmp(palette, text.palette, sizeof palette) != 0) {
        std::memcpy(text.palette, palette, sizeof palette);
        text.blends.clear();
    }

    Result r;
    // Waits for as long as the surface is busy drawing; any other failure gives up the pass.
    while ((r = lock(target, &text.pixels, &text.pitch)) == Result::StillDrawing) {
    }
    if (r != Result::Ok) {
        text.pixels = nullptr;
        return;
    }
    // Set only once the lock is held, because ttfEndText unlocks whatever target names.
    text.target = target;
    text.width = surfaceWidth(target);
    text.height = surfaceHeight(target);
}

void ttfSetTextColour(uint8_t red, uint8_t green, uint8_t blue) {
    text.red = red;
    text.green = green;
    text.blue = blue;
    // The palette search waits for the next line drawn, so a colour that is set and replaced
    // unused costs nothing.
    text.colourDirty = true;
}

void ttfTextOut(int x, int y, const char* s, int count) {
    if (!text.target || text.target->discardDraws || !s || count <= 0) return;
    // count is an upper limit: 10 on "ABC" takes three characters, as strnlen stops at the
    // terminator.
    const std::string line(s, strnlen(s, size_t(count)));
    if (line.empty()) return;
    const Line* mask = lineFor(line, text.font, text.cellHeight, text.cellWidth);
    if (!mask) return;
    if (text.colourDirty) {
        text.blend = blendFor(nearestEntry(text.red, text.green, text.blue));
        text.colourDirty = false;
    }
    const uint8_t solid = text.blend->colour;
    for (int my = 0; my < mask->height; ++my) {
        const int ty = y + my;
        if (ty < 0 || ty >= text.height) continue;
        uint8_t* row = text.pixels + ptrdiff_t(ty) * text.pitch;
        const uint8_t* levels = mask->level.data() + size_t(my) * size_t(mask->width);
        // The columns are clipped once for the row: x = -3 starts at mask column 3, and a 20-wide
        // mask at x = 630 on a 640-wide target ends at column 10.
        const int from = x < 0 ? -x : 0;
        const int to = x + mask->width > text.width ? text.width - x : mask->width;
        for (int mx = from; mx < to; ++mx) {
            const uint8_t l = levels[mx];
            if (l == 0) continue;
            uint8_t& p = row[x + mx];
            // Full coverage has no row in mix, so it must be caught before the lookup.
            p = l >= kLevels ? solid : text.blend->mix[l][p];
        }
    }
}

// Uses the page text's fonts and masks but none of the fields of the current pass, so it needs no
// ttfBeginText.
int overlayText(void* pixels, int32_t pitch, int width, int height, int factor, int x, int y, int cellHeight,
                int cellWidth, uint32_t rgb, const char* s) {
    if (!s || !*s || !ensureTtf()) return 0;
    TTF_Font* font = fontFor(cellHeight, cellWidth);
    const Line* mask = font ? lineFor(s, font, cellHeight, cellWidth) : nullptr;
    if (!mask) return 0;
    if (!pixels) return mask->width;
    for (int my = 0; my < mask->height; ++my) {
        const int py = y + my;
        if (py < 0 || py >= height) continue;
        for (int mx = 0; mx < mask->width; ++mx) {
            const int px = x + mx;
            const int l = mask->level[size_t(my) * size_t(mask->width) + size_t(mx)];
            if (l == 0 || px < 0 || px >= width) continue;
            // One picture pixel covers a block: with factor 3, px 10 and py 5 fill columns 30 to
            // 32 of rows 15 to 17. Each screen pixel is mixed with its own background.
            for (int dy = 0; dy < factor; ++dy) {
                auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) +
                                                        ptrdiff_t(py * factor + dy) * pitch) + px * factor;
                for (int dx = 0; dx < factor; ++dx) {
                    uint32_t mixed = 0xFF000000u;
                    for (int shift = 0; shift < 24; shift += 8) {
                        const uint32_t bg = row[dx] >> shift & 0xFF, fg = rgb >> shift & 0xFF;
                        // The same rounded mix as in blendFor, one channel at a time and without a
                        // palette. At level 16 the background drops out and the text colour is
                        // written exactly.
                        mixed |= ((bg * uint32_t(kLevels - l) + fg * uint32_t(l) + kLevels / 2) / kLevels) << shift;
                    }
                    row[dx] = mixed;
                }
            }
        }
    }
    return mask->width;
}

void ttfEndText() {
    // Releases the lock taken by ttfBeginText; without an open pass there is nothing to unlock.
    if (text.target) unlock(text.target);
    text.target = nullptr;
    text.pixels = nullptr;
    text.font = nullptr;
}

}  // namespace plat
