// Which effect every actor event restarts, and that nothing else sounds.
#include <functional>
#include <set>

#include "actors/shots.h"
#include "platform/headless.h"
#include "platform/headless_sound.h"
#include "sound/sound_effects.h"
#include "tests/actors/test_support.h"

namespace vx::testing {
namespace {

// Runs actor events against the headless sound backend and compares the effects that were started
// with the expected set. SetUp loads the effects, so that every start leaves an event with a
// buffer handle, and played() traces those handles back to effect ids through the SoundEffects
// records. The single test walks a table of cases on one shared fixture, clearing actors, map and
// events between them. Because whole sets are compared, an extra sound fails a case just as a
// missing one does.
class ActorSoundTest : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        plat::headless::reset();
        InitSound();
        ASSERT_TRUE(test_seams::SoundDevice);
        makeMap({.width = 64, .height = 128, .stage = 3});
        // Parked far from the 300, 300 where the enemy cases take place, so that only cases which
        // move the ship touch it.
        putShip(0, 1000 * 16, 1000 * 16, 0);
        // Drops whatever the set-up itself caused, so the first case starts with no events.
        plat::headless::clearSoundEvents();
    }
    void TearDown() override {
        ActorsTest::TearDown();
        plat::headless::reset();
    }
    // Collects a set, so an effect started twice shows once, and stops are ignored. It needs the
    // records still loaded, since only they link a buffer to its effect.
    static std::set<EffectId> played() {
        std::set<EffectId> out;
        for (const plat::headless::SoundEvent& e : plat::headless::soundEvents()) {
            if (e.call != plat::headless::SoundCall::Play) continue;
            for (int id = 0; id < kEffectIdCount; ++id) {
                const test_seams::SoundEffect* r = test_seams::SoundEffects[id];
                // A missing effect has no record and is passed over.
                for (int32_t b = 0; r && b < r->bufferCount; ++b)
                    if (r->buffers[b] == e.buffer) out.insert(static_cast<EffectId>(id));
            }
        }
        return out;
    }
};

// An event to run and the exact effects it must start; an empty set demands silence.
struct SoundCase {
    const char* event;
    std::function<void()> run;
    std::set<EffectId> sounds;
};

