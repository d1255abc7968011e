// mapcheck: validates the assembled game folder's world: every map and script,
// the files they name, the flag rows, move destinations, and the places the
// game's code fixes (the surface, the tutorial, boss rooms, demo runs).
//
//   mapcheck GAMEDIR      exit 0 when everything holds, 1 with one line per problem
#include "event_check.h"
#include "mapdata.h"
#include "reach_check.h"
#include "world_solver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using world::MapData;

namespace {

// Flag rows run from 1 to this value; checkFlagRows tests each map's base row plus map number
// against it.
constexpr int kMaxFlagRow = 1000;
constexpr int kMaxScriptLine = 255;
// The page centres its lines on y 230: a sixth line would start at y 160,
// on the window's top frame.
constexpr int kMaxPageLines = 5;
// Stock flags are numbered 0 to 99. A shop script may also give -1, which claims no flag.
constexpr int kStockFlags = 100;
// With 528 pixels to fill, 58 bytes (522 pixels) still fit, while 59 bytes (531) are reported by
// checkPage.
constexpr int kPixelsPerByte = 9;
constexpr int kPageTextWidth = 528; // the 544-pixel window less its border

// State shared by all the checks, which take it by reference. loadMaps fills `maps` first, the
// checks then look maps up by name and add findings through report(), and `problems` decides the
// exit code.
struct Checker {
    std::string gameDir;
    std::map<std::string, MapData> maps;
    int problems = 0;
    bool soldKeys = false; // some shop offers item 22
    // Findings the world is known to have for now ("where: what" -> seen).
    std::map<std::string, bool> known;

    // A finding matches the known list by its whole text, so rewording any message below also
    // breaks the lines that lists hold for it. A known finding is printed and ticked off but does
    // not raise `problems`.
    void report(const std::string& where, const std::string& what) {
        std::string finding = where + ": " + what;
        if (auto it = known.find(finding); it != known.end()) {
            std::fprintf(stderr, "mapcheck: known: %s\n", finding.c_str());
            it->second = true;
            return;
        }
        std::fprintf(stderr, "mapcheck: %s\n", finding.c_str());
        ++problems;
    }
    // Takes a path relative to the game folder. A directory of that name does not count.
    bool exists(const std::string& rel) const { return fs::is_regular_file(gameDir + "/" + rel); }
    // The pointer refers into `maps` and is null for an unknown name. A map that failed to decode
    // was never stored, so it looks missing here too.
    const MapData* find(const std::string& name) const {
        auto it = maps.find(name);
        return it == maps.end() ? nullptr : &it->second;
    }
};

// A one-way cell is neither solid nor open to fall through: the body may overlap it, and ground()
// accepts it as floor.
bool solid(int attr) {
    return attr > world::kAttrOneWay;
}
// Nothing below the hero holds him: he falls on into the next map.
bool fallsThrough(int attr) {
    return attr < world::kAttrOneWay;
}
// Stricter than solid(): a value above the one-way attribute but below kAttrSolid holds the hero
// only if it is the breakable one.
bool ground(int attr) {
    return attr == world::kAttrOneWay || attr == world::kAttrBreakable || attr >= world::kAttrSolid;
}

// Zeros go on the left and longer numbers are never cut: pad(7, 3) gives "007", pad(123, 2) stays
// "123".
std::string pad(int value, int digits) {
    std::string s = std::to_string(value);
    while (static_cast<int>(s.size()) < digits) s = "0" + s;
    return s;
}

// The file name carries the icon's cell, so moving an icon on the map means renaming its script.
// Column 7, row 9 of Home_01 with kind MSG gives "text/[MSG] Home_01-007-09.txt".
std::string scriptName(const char* kind, const std::string& map, int column, int row) {
    return std::string("text/[") + kind + "] " + map + "-" + pad(column, 3) + "-" + pad(row, 2) + ".txt";
}

// Script lines as the game reads them: CRLF separated, Shift-JIS bytes.
bool readScript(Checker& c, const std::string& rel, std::vector<std::string>& lines) {
    // Binary mode keeps the CR bytes, without which the line ends could not be checked.
    std::ifstream in(c.gameDir + "/" + rel, std::ios::binary);
    // False means the file could not be opened. Badly ended or overlong lines are reported but
    // still returned, so callers go on to check the contents.
    if (!in) return false;
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    lines.clear();
    size_t at = 0;
    // An empty file gives no lines, and a CR LF at the very end does not add an empty last line,
    // because `at` then equals the size.
    while (at < all.size()) {
        size_t end = all.find("\r\n", at);
        // The last line may lack its CR LF. Any LF still found in this remainder is a bare one.
        if (end == std::string::npos) {
            if (all.find('\n', at) != std::string::npos) c.report(rel, "line ends without CR LF");
            lines.push_back(all.substr(at));
            break;
        }
        std::string line = all.substr(at, end - at);
        // The text was cut at CR LF pairs, so an LF left inside a piece had no CR before it. The
        // piece stays one line, as splitting is done on CR LF alone.
        if (line.find('\n') != std::string::npos) c.report(rel, "line ends without CR LF");
        lines.push_back(line);
        at = end + 2;
    }
    // Lengths are in bytes without the CR LF, so a two-byte Shift-JIS character counts twice. 255
    // passes, 256 is reported.
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].size() > kMaxScriptLine)
            c.report(rel, "line " + std::to_string(i + 1) + " longer than 255 bytes");
    return true;
}

