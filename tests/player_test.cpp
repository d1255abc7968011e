// The hero: movement, actions, shots and the status display, driven frame by
// frame on small fixture maps with scripted pad bits.
#include "enemies/enemies.h"
#include "enemies/enemy_shots.h"
#include "field/platforms.h"
#include "field/reset_world.h"
#include "frame/assets.h"
#include "frame/game_state.h"
#include "frame/input.h"
#include "game/startup.h"
#include "hero/damage.h"
#include "hero/player_state.h"
#include "kit/headless.h"
#include "kit/kit.h"
#include "player/player.h"
#include "player/player_shots.h"
#include "player/status.h"
#include "support/field_harness.h"
#include "support/player_fixture_f.h"
#include "world/area.h"
#include "world/tile_map.h"
#include "world/world_flags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace player_f;

// A room: solid floor on row 13 (feet at y 416, sprite top 352).
const std::vector<std::string> flatRoom = {
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "##############################",
    "##############################",
};
// Row 13 starts at 13 * 32 = 416, and the hero's sprite is 64 high.
constexpr int floorTop = 352; // sprite y standing on row 13

// Adds up the slots' active flags, which are 0 or 1, and so gives a count that does not depend on
// playerShotCount.
int countActiveShots() {
    int n = 0;
    for (const PlayerShot& s : playerShots) n += s.active;
    return n;
}

int activeEffectsOfKind(int kind) {
    int n = 0;
    for (const Effect& e : effects) n += e.fxActive == 1 && e.fxKind == kind;
    return n;
}

// Starts each test with the hero standing at x 128 on the flat room's floor. The hero, map and
// shots are globals, so state that a test changes beyond this setup has to be put back by that
// test.
class HeroTest : public ::testing::Test {
protected:
    void SetUp() override {
        loadMap(flatRoom);
        standHeroOn(128, 13);
        // A transition left pending would make the shots' hit test do nothing.
        game.pendingTransition = 0;
    }
};

// ---- jumping ---------------------------------------------------------------

struct JumpCase {
    int jumpLevel;
    // The first frame in which the highest position is reached, counted from 1.
    int apexFrame;
    // Rise in whole pixels, taken from the truncated y.
    int rise;
};

class FullJump : public HeroTest, public ::testing::WithParamInterface<JumpCase> {};

// The button stays down for all 60 frames, which covers the rise, the fall and the landing; a
// second jump on landing would leave the hero in the air or off the floor.
TEST_P(FullJump, HeldJumpReachesItsApexAndLandsAgain) {
    player.jumpLevel = GetParam().jumpLevel;
    // The smallest y, which is the highest point, because y grows downward.
    int lowestY = floorTop, apexFrame = 0;
    double highest = player.fineY;
    for (int f = 1; f <= 60; ++f) {
        frame(jump);
        lowestY = std::min(lowestY, player.y);
        // The strict comparison keeps the first frame of the peak. It uses fineY, as the truncated
        // y can stay the same over several slow frames.
        if (player.fineY < highest) {
            highest = player.fineY;
            apexFrame = f;
        }
    }
    EXPECT_EQ(apexFrame, GetParam().apexFrame);
    EXPECT_EQ(floorTop - lowestY, GetParam().rise);
    EXPECT_EQ(player.airborne, 0);
    EXPECT_EQ(player.y, floorTop);
}

// At level 1 the steps are 10, 9.2 and so on down to 0.4: 13 frames and 67.6 pixels, so y is
// 284.4, cut to 284, a rise of 68. Level 5 matches a first step of 14: 18 frames and 129.6 pixels,
// shown as 130.
INSTANTIATE_TEST_SUITE_P(JumpLevels, FullJump, ::testing::Values(JumpCase{1, 13, 68}, JumpCase{5, 18, 130}));

TEST_F(HeroTest, TapGivesALowHopCutOnTheFirstFrameWithoutTheButton) {
    frame(jump);
    // The first step moves by 10, and gravity then takes 0.8 off the speed for the next one.
    EXPECT_DOUBLE_EQ(player.vy, -9.2);
    frame(0);
    EXPECT_NEAR(player.vy, 0.0, 1e-9); // cut to -0.8, then gravity
    // The second step moves by the cut speed: 352 - 10 - 0.8 = 341.2, which truncates to 341.
    EXPECT_EQ(player.y, floorTop - 10 - 1);
    frames(30, 0);
    EXPECT_EQ(player.y, floorTop);
    EXPECT_EQ(player.airborne, 0);
}

TEST_F(HeroTest, NoJumpInTheAirAndNoRejumpWhileHeldThroughALanding) {
    frames(3, jump);
    frames(2, 0); // released, still in the air
    double vyBefore = player.vy;
    frame(jump); // a fresh press in the air
    // Gravity is the only change to the speed, so the press in the air had no effect.
    EXPECT_NEAR(player.vy, vyBefore + 0.8, 1e-9);
    // Held from here through the landing: no second jump.
    frames(60, jump);
    EXPECT_EQ(player.airborne, 0);
    EXPECT_EQ(player.y, floorTop);
    // One frame with the button up is what makes the next press count as new.
    frame(0);
    frame(jump);
    EXPECT_EQ(player.airborne, 1);
    EXPECT_LT(player.vy, 0);
}

TEST_F(HeroTest, HoldingJumpOnTheGroundAfterLandingDoesNotBounce) {
    // A level 1 jump is over well within 40 frames, so the hero already stands here with the
    // button still down.
    frames(40, jump);
    int landedY = player.y;
    frames(10, jump);
    EXPECT_EQ(player.y, landedY);
    EXPECT_EQ(player.airborne, 0);
}

TEST_F(HeroTest, DownAndJumpDropsThroughAOneWayFloorButJumpsFromSolidGround) {
    loadMap({"", "", "", "", "", "", "", "", "", "==============================", "", "", "",
             "##############################"});
    standHeroOn(128, 9); // on the one-way floor, top 224
    // On a one-way floor the same buttons start a fall: the speed is downward at once, and passRow
    // holds the row that must not catch the hero.
    frame(down | jump);
    EXPECT_EQ(player.airborne, 1);
    EXPECT_GT(player.vy, 0);
    EXPECT_EQ(player.passRow, 9);
    frames(60, 0);
    EXPECT_EQ(player.y, floorTop);
    EXPECT_EQ(player.airborne, 0);

    frames(2, 0);
    // Solid ground cannot be dropped through, so down is ignored and the jump goes ahead.
    frame(down | jump); // solid floor: a normal jump
    EXPECT_LT(player.vy, 0);
    EXPECT_LT(player.y, floorTop);
}

TEST_F(HeroTest, RisingThroughAOneWayFloorLandsOnItOnlyWhenFallingOntoIt) {
    loadMap({"", "", "", "", "", "", "", "", "", "", "==============================", "", "",
             "##############################"});
    standHeroOn(128, 13);
    // The feet rise from 416 to 286.4, above the floor's top at 320, so the fall ends on it with
    // the sprite at 256.
    player.jumpLevel = 5; // rises 130: the feet clear row 10 (y 320)
    frames(60, jump);
    EXPECT_EQ(player.airborne, 0);
    EXPECT_EQ(player.y, 320 - 64);

    standHeroOn(128, 13);
    // The feet get no higher than 348.4, still below 320, and the one-way floor does not stop the
    // head either.
    player.jumpLevel = 1; // rises 68: never clears it, falls back to the floor
    frames(60, jump);
    EXPECT_EQ(player.y, floorTop);
}

TEST_F(HeroTest, HeadBumpStopsTheRiseAndSnapsDownToTheTileBoundary) {
    loadMap({"", "", "", "", "", "", "", "", "", "##############################", "", "", "",
             "##############################"});
    standHeroOn(128, 13);
    frames(4, jump); // y 342, 332.8, 324.4, 316.8: the head enters row 9
    // Row 9 ends at y 320. The fourth step would put the head at 316.8, inside it, so the hero is
    // set back to the boundary.
    EXPECT_EQ(player.y, 320);
    EXPECT_NEAR(player.vy, 0.0, 1e-9);
    // The button is still held, but the rise does not resume after the bump.
    frames(20, jump);
    EXPECT_EQ(player.y, floorTop);
}

