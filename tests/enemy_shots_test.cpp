// Enemy shots (fans, bursts, the sky dropper, walls, the shield, hits on the
// hero), the effects pool, and a scene of enemies, shots and effects as a
// picture.
#include "support/enemy_fixture.h"
#include "support/field_harness.h"
#include "support/golden_picture.h"

#include "enemies/effects.h"
#include "enemies/enemies.h"
#include "enemies/enemy_shots.h"
#include "field/platforms.h"
#include "frame/game_state.h"
#include "hero/player_state.h"
#include "kit/headless.h"
#include "kit/screen.h"
#include "kit/system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

using namespace enemy_fixture;

namespace {

// ---- enemy shots -------------------------------------------------------------------

class ShotTest : public EnemiesTest {
protected:
    void SetUp() override {
        EnemiesTest::SetUp();
        enter("Slime_01", room());
    }
    // The boss, due to fire, facing right.
    EnemyRecord& dueBoss() {
        // The record goes into slot 0, the index the tests hand to enemyFire.
        EnemyRecord& e = make(0, 4, 100, 100);
        e.facing = 1;
        // One short of the delay, so the next enemyFire call brings the timer up to it and fires
        // at once.
        e.fireTimer = e.fireDelay - 1;
        return e;
    }
    static std::vector<int> activeShotSlots() {
        std::vector<int> slots;
        for (int i = 0; i < enemyShotCapacity; ++i)
            if (enemyShots[i].shotActive == 1) slots.push_back(i);
        return slots;
    }
};

TEST_F(ShotTest, TheSlimeKingFiresAFanOfFortyOne) {
    EnemyRecord& e = dueBoss();
    // Sounds started so far are taken out of the list first, so the last check sees only what the
    // volley plays.
    kit::headless::takeStartedSounds();
    enemyFire(0);
    ASSERT_EQ(enemyShotCount, 41);
    // The game's step is a float. Rounding pi / 64 to float is off by about 1.4e-9, which grows to
    // 2.7e-8 over twenty steps, so a step in full double precision would miss the 1e-9 tolerance
    // below. The later comparison with the exact value allows 1e-6 for this reason.
    const double step = static_cast<float>(std::numbers::pi / 64);
    for (int i = 0; i < 41; ++i) {
        const EnemyShot& s = enemyShots[i];
        // Shot 20 is the middle one at angle 0; shots 0 and 40 lie twenty steps to either side,
        // about 56 degrees each way.
        EXPECT_NEAR(s.shotAngle, (i - 20) * step, 1e-9) << i;
        EXPECT_NEAR(s.shotDX, std::cos(s.shotAngle) * 3, 1e-9);
        EXPECT_EQ(s.shotLife, 255);
        EXPECT_EQ(s.shotPower, 9);
    }
    EXPECT_NEAR(enemyShots[0].shotAngle, -20 * std::numbers::pi / 64, 1e-6);
    // Origin: the hit box's right edge less two scaled pixels, mid height.
    EXPECT_EQ(enemyShots[0].shotX, 100 + 52 * 4 - 8);
    // The box starts 112 pixels below the record's y and is 256 - 112 = 144 high. Half of that is
    // 72, and 12 comes off to centre the shot on the point: 100 + 72 - 12 + 112 = 272.
    EXPECT_EQ(enemyShots[0].shotY, 100 + (64 * 4 - 28 * 4) / 2 - 12 + 28 * 4);
    EXPECT_EQ(e.fireTimer, 0);
    // After a full volley the delay shrinks to 8, the gap inside a burst, and burstIndex counts
    // the volleys already fired.
    EXPECT_EQ(e.fireDelay, 8);
    EXPECT_EQ(e.burstIndex, 1);
    EXPECT_EQ(kit::headless::takeStartedSounds(), std::vector<std::string>{"se_enemy_shot01.wav"});
}

TEST_F(ShotTest, AFullPoolCutsTheFanAndTheEnemyTriesAgain) {
    // Slots and count are set together, leaving ten free slots at the end of the pool. The fan
    // fills them in order from its first angle, so steps -20 to -11 appear and the other 31 shots
    // are dropped.
    for (int i = 0; i < 990; ++i) enemyShots[i].shotActive = 1;
    enemyShotCount = 990;
    EnemyRecord& e = dueBoss();
    enemyFire(0);
    EXPECT_EQ(enemyShotCount, 1000);
    const double step = static_cast<float>(std::numbers::pi / 64);
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(enemyShots[990 + i].shotAngle, (i - 20) * step, 1e-9) << "first of the fan";
    // The call raised the timer to the delay, but the cut volley neither reset it nor shortened
    // the delay, so the enemy is still due on the next frame.
    EXPECT_EQ(e.fireTimer, e.fireDelay) << "timers unchanged";
    EXPECT_EQ(e.burstIndex, 0);
}

TEST_F(ShotTest, AFanWithoutADivisorStaysOnOneLine) {
    EnemyRecord& e = dueBoss();
    e.spreadCount = 3;
    // Dividing by this zero would make the step infinite, and the middle shot, zero steps from the
    // centre, would become NaN. All three shots must come out at exactly 0 instead.
    e.spreadDivisor = 0;
    enemyFire(0);
    ASSERT_EQ(enemyShotCount, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(std::isfinite(enemyShots[i].shotAngle));
        EXPECT_EQ(enemyShots[i].shotAngle, 0.0);
    }
}

TEST_F(ShotTest, ABurstOfThreeComesEightFramesApartEveryIntervalPlusSixteen) {
    EnemyRecord& e = make(0, 1, 100, standingY);
    e.burstCount = 3;
    // fireDelay is the wait now running and changes within a burst; fireInterval is the long wait
    // that returns after it. Both start at 110, so the first volley comes at frame 110.
    e.fireInterval = e.fireDelay = 110;
    std::vector<int> volleys;
    for (int frame = 1; frame <= 400; ++frame) {
        int before = enemyShotCount;
        enemyFire(0);
        // Nothing updates the shots in this loop, so the count can only grow, and a rise marks a
        // volley.
        if (enemyShotCount > before) volleys.push_back(frame);
    }
    // Volleys at 110, 118 and 126 complete one burst; the long wait then starts from the last of
    // them, giving 126 + 110 = 236.
    EXPECT_EQ(volleys, (std::vector<int>{110, 118, 126, 236, 244, 252, 362, 370, 378}));
}

TEST_F(ShotTest, KindsWithoutBurstsNeverFire) {
    EnemyRecord& e = make(0, 0, 100, standingY); // スライム 0
    EXPECT_EQ(e.burstCount, 0);
    for (int f = 0; f < 300; ++f) enemyFire(0);
    EXPECT_EQ(enemyShotCount, 0);
}

TEST_F(ShotTest, TheSkyDropperDropsTheEnemyOfSlotEight) {
    enter("Earth_01", room());
    EnemyRecord& dropper = make(0, 7, 100, 1);
    EXPECT_EQ(dropper.behaviour, 14);
    dropper.fireTimer = dropper.fireDelay - 1;
    // Both counters are compared with their values from before the drop, so whatever entering the
    // map left in them does not matter.
    int spawnedBefore = spawner.spawnedCount, countBefore = enemyCount;
    enemyFire(0);
    EXPECT_EQ(enemyShotCount, 0);
    EXPECT_EQ(dropper.fireTimer, 0);
    // With the dropper in slot 0, the new enemy takes the next record.
    const EnemyRecord& shower = enemies[1];
    ASSERT_GT(shower.life, 0);
    EXPECT_EQ(shower.rosterSlot, 8);
    EXPECT_EQ(shower.y, -159);
    // The range is 640 pixels wide and centred on x + 32, the middle of the hero.
    EXPECT_GE(shower.x, player.x - 288);
    EXPECT_LE(shower.x, player.x + 352);
    EXPECT_GE(shower.riseSpeed, 2.0);
    EXPECT_LE(shower.riseSpeed, 8.0 + 1e-9);
    EXPECT_EQ(shower.fromSpawner, 1);
    EXPECT_EQ(enemyCount, countBefore + 1);
    EXPECT_EQ(spawner.spawnedCount, spawnedBefore + 1);
}

TEST_F(ShotTest, SizeClassesOneAndThreeFlyThroughWalls) {
    struct Case {
        int sizeColumn, hits;
    } cases[] = {{0, 1}, {3, 0}, {6, 1}, {9, 0}};
    // The hero stands far from column 0, so only the wall can make enemyShotHits return 1.
    harness::placeHero(900, heroY);
    for (const Case& c : cases) {
        EnemyShot& s = enemyShots[0];
        s = EnemyShot{};
        s.shotActive = 1;
        s.shotX = 0; // the wall of column 0
        s.shotY = 200;
        s.sizeColumn = c.sizeColumn;
        EXPECT_EQ(enemyShotHits(0), c.hits) << "size column " << c.sizeColumn;
    }
}

TEST_F(ShotTest, AShieldStopsTheSizesBelowItsLevel) {
    for (int level = 0; level <= 4; ++level) {
        for (int size = 0; size <= 3; ++size) {
            player.shieldLevel = level;
            player.shieldTimer = 10;
            player.invulnerableTimer = 30; // an unstopped shot flies on
            EnemyShot& s = enemyShots[0];
            s = EnemyShot{};
            s.shotActive = 1;
            s.shotX = heroX + 32 - 12;
            s.shotY = heroY + 32 - 12;
            s.sizeColumn = size * 3;
            // Size 0 needs level 1 and size 3 needs level 4, so level 0 stops nothing and level 4
            // stops all four sizes.
            bool stopped = size + 1 <= level;
            // A return of 1 means the shot is used up, whether or not it hurt anyone; a stopped
            // shot reports it too.
            EXPECT_EQ(enemyShotHits(0), stopped ? 1 : 0) << "level " << level << ", size " << size;
        }
    }
    player.shieldTimer = 0;
    EXPECT_EQ(player.life, 128);
}

TEST_F(ShotTest, AShotHurtsTheHeroWhereItsBodyIs) {
    player.defenceLevel = 1;
    EnemyShot& s = enemyShots[0];
    auto shootAt = [&](int cx, int cy) {
        s = EnemyShot{};
        s.shotActive = 1;
        // Positions are top left corners, so 12 is taken off to centre the shot on the given
        // point.
        s.shotX = cx - 12;
        s.shotY = cy - 12;
        s.shotPower = 10;
        return enemyShotHits(0);
    };
    EXPECT_EQ(shootAt(heroX + 20, heroY + 8), 1) << "the corner of the body counts";
    // With defence level 1, a shot of power 10 costs 9 life.
    EXPECT_EQ(player.life, 128 - 9);
    EXPECT_EQ(activeEffects(effectHurt), 1);
    // The hit has just made the hero invulnerable, which would hide the result of the crouching
    // check.
    player.invulnerableTimer = 0;
    player.crouching = 1;
    EXPECT_EQ(shootAt(heroX + 30, heroY + 20), 0) << "over a crouching hero";
    player.crouching = 0;
    EXPECT_EQ(shootAt(heroX + 30, heroY + 20), 1);
    EXPECT_EQ(shootAt(heroX + 30, heroY + 20), 0) << "invulnerable now";
}

TEST_F(ShotTest, DuringAPendingTransitionShotsNeitherHitNorLeave) {
    game.pendingTransition = 2;
    EnemyShot& s = enemyShots[0];
    s = EnemyShot{};
    s.shotActive = 1;
    s.shotX = heroX + 20;
    s.shotY = heroY + 20;
    s.shotDX = 1;
    s.shotLife = 255;
    // Copied after the speed and life are set, so the second shot differs only in its position.
    enemyShots[1] = s;
    enemyShots[1].shotX = -100; // off the map
    enemyShotCount = 2;
    updateEnemyShots();
    EXPECT_EQ(enemyShotCount, 2);
    EXPECT_EQ(player.life, 128);
    EXPECT_DOUBLE_EQ(s.shotX, heroX + 21) << "still moved";
    game.pendingTransition = 0;
    updateEnemyShots();
    EXPECT_EQ(enemyShotCount, 0);
    // The shot was given no power, yet the hit still costs one life.
    EXPECT_EQ(player.life, 127) << "the shot over the hero hits once the screen has settled";
}

TEST_F(ShotTest, AShotEndsAfterItsLife) {
    // Slot 3 is used with a count of 1, so the update has to search past empty slots and cannot
    // treat the count as an end index.
    EnemyShot& s = enemyShots[3];
    s = EnemyShot{};
    s.shotActive = 1;
    s.shotX = 200;
    s.shotY = 100;
    s.shotLife = 2;
    enemyShotCount = 1;
    updateEnemyShots();
    updateEnemyShots();
    EXPECT_EQ(s.shotActive, 1);
    // A life of 2 lasts for two updates; the third ends the shot and lowers the count.
    updateEnemyShots();
    EXPECT_EQ(s.shotActive, 0);
    EXPECT_EQ(enemyShotCount, 0);
}

// The loops stop at the end of each pool, whatever the count says, and find
// nothing alive in empty pools.
TEST_F(ShotTest, AWrongLiveCountNeverWalksPastThePools) {
    int life = player.life;
    enemyShotCount = 5000;
    enemyCount = 5000;
    effectCount = 5000;
    updateEnemyShots();
    updateEnemies();
    drawEffects();
    EXPECT_EQ(std::count_if(std::begin(enemyShots), std::end(enemyShots),
                            [](const EnemyShot& s) { return s.shotActive != 0; }),
              0);
    EXPECT_EQ(std::count_if(std::begin(enemies), std::end(enemies),
                            [](const EnemyRecord& e) { return e.life != 0; }),
              0);
    EXPECT_EQ(std::count_if(std::begin(effects), std::end(effects),
                            [](const Effect& e) { return e.fxActive != 0; }),
              0);
    EXPECT_EQ(player.life, life) << "nothing out of an empty pool touched the hero";
    enemyShotCount = enemyCount = effectCount = 0;
}

// ---- effects -------------------------------------------------------------------

TEST_F(EnemiesTest, EffectsTakeTheLowestFreeSlotAndEndAfterTheirLength) {
    spawnEffect(effectSpark, 8, 10, 10, 1, 0, 0);
    // A length of 2 ends this effect on the second draw, while the spark in slot 0 lives on.
    spawnEffect(effectExplosion, 2, 10, 10, 1, 0.5, 1.5);
    EXPECT_EQ(effectCount, 2);
    EXPECT_EQ(effects[1].fxKind, effectExplosion);
    drawEffects();
    drawEffects();
    EXPECT_EQ(effects[1].fxActive, 0);
    EXPECT_EQ(effectCount, 1);
    spawnEffect(effectHurt, 16, 0, 0, 1, 0, 0);
    EXPECT_EQ(effects[1].fxKind, effectHurt) << "the freed slot is taken again";
    // Two slots are already taken, so the last two of these calls find no room.
    for (int i = 0; i < effectCapacity; ++i) spawnEffect(effectSpark, 8, 0, 0, 1, 0, 0);
    EXPECT_EQ(effectCount, effectCapacity) << "a full pool drops the rest";
}

// ---- a scene, as a picture --------------------------------------------------------

TEST_F(EnemiesTest, GoldenSceneOfEnemiesShotsAndEffects) {
    MapLayout layout = room();
    layout.chipFile = "map_chip_slime.png"; // for the platform pictures
    layout.platforms = {{4, 9, platformRight}, {8, 8, 4}};
    enter("Slime_01", layout, 40, 100);
    // A fixed seed keeps random choices, and so the picture, the same on each run.
    kit::seedRandom(11);
    make(0, 0, 100, standingY);
    make(1, 1, 220, standingY).facing = -1;
    make(2, 4, 380, 416 - 256 - 1);
    make(3, 9, 330, 220);
    enemies[1].hurtTimer = 4; // still flashing in the last frame
    const double angles[] = {0, 0.5, 1.0, 2.0};
    for (int size = 0; size < 4; ++size)
        for (int colour = 0; colour < 4; ++colour) {
            EnemyShot& s = enemyShots[size * 4 + colour];
            s = EnemyShot{};
            s.shotActive = 1;
            s.shotX = 340 + colour * 40;
            s.shotY = 60 + size * 40;
            s.shotLife = 255;
            s.sizeColumn = size * 3;
            s.shotRow = colour;
            s.shotAngle = angles[size];
            // The slots are filled by hand, so the count has to be raised by hand as well.
            ++enemyShotCount;
        }
    spawnEffect(effectExplosion, 24, 520, 120, 1, 0.3, 1.5);
    spawnEffect(effectSpark, 8, 470, 330, 1, 0, 0);
    spawnEffect(effectBigHit, 12, 140, 300, 1, 0.7, 1.0);
    // Three frames are fewer than the shortest effect length, 8, so all three effects are still
    // showing in the compared picture.
    for (int f = 0; f < 3; ++f) {
        kit::setBlend(kit::Blend::None, 0);
        kit::clearScreen();
        updatePlatforms();
        updateEnemies();
        updateEnemyShots();
        // Effects are drawn last and so lie over whatever they overlap.
        drawEffects();
        kit::flip();
    }
    EXPECT_EQ(golden::compareShownPicture("enemies/scene"), "");
}
} // namespace
