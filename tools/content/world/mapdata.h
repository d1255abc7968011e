// The world tools' view of a map: the text source we edit by hand, the binary
// file the game reads, and the limits both must keep.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace world {

constexpr int kRows = 15;
constexpr int kTile = 32;
constexpr int kMinWidth = 20;
constexpr int kMaxWidth = 998;
constexpr int kMaxText = 255;
constexpr int kMaxEnemies = 256;
constexpr int kMaxBoxes = 10;
constexpr int kMaxPlatforms = 64;
constexpr int kSwitches = 4;
constexpr int kSpawnSlots = 6;
constexpr int kTileNumbers = 256;
constexpr int kMaxRosterSlot = 13;
constexpr int kMaxPlatformKind = 7;

// Tile attributes the game gives meaning to.
enum Attr : int {
    kAttrEmpty = 0,
    kAttrMessage = 1,
    kAttrShop = 2,
    kAttrRecovery = 3,
    kAttrReturn = 4,
    kAttrMove = 5,
    kAttrHome = 6,
    kAttrStopper = 7,
    kAttrOneWay = 10,
    kAttrBreakable = 11,
    kAttrSpikes = 12,
    kAttrSolid = 13,
};

struct Placement {
    int column = 0;
    int row = 0;
    int value = 0; // roster slot, item number or platform kind
};

struct Switch {
    int present = 0;
    int column = 0;
    int row = 0;
};

struct MapData {
    int format = 1;
    std::string chipFile;
    std::string backgroundFile;
    std::string musicFile;
    std::string itemBoxFile;
    int width = 0;
    std::vector<int> tiles; // row by row: tiles[row * width + column]
    std::array<int, kTileNumbers> attr{};
    std::vector<Placement> enemies;
    std::array<int, kSpawnSlots> spawn{};
    std::vector<Placement> boxes;
    std::array<Switch, kSwitches> switches{};
    std::vector<Placement> platforms;

    int tile(int column, int row) const {
        if (column < 0 || column >= width || row < 0 || row >= kRows) return 0;
        return tiles[row * width + column];
    }
    // Attribute of a cell; cells outside the map hold tile 0.
    int cellAttr(int column, int row) const { return attr[tile(column, row) & 0xff]; }
};

// A refusal, with where it happened ("file:line: message").
struct MapError {
    std::string message;
};

// Parses a map source; on failure returns nothing and fills `error`.
std::optional<MapData> parseMapSource(const std::string& path, MapError& error);

// Checks the limits of the binary format; empty text when the map keeps them.
std::string checkLimits(const MapData& map);

// Encodes the binary map file exactly as the game reads it.
std::vector<std::uint8_t> encodeMap(const MapData& map);

// Decodes a binary map file; refuses a truncated file or one over the limits.
std::optional<MapData> decodeMap(const std::vector<std::uint8_t>& bytes, std::string& error);

bool readFileBytes(const std::string& path, std::vector<std::uint8_t>& out);
bool writeFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Area table of the game: prefix, flag base row, roster slots that may be placed.
struct AreaInfo {
    const char* prefix;
    int baseRow;
    int rosterSlots; // slots 0..rosterSlots-1 hold kinds; needle traps 9..13 always
    int bossSlot;    // roster slot of the area's boss, -1 for none
};
const AreaInfo* findArea(const std::string& mapName);
// Size in tiles (columns, rows) of the enemy a roster slot of the map's area
// makes, scale included; {2, 2} for slots the table does not know.
struct EnemySize {
    int columns;
    int rows;
};
EnemySize enemySize(const std::string& mapName, int rosterSlot);

// "Main_03" -> 3; -1 when the name does not end in two digits.
int mapNumberOf(const std::string& mapName);

} // namespace world