// PNG size from its header; false for anything that is not a PNG.
bool pngSize(const std::string& path, int& w, int& h) {
    std::vector<std::uint8_t> b;
    // 24 bytes reach just past the height field. Of the signature, the three letters at bytes 1 to
    // 3 are compared.
    if (!world::readFileBytes(path, b) || b.size() < 24 || b[1] != 'P' || b[2] != 'N' || b[3] != 'G')
        return false;
    // PNG stores its numbers with the high byte first: 00 00 02 00 is 2 << 8, or 512.
    w = (b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19];
    h = (b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23];
    return true;
}

// The size is compared when a PNG header can be read; for a file of another kind, being there is
// enough.
void checkPicture(Checker& c, const std::string& where, const std::string& file, int w, int h) {
    std::string rel = "data/" + file;
    if (!c.exists(rel)) {
        c.report(where, "names missing picture " + rel);
        return;
    }
    int pw = 0, ph = 0;
    if (pngSize(c.gameDir + "/" + rel, pw, ph) && (pw != w || ph != h))
        c.report(where, rel + " is " + std::to_string(pw) + "x" + std::to_string(ph) + ", expected " +
                            std::to_string(w) + "x" + std::to_string(h));
}

void loadMaps(Checker& c) {
    // With an error code, opening a missing folder does not throw. The loop then runs zero times
    // and the failure is reported after it.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(c.gameDir + "/map", ec)) {
        if (entry.path().extension() != ".map") continue;
        std::string name = entry.path().stem().string();
        std::vector<std::uint8_t> bytes;
        std::string error;
        // The result needs no test here: a file that cannot be opened leaves `bytes` empty, and
        // decodeMap rejects that with an error of its own.
        world::readFileBytes(entry.path().string(), bytes);
        std::optional<MapData> map = world::decodeMap(bytes, error);
        if (!map)
            c.report("map/" + name + ".map", error);
        else
            c.maps.emplace(name, std::move(*map));
    }
    if (ec) c.report(c.gameDir + "/map", "cannot read the map folder");
}

// Free standing room for the hero's body in `column`, rows row and row+1, with
// ground under it at row+2.
bool standsAt(const MapData& m, int column, int row, std::string& why) {
    // The body is two cells high, so row 11 needs cells 11 and 12 free and ground at 13. Cells
    // above the map's top edge count as free. `why` is written only on failure, and callers read
    // it only then.
    for (int r = row; r <= row + 1; ++r)
        if (r >= 0 && solid(m.cellAttr(column, r))) {
            why = "cell (" + std::to_string(column) + ", " + std::to_string(r) + ") is solid";
            return false;
        }
    int below = m.cellAttr(column, row + 2);
    if (!ground(below)) {
        why = "no ground at (" + std::to_string(column) + ", " + std::to_string(row + 2) + ")";
        return false;
    }
    return true;
}

