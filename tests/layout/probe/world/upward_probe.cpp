// A world file that calls up to the conductor: the floor check must name it.
#include "frames/frame_loop.h"
#include "world/tile_map.h"
