// Enemies: the catalogue and the rosters of the areas, and the spawner that
// brings new enemies in from the sides of the view.
#include "support/enemy_fixture.h"
#include "support/field_harness.h"

#include "enemies/enemies.h"
#include "enemies/enemy_catalogue.h"
#include "hero/camera.h"
#include "hero/player_state.h"
#include "kit/screen.h"
#include "world/area.h"
#include "world/tile_map.h"
#include "world/world_flags.h"

#include <gtest/gtest.h>

using namespace enemy_fixture;

namespace {

// ---- catalogue and rosters -----------------------------------------------------

TEST_F(EnemiesTest, MainDungeonFillsAllNineSlotsWithTheBigBeeLast) {
    enter("Main_01", room());
    const char* names[] = {"スライム", "スライム", "スライム", "ビー", "ビー",
                           "ビー",     "スライム", "スライム", "ビー"};
    const int behaviours[] = {1, 1, 3, 1, 1, 1, 2, 2, 2};
    for (int slot = 0; slot < 9; ++slot) {
        EXPECT_EQ(areaRoster[slot].behaviour, behaviours[slot]) << names[slot] << " in slot " << slot;
        EXPECT_EQ(areaRoster[slot].rosterSlot, slot);
        EXPECT_GT(enemyFrames[slot][0], 0) << "sheet of slot " << slot;
    }
    const EnemyRecord& bee = areaRoster[8];
    // The roster record carries measurements already multiplied by the scale, so the 32-pixel
    // frames of the sheet give a width of 64, and hit edges of 2 and 62 stand for 1 and 31 in the
    // sheet.
    EXPECT_EQ(bee.scale, 2);
    EXPECT_EQ(bee.width, 64);
    EXPECT_EQ(bee.height, 64);
    EXPECT_EQ(bee.hitLeft, 2);
    EXPECT_EQ(bee.hitTop, 2);
    EXPECT_EQ(bee.hitRight, 62);
    EXPECT_EQ(bee.hitBottom, 62);
    int w = 0, h = 0;
    ASSERT_EQ(kit::imageSize(enemyFrames[8][0], &w, &h), 0);
    EXPECT_EQ(w, 32) << "the sheet keeps its unscaled frames";
    EXPECT_EQ(h, 32);
    EXPECT_EQ(bee.fireDelay, bee.fireInterval);
    EXPECT_EQ(bee.maxLife, 120);
}

// The catalogue entry stays untouched. The fallback is applied while the area's roster is filled,
// so a shotDamage of 0 there becomes the contact damage here: 10 in slot 0 of Slime_01 and 12 in
// slot 3 of Main_01.
TEST_F(EnemiesTest, AKindWithOneDamageUsesItForBoth) {
    ASSERT_NE(findEnemyKind("スライム", 0), nullptr);
    EXPECT_EQ(findEnemyKind("スライム", 0)->contactDamage, 10);
    EXPECT_EQ(findEnemyKind("スライム", 0)->shotDamage, 0) << "the catalogue keeps the designed value";
    EXPECT_EQ(findEnemyKind("ウィスプ", 2)->shotDamage, 0);
    EXPECT_EQ(findEnemyKind("スライム", 7), nullptr);
    EXPECT_EQ(findEnemyKind("ゴースト", 0), nullptr);

    enter("Slime_01", room());
    EXPECT_EQ(areaRoster[0].contactDamage, 10);
    EXPECT_EQ(areaRoster[0].shotDamage, 10);
    EXPECT_EQ(areaRoster[4].contactDamage, 20) << "a kind with both keeps both";
    EXPECT_EQ(areaRoster[4].shotDamage, 9);
    EXPECT_EQ(areaRoster[4].width, 256);
    enter("Main_01", room());
    EXPECT_EQ(areaRoster[3].contactDamage, 12);
    EXPECT_EQ(areaRoster[3].shotDamage, 12);
}

TEST_F(EnemiesTest, AnAreaWithoutARosterLeavesEmptySlotsThatMakeNothing) {
    // Main_01 fills all nine slots first, so the defaults checked below show that the next entry
    // wipes the old roster and its sheets.
    enter("Main_01", room());
    enter("Home_01", room());
    for (int slot = 0; slot < 9; ++slot) {
        const EnemyRecord& e = areaRoster[slot];
        EXPECT_EQ(e.life, 0) << slot;
        EXPECT_EQ(e.scale, 1);
        EXPECT_EQ(e.fireInterval, 100);
        EXPECT_EQ(e.dropChance, 60);
        EXPECT_EQ(e.bossNumber, -1);
        EXPECT_EQ(e.weakness, -1);
        EXPECT_EQ(e.burstCount, 0);
        EXPECT_EQ(enemyFrames[slot][0], 0) << "no sheet in slot " << slot;
    }
    make(0, 3, 200, 200);
    EXPECT_EQ(enemies[0].life, 0) << "an empty roster slot makes no enemy";
}

TEST_F(EnemiesTest, ABeatenBossIsNotMadeAgain) {
    enter("Slime_02", room());
    make(0, 4, 200, 100);
    EXPECT_EQ(enemies[0].life, 1600);
    worldFlags.bossDefeated[0] = 1;
    MapLayout layout = room();
    // Each placement keeps its own pool slot. The boss of roster slot 4 is left out, yet the slime
    // behind it still lands in enemies[1] and does not move up into slot 0.
    layout.enemies = {{5, 5, 4}, {10, 11, 0}};
    enter("Slime_02", layout);
    EXPECT_EQ(enemies[0].life, 0);
    EXPECT_EQ(enemies[1].life, 36);
}

// Roster slots 9 to 13 all yield records whose rosterSlot is 9. The requested number only picks
// the path: 9 stands still, 10 and 12 go sideways, 11 and 13 go down, with 12 and 13 at double
// speed. Slot 12 thus moves from 320 to 324 in one update.
TEST_F(EnemiesTest, NeedleTrapsPatrolAsTheirSlotSays) {
    enter("Slime_01", room());
    struct Case {
        int rosterSlot;
        int dx, dy; // direction of travel in the first frames
    } cases[] = {{9, 0, 0}, {10, 1, 0}, {11, 0, 1}, {12, 1, 0}, {13, 0, 1}};
    for (const Case& c : cases) {
        for (EnemyRecord& e : enemies) e.life = 0;
        enemyCount = 0;
        player.x = 0; // traps face the hero; put it on the left so they walk right
        EnemyRecord& e = make(0, c.rosterSlot, 320, 160);
        e.facing = 1;
        EXPECT_EQ(e.rosterSlot, 9);
        EXPECT_EQ(e.life, 999);
        EXPECT_EQ(e.contactDamage, 20);
        EXPECT_EQ(e.weakness, 99);
        double speed = c.rosterSlot >= 12 ? 4 : 2;
        updateEnemy(0);
        EXPECT_DOUBLE_EQ(e.posX - 320, c.dx * speed) << "slot " << c.rosterSlot;
        EXPECT_DOUBLE_EQ(e.posY - 160, c.dy * speed) << "slot " << c.rosterSlot;
    }
}

// ---- the spawner ---------------------------------------------------------------

class SpawnerTest : public EnemiesTest {
protected:
    void SetUp() override {
        EnemiesTest::SetUp();
        MapLayout layout = room(100);
        // A pit without a floor in columns 55..70.
        for (int r = 13; r < 15; ++r)
            for (int c = 55; c <= 70; ++c) layout.rows[r][size_t(c)] = '.';
        layout.spawnSlots = {1, 0, 0, 0, 0, 0};
        enter("Slime_02", layout);
        // Interval and limit are set after entering, so that loading the map cannot replace them.
        // With a limit of 1000 no test meets the limit unless it lowers it.
        area.spawnInterval = 0; // every frame is due
        area.spawnLimit = 1000;
    }
    // Runs one due spawner step with the hero at x moving at vx; returns the
    // new enemy or nullptr.
    const EnemyRecord* spawnOnce(int x, double vx) {
        // Emptying the pool first means that the only live record afterwards is the one just
        // spawned. The pointer returned leads into the pool, so a second call overwrites what the
        // first result shows.
        for (EnemyRecord& e : enemies) e.life = 0;
        enemyCount = 0;
        spawner.spawnedCount = 0;
        spawner.spawnTimer = 0;
        harness::placeHero(x, heroY);
        player.vx = vx;
        updateSpawner(fieldViewFor(player.x).left());
        for (const EnemyRecord& e : enemies)
            if (e.life > 0) return &e;
        return nullptr;
    }
    bool cameFromLeft(const EnemyRecord& e) const { return e.x < fieldViewFor(player.x).left(); }
};

TEST_F(SpawnerTest, StandingStillPicksEitherSideAboutEvenly) {
    const int trials = 2000;
    int left = 0;
    for (int i = 0; i < trials; ++i) {
        const EnemyRecord* e = spawnOnce(1600, 0);
        ASSERT_NE(e, nullptr);
        left += cameFromLeft(*e) ? 1 : 0;
    }
    double share = double(left) / trials;
    // The expected share is 51/101, about 0.505. Over 2000 trials its standard deviation is about
    // 0.011, so the bounds lie more than three deviations away on either side.
    EXPECT_GT(share, 0.465) << "51 of 101 draws give the left side";
    EXPECT_LT(share, 0.545);
}

TEST_F(SpawnerTest, SideFollowsTheHeroExceptNearTheMapsEnds) {
    struct Case {
        int x;
        double vx;
        bool left;
        const char* why;
    } cases[] = {
        {1600, 3, false, "walking right: ahead of the hero"},
        {1600, -3, true, "walking left: ahead of the hero"},
        {300, -3, false, "near the start: always from the right"},
        {2900, 3, true, "near the end: always from the left"},
    };
    for (const Case& c : cases) {
        const EnemyRecord* e = spawnOnce(c.x, c.vx);
        ASSERT_NE(e, nullptr) << c.why;
        EXPECT_EQ(cameFromLeft(*e), c.left) << c.why;
        int viewLeft = fieldViewFor(c.x).left();
        // The entry points lie at the very edges of a 640-pixel view. An enemy 64 pixels wide
        // placed at viewLeft - 63 covers one pixel column of it, and one at viewLeft + 639 starts
        // in the last column.
        EXPECT_EQ(e->x, c.left ? viewLeft - 63 : viewLeft + 639) << c.why;
        EXPECT_EQ(e->fromSpawner, 1);
        EXPECT_EQ(spawner.spawnedCount, 1);
        EXPECT_EQ(enemyCount, 1);
        EXPECT_EQ(spawner.spawnTimer, 0);
    }
}

TEST_F(SpawnerTest, AWalkerFallsToTheFloorOrToTheLowestRowOverAPit) {
    // Walking right from x 1600 the new enemy enters at column 60, over the pit.
    const EnemyRecord* overPit = spawnOnce(1600, 3);
    ASSERT_NE(overPit, nullptr);
    EXPECT_EQ(overPit->x / 32, 60);
    // The walker is two cells high. Without a floor it is put at row 13, y 416, while a floor in
    // row 13 puts it at row 11, y 352.
    EXPECT_EQ(overPit->y, (15 - 2) * 32) << "never below row 15 - ht";
    // Walking left it enters over the floor of row 13.
    const EnemyRecord* overFloor = spawnOnce(1600, -3);
    ASSERT_NE(overFloor, nullptr);
    EXPECT_EQ(overFloor->y, 11 * 32);
}

TEST_F(SpawnerTest, AnEmptyRosterSlotSpawnsNothingAndCountsNothing) {
    spawnSlotAllowed[0] = 0;
    spawnSlotAllowed[5] = 1; // the slime dungeon has five kinds: slot 5 is empty
    EXPECT_EQ(spawnOnce(1600, 3), nullptr);
    EXPECT_EQ(enemyCount, 0);
    EXPECT_EQ(spawner.spawnedCount, 0);
}

TEST_F(SpawnerTest, NothingSpawnsOnAOneScreenMapOrAtTheLimit) {
    area.spawnLimit = 0;
    EXPECT_EQ(spawnOnce(1600, 3), nullptr);
    area.spawnLimit = 1000;
    area.spawnBlocked = 1;
    EXPECT_EQ(spawnOnce(1600, 3), nullptr);
    MapLayout small = room(20);
    small.spawnSlots = {1, 0, 0, 0, 0, 0};
    // Entering a map again clears spawnBlocked, so this last check depends on the width alone: 20
    // columns of 32 pixels are 640, no wider than the view.
    enter("Slime_03", small, 64);
    area.spawnInterval = 0;
    area.spawnLimit = 1000;
    EXPECT_EQ(spawnOnce(64, 3), nullptr);
}
} // namespace
