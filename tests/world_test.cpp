// The world: map files, tile queries, map entry and areas, the field frame
// and the debug start.
#include "support/bmp_writer.h"
#include "support/field_harness.h"
#include "support/golden_picture.h"
#include "support/map_fixture.h"
#include "support/wav_writer.h"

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
#include "frame/sound.h"
#include "game/startup.h"
#include "hero/camera.h"
#include "hero/field_event.h"
#include "hero/player_state.h"
#include "items/item_catalogue.h"
#include "items/pickups.h"
#include "kit/kit.h"
#include "persist/debug_settings.h"
#include "persist/save_slots.h"
#include "player/demo_play.h"
#include "player/player_shots.h"
#include "world/area.h"
#include "world/tile_map.h"
#include "world/world_flags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using fixture::MapLayout;
using fixture::MapObject;

namespace {

constexpr int floorTile = 1;  // solid, attribute 13
constexpr int cubeTile = 3;   // attribute 3: recovery cube
constexpr int blockTile = 11; // breakable block, attribute 11
constexpr int markTile = 40;  // attribute 6: occupied for the spawner
constexpr int solidAttribute = 13;

// A map of the given width with a solid floor on row 14.
MapLayout floorMap(int width = 20) {
    MapLayout layout;
    layout.width = width;
    // Fifteen rows of 32 pixels give the height of 480. Rows may be shorter than the map; the
    // cells they leave out become tile 0, so a test writes just the part it needs.
    layout.rows.assign(15, "");
    layout.rows[14] = std::string(size_t(width), '#');
    // The legend turns characters into tile numbers, and the attributes then belong to those
    // numbers, not to the characters. A test that adds a character for a new tile sets both if the
    // tile needs an attribute.
    layout.legend = {{'#', floorTile}, {'c', cubeTile}, {'b', blockTile}, {'m', markTile}};
    layout.attributes = {{floorTile, solidAttribute}, {cubeTile, 3}, {blockTile, 11}, {markTile, 6}};
    return layout;
}

// The base of the world tests. They work on the game's global state, so SetUp() starts the harness
// anew, and a test then builds a layout, enters it and reads the globals directly.
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness::start();
        // A life of 0 marks an enemy slot as free, so the tests begin with an empty pool whatever
        // the start has placed there.
        for (EnemyRecord& enemy : enemies) enemy.life = 0;
    }
    // Writes and enters a map; the hero stands at (x, y).
    void enter(const std::string& name, const MapLayout& layout, int x = 64, int y = 384) {
        // The file is written on every call, so entering the same name again with another layout
        // replaces the map on disk.
        harness::writeMap(name, layout);
        // A failed ASSERT leaves this helper but not the test that called it, so the later
        // expectations of that test still run; the message names the map at fault.
        ASSERT_TRUE(harness::enterMap(name, x, y)) << name;
    }
    // The copy into a std::string makes EXPECT_EQ compare the characters and not two pointers.
    std::string mapName() const { return area.mapName.text(); }
};

// ---- tile queries -------------------------------------------------------------

class TileQueryTest : public WorldTest {
protected:
    void SetUp() override {
        // The base set-up has to come first, because entering a map needs the started harness.
        WorldTest::SetUp();
        MapLayout layout = floorMap();
        layout.rows[0] = "#";
        layout.rows[3] = ".....m";
        // With 5 for tile 0, a result of 0 can mean nothing but "outside". 5 is also the highest
        // attribute that still counts as free, so areaIsFree() may cross these cells.
        layout.attributes[0] = 5; // tile 0 gets an attribute of its own (not occupied)
        enter("Query_01", layout);
    }
};