TEST_F(HeroTest, WalkingOffAnEdgeStartsAFall) {
    loadMap({"", "", "", "", "", "", "", "", "", "", "", "", "", "######", "######"});
    standHeroOn(140, 13); // the ledge ends at x 192
    // Twenty frames at 2.5 or less cover at most 50 pixels, so the sprite's left edge is still
    // short of 192. The feet lie further in, and they decide when the floor is lost.
    frames(20, right);
    EXPECT_EQ(player.airborne, 1);
    EXPECT_GT(player.y, floorTop);
}

// ---- walking, crouching, walls ---------------------------------------------

TEST_F(HeroTest, StoppingFromFullSpeedTakesFiveFrames) {
    // Ten frames are enough to reach the top speed of 2.5.
    frames(10, right);
    ASSERT_DOUBLE_EQ(player.vx, 2.5);
    // Half a pixel is lost per frame. These values are exact in binary, so they can be compared
    // strictly.
    const double expected[] = {2.0, 1.5, 1.0, 0.5, 0.0};
    for (double v : expected) {
        frame(0);
        EXPECT_DOUBLE_EQ(player.vx, v);
    }
    EXPECT_EQ(player.actionState, actionStand);
}

TEST_F(HeroTest, WalkSpeedGrowsWithTheSpeedLevel) {
    // Level 3 gives 3.0, against the 2.5 of a hero whose speed level was left alone.
    player.speedLevel = 3;
    frames(10, left);
    EXPECT_DOUBLE_EQ(player.vx, -3.0);
    EXPECT_EQ(player.facing, -1);
    EXPECT_EQ(player.actionState, actionWalk);
}

TEST_F(HeroTest, CrouchOnTheGroundOrAPlatformButNotInTheAir) {
    frame(down);
    EXPECT_EQ(player.actionState, actionCrouch);
    EXPECT_EQ(player.crouching, 1);
    frames(2, 0);
    EXPECT_EQ(player.crouching, 0);

    frame(jump);
    // Jump stays held so that the rise is not cut short; down alone must not turn the rise into a
    // crouch.
    frame(down | jump);
    EXPECT_EQ(player.actionState, actionRise);
    EXPECT_EQ(player.crouching, 0);

    standHeroOn(128, 13);
    player.airborne = 1; // carried by a platform
    // Any value other than noPlatform means the hero is carried, here by platform 0. That counts
    // as ground for crouching although airborne is 1.
    ridingPlatform = 0;
    frame(down);
    EXPECT_EQ(player.actionState, actionCrouch);
    // ridingPlatform is a global and would otherwise carry over into the next test.
    ridingPlatform = noPlatform;
}

TEST_F(HeroTest, CrouchWhileWalkingIsNoCrouch) {
    // A held direction wins over down, so the hero keeps walking.
    frames(3, right | down);
    EXPECT_EQ(player.actionState, actionWalk);
}

TEST_F(HeroTest, WallsStopTheHeroSixteenPixelsIntoAColumn) {
    loadMap({"", "", "", "", "", "", "", "", "", "", "", "#", "#", "##############################",
             "##############################"});
    standHeroOn(64, 13);
    frames(40, left);
    // The wall fills column 0, x 0 to 31, and 16 + 16 = 32 is the first pixel beyond it.
    EXPECT_EQ(player.x, 16); // the left probe at x + 16 touches the wall's edge
    loadMap({"", "", "", "", "", "", "", "", "", "", "", "..........#", "..........#",
             "##############################", "##############################"});
    standHeroOn(200, 13);
    frames(60, right);
    // The wall begins at x 320, and 272 + 48 = 320.
    EXPECT_EQ(player.x, 272); // snapped 16 into its column; the right probe x + 48 rests on the wall
}

TEST_F(HeroTest, LeavingTheCrouchShowsTheRisingPictureFirst) {
    frames(3, down);
    frame(0);
    // Step 0 is a lead-in shown once. The loop returns to step 1, so picture 15 does not come back
    // while the hero stands.
    EXPECT_EQ(player.animLoopStart, 1);
    EXPECT_EQ(player.animFrame[0], 15);
    EXPECT_EQ(player.animDuration[0], 2);
    EXPECT_EQ(player.animFrame[1], 0); // the stand loop from step 1
    EXPECT_EQ(player.animDuration[5], 0);
}

// ---- shot change -------------------------------------------------------------

struct ShotChangeCase {
    const char* name;
    // A level of 0 means that the kind is not owned.
    int levels[5];
    int startKind;
    // Pad bits, possibly several directions at once, or 0 for none.
    int direction;
    int expectedKind;
    int flashes; // shot change effects made
};

class ShotChange : public HeroTest, public ::testing::WithParamInterface<ShotChangeCase> {};

// The button and the directions go down in the same frame, and the kind must have changed by the
// end of it.
TEST_P(ShotChange, PicksTheKindOfTheHeldDirection) {
    const ShotChangeCase& c = GetParam();
    for (int k = 0; k < 5; ++k) player.shotLevel[k] = c.levels[k];
    player.shotKind = c.startKind;
    frame(shotChange | c.direction);
    EXPECT_EQ(player.shotKind, c.expectedKind);
    EXPECT_EQ(activeEffectsOfKind(5), c.flashes);
}

