/* The CPU checks are in SDL.h. */
#include "SDL.h"
