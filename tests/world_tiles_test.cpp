// The map's tile queries at and beyond its borders, and the lowest free slot
// of each pool.
#include "enemies/enemies.h"
#include "enemies/enemy_shots.h"
#include "hero/player_state.h"
#include "items/pickups.h"
#include "player/player_shots.h"
#include "support/map_fixture.h"
#include "support/world_fixture.h"
#include "world/tile_map.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using namespace world_fixture;

namespace {

// ---- tile queries -------------------------------------------------------------

class TileQueryTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        MapLayout layout = floorMap();
        layout.rows[0] = "#";
        layout.rows[3] = ".....m";
        layout.attributes[0] = 5; // tile 0 gets an attribute of its own (not occupied)
        enter("Query_01", layout);
    }
};

TEST_F(TileQueryTest, AttributeAtBordersOfTheMap) {
    struct Case {
        int x, y, expected;
    };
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
    for (int column : {-1, 0, 5, 19, 20, 21, 22, 999, 5000})
        for (int row : {-1, 0, 3, 14, 15})
            EXPECT_EQ(tileAttributeAtCell(column, row), tileAttributeAt(column * tileSize, row * tileSize))
                << column << "," << row;
}

TEST_F(TileQueryTest, AreaIsFreeCountsAttributeSixAndAbove) {
    struct Case {
        int column, row, rowCount, columnSpan, expected;
    };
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
    map.tileAttr[0] = 8;                   // tile 0 now counts as occupied
    EXPECT_EQ(areaIsFree(20, 5, 1, 0), 0); // right of the map, inside the array: tile 0
    EXPECT_EQ(areaIsFree(21, 5, 1, 0), 0);
    EXPECT_EQ(areaIsFree(22, 5, 1, 0), 1); // farther right reads 0, as tileAttributeAt
    EXPECT_EQ(areaIsFree(998, 5, 1, 10), 1);
    EXPECT_EQ(areaIsFree(-2, 5, 1, 1), 1);
    EXPECT_EQ(areaIsFree(1, -1, 1, 0), 1);
    EXPECT_EQ(areaIsFree(1, -1, 2, 0), 0); // row 0 is inside
    EXPECT_EQ(areaIsFree(2000000000, 0, 2000000000, 2000000000), 1);
}

TEST_F(WorldTest, PointInRectIncludesTheBorder) {
    struct Case {
        int x, y, expected;
    };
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
        for (int i = 0; i < pool.capacity; ++i) pool.setInUse(i, 1);
        EXPECT_EQ(pool.freeSlot(), -1) << "full pool of " << pool.name;
        pool.setInUse(pool.capacity - 1, 0);
        pool.setInUse(7, 0);
        EXPECT_EQ(pool.freeSlot(), 7) << pool.name;
        for (int i = 0; i < pool.capacity; ++i) pool.setInUse(i, 0);
    }
}
} // namespace
