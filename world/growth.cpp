#include "world/growth.h"

#include <vector>

#include "shell/game_status.h"
#include "shell/random.h"
#include "world/tile_map.h"

namespace vx {

int32_t vrilloxTimer = 0;
int32_t tankTimer = 0;
int32_t mineTimer = 0;

namespace {

// One pending spreadAround: the cell and how many of its four neighbours
// (left, right, up, down) have been grown so far.
struct SpreadFrame {
    int32_t x;
    int32_t y;
    int32_t next;
};

// A chain of ripe cells can be as long as the whole map, far deeper than the
// call stack allows, so the cascade keeps its own stack. It keeps its capacity
// between cascades.
std::vector<SpreadFrame> spreadStack;

// The cells that can grow: strictly inside the map, above the bottom margin.
struct GrowthBounds {
    int32_t right;   // x < right
    int32_t bottom;  // y < bottom
};

GrowthBounds growthBounds() { return {mapWidth - 1, mapHeight - (Stage == 2 ? 5 : 1)}; }

// Grows one cell; true when it was ripe and now spreads to its neighbours.
inline bool growOne(int32_t x, int32_t y, const GrowthBounds& bounds) {
    if (!(x > 0 && x < bounds.right && y > 0 && y < bounds.bottom)) return false;
    uint8_t& cell = mapCells[y * mapWidth + x];
    if (cell >= TILE_GROWTH && cell < TILE_GROWTH + 3) {
        ++cell;
        return false;
    }
    if (cell == TILE_GROWTH + 3) {
        cell = TILE_GROWTH;
        return true;
    }
    if (cell >= TILE_TANK && cell < TILE_TANK + 8) return false;
    cell = TILE_GROWTH;
    if (random(10) > 4) cell = TILE_BLOCK;
    return false;
}

// Runs the cascade from the frame on the stack, depth first, exactly in the
// order of the recursive rule: each neighbour's whole cascade finishes before
// the next neighbour is taken.
void runCascade(const GrowthBounds& bounds) {
    static constexpr int32_t kDx[4] = {-1, 1, 0, 0};
    static constexpr int32_t kDy[4] = {0, 0, -1, 1};
    while (!spreadStack.empty()) {
        SpreadFrame& top = spreadStack.back();
        if (top.next == 4) {
            spreadStack.pop_back();
            continue;
        }
        const int32_t nx = top.x + kDx[top.next];
        const int32_t ny = top.y + kDy[top.next];
        ++top.next;
        // push_back may move the frames, so top is not used after it.
        if (growOne(nx, ny, bounds)) spreadStack.push_back({nx, ny, 0});
    }
}

}  // namespace

void growCell(int32_t x, int32_t y) {
    const GrowthBounds bounds = growthBounds();
    if (!growOne(x, y, bounds)) return;
    spreadStack.push_back({x, y, 0});
    runCascade(bounds);
}

void spreadAround(int32_t x, int32_t y) {
    spreadStack.push_back({x, y, 0});
    runCascade(growthBounds());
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