// With several directions held, up beats right and right beats left. An unowned kind falls back to
// normal, and the effect appears only if the kind really changes: unowned from kind 3 flashes,
// from normal it does not.
INSTANTIATE_TEST_SUITE_P(
    Rules, ShotChange,
    ::testing::Values(ShotChangeCase{"NoDirectionNormal", {1, 1, 1, 1, 1}, 2, 0, 0, 1},
                      ShotChangeCase{"LeftWide", {1, 1, 1, 1, 1}, 0, left, 1, 1},
                      ShotChangeCase{"RightLaser", {1, 1, 1, 1, 1}, 0, right, 2, 1},
                      ShotChangeCase{"UpBreak", {1, 1, 1, 1, 1}, 0, up, 3, 1},
                      ShotChangeCase{"DownMagical", {1, 1, 1, 1, 1}, 0, down, 4, 1},
                      ShotChangeCase{"LaterDirectionWins", {1, 1, 1, 1, 1}, 0, left | right | up, 3, 1},
                      ShotChangeCase{"UnownedGivesNormal", {1, 0, 0, 0, 0}, 3, left, 0, 1},
                      ShotChangeCase{"UnownedFromNormalIsSilent", {1, 0, 0, 0, 0}, 0, right, 0, 0},
                      ShotChangeCase{"SameKindIsSilent", {1, 1, 1, 1, 1}, 1, left, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeroTest, ShotChangeNeedsAFreshPress) {
    player.shotLevel[1] = player.shotLevel[2] = 1;
    frame(shotChange | left);
    // Moving to another direction under a held button is no new request, so the kind chosen first
    // stays.
    frame(shotChange | right); // still held
    EXPECT_EQ(player.shotKind, 1);
    frame(0);
    frame(shotChange | right);
    EXPECT_EQ(player.shotKind, 2);
}

// ---- shield and magic --------------------------------------------------------

TEST_F(HeroTest, ShieldCostsMagicAndLastsByLevel) {
    player.shieldLevel = 1;
    frame(shield);
    // Level 1 costs 48, and the same frame already gives back 0.11, which leaves 80.11.
    EXPECT_NEAR(player.magic, 128.0 - 48.0 + 0.11, 1e-9);
    EXPECT_EQ(player.shieldTimer, 50 - 1); // the drawing step counted one frame
    EXPECT_EQ(activeEffectsOfKind(6), 1);
}

TEST_F(HeroTest, HeldShieldRisesTheMomentMagicReachesTheCost) {
    player.shieldLevel = 1;
    // Short of the cost by 0.1, less than the 0.11 recovered in one frame.
    player.magic = 47.9;
    frame(shield);
    EXPECT_EQ(player.shieldTimer, 0);
    // The latch stays open after a refusal, so the held button is tried again in the next frame. A
    // refused shot, by contrast, is dropped.
    EXPECT_EQ(player.shieldLatch, 0);
    frame(shield); // 48.01 before this frame's recovery
    EXPECT_GT(player.shieldTimer, 0);
    EXPECT_NEAR(player.magic, 48.01 - 48.0 + 0.11, 1e-9);
}

TEST_F(HeroTest, ShieldCannotBeRestartedWhileUp) {
    player.shieldLevel = 2; // 52 magic, 60 frames
    frame(shield);
    // 128 - 52 + 0.11 = 76.11; the two later frames may add their recovery and nothing else.
    double magicAfterFirst = player.magic;
    frame(0);
    // This is a fresh press, as the button was up for a frame, so it is the running shield that
    // refuses it.
    frame(shield);
    EXPECT_NEAR(player.magic, magicAfterFirst + 2 * 0.11, 1e-9);
    // Three frames have been counted since the start; a restart would have set the timer back near
    // 60.
    EXPECT_EQ(player.shieldTimer, 60 - 3);
}

TEST_F(HeroTest, NoShieldWithoutItsLevel) {
    frame(shield);
    EXPECT_EQ(player.shieldTimer, 0);
    EXPECT_DOUBLE_EQ(player.magic, 128.0);
}

TEST_F(HeroTest, MagicRecoversByLevelUpToTheMaximum) {
    player.magic = 10;
    player.magicRecoveryLevel = 3;
    frame(0);
    // Level 3 recovers 0.17 a frame, against the 0.11 seen in the shield tests.
    EXPECT_NEAR(player.magic, 10.17, 1e-9);
    // 127.99 + 0.17 would be 128.16, so the value is held at the maximum.
    player.magic = 127.99;
    frame(0);
    EXPECT_DOUBLE_EQ(player.magic, 128.0);
}

// ---- damage --------------------------------------------------------------------

struct SpikeCase {
    const char* name;
    // Here ^ is a spike, # solid, = a one-way floor and . a gap.
    const char* floorRow; // row 13 under the hero at x 0: feet at columns 0 and 1
    int defence;
    int lifeLost;
};

// Derives from TestWithParam directly, because each case builds its own floor and has no use for
// the flat room.
class Spikes : public ::testing::TestWithParam<SpikeCase> {};

TEST_P(Spikes, HurtByEightWhenNoSolidFootCarries) {
    const SpikeCase& c = GetParam();
    // Thirteen empty rows put the case's floor on row 13, with solid ground beneath it.
    std::vector<std::string> rows(13, "");
    rows.push_back(c.floorRow);
    rows.push_back("##############################");
    loadMap(rows);
    standHeroOn(0, 13);
    player.defenceLevel = c.defence;
    frame(0);
    EXPECT_EQ(128 - player.life, c.lifeLost);
    if (c.lifeLost > 0) {
        // Spikes protect for 40 frames, of which the drawing step has counted one. The life flash
        // still has its full 24.
        EXPECT_EQ(player.invulnerableTimer, 40 - 1);
        EXPECT_EQ(player.lifeFlashTimer, 24);
        EXPECT_EQ(activeEffectsOfKind(8), 1);
    }
}

// Spikes take 8 whatever the defence is, 1 or 5. One foot on solid or one-way ground prevents it,
// while a foot over a gap does not help.
INSTANTIATE_TEST_SUITE_P(
    Floors, Spikes,
    ::testing::Values(SpikeCase{"BothFeet", "^^", 1, 8}, SpikeCase{"BothFeetHighDefence", "^^", 5, 8},
                      SpikeCase{"AstrideSolid", "^#", 1, 0}, SpikeCase{"AstrideSolidOtherSide", "#^", 1, 0},
                      SpikeCase{"AstrideOneWay", "^=", 1, 0}, SpikeCase{"OtherFootOverAGap", "^.", 1, 8}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpikesOnce, InvulnerabilityKeepsTheHeroSafeFor40Frames) {
    std::vector<std::string> rows(13, "");
    rows.push_back("^^^^^^^^^^^^^^^^^^^^");
    loadMap(rows);
    standHeroOn(0, 13);
    // The first frame hurts, 128 to 120, and the 40 frames of protection include it. The 41st
    // hurts again and leaves 112.
    frames(40, 0);
    EXPECT_EQ(player.life, 120);
    frame(0);
    EXPECT_EQ(player.life, 112);
}

// An attack value against a defence level, with the protection left at the time of the hit.
struct DamageCase {
    int attack;
    int defence;
    int invulnerable;
    int lifeLost;
};

class DamageRule : public HeroTest, public ::testing::WithParamInterface<DamageCase> {};

// hurtPlayer is called without running a frame, so the timer and the speed are seen exactly as the
// hit set them.
TEST_P(DamageRule, CostsAtLeastOneLifeUnlessInvulnerable) {
    const DamageCase& c = GetParam();
    player.defenceLevel = c.defence;
    player.invulnerableTimer = c.invulnerable;
    player.facing = 1;
    hurtPlayer(c.attack);
    EXPECT_EQ(128 - player.life, c.lifeLost);
    if (c.lifeLost > 0) {
        // An ordinary hit protects for 24 frames, shorter than the 40 that spikes give.
        EXPECT_EQ(player.invulnerableTimer, 24);
        // The hero is pushed against the facing: facing right gives a speed to the left.
        EXPECT_DOUBLE_EQ(player.vx, -2.5);
    }
}

// The loss is attack minus defence, 10 - 1 = 9, but at least 1, so 3 against 5 still costs 1. An
// attack of 200 takes the 128 there is and no more, and one frame of protection is enough to take
// nothing.
INSTANTIATE_TEST_SUITE_P(Cases, DamageRule,
                         ::testing::Values(DamageCase{10, 1, 0, 9}, DamageCase{3, 5, 0, 1},
                                           DamageCase{0, 1, 0, 1}, DamageCase{200, 1, 0, 128},
                                           DamageCase{10, 1, 1, 0}));

TEST_F(HeroTest, ZeroLifeEndsTheGameBeforeAnyMapStep) {
    harness::start(); // game over pauses on the kit's clock
    loadMap(flatRoom);
    standHeroOn(128, 13);
    player.life = 0;
    // The map ends at y 480. The end of the game has to be noticed before a step looks up the
    // tiles at this position.
    player.fineY = 500; // below the map in the same frame
    frame(0);
    EXPECT_EQ(player.gameOver, 1);
    double y = player.fineY;
    frame(jump);
    EXPECT_EQ(player.fineY, y); // the update does nothing after death
}

TEST(PositionConversion, HoldsFarPositionsWhereSumsCannotOverflow) {
    EXPECT_EQ(truncateToInt(3.99), 3);
    // Fractions are cut toward zero, so -3.99 gives -3 and not -4.
    EXPECT_EQ(truncateToInt(-3.99), -3);
    // Values are held within one thousand million either way. Two of them add up to 2000000000,
    // which still fits in a 32-bit int.
    EXPECT_EQ(truncateToInt(1e12), 1000000000);
    EXPECT_EQ(truncateToInt(-1e300), -1000000000);
    // Not-a-number has no place in the range and converting it directly would be undefined, so it
    // becomes 0.
    EXPECT_EQ(truncateToInt(std::nan("")), 0);
}

// ---- shots ---------------------------------------------------------------------

struct ShotCase {
    const char* name;
    int kind;
    int level;
    // Stored in ownedItem[7], [8] and [9]; 1 means owned. Power raises the damage, range the life,
    // and speed shortens the interval.
    int power, range, speed; // owned bonus items
    double cost;
    int damage;
    int life;
    int interval;
    // 0 for levels 0 and 1, 3 for level 3; the items do not change it.
    int variant;
};

// Combines the standing hero of HeroTest with a table row, so every case starts with 128 magic.
class ShotTable : public HeroTest, public ::testing::WithParamInterface<ShotCase> {};

TEST_P(ShotTable, FiredShotCarriesTheKindsValues) {
    const ShotCase& c = GetParam();
    player.shotLevel[c.kind] = c.level;
    player.shotKind = c.kind;
    player.ownedItem[7] = c.power;
    player.ownedItem[8] = c.range;
    player.ownedItem[9] = c.speed;
    // Without a direction held the shot goes level, so aiming does not disturb the values under
    // test.
    applyPadBits(0);
    firePlayerShot(c.kind);
    const PlayerShot& s = playerShots[0];
    ASSERT_EQ(s.active, 1);
    // The cost is read as the drop from the full 128; the tolerance takes up the rounding of the
    // subtraction.
    EXPECT_NEAR(128.0 - player.magic, c.cost, 1e-9);
    EXPECT_EQ(s.damage, c.damage);
    EXPECT_EQ(s.life, c.life);
    EXPECT_EQ(player.fireCooldown, c.interval);
    EXPECT_EQ(s.kindBase, 6 * c.kind);
    EXPECT_EQ(s.variant, c.variant);
    // The wide kind is the one that fills three slots for a single request.
    EXPECT_EQ(countActiveShots(), c.kind == shotWide ? 3 : 1);
    EXPECT_EQ(activeEffectsOfKind(c.kind), 1);
}

// Damage per level differs by kind: laser 1 + 1 per level gives 2 and 4, break 20 + 7 per level
// gives 27 and 41. With the items, life grows by 2 to 4 and the interval shrinks by 2 for each
// kind.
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
    // This constant is pi / 6 in single precision, and the angles are compared almost bit for bit,
    // so it cannot be replaced by a freshly computed pi / 6.
    constexpr double fan = 0.5235987901687622;
    EXPECT_DOUBLE_EQ(playerShots[0].angle, -fan);
    EXPECT_DOUBLE_EQ(playerShots[1].angle, 0.0);
    EXPECT_DOUBLE_EQ(playerShots[2].angle, fan);
    EXPECT_NEAR(playerShots[0].vx, 8 * std::cos(fan), 1e-9);
    EXPECT_NEAR(playerShots[0].vy, -8 * std::sin(fan), 1e-9);
    // The three shots leave the same muzzle and differ in direction alone.
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(playerShots[i].x, playerShots[0].x);
        EXPECT_DOUBLE_EQ(playerShots[i].y, playerShots[0].y);
    }
}

TEST_F(HeroTest, WideShotToTheLeftFansAroundPi) {
    player.shotLevel[1] = 1;
    // The facing is read when the shot is made, so it has to be turned before firing.
    player.facing = -1;
    applyPadBits(0);
    firePlayerShot(shotWide);
    constexpr double fan = 0.5235987901687622;
    // 150 degrees, then 180 and 210: the fan is laid around the new middle angle and not mirrored
    // slot by slot.
    EXPECT_DOUBLE_EQ(playerShots[0].angle, std::numbers::pi - fan);
    EXPECT_DOUBLE_EQ(playerShots[1].angle, std::numbers::pi);
    EXPECT_DOUBLE_EQ(playerShots[2].angle, std::numbers::pi + fan);
}

struct AimCase {
    const char* name;
    int facing;
    // Direction bits held at the moment of firing. The hold variants overrule the plain ones:
    // upHold beats down, and downHold aims down even in a crouch.
    int bits;
    int crouching;
    double angle;
    int dx, dy;
    int pose;
};

// Uses the standing hero as a base; each case then overwrites the facing and the crouch.
class Aim : public HeroTest, public ::testing::WithParamInterface<AimCase> {};

TEST_P(Aim, DirectionMuzzleAndPose) {
    const AimCase& c = GetParam();
    player.facing = c.facing;
    // The crouch flag is set directly, so down in the pad bits is read by the aiming and not first
    // turned into a crouch.
    player.crouching = c.crouching;
    player.actionState = actionStand;
    applyPadBits(c.bits);
    firePlayerShot(shotNormal);
    const PlayerShot& s = playerShots[0];
    EXPECT_NEAR(s.angle, c.angle, 1e-12);
    EXPECT_EQ(s.x - player.x, c.dx);
    EXPECT_EQ(s.y - player.y, c.dy);
    EXPECT_EQ(player.aimPose, c.pose);
    // A first shot sets 20. The count starts with the next drawn frame, and none is drawn here.
    EXPECT_EQ(player.aimPoseTimer, 20);
}

constexpr double quarter = std::numbers::pi / 4;
// Down means crouching once the hero crouches, so it no longer tilts the shot: the angle is 0 and
// the muzzle sits 14 lower, 7 + 14 = 21.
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
    // Base 3.0 plus 0.4 for level 1. The check must accept equality, and the subtraction must
    // leave exactly nothing.
    player.magic = 3.0 + 0.4 * 1;
    applyPadBits(0);
    firePlayerShot(shotNormal);
    EXPECT_EQ(countActiveShots(), 1);
    EXPECT_DOUBLE_EQ(player.magic, 0.0);
}

