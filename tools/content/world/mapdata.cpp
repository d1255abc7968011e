#include "mapdata.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace world {

namespace {

struct SourceLine {
    std::string file;
    int number = 0;
    std::string text;
};

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::string directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Reads a source file with its includes expanded, keeping each line's origin.
bool readLines(const std::string& path, std::vector<SourceLine>& out, MapError& error, int depth = 0) {
    std::ifstream in(path);
    if (!in) {
        error.message = path + ": cannot open";
        return false;
    }
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        std::string t = trim(text);
        if (t.rfind("include ", 0) == 0) {
            if (depth > 4) {
                error.message = path + ":" + std::to_string(number) + ": includes nested too deeply";
                return false;
            }
            if (!readLines(directoryOf(path) + trim(t.substr(8)), out, error, depth + 1)) {
                if (error.message.find(": cannot open") != std::string::npos)
                    error.message = path + ":" + std::to_string(number) + ": " + error.message;
                return false;
            }
            continue;
        }
        out.push_back({path, number, text});
    }
    return true;
}

// Records a refusal at a source line; returns "no map" for the caller to pass on.
std::nullopt_t fail(MapError& error, const SourceLine& line, const std::string& what) {
    error.message = line.file + ":" + std::to_string(line.number) + ": " + what;
    return std::nullopt;
}

