// The hero in the real field frame: the break shot through a wall, spikes
// with the status drain, and a switch walked into.
#include "enemies/enemies.h"
#include "hero/player_state.h"
#include "player/player_shots.h"
#include "support/field_harness.h"
#include "support/hero_field.h"
#include "support/hero_fixture.h"
#include "support/map_fixture.h"
#include "world/area.h"
#include "world/tile_map.h"
#include "world/world_flags.h"

#include <gtest/gtest.h>

#include <string>

using namespace hero_fixture;

namespace {

// ---- the hero in the real field frame -------------------------------------------

class FieldPlay : public ::testing::Test {
protected:
    static constexpr int floorTile = 36, blockTile = 43, spikeTile = 44;

    void SetUp() override { harness::start(); }
    // A room 24 columns wide with a floor on rows 13 and 14.
    static fixture::MapLayout floorRoom() {
        fixture::MapLayout room;
        room.width = 24;
        room.rows.assign(15, "");
        room.rows[13] = std::string(24, '#');
        room.rows[14] = std::string(24, '#');
        room.legend = {{'#', floorTile}};
        room.attributes = {{floorTile, 13}};
        return room;
    }
    // The floor room with a breakable block in column 12 (rows 11 and 12)
    // and spikes under columns 16 and 17.
    void enterRoom(int heroX) {
        fixture::MapLayout room = floorRoom();
        room.rows[11] = "............b";
        room.rows[12] = "............b";
        room.rows[13] = "################^^######";
        room.legend.insert({{'b', blockTile}, {'^', spikeTile}});
        room.attributes.insert({{blockTile, 11}, {spikeTile, 12}});
        harness::writeMap("Slime_01", room);
        ASSERT_TRUE(harness::enterMap("Slime_01", heroX, floorTop));
        for (EnemyRecord& e : enemies) e.life = 0;
        enemyCount = 0;
    }
};

TEST_F(FieldPlay, BreakShotOpensTheWallANormalShotDoesNot) {
    enterRoom(256);
    player.shotLevel[3] = 1;
    harness::runFrames(1, shot);
    harness::runFrames(20);
    EXPECT_EQ(map.tiles[12][11], blockTile);
    EXPECT_EQ(playerShotCount, 0);
    harness::runFrames(1, shotChange | up);
    ASSERT_EQ(player.shotKind, shotBreak);
    harness::runFrames(1, shot);
    harness::runFrames(20);
    EXPECT_EQ(map.tiles[12][11], 0);
    EXPECT_EQ(map.tiles[12][12], blockTile);
    harness::runFrames(1, down);
    harness::runFrames(1, down | shot); // crouched: the shot flies a row lower
    harness::runFrames(20, down);
    EXPECT_EQ(map.tiles[12][12], 0);
    harness::runFrames(80, right);
    EXPECT_GT(player.x, 13 * 32); // the way is open
}

TEST_F(FieldPlay, SpikesHurtAndTheStatusDrainFollows) {
    enterRoom(16 * 32 - 12); // both feet over the spikes
    harness::runFrames(12);
    EXPECT_EQ(player.life, 120);
    EXPECT_EQ(player.shownLife, 128); // the lost part still shows
    harness::runFrames(20);
    EXPECT_EQ(player.shownLife, 120);
    harness::runFrames(8);
    EXPECT_EQ(player.life, 120);
    harness::runFrames(1);
    EXPECT_EQ(player.life, 112); // invulnerable for 40 frames, then hurt again
}

TEST_F(FieldPlay, WalkingIntoASwitchUsesItOnceAndRemembersIt) {
    fixture::MapLayout room = floorRoom();
    room.rows[12] = "...............#";
    room.switches[0] = {1, 10, 12};
    room.switches[1] = {1, 15, 12}; // inside a solid cell: never touched
    harness::writeMap("Slime_01", room);
    ASSERT_TRUE(harness::enterMap("Slime_01", 200, floorTop));
    int row = mapFlagRow();
    harness::runFrames(40, right); // the front reaches column 10 at x 272
    EXPECT_EQ(mapSwitches[0].present, 0);
    EXPECT_EQ(worldFlags.mapSwitchUsed[row][0], 1);
    harness::runFrames(60, right);
    EXPECT_EQ(mapSwitches[1].present, 1);
    EXPECT_EQ(worldFlags.mapSwitchUsed[row][1], 0);
}
} // namespace
