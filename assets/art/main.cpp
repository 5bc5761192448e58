// vrillox-art OUTDIR: draws the sprite sheet, its preview and the icon.
#include <cstdio>
#include <string>

#include "assets/art/canvas.h"
#include "assets/art/output.h"
#include "assets/art/sheet.h"

// Exits with 2 for wrong arguments and 1 when a file can't be written.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    art::Image sheet(art::kSheetWidth, art::kSheetHeight);
    // The row functions share this one sheet, and all of them must run before the writers read it.
    art::drawHudRow(sheet);
    art::drawVrilloxRow(sheet);
    art::drawEnemyRow(sheet);
    art::drawTileRow(sheet);
    art::drawShipRow(sheet);
    art::drawCaptions(sheet);
    art::drawLogo(sheet);
    // The first failure skips the remaining writers, while files already finished stay in the
    // directory.
    if (!art::writeSheetBitmap(dir + "/sprites.bmp", sheet) || !art::writePreview(dir + "/sprites-preview.png", sheet, 4) ||
        !art::writeIcon(dir + "/icon.png", sheet)) {
        std::fprintf(stderr, "vrillox-art: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
