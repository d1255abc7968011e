// Map changes caused by switches and by beaten bosses. The tile grid is
// reloaded on every entry, so map entry replays them from the saved flags.
#include "field/area_events.h"

#include "enemies/enemies.h"
#include "field/platforms.h"
#include "world/area.h"
#include "world/tile_map.h"
#include "world/world_flags.h"

namespace {

// One rectangle of cells of an area's map that gets one tile number; a single
// cell is a rectangle of one.
struct TileChange {
    const char* areaName;
    int mapNumber;
    int cause; // switch or boss number
    int firstColumn, lastColumn;
    int firstRow, lastRow;
    int tile;
};

// clang-format off
constexpr TileChange switchChanges[] = {
    {"メインダンジョン", 5, 0, 387, 387, 3, 3, 111}, {"メインダンジョン", 5, 0, 387, 387, 4, 4, 127},
    {"メインダンジョン", 5, 1, 390, 390, 3, 3, 107}, {"メインダンジョン", 5, 1, 390, 390, 4, 4, 123},
    {"メインダンジョン", 5, 2, 392, 392, 3, 3, 79},  {"メインダンジョン", 5, 2, 392, 392, 4, 4, 95},
    {"メインダンジョン", 5, 3, 385, 385, 3, 3, 106}, {"メインダンジョン", 5, 3, 385, 385, 4, 4, 122},
    // A wall opens.
    {"石の回廊", 1, 0, 24, 26, 7, 10, 0},
    // Holes open in the floor.
    {"石の回廊", 6, 0, 3, 3, 13, 13, 34},   {"石の回廊", 6, 0, 4, 5, 13, 13, 0},
    {"石の回廊", 6, 0, 6, 6, 13, 13, 32},   {"石の回廊", 6, 0, 4, 4, 14, 14, 16},
    {"石の回廊", 6, 0, 5, 5, 14, 14, 18},
    {"石の回廊", 8, 0, 15, 15, 13, 13, 34}, {"石の回廊", 8, 0, 16, 17, 13, 13, 0},
    {"石の回廊", 8, 0, 18, 18, 13, 13, 32}, {"石の回廊", 8, 0, 16, 16, 14, 14, 16},
    {"石の回廊", 8, 0, 17, 17, 14, 14, 18},
    // Each of four switches clears one row of a barrier.
    {"石の回廊", 15, 0, 97, 107, 6, 6, 0},  {"石の回廊", 15, 1, 97, 107, 7, 7, 0},
    {"石の回廊", 15, 2, 97, 107, 8, 8, 0},  {"石の回廊", 15, 3, 97, 107, 9, 9, 0},
    {"深淵の大地", 2, 0, 598, 599, 10, 12, 0},
};

constexpr TileChange bossChanges[] = {
    {"スライムダンジョン", 4, 0, 32, 39, 7, 12, 0},
    {"石の回廊", 16, 1, 27, 28, 5, 9, 0},
    {"幻想空間", 10, 2, 17, 17, 8, 8, 46},   {"幻想空間", 10, 2, 17, 17, 9, 9, 62},
    {"地中神殿", 10, 3, 9, 9, 3, 3, 79},     {"地中神殿", 10, 3, 9, 9, 4, 4, 95},
    {"深淵の大地", 7, 4, 37, 37, 12, 12, 79}, {"深淵の大地", 7, 4, 37, 37, 13, 13, 95},
};
// clang-format on

// A switch that starts a moving platform.
struct PlatformChange {
    const char* areaName;
    int mapNumber;
    int cause;
    int kind, column, row;
};
constexpr PlatformChange switchPlatforms[] = {
    {"チュートリアルダンジョン", 2, 0, platformRight, 30, 6},
};

constexpr int lastBossWithEvent = 4;

template <typename Change> bool matches(const Change& change, int cause) {
    return change.cause == cause && change.mapNumber == area.mapNumber &&
           compare(area.areaName, change.areaName) == 0;
}

// Writes the rectangle; cells outside the map are left alone, so the empty
// columns past its end stay empty.
void apply(const TileChange& change) {
    for (int column = change.firstColumn; column <= change.lastColumn; ++column) {
        if (column < 0 || column >= map.width || column >= mapColumnCapacity) continue;
        for (int row = change.firstRow; row <= change.lastRow; ++row)
            if (row >= 0 && row < mapRows) map.tiles[column][row] = change.tile;
    }
}

// The beaten boss's room stays empty and quiet.
void emptyRoomOfEnemies() {
    removeAllEnemies();
    area.spawnBlocked = 1;
}

} // namespace

void switchEvent(int number) {
    for (const TileChange& change : switchChanges)
        if (matches(change, number)) apply(change);
    for (const PlatformChange& change : switchPlatforms)
        if (matches(change, number)) addPlatform(change.kind, change.column, change.row);
}

void bossEvent(int number) {
    if (number < 0 || number >= bossCount || worldFlags.bossDefeated[number] == 0) return;
    if (number > lastBossWithEvent) return;
    bool applied = false;
    for (const TileChange& change : bossChanges) {
        if (!matches(change, number)) continue;
        apply(change);
        applied = true;
    }
    if (applied) emptyRoomOfEnemies();
}