TEST_F(HeroTest, TooLittleMagicDropsTheRequestSilently) {
    // One hundredth below the cost of 3.4.
    player.magic = 3.39;
    applyPadBits(0);
    firePlayerShot(shotNormal);
    EXPECT_EQ(countActiveShots(), 0);
    EXPECT_EQ(player.firePending, 0);
    // A refused shot starts no cooldown and no pose, so a new press can fire as soon as there is
    // enough magic.
    EXPECT_EQ(player.fireCooldown, 0);
    EXPECT_EQ(player.aimPose, 0);
}

TEST_F(HeroTest, APressDuringTheCooldownFiresTheFrameItEnds) {
    frame(shot); // frame 1: fires, cooldown 8
    EXPECT_EQ(countActiveShots(), 1);
    // The button has to come up once, or frame 3 would count as the same press.
    frame(0);
    frame(shot); // frame 3: remembered
    EXPECT_EQ(player.firePending, 1);
    for (int f = 4; f <= 8; ++f) {
        frame(0);
        EXPECT_EQ(countActiveShots(), 1) << "frame " << f;
    }
    frame(0); // frame 9: cooldown over
    EXPECT_EQ(countActiveShots(), 2);
    // The remembered press is used up by the shot and cannot fire a second time.
    EXPECT_EQ(player.firePending, 0);
    EXPECT_EQ(player.aimPoseTimer, 17 - 1); // a repeat shot keeps the later pose
}

TEST_F(HeroTest, HoldingFireShootsOnlyOnce) {
    // Three cooldowns of 8 fit into 30 frames, so an automatic repeat would show up in the count.
    frames(30, shot);
    EXPECT_EQ(countActiveShots(), 1);
}

TEST_F(HeroTest, FullPoolStillChargesAndCoolsDown) {
    // Marks the slots as used without firing, which leaves the hero's magic and cooldown untouched
    // until the request below.
    for (PlayerShot& s : playerShots) s.active = 1;
    playerShotCount = playerShotCapacity;
    applyPadBits(0);
    firePlayerShot(shotNormal);
    // The cost is taken before it matters whether a slot is free: the shot is lost, but the magic
    // and the cooldown are spent.
    EXPECT_NEAR(player.magic, 128.0 - 3.4, 1e-9);
    EXPECT_EQ(player.fireCooldown, 8);
    EXPECT_EQ(playerShotCount, playerShotCapacity);
    clearPlayerShots();
}

// ---- shot hits -------------------------------------------------------------

struct BlockCase {
    const char* name;
    int kind;
    // Copied into ownedItem[10], which gives other kinds the break shot's effect on blocks.
    int destroyPower;
    bool blockRemoved;
    // What the hit test returns: 1 ends the shot, 0 lets it continue.
    int vanishes;
    int bigHits, sparks;
};

