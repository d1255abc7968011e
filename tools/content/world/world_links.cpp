// The links between the world's maps.
#include "world_links.h"

#include <cstdlib>
#include <fstream>
#include <set>

namespace world {

const char* const kSurfaceMap = "Home_01";

// The pixels the game's title, home, ending and demo code put the hero at.
const std::vector<FixedPlace>& fixedPlaces() {
    // The return point works out to 15 * 32 - 16 = 464 and 11 * 32 = 352 pixels.
    // WorldReach::passOn finds it by the text "return point", so that label has to stay as it is.
    static const std::vector<FixedPlace> places = {
        {"new game", "Practice_01", 128, 192},
        {"tutorial from home", "Practice_01", 112, 192},
        {"continue", "Home_01", 480, 352},
        {"return point", "Home_01", 15 * kTile - kTile / 2, 11 * kTile},
        {"demo play", "Demo1_01", 3 * kTile, 11 * kTile},
        {"demo play", "Demo2_01", 3 * kTile, 12 * kTile},
        {"demo play", "Demo3_01", 2 * kTile, 8 * kTile},
        {"demo play", "Demo4_01", 2 * kTile, 10 * kTile},
    };
    return places;
}

std::string twoDigits(int value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

// Swaps the two digits at the end of the name: "Home_01" with step +1 asks for "Home_02". A name
// without a map number has no neighbours, and the test for a negative number stops the lookup
// below 00.
std::string World::neighbour(const std::string& name, int step) const {
    int number = mapNumberOf(name);
    if (number < 0) return "";
    std::string other = name.substr(0, name.size() - 2) + twoDigits(number + step);
    return number + step >= 0 && maps.count(other) ? other : "";
}

// The column is padded to three digits and the row to two, so Home_01 at column 7, row 4 gives
// "text/[MOVE] Home_01-007-04.txt".
std::string moveScriptPath(const std::string& map, int column, int row) {
    std::string c = std::to_string(column), r = std::to_string(row);
    while (c.size() < 3) c = "0" + c;
    while (r.size() < 2) r = "0" + r;
    return "text/[MOVE] " + map + "-" + c + "-" + r + ".txt";
}

namespace {

bool readScriptLines(const std::string& path, std::vector<std::string>& lines) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        // Without this, a file with Windows line ends would yield "-\r" or a map name ending in
        // "\r", and readMoveLinks would match neither.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return true;
}

} // namespace

std::set<std::pair<int, int>> iconCells(const std::string& name, const MapData& m, int iconAttr) {
    std::set<std::pair<int, int>> cells;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < m.width; ++column)
            if (m.cellAttr(column, row) == iconAttr) cells.insert({column, row});
    std::vector<EventChange> changes;
    // Only switches whose present is exactly 1 add their changes.
    for (int k = 0; k < kSwitches; ++k)
        if (m.switches[k].present == 1) changes.push_back(switchEventChange(name, m, k));
    for (int boss = 0; boss < kBossesWithEvents; ++boss) changes.push_back(bossEventChange(name, m, boss));
    // The changes aren't applied to the map; each write is judged on its own by the tile it would
    // place. The set merges a cell found twice.
    for (const EventChange& change : changes)
        for (const CellWrite& w : change.cells)
            if (w.column >= 0 && w.column < m.width && w.row >= 0 && w.row < kRows &&
                m.attr[w.tile & 0xff] == iconAttr)
                cells.insert({w.column, w.row});
    return cells;
}

std::vector<MoveLink> readMoveLinks(const std::string& gameDir, const std::map<std::string, MapData>& maps) {
    std::vector<MoveLink> links;
    for (const auto& [name, m] : maps)
        for (auto [column, row] : iconCells(name, m, kAttrMove)) {
            std::vector<std::string> lines;
            if (!readScriptLines(gameDir + "/" + moveScriptPath(name, column, row), lines) ||
                lines.size() < 3)
                continue;
            // The script's first three lines are destination, column and row: "-", "12", "9" in
            // Home_01 leads to cell 12, 9 of Home_01 itself. atoi turns text that is no number
            // into 0.
            MoveLink link{name,
                          column,
                          row,
                          lines[0] == "-" ? name : lines[0],
                          std::atoi(lines[1].c_str()),
                          std::atoi(lines[2].c_str())};
            if (maps.count(link.to)) links.push_back(link);
        }
    return links;
}

// Looks at the tile in the map as stored, whereas readMoveLinks also takes in icons that events
// write later. A link can therefore be listed and still not be open.
bool linkOpen(const World& world, const MoveLink& link) {
    const MapData* m = world.find(link.from);
    return m && m->cellAttr(link.column, link.row) == kAttrMove;
}

HeroStart placedAt(int x, int y) {
    HeroStart start;
    start.x = x;
    start.y = y;
    return start;
}

} // namespace world
