/*
 * Fills the whole enemy table by hand, frees records and checks what is left, then checks which
 * codes count as enemies. A kind of 0 marks a free record, and the other fields survive into its
 * next use. The table is global, so the fixture resets all state before and after each test.
 */
#include <gtest/gtest.h>

#include "actors/enemy_table.h"
#include "shell/reset.h"

namespace vx {
namespace {

class EnemyTableTest : public ::testing::Test {
protected:
    void SetUp() override { resetAllState(); }
    void TearDown() override { resetAllState(); }
};

TEST_F(EnemyTableTest, FreeingAllClearsOnlyTheKind) {
    for (int i = 0; i < kEnemyCount; ++i) enemies[i] = {i, 2, 3, 4, 5, 6, ENEMY_ORB, 8, 3, i % 2};
    freeAllEnemies();
    for (int i = 0; i < kEnemyCount; ++i) {
        EXPECT_EQ(enemies[i].kind, 0);
        EXPECT_EQ(enemies[i].x, i);
        EXPECT_EQ(enemies[i].steerTimer, 8);
        EXPECT_EQ(enemies[i].param, 3);  // a later spiker in this record keeps it
        EXPECT_EQ(enemies[i].owner, i % 2);
    }
}

TEST_F(EnemyTableTest, FreeingByOwnerTakesEveryKindOfThatPlayer) {
    const int32_t kinds[] = {ENEMY_CARRIER, ENEMY_SPIKER, ENEMY_INVADER_2, ENEMY_LIFEBUG, ENEMY_SHRAPNEL};
    for (int i = 0; i < kEnemyCount; ++i) {
        // Kinds repeat every 5 records and owners every 3, so the freed records are not all of one
        // kind.
        enemies[i].kind = kinds[i % 5];
        enemies[i].owner = i % 3 == 0 ? 1 : 0;
    }
    freeEnemiesOf(1);
    for (int i = 0; i < kEnemyCount; ++i) {
        EXPECT_EQ(enemies[i].kind, i % 3 == 0 ? 0 : kinds[i % 5]) << i;
    }
    freeEnemiesOf(1);  // nothing left of player two; player one's stay
    for (int i = 1; i < kEnemyCount; i += 3) EXPECT_NE(enemies[i].kind, 0);
}

TEST_F(EnemyTableTest, KindCodes) {
    for (int32_t code = -1; code < 70; ++code) {
        // Codes 33 to 42 form one block and 47 stands apart; 0, negative codes and the gap from 43
        // to 46 are not enemies.
        const bool expected = (code >= 33 && code <= 42) || code == 47;
        EXPECT_EQ(isEnemyKind(code), expected) << code;
    }
}

}  // namespace
}  // namespace vx