TEST_F(TileQueryTest, AttributeAtBordersOfTheMap) {
    struct Case {
        int x, y, expected;
    };
    // The map is 20 columns or 640 pixels wide. To its right tile 0 is still read up to and
    // including x 672, which is 32 * 21, and from 673 on the answer is 0. Above, below and to the
    // left there is no such margin.
    const Case cases[] = {
        {-1, 100, 0},
        {100, 480, 0},
        {100, -1, 0},
        {0, 0, solidAttribute},
        {31, 31, solidAttribute},
        {32, 0, 5},
        {639, 479, solidAttribute},
        {640, 0, 5}, // first column past the map
        {672, 0, 5}, // pixel 32 * (width + 1) still reads tile 0
        {673, 0, 0},
        {100000, 0, 0},
        {-100000, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(tileAttributeAt(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST_F(TileQueryTest, AttributeAtCellMatchesItsTopLeftPixel) {
    // Column 21 begins at pixel 672, the last one that reads tile 0, and column 22 begins at 704,
    // where both functions must give 0. Row 15 begins at 480, just below the map.
    for (int column : {-1, 0, 5, 19, 20, 21, 22, 999, 5000})
        for (int row : {-1, 0, 3, 14, 15})
            EXPECT_EQ(tileAttributeAtCell(column, row), tileAttributeAt(column * tileSize, row * tileSize))
                << column << "," << row;
}

TEST_F(TileQueryTest, AreaIsFreeCountsAttributeSixAndAbove) {
    struct Case {
        int column, row, rowCount, columnSpan, expected;
    };
    // The mark stands at column 5, row 3. The row count is a true count, but the span is the
    // number of columns added to the first: span 0 tests one column and span 1 tests two. An empty
    // area is free.
    const Case cases[] = {
        {4, 3, 1, 0, 1},                     // one column, left of the mark
        {4, 3, 1, 1, 0},                     // span 1 reaches the mark's column
        {5, 3, 0, 0, 1},                     // no rows tested
        {5, 3, 1, -1, 1},                    // negative span
        {5, 2, 2, 0, 0},                     // rows 2 and 3
        {5, 4, 1, 0, 1},   {0, 13, 2, 0, 0}, // the floor
        {0, 0, 1, 0, 0},                     // the solid top-left tile
        {-3, -5, 3, 1, 1},                   // off the tile array: attribute 0
        {0, 15, 4, 3, 1},                    // below the rows
    };
    for (const Case& c : cases)
        EXPECT_EQ(areaIsFree(c.column, c.row, c.rowCount, c.columnSpan), c.expected)
            << c.column << "," << c.row << " rows " << c.rowCount << " span " << c.columnSpan;
}

TEST_F(TileQueryTest, AreaIsFreeReadsOutsideCellsAsTileAttributeAtDoes) {
    // 8 is above the threshold of 6, so cells that read tile 0 now block, and the edge between
    // tile 0 and "outside" becomes visible in the result.
    map.tileAttr[0] = 8;                   // tile 0 now counts as occupied
    EXPECT_EQ(areaIsFree(20, 5, 1, 0), 0); // right of the map, inside the array: tile 0
    EXPECT_EQ(areaIsFree(21, 5, 1, 0), 0);
    EXPECT_EQ(areaIsFree(22, 5, 1, 0), 1); // farther right reads 0, as tileAttributeAt
    EXPECT_EQ(areaIsFree(998, 5, 1, 10), 1);
    EXPECT_EQ(areaIsFree(-2, 5, 1, 1), 1);
    EXPECT_EQ(areaIsFree(1, -1, 1, 0), 1);
    EXPECT_EQ(areaIsFree(1, -1, 2, 0), 0); // row 0 is inside
    // Start plus span would be 4000000000, beyond a 32-bit int. The answer must not depend on a
    // sum that has wrapped round, nor take a walk over two thousand million rows.
    EXPECT_EQ(areaIsFree(2000000000, 0, 2000000000, 2000000000), 1);
}

TEST_F(WorldTest, PointInRectIncludesTheBorder) {
    struct Case {
        int x, y, expected;
    };
    // The four limits passed below are left, right, top and bottom, in that order: x runs from 10
    // to 30 and y from 20 to 40. The second line of cases lies one pixel outside each side.
    const Case cases[] = {{10, 20, 1}, {30, 40, 1}, {10, 40, 1}, {20, 30, 1},
                          {9, 30, 0},  {31, 30, 0}, {20, 19, 0}, {20, 41, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(pointInRect(c.x, c.y, 10, 30, 20, 40), c.expected) << c.x << "," << c.y;
}

TEST_F(WorldTest, EachPoolGivesItsLowestFreeSlot) {
    struct Pool {
        const char* name;
        int (*freeSlot)();
        int capacity;
        // Each pool marks a used slot in a field of its own, for enemies the life, so every entry
        // brings a small function that sets it.
        std::function<void(int, int)> setInUse;
    };
    const Pool pools[] = {
        {"player shots", freePlayerShotSlot, playerShotCapacity,
         [](int i, int v) { playerShots[i].active = v; }},
        {"enemy shots", freeEnemyShotSlot, enemyShotCapacity,
         [](int i, int v) { enemyShots[i].shotActive = v; }},
        {"effects", freeEffectSlot, effectCapacity, [](int i, int v) { effects[i].fxActive = v; }},
        {"enemies", freeEnemySlot, enemyCapacity, [](int i, int v) { enemies[i].life = v; }},
        {"pickups", freePickupSlot, pickupCapacity, [](int i, int v) { pickups[i].active = v; }},
    };
    for (const Pool& pool : pools) {
        EXPECT_EQ(pool.freeSlot(), 0) << pool.name;
        // Filling the pool completely shows that the search stops at the capacity and answers -1
        // instead of running past the end.
        for (int i = 0; i < pool.capacity; ++i) pool.setInUse(i, 1);
        EXPECT_EQ(pool.freeSlot(), -1) << "full pool of " << pool.name;
        // Two slots are freed, the last one and number 7. The answer must be the lower of them.
        pool.setInUse(pool.capacity - 1, 0);
        pool.setInUse(7, 0);
        EXPECT_EQ(pool.freeSlot(), 7) << pool.name;
        // The pools are global, so this one is emptied before the next is tried.
        for (int i = 0; i < pool.capacity; ++i) pool.setInUse(i, 0);
    }
}

// ---- reading map files ------------------------------------------------------------

TEST_F(WorldTest, PlacementsThatDoNotComeAliveAreNotCounted) {
    MapLayout layout = floorMap();
    // The third number is the roster slot. The second enemy names slot 5, which gives it no life,
    // so its record stays free and the count is 1 although the file lists two.
    layout.enemies = {{3, 12, 0}, {6, 12, 5}}; // the tutorial roster fills slot 0 only
    enter("Practice_05", layout);
    EXPECT_GT(enemies[0].life, 0);
    EXPECT_EQ(enemies[1].life, 0);
    EXPECT_EQ(enemyCount, 1);
}

TEST_F(WorldTest, ReadsEveryItemOfTheFile) {
    MapLayout layout = floorMap(24);
    // The character at place 3 of row 2 is x 3, y 2 on the map. Since tiles are indexed by column
    // first, it is looked up as tiles[3][2].
    layout.rows[2] = "...c";
    layout.attributes[200] = 12;
    layout.enemies = {{3, 4, 1}, {10, 12, 13}};
    layout.spawnSlots = {1, 0, 1, 0, 0, 1};
    layout.boxes = {{2, 13, 5}, {6, 9, 31}};
    // Switch 1 alone is set, so the absent switch 0 shows that the entries are kept by position
    // and not moved together.
    layout.switches[1] = {1, 7, 8};
    layout.platforms = {{4, 5, 2}, {9, 10, 7}};
    enter("Slime_02", layout);

    EXPECT_EQ(map.width, 24);
    EXPECT_EQ(map.tiles[3][2], cubeTile); // file rows become columns
    EXPECT_EQ(map.tiles[23][14], floorTile);
    // Column 24 is the first one past a map of 24 columns and has to read as empty.
    EXPECT_EQ(map.tiles[24][14], 0);
    EXPECT_EQ(map.tileAttr[200], 12);
    EXPECT_EQ(enemyCount, 2);
    EXPECT_EQ(spawnSlotAllowed[5], 1);
    EXPECT_EQ(spawnSlotAllowed[1], 0);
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
    // Platforms are placed in tiles and kept in pixels, so column 9 and row 10 become 288 and 320.
    EXPECT_EQ(platforms[1].platX, 9 * 32);
    EXPECT_EQ(platforms[1].platY, 10 * 32);
    EXPECT_EQ(platforms[1].platKind, 7);
    EXPECT_EQ(platforms[1].platVisible, 1);
    // The number is taken from the digits after the prefix: "Slime_02" gives 2.
    EXPECT_EQ(area.mapNumber, 2);
    EXPECT_STREQ(area.areaName.text(), "スライムダンジョン");
    EXPECT_EQ(area.areaBase, 4);
    EXPECT_EQ(area.spawnInterval, 320);
    EXPECT_EQ(area.spawnLimit, 3);
    EXPECT_EQ(mapFlagRow(), 6);
}

TEST_F(WorldTest, OlderFormatKeepsSpawnSlotsFourAndFive) {
    MapLayout six = floorMap();
    // Slots 4 and 5 are switched on by a map of the newer format, so that there is something for
    // the older one to keep.
    six.spawnSlots = {0, 0, 0, 0, 1, 1};
    enter("Main_01", six);
    MapLayout older = floorMap();
    // Format 0 carries spawn slots 0 to 3 alone. The zeros in places 4 and 5 of this layout
    // therefore never reach the game, and the values of the map before remain.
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
    // Column and row are filled in for all four switches, so absence can come from nothing but the
    // first number. 2 and -1 would pass a test for non-zero.
    layout.switches = {{{1, 2, 3}, {2, 4, 5}, {-1, 6, 7}, {0, 8, 9}}};
    enter("Main_03", layout);
    EXPECT_EQ(mapSwitches[0].present, 1);
    EXPECT_EQ(mapSwitches[1].present, 0);
    EXPECT_EQ(mapSwitches[2].present, 0);
    EXPECT_EQ(mapSwitches[3].present, 0);
}

TEST_F(WorldTest, SpawnerIsBlockedWhenNoSlotMaySpawn) {
    MapLayout layout = floorMap();
    // No slot is allowed in a plain floorMap(), and the entry has to turn that into the blocked
    // state by itself.
    enter("Main_04", layout);
    EXPECT_EQ(area.spawnBlocked, 1);
}

TEST_F(WorldTest, TileZeroAttributeAppliesRightOfTheMap) {
    MapLayout layout = floorMap(30);
    layout.attributes[0] = 10;
    enter("Main_05", layout);
    // Pixel 965 is in column 30, the first past the right edge, and 992 begins column 31. Neither
    // belongs to the map, yet both answer with tile 0.
    EXPECT_EQ(tileAttributeAt(30 * 32 + 5, 100), 10);
    EXPECT_EQ(tileAttributeAt(31 * 32, 100), 10);
    EXPECT_EQ(tileAttributeAt(100, 100), 10); // empty cells inside the map too
}

// A damaged copy of a good map, and what is wrong with it.
struct BadFile {
    // The label of the case, added to every expectation because all cases share one loop.
    const char* what;
    std::vector<uint8_t> bytes;
};

// Gives the list of files that must be refused. Three kinds are built: good layouts with one value
// out of range, a hand-made start with a negative length, and a good file cut short at several
// places.
std::vector<BadFile> badFiles() {
    std::vector<BadFile> files;
    auto variant = [&](const char* what, auto change) {
        MapLayout layout = floorMap();
        // The change is applied to a layout made fresh for this case, so no fault is carried into
        // the next one.
        change(layout);
        files.push_back({what, fixture::encodeMap(layout)});
    };
    variant("name of 256 bytes", [](MapLayout& s) { s.chipFile = std::string(256, 'a'); });
    variant("music name of 256 bytes", [](MapLayout& s) { s.bgmFile = std::string(256, 'a'); });
    variant("width 19", [](MapLayout& s) { s.width = 19; });
    variant("width 999", [](MapLayout& s) { s.width = 999; });
    variant("257 enemies", [](MapLayout& s) { s.enemies.assign(257, MapObject{1, 1, 0}); });
    variant("11 boxes", [](MapLayout& s) { s.boxes.assign(11, MapObject{1, 1, 0}); });
    variant("65 platforms", [](MapLayout& s) { s.platforms.assign(65, MapObject{1, 1, 0}); });
    variant("tile 256", [](MapLayout& s) { s.legend['#'] = 256; });
    variant("tile -1", [](MapLayout& s) { s.legend['#'] = -1; });
    variant("roster slot 14", [](MapLayout& s) { s.enemies = {{1, 1, 14}}; });
    variant("roster slot -1", [](MapLayout& s) { s.enemies = {{1, 1, -1}}; });
    variant("item 32", [](MapLayout& s) { s.boxes = {{1, 1, 32}}; });
    variant("platform kind 8", [](MapLayout& s) { s.platforms = {{1, 1, 8}}; });

    std::vector<uint8_t> negative;
    // A layout stores its names as strings, which have no negative length, so these bytes are put
    // together number by number.
    fixture::appendInt(negative, 1);
    fixture::appendInt(negative, -5); // a text length below 0
    files.push_back({"negative text length", negative});

    MapLayout layout = floorMap();
    layout.platforms = {{1, 1, 0}};
    std::vector<uint8_t> whole = fixture::encodeMap(layout);
    for (size_t keep :
         {size_t(0), size_t(3), size_t(10), whole.size() / 2, whole.size() - 13, whole.size() - 1}) {
        // The cast gives the signed offset that iterators of a vector expect. Lengths 0 and 3 end
        // before the first number is complete.
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(keep));
        files.push_back({"truncated", cut});
    }
    return files;
}

TEST_F(WorldTest, RefusedFilesKeepTheOldMapNameAndHero) {
    MapLayout good = floorMap(25);
    // One box and a width of 25 mark the good map, so the checks in the loop can tell it from a
    // half-read broken one.
    good.boxes = {{3, 13, 2}};
    enter("Main_06", good, 100, 200);
    for (const BadFile& bad : badFiles()) {
        fixture::writeMapBytes(harness::gameFolder(), "Broken_01", bad.bytes);
        // Needed in each round, because the refusal has put "Main_06" back into area.mapName.
        area.mapName.assign("Broken_01");
        EXPECT_FALSE(enterMap()) << bad.what;
        EXPECT_EQ(mapName(), "Main_06") << bad.what;
        EXPECT_EQ(map.width, 25) << bad.what;
        // Column 24 exists in the good map but not in the 20 columns of most broken ones, so tiles
        // overwritten before the refusal would show here.
        EXPECT_EQ(map.tiles[24][14], floorTile) << bad.what;
        EXPECT_EQ(itemBoxCount, 1) << bad.what;
        EXPECT_EQ(player.x, 100) << bad.what;
        EXPECT_EQ(player.y, 200) << bad.what;
        EXPECT_STREQ(area.areaPrefix.text(), "Main_") << bad.what;
    }
    area.mapName.assign("Missing_01");
    EXPECT_FALSE(enterMap());
    EXPECT_EQ(mapName(), "Main_06");
}

TEST_F(WorldTest, ExtraBytesAfterThePlatformsAreIgnored) {
    std::vector<uint8_t> bytes = fixture::encodeMap(floorMap());
    bytes.insert(bytes.end(), {1, 2, 3, 4, 5});
    fixture::writeMapBytes(harness::gameFolder(), "Main_07", bytes);
    // enter() would write the map again and lose the five extra bytes, so the harness is called
    // directly.
    EXPECT_TRUE(harness::enterMap("Main_07", 0, 0));
}

TEST_F(WorldTest, FilesAtTheLimitsAreAccepted) {
    // 998 columns and a name of 255 characters are the largest accepted; badFiles() has 999 and
    // 256. The same holds for the other values set here.
    MapLayout layout = floorMap(998);
    layout.chipFile = std::string(255, 'x');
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
    // Multiplied by 32 for pixels, these tile positions would reach 64000000000. The entry must
    // keep the sign and must not wrap round.
    layout.enemies = {{2000000000, -2000000000, 0}};
    layout.platforms = {{2000000000, -2000000000, 0}};
    enter("Main_09", layout);
    EXPECT_GT(platforms[0].platX, 0);
    EXPECT_LT(platforms[0].platY, 0);
    harness::runFrames(2);
}

// ---- map entry ---------------------------------------------------------------------

TEST_F(WorldTest, EntryEmptiesThePoolsOfTheOldMap) {
    MapLayout layout = floorMap();
    // The old map supplies two boxes and a platform, so these pools are filled by the normal
    // reading. The rest is set by hand in slots other than 0, to catch an entry that clears too
    // little.
    layout.boxes = {{2, 2, 1}, {3, 3, 1}};
    layout.platforms = {{1, 1, 0}};
    enter("Main_01", layout);
    enemyShots[5].shotActive = 1;
    enemyShotCount = 1;
    effects[3].fxActive = 1;
    effectCount = 1;
    pickups[2].active = 1;
    pickupCount = 1;
    enemies[200].life = 5;
    // The spawner mark is checked apart from the life, because a mark left in a free slot would
    // pass to the next enemy placed there.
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
    // An ASSERT is used because the row is about to index the flag tables.
    ASSERT_EQ(row, 11);
    worldFlags.itemBoxOpened[row][1] = 1;
    worldFlags.mapSwitchUsed[row][2] = 1;
    area.mapName.assign("Main_03");
    // The argument 1 asks for the map named in area.mapName, here the current one. Its file still
    // has both boxes closed and all switches present, so the differences below can come from the
    // flags alone.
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
    // Ones in the last row would open the box if a row of -1 were taken as the last row instead of
    // as no row.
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
    area.areaBase = 99; // a changed setting survives a map of the same area
    enter("Temple_03", floorMap());
    // The settings are loaded when the prefix changes. Temple_03 has the prefix of Temple_02, so
    // the 99 written by hand remains, while the flag row is still found anew for each map.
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
    enter("Home_01", floorMap(30));
    EXPECT_EQ(map.tiles[21][14], floorTile);
    worldFlags.bossDefeated[0] = 1;
    // Entering writes plain floor to the file again, so the four new tiles must come from the
    // entry itself, which looks at the boss flag.
    enter("Home_01", floorMap(30));
    EXPECT_EQ(map.tiles[21][14], 67);
    EXPECT_EQ(map.tiles[22][14], 16);
    EXPECT_EQ(map.tiles[23][14], 18);
    EXPECT_EQ(map.tiles[24][14], 64);
    // Same area and same flag but another map number: its floor has to stay whole.
    enter("Home_02", floorMap(30));
    EXPECT_EQ(map.tiles[21][14], floorTile);
}

TEST_F(WorldTest, AfterANewGameAFailedEntryLeavesNoMapName) {
    enter("Main_01", floorMap());
    // Without the reset, the refused entry below would bring back "Main_01". The reset also
    // forgets the name to fall back on.
    resetWorld();
    area.mapName.assign("Missing_01");
    EXPECT_FALSE(enterMap());
    EXPECT_EQ(mapName(), "");
}

TEST_F(WorldTest, PendingFieldEventWaitsForTheHoldAndTheBossFinale) {
    enter("Main_01", floorMap());
    // The pending event is the same one in all three frames. First the hold and then the finale
    // timer is the sole obstacle, and the last frame has neither.
    fieldEvent = fieldEventShop;
    game.scene = sceneField;
    game.transitionHold = 1;
    runSceneFrame();
    EXPECT_EQ(fieldEvent, fieldEventShop) << "waits while a transition is held";
    game.transitionHold = 0;
    bossFinale.bossFinaleTimer = 5;
    runSceneFrame();
    EXPECT_EQ(fieldEvent, fieldEventShop) << "waits while the boss finale runs";
    bossFinale.bossFinaleTimer = 0;
    runSceneFrame();
    EXPECT_EQ(fieldEvent, fieldEventNone) << "the handler ran and cleared it";
}

// ---- files named by the map ----------------------------------------------------------

class MapFilesTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The files go into the harness's game folder before any map names them. They come in
        // pairs, a and b, so that a test can change one name and watch whether the matching handle
        // changes.
        fs::path data = fs::path(harness::gameFolder()) / "data";
        fs::path sound = fs::path(harness::gameFolder()) / "sound";
        // Every pixel states its own place in the sheet, x << 8 | y, which lets chipPixel()
        // calculate the expected colour. The 512 pixels hold 16 tiles of 32 in each direction.
        writeBmp((data / "chips_a.bmp").string(), 512, 512,
                 [](int x, int y) { return uint32_t(x << 8 | y); });
        writeBmp((data / "chips_b.bmp").string(), 512, 512, [](int x, int) { return uint32_t(x); });
        // Dividing by 3 keeps the red part within a byte: the last column gives 639 / 3 = 213.
        // Neighbouring columns may share a colour, so the expected values divide in the same way.
        writeBmp((data / "back_a.bmp").string(), 640, 480, [](int x, int) { return uint32_t(x / 3) << 16; });
        writeBmp((data / "back_b.bmp").string(), 640, 480, [](int, int y) { return uint32_t(y / 2); });
        // The red part is the x position in the sheet, so a drawn pixel tells which of the four
        // box frames of 32 pixels it came from.
        writeBmp((data / "boxes_a.bmp").string(), 128, 32, [](int x, int) { return uint32_t(x) << 16; });
        writeSquareWav((sound / "tune_a.wav").string(), 200);
        writeSquareWav((sound / "tune_b.wav").string(), 200, 8000, 220);
    }
    MapLayout withFiles(const char* chips, const char* back, const char* music, const char* boxes = "") {
        MapLayout layout = floorMap(30);
        layout.chipFile = chips;
        layout.backgroundFile = back;
        layout.bgmFile = music;
        layout.itemBoxChipFile = boxes;
        return layout;
    }
};

TEST_F(MapFilesTest, SameNamedFilesAreNotReloaded) {
    enter("Main_01", withFiles("chips_a.bmp", "back_a.bmp", "tune_a.wav", "boxes_a.bmp"));
    // An unchanged handle is the sign that a file was not loaded again, so the handles of the
    // first map are kept for comparison.
    int chip = assets.chipImage[1];
    int background = assets.backgroundImage;
    int box = assets.itemBoxChip[0];
    int music = assets.bgmSound;
    EXPECT_GT(chip, 0);
    EXPECT_GT(background, 0);
    EXPECT_GT(box, 0);
    enter("Main_02", withFiles("chips_a.bmp", "back_a.bmp", "tune_a.wav", "boxes_a.bmp"));
    EXPECT_EQ(assets.chipImage[1], chip);
    EXPECT_EQ(assets.backgroundImage, background);
    EXPECT_EQ(assets.itemBoxChip[0], box);
    EXPECT_EQ(assets.bgmSound, music);
    // Chips and background get new names and the box picture gets none. All three handles must
    // change, since an empty name also replaces what was loaded before.
    enter("Main_03", withFiles("chips_b.bmp", "back_b.bmp", "tune_a.wav", ""));
    EXPECT_NE(assets.chipImage[1], chip);
    EXPECT_NE(assets.backgroundImage, background);
    EXPECT_NE(assets.itemBoxChip[0], box);
    EXPECT_STREQ(area.itemBoxChipFile.text(), "");
}

TEST_F(MapFilesTest, EmptyNamesMeanNoPicturesAndNoMusic) {
    enter("Main_01", withFiles("chips_a.bmp", "back_a.bmp", "tune_a.wav"));
    enter("Main_02", withFiles("", "", ""));
    // "No picture" is 0 for chips but -1 for the background, so code that tests these handles
    // cannot use one value for both.
    EXPECT_EQ(assets.chipImage[1], 0);
    EXPECT_EQ(assets.backgroundImage, -1);
    EXPECT_STREQ(areaMusic.text(), "");
    EXPECT_EQ(kit::soundPlaying(assets.bgmSound), 0);
}

TEST_F(MapFilesTest, MusicContinuesOrRestarts) {
    enter("Main_01", withFiles("", "", "tune_a.wav"));
    int first = assets.bgmSound;
    EXPECT_STREQ(areaMusic.text(), "tune_a.wav");
    enter("Main_02", withFiles("", "", "tune_a.wav"));
    EXPECT_EQ(assets.bgmSound, first) << "the same music keeps playing";
    enter("Main_03", withFiles("", "", "tune_b.wav"));
    EXPECT_NE(assets.bgmSound, first) << "other music restarts";
    EXPECT_STREQ(areaMusic.text(), "tune_b.wav");
    int second = assets.bgmSound;
    // The silent map clears the remembered music name. That is why tune_b.wav is loaded again
    // afterwards, with a new handle, although it was the last music played.
    enter("Main_04", withFiles("", "", ""));
    EXPECT_STREQ(areaMusic.text(), "");
    enter("Main_05", withFiles("", "", "tune_b.wav"));
    EXPECT_NE(assets.bgmSound, second) << "after a silent map the music starts again";
}

TEST_F(MapFilesTest, MissingMusicFallsBackToTheMainTheme) {
    enter("Main_01", withFiles("", "", "no_such_tune.mp3"));
    // The name of the fallback is stored, not the missing one. The next missing file falls back to
    // the same name, which then counts as unchanged, so the music goes on.
    EXPECT_STREQ(areaMusic.text(), "BGM_Main.mp3");
    int fallback = assets.bgmSound;
    enter("Main_02", withFiles("", "", "another_missing.mp3"));
    EXPECT_EQ(assets.bgmSound, fallback) << "both fall back to the same music, which continues";
}

// ---- the shipped tutorial ---------------------------------------------------------------

// The platform of Practice_02 crosses a pit six tiles deep. A hero who misses
// it and falls in must be able to climb back to the switch side, or the only
// way on is to die.
TEST_F(WorldTest, TheShippedTutorialPitCanBeClimbedBackOut) {
    namespace fs = std::filesystem;
    fs::path shipped = fs::path(PORUKANE_GAME_DIR) / "map" / "Practice_02.map";
    // Without the shipped map the test is skipped and not failed.
    if (!fs::exists(shipped)) GTEST_SKIP() << "no shipped map at " << shipped;
    fs::copy_file(shipped, fs::path(harness::gameFolder()) / "map" / "Practice_02.map",
                  fs::copy_options::overwrite_existing);
    // The ledge is (352 - 160) / 32 = 6 tiles above the pit floor, and its right edge is at pixel
    // 992. The hero begins at 37 * 32 = 1184, so the way back leads to the left.
    constexpr int pitFloorY = 352, ledgeY = 160, ledgeRightEdge = 31 * 32;
    ASSERT_TRUE(harness::enterMap("Practice_02", 37 * 32, pitFloorY));
    // Enemies and a waiting transition are removed so that the result depends on the tiles and the
    // hero's movement.
    for (EnemyRecord& enemy : enemies) enemy.life = 0;
    game.pendingTransition = 0;
    const int jump = buttonBit(config.buttonFor[actionJump]);
    // Walk left, jumping again each time the hero lands.
    for (int hop = 0; hop < 16 && !(player.y == ledgeY && player.airborne == 0); ++hop) {
        // The jump button is held for 15 frames and released for 9, with left held throughout.
        // That gives at most 16 * 24 = 384 frames, and the loop ends as soon as the hero stands at
        // the height of the ledge.
        harness::runFrames(15, padLeft | jump);
        harness::runFrames(9, padLeft);
    }
    EXPECT_EQ(player.y, ledgeY);
    // The height alone would not prove success; the hero must also be left of the pit, on the
    // switch side.
    EXPECT_LT(player.x, ledgeRightEdge);
}

// ---- stepping between maps ------------------------------------------------------------

TEST_F(WorldTest, FallingOutOfTheBottomEntersTheNextMap) {
    enter("Main_09", floorMap());
    enter("Main_10", floorMap(22));
    // Main_09 is entered a second time to start from there, now that the file of Main_10 exists.
    // At 481 the hero is past the lower edge at 480.
    enter("Main_09", floorMap(), 100, 481);
    playerShots[4].active = 1;
    playerShotCount = 1;
    player.fireCooldown = 5;
    stepMapVertically(0);
    EXPECT_EQ(mapName(), "Main_10");
    EXPECT_EQ(map.width, 22);
    // The hero arrives one tile above the new map, keeping x, and so falls into it from the top.
    EXPECT_EQ(player.y, -32);
    EXPECT_EQ(player.fineY, -32.0);
    EXPECT_EQ(player.x, 100);
    EXPECT_EQ(playerShots[4].active, 0);
    EXPECT_EQ(playerShotCount, 0);
    EXPECT_EQ(player.fireCooldown, 0);
}

TEST_F(WorldTest, RisingOutOfTheTopEntersThePreviousMapMovingUp) {
    enter("Main_09", floorMap());
    // Main_09 has been written by the entry before, so the map above exists. The hero's y of -65
    // is more than two tiles above the top edge.
    enter("Main_10", floorMap(22), 100, -65);
    player.jumpLevel = 3;
    stepMapVertically(0);
    EXPECT_EQ(mapName(), "Main_09");
    // The hero comes in at the lowest row, 14 * 32 = 448, in the air and with a negative speed,
    // which means upwards, so the climb goes on in the new map.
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
    // Both forms of the position are set, y and fineY, so that they agree; 490 is below the lower
    // edge and asks for Stone_02.
    player.y = 490;
    player.fineY = 490;
    stepMapVertically(0); // nor Stone_02
    EXPECT_EQ(mapName(), "Stone_01");
    EXPECT_EQ(player.y, 490);
    // The reload path is tried with a name that has no file. It must restore the name as the two
    // steps did and leave the map of 21 columns in place.
    area.mapName.assign("Stone_77");
    stepMapVertically(1);
    EXPECT_EQ(mapName(), "Stone_01");
    EXPECT_EQ(map.width, 21);
}

TEST_F(WorldTest, ReloadReentersTheNamedMapFromItsFile) {
    MapLayout layout = floorMap();
    layout.boxes = {{4, 4, 2}};
    enter("Main_05", layout, 64, 300);
    map.tiles[0][14] = 0;
    // The box is opened in the record alone and no world flag is set, so the entry has no reason
    // to keep it open.
    itemBoxes[0].closed = 0;
    area.mapName.assign("Main_05");
    stepMapVertically(1);
    EXPECT_EQ(map.tiles[0][14], floorTile);
    EXPECT_EQ(itemBoxes[0].closed, 1);
}

// ---- the field frame ------------------------------------------------------------------

TEST_F(WorldTest, ViewFollowsTheHero) {
    enter("Main_01", floorMap(50));
    struct Case {
        int x, column, shift, background;
    };
    const int rightEnd = 32 * 49;
    // The view's left edge is the hero's x minus 288, held between 0 and 960, the map's 1600
    // pixels less a screen of 640. For x 1000 this is 712, or column 22 and shift 8. The
    // background moves at half that speed from 144: 144 + 712 / 2 = 500.
    const Case cases[] = {
        {0, 0, 0, 144},      {287, 0, 0, 144},       {300, 0, 12, 150}, // scrolls by single pixels
        {319, 0, 31, 159},   {320, 1, 0, 160},       {1000, 22, 8, 500},
        {1247, 29, 31, 623}, // last scrolling position
        {1248, 30, 0, 624},  {rightEnd, 30, 0, 624}, {-500, 0, 0, 144},
    };
    for (const Case& c : cases) {
        FieldView view = fieldViewFor(c.x);
        EXPECT_EQ(view.viewColumn, c.column) << c.x;
        EXPECT_EQ(view.viewShift, c.shift) << c.x;
        EXPECT_EQ(backgroundScrollFor(c.x), c.background) << c.x;
    }
    // A position far outside must end at the same right-hand limit as the last column.
    EXPECT_EQ(fieldViewFor(2000000000).viewColumn, 30);
}

TEST_F(WorldTest, AOneScreenMapNeverScrolls) {
    // Twenty columns of 32 pixels fill the 640-pixel screen exactly, so there is no room to scroll
    // whatever the hero's position.
    enter("Main_01", floorMap(20));
    for (int x : {0, 300, 600, 639}) {
        FieldView view = fieldViewFor(x);
        EXPECT_EQ(view.viewColumn, 0) << x;
        EXPECT_EQ(view.viewShift, 0) << x;
    }
}

TEST_F(WorldTest, CubesChangeEverySixFramesAndBob) {
    enter("Main_01", floorMap());
    std::vector<CubeAnimation> seen;
    // 120 frames are 20 changes. The bob climbs for nine changes and then turns, so the run covers
    // its highest value and part of the way down.
    for (int i = 0; i < 6 * 20; ++i) {
        harness::runFrames(1);
        seen.push_back(cubeAnimation);
    }
    // seen[i] is the state after frame i + 1, so the first change, on the sixth frame, is in
    // seen[5]. After six changes, in seen[35], the picture number is back at 0.
    EXPECT_EQ(seen[4].overlayFrame, 0);
    EXPECT_EQ(seen[5].overlayFrame, 1);
    EXPECT_EQ(seen[5].overlayBob, 1);
    EXPECT_EQ(seen[6 * 6 - 1].overlayFrame, 0);
    int low = 99, high = -99;
    for (const CubeAnimation& cube : seen) {
        low = std::min(low, cube.overlayBob);
        high = std::max(high, cube.overlayBob);
    }
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 9);
    EXPECT_EQ(seen[6 * 9 - 1].overlayBob, 9);
    EXPECT_EQ(seen[6 * 10 - 1].overlayBob, 8);
}

// ---- the field picture ----------------------------------------------------------------

// Pictures of fixture maps drawn with fixture pictures only: everything that
// is not a world layer (hero, status, effects) is switched off, so the
// picture shows background, tiles, cubes, boxes and switches alone.
class FieldPictureTest : public MapFilesTest {
protected:
    void SetUp() override {
        MapFilesTest::SetUp();
        fs::path data = fs::path(harness::gameFolder()) / "data";
        // Six frames in two rows. Inside its green edge a frame has the red value 192 plus 8 for
        // each column, and the second row adds blue, so the frames can be told apart. The
        // transparency test relies on the 192 of frame 0.
        writeBmp((data / "cubes_a.bmp").string(), 192, 64, [](int x, int y) {
            bool edge = x % 32 < 4 || y % 32 < 4;
            return edge ? 0x00FF00u : uint32_t(0xC0 + (x / 32) * 8) << 16 | uint32_t(y / 32) * 0x80;
        });
        // Green diagonals cross each switch picture. A test has to sample between them: at (3, 3)
        // the sum is 6, no multiple of 8, and picture 0 shows its plain 0x2040E0.
        writeBmp((data / "switches_a.bmp").string(), 128, 32, [](int x, int y) {
            return (x % 32 + y) % 8 == 0 ? 0x00FF00u : 0x2040E0u + uint32_t(x / 32) * 0x300000u;
        });
        saved = assets;
        static_assert(sizeof(AssetTable) % sizeof(int) == 0, "the asset table holds handles only");
        // The table is treated as a plain row of int handles, which is why its size is checked
        // first. With -1 in every place nothing of the hero, status or effects is drawn. A member
        // of another type would break this.
        int* handle = reinterpret_cast<int*>(&assets);
        for (size_t i = 0; i < sizeof(AssetTable) / sizeof(int); ++i) handle[i] = -1;
        // Handles the frame works with, and those of the last map entry, were overwritten too and
        // are put back before the fixture sheets are loaded.
        keepWorkAndMapEntries(saved);
        kit::loadSheet((data / "cubes_a.bmp").c_str(), 12, 6, 2, 32, 32, assets.cubeFrames);
        // The four switch pictures take places 32 to 35 of the item icons.
        kit::loadSheet((data / "switches_a.bmp").c_str(), 4, 4, 1, 32, 32, assets.itemIcon + 32);
    }
    void TearDown() override {
        // The current table is copied before the old one is put back, because the handles of the
        // map entry are still needed from it. An entry keeps a handle when the file name is
        // unchanged, so older handles would no longer match the remembered names.
        AssetTable now = assets;
        assets = saved;
        // Map entry owns these; they must stay what the last entry loaded.
        std::copy(std::begin(now.chipImage), std::end(now.chipImage), assets.chipImage);
        std::copy(std::begin(now.itemBoxChip), std::end(now.itemBoxChip), assets.itemBoxChip);
        assets.backgroundImage = now.backgroundImage;
        assets.bgmSound = now.bgmSound;
    }
    // Copies from the given table the work pictures and the chips, boxes, background and music of
    // the map entry. The members not named here keep their -1.
    void keepWorkAndMapEntries(const AssetTable& from) {
        assets.screenShot = from.screenShot;
        assets.transitionShot = from.transitionShot;
        assets.spareShot = from.spareShot;
        assets.menuBackground = from.menuBackground;
        std::copy(std::begin(from.chipImage), std::end(from.chipImage), assets.chipImage);
        std::copy(std::begin(from.itemBoxChip), std::end(from.itemBoxChip), assets.itemBoxChip);
        assets.backgroundImage = from.backgroundImage;
        assets.bgmSound = from.bgmSound;
    }

    MapLayout pictureMap() {
        MapLayout layout = withFiles("chips_a.bmp", "back_a.bmp", "", "boxes_a.bmp");
        layout.width = 40;
        layout.rows[14] = std::string(40, '#');
        // Row 13 has recovery cubes at columns 5 and 34, the return cube at 10 and the block at
        // 16, where box 1 also stands. The tests use these places, so a shifted character changes
        // what they sample.
        layout.rows[13] = ".....c....r.....b.........##......c.....";
        layout.rows[6] = "......####........d.........####....####";
        layout.legend['r'] = 4;
        layout.legend['d'] = 20;
        layout.attributes[4] = 4; // return cube
        layout.attributes[20] = 10;
        layout.boxes = {{3, 12, 0}, {16, 13, 0}, {30, 12, 0}, {0, 5, 0}};
        // The last switch has the presence value 2 and is therefore absent, so the pictures also
        // show that it is not drawn.
        layout.switches = {{{1, 8, 5}, {1, 22, 10}, {1, 38, 12}, {2, 12, 12}}};
        return layout;
    }

    std::vector<uint32_t> shown() const {
        // The pixels are copied so that a picture can be kept and compared after further frames
        // have been drawn.
        const uint32_t* picture = harness::shownPicture();
        return std::vector<uint32_t>(picture, picture + kit::screenWidth * kit::screenHeight);
    }

    // The handles from before the test, put back by TearDown() except for those that belong to the
    // map entry.
    AssetTable saved{};
};

// Sheet pixel of chips_a: x << 8 | y.
uint32_t chipPixel(int tile, int dx, int dy) {
    // Tiles lie 16 to a row in the sheet. Tile 11 at (10, 3) is sheet pixel x 11 * 32 + 10 = 362,
    // y 3, and gives 362 << 8 | 3.
    return uint32_t((tile % 16) * 32 + dx) << 8 | uint32_t((tile / 16) * 32 + dy);
}

TEST_F(FieldPictureTest, BackgroundAndTilesFollowTheView) {
    enter("Main_01", pictureMap());
    const int rightEnd = 32 * 39;
    for (int x : {0, 300, 700, rightEnd}) {
        harness::placeHero(x, 384);
        harness::runFrames(1);
        // The expected view comes from player.x and not from the loop's x, because the hero may
        // have moved in the frame just run.
        FieldView view = fieldViewFor(player.x);
        int s = backgroundScrollFor(player.x);
        // An empty cell shows the background, offset by half the view.
        for (int sx : {0, 5, 320, 639}) {
            // The background repeats after 640 pixels. With the hero at 700 the scroll is 350, so
            // screen column 320 shows source column 670 - 640 = 30 and a red value of 10.
            int source = (s + sx) % 640;
            EXPECT_EQ(harness::shownPixel(sx, 100), uint32_t(source / 3) << 16)
                << "hero " << x << " screen " << sx;
        }
        // The floor follows the view pixel by pixel.
        for (int sx : {0, 13, 320, 639}) {
            // The screen column is turned into a map column. The floor has the same tile
            // everywhere, so the remainder by 32 is enough to find the pixel within it.
            int mx = sx + view.left();
            EXPECT_EQ(harness::shownPixel(sx, 14 * 32 + 5), chipPixel(floorTile, mx % 32, 5)) << "hero " << x;
        }
    }
}

TEST_F(FieldPictureTest, BoxesAndSwitchesHideUnderSolidTiles) {
    MapLayout layout = pictureMap();
    layout.rows[13][16] = 'b'; // box 1 sits on a breakable block
    enter("Main_01", layout);
    // At x 0 the view is not scrolled, so map and screen positions are the same in the checks
    // below.
    harness::placeHero(0, 384);
    harness::runFrames(1);
    // Box 0 at (3, 12): the closed frame (x from 0 in the sheet).
    EXPECT_EQ(harness::shownPixel(3 * 32 + 10, 12 * 32 + 3), uint32_t(10) << 16);
    // Box 1 under the block: the block's own picture.
    EXPECT_EQ(harness::shownPixel(16 * 32 + 10, 13 * 32 + 3), chipPixel(blockTile, 10, 3));
    // Box 3 has column 0 and is never drawn: the background shows.
    EXPECT_EQ(harness::shownPixel(10, 5 * 32 + 3), uint32_t((144 + 10) / 3) << 16);
    // Switch 0 at (8, 5), blue picture 0.
    EXPECT_EQ(harness::shownPixel(8 * 32 + 3, 5 * 32 + 3), 0x2040E0u);
    // An opened box is still drawn, with the picture that starts at sheet column 96, so the red
    // value grows from 10 to 106.
    itemBoxes[0].closed = 0;
    harness::runFrames(1);
    EXPECT_EQ(harness::shownPixel(3 * 32 + 10, 12 * 32 + 3), uint32_t(96 + 10) << 16) << "opened box frame 3";
}

TEST_F(FieldPictureTest, CubesAreMoreTransparentOnOneScreenMaps) {
    struct Case {
        int width, alpha;
    };
    // The expected red is 192 * 200 / 255 = 150 on the one-screen map and 192 * 216 / 255 = 162 on
    // the wider one. The tolerance of 2 is small enough to keep the two apart.
    for (Case c : {Case{20, 200}, Case{30, 216}}) {
        MapLayout layout = pictureMap();
        layout.width = c.width;
        // The rows of pictureMap() are 40 cells long and would not fit these widths, so they are
        // replaced by a single cube above the floor.
        layout.rows = {
            "", "", "", "", "", "", "", "", "", "", "", "", "", ".....c", std::string(size_t(c.width), '#')};
        layout.boxes.clear();
        enter("Main_01", layout, 0, 384);
        // A single frame comes before the first change of the cubes, so frame 0 is shown without
        // any bob and the sampled point lies inside its edge.
        harness::runFrames(1);
        // Cube frame 0 is red 192 over a chip without red.
        int red = int(harness::shownPixel(5 * 32 + 10, 13 * 32 + 10) >> 16);
        EXPECT_NEAR(red, 192 * c.alpha / 255, 2) << "width " << c.width;
    }
}

TEST_F(FieldPictureTest, DemoPlayShowsItsCaption) {
    enter("Main_01", pictureMap(), 0, 384);
    harness::runFrames(1);
    std::vector<uint32_t> without = shown();
    demoPlay = 1;
    // The cubes change on the sixth frame after the entry and this is the second, so the caption
    // is the one expected difference between the two pictures.
    harness::runFrames(1);
    std::vector<uint32_t> with = shown();
    // demoPlay is global and is reset before the expectations, so the tests that follow do not run
    // with it.
    demoPlay = 0;
    int changedInCaption = 0, changedElsewhere = 0;
    for (int y = 0; y < kit::screenHeight; ++y)
        for (int x = 0; x < kit::screenWidth; ++x) {
            bool differs =
                with[size_t(y * kit::screenWidth + x)] != without[size_t(y * kit::screenWidth + x)];
            bool inCaption = y >= 450 && y < 476 && x >= 56; // text with its edge and shadow
            (inCaption ? changedInCaption : changedElsewhere) += differs ? 1 : 0;
        }
    // The caption must really have been drawn, not just a few pixels, and outside its area no
    // pixel may differ.
    EXPECT_GT(changedInCaption, 100);
    EXPECT_EQ(changedElsewhere, 0);
}

// The whole picture at three hero positions, against golden pictures.
TEST_F(FieldPictureTest, GoldenPicturesAtThreePositions) {
    enter("Main_01", pictureMap());
    // The status display at the top belongs to the hero's side.
    const golden::Region belowStatus{0, 48, 640, 480};
    // The left end, a position scrolled by 12 pixels, and the right end of the 40 columns.
    for (int x : {0, 300, 32 * 39}) {
        harness::placeHero(x, 384);
        // The animation runs on from one position to the next, so the pictures belong to frames 3,
        // 6 and 9 after the entry. Another order or frame count can show other cubes and no longer
        // match the golden pictures.
        harness::runFrames(3); // the cubes move on
        EXPECT_EQ(golden::compareShownPicture("field/field_x" + std::to_string(x), belowStatus), "");
    }
}

// ---- debug settings ----------------------------------------------------------------

class DebugSettingsTest : public WorldTest {
protected:
    void writeDebugFile(const std::string& lines) {
        // Binary mode keeps the \r\n line ends as they are written, and truncation removes the
        // text of the round before.
        std::ofstream out(fs::path(harness::gameFolder()) / "debug.ini", std::ios::binary | std::ios::trunc);
        out << lines;
    }
    // The folder is used by other tests as well, so a settings file must not stay behind in it.
    void TearDown() override { fs::remove(fs::path(harness::gameFolder()) / "debug.ini"); }
};

TEST_F(DebugSettingsTest, SwitchOffOrMissingChangesNothing) {
    for (const char* text :
         {"[DebugUse]\r\ndebug.iniを使用するか=0\r\n[MapData]\r\nマップファイル=Main_01\r\n",
          "[MapData]\r\nマップファイル=Main_01\r\n", ""}) {
        writeDebugFile(text);
        // Scene and name are set to known values in each round, so a change made by one text
        // cannot hide in the next.
        game.scene = sceneTitle;
        area.mapName.assign("Before_01");
        EXPECT_EQ(readDebugSettings(), 0);
        EXPECT_EQ(game.scene, sceneTitle);
        EXPECT_EQ(mapName(), "Before_01");
    }
}

TEST_F(DebugSettingsTest, ReadsMapPositionAndEveryPlayerValue) {
    writeDebugFile("[DebugUse]\r\ndebug.iniを使用するか=1\r\nDEMOプレイするか=1\r\n"
                   "[MapData]\r\nマップファイル=Slime_01\r\nX座標=10\r\nY座標=7\r\n"
                   "[PlayerData]\r\nライフポイント=200\r\nマジックポイント=150\r\nディフェンスLV=2\r\n"
                   "スピードLV=3\r\nジャンプLV=4\r\nシールドLV=5\r\nマジック自然回復LV=6\r\n"
                   "ノーマルショットLV=7\r\nワイドショットLV=8\r\nレーザーショットLV=9\r\n"
                   "ブレイクショットLV=10\r\nマジカルショットLV=11\r\n所持コイン数=1234\r\n所持鍵数=12\r\n");
    // The values in the file differ from one another as far as they can, with the levels counting
    // from 2 to 11, so two exchanged keys would be noticed.
    EXPECT_EQ(readDebugSettings(), 1);
    EXPECT_EQ(mapName(), "Slime_01");
    // The position is still in tiles here. The start of the game turns it into pixels, where tile
    // 10 becomes 320.
    EXPECT_EQ(player.x, 10);
    EXPECT_EQ(player.y, 7);
    EXPECT_EQ(demoPlay, 1);
    EXPECT_EQ(player.maxLife, 200);
    EXPECT_EQ(player.maxMagic, 150);
    EXPECT_EQ(player.defenceLevel, 2);
    EXPECT_EQ(player.speedLevel, 3);
    EXPECT_EQ(player.jumpLevel, 4);
    EXPECT_EQ(player.shieldLevel, 5);
    EXPECT_EQ(player.magicRecoveryLevel, 6);
    // The five shot levels are separate keys in the file but one array here, in the file's order:
    // 7 for kind 0 up to 11 for kind 4.
    for (int kind = 0; kind < 5; ++kind) EXPECT_EQ(player.shotLevel[kind], 7 + kind);
    EXPECT_EQ(player.coins, 1234);
    EXPECT_EQ(player.keys, 12);
    EXPECT_EQ(currentSlot, -1);
    EXPECT_EQ(game.scene, sceneField);
}

TEST_F(DebugSettingsTest, MissingKeysGiveZeroAndDemoNeedsExactlyOne) {
    // The two switches follow different rules: 5 is enough to use the file, but 2 does not start
    // the demo, which needs a 1.
    writeDebugFile("[DebugUse]\r\ndebug.iniを使用するか=5\r\nDEMOプレイするか=2\r\n"
                   "[MapData]\r\nマップファイル=Main_01\r\n");
    EXPECT_EQ(readDebugSettings(), 1);
    EXPECT_EQ(demoPlay, 0);
    EXPECT_EQ(player.x, 0);
    EXPECT_EQ(player.maxLife, 0);
    EXPECT_EQ(player.keys, 0);
    EXPECT_EQ(player.shotLevel[0], 0);
}

// Values no play could reach are held where play stops, so the next gain
// cannot run past the limits of int.
TEST_F(DebugSettingsTest, HugePlayerValuesAreHeldInReach) {
    writeDebugFile("[DebugUse]\r\ndebug.iniを使用するか=1\r\n[MapData]\r\nマップファイル=Main_01\r\n"
                   "[PlayerData]\r\nライフポイント=2147483647\r\nマジックポイント=-5\r\n"
                   "ディフェンスLV=-2147483648\r\nスピードLV=99999999999\r\nマジカルショットLV=2147483647\r\n"
                   "所持コイン数=2147483647\r\n所持鍵数=2147483647\r\n");
    // Values above a limit are lowered to it, and negative ones become 0. 99999999999 does not fit
    // a 32-bit int at all, so the limit must hold for the reading of the number too.
    EXPECT_EQ(readDebugSettings(), 1);
    EXPECT_EQ(player.maxLife, statLimit);
    EXPECT_EQ(player.maxMagic, 0);
    EXPECT_EQ(player.defenceLevel, 0);
    EXPECT_EQ(player.speedLevel, levelLimit);
    EXPECT_EQ(player.shotLevel[4], levelLimit);
    EXPECT_EQ(player.coins, coinLimit);
    EXPECT_EQ(player.keys, keyPurchaseLimit);
}

TEST_F(DebugSettingsTest, HugeTilePositionsAreHeld) {
    writeDebugFile("[DebugUse]\r\ndebug.iniを使用するか=1\r\n"
                   "[MapData]\r\nマップファイル=Main_01\r\nX座標=99999999999\r\nY座標=-2147483648\r\n");
    EXPECT_EQ(readDebugSettings(), 1);
    // Positions may be negative, so they are held on both sides and not raised to 0. The limit
    // applies while they are still tiles, before they are multiplied by 32.
    EXPECT_EQ(player.x, debugTileLimit);
    EXPECT_EQ(player.y, -debugTileLimit);
}

// ---- the debug start, through the real runner ---------------------------------------------

class DebugStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        runner = fs::path(PORUKANE_BINARY_DIR) / "tools" / "headless" / "porukane-headless";
        // The skip comes before the folder is made, so in that case the name stays empty and
        // TearDown() has nothing to remove.
        if (!fs::exists(runner)) GTEST_SKIP() << "porukane-headless is not built";
        folder = fixture::makeGameFolder();
        fixture::writeMap(folder, "Fix_01", floorMap(30));
    }
    void TearDown() override {
        std::error_code ignored;
        // The error code keeps remove_all from throwing, so a folder that cannot be removed does
        // not fail the test.
        if (!folder.empty()) fs::remove_all(folder, ignored);
    }
    void writeDebugFile(const std::string& lines) {
        std::ofstream out(fs::path(folder) / "debug.ini", std::ios::binary);
        out << lines;
    }
    // Runs the game; returns the trace lines (without the header) split into fields.
    std::vector<std::vector<std::string>> run(int frames) {
        std::string trace = (fs::path(folder) / "trace.tsv").string();
        // The paths stand in single quotes so that the shell takes them whole even with spaces.
        // The error output goes to a file in the game folder, where a test can read it after the
        // run.
        std::string command = "'" + runner.string() + "' --dir '" + folder + "' --frames " +
                              std::to_string(frames) + " --trace '" + trace + "' > /dev/null 2> '" + folder +
                              "/stderr.txt'";
        // A failed run is recorded but does not end the function. The list may then be empty,
        // which the callers check before they rely on it.
        EXPECT_EQ(std::system(command.c_str()), 0);
        std::vector<std::vector<std::string>> lines;
        std::ifstream in(trace);
        std::string line;
        // The first line holds the column names and is dropped.
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::vector<std::string> fields;
            size_t start = 0;
            // Splits at each tab and keeps empty fields, so that the column numbers stay right:
            // "a", tab, tab, "b" gives three fields. The part after the last tab is added below
            // the loop.
            for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
                fields.push_back(line.substr(start, tab - start));
            fields.push_back(line.substr(start));
            lines.push_back(fields);
        }
        return lines;
    }
    fs::path runner;
    // Empty until SetUp() has made the folder; it is the mark by which TearDown() knows whether to
    // delete anything.
    std::string folder;
};

