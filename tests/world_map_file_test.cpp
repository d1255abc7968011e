// Reading map files: every item of the format, the older format, and the
// damaged files that are refused without harm.
#include "enemies/enemies.h"
#include "field/map_entry.h"
#include "field/platforms.h"
#include "hero/player_state.h"
#include "persist/save_slots.h"
#include "support/bmp_writer.h"
#include "support/field_harness.h"
#include "support/map_fixture.h"
#include "support/world_fixture.h"
#include "world/area.h"
#include "world/tile_map.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace world_fixture;

namespace {

// ---- reading map files ------------------------------------------------------------

TEST_F(WorldTest, PlacementsThatDoNotComeAliveAreNotCounted) {
    // Enemies are given as column, row and roster slot. The second names slot 5, which this map's
    // roster leaves empty, so its record keeps life 0 and enemyCount stops at 1 although the file
    // lists two.
    MapLayout layout = floorMap();
    layout.enemies = {{3, 12, 0}, {6, 12, 5}}; // the tutorial roster fills slot 0 only
    enter("Practice_05", layout);
    EXPECT_GT(enemies[0].life, 0);
    EXPECT_EQ(enemies[1].life, 0);
    EXPECT_EQ(enemyCount, 1);
}

TEST_F(WorldTest, ReadsEveryItemOfTheFile) {
    MapLayout layout = floorMap(24);
    layout.rows[2] = "...c";
    layout.attributes[200] = 12;
    layout.enemies = {{3, 4, 1}, {10, 12, 13}};
    layout.spawnSlots = {1, 0, 1, 0, 0, 1};
    layout.boxes = {{2, 13, 5}, {6, 9, 31}};
    layout.switches[1] = {1, 7, 8};
    layout.platforms = {{4, 5, 2}, {9, 10, 7}};
    // Each list above uses different numbers for its fields, so two values read in the wrong order
    // would show up in the checks below.
    enter("Slime_02", layout);

    EXPECT_EQ(map.width, 24);
    EXPECT_EQ(map.tiles[3][2], cubeTile); // file rows become columns
    EXPECT_EQ(map.tiles[23][14], floorTile);
    // Width 24 means columns 0 to 23. Column 24 is the first past the map and must stay 0, even on
    // the floor row.
    EXPECT_EQ(map.tiles[24][14], 0);
    EXPECT_EQ(map.tileAttr[200], 12);
    EXPECT_EQ(enemyCount, 2);
    EXPECT_EQ(spawnSlotAllowed[5], 1);
    EXPECT_EQ(spawnSlotAllowed[1], 0);
    // Slots 0, 2 and 5 are allowed, and one allowed slot is enough to keep the spawner running.
    EXPECT_EQ(area.spawnBlocked, 0);
    ASSERT_EQ(itemBoxCount, 2);
    EXPECT_EQ(itemBoxes[1].column, 6);
    EXPECT_EQ(itemBoxes[1].row, 9);
    EXPECT_EQ(itemBoxes[1].item, 31);
    EXPECT_EQ(itemBoxes[1].closed, 1);
    EXPECT_EQ(mapSwitches[1].present, 1);
    EXPECT_EQ(mapSwitches[1].column, 7);
    EXPECT_EQ(mapSwitches[0].present, 0);
    ASSERT_EQ(platformCount, 2);
    // Platforms are placed in cells but kept in pixels, 32 to a cell: column 9 becomes 288 and row
    // 10 becomes 320.
    EXPECT_EQ(platforms[1].platX, 9 * 32);
    EXPECT_EQ(platforms[1].platY, 10 * 32);
    EXPECT_EQ(platforms[1].platKind, 7);
    EXPECT_EQ(platforms[1].platVisible, 1);
    // The layout sets none of the values from here on; they are the ones expected for the name
    // Slime_02.
    EXPECT_EQ(area.mapNumber, 2);
    EXPECT_STREQ(area.areaName.text(), "スライムダンジョン");
    EXPECT_EQ(area.areaBase, 4);
    EXPECT_EQ(area.spawnInterval, 320);
    EXPECT_EQ(area.spawnLimit, 3);
    EXPECT_EQ(mapFlagRow(), 6);
}

TEST_F(WorldTest, OlderFormatKeepsSpawnSlotsFourAndFive) {
    MapLayout six = floorMap();
    six.spawnSlots = {0, 0, 0, 0, 1, 1};
    // This map must be entered first. It leaves slots 4 and 5 at 1, and the older file asks for 0
    // in both, so the 1s found afterwards can only be left over from here.
    enter("Main_01", six);
    MapLayout older = floorMap();
    older.format = 0;
    older.spawnSlots = {1, 0, 0, 0, 0, 0};
    older.boxes = {{3, 3, 4}}; // items after the spawn slots are read from the right place
    enter("Main_02", older);
    EXPECT_EQ(spawnSlotAllowed[0], 1);
    EXPECT_EQ(spawnSlotAllowed[4], 1);
    EXPECT_EQ(spawnSlotAllowed[5], 1);
    ASSERT_EQ(itemBoxCount, 1);
    EXPECT_EQ(itemBoxes[0].item, 4);
}

TEST_F(WorldTest, OnlyASwitchValueOfOneIsPresent) {
    MapLayout layout = floorMap();
    // 2 and -1 are here because a plain test for non-zero would wrongly take them as present.
    layout.switches = {{{1, 2, 3}, {2, 4, 5}, {-1, 6, 7}, {0, 8, 9}}};
    enter("Main_03", layout);
    EXPECT_EQ(mapSwitches[0].present, 1);
    EXPECT_EQ(mapSwitches[1].present, 0);
    EXPECT_EQ(mapSwitches[2].present, 0);
    EXPECT_EQ(mapSwitches[3].present, 0);
}

TEST_F(WorldTest, SpawnerIsBlockedWhenNoSlotMaySpawn) {
    MapLayout layout = floorMap();
    enter("Main_04", layout);
    EXPECT_EQ(area.spawnBlocked, 1);
}

TEST_F(WorldTest, TileZeroAttributeAppliesRightOfTheMap) {
    MapLayout layout = floorMap(30);
    layout.attributes[0] = 10;
    enter("Main_05", layout);
    // With width 30 the columns are 0 to 29, so x = 965 falls in column 30, the first past the
    // map. The next check, x = 992, is 32 * (width + 1), the last pixel that still reads tile 0.
    EXPECT_EQ(tileAttributeAt(30 * 32 + 5, 100), 10);
    EXPECT_EQ(tileAttributeAt(31 * 32, 100), 10);
    EXPECT_EQ(tileAttributeAt(100, 100), 10); // empty cells inside the map too
}

// A damaged copy of a good map, and what is wrong with it.
struct BadFile {
    // Printed with a failed check, since all bad files run through the same loop.
    const char* what;
    std::vector<uint8_t> bytes;
};

std::vector<BadFile> badFiles() {
    std::vector<BadFile> files;
    // Every variant starts from a fresh good layout, so the one change made to it is the only
    // reason for a refusal.
    auto variant = [&](const char* what, auto change) {
        MapLayout layout = floorMap();
        change(layout);
        files.push_back({what, fixture::encodeMap(layout)});
    };
    // The limits here sit one step outside what FilesAtTheLimitsAreAccepted loads: 255 characters,
    // width 998, 256 enemies, 10 boxes, 64 platforms and tile 255.
    variant("name of 256 bytes", [](MapLayout& s) { s.chipFile = std::string(256, 'a'); });
    variant("music name of 256 bytes", [](MapLayout& s) { s.bgmFile = std::string(256, 'a'); });
    variant("width 19", [](MapLayout& s) { s.width = 19; });
    variant("width 999", [](MapLayout& s) { s.width = 999; });
    variant("257 enemies", [](MapLayout& s) { s.enemies.assign(257, MapObject{1, 1, 0}); });
    variant("11 boxes", [](MapLayout& s) { s.boxes.assign(11, MapObject{1, 1, 0}); });
    variant("65 platforms", [](MapLayout& s) { s.platforms.assign(65, MapObject{1, 1, 0}); });
    variant("tile 256", [](MapLayout& s) { s.legend['#'] = 256; });
    variant("tile -1", [](MapLayout& s) { s.legend['#'] = -1; });

    std::vector<uint8_t> negative;
    fixture::appendInt(negative, 1);
    fixture::appendInt(negative, -5); // a text length below 0
    files.push_back({"negative text length", negative});

    MapLayout layout = floorMap();
    // Platforms come last in the file, so with one present, dropping even the final byte damages a
    // real record.
    layout.platforms = {{1, 1, 0}};
    std::vector<uint8_t> whole = fixture::encodeMap(layout);
    for (size_t keep :
         {size_t(0), size_t(3), size_t(10), whole.size() / 2, whole.size() - 13, whole.size() - 1}) {
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(keep));
        files.push_back({"truncated", cut});
    }
    return files;
}