// Checks what is placed on one map, then its outer edges. The caller has already matched the name
// to an area and a number from 01 up, which the name arithmetic at the end relies on.
void checkMapObjects(Checker& c, const std::string& name, const MapData& m, const world::AreaInfo& area) {
    std::string where = "map/" + name + ".map";
    for (const world::Placement& b : m.boxes) {
        if (b.column <= 0 || b.row <= 0 || b.column >= m.width || b.row >= world::kRows)
            c.report(where, "item box at (" + std::to_string(b.column) + ", " + std::to_string(b.row) +
                                ") is never drawn (column 0, row 0 or outside)");
        else if (m.cellAttr(b.column, b.row) > world::kAttrBreakable)
            c.report(where, "item box at (" + std::to_string(b.column) + ", " + std::to_string(b.row) +
                                ") sits in a wall and can never be opened");
    }
    // Only a switch whose `present` is exactly 1 counts as placed; the coordinates of the others
    // are ignored.
    for (int k = 0; k < world::kSwitches; ++k) {
        const world::Switch& s = m.switches[k];
        if (s.present == 1 && solid(m.cellAttr(s.column, s.row)))
            c.report(where, "switch " + std::to_string(k) + " sits in a wall");
    }
    for (size_t i = 0; i < m.enemies.size(); ++i) {
        int slot = m.enemies[i].value;
        // Slots from 9 up are needle traps and belong to no area's roster, so the roster limit
        // skips them. In Slime_, with five roster slots, 0 to 4 pass and 5 to 8 are reported.
        bool needle = slot >= 9;
        if (!needle && slot >= area.rosterSlots)
            c.report(where, "enemy " + std::to_string(i) + " uses empty roster slot " + std::to_string(slot));
        world::EnemySize size = world::enemySize(name, slot);
        const world::Placement& e = m.enemies[i];
        // The placement is the top left cell of the enemy's body, and every cell the body covers
        // must be free. An 8 by 8 enemy at (10, 2) covers columns 10 to 17 and rows 2 to 9. Rows
        // above the map are skipped.
        bool inWall = false;
        for (int column = e.column; column < e.column + size.columns; ++column)
            for (int r = e.row; r < e.row + size.rows; ++r)
                inWall = inWall || (r >= 0 && solid(m.cellAttr(column, r)));
        if (inWall || e.column < 0 || e.column >= m.width)
            c.report(where, "enemy " + std::to_string(i) + " at (" + std::to_string(e.column) + ", " +
                                std::to_string(e.row) + ") starts inside a wall");
        if (std::string(area.prefix) == "Fantasy_" && slot == 8)
            c.report(where, "roster slot 8 holds only the warp frames");
        // `i` is the position in the file's enemy list, so the order of that list matters here: a
        // witch has to be at index 0 to 4.
        if (std::string(area.prefix) == "Fantasy_" && (slot == 6 || slot == 7) && i >= 5)
            c.report(where, "a witch must be among the first five placements");
    }
    for (int s = 0; s < world::kSpawnSlots; ++s) {
        if (!m.spawn[s]) continue;
        if (s >= area.rosterSlots)
            c.report(where, "spawn slot " + std::to_string(s) + " is empty in this area");
        // Areas without a boss have -1 here, which no spawn slot equals.
        if (s == area.bossSlot) c.report(where, "the boss slot may never spawn");
    }
    // Walled at both ends, so the hero never walks off the map.
    for (int column : {0, m.width - 1})
        for (int r = 0; r < world::kRows; ++r)
            if (!solid(m.cellAttr(column, r))) {
                // The first open row is enough: one line for each end column, not one for each
                // row.
                c.report(where,
                         "end column " + std::to_string(column) + " is open at row " + std::to_string(r));
                break;
            }
    // An open bottom needs the map below.
    bool openBottom = false;
    // A single open cell in the bottom row is enough to let the hero drop out, so one sets the
    // flag for the whole map.
    for (int column = 0; column < m.width; ++column)
        if (fallsThrough(m.cellAttr(column, world::kRows - 1))) openBottom = true;
    int number = world::mapNumberOf(name);
    // Swaps the two digits for the next number: Slime_01 needs Slime_02 below it.
    std::string below = name.substr(0, name.size() - 2) + pad(number + 1, 2);
    if (openBottom && !c.find(below)) c.report(where, "open bottom row but no " + below + " below");
}

