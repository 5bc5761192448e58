// vrillox-art OUTDIR: draws the sprite sheet, its preview and the icon.
#include <cstdio>
#include <string>

#include "assets/art/canvas.h"
#include "assets/art/output.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    art::Image sheet(art::kSheetWidth, art::kSheetHeight);
    // Interim: a shaded disc in every frame the layout lists.
    struct Run { int row, first, last; };
    const Run runs[] = {{0, 0, 18}, {1, 0, 11}, {1, 13, 13}, {2, 1, 18}, {3, 0, 2}, {3, 4, 19}, {4, 0, 19},
                        {5, 0, 13}, {5, 17, 19}, {6, 0, 7}, {7, 0, 14}, {8, 0, 3}};
    const art::Ramp ramp{art::cube(0, 0, 1), art::cube(0, 1, 3), art::cube(1, 2, 5), art::cube(2, 4, 5), 215};
    for (const Run& r : runs)
        for (int f = r.first; f <= r.last; ++f) {
            const art::Frame fr = art::frame(sheet, r.row, f);
            art::Shape s(fr.width, fr.height);
            art::addEllipsoid(s, fr.width / 2.0, fr.height / 2.0, fr.width / 2.0 - 1.5, fr.height / 2.0 - 1.5);
            art::paint(fr, s, 0, 0, ramp);
            art::outline(fr, ramp.outline);
        }
    if (!art::writeSheetBitmap(dir + "/sprites.bmp", sheet) || !art::writePreview(dir + "/sprites-preview.png", sheet, 4) ||
        !art::writeIcon(dir + "/icon.png", sheet)) {
        std::fprintf(stderr, "vrillox-art: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