class ShotOnBlock : public HeroTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(ShotOnBlock, BreaksOnlyWithTheBreakShotOrDestroyPower) {
    const BlockCase& c = GetParam();
    loadMap({"", "", "", "", "", "......B", "", "", "", "", "", "", "", "####################"});
    player.ownedItem[10] = c.destroyPower;
    // The slot is filled by hand and the counter set to 1 to match it, as firing would have done.
    PlayerShot& s = playerShots[0];
    s = PlayerShot{};
    // Two pixels inside the block's left and top edges at 192 and 160.
    s.x = 6 * 32 + 2;
    s.y = 5 * 32 + 2; // centre inside the block
    s.kindBase = 6 * c.kind;
    s.life = 10;
    s.active = 1;
    playerShotCount = 1;
    EXPECT_EQ(hitTestPlayerShot(0), c.vanishes);
    EXPECT_EQ(map.tiles[6][5] == 0, c.blockRemoved);
    EXPECT_EQ(activeEffectsOfKind(9), c.bigHits);
    EXPECT_EQ(activeEffectsOfKind(7), c.sparks);
}

// The laser passes through a block it cannot break without a spark. With the destroy item it
// breaks the block and still flies on.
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
    // A kind's number means weak to that kind alone, -1 weak to every kind, -2 passed through
    // without effect.
    int frontWeakness; // the enemy in slot 0
    int vanishes;
    int frontLoss, backLoss; // life lost by the front and the back enemy
    // Kind 9 marks a hit that did damage, kind 7 a bounce.
    int bigHits, sparks;
};

class ShotOnEnemies : public HeroTest, public ::testing::WithParamInterface<EnemyHitCase> {};

// Two enemies overlap at the shot's centre; slot 0 is met first.
TEST_P(ShotOnEnemies, OnlyTheFirstEnemyHitCounts) {
    const EnemyHitCase& c = GetParam();
    // The enemy table is global, so it is emptied before and after, and nothing from another test
    // can stand in the shot's way.
    for (EnemyRecord& e : enemies) e = EnemyRecord{};
    for (int i = 0; i < 2; ++i) {
        EnemyRecord& e = enemies[i];
        e.x = 300;
        e.y = 300;
        e.width = e.height = 64;
        e.hitLeft = e.hitTop = 0;
        e.hitRight = e.hitBottom = 63;
        e.life = e.maxLife = 500;
        e.bossNumber = -1;
        // Only the front enemy's weakness varies. The one behind could always be hurt, which makes
        // its loss of 0 meaningful.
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

// The back enemy loses nothing in any case. Even the laser, which is not used up, deals with one
// enemy per test.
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
    // The life is not needed, as the hit test does not count it down; that happens in
    // updatePlayerShots.
    s.active = 1;
    for (int f = 0; f < 3; ++f) EXPECT_EQ(hitTestPlayerShot(0), 0);
    // Three tests at 4 damage each. A hit gives the enemy no protection against the next frame.
    EXPECT_EQ(e.life, 500 - 12);
    EXPECT_EQ(activeEffectsOfKind(9), 3);
    e = EnemyRecord{};
    enemyCount = 0;
}

TEST_F(HeroTest, LaserCrossesWallsAndEndsOnlyAtTheBorderOrItsLife) {
    // The wall in column 10 covers x 320 to 351 at the hero's height, and the shot starts to the
    // left of it, at 200 + 56 = 256.
    loadMap({"", "", "", "", "", "", "", "", "", "", "", "..........#", "..........#",
             "##############################", "##############################"});
    standHeroOn(200, 13);
    player.shotLevel[2] = 1;
    applyPadBits(0);
    firePlayerShot(shotLaser);
    // One update short of the laser's level 1 life of 26.
    for (int f = 0; f < 25; ++f) updatePlayerShots();
    EXPECT_EQ(playerShotCount, 1); // crossed the wall at column 10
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
    // Left, right, top and bottom, each just past the limit. On the left and at the top a shot may
    // lie up to 24 pixels outside.
    const double places[][2] = {{-25, 100}, {32.0 * map.width + 1, 100}, {100, -25}, {100, 481}};
    for (const auto& p : places) {
        s.x = p[0];
        s.y = p[1];
        EXPECT_EQ(hitTestPlayerShot(0), 1) << p[0] << "," << p[1];
    }
    s.x = -24;
    s.y = 100;
    EXPECT_EQ(hitTestPlayerShot(0), 0);
}

TEST_F(HeroTest, ShotsNeitherHitNorVanishDuringATransition) {
    PlayerShot& s = playerShots[0];
    s = PlayerShot{};
    // This position would end the shot in normal play; the pending transition suppresses the test
    // altogether.
    s.x = -100;
    s.active = 1;
    game.pendingTransition = 2;
    EXPECT_EQ(hitTestPlayerShot(0), 0);
    // Put back to 0, because hits everywhere else depend on it.
    game.pendingTransition = 0;
}

TEST_F(HeroTest, UpdateMovesShotsAndRemovesSpentOnes) {
    applyPadBits(0);
    firePlayerShot(shotNormal); // life 19, speed 10 to the right
    // Taken after firing, which places the shot at the muzzle without moving it yet.
    double x0 = playerShots[0].x;
    updatePlayerShots();
    EXPECT_DOUBLE_EQ(playerShots[0].x, x0 + 10);
    EXPECT_EQ(playerShots[0].life, 18);
    // After these the life is 0, but removal comes with the following update. A life of 19
    // therefore gives 19 moves.
    for (int i = 0; i < 18; ++i) updatePlayerShots();
    EXPECT_EQ(playerShots[0].active, 1);
    updatePlayerShots();
    EXPECT_EQ(playerShots[0].active, 0);
    EXPECT_EQ(playerShotCount, 0);
}

// ---- pictures: the status display and the hero's poses ------------------------

// Solid or patterned pictures of the test's own, so that every pixel of the
// screen tells which picture was drawn there.
class Pictures : public ::testing::Test {
protected:
    static constexpr kit::Color background = kit::rgb(0, 0, 0);
    static constexpr kit::Color key = kit::rgb(0, 255, 0);
    // Out of 255, so the status pictures let a little of what lies beneath shine through.
    static constexpr int statusOpacity = 224;

    void SetUp() override {
        harness::start();
        // The asset table is global. The test overwrites its image handles and TearDown puts the
        // loaded ones back.
        saved = assets;
        nextColour = 0;
    }
    void TearDown() override { assets = saved; }

    // Draws a picture on the back buffer and keeps it as an image.
    static int capture(int w, int h, const std::function<void()>& paint) {
        int image = kit::makeImage(w, h);
        // Blending left over from earlier drawing would mix the colours. The picture is painted on
        // the back buffer, so pictures have to be made before the scene itself is drawn.
        kit::setBlend(kit::Blend::None, 0);
        kit::clearScreen();
        paint();
        kit::captureScreen(0, 0, w, h, image);
        return image;
    }
    // Neighbouring colours differ by 5, 4 and 6 in red, green and blue, more than near() forgives,
    // so two pictures cannot be mistaken for each other. The parts stay within 255 up to number
    // 42, where blue is 252.
    kit::Color freshColour() {
        ++nextColour;
        return kit::rgb(40 + 5 * nextColour, 200 - 4 * nextColour, 6 * nextColour);
    }
    // A solid picture of its own colour; the colour is remembered by handle.
    int solid(int w, int h) {
        kit::Color c = freshColour();
        int image = capture(w, h, [&] { kit::drawBox(0, 0, w, h, c, true); });
        // Lets a probe go from the image handle in the asset table to the colour expected on the
        // screen.
        colours[image] = c;
        return image;
    }
    // Taking the array by reference gives its length N, so the whole sheet is filled whatever its
    // size.
    template <int N> void solidSheet(int (&sheet)[N], int w, int h) {
        for (int& image : sheet) image = solid(w, h);
    }
    void useStatusPictures() {
        solidSheet(assets.shotIcon, 32, 32);
        solidSheet(assets.lifeBarFrames, 8, 18);
        solidSheet(assets.magicBarFrames, 8, 14);
        solidSheet(assets.enemyBarFrames, 8, 16);
        solidSheet(assets.levelBarFrames, 16, 24);
        solidSheet(assets.itemSlotFrames, 24, 24);
        solidSheet(assets.digitFrames, 12, 18);
    }

    // Reads the picture last shown, row by row, so kit::flip must come before any probe.
    static kit::Color shown(int x, int y) { return kit::headless::shownPicture()[y * kit::screenWidth + x]; }
    // The colour as it looks when drawn over black: each part is scaled and cut, so 200 at opacity
    // 224 becomes 175.
    static kit::Color faded(kit::Color c, int opacity) {
        auto part = [&](int shift) { return int((c >> shift) & 255) * opacity / 255; };
        return kit::rgb(part(16), part(8), part(0));
    }
    // Adds part by part and stops at 255, so that an overflow cannot spill into the next colour
    // part.
    static kit::Color add(kit::Color a, kit::Color b) {
        auto part = [&](int shift) {
            return std::min(255, int((a >> shift) & 255) + int((b >> shift) & 255));
        };
        return kit::rgb(part(16), part(8), part(0));
    }
    // Allows a difference of 2 in each part, enough for rounding in the blending but less than the
    // step between two pictures.
    static bool near(kit::Color a, kit::Color b) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > 2) return false;
        return true;
    }

    AssetTable saved{};
    int nextColour = 0;
    std::map<int, kit::Color> colours;
};