// A move script holds the destination map, the column and the row on its first three lines; "-" as
// the map means the one the icon is on.
void checkMove(Checker& c, const std::string& from, const std::string& rel) {
    std::vector<std::string> lines;
    if (!readScript(c, rel, lines)) {
        c.report("map/" + from + ".map", "move icon without " + rel);
        return;
    }
    // Pads a short script so the three reads below stay in range. A missing number then reads as
    // 0, and column 0 is refused further down. Extra lines are dropped.
    lines.resize(3);
    std::string dest = lines[0] == "-" ? from : lines[0];
    int column = std::atoi(lines[1].c_str()), row = std::atoi(lines[2].c_str());
    const MapData* m = c.find(dest);
    if (!m) {
        c.report(rel, "destination map " + dest + " does not exist");
        return;
    }
    std::string why;
    // The row stops at kRows - 3 because standsAt looks two rows further down for the ground, and
    // that cell must still be on the map. Column 0 belongs to the end wall.
    if (column < 1 || column >= m->width || row < 0 || row > world::kRows - 3)
        c.report(rel, "lands outside " + dest);
    else if (!standsAt(*m, column, row, why))
        c.report(rel, "lands badly on " + dest + ": " + why);
}

// `stockOwners` is shared by every shop in the world, so a flag used twice is noticed even between
// maps. A script that cannot be opened is passed over here, since checkIcons tests for it first.
void checkShop(Checker& c, const std::string& rel, std::map<int, std::string>& stockOwners) {
    std::vector<std::string> lines;
    if (!readScript(c, rel, lines)) return;
    // Three heading lines and four offers of four lines make 19. Past this test, every index used
    // below is in range.
    if (lines.size() < 3 + 4 * 4) {
        c.report(rel, "needs greeting, background, keeper and four offers");
        return;
    }
    if (!c.exists("data/" + lines[1])) c.report(rel, "background data/" + lines[1] + " missing");
    if (lines[2] != "-" && !c.exists("data/" + lines[2]))
        c.report(rel, "keeper data/" + lines[2] + " missing");
    for (int k = 0; k < 4; ++k) {
        int item = std::atoi(lines[4 + k * 4].c_str());
        int price = std::atoi(lines[5 + k * 4].c_str());
        int stock = std::atoi(lines[6 + k * 4].c_str());
        // Once set it stays set. checkItems reads it later, so all shops must have been visited by
        // then.
        c.soldKeys = c.soldKeys || item == 22;
        // The gap from 23 to 26 is the treasures, which checkItems wants to find in boxes, once
        // each.
        if (!((item >= 8 && item <= 22) || (item >= 27 && item <= 30)))
            c.report(rel,
                     "offer " + std::to_string(k) + " sells item " + std::to_string(item) + ", not for sale");
        if (price <= 0 || price > 9999)
            c.report(rel, "offer " + std::to_string(k) + " has price " + std::to_string(price));
        if (stock < -1 || stock >= kStockFlags)
            c.report(rel, "offer " + std::to_string(k) + " stock flag outside -1..99");
        else if (stock >= 0) {
            // emplace keeps the first owner, so the message names the shop that claimed the flag
            // earlier. Two offers of the same shop clash in the same way.
            auto [it, fresh] = stockOwners.emplace(stock, rel);
            if (!fresh) c.report(rel, "stock flag " + std::to_string(stock) + " also used by " + it->second);
        }
    }
}

// Used for message icons and for boss speeches alike, as both are held to the same page limits.
void checkPage(Checker& c, const std::string& rel) {
    std::vector<std::string> lines;
    if (!readScript(c, rel, lines)) return;
    if (lines.size() > kMaxPageLines)
        c.report(rel, "more than five lines; the first would cover the window frame");
    // The page font is 18 pixels high: a Shift-JIS byte is 9 pixels wide.
    for (size_t i = 0; i < lines.size(); ++i)
        if (static_cast<int>(lines[i].size()) * kPixelsPerByte > kPageTextWidth)
            c.report(rel, "line " + std::to_string(i + 1) + " is wider than the message window");
}

void checkIcons(Checker& c, const std::string& name, const MapData& m, std::map<int, std::string>& stock) {
    for (int row = 0; row < world::kRows; ++row)
        for (int column = 0; column < m.width; ++column) {
            // The attribute decides what the cell is; an icon has no list of its own in the map
            // file, so the whole grid has to be searched.
            int a = m.cellAttr(column, row);
            std::string why;
            // The hero reads an icon with the cell at his head: he must be able to stand there.
            if (a >= world::kAttrMessage && a <= world::kAttrHome && !standsAt(m, column, row, why))
                c.report("map/" + name + ".map", "icon at (" + std::to_string(column) + ", " +
                                                     std::to_string(row) +
                                                     ") cannot be reached standing: " + why);
            if (a == world::kAttrMessage) {
                std::string rel = scriptName("MSG", name, column, row);
                // Tested here because checkPage returns silently when it cannot open its script.
                if (!c.exists(rel))
                    c.report("map/" + name + ".map", "message icon without " + rel);
                else
                    checkPage(c, rel);
            } else if (a == world::kAttrShop) {
                std::string rel = scriptName("SHOP", name, column, row);
                if (!c.exists(rel))
                    c.report("map/" + name + ".map", "shop icon without " + rel);
                else
                    checkShop(c, rel, stock);
            } else if (a == world::kAttrMove) {
                // checkMove reports a missing script itself, so no test is needed before the call.
                checkMove(c, name, scriptName("MOVE", name, column, row));
            }
        }
}

