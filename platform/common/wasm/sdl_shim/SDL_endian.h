/* SDL_Swap16 is in SDL.h. */
#include "SDL.h"
