// Reading a map file into scratch space, checking it as it goes.
#pragma once

#include "frame/text_buffer.h"
#include "world/tile_map.h"

constexpr int mapTextLimit = 255; // bytes of each file name
constexpr int enemyPlacementLimit = 256;
constexpr int platformPlacementLimit = 64;
constexpr int olderFormatSpawnSlots = 4;

struct Placement {
    int column;
    int row;
    int kind; // roster slot of an enemy, item of a box, kind of a platform
};

// Everything one map file holds, in file order.
struct MapFileData {
    int format;
    TextBuffer chipFile;
    TextBuffer backgroundFile;
    TextBuffer bgmFile;
    TextBuffer itemBoxChipFile;
    int width;
    int tiles[mapColumnCapacity][mapRows]; // columns past width stay 0
    int tileAttr[tileNumberCount];
    int enemyCount;
    Placement enemyPlacements[enemyPlacementLimit];
    int spawnSlotsRead; // 4 in the older format 0, else 6
    int spawnSlots[spawnSlotCount];
    int boxCount;
    Placement boxes[itemBoxCapacity];
    MapSwitch switches[mapSwitchCount]; // present already 0 or 1
    int platformCount;
    Placement platformPlacements[platformPlacementLimit];
};

// Reads the map file at path (baseFolder + "\map\" + name + ".map") into
// data. Returns false for a missing file, a file that ends early or one that
// breaks a limit of the format: a name longer than 255 bytes, a width outside
// 20..998, more than 256 enemies, 10 boxes or 64 platforms, or a tile number
// outside 0..255. data is then half filled and must not be used. Roster
// slots, box items and platform kinds are taken as they stand (an enemy of an
// unknown slot never comes alive, such a box opens empty, such a platform
// stays where it is, unseen but solid).
bool readMapFile(const char* path, MapFileData& data);