// Two maps on the same flag row would share what they remember. The row is the area's base plus
// the map number: Practice_01 is 2 + 1 = 3, and a Home_03 would be 0 + 3 = 3 as well.
void checkFlagRows(Checker& c) {
    std::map<int, std::string> owners;
    for (const auto& [name, m] : c.maps) {
        const world::AreaInfo* area = world::findArea(name);
        if (!area) continue;
        int row = area->baseRow + world::mapNumberOf(name);
        if (row < 1 || row > kMaxFlagRow) {
            c.report("map/" + name + ".map", "flag row " + std::to_string(row) + " outside 1..1000");
            continue;
        }
        bool remembers = !m.boxes.empty();
        for (const world::Switch& s : m.switches) remembers = remembers || s.present == 1;
        // A map with neither boxes nor switches has nothing to remember and may share its row.
        if (!remembers) continue;
        auto [it, fresh] = owners.emplace(row, name);
        if (!fresh)
            c.report("map/" + name + ".map",
                     "flag row " + std::to_string(row) + " also used by " + it->second);
    }
}

// Treasures come once each; boxes need keys, so keys must be findable.
void checkItems(Checker& c) {
    std::map<int, std::string> treasureAt;
    bool anyBox = false, keysFindable = false;
    for (const auto& [name, m] : c.maps)
        for (const world::Placement& b : m.boxes) {
            anyBox = true;
            // Item 22 is the key, the same number that checkShop looks for among the offers.
            keysFindable = keysFindable || b.value == 22;
            // Items 23 to 26 are the treasures. A second copy is reported even when both boxes are
            // on the same map.
            if (b.value >= 23 && b.value <= 26) {
                auto [it, fresh] = treasureAt.emplace(b.value, name);
                if (!fresh)
                    c.report("map/" + name + ".map",
                             "treasure " + std::to_string(b.value) + " also in " + it->second);
            }
        }
    if (anyBox && !keysFindable && !c.soldKeys)
        c.report(c.gameDir, "item boxes but no box or shop gives keys");
}

