// The hero hurt: spikes under his feet, the damage rule, zero life, and far
// positions held in reach.
#include "enemies/enemies.h"
#include "field/map_entry.h"
#include "frame/options.h"
#include "hero/damage.h"
#include "hero/player_state.h"
#include "player/player_shots.h"
#include "support/field_harness.h"
#include "support/hero_field.h"
#include "support/hero_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

using namespace hero_fixture;

namespace {

// ---- damage --------------------------------------------------------------------

struct SpikeCase {
    const char* name;
    const char* floorRow; // row 13 under the hero at x 0: feet at columns 0 and 1
    int defence;
    int lifeLost;
};

class Spikes : public ::testing::TestWithParam<SpikeCase> {};

// The map gets thirteen empty rows, the case's row as row 13 and solid floor below. After one
// frame the invulnerability has already counted from 40 to 39, while the flash still stands at 24.
TEST_P(Spikes, HurtByEightWhenNoSolidFootCarries) {
    const SpikeCase& c = GetParam();
    std::vector<std::string> rows(13, "");
    rows.push_back(c.floorRow);
    rows.push_back("##############################");
    loadMap(rows);
    standHeroOn(0, 13);
    player.defenceLevel = c.defence;
    frame(0);
    EXPECT_EQ(128 - player.life, c.lifeLost);
    if (c.lifeLost > 0) {
        EXPECT_EQ(player.invulnerableTimer, 40 - 1);
        EXPECT_EQ(player.lifeFlashTimer, 24);
        EXPECT_EQ(activeEffectsOfKind(8), 1);
    }
}

// One foot on solid or one-way ground carries the hero, but a gap under the other foot does not.
// Defence 5 costs the same 8 as defence 1, so spikes pass defence by.
INSTANTIATE_TEST_SUITE_P(
    Floors, Spikes,
    ::testing::Values(SpikeCase{"BothFeet", "^^", 1, 8}, SpikeCase{"BothFeetHighDefence", "^^", 5, 8},
                      SpikeCase{"AstrideSolid", "^#", 1, 0}, SpikeCase{"AstrideSolidOtherSide", "#^", 1, 0},
                      SpikeCase{"AstrideOneWay", "^=", 1, 0}, SpikeCase{"OtherFootOverAGap", "^.", 1, 8}),
    [](const auto& info) { return std::string(info.param.name); });

// The first frame hurts and leaves the timer at 39, so it reaches 0 at the end of frame 40. Life
// is then 128 - 8 = 120, and frame 41 hurts again, down to 112.
TEST(SpikesOnce, InvulnerabilityKeepsTheHeroSafeFor40Frames) {
    std::vector<std::string> rows(13, "");
    rows.push_back("^^^^^^^^^^^^^^^^^^^^");
    loadMap(rows);
    standHeroOn(0, 13);
    frames(40, 0);
    EXPECT_EQ(player.life, 120);
    frame(0);
    EXPECT_EQ(player.life, 112);
}

struct DamageCase {
    int attack;
    int defence;
    int invulnerable;
    int lifeLost;
};

class DamageRule : public HeroTest, public ::testing::WithParamInterface<DamageCase> {};

// The loss is attack minus defence, at least 1 and at most the life left: 10 - 1 = 9, 3 - 5
// becomes 1, and 199 stops at 128. No frame runs after hurtPlayer, so the timer still reads its
// full 24. The push goes against the facing.
TEST_P(DamageRule, CostsAtLeastOneLifeUnlessInvulnerable) {
    const DamageCase& c = GetParam();
    player.defenceLevel = c.defence;
    player.invulnerableTimer = c.invulnerable;
    player.facing = 1;
    hurtPlayer(c.attack);
    EXPECT_EQ(128 - player.life, c.lifeLost);
    if (c.lifeLost > 0) {
        EXPECT_EQ(player.invulnerableTimer, 24);
        EXPECT_DOUBLE_EQ(player.vx, -2.5);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DamageRule,
                         ::testing::Values(DamageCase{10, 1, 0, 9}, DamageCase{3, 5, 0, 1},
                                           DamageCase{0, 1, 0, 1}, DamageCase{200, 1, 0, 128},
                                           DamageCase{10, 1, 1, 0}));

TEST_F(HeroTest, ZeroLifeEndsTheGameBeforeAnyMapStep) {
    harness::start(); // game over pauses on the kit's clock
    loadMap(flatRoom);
    standHeroOn(128, 13);
    player.life = 0;
    player.fineY = 500; // below the map in the same frame
    frame(0);
    EXPECT_EQ(player.gameOver, 1);
    double y = player.fineY;
    frame(jump);
    EXPECT_EQ(player.fineY, y); // the update does nothing after death
}

// Fractions are cut toward zero, and the result is held within one thousand million either way.
// Two such values add up to 2000000000 at most, which still fits a 32-bit int. NaN has no order to
// clamp by and becomes 0.
TEST(PositionConversion, HoldsFarPositionsWhereSumsCannotOverflow) {
    EXPECT_EQ(truncateToInt(3.99), 3);
    EXPECT_EQ(truncateToInt(-3.99), -3);
    EXPECT_EQ(truncateToInt(1e12), 1000000000);
    EXPECT_EQ(truncateToInt(-1e300), -1000000000);
    EXPECT_EQ(truncateToInt(std::nan("")), 0);
}
// ---- records at the limits of int -------------------------------------------------
// A save or the debug settings may hold any number; what play does with it
// stops at the limits of int instead of wrapping round.

TEST_F(HeroTest, DamageFromAnyRecordSaturates) {
    struct Case {
        int life, defence, attack, lifeAfter;
    };
    // In the first and third cases the subtraction itself would overflow: 0 - INT_MIN is one more
    // than INT_MAX. In the second, the least loss of 1 would wrap a life of INT_MIN round to
    // INT_MAX.
    for (Case c : {Case{128, INT_MIN, 10, 0}, Case{INT_MIN, INT_MAX, 10, 0}, Case{INT_MAX, INT_MIN, 0, 0},
                   Case{INT_MAX, INT_MAX, INT_MIN, INT_MAX - 1}}) {
        player.life = c.life;
        player.defenceLevel = c.defence;
        // The hit of the case before leaves the hero invulnerable, which would cancel this one.
        player.invulnerableTimer = 0;
        hurtPlayer(c.attack);
        EXPECT_EQ(player.life, c.lifeAfter) << c.life << " " << c.defence << " " << c.attack;
    }
    // The options are shared by all tests in the program, so they are put back at the end.
    PlayerOptions kept = options;
    options.damage = damageHalf;
    // INT_MAX is odd, so its half rounds up to 1073741824. Adding 1 before dividing would
    // overflow.
    EXPECT_EQ(assistedLoss(INT_MAX), INT_MAX / 2 + 1);
    options = kept;
}

TEST_F(HeroTest, SpikesUnderAHeroWithTheLeastLifeKeepHimDead) {
    std::vector<std::string> rows(13, "");
    rows.push_back("^^");
    rows.push_back("##############################");
    loadMap(rows);
    standHeroOn(0, 13);
    // Taking 8 more from this life would wrap it to a large positive number and bring him back to
    // life.
    player.life = INT_MIN;
    frame(0);
    EXPECT_EQ(player.life, 0);
}

TEST_F(HeroTest, RisingIntoAMapWithTheGreatestJumpLevelStillRises) {
    for (int level : {INT_MAX, INT_MIN, 5000}) {
        player.jumpLevel = level;
        placeHeroAtEdge(true);
        // The sum is made in double, so INT_MAX + 9 does not wrap. Level 5000 gives -5009.
        EXPECT_DOUBLE_EQ(player.vy, -(9.0 + level)) << level;
    }
}

TEST_F(HeroTest, ShotsOfAnyLevelNeverWrapAnEnemysLife) {
    for (int level : {INT_MIN, INT_MAX}) {
        player.shotLevel[shotNormal] = level;
        // The damage follows from the level, so the values are read after it is set.
        ShotValues v = shotValues(shotNormal);
        EnemyRecord& enemy = enemies[0];
        enemy.life = 100;
        enemy.maxLife = 100;
        enemy.weakness = -1; // every shot kind hurts
        // Several hits in a row keep pushing past the limit once it is reached. Healing is not
        // held at maxLife: from 100 of 100 it climbs to INT_MAX.
        for (int hit = 0; hit < 4; ++hit) damageEnemy(0, v.damage, shotNormal, 0);
        if (level < 0)
            EXPECT_EQ(enemy.life, INT_MAX) << "healed to the limit, never round to below zero";
        else
            EXPECT_EQ(enemy.life, 0);
    }
}

} // namespace
