#include "world/growth.h"

#include <cstddef>
#include <vector>

#include "core/game_status.h"
#include "core/random.h"
#include "world/tile_map.h"

namespace vx {

int32_t vrilloxTimer = 0;
int32_t tankTimer = 0;
int32_t mineTimer = 0;
std::vector<SpreadFrame> spreadStack;

namespace {

// The cells that can grow: strictly inside the map, above the bottom margin.
struct GrowthBounds {
    int32_t right;   // x < right
    int32_t bottom;  // y < bottom
};

GrowthBounds growthBounds() { return {mapWidth - 1, mapHeight - (Stage == 2 ? 5 : 1)}; }

bool canGrow(int32_t x, int32_t y, const GrowthBounds& bounds) {
    return x > 0 && x < bounds.right && y > 0 && y < bounds.bottom;
}

// Grows one cell that can grow; true when it was ripe and now spreads to its
// neighbours.
inline bool growOne(uint8_t& cell) {
    const uint8_t code = cell;
    if (static_cast<uint8_t>(code - TILE_GROWTH) < 3) {
        cell = code + 1;
        return false;
    }
    if (code == TILE_GROWTH + 3) {
        cell = TILE_GROWTH;
        return true;
    }
    if (static_cast<uint8_t>(code - TILE_TANK) < 8) return false;
    cell = TILE_GROWTH;
    if (random(10) > 4) cell = TILE_BLOCK;
    return false;
}

// Runs spreadAround (x, y) with everything it sets off, depth first, exactly
// in the order of the recursive rule: each neighbour's whole cascade finishes
// before the next neighbour is taken.
void runCascade(int32_t x, int32_t y, const GrowthBounds& bounds) {
    uint8_t* const cells = mapCells;
    const int32_t width = mapWidth;
    if (spreadStack.empty()) spreadStack.resize(1024);
    SpreadFrame* stack = spreadStack.data();
    size_t capacity = spreadStack.size();
    stack[0] = {x, y, 0};
    size_t depth = 1;
    static constexpr int32_t kDx[4] = {-1, 1, 0, 0};
    static constexpr int32_t kDy[4] = {0, 0, -1, 1};
    while (depth > 0) {
        SpreadFrame& top = stack[depth - 1];
        int32_t k = top.next;
        for (; k < 4; ++k) {
            const int32_t nx = top.x + kDx[k];
            const int32_t ny = top.y + kDy[k];
            if (canGrow(nx, ny, bounds) && growOne(cells[ny * width + nx])) break;
        }
        if (k == 4) {
            --depth;
            continue;
        }
        // A ripe neighbour: its whole cascade runs before the next neighbour.
        top.next = k + 1;
        const SpreadFrame ripe = {top.x + kDx[k], top.y + kDy[k], 0};
        if (depth == capacity) {
            capacity *= 2;
            spreadStack.resize(capacity);
            stack = spreadStack.data();
        }
        stack[depth++] = ripe;
    }
}

}  // namespace

void growCell(int32_t x, int32_t y) {
    const GrowthBounds bounds = growthBounds();
    if (canGrow(x, y, bounds) && growOne(mapCells[y * mapWidth + x])) runCascade(x, y, bounds);
}

void spreadAround(int32_t x, int32_t y) {
    runCascade(x, y, growthBounds());
}

void animateMap() {
    if (vrilloxTimer == 5) {
        for (MapObject& v : vrilloxTable) {
            if (v.live == 0) continue;
            if (v.phase < 7) {
                ++v.phase;
            } else {
                v.phase = 0;
                spreadAround(v.x, v.y);
            }
            setCell(v.x, v.y, static_cast<uint8_t>(TILE_VRILLOX + v.phase));
        }
        vrilloxTimer = 0;
    } else {
        ++vrilloxTimer;
    }

    if (tankTimer == 10) {
        for (MapObject& t : tankTable) {
            if (t.live == 0) continue;
            t.phase = t.phase < 7 ? t.phase + 1 : 0;
            setCell(t.x, t.y, static_cast<uint8_t>(TILE_TANK + t.phase));
        }
        tankTimer = 0;
    } else {
        ++tankTimer;
    }

    if (mineTimer == 7) {
        for (MapObject& m : mineTable) {
            if (m.live == 0) continue;
            m.phase = m.phase < 9 ? m.phase + 1 : 0;
            setCell(m.x, m.y, static_cast<uint8_t>(TILE_MINE + m.phase));
        }
        mineTimer = 0;
    } else {
        ++mineTimer;
    }
}

void resetGrowthState() {
    vrilloxTimer = 0;
    tankTimer = 0;
    mineTimer = 0;
}

}  // namespace vx