TEST_F(WorldTest, RefusedFilesKeepTheOldMapNameAndHero) {
    // Width 25 differs from the default width of the damaged layouts, so a load that changed the
    // map before failing would show in the width or in column 24.
    MapLayout good = floorMap(25);
    good.boxes = {{3, 13, 2}};
    enter("Main_06", good, 100, 200);
    for (const BadFile& bad : badFiles()) {
        fixture::writeMapBytes(harness::gameFolder(), "Broken_01", bad.bytes);
        // enterMap takes the wanted map from area.mapName and puts the old name back when it
        // refuses, so the name has to be set again on each pass.
        area.mapName.assign("Broken_01");
        EXPECT_FALSE(enterMap()) << bad.what;
        EXPECT_EQ(mapName(), "Main_06") << bad.what;
        EXPECT_EQ(map.width, 25) << bad.what;
        EXPECT_EQ(map.tiles[24][14], floorTile) << bad.what;
        EXPECT_EQ(itemBoxCount, 1) << bad.what;
        EXPECT_EQ(player.x, 100) << bad.what;
        EXPECT_EQ(player.y, 200) << bad.what;
        EXPECT_STREQ(area.areaPrefix.text(), "Main_") << bad.what;
    }
    // No file of this name is written, so a missing file must end the same way as a damaged one.
    area.mapName.assign("Missing_01");
    EXPECT_FALSE(enterMap());
    EXPECT_EQ(mapName(), "Main_06");
}