// Which picture a probe expects at a screen point; -1 = nothing drawn.
struct Probe {
    int x, y;
    // The sheet the pixel should come from; null expects the bare background, and the frame is
    // then not looked at.
    int* sheet;
    int frame;
    bool blended; // drawn with the status opacity
};

struct StatusCase {
    const char* name;
    // Runs after the world has been reset, so it sets just what differs from a new game.
    std::function<void()> setup;
    std::vector<Probe> probes;
};

class StatusDisplay : public Pictures {
protected:
    // Drawing the status also advances its timers, so one call stands for one frame.
    void drawOnce() {
        kit::clearScreen();
        drawStatus();
        kit::flip();
    }
    void check(const StatusCase& c) {
        resetWorld();
        // Cleared on its own so that a gauge from the case before cannot show in this one.
        enemyGauge = EnemyGauge{};
        c.setup();
        drawOnce();
        for (const Probe& p : c.probes) {
            kit::Color expected = background;
            if (p.sheet) {
                expected = colours[p.sheet[p.frame]];
                if (p.blended) expected = faded(expected, statusOpacity);
            }
            // A failure does not stop the loop, so one run reports all wrong probes of a case by
            // name and position.
            EXPECT_TRUE(near(shown(p.x, p.y), expected))
                << c.name << " at (" << p.x << ", " << p.y << "): shown " << std::hex << shown(p.x, p.y)
                << ", expected " << expected;
        }
    }
};

TEST_F(StatusDisplay, BarsGaugeAndCountersShowTheRightPictures) {
    useStatusPictures();
    // In the bars frame 0 is the left end and 1 the missing part. The filled life bar starts at x
    // 48 with a pixel per point: life 31 fills 48 to 78. Below 32 it uses frame 4, from 32 on
    // frame 2.
    int* life = assets.lifeBarFrames;
    int* magic = assets.magicBarFrames;
    int* enemy = assets.enemyBarFrames;
    int* digit = assets.digitFrames;
    // The probes sit on both sides of a border, so a bar that is off by a few pixels is caught.
    // Counters are padded with zeros, 07 for keys and 0012 for coins, and widen when the number
    // needs it.
    const std::vector<StatusCase> cases = {
        {"LowLife31",
         [] { player.life = player.shownLife = 31; },
         {{50, 16, life, 4, true},
          {78, 16, life, 4, true},
          {80, 16, life, 1, true},
          {177, 16, life, 5, true}}},
        {"Life32",
         [] { player.life = player.shownLife = 32; },
         {{50, 16, life, 2, true}, {81, 16, life, 1, true}}},
        {"FullLifeNoMissingPart",
         [] {},
         {{175, 16, life, 2, true}, {177, 16, life, 5, true}, {44, 16, life, 0, true}}},
        {"MagicBelowBareCost",
         [] { player.magic = 43.9; },
         {{50, 30, magic, 3, true}, {92, 30, magic, 1, true}, {177, 30, magic, 4, true}}},
        {"MagicAtBareCost", [] { player.magic = 44; }, {{50, 30, magic, 2, true}}},
        {"MagicBelowLevel2Cost",
         [] {
             // The shield costs 44 plus 4 per level, so level 2 needs 52 and 51.5 shows the bar as
             // too low, although it is above the bare 44.
             player.shieldLevel = 2;
             player.magic = 51.5;
         },
         {{50, 30, magic, 3, true}}},
        {"MagicAtLevel2Cost",
         [] {
             player.shieldLevel = 2;
             // Exactly the cost is enough, as it is for raising the shield.
             player.magic = 52;
         },
         {{50, 30, magic, 2, true}}},
        {"LongerBarsWithMoreMaximum",
         [] { player.maxLife = player.life = player.shownLife = 200; },
         {{240, 16, life, 2, true}, {249, 16, life, 5, true}}},
        {"GaugeScaledFull",
         [] {
             // A maximum of 1000 is too long for a pixel per point, so the bar is scaled to 608
             // pixels between x 16 and 624.
             enemyGauge = EnemyGauge{1000, 1000, 10};
         },
         {{12, 460, enemy, 0, true}, {620, 460, enemy, 3, true}, {626, 460, enemy, 5, true}}},
        {"GaugeScaled300",
         [] {
             // 300 * 608 / 1000 = 182.4, cut to 182, so the filled part ends at 16 + 182 = 198,
             // the first missing pixel.
             enemyGauge = EnemyGauge{300, 1000, 10};
         },
         {{197, 460, enemy, 3, true}, {198, 460, enemy, 1, true}, {620, 460, enemy, 1, true}}},
        {"GaugeScaledLow",
         [] {
             // A tenth of the maximum switches the filled part to the low picture, frame 4.
             enemyGauge = EnemyGauge{100, 1000, 10};
         },
         {{20, 460, enemy, 4, true}}},
        {"GaugeShort",
         [] {
             // A maximum of 100 fits unscaled: 50 points fill x 16 to 65 and the right end starts
             // at 116.
             enemyGauge = EnemyGauge{50, 100, 10};
         },
         {{65, 460, enemy, 2, true}, {66, 460, enemy, 1, true}, {117, 460, enemy, 5, true}}},
        {"GaugeShortLow",
         [] {
             enemyGauge = EnemyGauge{10, 100, 10};
         },
         {{20, 460, enemy, 4, true}}},
        {"GaugeHiddenWhenTimeIsUp",
         [] {
             // With the timer at 0 nothing is drawn, even though the enemy still has life.
             enemyGauge = EnemyGauge{50, 100, 0};
         },
         {{20, 460, nullptr, 0, false}}},
        {"SevenKeys", [] { player.keys = 7; }, {{529, 13, digit, 0, false}, {541, 13, digit, 7, false}}},
        {"TwelveCoins",
         [] { player.coins = 12; },
         {{585, 13, digit, 0, false},
          {597, 13, digit, 0, false},
          {609, 13, digit, 1, false},
          {621, 13, digit, 2, false}}},
        {"HundredKeysShowAllDigits",
         [] { player.keys = 100; },
         {{529, 13, digit, 1, false}, {541, 13, digit, 0, false}, {553, 13, digit, 0, false}}},
        {"NegativeCountShowsItsDigitsOnly",
         [] { player.keys = -5; },
         {{529, 13, nullptr, 0, false}, {541, 13, digit, 5, false}}},
        {"ShotIconOfTheKind", [] { player.shotKind = 3; }, {{20, 20, assets.shotIcon, 3, true}}},
        {"KeyAndCoinSlots",
         [] {},
         {{510, 30, assets.itemSlotFrames, 0, false}, {566, 30, assets.itemSlotFrames, 1, false}}},
    };
    // The cases are independent, since check() resets the world before each one.
    for (const StatusCase& c : cases) check(c);
}

