// The world tools' view of a map: the binary file the game reads, the limits
// it must keep, and the area facts the tools check maps against.
#include "mapdata.h"

#include <fstream>

namespace world {

// Returns the first broken limit as text, or an empty string when all hold. decodeMap runs it
// last, as its reader checks the layout and list lengths but not the values within.
std::string checkLimits(const MapData& map) {
    for (const std::string* text : {&map.chipFile, &map.backgroundFile, &map.musicFile, &map.itemBoxFile})
        if (text->size() > kMaxText) return "file name longer than 255 bytes";
    if (map.width < kMinWidth || map.width > kMaxWidth)
        return "width " + std::to_string(map.width) + " outside 20..998";
    // The product is taken in size_t to match size(). A grid of width 20 must hold 20 * kRows
    // tiles.
    if (map.tiles.size() != static_cast<size_t>(map.width) * kRows)
        return "tile grid does not match the width";
    // Tile numbers are used to look up the attribute table, so they must stay within it.
    for (int t : map.tiles)
        if (t < 0 || t >= kTileNumbers) return "tile " + std::to_string(t) + " outside 0..255";
    if (map.enemies.size() > kMaxEnemies) return "more than 256 enemies";
    if (map.boxes.size() > kMaxBoxes) return "more than 10 item boxes";
    if (map.platforms.size() > kMaxPlatforms) return "more than 64 platforms";
    // Accepts the needle slots from 9 up as well; whether a lower slot exists in the map's area is
    // checked by mapcheck.
    for (const Placement& e : map.enemies)
        if (e.value < 0 || e.value > kMaxRosterSlot)
            return "roster slot " + std::to_string(e.value) + " outside 0..13";
    for (const Placement& p : map.platforms)
        if (p.value < 0 || p.value > kMaxPlatformKind) return "platform kind outside 0..7";
    return "";
}

namespace {

// Low byte first, whatever the machine's own order: 258 becomes 02 01 00 00. The unsigned copy
// makes the shifts well defined for negative values, so -1 becomes four FF bytes.
void putInt(std::vector<std::uint8_t>& out, int value) {
    auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The length leaves out the closing zero byte: "ab" is written as 02 00 00 00 61 62 00.
// ByteReader::text steps over that byte.
void putText(std::vector<std::uint8_t>& out, const std::string& text) {
    putInt(out, static_cast<int>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

// A count and then three numbers for each entry, 4 + 12n bytes in all.
void putPlacements(std::vector<std::uint8_t>& out, const std::vector<Placement>& list) {
    putInt(out, static_cast<int>(list.size()));
    for (const Placement& p : list) {
        putInt(out, p.column);
        putInt(out, p.row);
        putInt(out, p.value);
    }
}

// Sequential reader that remembers whether it ran past the end.
struct ByteReader {
    // A reference, so the buffer must outlive the reader.
    const std::vector<std::uint8_t>& bytes;
    size_t at = 0;
    // Never cleared once set, so a caller may read many values in a row and test it once
    // afterwards.
    bool overrun = false;

    int next() {
        // With fewer than four bytes left, the position jumps to the end, so every later read
        // fails too and yields 0.
        if (at + 4 > bytes.size()) {
            overrun = true;
            at = bytes.size();
            return 0;
        }
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
        at += 4;
        return static_cast<int>(v);
    }
    bool text(std::string& out) {
        int length = next();
        // The sign is tested before `length` is added to the unsigned position, where a negative
        // value would wrap. The extra 1 is for the closing zero byte.
        if (overrun || length < 0 || length > kMaxText || at + length + 1 > bytes.size()) return false;
        out.assign(reinterpret_cast<const char*>(bytes.data() + at), static_cast<size_t>(length));
        at += length + 1;
        return true;
    }
    bool placements(std::vector<Placement>& out, int limit) {
        int count = next();
        // The limit is tested before the loop, so a damaged count cannot make the list grow
        // without bound.
        if (overrun || count < 0 || count > limit) return false;
        for (int i = 0; i < count; ++i) {
            Placement p;
            p.column = next();
            p.row = next();
            p.value = next();
            out.push_back(p);
        }
        // Entries read past the end come out as zeros, so a truncated list is recognised here and
        // not inside the loop.
        return !overrun;
    }
};

} // namespace

// The order and widths must mirror decodeMap exactly, as the format has no field names or offsets.
// Limits are not tested here, so a caller can run checkLimits first.
std::vector<std::uint8_t> encodeMap(const MapData& map) {
    std::vector<std::uint8_t> out;
    putInt(out, map.format);
    putText(out, map.chipFile);
    putText(out, map.backgroundFile);
    putText(out, map.musicFile);
    putText(out, map.itemBoxFile);
    putInt(out, map.width);
    for (int t : map.tiles) putInt(out, t);
    for (int a : map.attr) putInt(out, a);
    putPlacements(out, map.enemies);
    // Format 0 holds four spawn slots, any other value kSpawnSlots. decodeMap makes the same
    // choice, and the two must agree, or everything after them shifts.
    int spawnSlots = map.format == 0 ? 4 : kSpawnSlots;
    for (int s = 0; s < spawnSlots; ++s) putInt(out, map.spawn[s]);
    putPlacements(out, map.boxes);
    for (const Switch& s : map.switches) {
        putInt(out, s.present);
        putInt(out, s.column);
        putInt(out, s.row);
    }
    putPlacements(out, map.platforms);
    return out;
}

std::optional<MapData> decodeMap(const std::vector<std::uint8_t>& bytes, std::string& error) {
    ByteReader in{bytes};
    MapData map;
    // An empty buffer gives format 0 here with `overrun` set, and the first file name then fails.
    map.format = in.next();
    if (!in.text(map.chipFile) || !in.text(map.backgroundFile) || !in.text(map.musicFile) ||
        !in.text(map.itemBoxFile)) {
        error = "bad or overlong file name";
        return std::nullopt;
    }
    map.width = in.next();
    // Must come before the resize below: the width decides how much is allocated and how many
    // tiles are read.
    if (in.overrun || map.width < kMinWidth || map.width > kMaxWidth) {
        error = "width " + std::to_string(map.width) + " outside 20..998";
        return std::nullopt;
    }
    map.tiles.resize(static_cast<size_t>(map.width) * kRows);
    // Running out of bytes here is not tested at once. `overrun` stays set, so reading the enemy
    // list fails and its message covers a cut in the tiles or attributes too.
    for (int& t : map.tiles) t = in.next();
    for (int& a : map.attr) a = in.next();
    if (!in.placements(map.enemies, kMaxEnemies)) {
        error = "enemy list over 256 or truncated";
        return std::nullopt;
    }
    int spawnSlots = map.format == 0 ? 4 : kSpawnSlots;
    // For format 0 the remaining slots keep the values a new MapData has.
    for (int s = 0; s < spawnSlots; ++s) map.spawn[s] = in.next();
    if (!in.placements(map.boxes, kMaxBoxes)) {
        error = "item box list over 10 or truncated";
        return std::nullopt;
    }
    for (Switch& s : map.switches) {
        s.present = in.next();
        s.column = in.next();
        s.row = in.next();
    }
    if (!in.placements(map.platforms, kMaxPlatforms)) {
        error = "platform list over 64 or truncated";
        return std::nullopt;
    }
    if (in.overrun) {
        error = "file ends early";
        return std::nullopt;
    }
    // `error` is empty again after success. Bytes left over after the platforms are ignored.
    error = checkLimits(map);
    if (!error.empty()) return std::nullopt;
    return map;
}

// False means the file could not be opened, and `out` is then left as it was; otherwise its old
// contents are replaced.
bool readFileBytes(const std::string& path, std::vector<std::uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// An existing file of that name is emptied first.
bool writeFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

namespace {

// Each line gives the name prefix, base flag row, number of roster slots and boss slot (-1 for
// none). The distance to the next base row is the room an area has: Slime_ at 4 and Main_ at 8
// leave rows 5 to 8, for Slime_01 to Slime_04.
const AreaInfo kAreas[] = {
    {"Home_", 0, 0, -1},   {"Practice_", 2, 1, -1}, {"Slime_", 4, 5, 4},   {"Main_", 8, 9, -1},
    {"Stone_", 18, 7, 6},  {"Fantasy_", 34, 8, 6},  {"Temple_", 45, 7, 6}, {"Earth_", 56, 9, 6},
    {"Demo1_", 64, 6, -1}, {"Demo2_", 65, 6, -1},   {"Demo3_", 66, 6, -1}, {"Demo4_", 67, 6, -1},
};

} // namespace

// Cuts off the last two characters, whatever they are, and compares the rest exactly, underscore
// included. Whether they are digits is for mapNumberOf to say. The result points into the fixed
// table and is not the caller's to free.
const AreaInfo* findArea(const std::string& mapName) {
    if (mapName.size() < 2) return nullptr;
    std::string prefix = mapName.substr(0, mapName.size() - 2);
    for (const AreaInfo& a : kAreas)
        if (prefix == a.prefix) return &a;
    return nullptr;
}

EnemySize enemySize(const std::string& mapName, int rosterSlot) {
    // Has to come first, as the rows below hold only slots 0 to 8.
    if (rosterSlot >= 9) return {1, 1}; // needle traps
    // Slots not listed in a row are filled with zeros, and zero columns mark them as unknown in
    // the search below.
    struct Row {
        const char* prefix;
        EnemySize slots[9];
    };
    // Frame size times scale of each area's roster (slot 0..8).
    static const Row rows[] = {
        {"Practice_", {{2, 2}}},
        {"Slime_", {{2, 2}, {2, 2}, {2, 2}, {2, 2}, {8, 8}}},
        {"Main_", {{2, 2}, {2, 2}, {2, 2}, {1, 1}, {1, 1}, {1, 1}, {2, 2}, {4, 4}, {2, 2}}},
        {"Stone_", {{2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {6, 6}}},
        {"Fantasy_", {{2, 2}, {2, 2}, {2, 2}, {4, 4}, {4, 4}, {4, 4}, {2, 2}, {2, 2}, {2, 2}}},
        {"Temple_", {{2, 2}, {2, 2}, {2, 2}, {1, 1}, {1, 1}, {1, 1}, {4, 4}}},
        {"Earth_", {{2, 2}, {2, 2}, {2, 2}, {1, 1}, {1, 1}, {1, 1}, {10, 10}, {1, 1}, {1, 5}}},
        {"Demo1_", {{2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}}},
        {"Demo2_", {{2, 2}, {2, 2}, {2, 2}, {4, 4}, {4, 4}, {4, 4}}},
        {"Demo3_", {{2, 2}, {2, 2}, {2, 2}, {1, 1}, {1, 1}, {1, 1}}},
        {"Demo4_", {{2, 2}, {2, 2}, {2, 2}, {1, 1}, {1, 1}, {1, 1}}},
    };
    // A name too short to end in two digits is compared whole.
    std::string prefix = mapName.size() >= 2 ? mapName.substr(0, mapName.size() - 2) : mapName;
    for (const Row& row : rows)
        if (prefix == row.prefix && rosterSlot >= 0 && row.slots[rosterSlot].columns > 0)
            return row.slots[rosterSlot];
    // Used for an unknown area, a negative slot or a slot with no entry: slot 3 on Practice_01
    // gives 2 by 2, while slot 4 on Slime_04 finds its 8 by 8.
    return {2, 2};
}

// Home_07 gives 7 and a name without two closing digits gives -1. "00" gives 0 and not -1, so
// callers who want a real map number test for less than 1.
int mapNumberOf(const std::string& mapName) {
    // Three characters are the least: two digits and something in front of them.
    if (mapName.size() < 3) return -1;
    char a = mapName[mapName.size() - 2], b = mapName[mapName.size() - 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
    return (a - '0') * 10 + (b - '0');
}

} // namespace world
