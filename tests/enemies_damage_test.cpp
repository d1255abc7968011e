// Enemies: what a shot does to them, death, drops, the magical block, and a
// boss's fall with its finale.
#include "support/enemy_fixture.h"

#include "enemies/effects.h"
#include "enemies/enemies.h"
#include "enemies/enemy_shots.h"
#include "field/boss_finale.h"
#include "frame/game_state.h"
#include "items/pickups.h"
#include "kit/headless.h"
#include "world/area.h"
#include "world/tile_map.h"
#include "world/world_flags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace enemy_fixture;

namespace {

// ---- damage, death, drops -------------------------------------------------------

TEST_F(EnemiesTest, WeaknessDecidesWhatAShotDoes) {
    // A weakness of -2 lets the shot pass through, -1 takes damage from a kind it does not name,
    // and a kind's number takes damage from that kind: 2 is hurt by kind 2 but not by kind 1. 99
    // matches no shot kind, so the hit lands without damage.
    enter("Slime_01", room());
    struct Case {
        int weakness, kind, outcome, lifeLost;
    } cases[] = {
        {-2, 0, enemyHitPassed, 0},  {-1, 3, enemyHitDamaged, 5},  {2, 2, enemyHitDamaged, 5},
        {2, 1, enemyHitNoDamage, 0}, {99, 4, enemyHitNoDamage, 0},
    };
    for (const Case& c : cases) {
        EnemyRecord& e = make(0, 0, 300, standingY);
        e.weakness = c.weakness;
        // Empties the list of started sounds, so that the one read after the hit holds only what
        // this hit played.
        kit::headless::takeStartedSounds();
        EXPECT_EQ(damageEnemy(0, 5, c.kind, 0), c.outcome) << c.weakness << " vs " << c.kind;
        EXPECT_EQ(e.life, 36 - c.lifeLost);
        std::vector<std::string> sounds = kit::headless::takeStartedSounds();
        if (c.outcome == enemyHitDamaged) {
            EXPECT_EQ(e.hurtTimer, 4);
            EXPECT_EQ(enemyGauge.gaugeTimer, 300);
            // The gauge shows the life after the hit: 36 - 5 = 31.
            EXPECT_EQ(enemyGauge.gaugeLife, 31);
            EXPECT_EQ(enemyGauge.gaugeMaxLife, 36);
            EXPECT_EQ(sounds, std::vector<std::string>{"se_hit02.wav"});
        } else if (c.outcome == enemyHitNoDamage) {
            EXPECT_EQ(sounds, std::vector<std::string>{"se_nodamage.wav"});
        }
        // Frees slot 0 by hand, since a hit of 5 leaves the enemy alive and the next round uses
        // the same slot.
        e.life = 0;
        enemyCount = 0;
    }
}

TEST_F(EnemiesTest, DeathAtExactlyZeroAndBeyondFreesTheSlot) {
    enter("Slime_01", room());
    // 36 is the enemy's whole life and 500 far more. Both must leave exactly 0, because a slot
    // counts as free at that value and a negative life would not match it.
    for (int damage : {36, 500}) {
        EnemyRecord& e = make(0, 0, 300, standingY);
        e.fromSpawner = 1;
        spawner.spawnedCount = 1;
        e.dropChance = -1; // no pickup
        EXPECT_EQ(damageEnemy(0, damage, 0, 0), enemyHitDamaged);
        EXPECT_EQ(e.life, 0) << "free after a hit of " << damage;
        EXPECT_EQ(enemyCount, 0);
        EXPECT_EQ(spawner.spawnedCount, 0);
        // A hit that is survived sets this timer to 300; a deadly one leaves no gauge showing.
        EXPECT_EQ(enemyGauge.gaugeTimer, 0);
        EXPECT_EQ(activeEffects(effectExplosion), 1);
        EXPECT_EQ(freeEnemySlot(), 0);
        // Without this the first round's explosion would still be active and the second round
        // would count two.
        for (Effect& fx : effects) fx.fxActive = 0;
        effectCount = 0;
    }
}

TEST_F(EnemiesTest, TheMagicalShotLeavesABlockOnlyInAnEmptyCellOfTheMap) {
    MapLayout layout = room();
    layout.rows[12][20] = 'd';
    enter("Slime_01", layout);
    struct Case {
        int x, y;
        // Passed on as the last argument of damageEnemy, apart from the shot kind, which is 4 in
        // every case here.
        int magical;
        // The cell is the one under the middle of the 64-pixel enemy: for x = 300 that is (300 +
        // 32) / 32, column 10.
        int column, row, tileAfter;
    } cases[] = {
        {300, standingY, 1, 10, 12, 1},                  // under its feet: empty, becomes the block
        {300 + 64, standingY, 0, 12, 12, 0},             // not magical: nothing
        {20 * 32 - 32, standingY, 1, 20, 12, decorTile}, // a picture there: kept
        {40 * 32 + 10, standingY, 1, 41, 12, 0},         // right of the map: kept empty
    };
    for (const Case& c : cases) {
        EnemyRecord& e = make(0, 0, c.x, c.y);
        e.x = c.x;
        // 100 is more than the enemy's 36 life, so each hit kills and the slot is free for the
        // next case.
        damageEnemy(0, 100, 4, c.magical);
        EXPECT_EQ(map.tiles[c.column][c.row], c.tileAfter) << c.x;
    }
    EnemyRecord& below = make(0, 0, 300, 470);
    below.y = 470;
    damageEnemy(0, 100, 4, 1); // its feet are below the last row: nothing, no crash
    EXPECT_EQ(map.tiles[10][14], floorTile);
}

// The draws stand mostly in pairs, the last of one kind and the first of the next: in table 0, 58
// still gives kind 0 and 59 gives kind 3. The draw runs from 0 to 100 inclusive, so 100 needs a
// result too.
TEST_F(EnemiesTest, DropTablesAtTheirBoundaries) {
    struct Case {
        int table, draw, kind;
    } cases[] = {
        {0, 0, 0},   {0, 58, 0}, {0, 59, 3}, {0, 68, 3},  {0, 69, 5},  {0, 78, 5}, {0, 79, 1}, {0, 93, 1},
        {0, 94, 4},  {0, 98, 4}, {0, 99, 2}, {0, 100, 6}, {1, 30, 0},  {1, 31, 1}, {1, 70, 1}, {1, 71, 3},
        {1, 80, 3},  {1, 81, 5}, {1, 90, 5}, {1, 91, 4},  {1, 95, 4},  {1, 96, 2}, {1, 98, 2}, {1, 99, 6},
        {1, 100, 6}, {2, 0, 1},  {2, 50, 1}, {2, 51, 3},  {2, 65, 3},  {2, 66, 5}, {2, 80, 5}, {2, 81, 4},
        {2, 88, 4},  {2, 89, 2}, {2, 96, 2}, {2, 97, 6},  {2, 100, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dropPickupKind(c.table, c.draw), c.kind) << c.table << "/" << c.draw;
}

TEST_F(EnemiesTest, ASureDropLandsAtTheEnemysCentre) {
    enter("Slime_01", room());
    EnemyRecord& e = make(0, 4, 300, 100); // the boss always drops
    EXPECT_EQ(e.dropChance, 100);
    spawnDrop(0);
    ASSERT_EQ(pickupCount, 1);
    EXPECT_EQ(pickups[0].active, 1);
    // Pickup positions are top left corners: 128 reaches the middle of the 256-pixel boss and 16
    // goes back half a pickup, giving 412.
    EXPECT_EQ(pickups[0].x, 300 + 128 - 16);
    EXPECT_EQ(pickups[0].y, 100 + 128 - 16);
    EXPECT_EQ(pickups[0].life, 1200);
    // The pool is filled by hand; the active marks and pickupCount have to agree for it to be
    // truly full.
    for (Pickup& p : pickups) p.active = 1;
    pickupCount = pickupCapacity;
    spawnDrop(0); // a full pool: nothing, no crash
    EXPECT_EQ(pickupCount, pickupCapacity);
}

TEST_F(EnemiesTest, ABossFallWipesEveryEnemyAndShotAndStartsTheFinale) {
    MapLayout layout = room();
    // Two spawn slots start out allowed, so the check for zeros at the end shows that the fall
    // closed them.
    layout.spawnSlots = {1, 1, 0, 0, 0, 0};
    enter("Slime_02", layout);
    EnemyRecord& boss = make(0, 4, 300, 100);
    make(1, 0, 500, standingY);
    make(2, 1, 600, standingY).fromSpawner = 1;
    // The spawner's count and the shot below are set by hand, which gives the wipe something to
    // clear in each pool.
    spawner.spawnedCount = 1;
    enemyShots[5].shotActive = 1;
    enemyShotCount = 1;
    boss.life = 10;
    // The shot is passed as magical, so an ordinary enemy would leave a block in the cell checked
    // at the end, column 428 / 32 = 13 and row 356 / 32 = 11.
    EXPECT_EQ(damageEnemy(0, 10, 0, 1), enemyHitDamaged);
    // The flag is set by the deadly hit itself, before any frame of the finale has run.
    EXPECT_EQ(worldFlags.bossDefeated[0], 1);
    EXPECT_EQ(bossFinale.bossFinaleTimer, 256);
    EXPECT_EQ(bossFinale.bossFinaleBoss, 0);
    EXPECT_EQ(liveEnemies(), 0);
    EXPECT_EQ(enemyCount, 0);
    EXPECT_EQ(spawner.spawnedCount, 0);
    EXPECT_EQ(enemyShotCount, 0);
    EXPECT_EQ(enemyShots[5].shotActive, 0);
    for (int allowed : spawnSlotAllowed) EXPECT_EQ(allowed, 0);
    EXPECT_EQ(map.tiles[(300 + 128) / 32][(100 + 4 * 64) / 32], 0) << "no magical block under a boss";
}

TEST_F(EnemiesTest, TheSlimeKingsFinaleOpensItsWallForGood) {
    MapLayout layout = room();
    // Fills columns 32 to 38 of rows 7 to 12 with wall, the block that the finale has to clear.
    for (int r = 7; r <= 12; ++r)
        for (int c = 32; c <= 38; ++c) layout.rows[size_t(r)][size_t(c)] = '#';
    layout.enemies = {{10, 5, 4}, {20, 11, 0}};
    layout.spawnSlots = {1, 0, 0, 0, 0, 0};
    enter("Slime_04", layout, 128);
    // The boss stands first in the layout and so takes slot 0, the slot hit on the next line.
    ASSERT_GT(enemies[0].life, 0);
    damageEnemy(0, 1600, 0, 0);
    int blasts = 0;
    for (int f = 0; f < 256; ++f) {
        int before = activeEffects(effectExplosion);
        runBossFinale();
        // A frame counts as a blast when the number of active explosions rises in it, so
        // explosions left from the boss's death are not counted.
        blasts += activeEffects(effectExplosion) > before ? 1 : 0;
    }
    EXPECT_EQ(bossFinale.bossFinaleTimer, 0);
    // Integer division: 256 / 6 gives 42.
    EXPECT_EQ(blasts, 256 / 6) << "one every sixth frame";
    EXPECT_EQ(game.pendingTransition, 2);
    // Two opposite corners of the cleared block; the floor tile just outside it must stay as it
    // was.
    EXPECT_EQ(map.tiles[32][7], 0);
    EXPECT_EQ(map.tiles[38][12], 0);
    EXPECT_EQ(map.tiles[31][13], floorTile);

    // Goes to another map and back. The layout still contains the wall and both enemies, so what
    // is missing on return comes from the recorded defeat and not from the map file.
    enter("Slime_03", room());
    enter("Slime_04", layout, 128);
    EXPECT_EQ(map.tiles[35][10], 0) << "open again on re-entry";
    EXPECT_EQ(liveEnemies(), 0);
    EXPECT_EQ(enemyCount, 0);
    EXPECT_EQ(area.spawnBlocked, 1);
    // Allows a spawn slot here as well, so the two maps differ in the boss's defeat and not in
    // what their layouts permit.
    MapLayout other = room();
    other.spawnSlots = {1, 0, 0, 0, 0, 0};
    enter("Slime_03", other);
    EXPECT_EQ(area.spawnBlocked, 0) << "the rest of the area spawns as before";
}
} // namespace
