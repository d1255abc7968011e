// Writes map files for tests, in the game's binary map format, from a
// compact description: a character grid with a legend, the attribute of
// each tile number, and the objects of the map.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fixture {

struct MapObject {
    int column = 0;
    int row = 0;
    int kind = 0; // roster slot of an enemy, item of a box, kind of a platform
};

struct SwitchPlace {
    int present = 0; // only 1 puts the switch on the map
    int column = 0;
    int row = 0;
};

struct MapLayout {
    int format = 1; // 0 = the older format with four spawn slots
    // File names as the map file holds them (Shift-JIS bytes; ASCII in tests).
    std::string chipFile;
    std::string backgroundFile;
    std::string bgmFile;
    std::string itemBoxChipFile;
    int width = 20;
    // Up to 15 rows from the top, one character per column; missing rows and
    // columns are tile 0. Each character is looked up in legend; '.' and ' '
    // mean tile 0 unless the legend says otherwise.
    std::vector<std::string> rows;
    std::map<char, int> legend;
    // Instead of rows: width * 15 tile numbers, row by row (used when not empty).
    std::vector<int> tiles;
    std::map<int, int> attributes; // tile number -> attribute; others 0
    std::vector<MapObject> enemies;
    std::array<int, 6> spawnSlots{};
    std::vector<MapObject> boxes;
    std::array<SwitchPlace, 4> switches{};
    std::vector<MapObject> platforms;
};

// The tile and attribute of floorMap's floor.
constexpr int floorTile = 1;
constexpr int solidAttribute = 13;

// A map of the given width with a solid floor on its last row; '#' draws
// more of it.
MapLayout floorMap(int width = 20);

// The tile number at (column, row) as the file will hold it.
int tileAt(const MapLayout& layout, int column, int row);

// The map file's bytes.
std::vector<uint8_t> encodeMap(const MapLayout& layout);

// Writes gameDir/map/<name>.map (creating map/ when missing). Returns the path.
std::string writeMap(const std::string& gameDir, const std::string& name, const MapLayout& layout);
// Writes raw bytes as gameDir/map/<name>.map, for damaged files.
std::string writeMapBytes(const std::string& gameDir, const std::string& name,
                          const std::vector<uint8_t>& bytes);

// Little-endian helpers for building damaged files by hand.
void appendInt(std::vector<uint8_t>& bytes, int32_t value);
void appendText(std::vector<uint8_t>& bytes, const std::string& text);

// A fresh temporary game folder: map/, text/ and save/ of its own; data/ and
// sound/ hold links to the built game's files (PORUKANE_GAME_DIR), so tests
// may add files of their own there.
std::string makeGameFolder();

} // namespace fixture
