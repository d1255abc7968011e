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

void appendInt(std::vector<uint8_t>& bytes, int32_t value) {
    uint32_t bits = uint32_t(value);
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(bits >> (8 * i)));
}

void appendText(std::vector<uint8_t>& bytes, const std::string& text) {
    appendInt(bytes, int32_t(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
}

int tileAt(const MapSpec& spec, int column, int row) {
    if (!spec.tiles.empty()) {
        size_t index = size_t(row) * size_t(spec.width) + size_t(column);
        return index < spec.tiles.size() ? spec.tiles[index] : 0;
    }
    if (row >= int(spec.rows.size()) || column >= int(spec.rows[row].size())) return 0;
    char c = spec.rows[row][column];
    auto found = spec.legend.find(c);
    if (found != spec.legend.end()) return found->second;
    return 0; // '.', ' ' and unknown characters are empty cells
}

// The tools' map writer makes the bytes, so fixtures and the compiler share one
// writer of the format.
std::vector<uint8_t> encodeMap(const MapSpec& spec) {
    world::MapData map;
    map.format = spec.format;
    map.chipFile = spec.chipFile;
    map.backgroundFile = spec.backgroundFile;
    map.musicFile = spec.bgmFile;
    map.itemBoxFile = spec.itemBoxChipFile;
    map.width = spec.width;
    for (int row = 0; row < rows && spec.width > 0; ++row)
        for (int column = 0; column < spec.width; ++column) map.tiles.push_back(tileAt(spec, column, row));
    for (const auto& [tile, attribute] : spec.attributes)
        if (tile >= 0 && tile < attributeCount) map.attr[tile] = attribute;
    auto placements = [](const std::vector<MapObject>& objects) {
        std::vector<world::Placement> out;
        for (const MapObject& o : objects) out.push_back({o.column, o.row, o.kind});
        return out;
    };
    map.enemies = placements(spec.enemies);
    map.boxes = placements(spec.boxes);
    map.platforms = placements(spec.platforms);
    for (size_t i = 0; i < spec.spawnSlots.size(); ++i) map.spawn[i] = spec.spawnSlots[i];
    for (size_t i = 0; i < spec.switches.size(); ++i)
        map.switches[i] = {spec.switches[i].present, spec.switches[i].column, spec.switches[i].row};
    return world::encodeMap(map);
}

std::string writeMapBytes(const std::string& gameDir, const std::string& name,
                          const std::vector<uint8_t>& bytes) {
    fs::create_directories(fs::path(gameDir) / "map");
    fs::path path = fs::path(gameDir) / "map" / (name + ".map");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path.string();
}

std::string writeMap(const std::string& gameDir, const std::string& name, const MapSpec& spec) {
    return writeMapBytes(gameDir, name, encodeMap(spec));
}

std::string makeGameFolder() {
    std::string pattern = (fs::temp_directory_path() / "porukane-test-XXXXXX").string();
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
        if (!fs::is_directory(source)) continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(source, ignored))
            fs::create_symlink(entry.path(), folder / shared / entry.path().filename(), ignored);
    }
#endif
    return folder.string();
}

} // namespace fixture
