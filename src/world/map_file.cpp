#include "world/map_file.h"

#include "kit/system.h"

#include <cstdint>

namespace {

// Reads the little-endian numbers and length-prefixed texts of a map file;
// after the first short read every further read fails too.
class MapFileReader {
public:
    explicit MapFileReader(const char* path) : handle_(kit::fileOpen(path)) {}
    ~MapFileReader() { kit::fileClose(handle_); }
    // A copy would close the same handle a second time.
    MapFileReader(const MapFileReader&) = delete;
    MapFileReader& operator=(const MapFileReader&) = delete;

    bool opened() const { return handle_ != 0; }

    bool readInt(int& value) {
        unsigned char bytes[4];
        if (!readBytes(bytes, sizeof bytes)) return false;
        // Assembled byte by byte, so the result does not depend on the machine's byte order: 44,
        // 1, 0, 0 gives 300. The unsigned casts keep a high top byte from overflowing the shift.
        uint32_t bits = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                        uint32_t(bytes[3]) << 24;
        value = int32_t(bits);
        return true;
    }

    // An out-of-range number is still stored in value; only the result tells the caller not to use
    // it.
    bool readIntIn(int& value, int low, int high) { return readInt(value) && value >= low && value <= high; }

    // A 32-bit length L, then L bytes of text and a terminating zero.
    bool readText(TextBuffer& text) {
        int length = 0;
        // The length is checked before it sizes the read, since body has room for 255 bytes and
        // the zero.
        if (!readIntIn(length, 0, mapTextLimit)) return false;
        char body[mapTextLimit + 1] = {};
        if (!readBytes(body, size_t(length) + 1)) return false;
        // The file's own last byte is read but not relied on to be zero.
        body[length] = '\0';
        text.assign(body);
        return true;
    }

private:
    bool readBytes(void* into, size_t count) {
        if (!ok_) return false;
        ok_ = kit::fileRead(handle_, into, count) == count;
        return ok_;
    }

    int handle_;
    bool ok_ = true;
};

// The kind is taken as it stands: a roster slot, item or platform kind the
// game does not know does nothing where it is used.
bool readPlacement(MapFileReader& file, Placement& placement) {
    return file.readInt(placement.column) && file.readInt(placement.row) && file.readInt(placement.kind);
}

bool readPlacements(MapFileReader& file, int& count, Placement* placements, int capacity) {
    if (!file.readIntIn(count, 0, capacity)) return false;
    for (int i = 0; i < count; ++i)
        if (!readPlacement(file, placements[i])) return false;
    return true;
}

bool readFileNames(MapFileReader& file, MapFileData& data) {
    return file.readText(data.chipFile) && file.readText(data.backgroundFile) &&
           file.readText(data.bgmFile) && file.readText(data.itemBoxChipFile);
}

// The file lists the tiles row by row; the map keeps them column by column.
bool readTiles(MapFileReader& file, MapFileData& data) {
    // Width comes first in the file and bounds the column loop below.
    if (!file.readIntIn(data.width, minMapWidth, maxMapWidth)) return false;
    // Clears the full capacity, because the file says nothing about the columns past width.
    for (auto& column : data.tiles)
        for (int& tile : column) tile = 0;
    for (int row = 0; row < mapRows; ++row)
        for (int column = 0; column < data.width; ++column)
            if (!file.readIntIn(data.tiles[column][row], 0, tileNumberCount - 1)) return false;
    for (int& attribute : data.tileAttr)
        if (!file.readInt(attribute)) return false;
    return true;
}

bool readSpawnSlots(MapFileReader& file, MapFileData& data) {
    // In format 0 the last two slots are not written here, so readers must stop at spawnSlotsRead.
    data.spawnSlotsRead = data.format == 0 ? olderFormatSpawnSlots : spawnSlotCount;
    for (int i = 0; i < data.spawnSlotsRead; ++i)
        if (!file.readInt(data.spawnSlots[i])) return false;
    return true;
}

bool readSwitches(MapFileReader& file, MapFileData& data) {
    // Each slot stores its position even when no switch is present, so all three numbers must be
    // read to stay in step with the file.
    for (MapSwitch& mapSwitch : data.switches) {
        int present = 0;
        if (!file.readInt(present) || !file.readInt(mapSwitch.column) || !file.readInt(mapSwitch.row))
            return false;
        // Only exactly 1 puts a switch on the map.
        mapSwitch.present = present == 1 ? 1 : 0;
    }
    return true;
}

} // namespace

bool readMapFile(const char* path, MapFileData& data) {
    MapFileReader file(path);
    if (!file.opened()) return false;
    return file.readInt(data.format) && readFileNames(file, data) && readTiles(file, data) &&
           readPlacements(file, data.enemyCount, data.enemyPlacements, enemyPlacementLimit) &&
           readSpawnSlots(file, data) && readPlacements(file, data.boxCount, data.boxes, itemBoxCapacity) &&
           readSwitches(file, data) &&
           readPlacements(file, data.platformCount, data.platformPlacements, platformPlacementLimit);
}
