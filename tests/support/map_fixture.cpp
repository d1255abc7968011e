/*
 * Turns a MapLayout into the bytes of a map file and places them in a temporary game folder.
 * encodeMap resolves every cell through tileAt, fills a world::MapData and leaves the byte format
 * to world::encodeMap. writeMap hands the result to writeMapBytes, which tests can also call
 * directly with bytes of their own, built with appendInt and appendText. The path from
 * makeGameFolder can serve as the gameDir of both writers.
 */
#include "support/map_fixture.h"

#include "mapdata.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace fixture {

namespace {

constexpr int rows = 15;
constexpr int attributeCount = 256;

} // namespace

// Shifting the unsigned form keeps negative values well defined: 258 becomes the bytes 2, 1, 0, 0
// and -1 becomes four bytes of 255.
void appendInt(std::vector<uint8_t>& bytes, int32_t value) {
    uint32_t bits = uint32_t(value);
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(bits >> (8 * i)));
}

// The length counts the text without its closing zero: "ab" gives 2, 0, 0, 0, 'a', 'b', 0.
void appendText(std::vector<uint8_t>& bytes, const std::string& text) {
    appendInt(bytes, int32_t(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
}

// Rows 0 to 13 stay empty strings, which tileAt reads as tile 0; only row 14 is drawn, over the
// full width. The legend knows '#' alone, so a test that draws other characters has to add them.
MapLayout floorMap(int width) {
    MapLayout layout;
    layout.width = width;
    layout.rows.assign(rows, "");
    layout.rows[rows - 1] = std::string(size_t(width), '#');
    layout.legend = {{'#', floorTile}};
    layout.attributes = {{floorTile, solidAttribute}};
    return layout;
}

int tileAt(const MapLayout& layout, int column, int row) {
    // A filled tile list wins over the drawn rows. With width 20, column 3 of row 2 is index 43;
    // cells past the end of a short list read as tile 0.
    if (!layout.tiles.empty()) {
        size_t index = size_t(row) * size_t(layout.width) + size_t(column);
        return index < layout.tiles.size() ? layout.tiles[index] : 0;
    }
    // The column is checked against its own row, so rows may differ in length. Column and row must
    // not be negative.
    if (row >= int(layout.rows.size()) || column >= int(layout.rows[row].size())) return 0;
    char c = layout.rows[row][column];
    // The legend is asked first, so it can give even '.' or ' ' a tile.
    auto found = layout.legend.find(c);
    if (found != layout.legend.end()) return found->second;
    return 0; // '.', ' ' and unknown characters are empty cells
}

// The tools' map writer makes the bytes, so fixtures and the compiler share one
// writer of the format.
std::vector<uint8_t> encodeMap(const MapLayout& layout) {
    world::MapData map;
    map.format = layout.format;
    map.chipFile = layout.chipFile;
    map.backgroundFile = layout.backgroundFile;
    map.musicFile = layout.bgmFile;
    map.itemBoxFile = layout.itemBoxChipFile;
    map.width = layout.width;
    // Tiles are appended row by row, always 15 rows, so width 20 gives 300 of them. A width of
    // zero or less gives none.
    for (int row = 0; row < rows && layout.width > 0; ++row)
        for (int column = 0; column < layout.width; ++column)
            map.tiles.push_back(tileAt(layout, column, row));
    // Attributes for tile numbers outside 0 to 255 are dropped without a message.
    for (const auto& [tile, attribute] : layout.attributes)
        if (tile >= 0 && tile < attributeCount) map.attr[tile] = attribute;
    auto placements = [](const std::vector<MapObject>& objects) {
        std::vector<world::Placement> out;
        for (const MapObject& o : objects) out.push_back({o.column, o.row, o.kind});
        return out;
    };
    map.enemies = placements(layout.enemies);
    map.boxes = placements(layout.boxes);
    map.platforms = placements(layout.platforms);
    // All six slots are copied whatever the format; how many end up in the file is left to the
    // writer.
    for (size_t i = 0; i < layout.spawnSlots.size(); ++i) map.spawn[i] = layout.spawnSlots[i];
    for (size_t i = 0; i < layout.switches.size(); ++i)
        map.switches[i] = {layout.switches[i].present, layout.switches[i].column, layout.switches[i].row};
    return world::encodeMap(map);
}

std::string writeMapBytes(const std::string& gameDir, const std::string& name,
                          const std::vector<uint8_t>& bytes) {
    fs::create_directories(fs::path(gameDir) / "map");
    fs::path path = fs::path(gameDir) / "map" / (name + ".map");
    // An earlier map of the same name is replaced, and binary mode keeps byte 10 from being
    // translated on platforms that do so. The stream closes as the function returns, so the caller
    // can read the file at once.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path.string();
}

std::string writeMap(const std::string& gameDir, const std::string& name, const MapLayout& layout) {
    return writeMapBytes(gameDir, name, encodeMap(layout));
}

std::string makeGameFolder() {
    std::string pattern = (fs::temp_directory_path() / "porukane-test-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so it needs a writable buffer with a closing
    // zero. If it fails, the caller gets an empty path.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) return {};
    fs::path folder(buffer.data());
    for (const char* own : {"map", "text", "save"}) fs::create_directories(folder / own);
#ifdef PORUKANE_GAME_DIR
    // Real folders holding links to each built file, so a test can add
    // pictures or music of its own beside them.
    for (const char* shared : {"data", "sound"}) {
        fs::create_directories(folder / shared);
        fs::path source = fs::path(PORUKANE_GAME_DIR) / shared;
        std::error_code ignored;
        // Without a built source folder the test still gets an empty one of that name.
        if (!fs::is_directory(source)) continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(source, ignored))
            fs::create_symlink(entry.path(), folder / shared / entry.path().filename(), ignored);
    }
#endif
    return folder.string();
}

} // namespace fixture