// The places the game's code puts the hero or changes by itself.
void checkFixedPlaces(Checker& c) {
    std::string why;
    const MapData* home = c.find("Home_01");
    if (!home)
        c.report("map/Home_01.map", "missing: the surface");
    else {
        // Boss 0 changes columns 22 and 23; with 25 columns, both lie inside the end wall at
        // column 24.
        if (home->width < 25) c.report("map/Home_01.map", "narrower than 25 columns");
        // Standing at row 11 puts the body in rows 11 and 12 with the ground at row 13, under both
        // columns.
        for (int column : {15, 16})
            if (!standsAt(*home, column, 11, why))
                c.report("map/Home_01.map", "no standing room at the return spot: " + why);
        bool homeIcon = false;
        // The icon may be on any Home_ map. Tiles hold tile numbers, and the attribute comes from
        // the map's own table, so a tile counts by its attribute and not by its number.
        for (const auto& [name, m] : c.maps)
            if (name.rfind("Home_", 0) == 0)
                for (int a : m.tiles) homeIcon = homeIcon || m.attr[a & 0xff] == world::kAttrHome;
        if (!homeIcon) c.report("map/Home_01.map", "no home icon on the surface");
        // After boss 0, row 14 gets tiles 16 and 18 at columns 22-23.
        if (home->width >= 25 && (fallsThrough(home->attr[16]) || fallsThrough(home->attr[18])) &&
            !c.find("Home_02"))
            c.report("map/Home_01.map", "the way down opened by boss 0 leads nowhere: Home_02 missing");
    }
    const MapData* practice = c.find("Practice_01");
    if (!practice)
        c.report("map/Practice_01.map", "missing: the new game starts there");
    else {
        // New game at pixel (128, 192), tutorial entry at (112, 192): feet on row 8.
        for (int x : {128, 112}) {
            // The feet are probed 18 and 44 pixels from the left edge, and floor under one of them
            // is enough. For x = 128 that is columns 4 and 5 (146 / 32 and 172 / 32); for x = 112
            // both fall in column 4.
            int left = (x + 18) / 32, right = (x + 44) / 32;
            if (!ground(practice->cellAttr(left, 8)) && !ground(practice->cellAttr(right, 8)))
                c.report("map/Practice_01.map", "no floor at row 8 under pixel x " + std::to_string(x));
            // y = 192 is row 6, so the body fills rows 6 and 7. Its sides are probed at 16 and 47
            // pixels, and both have to be free.
            for (int r : {6, 7})
                if (solid(practice->cellAttr((x + 16) / 32, r)) ||
                    solid(practice->cellAttr((x + 47) / 32, r)))
                    c.report("map/Practice_01.map",
                             "start at pixel x " + std::to_string(x) + " is inside a wall");
        }
    }
    // If Practice_02 is absent, nothing is reported here and its tests are skipped.
    if (const MapData* p2 = c.find("Practice_02")) {
        if (p2->switches[0].present != 1)
            c.report("map/Practice_02.map", "switch 0 missing: its platform never comes");
        if (solid(p2->cellAttr(30, 6)))
            c.report("map/Practice_02.map", "no room for the platform at (30, 6)");
        bool stopper = false;
        // Searches to the right along row 6, starting one cell after the platform's place, and
        // ends at the first cell that would stop it.
        for (int column = 31; column < p2->width && !stopper; ++column) {
            int a = p2->cellAttr(column, 6);
            stopper = a == world::kAttrStopper || a > 9;
        }
        if (!stopper) c.report("map/Practice_02.map", "nothing stops the platform right of (30, 6)");
    }
    struct Boss {
        int number;
        const char* map;
        int slot;
        int minWidth;
    };
    // Each line gives the boss number, its room, its roster slot and the least width. The slots
    // repeat the boss slots in kAreas, and the room names appear again in the loop further down,
    // so changes must be made in all three places.
    for (const Boss& b :
         {Boss{0, "Slime_04", 4, 40}, Boss{1, "Stone_16", 6, 29}, Boss{2, "Fantasy_10", 6, 20},
          Boss{3, "Temple_10", 6, 20}, Boss{4, "Earth_07", 6, 38}}) {
        const MapData* m = c.find(b.map);
        // A boss room that does not exist is passed over without a finding of its own.
        if (!m) continue;
        std::string where = std::string("map/") + b.map + ".map";
        if (m->width < b.minWidth) c.report(where, "boss room narrower than " + std::to_string(b.minWidth));
        bool placed = false;
        for (const world::Placement& e : m->enemies) placed = placed || e.value == b.slot;
        if (!placed) c.report(where, "the boss (roster slot " + std::to_string(b.slot) + ") is not placed");
        // Boss 0 gives "text/[BOSS] 00.txt".
        std::string speech = "text/[BOSS] " + pad(b.number, 2) + ".txt";
        if (!c.exists(speech))
            c.report(where, "boss speech " + speech + " missing");
        else
            checkPage(c, speech);
    }
    for (const auto& [name, m] : c.maps) {
        const world::AreaInfo* area = world::findArea(name);
        // Areas without a boss have -1 and are skipped.
        if (area && area->bossSlot >= 0)
            for (const world::Placement& e : m.enemies)
                if (e.value == area->bossSlot && name != "Slime_04" && name != "Stone_16" &&
                    name != "Fantasy_10" && name != "Temple_10" && name != "Earth_07")
                    c.report("map/" + name + ".map", "boss slot placed outside its room");
    }
    // Writing out the first pair fixes the element type, so the others can be plain braces. Maps
    // that do not exist are passed over.
    for (auto [name, minWidth] : {std::pair{"Main_05", 393}, {"Stone_15", 108}, {"Earth_02", 600}})
        if (const MapData* m = c.find(name); m && m->width < minWidth)
            c.report(std::string("map/") + name + ".map",
                     "narrower than " + std::to_string(minWidth) + " columns");
}

