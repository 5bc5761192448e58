// Found by the soak: thrust held in open space for about 80,000 frames (some
// 22 minutes) takes a ship's fine position past the 32-bit range, since speed
// has no limit. The ship now stops at an edge far beyond every world instead.
#include <cstdint>
#include <limits>

#include "tests/actors/test_support.h"

namespace vx::testing {
namespace {

constexpr int32_t kEdge = 1 << 26;  // fine units: 4 million pixels, 512 of the largest worlds

class SoakShipRange : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        makeMap({.width = 64, .height = 64, .stage = 3});
    }
};

struct Flight {
    const char* what;
    int32_t fineX, fineY, vx, vy;
    int32_t wantX, wantY, wantVx, wantVy;
};

TEST_F(SoakShipRange, AShipStopsAtTheEdgeOfTheFixedPointRange) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    const Flight flights[] = {
        {"up, one frame from the edge", 100, -kEdge + 10, 0, -50, 100, -kEdge, 0, 0},
        {"right, past the edge", kEdge - 5, 100, 60000, 0, kEdge, 100, 0, 0},
        {"left, where the sum leaves 32 bits", std::numeric_limits<int32_t>::min() + 100, 100, -200, 0, -kEdge, 100, 0,
         0},
        {"down and right at once", kEdge - 1, kEdge - 1, 30, 40, kEdge, kEdge, 0, 0},
        {"down from far beyond the edge", 0, kMax - 10, 0, 5, 0, kEdge, 0, 0},
        {"at the edge, flying back", kEdge, -kEdge, -16, 16, kEdge - 16, -kEdge + 16, -16, 16},
    };
    for (const Flight& f : flights) {
        SCOPED_TRACE(f.what);
        putShip(0, f.fineX, f.fineY, 0);
        PlayerShip[0].vx = f.vx;
        PlayerShip[0].vy = f.vy;
        updateShip(0);
        EXPECT_EQ(PlayerShip[0].fineX, f.wantX);
        EXPECT_EQ(PlayerShip[0].fineY, f.wantY);
        EXPECT_EQ(PlayerShip[0].vx, f.wantVx);
        EXPECT_EQ(PlayerShip[0].vy, f.wantVy);
        EXPECT_EQ(PlayerShip[0].x, PlayerShip[0].fineX >> 4);
        EXPECT_EQ(PlayerShip[0].y, PlayerShip[0].fineY >> 4);
    }
}

TEST_F(SoakShipRange, ThrustHeldForEverStaysInRange) {
    ActionHeld[ACTION_THRUST][0] = 1;
    putShip(0, 512, 512, 270);  // straight up, out of the map into open space
    for (int frame = 0; frame < 100000; ++frame) {
        updateShip(0);
        ASSERT_GE(PlayerShip[0].fineY, -kEdge) << frame;
        ASSERT_LE(PlayerShip[0].fineY, 512) << frame;
    }
    EXPECT_EQ(PlayerShip[0].fineY, -kEdge);
    EXPECT_EQ(PlayerShip[0].vy, 0);
}

}  // namespace
}  // namespace vx::testing
