// The current map: tiles, tile attributes and the objects its file places,
// and the small queries everyone asks of the tile grid.
#pragma once

constexpr int mapRows = 15;
constexpr int tileSize = 32;
constexpr int mapPixelHeight = mapRows * tileSize;
// Two columns beyond the widest map stay empty for the drawing and probes.
constexpr int mapColumnCapacity = 1000;
constexpr int minMapWidth = 20; // exactly one screen
constexpr int maxMapWidth = mapColumnCapacity - 2;
constexpr int tileNumberCount = 256;
constexpr int itemBoxCapacity = 10;
constexpr int mapSwitchCount = 4;
constexpr int spawnSlotCount = 6;

// What a tile number means to the objects around it.
enum TileAttribute {
    tileEmpty = 0,
    tileIconMessage = 1,
    tileIconShop = 2,
    tileIconRecovery = 3, // gets the recovery cube
    tileIconReturn = 4,   // gets the return cube
    tileIconMove = 5,
    tileIconHome = 6,
    tilePlatformStop = 7,
    tileOneWayFloor = 10,
    tileBreakable = 11,
    tileSpikes = 12,
};
// From this attribute on a cell is solid and hides a box or switch on it.
constexpr int firstSolidAttribute = tileBreakable;
// From this attribute on the spawner counts a cell as occupied.
constexpr int firstOccupiedAttribute = tileIconHome;

struct TileMap {
    int width;                             // columns, 20..998
    int tiles[mapColumnCapacity][mapRows]; // column by column; 0 = empty cell
    int tileAttr[tileNumberCount];         // attribute of each tile number
};
extern TileMap map;

struct ItemBox {
    int column;
    int row;
    int item;   // catalogue number
    int closed; // 1 = not yet opened
};
extern ItemBox itemBoxes[itemBoxCapacity];
extern int itemBoxCount;

struct MapSwitch {
    int column;
    int row;
    int present; // 1 = shown and touchable
};
extern MapSwitch mapSwitches[mapSwitchCount];

// Which of the area's spawnable roster slots the random spawner may use here.
extern int spawnSlotAllowed[spawnSlotCount];

// The pixel of a tile position. Positions far outside any map are held at a
// distance that keeps every later sum inside int.
int tileToPixel(int tile);

// ---- queries -----------------------------------------------------------------

// Attribute of the tile under map pixel (x, y); 0 above, below, left of the
// map and more than a column right of it.
int tileAttributeAt(int x, int y);
// The same for a whole cell: tileAttributeAt of its top-left pixel.
int tileAttributeAtCell(int column, int row);
// 1 when no cell in columns column..column+columnSpan and rows
// row..row+rowCount-1 is occupied (attribute 6 or more); 1 as well when
// columnSpan < 0 or rowCount <= 0.
int areaIsFree(int column, int row, int rowCount, int columnSpan);
// 1 when left <= px <= right and top <= py <= bottom.
int pointInRect(int px, int py, int left, int right, int top, int bottom);

// Lowest slot of an object pool that isFree accepts, or -1 when the pool is
// full. The slot is not marked; the caller fills it.
template <typename Record, int Capacity, typename IsFree>
int lowestFreeSlot(const Record (&pool)[Capacity], IsFree isFree) {
    for (int slot = 0; slot < Capacity; ++slot)
        if (isFree(pool[slot])) return slot;
    return -1;
}
