/*
 * Scatters the stars of both sets at random places and layers, and can set the whole table back to
 * zero.
 */
#include <cstring>

#include "shell/random.h"
#include "view/starfield.h"

namespace vx {

Star starfield[kStarCount][2];

void initStarfield() {
    for (auto& record : starfield) {
        for (Star& star : record) {
            star.x = random(16000);
            star.y = random(16000);
            star.layer = random(2);
        }
    }
}

void resetStarfieldState() { std::memset(starfield, 0, sizeof starfield); }

}  // namespace vx