void checkDemoRun(Checker& c, const std::string& name, int startColumn, int startRow) {
    const MapData* m = c.find(name);
    std::string where = "map/" + name + ".map";
    if (!m) {
        c.report(where, "missing: demo play cycles through it");
        return;
    }
    if (m->width < 192) c.report(where, "demo maps need at least 192 columns");
    // The same foot probes as on Practice_01. A start at (3, 11) is x = 96, so the feet are over
    // columns 3 and 4, and the floor must be at row 13.
    int x = startColumn * 32;
    int feetRow = startRow + 2;
    if (!ground(m->cellAttr((x + 18) / 32, feetRow)) && !ground(m->cellAttr((x + 44) / 32, feetRow)))
        c.report(where, "no ground under the demo start (" + std::to_string(startColumn) + ", " +
                            std::to_string(startRow) + ")");
    // The seeds are fixed at 1 to 8, so every run of the tool tries the same ones. The frame limit
    // is handed to each single run.
    constexpr unsigned kSeeds = 8;
    constexpr int kFrames = 20000;
    // The game's demo play itself walks the map (his life refills, so only
    // the ground can stop him), once for each of a few random seeds.
    world::HeroSandbox sandbox;
    world::Terrain terrain = world::Terrain::from(*m, {}, false);
    for (unsigned seed = 1; seed <= kSeeds; ++seed) {
        world::DemoRun run = sandbox.runDemo(terrain, x, startRow * world::kTile, seed, kFrames);
        // Any end other than kThrough is a failure, and all but kFellOut are worded as being
        // stuck.
        if (run.end == world::DemoRun::kThrough) continue;
        std::string why = run.end == world::DemoRun::kFellOut ? "the demo hero falls out of the map at x "
                                                              : "the demo hero is stuck at x ";
        c.report(where, why + std::to_string(run.x) + " (run " + std::to_string(seed) + ")");
        // One failing seed is enough; the rest would mostly repeat the finding.
        break;
    }
    // The demo base rows in kAreas lie one apart, so each area has room for one map: a Demo1_02
    // would get row 66, which is that of Demo2_01.
    std::string next = name.substr(0, name.size() - 2) + "02";
    if (c.find(next)) c.report("map/" + next + ".map", "demo areas have a single map");
}

// Reads the list of findings the world is known to have: one "where: what" a
// line as mapcheck prints it (without "mapcheck: "), '#' comments.
bool readKnownFindings(Checker& c, const std::string& path) {
    std::ifstream in(path);
    if (!in) return false;
    for (std::string line; std::getline(in, line);) {
        // A list saved with CR LF would otherwise keep the CR on every line, and no finding would
        // match.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // False means not seen yet; report() sets it when the finding turns up. A '#' starts a
        // comment only as the first character of the line.
        if (!line.empty() && line[0] != '#') c.known[line] = false;
    }
    return true;
}

// A known finding that no longer occurs has been mended: its line must go, so
// the list never hides it coming back.
void reportMendedFindings(Checker& c, const std::string& path) {
    // Must run after the other checks, because whatever has not been reported by then counts as
    // mended. A leftover line is itself a problem and leads to exit code 1.
    for (const auto& [finding, seen] : c.known)
        if (!seen) c.report(path, "no longer found, take the line out: " + finding);
}

// The solver's verdict: the route to the ending, or what is missing.
void checkEnding(Checker& c, const world::World& world, bool showRoute) {
    world::HeroSandbox sandbox;
    world::SolverVerdict verdict = world::solveWorld(sandbox, world, world::readShops(c.gameDir, world));
    // The route is printed before the verdict is looked at, so it also appears when the ending is
    // not reached.
    if (showRoute)
        for (const std::string& step : verdict.route) std::printf("mapcheck: route: %s\n", step.c_str());
    if (verdict.endingReached) {
        std::string order;
        for (int t : verdict.treasureOrder) order += (order.empty() ? "" : ", ") + std::to_string(t);
        std::printf("mapcheck: world: the ending is reached; treasures in the order %s; keys to spare: %d\n",
                    order.c_str(), verdict.keysToSpare);
        return;
    }
    // Every missing thing becomes its own finding, so each can be put on the known list
    // separately.
    for (const std::string& why : verdict.missing) c.report("world", "the ending cannot be reached: " + why);
    // Without a reason from the solver the failure must still count, or the tool would exit with
    // 0.
    if (verdict.missing.empty()) c.report("world", "the ending cannot be reached");
}

} // namespace

