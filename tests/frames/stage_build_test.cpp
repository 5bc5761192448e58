/*
 * Checks how a stage is set up, in two ways. The fixed tests build a stage and look at where
 * ships, moving things and stars end up, and at what is left when the map cannot be allocated. The
 * rest compares the game with StageRules, a second builder fed by the same generator: it runs
 * first, then the game runs from the same seed, and size, cells, records, stars and the
 * generator's final state must agree. The generator is shared, so it has to be reseeded between
 * the two builds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "actors/effects.h"
#include "actors/enemy_table.h"
#include "actors/player_ship.h"
#include "actors/shots.h"
#include "core/screen.h"
#include "platform/headless.h"
#include "frames/frame_loop.h"
#include "frames/stage_build.h"
#include "tests/case_names.h"
#include "tests/world/test_support.h"
#include "view/starfield.h"
#include "world/stage_setup.h"
#include "world/tile_map.h"

namespace vx::testing {
namespace {

using StageBuildTest = WorldTest;

// This map is 256 cells of 16 pixels each way, so y = 256 * 8 is half its height, and x = -128
// lies eight cells left of its edge. Ship two is marked as down beforehand to show that it is
// placed like the other but not refilled.
TEST_F(StageBuildTest, StageThreeStartsBesideTheMap) {
    ShipDown[1] = 1;
    Energy[1] = 17;
    Infest[1] = 600;
    PlayerShip[0].vx = 40;
    build(3, 1, 2);
    for (int p = 0; p < kMaxPlayers; ++p) {
        EXPECT_EQ(PlayerShip[p].x, -128);
        EXPECT_EQ(PlayerShip[p].y, 256 * 8);
        EXPECT_EQ(PlayerShip[p].fineX, -128 * 16);
        EXPECT_EQ(PlayerShip[p].fineY, 256 * 8 * 16);
        EXPECT_EQ(PlayerShip[p].heading, 270);
        EXPECT_EQ(PlayerShip[p].dirX, 0);
        EXPECT_EQ(PlayerShip[p].dirY, -64);
        EXPECT_EQ(PlayerShip[p].vx, 0);
    }
    EXPECT_EQ(Energy[0], 1000);
    EXPECT_EQ(Energy[1], 17);  // a ship that is down keeps its values
    EXPECT_EQ(Infest[1], 600);
}

TEST_F(StageBuildTest, StageOneStartsInTheMiddle) {
    PlayerShip[1].finished = 1;
    // Round five with two players gives 256 by 256 cells. The middle is cell 128: 128 * 256 in
    // fine units, 128 * 16 = 2048 in pixels.
    build(1, 5, 2);
    for (int p = 0; p < kMaxPlayers; ++p) {
        EXPECT_EQ(PlayerShip[p].fineX, 256 * 128);
        EXPECT_EQ(PlayerShip[p].fineY, 256 * 128);
        EXPECT_EQ(PlayerShip[p].x, 256 * 8);
        EXPECT_EQ(PlayerShip[p].finished, 0);
    }
}

TEST_F(StageBuildTest, TablesOfMovingThingsAreReset) {
    // Filled with leftovers first, so that a record the set-up skips shows. Enemies must land on
    // whole cells, which are 256 fine units or 16 pixels wide.
    for (Enemy& e : enemies) {
        e.kind = ENEMY_ORB;
        e.vx = 5;
        e.steerTimer = 11;
        e.param = 3;
    }
    for (Shot& s : shots) s.kind = SHOT_PLAYER;
    for (Effect& e : effects) e.kind = EFFECT_SPARK;
    build(1, 1, 1);
    for (const Enemy& e : enemies) {
        EXPECT_EQ(e.kind, 0);
        EXPECT_EQ(e.vx, 0);
        EXPECT_EQ(e.vy, 0);
        EXPECT_EQ(e.fineX % 256, 0);
        EXPECT_EQ(e.fineY % 256, 0);
        EXPECT_GE(e.fineX / 256, 5);
        EXPECT_LE(e.fineX / 256, mapWidth - 5);
        EXPECT_LE(e.fineY / 256, mapHeight - 5);
        EXPECT_EQ(e.x, e.fineX >> 4);
        EXPECT_EQ(e.y, e.fineY >> 4);
        EXPECT_EQ(e.steerTimer, 11);  // kept for the next occupant
        EXPECT_EQ(e.param, 3);
    }
    for (const Shot& s : shots) EXPECT_EQ(s.kind, 0);
    for (const Effect& e : effects) EXPECT_EQ(e.kind, 0);
    for (const CarrierTarget& t : carrierTargets) {
        EXPECT_EQ(t.inUse, 1);
        EXPECT_EQ(t.x % 16, 0);
        EXPECT_GE(t.x / 16, 5);
        EXPECT_LE(t.x / 16, mapWidth - 5);
        EXPECT_GE(t.y / 16, 5);
        EXPECT_LE(t.y / 16, mapHeight - 5);
    }
}

TEST_F(StageBuildTest, StarfieldIsReseeded) {
    build(1, 1, 1);
    bool spread = false;
    for (const auto& record : starfield) {
        for (const Star& s : record) {
            EXPECT_LE(s.x, 16000);
            EXPECT_LE(s.y, 16000);
            EXPECT_LE(s.layer, 2);
            // The upper limits above would also hold for a table left at zero. One star beyond
            // half the range proves that positions were drawn.
            spread = spread || s.x > 8000;
        }
    }
    EXPECT_TRUE(spread);
}

TEST_F(StageBuildTest, SameSeedBuildsTheSameWorld) {
    for (int32_t stage : {1, 2, 3}) {
        seedRandom(77);
        build(stage, 3, 2);
        const auto first = mapCopy();
        const uint32_t state = randomState();
        seedRandom(77);
        build(stage, 3, 2);
        EXPECT_EQ(mapCopy(), first) << stage;
        EXPECT_EQ(randomState(), state);
    }
}

TEST_F(StageBuildTest, OutOfMemoryShowsTheBoxAndStopsTheBuild) {
    // A build that succeeds gives the failing one something to lose: a map to drop, and tables
    // whose contents reveal a step that ran after the failure.
    build(1, 1, 1);
    const Star star = starfield[0][0];
    placeMine(mineTable[0], 7, 7);
    for (Shot& s : shots) s.kind = SHOT_PLAYER;
    test_seams::tileMapAllocationFails = true;
    Stage = 3;
    EXPECT_FALSE(setupStage());
    ASSERT_EQ(plat::headless::messageBoxes().size(), 1u);
    EXPECT_EQ(plat::headless::messageBoxes()[0].text, "Vrillox Init error!");
    EXPECT_EQ(plat::headless::messageBoxes()[0].caption, "Not enough memory!");
    EXPECT_FALSE(programQuitting()) << "the caller ends the program";
    EXPECT_EQ(mapCells, nullptr);
    EXPECT_EQ(mapWidth, 0);
    EXPECT_EQ(mapHeight, 0);
    // No later step ran.
    EXPECT_EQ(starfield[0][0].x, star.x);
    EXPECT_EQ(mineTable[0].live, 57);
    for (const Shot& s : shots) EXPECT_EQ(s.kind, SHOT_PLAYER);
}

// The set-up of a stage stated a second time, from the rules alone, drawing
// from the game's generator. Seeded alike, it and the game must build the same
// world and leave the generator in the same state, so a draw taken out of its
// order, or one too many or too few, shows in the world.
class StageRules {
public:
    struct Cell {
        int32_t x, y;
    };

    StageRules(int32_t stage, int32_t round, int32_t players) : stage_(stage), round_(round), players_(players) {}

    int32_t width = 0, height = 0, quota = 0, vrillox = 0;
    std::vector<uint8_t> cells;
    Star stars[kStarCount][kMaxPlayers] = {};
    // A record with live 0 is an empty slot. In a used one, live is also the code written to the
    // map cell: 5 for a Vrillox, 24 for a tank, 57 for a mine.
    MapObject vrilloxRecords[kMapObjectCount] = {}, tanks[kMapObjectCount] = {}, mines[kMapObjectCount] = {};
    Cell enemyCells[kEnemyCount] = {};
    Cell carrierPixels[8] = {};
    Cell mazeStart[kMaxPlayers] = {};  // stage 2: the cells the two ships start on

    // The order of the steps is the rule under test, as each draw shifts the ones after it. Mines
    // and tanks look for empty cells, so they come after the ground and the growth.
    void build() {
        size();
        // random(n) can return n itself. One player in round one gets 7 + 5 = 12 plus 0 to 5, so
        // 12 to 17.
        quota = (round_ * 7 + 5) * players_ + random(5);
        vrillox = stage_ == 3 ? std::min(3 * round_ * players_ + 4, 64) : 0;
        cells.assign(size_t(width) * size_t(height), 0);
        for (auto& record : stars)
            for (Star& star : record) {
                star.x = random(16000);
                star.y = random(16000);
                star.layer = random(2);
            }
        // Ground fills the bottom 20 rows, with codes 20 to 23 on its top row and 16 to 19 below.
        // With a height of 128 the top row is 108, so x = 1 gives 20 + 107 % 4 = 23.
        if (stage_ == 1)
            for (int32_t y = height - 20; y < height; ++y)
                for (int32_t x = 0; x < width; ++x) at(x, y) = uint8_t((y == height - 20 ? 20 : 16) + std::abs(x - y) % 4);
        if (stage_ == 2) maze();
        if (stage_ == 3) colonies();
        if (stage_ == 1 && round_ >= 3) {
            for (int32_t i = 0; i < std::min((width + height) / 16, 64); ++i) {
                Cell c;
                if (findEmpty(c)) place(mines[i], c, random(9), 57);
            }
        }
        // Values in braces are evaluated from left to right, so x is drawn before y. As plain
        // function arguments their order would be open, and the world could differ between
        // compilers.
        for (Cell& c : enemyCells) c = {random(width - 10) + 5, random(height - 10) + 5};
        for (Cell& c : carrierPixels) c = {16 * (random(width - 10) + 5), 16 * (random(height - 10) + 5)};
    }

private:
    int32_t stage_, round_, players_;

    void size() {
        if (stage_ == 1) {
            width = (round_ <= 2 ? 64 : 128) * players_;
            height = round_ <= 4 ? 128 : 256;
        } else if (stage_ == 2) {
            width = round_ == 1 ? 128 : round_ <= 3 ? 256 : 512;
            height = round_ == 1 ? 128 : 256;
        } else {
            width = height = round_ <= 2 ? 256 : 512;
        }
    }

    uint8_t& at(int32_t x, int32_t y) { return cells[size_t(y) * size_t(width) + size_t(x)]; }

    void place(MapObject& record, Cell c, int32_t frame, int32_t live) {
        record = {c.x, c.y, frame, live};
        at(c.x, c.y) = uint8_t(live);
    }

    // Draws cells at least five from the edge until one is empty. The last try does not count: an
    // empty cell found on draw 9999 succeeds, on draw 10000 it fails.
    bool findEmpty(Cell& c) {
        for (int32_t draws = 1; draws <= 10000; ++draws) {
            c = {random(width - 10) + 5, random(height - 10) + 5};
            if (at(c.x, c.y) == 0) return draws < 10000;
        }
        return false;
    }

    // Codes 12 to 14 ripen by one. A 15 falls back to 12 and passes growth on to its four
    // neighbours. Codes 24 to 31, the tank's among them, are left alone, and anything else becomes
    // 12 or 49. Border cells are skipped.
    void grow(int32_t x, int32_t y) {
        const int32_t margin = stage_ == 2 ? 5 : 1;
        if (!(x > 0 && x < width - 1 && y > 0 && y < height - margin)) return;
        const uint8_t code = at(x, y);
        if (code >= 12 && code <= 14) {
            at(x, y) = code + 1;
        } else if (code == 15) {
            // Must come before spread(): two adjacent cells at 15 would otherwise call each other
            // without end.
            at(x, y) = 12;
            spread(x, y);
        } else if (code < 24 || code > 31) {
            at(x, y) = 12;
            if (random(10) > 4) at(x, y) = 49;
        }
    }
    void spread(int32_t x, int32_t y) {
        grow(x - 1, y);
        grow(x + 1, y);
        grow(x, y - 1);
        grow(x, y + 1);
    }

    // Codes 56 and 0 cover x - 3 to x + 2, six cells, and others x - 4 to x + 3, eight cells. A
    // line of 56 drawn over one of 49 therefore leaves a wall one cell thick on each side. Cells
    // outside the map are clipped.
    void brush(int32_t x, int32_t y, uint8_t code) {
        const int32_t from = code == 56 || code == 0 ? 3 : 4;
        const int32_t to = code == 56 || code == 0 ? 2 : 3;
        for (int32_t cy = y - from; cy <= y + to; ++cy)
            for (int32_t cx = x - from; cx <= x + to; ++cx)
                if (cx >= 0 && cx < width && cy >= 0 && cy < height) at(cx, cy) = code;
    }

    // Integer line in the manner of Bresenham: each turn steps along the longer axis, and along
    // the shorter one too when the error is above 0. From (0, 0) to (4, 2) the error runs 0, 4, 0,
    // 4 and the cells are (0, 0), (1, 0), (2, 1), (3, 1), (4, 2). The start is written without
    // clipping, so it must lie inside the map.
    void line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t code) {
        at(x0, y0) = code;
        const int32_t dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
        const int32_t sx = x1 < x0 ? -1 : 1, sy = y1 < y0 ? -1 : 1;
        const bool stepY = dx <= dy;
        const int32_t major = stepY ? dy : dx, minor = stepY ? dx : dy;
        int32_t error = 2 * minor - major;
        int32_t x = x0, y = y0;
        for (int32_t k = 0; k < major; ++k) {
            if (error > 0) {
                (stepY ? x : y) += stepY ? sx : sy;
                error += 2 * (minor - major);
            } else {
                error += 2 * minor;
            }
            (stepY ? y : x) += stepY ? sy : sx;
            if (stage_ == 2)
                brush(x, y, code);
            else
                at(x, y) = code;
        }
    }

    void colonies() {
        for (int32_t i = 0; i < vrillox; ++i) {
            const int32_t x = random(width - 20) + 10;
            const int32_t y = random(height - 20) + 10;
            place(vrilloxRecords[i], {x, y}, random(4), 5);
        }
        // The draw picks one of 64 slots, and an empty one wastes the turn but still uses up the
        // draw. Seven Vrillox mean 3500 turns.
        for (int32_t k = 0; k < vrillox * 500; ++k) {
            const MapObject& v = vrilloxRecords[random(63)];
            if (v.live) spread(v.x, v.y);
        }
        for (const MapObject& a : vrilloxRecords)
            for (const MapObject& b : vrilloxRecords) {
                // The || stops early, so only pairs of live records cost a draw. Pairs come in
                // both orders and a record also meets itself: 7 Vrillox make 49 draws here, and
                // only a 10 joins the pair.
                if (!a.live || !b.live || !(random(10) > 9)) continue;
                const bool growth = random(10) > 1;
                for (int k = 0; k < 4; ++k) {
                    // Each end moves by -1, 0 or 1 per axis, which stays inside the map because a
                    // Vrillox stands at least ten cells from the edge.
                    const int32_t x0 = a.x + random(2) - 1, y0 = a.y + random(2) - 1;
                    const int32_t x1 = b.x + random(2) - 1, y1 = b.y + random(2) - 1;
                    line(x0, y0, x1, y1, growth ? uint8_t(random(3) + 12) : uint8_t(49));
                }
            }
        // Placed last, since the lines above write over whatever is in their way.
        for (int32_t i = 0; i < std::min((width + height) / 32, 64); ++i) {
            Cell c;
            if (findEmpty(c)) place(tanks[i], c, random(2), 24);
        }
    }

    // Works on a coarse grid of eight map cells to a step: a random walk from the left edge
    // becomes a walled tunnel, in which growth and mines are then scattered.
    void maze() {
        const int32_t columns = width / 8, rows = height / 8;
        std::vector<std::vector<uint8_t>> seen(size_t(columns) + 1, std::vector<uint8_t>(size_t(rows)));
        std::vector<Cell> path(10000);
        int32_t n = 0;
        auto start = [&] {
            int32_t r0;
            do r0 = random(rows);
            while (r0 < 2 || r0 > rows - 2);
            path[0] = {0, r0};
            for (auto& column : seen) std::fill(column.begin(), column.end(), 0);
            n = 0;
        };
        start();
        for (;;) {
            const Cell head = path[size_t(n)];
            seen[size_t(head.x)][size_t(head.y)] = 1;
            bool moved = false;
            // A blocked direction costs a draw and is drawn again, up to 100 times. After that the
            // walk steps back, even if a free neighbour was missed.
            for (int tries = 0; tries < 100 && !moved; ++tries) {
                Cell next = head;
                // The default is a draw of 3. On the left edge only a step to the right is
                // allowed, so the tunnel keeps a single opening there. The bounds are tested
                // before seen is read, so a next cell of x = -1 is not looked up.
                switch (random(3)) {
                    case 0: next.x += 1; moved = head.x < columns - 2; break;
                    case 1: next.x -= 1; moved = head.x > 0; break;
                    case 2: next.y -= 1; moved = head.y > 1 && head.x > 0; break;
                    default: next.y += 1; moved = head.y < rows - 2 && head.x > 0; break;
                }
                moved = moved && !seen[size_t(next.x)][size_t(next.y)];
                if (moved) {
                    path[size_t(++n)] = next;
                    seen[size_t(next.x)][size_t(next.y)] = 1;
                }
            }
            if (!moved) {
                if (n == 0) {  // the walk must not step back from its first cell: a new one
                    start();
                    continue;
                }
                // The cell given up stays marked in seen, so the walk does not enter the dead end
                // again.
                --n;
            }
            const int32_t span = columns + rows;
            // Reaching the far side is not enough; the path must also have a fitting length. A
            // grid of 16 by 16 gives span 32, so the last index must be 33 to 127.
            if (path[size_t(n)].x == columns - 2 && n > span && n < 4 * span) break;
        }
        const Cell end = path[size_t(n)];
        // Two more points carry the tunnel out through the right edge. The last becomes map column
        // 8 * columns = width, one past the end, and brush() clips that part.
        path[size_t(++n)] = {end.x + 1, end.y};
        path[size_t(++n)] = {end.x + 2, end.y};

        std::fill(cells.begin(), cells.end(), 49);
        for (int32_t k = 0; k < width * height; ++k) {
            const int32_t x = random(width - 1), y = random(height - 1);
            at(x, y) = uint8_t(random(3) + 12);
        }
        for (int32_t k = 0; k < width * height; ++k) {
            const int32_t x = random(width - 1), y = random(height - 1);
            at(x, y) = 0;
        }
        // All of the wall is drawn before any of the tunnel. Piece by piece, the wall of a later
        // piece would close the tunnel where the two meet.
        for (const uint8_t code : {uint8_t(49), uint8_t(56)})
            for (int32_t i = 0; i < n; ++i)
                line(8 * path[size_t(i)].x, 8 * path[size_t(i)].y, 8 * path[size_t(i) + 1].x, 8 * path[size_t(i) + 1].y,
                     code);

        int32_t placed = 0;
        for (int32_t k = 0; k < round_ * (width + height); ++k) {
            const int32_t x = random(width - 1), y = random(height - 1);
            if (at(x, y) != 56) continue;
            at(x, y) = uint8_t(random(3) + 12);
            // The draw stands before the test of the round, so round one makes it too but gets no
            // mine. Once 64 mines are placed it is no longer made. Swapping the conditions would
            // shift the draws that follow.
            if (placed < 64 && random(10) > 8 && round_ >= 2) {
                place(mines[placed], {x, y}, random(9), 57);
                ++placed;
            }
        }
        // Has to run while the tunnel still reads 56, before the last loop empties it. Each ship
        // takes the topmost tunnel cell of its column; a row equal to height means none was found.
        for (int p = 0; p < kMaxPlayers; ++p) {
            const int32_t column = 2 + p;
            int32_t row = 0;
            while (row < height && at(column, row) != 56) ++row;
            mazeStart[p] = {column, row};
        }
        for (uint8_t& c : cells)
            if (c == 56) c = 0;
    }
};

struct RulesCase {
    const char* name;
    int32_t stage, round, players;
    uint32_t seed;
    // Counted by hand: live Vrillox, tanks and mines the rules place; the
    // maze's mines are luck (-1: some).
    int32_t vrillox, tanks, mines;
};

// GoogleTest prints a failing parameter through this operator, so the case shows by name.
std::ostream& operator<<(std::ostream& out, const RulesCase& c) { return out << c.name; }

// The first record that differs, if any.
void expectSameRecords(const MapObject* game, const MapObject* rules, const char* table) {
    for (int i = 0; i < kMapObjectCount; ++i) {
        const MapObject& g = game[i];
        const MapObject& r = rules[i];
        // Empty slots need only be empty on both sides; their position and phase may hold
        // leftovers.
        const bool same = g.live == r.live && (r.live == 0 || (g.x == r.x && g.y == r.y && g.phase == r.phase));
        if (same) continue;
        ADD_FAILURE() << table << " record " << i << ": live " << g.live << " at (" << g.x << ", " << g.y
                      << ") phase " << g.phase << " instead of live " << r.live << " at (" << r.x << ", " << r.y
                      << ") phase " << r.phase;
        return;
    }
}

class StageRulesTest : public WorldTest, public ::testing::WithParamInterface<RulesCase> {};

// Built as the screen state machine builds a stage, so the test holds
// wherever the steps of the set-up live.
TEST_P(StageRulesTest, WorldFollowsTheDrawsInTheirOrder) {
    const RulesCase& c = GetParam();
    seedRandom(c.seed);
    StageRules rules(c.stage, c.round, c.players);
    rules.build();
    const uint32_t after = randomState();

    seedRandom(c.seed);
    Stage = c.stage;
    Round = c.round;
    PlayerCount = c.players;
    GameScreen = SCREEN_BUILD_STAGE;
    RunFrame();
    ASSERT_EQ(GameScreen, SCREEN_PLAY);
    // The sizes are asserted because the loop over the cells indexes both maps by the same number.
    ASSERT_EQ(mapWidth, rules.width);
    ASSERT_EQ(mapHeight, rules.height);

    EXPECT_EQ(invaderQuota, rules.quota);
    EXPECT_EQ(vrilloxCount, c.vrillox);
    EXPECT_EQ(liveRecords(vrilloxTable), c.vrillox);
    EXPECT_EQ(liveRecords(tankTable), c.tanks);
    if (c.mines >= 0) {
        EXPECT_EQ(liveRecords(mineTable), c.mines);
        EXPECT_EQ(liveRecords(rules.mines), c.mines);  // the hand count holds for the second statement too
    } else {
        EXPECT_GT(liveRecords(rules.mines), 0);
    }
    EXPECT_EQ(liveRecords(rules.tanks), c.tanks);
    if (c.vrillox > 0) {
        EXPECT_EQ(vrilloxTable[0].x, rules.vrilloxRecords[0].x) << "the first Vrillox";
        EXPECT_EQ(vrilloxTable[0].y, rules.vrilloxRecords[0].y) << "the first Vrillox";
    }
    expectSameRecords(vrilloxTable, rules.vrilloxRecords, "Vrillox");
    expectSameRecords(tankTable, rules.tanks, "tank");
    expectSameRecords(mineTable, rules.mines, "mine");

    // Differences are counted, not reported one by one, as a single shifted draw can change much
    // of the map. Cells are stored row by row: with a width of 128, index 300 is (44, 2).
    int32_t differing = 0;
    int32_t first = -1;
    for (int32_t i = 0; i < mapWidth * mapHeight; ++i)
        if (mapCells[i] != rules.cells[size_t(i)]) {
            if (first < 0) first = i;
            ++differing;
        }
    EXPECT_EQ(differing, 0) << "cells differ, the first at (" << first % mapWidth << ", " << first / mapWidth
                            << "): " << int(first < 0 ? 0 : mapCells[first]) << " instead of "
                            << int(first < 0 ? 0 : rules.cells[size_t(first)]);

    for (int i = 0; i < kStarCount; ++i)
        for (int set = 0; set < kMaxPlayers; ++set) {
            ASSERT_EQ(starfield[i][set].x, rules.stars[i][set].x) << "star " << i << " set " << set;
            ASSERT_EQ(starfield[i][set].y, rules.stars[i][set].y) << "star " << i << " set " << set;
            ASSERT_EQ(starfield[i][set].layer, rules.stars[i][set].layer) << "star " << i << " set " << set;
        }
    for (int i = 0; i < kEnemyCount; ++i) {
        ASSERT_EQ(enemies[i].fineX, rules.enemyCells[i].x * 256) << "enemy " << i;
        ASSERT_EQ(enemies[i].fineY, rules.enemyCells[i].y * 256) << "enemy " << i;
    }
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(carrierTargets[i].x, rules.carrierPixels[i].x) << "carrier target " << i;
        ASSERT_EQ(carrierTargets[i].y, rules.carrierPixels[i].y) << "carrier target " << i;
    }
    if (c.stage == 2) {
        for (int p = 0; p < kMaxPlayers; ++p) {
            ASSERT_LT(rules.mazeStart[p].y, mapHeight) << "a tunnel cell in column " << 2 + p;
            EXPECT_EQ(PlayerShip[p].fineX, rules.mazeStart[p].x * 256) << "ship " << p + 1;
            EXPECT_EQ(PlayerShip[p].fineY, rules.mazeStart[p].y * 256) << "ship " << p + 1;
        }
    }
    EXPECT_EQ(randomState(), after) << "the set-up took another number of draws";
}

// Vrillox: 3 x round x players + 4; tanks: (width + height) / 32; stage-1
// mines from round 3: (width + height) / 16. The searches of open space all
// succeed at these seeds (checked by the second statement's own count).
INSTANTIATE_TEST_SUITE_P(
    Stages, StageRulesTest,
    ::testing::Values(RulesCase{"InvasionRoundOne", 1, 1, 2, 11u, 0, 0, 0},
                      RulesCase{"InvasionRoundThree", 1, 3, 1, 12u, 0, 0, 16},
                      RulesCase{"InvasionRoundFiveTwoPlayers", 1, 5, 2, 13u, 0, 0, 32},
                      RulesCase{"MazeRoundOne", 2, 1, 1, 21u, 0, 0, 0},
                      RulesCase{"MazeRoundOneAgain", 2, 1, 2, 22u, 0, 0, 0},
                      RulesCase{"MazeRoundTwo", 2, 2, 1, 23u, 0, 0, -1},
                      RulesCase{"MazeRoundFourTwoPlayers", 2, 4, 2, 24u, 0, 0, -1},
                      RulesCase{"BattleRoundOne", 3, 1, 1, 31u, 7, 16, 0},
                      RulesCase{"BattleRoundOneTwoPlayers", 3, 1, 2, 32u, 10, 16, 0},
                      RulesCase{"BattleRoundThree", 3, 3, 1, 33u, 13, 32, 0}),
    testing::CaseName());

}  // namespace
}  // namespace vx::testing
