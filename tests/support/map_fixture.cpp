#include "support/map_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace fixture {

namespace {

constexpr int rows = 15;
constexpr int attributeCount = 256;

void appendObjects(std::vector<uint8_t>& bytes, const std::vector<MapObject>& objects) {
    appendInt(bytes, int32_t(objects.size()));
    for (const MapObject& object : objects) {
        appendInt(bytes, object.column);
        appendInt(bytes, object.row);
        appendInt(bytes, object.kind);
    }
}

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

int tileAt(const MapLayout& layout, int column, int row) {
    if (!layout.tiles.empty()) {
        size_t index = size_t(row) * size_t(layout.width) + size_t(column);
        return index < layout.tiles.size() ? layout.tiles[index] : 0;
    }
    if (row >= int(layout.rows.size()) || column >= int(layout.rows[row].size())) return 0;
    char c = layout.rows[row][column];
    auto found = layout.legend.find(c);
    if (found != layout.legend.end()) return found->second;
    return 0; // '.', ' ' and unknown characters are empty cells
}

std::vector<uint8_t> encodeMap(const MapLayout& layout) {
    std::vector<uint8_t> bytes;
    appendInt(bytes, layout.format);
    appendText(bytes, layout.chipFile);
    appendText(bytes, layout.backgroundFile);
    appendText(bytes, layout.bgmFile);
    appendText(bytes, layout.itemBoxChipFile);
    appendInt(bytes, layout.width);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < layout.width; ++column) appendInt(bytes, tileAt(layout, column, row));
    for (int tile = 0; tile < attributeCount; ++tile) {
        auto found = layout.attributes.find(tile);
        appendInt(bytes, found == layout.attributes.end() ? 0 : found->second);
    }
    appendObjects(bytes, layout.enemies);
    int spawnSlots = layout.format == 0 ? 4 : 6;
    for (int i = 0; i < spawnSlots; ++i) appendInt(bytes, layout.spawnSlots[i]);
    appendObjects(bytes, layout.boxes);
    for (const SwitchPlace& place : layout.switches) {
        appendInt(bytes, place.present);
        appendInt(bytes, place.column);
        appendInt(bytes, place.row);
    }
    appendObjects(bytes, layout.platforms);
    return bytes;
}

std::string writeMapBytes(const std::string& gameDir, const std::string& name,
                          const std::vector<uint8_t>& bytes) {
    fs::create_directories(fs::path(gameDir) / "map");
    fs::path path = fs::path(gameDir) / "map" / (name + ".map");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path.string();
}

std::string writeMap(const std::string& gameDir, const std::string& name, const MapLayout& layout) {
    return writeMapBytes(gameDir, name, encodeMap(layout));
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