TEST_F(StatusDisplay, LostLifeStaysVisible24FramesThenDrainsAPixelAFrame) {
    useStatusPictures();
    resetWorld();
    player.life = 108; // a hit of 20
    player.lifeFlashTimer = 24;
    // While the flash timer runs the shown life stays at 128, though the real life is already 108.
    for (int f = 1; f <= 24; ++f) drawOnce();
    EXPECT_EQ(player.shownLife, 128);
    // The drain part lies over the missing part, both see-through.
    kit::Color missing = faded(colours[assets.lifeBarFrames[1]], statusOpacity);
    kit::Color drain = faded(colours[assets.lifeBarFrames[3]], statusOpacity);
    // This is x 175, the last of the 20 lost pixels. The drain picture is drawn over the missing
    // one, which still adds 31 / 255 of its own strength.
    EXPECT_TRUE(near(shown(48 + 108 + 19, 16), add(drain, faded(missing, 255 - statusOpacity))));
    // One pixel per frame: 19 frames go from 128 to 109, and the next reaches the real life, where
    // the drain stops.
    for (int f = 1; f <= 19; ++f) drawOnce();
    EXPECT_EQ(player.shownLife, 109);
    drawOnce();
    EXPECT_EQ(player.shownLife, 108);
}

TEST_F(StatusDisplay, GainedLifeShowsAtOnceAndTheGaugeCountsDown) {
    useStatusPictures();
    resetWorld();
    player.life = 120;
    // Below the real life, as after a healing item. A gain is taken over in one frame, while a
    // loss drains slowly.
    player.shownLife = 100;
    enemyGauge = EnemyGauge{10, 20, 2};
    drawOnce();
    EXPECT_EQ(player.shownLife, 120);
    EXPECT_EQ(enemyGauge.gaugeTimer, 1);
}

TEST_F(StatusDisplay, LevelPipsLightUpToTheLevel) {
    useStatusPictures();
    // Pairs of the level and the pips that should be lit; 7 lights no more than the 5 there are.
    const int levels[][2] = {{0, 0}, {3, 3}, {7, 5}};
    for (const auto& [level, lit] : levels) {
        kit::clearScreen();
        drawLevelPips(100, 300, level);
        kit::flip();
        // The pips are 16 apart, and the probe takes the middle of each. They are drawn without
        // opacity, so the colours must match exactly.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(shown(100 + 16 * i + 8, 310), colours[assets.levelBarFrames[i < lit ? 0 : 1]])
                << "level " << level << " pip " << i + 1;
    }
}

TEST_F(StatusDisplay, MenuNumbersCarryTheirSlash) {
    useStatusPictures();
    resetWorld();
    // The fraction is cut and not rounded, and the number is padded to three digits: 057 and then
    // the slash.
    player.magic = 57.9;
    kit::clearScreen();
    drawStatusNumber(statusMagic);
    kit::flip();
    int* digit = assets.digitFrames;
    EXPECT_EQ(shown(98, 185), colours[digit[0]]);
    EXPECT_EQ(shown(110, 185), colours[digit[5]]);
    EXPECT_EQ(shown(122, 185), colours[digit[7]]);
    // Frame 10 of the digit sheet is the slash, drawn one digit width of 12 after the last digit.
    EXPECT_EQ(shown(134, 185), colours[digit[10]]);
}

// The hero's sheets: a body with a nose on the facing side, its colour by
// sheet, and the picture number as five bit marks along the bottom.
class HeroPoses : public Pictures {
protected:
    // The nose to the right of the body shows whether the picture was mirrored, and the five marks
    // spell the picture number in binary, lowest bit first. Number 5 lights the first and third
    // mark.
    static int heroPicture(kit::Color body, int number) {
        return capture(64, 64, [&] {
            kit::drawBox(0, 0, 64, 64, key, true);
            kit::drawBox(18, 8, 46, 54, body, true);
            kit::drawBox(46, 16, 56, 24, kit::rgb(255, 255, 255), true);
            for (int bit = 0; bit < 5; ++bit)
                kit::drawBox(16 + 7 * bit, 56, 21 + 7 * bit, 62,
                             (number >> bit) & 1 ? kit::rgb(255, 255, 0) : kit::rgb(0, 0, 160), true);
        });
    }
    void useHeroPictures() {
        for (int n = 0; n < playerFrameCount; ++n)
            assets.playerFrames[n] = heroPicture(kit::rgb(200, 60, 60), n);
        // One body colour for each shot pose sheet, all different from the red of the normal
        // sheet, so the golden picture also shows which sheet was chosen.
        const kit::Color poseColours[playerShotPoseCount] = {kit::rgb(60, 60, 200),  kit::rgb(60, 120, 255),
                                                             kit::rgb(60, 160, 60),  kit::rgb(120, 220, 80),
                                                             kit::rgb(160, 60, 160), kit::rgb(230, 120, 230)};
        for (int s = 0; s < playerShotPoseCount; ++s)
            for (int n = 0; n < playerFrameCount; ++n)
                assets.playerShotFrames[s][n] = heroPicture(poseColours[s], n);
        for (int k = 0; k < 3; ++k) {
            // Half the side of the square: 10, 18 and 26, so the three shield pictures can be told
            // apart by size.
            int ring = 10 + 8 * k;
            assets.shieldFrames[k] = capture(80, 80, [&] {
                kit::drawBox(0, 0, 80, 80, key, true);
                kit::drawBox(40 - ring, 40 - ring, 40 + ring, 40 + ring, kit::rgb(0, 60, 120), true);
            });
        }
        for (int i = 0; i < 6; ++i)
            assets.fieldIconFrames[i] =
                capture(32, 32, [&] { kit::drawBox(4, 4, 28, 28, kit::rgb(255, 200, 40 * i), true); });
    }
};

struct Pose {
    const char* name;
    // Applied to a fresh standing hero after he has been placed, so it may use his position.
    std::function<void()> setup;
};