TEST_F(ActorSoundTest, EachEventRestartsItsEffect) {
    const int32_t ex = 300, ey = 300;
    const SoundCase cases[] = {
        {"fire", [] { fireShot(0); }, {SHOOT1}},
        {"no free shot",
         [] {
             // Takes every shot slot, so fireShot finds none free and must stay silent.
             for (int i = 0; i < kShotCount; ++i) putShot(i, 0, 0);
             fireShot(0);
         },
         {}},
        {"ship takes a tank",
         [] {
             // Ship positions count sixteenths of a pixel: 1600 is pixel 100, which with 16-pixel
             // cells is cell 6. The tank in cell 7 is the next one along x, and the speed set
             // below carries the ship into it.
             setCell(7, 6, TILE_TANK);
             putShip(0, 1600, 1600, 0);
             PlayerShip[0].vx = 64;
             updateShip(0);
         },
         {TANK}},
        {"ship hits a mine",
         [] {
             setCell(7, 6, TILE_MINE);
             putShip(0, 1600, 1600, 0);
             PlayerShip[0].vx = 64;
             updateShip(0);
         },
         {MIENE}},
        {"ship bounces off growth",
         [] {
             setCell(7, 6, TILE_GROWTH);
             putShip(0, 1600, 1600, 0);
             PlayerShip[0].vx = 64;
             updateShip(0);
         },
         {}},
        {"ship lost",
         [] {
             // Energy below zero is what makes checkShipLoss take the ship.
             Energy[0] = -1;
             checkShipLoss(0);
         },
         {GOINGDN}},
        {"shot into block",
         [] {
             // Shots are placed in pixels, and 320 / 16 puts this one on cell 20, 20.
             setCell(20, 20, TILE_BLOCK);
             putShot(0, 320, 320);
             updateShots();
         },
         {BLOCKGETR}},
        {"shot into mine",
         [] {
             setCell(20, 20, TILE_MINE);
             putShot(0, 320, 320);
             updateShots();
         },
         {MIENE}},
        {"shot into Vrillox",
         [] {
             setCell(20, 20, TILE_VRILLOX);
             putShot(0, 320, 320);
             updateShots();
         },
         {}},
        {"spiker touches",
         [&] {
             // The same point in both units: sixteenths for the ship, whole pixels for the enemy.
             putShip(0, ex * 16, ey * 16, 0);
             putEnemy(0, ENEMY_SPIKER, ex, ey);
             updateEnemies();
         },
         {FRESS}},
        {"carrier touches",
         [&] {
             // Unlike the spiker, a carrier that touches the ship also blows up, hence two
             // effects.
             putShip(0, ex * 16, ey * 16, 0);
             putEnemy(0, ENEMY_CARRIER, ex, ey);
             updateEnemies();
         },
         {FRESS, EXPL2}},
        {"carrier shot",
         [&] {
             putEnemy(0, ENEMY_CARRIER, ex, ey);
             putShot(0, ex, ey);
             updateEnemies();
         },
         {EXPL2}},
        {"spiker shot",
         [&] {
             putEnemy(0, ENEMY_SPIKER, ex, ey);
             putShot(0, ex, ey);
             updateEnemies();
         },
         {BING}},
        {"spiker shot with no free effect",
         [&] {
             // With every effect slot taken, the same hit as in the case before makes no sound.
             for (Effect& e : effects) e.kind = EFFECT_BLAST;
             putEnemy(0, ENEMY_SPIKER, ex, ey);
             putShot(0, ex, ey);
             updateEnemies();
         },
         {}},
        {"armoured orb shot",
         [&] {
             // param is the armour left: at 1 a shot only knocks, at 0 the next case's shot
             // destroys the orb.
             putEnemy(0, ENEMY_ORB, ex, ey).param = 1;
             putShot(0, ex, ey);
             updateEnemies();
         },
         {KNACK}},
        {"last orb armour shot",
         [&] {
             putEnemy(0, ENEMY_ORB, ex, ey).param = 0;
             putShot(0, ex, ey);
             updateEnemies();
         },
         {EXPL1}},
        {"lifebug caught",
         [&] {
             putShip(0, ex * 16, ey * 16, 0);
             putEnemy(0, ENEMY_LIFEBUG, ex, ey);
             updateEnemies();
         },
         {GOINGUP}},
        {"lifebug shot",
         [&] {
             putEnemy(0, ENEMY_LIFEBUG, ex, ey);
             putShot(0, ex, ey);
             updateEnemies();
         },
         {GOINGDN}},
        {"title wave arrives",
         [&] {
             // The same meeting as in the carrier case above, but on the title screen it must be
             // silent, or the wave behind the menu would be heard.
             GameScreen = SCREEN_TITLE;
             putShip(0, ex * 16, ey * 16, 0);
             putEnemy(0, ENEMY_CARRIER, ex, ey);
             updateEnemies();
         },
         {}},
    };
    for (const SoundCase& c : cases) {
        // The cases share one fixture, so leftovers such as filled shot slots, blasts or tiles
        // would change the next result.
        resetEnemyState();
        resetEffectState();
        resetShipState();
        resetShotState();
        std::fill(mapCells, mapCells + mapWidth * mapHeight, uint8_t{TILE_EMPTY});
        // Set for every case, as the title case changes it.
        GameScreen = SCREEN_PLAY;
        putShip(0, 1000 * 16, 1000 * 16, 0);
        c.run();
        EXPECT_EQ(played(), c.sounds) << c.event;
        plat::headless::clearSoundEvents();
    }
}

}  // namespace
}  // namespace vx::testing