bool parseInt(const std::string& word, int& value) {
    if (word.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(word.c_str(), &end, 10);
    if (*end != '\0' || v < -1000000 || v > 1000000) return false;
    value = static_cast<int>(v);
    return true;
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// Reads `count` integers from words[first..]; false when any is missing or malformed.
bool intsFrom(const std::vector<std::string>& w, size_t first, size_t count, std::vector<int>& out) {
    if (w.size() != first + count) return false;
    out.assign(count, 0);
    for (size_t i = 0; i < count; ++i)
        if (!parseInt(w[first + i], out[i])) return false;
    return true;
}

// "16-31" or "5" -> inclusive range.
bool parseRange(const std::string& word, int& from, int& to) {
    size_t dash = word.find('-', 1);
    if (dash == std::string::npos) {
        if (!parseInt(word, from)) return false;
        to = from;
        return true;
    }
    return parseInt(word.substr(0, dash), from) && parseInt(word.substr(dash + 1), to) && from <= to;
}

std::string fileNameValue(const std::vector<std::string>& w) {
    if (w.size() < 2 || w[1] == "-") return "";
    return w[1];
}

} // namespace

std::optional<MapData> parseMapSource(const std::string& path, MapError& error) {
    std::vector<SourceLine> lines;
    if (!readLines(path, lines, error)) return std::nullopt;

    MapData map;
    std::map<char, int> legend;
    std::vector<std::string> grid;
    std::vector<const SourceLine*> gridLines;
    bool haveGrid = false;

    for (size_t i = 0; i < lines.size(); ++i) {
        const SourceLine& line = lines[i];
        std::string t = trim(line.text);
        if (t.empty() || t[0] == '#') continue;
        std::vector<std::string> w = words(t);
        const std::string& key = w[0];
        std::vector<int> n;

        if (key == "grid") {
            if (haveGrid) return fail(error, line, "second grid");
            haveGrid = true;
            for (++i; i < lines.size() && trim(lines[i].text) != "end"; ++i) {
                grid.push_back(lines[i].text);
                gridLines.push_back(&lines[i]);
            }
            if (i == lines.size()) return fail(error, line, "grid without \"end\"");
        } else if (key == "format") {
            if (!intsFrom(w, 1, 1, n)) return fail(error, line, "format needs one number");
            map.format = n[0];
        } else if (key == "chips" || key == "background" || key == "music" || key == "itembox") {
            if (w.size() != 2) return fail(error, line, key + " needs one file name or -");
            std::string value = fileNameValue(w);
            if (value.size() > kMaxText) return fail(error, line, key + " name longer than 255 bytes");
            (key == "chips"        ? map.chipFile
             : key == "background" ? map.backgroundFile
             : key == "music"      ? map.musicFile
                                   : map.itemBoxFile) = value;
        } else if (key == "legend") {
            int tileNumber = 0;
            if (w.size() != 3 || w[1].size() != 1 || !parseInt(w[2], tileNumber))
                return fail(error, line, "legend needs a character and a tile number");
            if (tileNumber < 0 || tileNumber >= kTileNumbers)
                return fail(error, line, "tile " + w[2] + " outside 0..255");
            legend[w[1][0]] = tileNumber;
        } else if (key == "attr") {
            int from = 0, to = 0, value = 0;
            if (w.size() != 4 || w[2] != "=" || !parseRange(w[1], from, to) || !parseInt(w[3], value))
                return fail(error, line, "attr needs \"attr A[-B] = V\"");
            if (from < 0 || to >= kTileNumbers)
                return fail(error, line, "attribute range outside tiles 0..255");
            for (int t2 = from; t2 <= to; ++t2) map.attr[t2] = value;
        } else if (key == "enemy") {
            if (!intsFrom(w, 1, 3, n)) return fail(error, line, "enemy needs column row slot");
            if (n[2] < 0 || n[2] > kMaxRosterSlot)
                return fail(error, line, "roster slot " + w[3] + " outside 0..13");
            if (map.enemies.size() >= kMaxEnemies) return fail(error, line, "more than 256 enemies");
            map.enemies.push_back({n[0], n[1], n[2]});
        } else if (key == "spawn") {
            size_t count = w.size() - 1;
            if ((count != 4 && count != 6) || !intsFrom(w, 1, count, n))
                return fail(error, line, "spawn needs four or six flags");
            for (size_t s = 0; s < count; ++s) map.spawn[s] = n[s] != 0;
        } else if (key == "box") {
            if (!intsFrom(w, 1, 3, n)) return fail(error, line, "box needs column row item");
            if (map.boxes.size() >= kMaxBoxes) return fail(error, line, "more than 10 item boxes");
            map.boxes.push_back({n[0], n[1], n[2]});
        } else if (key == "switch") {
            if (!intsFrom(w, 1, 4, n)) return fail(error, line, "switch needs number present column row");
            if (n[0] < 0 || n[0] >= kSwitches) return fail(error, line, "switch number outside 0..3");
            map.switches[n[0]] = {n[1], n[2], n[3]};
        } else if (key == "platform") {
            if (!intsFrom(w, 1, 3, n)) return fail(error, line, "platform needs column row kind");
            if (n[2] < 0 || n[2] > kMaxPlatformKind) return fail(error, line, "platform kind outside 0..7");
            if (map.platforms.size() >= kMaxPlatforms) return fail(error, line, "more than 64 platforms");
            map.platforms.push_back({n[0], n[1], n[2]});
        } else {
            return fail(error, line, "unknown key \"" + key + "\"");
        }
    }

    if (!haveGrid) {
        error.message = path + ": no grid";
        return std::nullopt;
    }
    if (grid.size() != kRows) {
        error.message = path + ": grid has " + std::to_string(grid.size()) + " rows, needs 15";
        return std::nullopt;
    }
    map.width = static_cast<int>(grid[0].size());
    for (int row = 0; row < kRows; ++row) {
        if (static_cast<int>(grid[row].size()) != map.width)
            return fail(error, *gridLines[row],
                        "ragged grid: row " + std::to_string(row) + " has " +
                            std::to_string(grid[row].size()) + " columns, row 0 has " +
                            std::to_string(map.width));
    }
    if (map.width < kMinWidth || map.width > kMaxWidth)
        return fail(error, *gridLines[0], "width " + std::to_string(map.width) + " outside 20..998");
    map.tiles.assign(static_cast<size_t>(map.width) * kRows, 0);
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < map.width; ++column) {
            char c = grid[row][column];
            auto found = legend.find(c);
            if (found == legend.end())
                return fail(error, *gridLines[row],
                            std::string("unknown legend character '") + c + "' at column " +
                                std::to_string(column));
            map.tiles[row * map.width + column] = found->second;
        }
    }
    std::string limits = checkLimits(map);
    if (!limits.empty()) {
        error.message = path + ": " + limits;
        return std::nullopt;
    }
    return map;
}

