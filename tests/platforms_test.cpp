// Platforms: moving and blinking kinds, carrying the hero, the full pool.
#include "support/enemy_fixture.h"
#include "support/field_harness.h"

#include "field/platforms.h"
#include "hero/player_state.h"
#include "kit/headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace enemy_fixture;

namespace {

// ---- platforms -------------------------------------------------------------------

class PlatformTest : public EnemiesTest {
protected:
    // Each platform is given as column, row and kind. Row 8 gets a wall in column 0 and a stopper
    // in column 9, row 2 a ceiling over columns 24 to 29; the expected turning points come from
    // these cells.
    void enterWith(std::vector<MapObject> platformList, int x = 900, int y = 100) {
        MapLayout layout = room();
        layout.rows[8] = "#........s..............................";
        layout.rows[2] = "#.......................######..........";
        layout.platforms = std::move(platformList);
        enter("Plat_01", layout, x, y);
    }
};

TEST_F(PlatformTest, AMovingPlatformTurnsBeforeAStopperOrAWall) {
    enterWith({{5, 8, platformRight}, {26, 8, platformUp}, {3, 8, platformLeft}});
    int maxRight = 0, minUpY = 1000, minLeft = 1000;
    bool turnedRight = false, turnedUp = false;
    for (int f = 0; f < 200; ++f) {
        updatePlatforms();
        maxRight = std::max(maxRight, platforms[0].platX);
        minUpY = std::min(minUpY, platforms[1].platY);
        minLeft = std::min(minLeft, platforms[2].platX);
        turnedRight |= platforms[0].platKind == platformLeft;
        turnedUp |= platforms[1].platKind == platformDown;
    }
    EXPECT_TRUE(turnedRight);
    // A platform is 32 wide: 256 + 32 = 288, the left edge of column 9.
    EXPECT_EQ(maxRight, 9 * 32 - 32) << "its right edge never enters the stopper";
    EXPECT_TRUE(turnedUp);
    // The ceiling's underside is at y 96 and the hero is 64 tall, so the turn at 158 comes 2
    // pixels past the full clearance of 160.
    EXPECT_EQ(minUpY, 3 * 32 + 64 - 2) << "turns with room for a rider under the ceiling";
    EXPECT_EQ(minLeft, 32) << "the wall of column 0 turns it";
}

TEST_F(PlatformTest, BlinkingKindsFollowTheSharedCycle) {
    enterWith({{10, 5, 4}, {11, 5, 5}, {12, 5, 6}, {13, 5, 7}});
    // One row per kind, holding two windows that include their start but not their end; 0, 0 is an
    // empty window. Kind 7 shows in cycles 0 to 59 and 180 to 239.
    const int shownFrom[4][4] = {{0, 120, 0, 0}, {60, 180, 0, 0}, {120, 240, 0, 0}, {0, 60, 180, 240}};
    for (int cycle = 0; cycle < 240; ++cycle) {
        // The update judges by the cycle it finds and then advances it, so the counter is checked
        // before the call.
        ASSERT_EQ(platformCycle, cycle);
        updatePlatforms();
        for (int k = 0; k < 4; ++k) {
            const int* w = shownFrom[k];
            bool shown = (cycle >= w[0] && cycle < w[1]) || (cycle >= w[2] && cycle < w[3]);
            EXPECT_EQ(platforms[k].platVisible, shown ? 1 : 0) << "kind " << 4 + k << " at " << cycle;
        }
    }
    EXPECT_EQ(platformCycle, 0);
}

TEST_F(PlatformTest, APlatformCarriesTheHeroAndSoundsTheLandingOnce) {
    enterWith({{20, 10, platformRight}}, 20 * 32 - 12, 10 * 32 - 64 - 4);
    // The feet start at y 316, 4 above the platform's top, and move down, so a landing has to
    // happen.
    player.airborne = 1;
    player.vy = 1;
    // Drops the sounds started so far, so that the loop counts only later ones.
    kit::headless::takeStartedSounds();
    int landings = 0;
    for (int f = 0; f < 60; ++f) {
        harness::runFrames(1);
        for (const std::string& s : kit::headless::takeStartedSounds())
            landings += s == "se_jump02.wav" ? 1 : 0;
    }
    EXPECT_EQ(landings, 1);
    EXPECT_EQ(ridingPlatform, 0);
    EXPECT_EQ(player.fineY, platforms[0].platY - 64);
    EXPECT_GT(player.x, 20 * 32 - 12 + 60) << "carried to the right";
}

TEST_F(PlatformTest, TheHeroFallsThroughABlinkingPlatformWhenItVanishes) {
    enterWith({{20, 10, 4}}, 20 * 32 - 32, 10 * 32 - 64);
    player.airborne = 0;
    player.vy = 0;
    // Kind 4 shows in cycles 0 to 119: the updates at 118 and 119 still carry the hero, the third
    // does not.
    platformCycle = 118;
    updatePlatforms();
    EXPECT_EQ(ridingPlatform, 0);
    updatePlatforms();
    EXPECT_EQ(ridingPlatform, 0);
    double x = player.fineX;
    updatePlatforms(); // cycle 120: gone
    EXPECT_EQ(platforms[0].platVisible, 0);
    EXPECT_EQ(ridingPlatform, noPlatform);
    EXPECT_EQ(player.fineX, x) << "a blinking platform pushes nobody";
}

TEST_F(PlatformTest, AddingToAFullPoolDoesNothing) {
    enterWith({});
    for (int i = 0; i < platformCapacity; ++i) addPlatform(platformLeft, 5, 5);
    EXPECT_EQ(platformCount, platformCapacity);
    addPlatform(platformRight, 6, 6);
    EXPECT_EQ(platformCount, platformCapacity);
    // The refused platform has another kind, so this proves that the last slot was not
    // overwritten.
    EXPECT_EQ(platforms[platformCapacity - 1].platKind, platformLeft);
}

TEST_F(PlatformTest, WithoutPlatformsTheHeroRidesNone) {
    enterWith({});
    // A stale index, which the update must clear even with an empty pool.
    ridingPlatform = 3;
    updatePlatforms();
    EXPECT_EQ(ridingPlatform, noPlatform);
}
} // namespace
