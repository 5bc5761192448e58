// vrillox-sounds OUTDIR: writes OUTDIR/NAME.wav for every effect.
#include <cstdio>
#include <string>

#include "assets/sounds/effects.h"

// Synthesizes and writes the effects one by one in table order; the first failed write ends the
// run with status 1, leaving earlier files in place. OUTDIR must already exist.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    for (const snd::Effect& effect : snd::kEffects) {
        const std::string path = std::string(argv[1]) + "/" + effect.name + ".wav";
        if (!snd::writeWave(path, effect.make(), effect.peakDb)) {
            std::fprintf(stderr, "vrillox-sounds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