std::string checkLimits(const MapData& map) {
    for (const std::string* text : {&map.chipFile, &map.backgroundFile, &map.musicFile, &map.itemBoxFile})
        if (text->size() > kMaxText) return "file name longer than 255 bytes";
    if (map.width < kMinWidth || map.width > kMaxWidth)
        return "width " + std::to_string(map.width) + " outside 20..998";
    if (map.tiles.size() != static_cast<size_t>(map.width) * kRows)
        return "tile grid does not match the width";
    for (int t : map.tiles)
        if (t < 0 || t >= kTileNumbers) return "tile " + std::to_string(t) + " outside 0..255";
    if (map.enemies.size() > kMaxEnemies) return "more than 256 enemies";
    if (map.boxes.size() > kMaxBoxes) return "more than 10 item boxes";
    if (map.platforms.size() > kMaxPlatforms) return "more than 64 platforms";
    for (const Placement& e : map.enemies)
        if (e.value < 0 || e.value > kMaxRosterSlot)
            return "roster slot " + std::to_string(e.value) + " outside 0..13";
    for (const Placement& p : map.platforms)
        if (p.value < 0 || p.value > kMaxPlatformKind) return "platform kind outside 0..7";
    return "";
}

namespace {

void putInt(std::vector<std::uint8_t>& out, int value) {
    auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void putText(std::vector<std::uint8_t>& out, const std::string& text) {
    putInt(out, static_cast<int>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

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
    const std::vector<std::uint8_t>& bytes;
    size_t at = 0;
    bool overrun = false;

    int next() {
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
        if (overrun || length < 0 || length > kMaxText || at + length + 1 > bytes.size()) return false;
        out.assign(reinterpret_cast<const char*>(bytes.data() + at), static_cast<size_t>(length));
        at += length + 1;
        return true;
    }
    bool placements(std::vector<Placement>& out, int limit) {
        int count = next();
        if (overrun || count < 0 || count > limit) return false;
        for (int i = 0; i < count; ++i) {
            Placement p;
            p.column = next();
            p.row = next();
            p.value = next();
            out.push_back(p);
        }
        return !overrun;
    }
};

} // namespace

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
    map.format = in.next();
    if (!in.text(map.chipFile) || !in.text(map.backgroundFile) || !in.text(map.musicFile) ||
        !in.text(map.itemBoxFile)) {
        error = "bad or overlong file name";
        return std::nullopt;
    }
    map.width = in.next();
    if (in.overrun || map.width < kMinWidth || map.width > kMaxWidth) {
        error = "width " + std::to_string(map.width) + " outside 20..998";
        return std::nullopt;
    }
    map.tiles.resize(static_cast<size_t>(map.width) * kRows);
    for (int& t : map.tiles) t = in.next();
    for (int& a : map.attr) a = in.next();
    if (!in.placements(map.enemies, kMaxEnemies)) {
        error = "enemy list over 256 or truncated";
        return std::nullopt;
    }
    int spawnSlots = map.format == 0 ? 4 : kSpawnSlots;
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
    error = checkLimits(map);
    if (!error.empty()) return std::nullopt;
    return map;
}

bool readFileBytes(const std::string& path, std::vector<std::uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool writeFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

namespace {

const AreaInfo kAreas[] = {
    {"Home_", 0, 0, -1},   {"Practice_", 2, 1, -1}, {"Slime_", 4, 5, 4},   {"Main_", 8, 9, -1},
    {"Stone_", 18, 7, 6},  {"Fantasy_", 34, 8, 6},  {"Temple_", 45, 7, 6}, {"Earth_", 56, 9, 6},
    {"Demo1_", 64, 6, -1}, {"Demo2_", 65, 6, -1},   {"Demo3_", 66, 6, -1}, {"Demo4_", 67, 6, -1},
};

} // namespace

const AreaInfo* findArea(const std::string& mapName) {
    if (mapName.size() < 2) return nullptr;
    std::string prefix = mapName.substr(0, mapName.size() - 2);
    for (const AreaInfo& a : kAreas)
        if (prefix == a.prefix) return &a;
    return nullptr;
}

EnemySize enemySize(const std::string& mapName, int rosterSlot) {
    if (rosterSlot >= 9) return {1, 1}; // needle traps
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
    std::string prefix = mapName.size() >= 2 ? mapName.substr(0, mapName.size() - 2) : mapName;
    for (const Row& row : rows)
        if (prefix == row.prefix && rosterSlot >= 0 && row.slots[rosterSlot].columns > 0)
            return row.slots[rosterSlot];
    return {2, 2};
}

int mapNumberOf(const std::string& mapName) {
    if (mapName.size() < 3) return -1;
    char a = mapName[mapName.size() - 2], b = mapName[mapName.size() - 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
    return (a - '0') * 10 + (b - '0');
}

} // namespace world