// Trace columns.
enum {
    // The numbers are places in a split trace line, counted from 0, and must follow the order in
    // which the runner writes its columns.
    traceScene = 1,
    traceMap = 2,
    traceX = 3,
    traceY = 4,
    traceLife = 8,
    traceMagic = 9,
    traceCoins = 10,
    traceKeys = 11
};

TEST_F(DebugStartTest, StartsInTheChosenMapAtTheChosenTile) {
    writeDebugFile(
        "[DebugUse]\r\ndebug.iniを使用するか=1\r\n"
        "[MapData]\r\nマップファイル=Fix_01\r\nX座標=10\r\nY座標=7\r\n"
        "[PlayerData]\r\nライフポイント=50\r\nマジックポイント=60\r\n所持コイン数=9\r\n所持鍵数=3\r\n");
    auto lines = run(120);
    // From the debug start on every frame is a field frame: no title.
    auto first = std::find_if(lines.begin(), lines.end(), [](const auto& f) { return f[traceScene] == "1"; });
    // Frames before the field begins are allowed, but there must be a first field frame, since the
    // checks below look into it.
    ASSERT_NE(first, lines.end());
    for (auto line = first; line != lines.end(); ++line) ASSERT_EQ((*line)[traceScene], "1");
    EXPECT_EQ((*first)[traceMap], "Fix_01");
    // The trace has pixels: tile 10 is 320 and tile 7 is 224. The first field frame is used
    // because the hero may move after it.
    EXPECT_EQ((*first)[traceX], "320");
    EXPECT_EQ((*first)[traceY], "224");
    EXPECT_EQ((*first)[traceLife], "50");
    // The fields are compared as text, so the two decimals that the trace gives for magic belong
    // to the expected value.
    EXPECT_EQ((*first)[traceMagic], "60.00");
    EXPECT_EQ((*first)[traceCoins], "9");
    EXPECT_EQ((*first)[traceKeys], "3");
}