int main(int argc, char** argv) {
    Checker c;
    bool showRoute = false, reach = true;
    std::string showMap, knownList;
    int at = 1;
    // The last argument is left for GAMEDIR. An option with a value needs two more arguments after
    // it: in "--show GAMEDIR" the value would take the folder's place, so the loop stops there and
    // the usage line follows.
    for (; at < argc - 1; ++at) {
        std::string option = argv[at];
        if (option == "--route")
            showRoute = true;
        else if (option == "--no-reach")
            reach = false;
        else if (option == "--show" && at + 2 < argc)
            showMap = argv[++at];
        else if (option == "--known" && at + 2 < argc)
            knownList = argv[++at];
        else
            break;
    }
    // Also catches a call without arguments, where `at` is 1 and argc - 1 is 0.
    if (at != argc - 1) {
        std::fprintf(stderr, "usage: mapcheck [--known LIST] [--route] [--show MAP] [--no-reach] GAMEDIR\n");
        // Exit code 2 is for a call that could not start, apart from 1 for problems found in the
        // world.
        return 2;
    }
    c.gameDir = argv[at];
    // Has to come before the first check, since report() compares each finding with the list as it
    // is made.
    if (!knownList.empty() && !readKnownFindings(c, knownList)) {
        std::fprintf(stderr, "mapcheck: %s: cannot read\n", knownList.c_str());
        return 2;
    }
    loadMaps(c);
    // Lives outside the loop so that stock flags are compared over all maps.
    std::map<int, std::string> stockOwners;
    for (const auto& [name, m] : c.maps) {
        std::string where = "map/" + name + ".map";
        const world::AreaInfo* area = world::findArea(name);
        int number = world::mapNumberOf(name);
        // Without an area there is no roster or base row to check against, so the rest is skipped.
        // The map stays in `maps` and can still be a move destination.
        if (!area || number < 1) {
            c.report(where, "not an area prefix with a two-digit number from 01");
            continue;
        }
        if (!m.chipFile.empty()) checkPicture(c, where, m.chipFile, 512, 512);
        if (!m.backgroundFile.empty()) checkPicture(c, where, m.backgroundFile, 640, 480);
        // A map without an item box picture of its own uses the common one, so this picture is
        // checked for every map, while empty chip and background names are skipped.
        checkPicture(c, where, m.itemBoxFile.empty() ? "chip_itembox.png" : m.itemBoxFile, 128, 32);
        if (!m.musicFile.empty() && !c.exists("sound/" + m.musicFile))
            c.report(where, "names missing music sound/" + m.musicFile);
        checkMapObjects(c, name, m, *area);
        checkIcons(c, name, m, stockOwners);
    }
    checkFlagRows(c);
    // Comes after the map loop because checkShop, reached through checkIcons, sets `soldKeys`.
    checkItems(c);
    checkFixedPlaces(c);
    checkDemoRun(c, "Demo1_01", 3, 11);
    checkDemoRun(c, "Demo2_01", 3, 12);
    checkDemoRun(c, "Demo3_01", 2, 8);
    checkDemoRun(c, "Demo4_01", 2, 10);
    if (!c.exists("sound/BGM_Main.mp3")) c.report("sound/BGM_Main.mp3", "missing: the fallback music");
    world::World world;
    // A copy, so the checks made on `c.maps` and the searches on `world` do not share data.
    world.maps = c.maps;
    // Read from the world after every event, so that doors a beaten boss opens
    // lead on; the search follows such a door only where its icon stands.
    world.moves = world::readMoveLinks(c.gameDir, world::afterEveryEvent(world).maps);
    // Showing a map ends the run with exit code 0, whatever the checks above have found, and skips
    // the event and reach checks.
    if (!showMap.empty()) {
        std::fputs(world::drawReach(world, showMap).c_str(), stdout);
        return 0;
    }
    // The callback goes through report(), so these findings also obey the known list and are
    // counted.
    world::checkEvents(world, c.gameDir,
                       [&](const std::string& where, const std::string& what) { c.report(where, what); });
    if (reach) {
        // The first callback takes findings, the second takes notes, which are printed but neither
        // counted nor compared with the known list.
        world::checkReachability(
            world, [&](const std::string& where, const std::string& what) { c.report(where, what); },
            [](const std::string& where, const std::string& what) {
                std::fprintf(stderr, "mapcheck: note: %s: %s\n", where.c_str(), what.c_str());
            });
        checkEnding(c, world, showRoute);
    }
    if (!knownList.empty()) reportMendedFindings(c, knownList);
    if (c.problems) std::fprintf(stderr, "mapcheck: %d problem(s)\n", c.problems);
    return c.problems ? 1 : 0;
}
