// Snapshots of the whole game: every value a later frame reads, saved into
// one block of bytes and put back from it. frames/game_state.cpp lists what a
// snapshot holds and, with its reason, every global it leaves out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vx {

// One global as a snapshot holds it: `count` elements of size / count bytes.
struct StateRegion {
    const char* name;
    void* address;
    size_t size;
    size_t count;
};
// A global that is not game state, and why.
struct NotState {
    const char* name;
    const char* reason;
};

// In snapshot order; the tile map's bytes follow the last region.
std::span<const StateRegion> stateRegions();
std::span<const NotState> notStateGlobals();

// The bytes a snapshot of the game as it is now takes: the regions, then
// mapWidth * mapHeight bytes of the map.
size_t gameStateSize();
// Writes gameStateSize() bytes to out.
void saveGameState(uint8_t* out);
// Resizes out to gameStateSize() first; no allocation once it has held a
// snapshot of the same size.
void saveGameState(std::vector<uint8_t>& out);
// Puts the game back as the bytes hold it, making the map the size they hold.
// Refused, with nothing changed, when size is not what the bytes' own map size
// calls for, or when the map cannot be allocated. The bytes must come from
// saveGameState of this same program: they are trusted as its own.
// The picture and the sound device are not touched: the next frame shows.
bool restoreGameState(const uint8_t* bytes, size_t size);
// The first field where two snapshots differ, as "region[index]" (with the
// byte inside the element for records), "mapCells[x, y]" or the sizes;
// empty when they are equal. Snapshots of one size too short for the regions
// are compared as far as they reach.
std::string firstStateDifference(const uint8_t* a, size_t aSize, const uint8_t* b, size_t bSize);

}  // namespace vx
