// The hero's controls: jumping, walking, crouching, walls, changing the shot
// kind, the shield and magic, on a small fixture map with scripted pad bits.
#include "hero/player_state.h"
#include "player/player.h"
#include "support/hero_field.h"
#include "support/hero_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace hero_fixture;

namespace {

// ---- jumping ---------------------------------------------------------------

struct JumpCase {
    int jumpLevel;
    // Counted from 1, the frame of the press being the first.
    int apexFrame;
    // Whole pixels, measured on the truncated y.
    int rise;
};

class FullJump : public HeroTest, public ::testing::WithParamInterface<JumpCase> {};

// Each frame moves the hero first and then adds 0.8 to his speed. At level 1 the steps are 10,
// 9.2, 8.4 and so on down to 0.4 in frame 13, together 67.6; y 352 - 67.6 = 284.4 truncates to
// 284, a rise of 68. The button stays down for all 60 frames, so ending on the floor also shows
// that holding it starts no second jump.
TEST_P(FullJump, HeldJumpReachesItsApexAndLandsAgain) {
    player.jumpLevel = GetParam().jumpLevel;
    int lowestY = floorTop, apexFrame = 0;
    double highest = player.fineY;
    for (int f = 1; f <= 60; ++f) {
        frame(jump);
        lowestY = std::min(lowestY, player.y);
        // The fractional position decides the apex, since truncated values could repeat near the
        // top and hide the last small step.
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

INSTANTIATE_TEST_SUITE_P(JumpLevels, FullJump, ::testing::Values(JumpCase{1, 13, 68}, JumpCase{5, 18, 130}));

TEST_F(HeroTest, TapGivesALowHopCutOnTheFirstFrameWithoutTheButton) {
    frame(jump);
    // The jump starts at -10, the hero moves by that much, and gravity then leaves -9.2.
    EXPECT_DOUBLE_EQ(player.vy, -9.2);
    frame(0);
    EXPECT_NEAR(player.vy, 0.0, 1e-9); // cut to -0.8, then gravity
    // The second frame still moves by the cut speed: 352 - 10 - 0.8 = 341.2, which truncates to
    // 341.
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
    // Only gravity acted on the speed; a jump would have set it upwards.
    EXPECT_NEAR(player.vy, vyBefore + 0.8, 1e-9);
    // Held from here through the landing: no second jump.
    frames(60, jump);
    EXPECT_EQ(player.airborne, 0);
    EXPECT_EQ(player.y, floorTop);
    // One frame without the button makes the next press count as a new one.
    frame(0);
    frame(jump);
    EXPECT_EQ(player.airborne, 1);
    EXPECT_LT(player.vy, 0);
}

TEST_F(HeroTest, HoldingJumpOnTheGroundAfterLandingDoesNotBounce) {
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
    frame(down | jump);
    EXPECT_EQ(player.airborne, 1);
    EXPECT_GT(player.vy, 0);
    // The row being dropped through is remembered, so that its one-way floor does not catch the
    // hero again.
    EXPECT_EQ(player.passRow, 9);
    frames(60, 0);
    EXPECT_EQ(player.y, floorTop);
    EXPECT_EQ(player.airborne, 0);

    frames(2, 0);
    frame(down | jump); // solid floor: a normal jump
    EXPECT_LT(player.vy, 0);
    EXPECT_LT(player.y, floorTop);
}

// The feet start at y 416. Level 5 lifts them to about 286, above the one-way floor's top at 320,
// so the fall ends there; level 1 only reaches about 348.
TEST_F(HeroTest, RisingThroughAOneWayFloorLandsOnItOnlyWhenFallingOntoIt) {
    loadMap({"", "", "", "", "", "", "", "", "", "", "==============================", "", "",
             "##############################"});
    standHeroOn(128, 13);
    player.jumpLevel = 5; // rises 130: the feet clear row 10 (y 320)
    frames(60, jump);
    EXPECT_EQ(player.airborne, 0);
    EXPECT_EQ(player.y, 320 - 64);

    standHeroOn(128, 13);
    player.jumpLevel = 1; // rises 68: never clears it, falls back to the floor
    frames(60, jump);
    EXPECT_EQ(player.y, floorTop);
}

TEST_F(HeroTest, HeadBumpStopsTheRiseAndSnapsDownToTheTileBoundary) {
    loadMap({"", "", "", "", "", "", "", "", "", "##############################", "", "", "",
             "##############################"});
    standHeroOn(128, 13);
    frames(4, jump); // y 342, 332.8, 324.4, 316.8: the head enters row 9
    // Row 9 ends at y 320, so a head at 316.8 is inside it and is put back to 320.
    EXPECT_EQ(player.y, 320);
    EXPECT_NEAR(player.vy, 0.0, 1e-9);
    // With the button still held he falls the remaining 32 pixels and stays down.
    frames(20, jump);
    EXPECT_EQ(player.y, floorTop);
}

TEST_F(HeroTest, WalkingOffAnEdgeStartsAFall) {
    loadMap({"", "", "", "", "", "", "", "", "", "", "", "", "", "######", "######"});
    standHeroOn(140, 13); // the ledge ends at x 192
    frames(20, right);
    EXPECT_EQ(player.airborne, 1);
    // Being airborne alone would also fit a jump; a position below the ledge's floor height proves
    // the fall.
    EXPECT_GT(player.y, floorTop);
}

// ---- walking, crouching, walls ---------------------------------------------

TEST_F(HeroTest, StoppingFromFullSpeedTakesFiveFrames) {
    frames(10, right);
    ASSERT_DOUBLE_EQ(player.vx, 2.5);
    // Braking takes 0.5 per frame, so 2.5 needs five frames, and the stand state is due once the
    // speed is 0.
    const double expected[] = {2.0, 1.5, 1.0, 0.5, 0.0};
    for (double v : expected) {
        frame(0);
        EXPECT_DOUBLE_EQ(player.vx, v);
    }
    EXPECT_EQ(player.actionState, actionStand);
}

TEST_F(HeroTest, WalkSpeedGrowsWithTheSpeedLevel) {
    player.speedLevel = 3;
    frames(10, left);
    // Level 3 tops out at 3.0, against 2.5 in the stopping test; left is negative.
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
    frame(down | jump);
    EXPECT_EQ(player.actionState, actionRise);
    EXPECT_EQ(player.crouching, 0);

    standHeroOn(128, 13);
    // A rider counts as airborne, so the crouch rule must look at ridingPlatform as well as at the
    // airborne flag.
    player.airborne = 1; // carried by a platform
    ridingPlatform = 0;
    frame(down);
    EXPECT_EQ(player.actionState, actionCrouch);
    // This state is global and would otherwise leave later tests with a hero on platform 0.
    ridingPlatform = noPlatform;
}

// A held walking direction takes precedence over down.
TEST_F(HeroTest, CrouchWhileWalkingIsNoCrouch) {
    frames(3, right | down);
    EXPECT_EQ(player.actionState, actionWalk);
}

// The wall fills rows 11 and 12, the two rows a 64 pixel tall hero covers when he stands on row
// 13.
TEST_F(HeroTest, WallsStopTheHeroSixteenPixelsIntoAColumn) {
    loadMap({"", "", "", "", "", "", "", "", "", "", "", "#", "#", "##############################",
             "##############################"});
    standHeroOn(64, 13);
    frames(40, left);
    EXPECT_EQ(player.x, 16); // the left probe at x + 16 touches the wall's edge
    loadMap({"", "", "", "", "", "", "", "", "", "", "", "..........#", "..........#",
             "##############################", "##############################"});
    standHeroOn(200, 13);
    frames(60, right);
    EXPECT_EQ(player.x, 272); // snapped 16 into its column; the right probe x + 48 rests on the wall
}

TEST_F(HeroTest, LeavingTheCrouchShowsTheRisingPictureFirst) {
    frames(3, down);
    frame(0);
    // The loop returns to step 1, which leaves step 0 as a lead-in played once.
    EXPECT_EQ(player.animLoopStart, 1);
    EXPECT_EQ(player.animFrame[0], 15);
    EXPECT_EQ(player.animDuration[0], 2);
    EXPECT_EQ(player.animFrame[1], 0); // the stand loop from step 1
    EXPECT_EQ(player.animDuration[5], 0);
}

// ---- shot change -------------------------------------------------------------

struct ShotChangeCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // Indexed by shot kind; level 0 means that kind is not owned.
    int levels[5];
    int startKind;
    // Pad bits, possibly several at once or none.
    int direction;
    int expectedKind;
    int flashes; // shot change effects made
};

class ShotChange : public HeroTest, public ::testing::WithParamInterface<ShotChangeCase> {};

TEST_P(ShotChange, PicksTheKindOfTheHeldDirection) {
    const ShotChangeCase& c = GetParam();
    for (int k = 0; k < 5; ++k) player.shotLevel[k] = c.levels[k];
    player.shotKind = c.startKind;
    frame(shotChange | c.direction);
    EXPECT_EQ(player.shotKind, c.expectedKind);
    EXPECT_EQ(activeEffectsOfKind(5), c.flashes);
}

// The kind is settled first, and a flash appears only if it differs from the old one. With kind 1
// unowned, left from kind 3 falls back to 0 and flashes once; an unowned kind asked for from 0
// also gives 0, but silently. When left, right and up are held together, up wins.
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
    // Both kinds need a level, or the presses would fall back to kind 0.
    player.shotLevel[1] = player.shotLevel[2] = 1;
    frame(shotChange | left);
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
    // The cost of 48 is paid first and the same frame's recovery of 0.11 follows, leaving 80.11.
    EXPECT_NEAR(player.magic, 128.0 - 48.0 + 0.11, 1e-9);
    EXPECT_EQ(player.shieldTimer, 50 - 1); // the drawing step counted one frame
    EXPECT_EQ(activeEffectsOfKind(6), 1);
}

TEST_F(HeroTest, HeldShieldRisesTheMomentMagicReachesTheCost) {
    player.shieldLevel = 1;
    player.magic = 47.9;
    frame(shield);
    EXPECT_EQ(player.shieldTimer, 0);
    // A press refused for lack of magic does not set the latch, so the held button is tried again
    // next frame.
    EXPECT_EQ(player.shieldLatch, 0);
    frame(shield); // 48.01 before this frame's recovery
    EXPECT_GT(player.shieldTimer, 0);
    EXPECT_NEAR(player.magic, 48.01 - 48.0 + 0.11, 1e-9);
}

TEST_F(HeroTest, ShieldCannotBeRestartedWhileUp) {
    player.shieldLevel = 2; // 52 magic, 60 frames
    frame(shield);
    double magicAfterFirst = player.magic;
    frame(0);
    frame(shield);
    // Two frames of recovery and no second cost of 52: the fresh press was ignored.
    EXPECT_NEAR(player.magic, magicAfterFirst + 2 * 0.11, 1e-9);
    // Three frames have been counted off the first shield; a restart would have set the timer back
    // to 60.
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
    EXPECT_NEAR(player.magic, 10.17, 1e-9);
    player.magic = 127.99;
    frame(0);
    // 127.99 + 0.17 would be 128.16, so the cap is what gives exactly 128.
    EXPECT_DOUBLE_EQ(player.magic, 128.0);
}
} // namespace
