// Sparks and blasts, step by step.
#include "tests/actors/test_support.h"

namespace vx::testing {
namespace {

class EffectTest : public ActorsTest {
protected:
    // Runs frames until one effect step has happened.
    static void step() {
        while (effectTick < 3) updateEffects();
        // The loop stops at tick 3 without a step, and this call takes it. If the tick is already
        // 3, this is the only call made.
        updateEffects();
    }
};

TEST_F(EffectTest, BlastFrames) {
    effectTick = 3;  // the first step comes in the next frame
    spawnEffect(40, 50, EFFECT_BLAST);
    const Effect& b = effects[0];
    EXPECT_EQ(b.frame, 0);
    EXPECT_EQ(b.life, 8);
    // Life 8 lasts eight steps, two to each frame number. The record stays live at life 0, and the
    // ninth step frees it.
    for (int32_t expected : {0, 0, 1, 1, 2, 2, 3, 3}) {
        step();
        EXPECT_EQ(b.kind, EFFECT_BLAST);
        EXPECT_EQ(b.frame, expected);
        EXPECT_EQ(b.x, 40);
        EXPECT_EQ(b.y, 50);
    }
    step();
    EXPECT_EQ(b.kind, 0);
}

TEST_F(EffectTest, OneStepEveryFourthFrame) {
    spawnEffect(0, 0, EFFECT_BLAST);
    for (int frame = 1; frame <= 12; ++frame) {
        const int32_t before = effects[0].life;
        updateEffects();
        // From tick 0, calls 4, 8 and 12 take a step, so life falls from 8 to 5 over the loop.
        EXPECT_EQ(before - effects[0].life, frame % 4 == 0 ? 1 : 0) << frame;
    }
}

TEST_F(EffectTest, SparkDrawsInOrderAndDrifts) {
    seedRandom(17);
    spawnEffect(100, 200, EFFECT_SPARK);
    seedRandom(17);
    // The second seeding replays the draws made by the spawn. These initializers run from left to
    // right, so their order has to match the order of the draws in spawnEffect.
    const int32_t frame = random(3), vx = random(6) - 3, vy = random(6) - 3, life = random(20) + 10;
    const Effect& s = effects[0];
    EXPECT_EQ(s.frame, frame);
    EXPECT_EQ(s.vx, vx);
    EXPECT_EQ(s.vy, vy);
    EXPECT_EQ(s.life, life);
    for (int i = 1; i <= life; ++i) {
        step();
        EXPECT_EQ(s.x, 100 + i * vx);
        EXPECT_EQ(s.y, 200 + i * vy);
        EXPECT_EQ(s.frame, (frame + i) % 4);
    }
    EXPECT_EQ(s.kind, EFFECT_SPARK);
    step();
    EXPECT_EQ(s.kind, 0);
}

TEST_F(EffectTest, SparkWithFrameThreeWrapsAndLeftDriftEndsThirtyPixelsOff) {
    // Ten steps of -3 carry x from 100 to 70 while life runs down to 0, and the eleventh step
    // frees the record.
    effects[0] = {100, 100, -3, 0, 10, EFFECT_SPARK, 3};
    step();
    EXPECT_EQ(effects[0].frame, 0);
    for (int i = 0; i < 9; ++i) step();
    EXPECT_EQ(effects[0].x, 70);
    EXPECT_EQ(effects[0].kind, EFFECT_SPARK);
    step();
    EXPECT_EQ(effects[0].kind, 0);
}

TEST_F(EffectTest, FullTableAndUnknownKindsAddNothing) {
    spawnEffect(1, 2, 47);
    EXPECT_EQ(effects[0].kind, 0);
    for (Effect& e : effects) e = {0, 0, 0, 0, 5, EFFECT_SPARK, 0};
    // A full table must return before it draws anything, or the later results of a seeded run
    // would shift.
    const uint32_t before = randomState();
    spawnEffect(1, 2, EFFECT_SPARK);
    EXPECT_EQ(randomState(), before);
    EXPECT_EQ(liveEffects(EFFECT_SPARK), kEffectCount);
}

TEST_F(EffectTest, LowestFreeRecordAndFreeAll) {
    spawnEffect(1, 1, EFFECT_BLAST);
    spawnEffect(2, 2, EFFECT_BLAST);
    effects[0].kind = 0;
    spawnEffect(3, 3, EFFECT_SPARK);
    EXPECT_EQ(effects[0].kind, EFFECT_SPARK);
    EXPECT_EQ(effects[0].x, 3);
    freeAllEffects();
    EXPECT_EQ(liveEffects(EFFECT_SPARK) + liveEffects(EFFECT_BLAST), 0);
    effectTick = 2;
    resetEffectState();
    EXPECT_EQ(effectTick, 0);
}

TEST_F(EffectTest, OtherLiveKindsOnlyAge) {
    // Kind 7 is neither spark nor blast, so velocity 2 and frame 3 have no effect. Life goes from
    // 1 to 0, and the step after that frees the record.
    effects[0] = {5, 5, 2, 2, 1, 7, 3};
    step();
    EXPECT_EQ(effects[0].x, 5);
    EXPECT_EQ(effects[0].frame, 3);
    EXPECT_EQ(effects[0].life, 0);
    step();
    EXPECT_EQ(effects[0].kind, 0);
}

}  // namespace
}  // namespace vx::testing
