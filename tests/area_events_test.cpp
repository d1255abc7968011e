// Area events: the switches that rewrite cells of their maps, and the rooms
// a beaten boss leaves open and empty.
#include "support/enemy_fixture.h"
#include "support/field_harness.h"

#include "enemies/enemies.h"
#include "enemies/enemy_shots.h"
#include "field/area_events.h"
#include "field/boss_finale.h"
#include "field/platforms.h"
#include "frame/input.h"
#include "world/area.h"
#include "world/tile_map.h"
#include "world/world_flags.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace enemy_fixture;

namespace {

// ---- area events -----------------------------------------------------------------

struct Cell {
    // A map position and the tile number expected there.
    int column, row, tile;
};
struct EventCase {
    const char* map;
    int width;
    // The switch number in switchCases, the index into bossDefeated in bossCases.
    int number;
    std::vector<Cell> cells; // after the event; decorTile = untouched
};

// Rows mix cells the event writes with neighbours it must leave alone, so writing too much fails
// as well as writing too little. For Stone_01 the corners (24, 7) and (26, 10) are cleared, while
// (27, 7) and (24, 11), one cell outside, keep decorTile.
const EventCase switchCases[] = {
    {"Main_05", 400, 0, {{387, 3, 111}, {387, 4, 127}, {387, 5, decorTile}}},
    {"Main_05", 400, 1, {{390, 3, 107}, {390, 4, 123}, {387, 3, decorTile}}},
    {"Main_05", 400, 2, {{392, 3, 79}, {392, 4, 95}}},
    {"Main_05", 400, 3, {{385, 3, 106}, {385, 4, 122}}},
    {"Stone_01", 40, 0, {{24, 7, 0}, {26, 10, 0}, {25, 8, 0}, {27, 7, decorTile}, {24, 11, decorTile}}},
    {"Stone_06", 40, 0, {{3, 13, 34}, {4, 13, 0}, {5, 13, 0}, {6, 13, 32}, {4, 14, 16}, {5, 14, 18}}},
    {"Stone_08", 40, 0, {{15, 13, 34}, {16, 13, 0}, {17, 13, 0}, {18, 13, 32}, {16, 14, 16}, {17, 14, 18}}},
    {"Stone_15", 110, 0, {{97, 6, 0}, {107, 6, 0}, {96, 6, decorTile}, {97, 7, decorTile}}},
    {"Stone_15", 110, 1, {{97, 7, 0}, {107, 7, 0}, {97, 6, decorTile}}},
    {"Stone_15", 110, 2, {{97, 8, 0}, {107, 8, 0}}},
    {"Stone_15", 110, 3, {{97, 9, 0}, {107, 9, 0}, {108, 9, decorTile}}},
    {"Earth_02", 600, 0, {{598, 10, 0}, {599, 12, 0}, {597, 10, decorTile}, {598, 13, decorTile}}},
    {"Main_04", 400, 0, {{387, 3, decorTile}}}, // another map: nothing
    {"Stone_01", 40, 1, {{24, 7, decorTile}}},  // another switch: nothing
};

class SwitchEventTest : public EnemiesTest, public ::testing::WithParamInterface<EventCase> {};

// Checks the event twice: called directly, then replayed by map entry from the saved flag. The
// second entry starts from a newly filled layout, so the changed cells can only come from that
// replay.
TEST_P(SwitchEventTest, WritesItsCellsAndAgainOnReEntry) {
    const EventCase& c = GetParam();
    enter(c.map, filledMap(c.width));
    switchEvent(c.number);
    for (const Cell& cell : c.cells)
        EXPECT_EQ(map.tiles[cell.column][cell.row], cell.tile) << cell.column << ", " << cell.row;
    // Must be set while the case's map is still the current one, because mapFlagRow follows it:
    // Main_05 has row 8 + 5 = 13.
    worldFlags.mapSwitchUsed[mapFlagRow()][c.number] = 1;
    // The detour through another map makes the return a real change of map.
    enter("Home_02", filledMap(20));
    enter(c.map, filledMap(c.width));
    for (const Cell& cell : c.cells)
        EXPECT_EQ(map.tiles[cell.column][cell.row], cell.tile)
            << "re-entered: " << cell.column << ", " << cell.row;
}

INSTANTIATE_TEST_SUITE_P(Switches, SwitchEventTest, ::testing::ValuesIn(switchCases),
                         [](const ::testing::TestParamInfo<EventCase>& info) {
                             // gtest allows only letters, digits and underscores here and needs
                             // unique names; the third row runs as Main_05_switch2_2.
                             return std::string(info.param.map) + "_switch" +
                                    std::to_string(info.param.number) + "_" + std::to_string(info.index);
                         });

TEST_F(EnemiesTest, TheTutorialSwitchStartsAPlatformOnEveryEntry) {
    enter("Practice_02", filledMap(40));
    // The layout places no platform itself, so the one counted below comes from the switch.
    EXPECT_EQ(platformCount, 0);
    switchEvent(0);
    ASSERT_EQ(platformCount, 1);
    EXPECT_EQ(platforms[0].platX, 30 * 32);
    EXPECT_EQ(platforms[0].platY, 6 * 32);
    EXPECT_EQ(platforms[0].platKind, platformRight);
    EXPECT_EQ(platforms[0].platVisible, 1);
    // With the flag set, entry alone has to bring the platform back.
    worldFlags.mapSwitchUsed[mapFlagRow()][0] = 1;
    enter("Practice_02", filledMap(40));
    // One and not two: the platform of the first visit must not survive next to the new one.
    EXPECT_EQ(platformCount, 1);
}

TEST_F(EnemiesTest, SwitchCellsBeyondANarrowMapAreNotWritten) {
    // With 100 columns the last is 99, so the switch's cells, which reach from column 97 to 107 on
    // the full-width map, run across the edge.
    enter("Stone_15", filledMap(100));
    switchEvent(0);
    EXPECT_EQ(map.tiles[97][6], 0);
    EXPECT_EQ(map.tiles[99][6], 0);
    EXPECT_EQ(map.tiles[100][6], 0) << "the empty column past the map stays empty";
    EXPECT_EQ(map.tiles[101][6], 0);
    EXPECT_EQ(map.tiles[102][6], 0);
}

// Two kinds of outcome: the first two rooms have a block of cells cleared to 0, the other three
// gain a pair of tiles, one above the other, such as 79 over 95.
const EventCase bossCases[] = {
    {"Slime_04", 40, 0, {{32, 7, 0}, {39, 12, 0}, {31, 7, decorTile}, {32, 13, decorTile}}},
    {"Stone_16", 40, 1, {{27, 5, 0}, {28, 9, 0}, {26, 5, decorTile}, {27, 10, decorTile}}},
    {"Fantasy_10", 40, 2, {{17, 8, 46}, {17, 9, 62}}},
    {"Temple_10", 40, 3, {{9, 3, 79}, {9, 4, 95}}},
    {"Earth_07", 40, 4, {{37, 12, 79}, {37, 13, 95}}},
};

class BossEventTest : public EnemiesTest, public ::testing::WithParamInterface<EventCase> {};

// Enters the same layout before and after the flag is set, so the differences come from the flag
// alone and no fight is needed.
TEST_P(BossEventTest, ABeatenBossLeavesItsRoomOpenAndEmpty) {
    const EventCase& c = GetParam();
    MapLayout layout = filledMap(c.width);
    layout.enemies = {{3, 3, 0}, {5, 3, 1}};
    layout.spawnSlots = {1, 1, 0, 0, 0, 0};
    enter(c.map, layout);
    // The first listed cell of each case is one the event changes, which makes it the right one to
    // check beforehand.
    EXPECT_EQ(map.tiles[c.cells[0].column][c.cells[0].row], decorTile) << "not beaten yet";
    EXPECT_EQ(area.spawnBlocked, 0);
    // Set directly, without bossEvent, so that map entry has to act on it.
    worldFlags.bossDefeated[c.number] = 1;
    enemyShots[0].shotActive = 1;
    enemyShotCount = 1;
    enter(c.map, layout);
    for (const Cell& cell : c.cells)
        EXPECT_EQ(map.tiles[cell.column][cell.row], cell.tile) << cell.column << ", " << cell.row;
    // The layout still lists two enemies; entry has to drop them.
    EXPECT_EQ(liveEnemies(), 0);
    EXPECT_EQ(enemyCount, 0);
    EXPECT_EQ(area.spawnBlocked, 1);
    // The layout allowed slots 0 and 1, so this shows they were cleared, in addition to the
    // spawner being blocked.
    for (int allowed : spawnSlotAllowed) EXPECT_EQ(allowed, 0);
}

INSTANTIATE_TEST_SUITE_P(Bosses, BossEventTest, ::testing::ValuesIn(bossCases),
                         [](const ::testing::TestParamInfo<EventCase>& info) {
                             // Each boss has its own map here, so the names are unique without the
                             // row index.
                             return std::string(info.param.map) + "_boss" + std::to_string(info.param.number);
                         });

TEST_F(EnemiesTest, ABeatenBossChangesNothingInAnotherArea) {
    worldFlags.bossDefeated[0] = 1;
    MapLayout layout = filledMap(40);
    layout.enemies = {{3, 3, 0}};
    layout.spawnSlots = {1, 0, 0, 0, 0, 0};
    // Stone_04 has the same map number as the boss's room Slime_04, so an event that looked only
    // at the number would wrongly fire here.
    enter("Stone_04", layout);
    bossEvent(0);
    EXPECT_EQ(map.tiles[32][7], decorTile);
    EXPECT_EQ(liveEnemies(), 1);
    EXPECT_EQ(area.spawnBlocked, 0);
    // 31 is the last index of bossDefeated; -1 and 32 below lie just outside it and must be
    // ignored too.
    bossEvent(31); // a number without an event
    bossEvent(-1);
    bossEvent(32);
    EXPECT_EQ(liveEnemies(), 1);
}

// Plays the whole course on the real map: sealed room, defeat, finale, re-entry. It is skipped
// where the shipped map is not at hand.
TEST_F(EnemiesTest, TheShippedSlimeKingRoomOpensAndStaysEmptyOnceHeIsBeaten) {
    namespace fs = std::filesystem;
    fs::path shipped = fs::path(PORUKANE_GAME_DIR) / "map" / "Slime_04.map";
    if (!fs::exists(shipped)) GTEST_SKIP() << "no shipped map at " << shipped;
    // Overwrites a map of that name left in the harness's folder by an earlier test.
    fs::copy_file(shipped, fs::path(harness::gameFolder()) / "map" / "Slime_04.map",
                  fs::copy_options::overwrite_existing);
    ASSERT_TRUE(harness::enterMap("Slime_04", 96, 352));
    // Counts solid cells among the 48 of columns 32 to 39 and rows 7 to 12. It goes by attribute,
    // so the test need not know which tiles the wall is built of.
    auto wallCells = [] {
        int solid = 0;
        for (int c = 32; c <= 39; ++c)
            for (int r = 7; r <= 12; ++r)
                solid += map.tileAttr[map.tiles[c][r]] >= firstSolidAttribute ? 1 : 0;
        return solid;
    };
    EXPECT_GT(wallCells(), 0) << "sealed while the king lives";
    // Stays -1 when the map places no such boss; the assertion below then stops the test before
    // the array is indexed.
    int king = -1;
    for (int i = 0; i < enemyCapacity; ++i)
        if (enemies[i].life > 0 && enemies[i].bossNumber == 0) king = i;
    ASSERT_GE(king, 0);
    // Damage equal to the remaining life defeats him in one blow. The wall is checked only after
    // the finale has been stepped until its timer runs out.
    damageEnemy(king, enemies[king].life, 0, 0);
    while (bossFinale.bossFinaleTimer > 0) runBossFinale();
    EXPECT_EQ(wallCells(), 0);
    // No flag is set by hand in this test, so an open room on re-entry shows that the defeat
    // itself was recorded.
    ASSERT_TRUE(harness::enterMap("Slime_04", 96, 352));
    EXPECT_EQ(wallCells(), 0) << "still open on re-entry";
    EXPECT_EQ(liveEnemies(), 0);
    EXPECT_EQ(area.spawnBlocked, 1);
}

TEST_F(EnemiesTest, TheShippedCatBatLeavesTheDoorToTheRubyShrineWhenBeaten) {
    namespace fs = std::filesystem;
    fs::path shipped = fs::path(PORUKANE_GAME_DIR) / "map" / "Temple_10.map";
    if (!fs::exists(shipped)) GTEST_SKIP() << "no shipped map at " << shipped;
    fs::copy_file(shipped, fs::path(harness::gameFolder()) / "map" / "Temple_10.map",
                  fs::copy_options::overwrite_existing);
    // The same tiles, 79 over 95, as in the Temple_10 row of bossCases.
    const int doorTop = 79, doorBottom = 95, catBat = 3;
    ASSERT_TRUE(harness::enterMap("Temple_10", 80, 352));
    // The real map has an empty cell here, where filledMap would have put decorTile.
    EXPECT_EQ(map.tiles[9][3], 0) << "no door while the cat-bat lives";
    int bat = -1;
    for (int i = 0; i < enemyCapacity; ++i)
        if (enemies[i].life > 0 && enemies[i].bossNumber == catBat) bat = i;
    ASSERT_GE(bat, 0);
    damageEnemy(bat, enemies[bat].life, 0, 0);
    while (bossFinale.bossFinaleTimer > 0) runBossFinale();
    EXPECT_EQ(map.tiles[9][3], doorTop);
    EXPECT_EQ(map.tiles[9][4], doorBottom);
    // 5 is tileIconMove, the attribute that makes a cell a map move.
    EXPECT_EQ(map.tileAttr[doorTop], 5) << "the door's top is a map move";
    // The lower half must stay below 11, the first solid attribute, or it would be a wall.
    EXPECT_LT(map.tileAttr[doorBottom], firstSolidAttribute);
    ASSERT_TRUE(harness::enterMap("Temple_10", 80, 352));
    EXPECT_EQ(map.tiles[9][3], doorTop) << "still there on re-entry";
    EXPECT_EQ(liveEnemies(), 0);
}

// The witch of 幻想空間 must be among the first five placements (her warp spots
// are kept apart only there); beaten, she raises the portal on the right ledge,
// and going up at it leads into the treasury with the wind emerald.
TEST_F(EnemiesTest, TheShippedWitchRaisesThePortalIntoHerTreasury) {
    namespace fs = std::filesystem;
    const fs::path shipped = PORUKANE_GAME_DIR;
    const fs::path game = harness::gameFolder();
    if (!fs::exists(shipped / "map" / "Fantasy_10.map")) GTEST_SKIP() << "no shipped map in " << shipped;
    // The treasury map is needed as well, because the test ends by walking into it.
    for (const char* name : {"Fantasy_10.map", "Fantasy_11.map"})
        fs::copy_file(shipped / "map" / name, game / "map" / name, fs::copy_options::overwrite_existing);
    // The script's name carries the map and the cell of the portal's top, column 17 and row 8, so
    // it has to agree with the tile checked below.
    const char* portalScript = "[MOVE] Fantasy_10-017-08.txt";
    fs::create_directories(game / "text");
    fs::copy_file(shipped / "text" / portalScript, game / "text" / portalScript,
                  fs::copy_options::overwrite_existing);
    ASSERT_TRUE(harness::enterMap("Fantasy_10", 2 * 32 - 16, 12 * 32));
    int witch = -1;
    for (int i = 0; i < enemyCapacity; ++i)
        if (enemies[i].life > 0 && enemies[i].bossNumber == 2) witch = i;
    ASSERT_GE(witch, 0);
    EXPECT_LT(witch, 5) << "her warp spots are kept apart only among the first five";
    // Empty until the witch is beaten, so the 46 found later is the event's work.
    EXPECT_EQ(map.tiles[17][8], 0);
    damageEnemy(witch, enemies[witch].life, 0, 0);
    while (bossFinale.bossFinaleTimer > 0) runBossFinale();
    EXPECT_EQ(map.tiles[17][8], 46);
    EXPECT_EQ(map.tiles[17][9], 62);
    EXPECT_EQ(map.tileAttr[46], 5) << "the portal's top is a map move";
    EXPECT_EQ(liveEnemies(), 0);

    // Standing on the right ledge under the portal, the hero goes up into it.
    ASSERT_TRUE(harness::enterMap("Fantasy_10", 17 * 32 - 16, 10 * 32 - 64));
    EXPECT_EQ(map.tiles[17][8], 46) << "still there on re-entry";
    // Up is held for 30 frames through the normal frame loop, so the portal's tile, its script and
    // the change of map are tested together.
    harness::runFrames(30, padUp);
    EXPECT_EQ(std::string(area.mapName.text()), "Fantasy_11");
    bool emerald = false;
    // Searches all boxes of the newly entered map, so their order in the file does not matter.
    for (int i = 0; i < itemBoxCount; ++i) emerald = emerald || itemBoxes[i].item == 25;
    EXPECT_TRUE(emerald) << "the wind emerald waits in the treasury";
}

} // namespace