// Roster slots, box items and platform kinds the catalogues do not know are
// still a readable map: such an enemy never comes alive, such a box opens
// empty, such a platform neither moves nor blinks.
TEST_F(WorldTest, NumbersBeyondTheCataloguesAreRead) {
    MapLayout layout = floorMap();
    layout.enemies = {{3, 12, 14}, {4, 12, -1}, {5, 12, 1000}};
    layout.boxes = {{12, 2, 32}, {13, 2, 36}, {14, 2, -1}, {15, 2, 2000000000}}; // out of reach
    layout.platforms = {{6, 5, 8}, {8, 5, -1}, {10, 5, 1000}};
    enter("Main_10", layout);
    EXPECT_EQ(enemyCount, 0);
    for (const EnemyRecord& enemy : enemies) EXPECT_EQ(enemy.life, 0);
    ASSERT_EQ(itemBoxCount, 4);
    EXPECT_EQ(itemBoxes[0].item, 32);
    EXPECT_EQ(itemBoxes[2].item, -1);
    EXPECT_EQ(itemBoxes[3].item, 2000000000);
    ASSERT_EQ(platformCount, 3);
    EXPECT_EQ(platforms[0].platKind, 8);
    EXPECT_EQ(platforms[1].platKind, -1);
    // Long enough for a platform that moved or blinked to give itself away.
    harness::runFrames(300);
    for (int i = 0; i < 3; ++i) {
        // The platforms were placed in columns 6, 8 and 10, hence 6 + 2 * i: 192, 256 and 320
        // pixels.
        EXPECT_EQ(platforms[i].platX, (6 + 2 * i) * 32) << i;
        EXPECT_EQ(platforms[i].platY, 5 * 32) << i;
        EXPECT_EQ(platforms[i].platVisible, 1) << i;
    }
}

TEST_F(WorldTest, ExtraBytesAfterThePlatformsAreIgnored) {
    std::vector<uint8_t> bytes = fixture::encodeMap(floorMap());
    bytes.insert(bytes.end(), {1, 2, 3, 4, 5});
    // The bytes go to disk directly because a layout has no way to describe trailing data.
    fixture::writeMapBytes(harness::gameFolder(), "Main_07", bytes);
    EXPECT_TRUE(harness::enterMap("Main_07", 0, 0));
}

TEST_F(WorldTest, FilesAtTheLimitsAreAccepted) {
    MapLayout layout = floorMap(998);
    layout.chipFile = std::string(255, 'x'); // the longest name a folder holds, and the picture is there
    writeBmp((fs::path(harness::gameFolder()) / "data" / layout.chipFile).string(), 512, 512,
             [](int x, int y) { return uint32_t(x ^ y); });
    // Slot 13, item 31 and kind 7 are the highest known numbers; NumbersBeyondTheCataloguesAreRead
    // starts one above each. Sharing one cell is allowed, and every placement still counts.
    layout.enemies.assign(256, MapObject{2, 2, 13});
    layout.boxes.assign(10, MapObject{2, 2, 31});
    layout.platforms.assign(64, MapObject{2, 2, 7});
    layout.legend['#'] = 255;
    enter("Main_08", layout);
    EXPECT_EQ(map.width, 998);
    EXPECT_EQ(map.tiles[997][14], 255);
    EXPECT_EQ(enemyCount, 256);
    EXPECT_EQ(itemBoxCount, 10);
    EXPECT_EQ(platformCount, 64);
}

TEST_F(WorldTest, FarAwayPlacementsDoNotOverflow) {
    MapLayout layout = floorMap();
    // 2000000000 * 32 is 64000000000, far beyond a 32-bit int. Wrapped, it would come out as
    // -424509440, so the sign checks below catch an overflow in either direction.
    layout.enemies = {{2000000000, -2000000000, 0}};
    layout.platforms = {{2000000000, -2000000000, 0}};
    enter("Main_09", layout);
    EXPECT_GT(platforms[0].platX, 0);
    EXPECT_LT(platforms[0].platY, 0);
    // Running frames puts the extreme positions through the per-frame updates as well as the
    // loader.
    harness::runFrames(2);
}
} // namespace
