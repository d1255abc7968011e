#include "world/tile_map.h"

#include <algorithm>

TileMap map{};
ItemBox itemBoxes[itemBoxCapacity]{};
int itemBoxCount = 0;
MapSwitch mapSwitches[mapSwitchCount]{};
int spawnSlotAllowed[spawnSlotCount]{};

namespace {

// Far beyond every map, yet 32 times it plus a screen or two still fits.
constexpr int tilePositionLimit = 1 << 20;

} // namespace

int tileToPixel(int tile) {
    if (tile > tilePositionLimit) tile = tilePositionLimit;
    if (tile < -tilePositionLimit) tile = -tilePositionLimit;
    return tile * tileSize;
}

int tileAttributeAt(int x, int y) {
    // The range test comes first, so only non-negative values are divided.
    if (x < 0 || x > tileSize * (map.width + 1) || y < 0 || y > mapPixelHeight - 1) return 0;
    return map.tileAttr[map.tiles[x / tileSize][y / tileSize]];
}

int tileAttributeAtCell(int column, int row) {
    // Same answer as tileAttributeAt(32 * column, 32 * row), without the
    // multiplication that a far-away cell would overflow.
    if (column < 0 || column > map.width + 1 || row < 0 || row >= mapRows) return 0;
    return map.tileAttr[map.tiles[column][row]];
}

int areaIsFree(int column, int row, int rowCount, int columnSpan) {
    if (columnSpan < 0) return 1;
    // Cells off the tile array read as attribute 0, as in tileAttributeAt,
    // so only the part of the area on the array is walked.
    long firstColumn = std::max<long>(column, 0);
    long lastColumn = std::min<long>(long(column) + columnSpan, mapColumnCapacity - 1);
    long firstRow = std::max<long>(row, 0);
    long lastRow = std::min<long>(long(row) + rowCount - 1, mapRows - 1);
    int occupied = 0;
    for (long c = firstColumn; c <= lastColumn; ++c)
        for (long r = firstRow; r <= lastRow; ++r)
            if (tileAttributeAtCell(int(c), int(r)) >= firstOccupiedAttribute) ++occupied;
    return occupied == 0 ? 1 : 0;
}

int pointInRect(int px, int py, int left, int right, int top, int bottom) {
    return (left <= px && px <= right && top <= py && py <= bottom) ? 1 : 0;
}
