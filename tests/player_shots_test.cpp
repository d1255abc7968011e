// The hero's shots: each kind's values, aiming, magic and cooldown, and what
// a shot does to blocks, enemies and the map's edges.
#include "enemies/enemies.h"
#include "frame/game_state.h"
#include "frame/input.h"
#include "hero/player_state.h"
#include "player/player.h"
#include "player/player_shots.h"
#include "support/hero_field.h"
#include "support/hero_fixture.h"
#include "world/tile_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

using namespace hero_fixture;

namespace {

// ---- shots ---------------------------------------------------------------------

struct ShotCase {
    const char* name;
    // Indexes player.shotLevel, doubles as the number of the firing effect and, times six, gives
    // the shot's kindBase.
    int kind;
    int level;
    int power, range, speed; // owned bonus items
    // Magic taken for the whole request: a wide shot at level 1 pays 5.2 once for its three shots.
    double cost;
    int damage;
    int life;
    // Cooldown in frames before the next shot; in the table the bonus items shorten it by 2, such
    // as 8 to 6.
    int interval;
    int variant;
};

// WithParamInterface is mixed in instead of deriving from TestWithParam, because HeroTest already
// brings the ::testing::Test base and a second one would clash.
class ShotTable : public HeroTest, public ::testing::WithParamInterface<ShotCase> {};

// Levels and items must be set before firing, since the shot takes its damage and life from them
// at that moment. Slot 0 is enough to check, as the three wide shots share these values.
TEST_P(ShotTable, FiredShotCarriesTheKindsValues) {
    const ShotCase& c = GetParam();
    player.shotLevel[c.kind] = c.level;
    player.shotKind = c.kind;
    player.ownedItem[7] = c.power;
    player.ownedItem[8] = c.range;
    player.ownedItem[9] = c.speed;
    applyPadBits(0);
    firePlayerShot(c.kind);
    const PlayerShot& s = playerShots[0];
    // Stops here if nothing was fired, so the checks below do not report on an empty slot.
    ASSERT_EQ(s.active, 1);
    EXPECT_NEAR(128.0 - player.magic, c.cost, 1e-9);
    EXPECT_EQ(s.damage, c.damage);
    EXPECT_EQ(s.life, c.life);
    EXPECT_EQ(player.fireCooldown, c.interval);
    EXPECT_EQ(s.kindBase, 6 * c.kind);
    EXPECT_EQ(s.variant, c.variant);
    EXPECT_EQ(countActiveShots(), c.kind == shotWide ? 3 : 1);
    // One effect appears per request, even when the wide kind fills three slots.
    EXPECT_EQ(activeEffectsOfKind(c.kind), 1);
}

// Cost and damage grow evenly with the level: normal costs 3.0 + 0.4 per level, so 3.4 at level 1
// and 4.2 at level 3, and wide damage is 8 + 3 per level, so 8, 11 and 17. The items leave the
// cost alone.
INSTANTIATE_TEST_SUITE_P(Kinds, ShotTable,
                         ::testing::Values(ShotCase{"NormalL1", 0, 1, 0, 0, 0, 3.4, 19, 19, 8, 0},
                                           ShotCase{"NormalL3", 0, 3, 0, 0, 0, 4.2, 29, 21, 8, 3},
                                           ShotCase{"NormalL1Items", 0, 1, 1, 1, 1, 3.4, 24, 21, 6, 0},
                                           ShotCase{"WideL1", 1, 1, 0, 0, 0, 5.2, 11, 18, 9, 0},
                                           ShotCase{"WideL3", 1, 3, 0, 0, 0, 6.2, 17, 22, 9, 3},
                                           ShotCase{"WideL3Items", 1, 3, 1, 1, 1, 6.2, 20, 26, 7, 3},
                                           ShotCase{"WideL0", 1, 0, 0, 0, 0, 4.7, 8, 16, 9, 0},
                                           ShotCase{"LaserL1", 2, 1, 0, 0, 0, 3.6, 2, 26, 7, 0},
                                           ShotCase{"LaserL3", 2, 3, 0, 0, 0, 4.4, 4, 30, 7, 3},
                                           ShotCase{"LaserL3Items", 2, 3, 1, 1, 1, 4.4, 5, 34, 5, 3},
                                           ShotCase{"BreakL1", 3, 1, 0, 0, 0, 4.9, 27, 21, 10, 0},
                                           ShotCase{"BreakL3", 3, 3, 0, 0, 0, 5.9, 41, 23, 10, 3},
                                           ShotCase{"BreakL1Items", 3, 1, 1, 1, 1, 4.9, 34, 24, 8, 0},
                                           ShotCase{"MagicalL1", 4, 1, 0, 0, 0, 4.2, 15, 16, 9, 0},
                                           ShotCase{"MagicalL3", 4, 3, 0, 0, 0, 5.0, 19, 20, 9, 3},
                                           ShotCase{"MagicalL3Items", 4, 3, 1, 1, 1, 5.0, 22, 24, 7, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeroTest, WideShotFansOutAtThirtyDegrees) {
    player.shotLevel[1] = 1;
    applyPadBits(0);
    firePlayerShot(shotWide);
    // Thirty degrees rounded to single precision. It differs from pi / 6 in the eighth decimal, so
    // the strict comparisons below would fail with an exact pi / 6.
    constexpr double fan = 0.5235987901687622;
    EXPECT_DOUBLE_EQ(playerShots[0].angle, -fan);
    EXPECT_DOUBLE_EQ(playerShots[1].angle, 0.0);
    EXPECT_DOUBLE_EQ(playerShots[2].angle, fan);
    // Speed 8 split along the angle: about 6.93 across and 4 up. The y axis points down, so a
    // negative vy rises and slot 0 holds the upper shot.
    EXPECT_NEAR(playerShots[0].vx, 8 * std::cos(fan), 1e-9);
    EXPECT_NEAR(playerShots[0].vy, -8 * std::sin(fan), 1e-9);
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(playerShots[i].x, playerShots[0].x);
        EXPECT_DOUBLE_EQ(playerShots[i].y, playerShots[0].y);
    }
}

// Facing left turns the middle angle to pi while the slots keep their order of growing angle. With
// y pointing down, slot 0 at pi - fan is now the lower shot, the reverse of the right side.
TEST_F(HeroTest, WideShotToTheLeftFansAroundPi) {
    player.shotLevel[1] = 1;
    player.facing = -1;
    applyPadBits(0);
    firePlayerShot(shotWide);
    constexpr double fan = 0.5235987901687622;
    EXPECT_DOUBLE_EQ(playerShots[0].angle, std::numbers::pi - fan);
    EXPECT_DOUBLE_EQ(playerShots[1].angle, std::numbers::pi);
    EXPECT_DOUBLE_EQ(playerShots[2].angle, std::numbers::pi + fan);
}

// One direction of fire: the facing and held bits that go in, and the angle, muzzle offset and
// pose that must come out.
struct AimCase {
    const char* name;
    int facing;
    int bits;
    int crouching;
    double angle;
    // Offset from the hero's position to the shot's. Left mirrors right around x 20: 56 and -16
    // both lie 36 away from it. Crouching lowers the muzzle by 14, from 7 to 21 or from 34 to 48.
    int dx, dy;
    // 1 is level, 2 is up and 3 is down, whichever way the hero faces.
    int pose;
};

class Aim : public HeroTest, public ::testing::WithParamInterface<AimCase> {};

// The hero's state is written directly and no frame runs, so the shot depends on these fields and
// the pad bits alone, and the pose timer still has its full 20.
TEST_P(Aim, DirectionMuzzleAndPose) {
    const AimCase& c = GetParam();
    player.facing = c.facing;
    player.crouching = c.crouching;
    player.actionState = actionStand;
    applyPadBits(c.bits);
    firePlayerShot(shotNormal);
    const PlayerShot& s = playerShots[0];
    EXPECT_NEAR(s.angle, c.angle, 1e-12);
    EXPECT_EQ(s.x - player.x, c.dx);
    EXPECT_EQ(s.y - player.y, c.dy);
    EXPECT_EQ(player.aimPose, c.pose);
    EXPECT_EQ(player.aimPoseTimer, 20);
}

// Forty-five degrees. As y points down, -quarter aims up right and -3 * quarter aims up left.
constexpr double quarter = std::numbers::pi / 4;
INSTANTIATE_TEST_SUITE_P(
    Directions, Aim,
    ::testing::Values(AimCase{"LevelRight", 1, 0, 0, 0.0, 56, 7, 1},
                      AimCase{"LevelLeft", -1, 0, 0, std::numbers::pi, -16, 7, 1},
                      AimCase{"UpRight", 1, up, 0, -quarter, 48, -11, 2},
                      AimCase{"UpLeft", -1, up, 0, -3 * quarter, -8, -11, 2},
                      AimCase{"DownRight", 1, down, 0, quarter, 43, 34, 3},
                      AimCase{"DownWhileCrouchingIsLevel", 1, down, 1, 0.0, 56, 21, 1},
                      AimCase{"DownHoldWhileCrouching", 1, downHold, 1, quarter, 43, 48, 3},
                      AimCase{"UpHoldOverridesDown", 1, down | upHold, 0, -quarter, 48, -11, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeroTest, MagicExactlyEqualToTheCostStillFires) {
    // Written as base plus level share, like the cost itself, so that both round alike and the
    // test is about equality, not about a last bit.
    player.magic = 3.0 + 0.4 * 1;
    applyPadBits(0);
    firePlayerShot(shotNormal);
    EXPECT_EQ(countActiveShots(), 1);
    EXPECT_DOUBLE_EQ(player.magic, 0.0);
}

TEST_F(HeroTest, TooLittleMagicDropsTheRequestSilently) {
    // Just short of the 3.4 that a level 1 normal shot costs.
    player.magic = 3.39;
    applyPadBits(0);
    firePlayerShot(shotNormal);
    EXPECT_EQ(countActiveShots(), 0);
    // The refused press is forgotten, so it does not go off later when the magic has recovered.
    EXPECT_EQ(player.firePending, 0);
    EXPECT_EQ(player.fireCooldown, 0);
    EXPECT_EQ(player.aimPose, 0);
}

TEST_F(HeroTest, APressDuringTheCooldownFiresTheFrameItEnds) {
    frame(shot); // frame 1: fires, cooldown 8
    EXPECT_EQ(countActiveShots(), 1);
    frame(0);
    frame(shot); // frame 3: remembered
    EXPECT_EQ(player.firePending, 1);
    // The cooldown of 8 set in frame 1 covers frames 1 to 8, so the remembered press has to wait
    // through this loop.
    for (int f = 4; f <= 8; ++f) {
        frame(0);
        EXPECT_EQ(countActiveShots(), 1) << "frame " << f;
    }
    frame(0); // frame 9: cooldown over
    EXPECT_EQ(countActiveShots(), 2);
    EXPECT_EQ(player.firePending, 0);
    EXPECT_EQ(player.aimPoseTimer, 17 - 1); // a repeat shot keeps the later pose
}

// Repeating at the cooldown of 8 would add shots in frames 9, 17 and 25. Holding gives one press
// and therefore one shot.
TEST_F(HeroTest, HoldingFireShootsOnlyOnce) {
    frames(30, shot);
    EXPECT_EQ(countActiveShots(), 1);
}

TEST_F(HeroTest, FullPoolStillChargesAndCoolsDown) {
    // Occupies the slots by hand, and the counter is set to match, so that the request finds no
    // free place.
    for (PlayerShot& s : playerShots) s.active = 1;
    playerShotCount = playerShotCapacity;
    applyPadBits(0);
    firePlayerShot(shotNormal);
    EXPECT_NEAR(player.magic, 128.0 - 3.4, 1e-9);
    EXPECT_EQ(player.fireCooldown, 8);
    EXPECT_EQ(playerShotCount, playerShotCapacity);
    // The pool is global, so the made-up shots must not stay behind for the next test.
    clearPlayerShots();
}

// ---- shot hits -------------------------------------------------------------

struct BlockCase {
    const char* name;
    // Indexes the shot kinds as in ShotCase; it reaches the shot as kindBase, six times this
    // value.
    int kind;
    // Goes to ownedItem[10]; with 1 the normal shot and the laser break blocks too.
    int destroyPower;
    bool blockRemoved;
    // The expected return value of hitTestPlayerShot: 1 when the shot is used up, 0 when it flies
    // on.
    int vanishes;
    // Numbers of active effects of kind 9 and of kind 7.
    int bigHits, sparks;
};

class ShotOnBlock : public HeroTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(ShotOnBlock, BreaksOnlyWithTheBreakShotOrDestroyPower) {
    const BlockCase& c = GetParam();
    // The B stands in column 6 of row 5, which covers x 192 to 223 and y 160 to 191.
    loadMap({"", "", "", "", "", "......B", "", "", "", "", "", "", "", "####################"});
    player.ownedItem[10] = c.destroyPower;
    // The shot is built by hand, so that neither aiming nor magic plays a part in the hit.
    PlayerShot& s = playerShots[0];
    s = PlayerShot{};
    s.x = 6 * 32 + 2;
    s.y = 5 * 32 + 2; // centre inside the block
    s.kindBase = 6 * c.kind;
    s.life = 10;
    s.active = 1;
    playerShotCount = 1;
    EXPECT_EQ(hitTestPlayerShot(0), c.vanishes);
    // Tiles are indexed by column first, then row; 0 is an empty cell.
    EXPECT_EQ(map.tiles[6][5] == 0, c.blockRemoved);
    EXPECT_EQ(activeEffectsOfKind(9), c.bigHits);
    EXPECT_EQ(activeEffectsOfKind(7), c.sparks);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ShotOnBlock,
                         ::testing::Values(BlockCase{"Break", 3, 0, true, 1, 1, 0},
                                           BlockCase{"Normal", 0, 0, false, 1, 0, 1},
                                           BlockCase{"NormalWithDestroyPower", 0, 1, true, 1, 1, 0},
                                           BlockCase{"Laser", 2, 0, false, 0, 0, 0},
                                           BlockCase{"LaserWithDestroyPower", 2, 1, true, 0, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct EnemyHitCase {
    const char* name;
    int kind;
    // -1 lets every kind hurt, -2 lets shots pass, and a kind's number lets that kind alone hurt.
    int frontWeakness; // the enemy in slot 0
    int vanishes;
    int frontLoss, backLoss; // life lost by the front and the back enemy
    int bigHits, sparks;
};

class ShotOnEnemies : public HeroTest, public ::testing::WithParamInterface<EnemyHitCase> {};

// Two enemies overlap at the shot's centre; slot 0 is met first.
TEST_P(ShotOnEnemies, OnlyTheFirstEnemyHitCounts) {
    const EnemyHitCase& c = GetParam();
    for (EnemyRecord& e : enemies) e = EnemyRecord{};
    for (int i = 0; i < 2; ++i) {
        EnemyRecord& e = enemies[i];
        e.x = 300;
        e.y = 300;
        e.width = e.height = 64;
        e.hitLeft = e.hitTop = 0;
        // The hit box is relative to the enemy, so it covers 300 to 363 on both axes and contains
        // the shot at 320.
        e.hitRight = e.hitBottom = 63;
        e.life = e.maxLife = 500;
        e.bossNumber = -1;
        // The back enemy can be hurt by any kind, so its untouched life shows that the search
        // ended at the front one.
        e.weakness = i == 0 ? c.frontWeakness : -1;
    }
    enemyCount = 2;
    PlayerShot& s = playerShots[0];
    s = PlayerShot{};
    s.x = s.y = 320;
    s.kindBase = 6 * c.kind;
    s.damage = 10;
    s.life = 10;
    s.active = 1;
    playerShotCount = 1;
    EXPECT_EQ(hitTestPlayerShot(0), c.vanishes);
    EXPECT_EQ(500 - enemies[0].life, c.frontLoss);
    EXPECT_EQ(500 - enemies[1].life, c.backLoss);
    EXPECT_EQ(activeEffectsOfKind(9), c.bigHits);
    EXPECT_EQ(activeEffectsOfKind(7), c.sparks);
    for (EnemyRecord& e : enemies) e = EnemyRecord{};
    enemyCount = 0;
}

// A front enemy with weakness -2 takes nothing and leaves the shot flying, yet still keeps it from
// the one behind. The laser flies on after a hit and after a bounce.
INSTANTIATE_TEST_SUITE_P(Weaknesses, ShotOnEnemies,
                         ::testing::Values(EnemyHitCase{"AnyKindHurts", 0, -1, 1, 10, 0, 1, 0},
                                           EnemyHitCase{"WeakToItsKind", 3, 3, 1, 10, 0, 1, 0},
                                           EnemyHitCase{"ImmuneBounces", 0, 3, 1, 0, 0, 0, 1},
                                           EnemyHitCase{"PassThroughShieldsTheOneBehind", 0, -2, 0, 0, 0, 0,
                                                        0},
                                           EnemyHitCase{"LaserHitsAndKeepsFlying", 2, -1, 0, 10, 0, 1, 0},
                                           EnemyHitCase{"LaserOnImmuneKeepsFlying", 2, 0, 0, 0, 0, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeroTest, ALaserDamagesAgainInEveryFrameItOverlaps) {
    for (EnemyRecord& e : enemies) e = EnemyRecord{};
    EnemyRecord& e = enemies[0];
    e.x = e.y = 300;
    e.hitRight = e.hitBottom = 63;
    e.life = e.maxLife = 500;
    e.bossNumber = -1;
    e.weakness = -1;
    enemyCount = 1;
    PlayerShot& s = playerShots[0];
    s = PlayerShot{};
    s.x = s.y = 320;
    s.kindBase = 6 * shotLaser;
    s.damage = 4;
    s.active = 1;
    // The same overlap is tested three times without moving the shot; each test takes 4 life, 12
    // in all, and makes its own effect.
    for (int f = 0; f < 3; ++f) EXPECT_EQ(hitTestPlayerShot(0), 0);
    EXPECT_EQ(e.life, 500 - 12);
    EXPECT_EQ(activeEffectsOfKind(9), 3);
    e = EnemyRecord{};
    enemyCount = 0;
}

TEST_F(HeroTest, LaserCrossesWallsAndEndsOnlyAtTheBorderOrItsLife) {
    loadMap({"", "", "", "", "", "", "", "", "", "", "", "..........#", "..........#",
             "##############################", "##############################"});
    standHeroOn(200, 13);
    player.shotLevel[2] = 1;
    applyPadBits(0);
    firePlayerShot(shotLaser);
    for (int f = 0; f < 25; ++f) updatePlayerShots();
    EXPECT_EQ(playerShotCount, 1); // crossed the wall at column 10
    // The 26th update brings the life to 0 and the 27th removes the shot.
    updatePlayerShots();
    updatePlayerShots();
    EXPECT_EQ(playerShotCount, 0); // its 26 frames are over
}

TEST_F(HeroTest, ShotsLeavingTheMapVanish) {
    PlayerShot& s = playerShots[0];
    s = PlayerShot{};
    s.kindBase = 0;
    s.life = 10;
    s.active = 1;
    // One point beyond each edge, with the other coordinate well inside, so that a single edge
    // decides. The lower limit is 15 rows of 32, which is 480.
    const double places[][2] = {{-25, 100}, {32.0 * map.width + 1, 100}, {100, -25}, {100, 481}};
    for (const auto& p : places) {
        s.x = p[0];
        s.y = p[1];
        EXPECT_EQ(hitTestPlayerShot(0), 1) << p[0] << "," << p[1];
    }
    // The last place still inside on the left, one pixel from the -25 that vanishes.
    s.x = -24;
    s.y = 100;
    EXPECT_EQ(hitTestPlayerShot(0), 0);
}

TEST_F(HeroTest, ShotsNeitherHitNorVanishDuringATransition) {
    PlayerShot& s = playerShots[0];
    s = PlayerShot{};
    // Far outside the map, where the shot would vanish at once if no transition were pending.
    s.x = -100;
    s.active = 1;
    game.pendingTransition = 2;
    EXPECT_EQ(hitTestPlayerShot(0), 0);
    game.pendingTransition = 0;
}

TEST_F(HeroTest, UpdateMovesShotsAndRemovesSpentOnes) {
    applyPadBits(0);
    firePlayerShot(shotNormal); // life 19, speed 10 to the right
    double x0 = playerShots[0].x;
    updatePlayerShots();
    EXPECT_DOUBLE_EQ(playerShots[0].x, x0 + 10);
    EXPECT_EQ(playerShots[0].life, 18);
    // Life falls from 18 to 0 here and the shot is still active; it takes one more update to
    // remove it, 20 for a life of 19.
    for (int i = 0; i < 18; ++i) updatePlayerShots();
    EXPECT_EQ(playerShots[0].active, 1);
    updatePlayerShots();
    EXPECT_EQ(playerShots[0].active, 0);
    EXPECT_EQ(playerShotCount, 0);
}
} // namespace