TEST_F(HeroPoses, EachPoseMatchesTheGoldenPicture) {
    useHeroPictures();
    // An empty map, so no tile near the hero adds anything to the drawing unless a pose puts it
    // there.
    loadMap({"", "", "", "", "", "", "", "", "", "", "", "", "", "", ""});
    const std::vector<Pose> poses = {
        {"stand", [] { setActionState(actionStand); }},
        {"stand, second step",
         [] {
             setActionState(actionStand);
             player.animCounter = 8;
         }},
        {"walk", [] { setActionState(actionWalk); }},
        {"rise", [] { setActionState(actionRise); }},
        {"fall", [] { setActionState(actionFall); }},
        {"crouch",
         [] {
             setActionState(actionCrouch);
             player.animStep = 1;
         }},
        {"facing left",
         [] {
             setActionState(actionWalk);
             player.facing = -1;
         }},
        {"aim level, first sheet",
         [] {
             player.aimPose = 1;
             // The timer chooses between two sheets for the same aim: 21 gives the first and the
             // 10 of the next pose the second.
             player.aimPoseTimer = 21;
         }},
        {"aim level, second sheet",
         [] {
             player.aimPose = 1;
             player.aimPoseTimer = 10;
         }},
        {"aim up",
         [] {
             player.aimPose = 2;
             player.aimPoseTimer = 10;
         }},
        {"aim down, left",
         [] {
             player.aimPose = 3;
             player.aimPoseTimer = 10;
             player.facing = -1;
         }},
        {"shield",
         [] {
             player.shieldTimer = 50;
             player.shieldFrame = 9;
         }},
        {"blink, hidden", [] { player.invulnerableTimer = 3; }},
        {"blink, shown", [] { player.invulnerableTimer = 4; }},
        {"field icon growing",
         [] {
             map.tileAttr[20] = 5;
             // Puts the special tile one column to the right of the hero's own, in the row 16
             // pixels below his top. For the pose at x 224, y 304 that is column 8, row 10.
             map.tiles[player.x / 32 + 1][(player.y + 16) / 32] = 20;
             // An icon still on its way to full size; the next pose uses 8 as the grown state.
             fieldIcon = FieldIcon{5, 3};
         }},
        {"field icon grown",
         [] {
             map.tileAttr[20] = 1;
             map.tiles[player.x / 32 + 1][(player.y + 16) / 32] = 20;
             fieldIcon = FieldIcon{1, 8};
         }},
    };
    applyPadBits(0);
    kit::setBlend(kit::Blend::None, 0);
    kit::clearScreen();
    kit::drawBox(0, 0, 640, 480, kit::rgb(40, 40, 48), true);
    int i = 0;
    for (const Pose& pose : poses) {
        player = PlayerState{};
        // No action has this value, so setting the stand below is a real change of state and loads
        // its animation.
        player.actionState = -1;
        player.facing = 1;
        setActionState(actionStand);
        // Six poses to a row, 96 apart across and 128 apart down, which leaves room for the 80
        // pixel shield and the icon.
        player.x = player.fineX = 32 + 96 * (i % 6);
        player.y = player.fineY = 48 + 128 * (i / 6);
        // The icon poses write a tile, which must not be there for the pose that follows.
        for (auto& column : map.tiles)
            for (int& t : column) t = 0;
        pose.setup();
        drawPlayer();
        ++i;
    }
    kit::flip();
    std::filesystem::path golden =
        std::filesystem::path(PORUKANE_SOURCE_DIR) / "tests/fixtures/player_f/poses.png";
    // With this variable set the run writes the picture and is marked as skipped, so it cannot
    // pass as a comparison.
    if (std::getenv("PORUKANE_UPDATE_GOLDEN")) {
        ASSERT_TRUE(harness::saveShownPicture(golden.string()));
        GTEST_SKIP() << "golden picture written: " << golden;
    }
    ASSERT_TRUE(std::filesystem::exists(golden)) << "no golden picture; run with PORUKANE_UPDATE_GOLDEN=1";
    // Copied before anything else is drawn, because showing the golden picture replaces what
    // shownPicture returns.
    std::vector<kit::Color> rendered(kit::headless::shownPicture(),
                                     kit::headless::shownPicture() + 640 * 480);
    kit::setBlend(kit::Blend::None, 0);
    kit::clearScreen();
    int goldenImage = kit::loadImage(golden.string().c_str());
    // The golden picture goes through the same drawing and showing as the poses, so both sides are
    // compared in the same pixel format.
    kit::drawImage(0, 0, goldenImage, false);
    kit::flip();
    int differing = 0;
    for (int p = 0; p < 640 * 480; ++p) differing += rendered[p] != kit::headless::shownPicture()[p];
    // No tolerance here: a single different pixel fails the test.
    EXPECT_EQ(differing, 0);
    kit::deleteImage(goldenImage);
}

// ---- the hero in the real field frame -------------------------------------------

class FieldPlay : public ::testing::Test {
protected:
    // Tile numbers of the test's own rooms; what a tile does comes from the attribute that each
    // room assigns to it.
    static constexpr int floorTile = 36, blockTile = 43, spikeTile = 44;

    void SetUp() override { harness::start(); }
    // A room with a floor on row 13, a breakable block in column 12 (rows 11
    // and 12) and spikes under columns 16 and 17.
    void enterRoom(int heroX) {
        fixture::MapSpec room;
        room.width = 24;
        room.rows.assign(15, "");
        room.rows[11] = "............b";
        room.rows[12] = "............b";
        room.rows[13] = "################^^######";
        room.rows[14] = "########################";
        room.legend = {{'#', floorTile}, {'b', blockTile}, {'^', spikeTile}};
        // Gives each tile number its behaviour: 13 for the floor, 11 for the breakable block and
        // 12 for the spikes.
        room.attributes = {{floorTile, 13}, {blockTile, 11}, {spikeTile, 12}};
        // The room is written under the map's name first and then entered by that name, so the
        // real loading path is used.
        harness::writeMap("Slime_01", room);
        ASSERT_TRUE(harness::enterMap("Slime_01", heroX, floorTop));
        // Enemies that came with the map are removed, so that they cannot stop a shot or hurt the
        // hero.
        for (EnemyRecord& e : enemies) e.life = 0;
        enemyCount = 0;
    }
};

TEST_F(FieldPlay, BreakShotOpensTheWallANormalShotDoesNot) {
    enterRoom(256);
    player.shotLevel[3] = 1;
    harness::runFrames(1, shot);
    // Time enough for the shot to reach the block at x 384 and end there.
    harness::runFrames(20);
    EXPECT_EQ(map.tiles[12][11], blockTile);
    EXPECT_EQ(playerShotCount, 0);
    // Choosing the break shot needs its level, set above; an unowned kind would fall back to
    // normal.
    harness::runFrames(1, shotChange | up);
    ASSERT_EQ(player.shotKind, shotBreak);
    harness::runFrames(1, shot);
    harness::runFrames(20);
    // One shot opens one cell: the upper block is gone and the lower one still bars the way.
    EXPECT_EQ(map.tiles[12][11], 0);
    EXPECT_EQ(map.tiles[12][12], blockTile);
    // The crouch has to come a frame before the shot. Down pressed while standing would aim the
    // shot downward instead of flying level.
    harness::runFrames(1, down);
    harness::runFrames(1, down | shot); // crouched: the shot flies a row lower
    harness::runFrames(20, down);
    EXPECT_EQ(map.tiles[12][12], 0);
    // The hero is two rows high, so he gets through only when both cells are empty.
    harness::runFrames(80, right);
    EXPECT_GT(player.x, 13 * 32); // the way is open
}

TEST_F(FieldPlay, SpikesHurtAndTheStatusDrainFollows) {
    // At x 500 the feet fall into columns 16 and 17, which begin at x 512 and 544.
    enterRoom(16 * 32 - 12); // both feet over the spikes
    harness::runFrames(12);
    EXPECT_EQ(player.life, 120);
    EXPECT_EQ(player.shownLife, 128); // the lost part still shows
    // Frame 32 in all: 24 frames of flash and then 8 of drain, one for each point lost.
    harness::runFrames(20);
    EXPECT_EQ(player.shownLife, 120);
    // The 40th frame is the last protected one.
    harness::runFrames(8);
    EXPECT_EQ(player.life, 120);
    harness::runFrames(1);
    EXPECT_EQ(player.life, 112); // invulnerable for 40 frames, then hurt again
}

TEST_F(FieldPlay, WalkingIntoASwitchUsesItOnceAndRemembersIt) {
    fixture::MapSpec room;
    room.width = 24;
    room.rows.assign(15, "");
    room.rows[12] = "...............#";
    room.rows[13] = "########################";
    room.rows[14] = "########################";
    room.legend = {{'#', floorTile}};
    room.attributes = {{floorTile, 13}};
    // Present flag, then column and row: a switch in open space at the hero's height.
    room.switches[0] = {1, 10, 12};
    room.switches[1] = {1, 15, 12}; // inside a solid cell: never touched
    harness::writeMap("Slime_01", room);
    ASSERT_TRUE(harness::enterMap("Slime_01", 200, floorTop));
    // The row of the flag table that belongs to the current map, so it must be asked for after
    // entering.
    int row = mapFlagRow();
    harness::runFrames(40, right); // the front reaches column 10 at x 272
    // The switch leaves the map and its use is also kept in the world flags.
    EXPECT_EQ(mapSwitches[0].present, 0);
    EXPECT_EQ(worldFlags.mapSwitchUsed[row][0], 1);
    // The wall at x 480 stops the hero at x 432, so his front touches column 15 without entering
    // it, and the switch inside stays unused.
    harness::runFrames(60, right);
    EXPECT_EQ(mapSwitches[1].present, 1);
    EXPECT_EQ(worldFlags.mapSwitchUsed[row][1], 0);
}

} // namespace