TEST_F(DebugStartTest, SwitchedOffFileStartsAtTheTitle) {
    writeDebugFile("[DebugUse]\r\ndebug.iniを使用するか=0\r\n[MapData]\r\nマップファイル=Fix_01\r\n");
    auto lines = run(100);
    // An empty trace would pass the loop below without a single check.
    ASSERT_FALSE(lines.empty());
    for (const auto& fields : lines) EXPECT_NE(fields[traceScene], "1");
}

// Not a hero falling through an empty screen for ever: the title, and a
// word on stderr naming the map.
TEST_F(DebugStartTest, AMissingMapSaysSoAndGoesToTheTitle) {
    writeDebugFile("[DebugUse]\r\ndebug.iniを使用するか=1\r\n[MapData]\r\nマップファイル=Nothing_01\r\n"
                   "[PlayerData]\r\nライフポイント=10\r\n");
    auto lines = run(120);
    // run() sent the error output to this file. Its text is added to the failure messages too, so
    // that a failed run explains itself.
    std::ifstream said(fs::path(folder) / "stderr.txt");
    std::string text((std::istreambuf_iterator<char>(said)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(lines.empty()) << text;
    for (const auto& fields : lines) ASSERT_NE(fields[traceScene], "1") << text;
    // The message must name the map, so that a mistyped name in the settings file can be found.
    EXPECT_NE(text.find("Nothing_01"), std::string::npos) << text;
}

} // namespace
