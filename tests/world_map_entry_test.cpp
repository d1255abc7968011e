// Entering a map: the old map's pools emptied, opened boxes and used switches
// remembered, areas by prefix, and stepping to the map above or below.
#include "enemies/enemies.h"
#include "enemies/enemy_shots.h"
#include "field/field.h"
#include "field/map_entry.h"
#include "field/platforms.h"
#include "field/reset_world.h"
#include "frame/assets.h"
#include "frame/config.h"
#include "frame/game_state.h"
#include "frame/input.h"
#include "game/startup.h"
#include "hero/field_event.h"
#include "hero/player_state.h"
#include "items/pickups.h"
#include "player/player_shots.h"
#include "support/field_harness.h"
#include "support/map_fixture.h"
#include "support/world_fixture.h"
#include "world/area.h"
#include "world/tile_map.h"
#include "world/world_flags.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace world_fixture;

namespace {

// ---- map entry ---------------------------------------------------------------------

TEST_F(WorldTest, EntryEmptiesThePoolsOfTheOldMap) {
    MapLayout layout = floorMap();
    layout.boxes = {{2, 2, 1}, {3, 3, 1}};
    layout.platforms = {{1, 1, 0}};
    enter("Main_01", layout);
    // The live slot sits at index 5 while the count says 1, and the pools below are filled in the
    // same way. Clearing only as many slots as the count names would leave these records live.
    enemyShots[5].shotActive = 1;
    enemyShotCount = 1;
    effects[3].fxActive = 1;
    effectCount = 1;
    pickups[2].active = 1;
    pickupCount = 1;
    enemies[200].life = 5;
    enemies[200].fromSpawner = 1;
    enemyCount = 1;
    cubeAnimation.overlayFrame = 4;
    enter("Main_02", floorMap());
    EXPECT_EQ(enemyShots[5].shotActive, 0);
    EXPECT_EQ(enemyShotCount, 0);
    EXPECT_EQ(effects[3].fxActive, 0);
    EXPECT_EQ(effectCount, 0);
    EXPECT_EQ(pickups[2].active, 0);
    EXPECT_EQ(pickupCount, 0);
    EXPECT_EQ(enemies[200].life, 0);
    EXPECT_EQ(enemies[200].fromSpawner, 0);
    EXPECT_EQ(enemyCount, 0);
    EXPECT_EQ(itemBoxCount, 0);
    // The old map's second box stood at column 3, so a 0 here shows that the box records are wiped
    // along with their count.
    EXPECT_EQ(itemBoxes[1].column, 0);
    EXPECT_EQ(platformCount, 0);
    EXPECT_EQ(platforms[0].platVisible, 0);
    EXPECT_EQ(cubeAnimation.overlayFrame, 0);
}

TEST_F(WorldTest, OpenedBoxesAndUsedSwitchesStayOpenAndAbsent) {
    MapLayout layout = floorMap();
    layout.boxes = {{2, 2, 1}, {3, 3, 1}};
    layout.switches = {{{1, 2, 5}, {1, 3, 5}, {1, 4, 5}, {1, 5, 5}}};
    enter("Main_03", layout);
    int row = mapFlagRow();
    ASSERT_EQ(row, 11);
    // The entry above has already set up the boxes and switches, so these flags show only once the
    // map is entered again. The second index is the place in the map's own list: box 1 comes back
    // open and switch 2 absent, while box 0 and switch 1 stay as they were.
    worldFlags.itemBoxOpened[row][1] = 1;
    worldFlags.mapSwitchUsed[row][2] = 1;
    area.mapName.assign("Main_03");
    stepMapVertically(1);
    EXPECT_EQ(itemBoxes[0].closed, 1);
    EXPECT_EQ(itemBoxes[1].closed, 0);
    EXPECT_EQ(mapSwitches[1].present, 1);
    EXPECT_EQ(mapSwitches[2].present, 0);
}

TEST_F(WorldTest, AMapWithoutAFlagRowReadsNoFlags) {
    // "Home_-1" gives the flag row -1: nothing below the tables is read.
    MapLayout layout = floorMap();
    layout.boxes = {{2, 2, 1}};
    layout.switches = {{{1, 2, 5}, {1, 3, 5}, {1, 4, 5}, {1, 5, 5}}};
    // Row -1 must not be turned into the last row either: with these flags set, box 0 would then
    // come back opened.
    for (int j = 0; j < 10; ++j) worldFlags.itemBoxOpened[lastMapFlagRow][j] = 1;
    enter("Home_-1", layout);
    EXPECT_EQ(mapFlagRow(), -1);
    EXPECT_EQ(itemBoxes[0].closed, 1);
    for (const MapSwitch& mapSwitch : mapSwitches) EXPECT_EQ(mapSwitch.present, 1);
}

TEST_F(WorldTest, AreaChangesOnlyWithThePrefix) {
    enter("Temple_02", floorMap());
    EXPECT_STREQ(area.areaName.text(), "地中神殿");
    EXPECT_EQ(mapFlagRow(), 47);
    // The flag row is areaBase plus the map's number: row 47 for Temple_02 means a base of 45.
    // With the base at 99, Temple_03 gives 99 + 3 = 102; loading the area's settings again would
    // give 48.
    area.areaBase = 99; // a changed setting survives a map of the same area
    enter("Temple_03", floorMap());
    EXPECT_EQ(area.areaBase, 99);
    EXPECT_EQ(mapFlagRow(), 102);
    enter("Nowhere_01", floorMap());
    EXPECT_STREQ(area.areaName.text(), "");
    EXPECT_STREQ(area.areaPrefix.text(), "Nowhere_");
    EXPECT_EQ(area.areaBase, 99); // an unknown prefix keeps the old settings
    enter("AB", floorMap());      // two characters: the whole name is the prefix
    EXPECT_STREQ(area.areaPrefix.text(), "AB");
}

TEST_F(WorldTest, SurfaceOpensAfterTheFirstBoss) {
    // Tiles are indexed by column, then row. A width of 30 keeps columns 21 to 24, which the
    // opening rewrites in the bottom row, inside the map.
    enter("Home_01", floorMap(30));
    EXPECT_EQ(map.tiles[21][14], floorTile);
    worldFlags.bossDefeated[0] = 1;
    enter("Home_01", floorMap(30));
    EXPECT_EQ(map.tiles[21][14], 67);
    EXPECT_EQ(map.tiles[22][14], 16);
    EXPECT_EQ(map.tiles[23][14], 18);
    EXPECT_EQ(map.tiles[24][14], 64);
    // The flag is still set and the layout is the same, so the floor tile here shows that the
    // opening belongs to Home_01 alone.
    enter("Home_02", floorMap(30));
    EXPECT_EQ(map.tiles[21][14], floorTile);
}

TEST_F(WorldTest, AfterANewGameAFailedEntryLeavesNoMapName) {
    enter("Main_01", floorMap());
    resetWorld();
    // A failed entry falls back to the name of the map entered before. After resetWorld there is
    // none, so neither Missing_01 nor Main_01 may remain.
    area.mapName.assign("Missing_01");
    EXPECT_FALSE(enterMap());
    EXPECT_EQ(mapName(), "");
}

TEST_F(WorldTest, PendingFieldEventWaitsForTheHoldAndTheBossFinale) {
    enter("Main_01", floorMap());
    fieldEvent = fieldEventShop;
    game.scene = sceneField;
    game.transitionHold = 1;
    runSceneFrame();
    EXPECT_EQ(fieldEvent, fieldEventShop) << "waits while a transition is held";
    game.transitionHold = 0;
    // The hold is back at 0, so the finale timer alone must keep the event waiting.
    bossFinale.bossFinaleTimer = 5;
    runSceneFrame();
    EXPECT_EQ(fieldEvent, fieldEventShop) << "waits while the boss finale runs";
    bossFinale.bossFinaleTimer = 0;
    runSceneFrame();
    EXPECT_EQ(fieldEvent, fieldEventNone) << "the handler ran and cleared it";
}

// ---- the shipped tutorial ---------------------------------------------------------------

// The platform of Practice_02 crosses a pit six tiles deep. A hero who misses
// it and falls in must be able to climb back to the switch side, or the only
// way on is to die.
TEST_F(WorldTest, TheShippedTutorialPitCanBeClimbedBackOut) {
    namespace fs = std::filesystem;
    fs::path shipped = fs::path(PORUKANE_GAME_DIR) / "map" / "Practice_02.map";
    if (!fs::exists(shipped)) GTEST_SKIP() << "no shipped map at " << shipped;
    fs::copy_file(shipped, fs::path(harness::gameFolder()) / "map" / "Practice_02.map",
                  fs::copy_options::overwrite_existing);
    // The climb is 352 - 160 = 192 pixels, six tiles of 32. The hero starts at column 37, and the
    // ledge ends where column 31 begins, at x = 992.
    constexpr int pitFloorY = 352, ledgeY = 160, ledgeRightEdge = 31 * 32;
    ASSERT_TRUE(harness::enterMap("Practice_02", 37 * 32, pitFloorY));
    // With no enemy alive, only the terrain can stop the climb.
    for (EnemyRecord& enemy : enemies) enemy.life = 0;
    game.pendingTransition = 0;
    const int jump = buttonBit(config.buttonFor[actionJump]);
    // Walk left, jumping again each time the hero lands.
    for (int hop = 0; hop < 16 && !(player.y == ledgeY && player.airborne == 0); ++hop) {
        harness::runFrames(15, padLeft | jump);
        harness::runFrames(9, padLeft);
    }
    EXPECT_EQ(player.y, ledgeY);
    EXPECT_LT(player.x, ledgeRightEdge);
}

// ---- stepping between maps ------------------------------------------------------------

TEST_F(WorldTest, FallingOutOfTheBottomEntersTheNextMap) {
    enter("Main_09", floorMap());
    // Entered first so that the map below exists when the hero falls. Its width of 22 later shows
    // that the map itself was loaded, not just its name.
    enter("Main_10", floorMap(22));
    // The map is 15 rows of 32 pixels, 480 in all, so y = 481 is just past the bottom.
    enter("Main_09", floorMap(), 100, 481);
    playerShots[4].active = 1;
    playerShotCount = 1;
    player.fireCooldown = 5;
    stepMapVertically(0);
    EXPECT_EQ(mapName(), "Main_10");
    EXPECT_EQ(map.width, 22);
    // The hero comes in above the top edge and keeps his column. y and fineY hold the same height,
    // so the entry has to set both.
    EXPECT_EQ(player.y, -32);
    EXPECT_EQ(player.fineY, -32.0);
    EXPECT_EQ(player.x, 100);
    EXPECT_EQ(playerShots[4].active, 0);
    EXPECT_EQ(playerShotCount, 0);
    EXPECT_EQ(player.fireCooldown, 0);
}

// A map whose pictures are missing is still a map: falling into it, the
// hero lands on its floor, unseen tiles or not.
TEST_F(WorldTest, FallingIntoAMapWithoutItsPicturesLandsOnItsFloor) {
    MapLayout pictureless = floorMap();
    pictureless.chipFile = "gone_chips.png";
    pictureless.backgroundFile = "gone_back.png";
    pictureless.itemBoxChipFile = "gone_boxes.png";
    harness::writeMap("Main_12", pictureless);
    enter("Main_11", floorMap(), 100, 481);
    stepMapVertically(0);
    ASSERT_EQ(mapName(), "Main_12");
    EXPECT_EQ(assets.chipImage[1], -1);
    EXPECT_EQ(assets.backgroundImage, -1);
    EXPECT_EQ(assets.itemBoxChip[0], -1);
    harness::runFrames(90);
    EXPECT_EQ(mapName(), "Main_12");
    EXPECT_EQ(player.airborne, 0);
    // The floor is row 14, whose top is at 448; the hero is 64 high, so he stands at y = 384.
    EXPECT_EQ(player.y, 14 * 32 - 64);
}

TEST_F(WorldTest, RisingOutOfTheTopEntersThePreviousMapMovingUp) {
    enter("Main_09", floorMap());
    // At y = -65 the hero, 64 high, is wholly above the top edge.
    enter("Main_10", floorMap(22), 100, -65);
    player.jumpLevel = 3;
    stepMapVertically(0);
    EXPECT_EQ(mapName(), "Main_09");
    // 448 is the top of the bottom row, 14 * 32. Since y grows downwards, the negative vy below
    // means he is still rising into the map.
    EXPECT_EQ(player.y, 448);
    EXPECT_EQ(player.airborne, 1);
    EXPECT_DOUBLE_EQ(player.vy, -12.0);
    EXPECT_EQ(player.noJumpCut, 1);
}

TEST_F(WorldTest, AMissingNeighbourChangesNothing) {
    enter("Stone_01", floorMap(21), 50, -70);
    stepMapVertically(0); // Stone_00 does not exist
    EXPECT_EQ(mapName(), "Stone_01");
    EXPECT_EQ(player.y, -70);
    player.y = 490;
    player.fineY = 490;
    stepMapVertically(0); // nor Stone_02
    EXPECT_EQ(mapName(), "Stone_01");
    EXPECT_EQ(player.y, 490);
    // With the argument 1 the step enters the map named here, wherever the hero is. As Stone_77
    // has no file, the name must go back to the map still loaded.
    area.mapName.assign("Stone_77");
    stepMapVertically(1);
    EXPECT_EQ(mapName(), "Stone_01");
    EXPECT_EQ(map.width, 21);
}

TEST_F(WorldTest, ReloadReentersTheNamedMapFromItsFile) {
    MapLayout layout = floorMap();
    layout.boxes = {{4, 4, 2}};
    enter("Main_05", layout, 64, 300);
    // Both changes are made in memory only, so a step that did nothing would leave them in place.
    // The box closes again because its flag in worldFlags was never set.
    map.tiles[0][14] = 0;
    itemBoxes[0].closed = 0;
    area.mapName.assign("Main_05");
    stepMapVertically(1);
    EXPECT_EQ(map.tiles[0][14], floorTile);
    EXPECT_EQ(itemBoxes[0].closed, 1);
}
} // namespace
