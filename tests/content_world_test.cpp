// World content tools: the shipped maps, the world pictures, the validator,
// the renderer and the converted scripts. The tools run as processes, as the
// build runs them.
#include "support/tool_process.h"
#include "support/world_tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iconv.h>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace world_tools;

namespace {

// ---- shipped maps --------------------------------------------------------------

TEST(ShippedMaps, EveryMapHasExactlyTheBinaryLayout) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(kGame / "map")) {
        // The file has no tags or offsets, so `in` must take every value in file order. One value
        // too many or too few here shifts everything read after it.
        MapReader in{readAll(entry.path())};
        SCOPED_TRACE(entry.path().filename().string());
        int format = in.next();
        // Four texts follow the format number, and each may hold at most 255 bytes.
        for (int i = 0; i < 4; ++i) EXPECT_LE(in.text().size(), 255u);
        int width = in.next();
        // The width is asserted rather than expected because it sizes the tile loop below. A wrong
        // value would send the rest of the read out of step.
        ASSERT_GE(width, 20);
        ASSERT_LE(width, 998);
        // A map always has 15 rows, so only the width varies: a map of width 20 stores 300 tiles.
        // ASSERT stops at the first bad tile, since one misplaced read would otherwise report
        // thousands.
        for (int i = 0; i < 15 * width; ++i) {
            int t = in.next();
            ASSERT_TRUE(t >= 0 && t <= 255) << "tile " << t;
        }
        for (int i = 0; i < 256; ++i) in.next();
        int enemies = in.next();
        // The count drives the next loop, so it has to be plausible before anything is read by it.
        ASSERT_LE(enemies, 256);
        for (int i = 0; i < enemies; ++i) {
            in.next();
            in.next();
            // An enemy is three numbers: column, row and slot. The first two are read only to move
            // the reader on; the slot must be one of 0 to 13.
            int slot = in.next();
            EXPECT_TRUE(slot >= 0 && slot <= 13);
        }
        // The format number decides the length of this block: 4 values for format 0 and 6 for the
        // others. Reading the wrong length would make the box count below come from the wrong
        // place.
        for (int i = 0; i < (format == 0 ? 4 : 6); ++i) in.next();
        int boxes = in.next();
        ASSERT_LE(boxes, 10);
        for (int i = 0; i < boxes; ++i) {
            EXPECT_GT(in.next(), 0) << "box column 0 is never drawn";
            EXPECT_GT(in.next(), 0) << "box row 0 is never drawn";
            in.next();
        }
        for (int i = 0; i < 12; ++i) in.next();
        int platforms = in.next();
        ASSERT_LE(platforms, 64);
        for (int i = 0; i < 3 * platforms; ++i) in.next();
        // The reader must stop exactly at the last byte. This catches trailing data as well as a
        // block whose length was misjudged but whose values happened to pass the range checks.
        EXPECT_EQ(in.at, in.bytes.size());
        ++count;
    }
    // An empty or wrong directory would skip the loop and pass without testing a map, so a minimum
    // number of maps is required.
    EXPECT_GE(count, 12);
}

// Each dungeon below the surface asks for every kind of ground somewhere:
// one-way floors, spikes and blocks the break shot opens.
TEST(ShippedMaps, EveryDungeonUsesOneWayFloorsSpikesAndBreakableBlocks) {
    constexpr int oneWayFloor = 10, breakableBlock = 11, spikes = 12;
    for (const std::string area : {"Slime_", "Main_", "Stone_", "Fantasy_", "Temple_", "Earth_"}) {
        // The set gathers the attributes of all maps of one area, so a single map need not hold
        // all three kinds; it is enough that the area as a whole does.
        std::set<int> used;
        for (const auto& entry : fs::directory_iterator(kGame / "map")) {
            if (!entry.path().filename().string().starts_with(area)) continue;
            // The check goes through the attribute of each placed cell. A tile that has the right
            // attribute in the map's table but is never placed does not count.
            CompiledMap map = readCompiled(entry.path());
            for (int row = 0; row < 15; ++row)
                for (int column = 0; column < map.width; ++column) used.insert(map.attribute(column, row));
        }
        for (int kind : {oneWayFloor, breakableBlock, spikes})
            EXPECT_TRUE(used.count(kind)) << area << " has no cell of attribute " << kind;
    }
}

// Witches keep their warp spots apart only from the first five enemies of
// their map: they must be among those.
TEST(ShippedMaps, WitchesAreAmongTheFirstFivePlacementsOfTheirMap) {
    constexpr int witchSlots[] = {6, 7};
    for (const auto& entry : fs::directory_iterator(kGame / "map")) {
        if (!entry.path().filename().string().starts_with("Fantasy_")) continue;
        CompiledMap map = readCompiled(entry.path());
        // Indices 0 to 4 are the five places allowed to witches, so the search begins at 5. A map
        // with five enemies or fewer passes without a comparison.
        for (size_t i = 5; i < map.enemies.size(); ++i)
            for (int witch : witchSlots)
                EXPECT_NE(map.enemies[i][2], witch) << entry.path().filename() << " placement " << i;
    }
}

// PNG width and height from the header.
std::pair<int, int> pngSize(const fs::path& p) {
    std::string b = readAll(p);
    // The signature takes 8 bytes and the first chunk's length and type 8 more, so width sits at
    // 16 and height at 20, and 24 bytes are needed. Anything shorter or not a PNG gives {0, 0},
    // which fails a size comparison instead of reading past the end.
    if (b.size() < 24 || b.compare(1, 3, "PNG") != 0) return {0, 0};
    // PNG numbers are big-endian. The cast to uint8_t matters because char may be signed: 640 is
    // stored as 00 00 02 80, and an uncast 80 would turn negative and spoil the sum 512 + 128.
    auto be = [&](size_t at) {
        return (static_cast<uint8_t>(b[at]) << 24) | (static_cast<uint8_t>(b[at + 1]) << 16) |
               (static_cast<uint8_t>(b[at + 2]) << 8) | static_cast<uint8_t>(b[at + 3]);
    };
    return {static_cast<int>(be(16)), static_cast<int>(be(20))};
}

// The main dungeon and the stone corridor are built apart; they meet at one
// door on each side, and each door must lead onto the other.
TEST(ShippedMaps, MainDungeonAndStoneCorridorMeetAtOneDoorEachWay) {
    const int moveIcon = 8, doorTop = 79;
    CompiledMap main10 = readCompiled(kGame / "map" / "Main_10.map");
    CompiledMap stone01 = readCompiled(kGame / "map" / "Stone_01.map");
    // Either of two tiles is accepted at a door cell, and the tile number is printed on failure so
    // that the odd one can be identified.
    int mainDoor = main10.tile(6, 11), stoneDoor = stone01.tile(3, 11);
    EXPECT_TRUE(mainDoor == moveIcon || mainDoor == doorTop) << mainDoor;
    EXPECT_TRUE(stoneDoor == moveIcon || stoneDoor == doorTop) << stoneDoor;
    // A move script is named after the cell it belongs to, with the column padded to three digits
    // and the row to two, while the numbers inside are not padded. The comparison covers every
    // byte, line ends included.
    EXPECT_EQ(readAll(kGame / "text" / "[MOVE] Main_10-006-11.txt"), "Stone_01\r\n3\r\n11\r\n");
    EXPECT_EQ(readAll(kGame / "text" / "[MOVE] Stone_01-003-11.txt"), "Main_10\r\n6\r\n11\r\n");
}

// The first balcony door of the great hall opens into 幻想空間, and the door
// of its first map leads back onto the balcony.
TEST(ShippedMaps, TheFirstBalconyDoorLeadsIntoTheFantasySpaceAndBack) {
    const int doorTop = 79, doorBottom = 95;
    CompiledMap main05 = readCompiled(kGame / "map" / "Main_05.map");
    CompiledMap fantasy01 = readCompiled(kGame / "map" / "Fantasy_01.map");
    // A door is two cells high, and its script carries the upper cell: row 7 here, with the bottom
    // half in row 8.
    EXPECT_EQ(main05.tile(109, 7), doorTop);
    EXPECT_EQ(main05.tile(109, 8), doorBottom);
    EXPECT_EQ(fantasy01.tile(3, 11), doorTop);
    EXPECT_EQ(readAll(kGame / "text" / "[MOVE] Main_05-109-07.txt"), "Fantasy_01\r\n3\r\n11\r\n");
    EXPECT_EQ(readAll(kGame / "text" / "[MOVE] Fantasy_01-003-11.txt"), "Main_05\r\n109\r\n7\r\n");
}

// The cat-bat flies to pixel targets of the first screen, so it starts there.
// The door its fall writes at (9, 3) needs a floor in front of it and leads
// into the ruby shrine, which has a way home and a door back.
TEST(ShippedMaps, TheCatBatsHallOpensOntoTheRubyShrine) {
    const int catBatSlot = 6, catBatSize = 128, floor = 33, recovery = 6, returnPoint = 7, fireRuby = 23;
    CompiledMap hall = readCompiled(kGame / "map" / "Temple_10.map");
    CompiledMap shrine = readCompiled(kGame / "map" / "Temple_11.map");
    int bats = 0;
    for (const auto& e : hall.enemies)
        if (e[2] == catBatSlot) {
            ++bats;
            // Cells are 32 pixels wide, so a 128-pixel body fits the 640 by 480 screen up to
            // column 16 and row 11: 16 * 32 + 128 = 640 and 11 * 32 + 128 = 480.
            EXPECT_LE(e[0] * 32 + catBatSize, 640);
            EXPECT_LE(e[1] * 32 + catBatSize, 480);
        }
    EXPECT_EQ(bats, 1);
    EXPECT_EQ(hall.tile(9, 3), 0) << "the door appears only when the cat-bat falls";
    EXPECT_EQ(hall.tile(9, 4), 0);
    EXPECT_NE(hall.tile(9, 5), 0) << "a floor in front of the door";
    EXPECT_EQ(readAll(kGame / "text" / "[MOVE] Temple_10-009-03.txt"), "Temple_11\r\n4\r\n11\r\n");
    EXPECT_EQ(shrine.tile(4, 11), 0);
    EXPECT_EQ(shrine.tile(4, 12), 0);
    // The script above lands the hero at (4, 11). His body fills rows 11 and 12, which are checked
    // to be empty, so the floor belongs in row 13.
    EXPECT_EQ(shrine.tile(4, 13), floor) << "the hero lands on the shrine floor";
    auto count = [&](int tile) { return std::count(shrine.tiles.begin(), shrine.tiles.end(), tile); };
    EXPECT_EQ(count(returnPoint), 1);
    EXPECT_EQ(count(recovery), 1);
    // This must be an ASSERT, because the next line indexes the first box and would read outside
    // an empty list.
    ASSERT_EQ(shrine.boxes.size(), 1u);
    // A box is stored as column, row and content, so this is the ruby at column 10, row 11.
    EXPECT_EQ(shrine.boxes[0], (std::vector<int>{10, 11, fireRuby}));
    // The way back names (9, 3), the very cell where the fallen cat-bat's door is written, so both
    // doors stay a pair.
    EXPECT_EQ(readAll(kGame / "text" / "[MOVE] Temple_11-002-11.txt"), "Temple_10\r\n9\r\n3\r\n");
}

// A move script's destination: map name, column and row.
struct MoveTarget {
    std::string map;
    int column = 0, row = 0;
};

MoveTarget readMove(const fs::path& script) {
    std::istringstream in(readAll(script));
    MoveTarget target;
    std::string column, row;
    std::getline(in, target.map);
    std::getline(in, column);
    std::getline(in, row);
    // getline cuts at the LF and leaves the CR of a CRLF line on the name, where it would break
    // every comparison with a map name. The two numbers need no such trim, as atoi stops at the
    // first character that is not a digit.
    if (!target.map.empty() && target.map.back() == '\r') target.map.pop_back();
    // An empty or missing line gives 0 here rather than an error, so callers compare the map name
    // and check the landing cell instead of relying on this to fail.
    target.column = std::atoi(column.c_str());
    target.row = std::atoi(row.c_str());
    return target;
}

// The hero landing from a move has his body in the column the script names,
// in that row and the one below, and a solid floor under his feet.
void expectStandingRoom(const CompiledMap& map, const MoveTarget& at) {
    for (int row : {at.row, at.row + 1})
        EXPECT_FALSE(map.solid(at.column, row)) << at.map << " body cell " << at.column << ", " << row;
    // The body takes two rows, so the floor is two rows below the named one: a landing in row 11
    // needs rows 11 and 12 free and row 13 solid.
    EXPECT_TRUE(map.solid(at.column, at.row + 2)) << at.map << ": no floor under the landing";
}

// The great hall's third balcony door leads into the abyss and its first map
// has a door back onto the balcony.
TEST(ShippedMaps, TheThirdBalconyAndTheAbyssMeetAtOneDoorEachWay) {
    const int doorTop = 79, doorBottom = 95;
    CompiledMap hall = readCompiled(kGame / "map" / "Main_05.map");
    CompiledMap gate = readCompiled(kGame / "map" / "Earth_01.map");
    EXPECT_EQ(hall.tile(316, 7), doorTop);
    EXPECT_EQ(hall.tile(316, 8), doorBottom);
    MoveTarget into = readMove(kGame / "text" / "[MOVE] Main_05-316-07.txt");
    EXPECT_EQ(into.map, "Earth_01");
    expectStandingRoom(gate, into);
    char backScript[64];
    // The name of the return script is built from the cell the first script lands on. The test
    // therefore follows the door if both sides are moved together, and fails if only one of them
    // is.
    std::snprintf(backScript, sizeof backScript, "[MOVE] Earth_01-%03d-%02d.txt", into.column, into.row);
    EXPECT_EQ(gate.tile(into.column, into.row), doorTop) << "the hero arrives at the door back";
    MoveTarget back = readMove(kGame / "text" / backScript);
    // The return script has to name the exact balcony cell the trip began at, not merely the right
    // map, or the hero would come out at another door.
    EXPECT_EQ(back.map, "Main_05");
    EXPECT_EQ(back.column, 316);
    EXPECT_EQ(back.row, 7);
    expectStandingRoom(hall, back);
}

// Boss 4 guards the abyss's treasure room: beaten, it writes a door over the
// sealed stone at (37, 12) and (37, 13), and that door leads into Earth_08,
// where the last treasure waits in a box.
TEST(ShippedMaps, TheDragonsDefeatOpensTheDoorToItsHoard) {
    const int bossSlot = 6, doorTop = 79, doorBottom = 95, earthDiamond = 26;
    CompiledMap hall = readCompiled(kGame / "map" / "Earth_07.map");
    // Column 38 is read below, so the map needs at least 39 columns before the checks may go on.
    ASSERT_GE(hall.width, 39);
    EXPECT_TRUE(std::any_of(hall.enemies.begin(), hall.enemies.end(),
                            [&](const std::vector<int>& e) { return e[2] == bossSlot; }));
    EXPECT_TRUE(hall.solid(37, 12)) << "the way on is open before the boss falls";
    EXPECT_TRUE(hall.solid(37, 13));
    for (int row = 0; row < 15; ++row) EXPECT_TRUE(hall.solid(38, row)) << "east wall, row " << row;

    // The door is not in the shipped grid yet, so its tiles are looked up in the map's attribute
    // table by tile number instead of by cell. Without the right entries the door would appear but
    // not work.
    EXPECT_EQ(hall.attributes[doorTop], 5) << "the door's top is a map move";
    EXPECT_LE(hall.attributes[doorBottom], 0) << "the door's bottom lets the hero stand in it";
    EXPECT_TRUE(hall.solid(37, 14)) << "the door stands on the floor";

    MoveTarget door = readMove(kGame / "text" / "[MOVE] Earth_07-037-12.txt");
    EXPECT_EQ(door.map, "Earth_08");
    CompiledMap hoard = readCompiled(kGame / "map" / "Earth_08.map");
    expectStandingRoom(hoard, door);
    char backScript[64];
    std::snprintf(backScript, sizeof backScript, "[MOVE] Earth_08-%03d-%02d.txt", door.column, door.row);
    MoveTarget back = readMove(kGame / "text" / backScript);
    EXPECT_EQ(back.map, "Earth_07");
    // The hall is checked as shipped, with the stone still in place, so the landing cell must have
    // room and a floor without counting on the door having been opened.
    expectStandingRoom(hall, back);
    // The third number of a box is its content. Exactly one box may hold the treasure, so a second
    // copy fails as much as a missing one.
    EXPECT_EQ(std::count_if(hoard.boxes.begin(), hoard.boxes.end(),
                            [&](const std::vector<int>& b) { return b[2] == earthDiamond; }),
              1);
}

// Earth_02's switch clears columns 598-599, rows 10-12: that stone must be the
// way on (a drop into Earth_03 right under it), while the map's closing wall
// (its last column) stands.
TEST(ShippedMaps, TheAbyssSwitchOpensTheWayDownAndKeepsTheEndWall) {
    CompiledMap march = readCompiled(kGame / "map" / "Earth_02.map");
    // With 601 columns or more, the last column lies beyond 599, so the stone that the switch
    // removes can't be the closing wall.
    ASSERT_GE(march.width, 601);
    ASSERT_EQ(march.switches[0][0], 1) << "switch 0 is present";
    // A switch entry holds a presence flag, then column and row, so these two indices give its
    // cell.
    EXPECT_FALSE(march.solid(march.switches[0][1], march.switches[0][2])) << "the switch sits in a wall";
    // The stone has to be tested before the loop below wipes it from the copy in memory;
    // afterwards these cells are open by construction.
    for (int column : {598, 599})
        for (int row = 10; row <= 12; ++row) EXPECT_TRUE(march.solid(column, row)) << column << ", " << row;
    for (int row = 0; row < 15; ++row)
        EXPECT_TRUE(march.solid(march.width - 1, row)) << "end wall, row " << row;

    // This plays the switch's effect on the loaded map only. Tiles are stored row by row, so a
    // cell lies at row * width + column, and 0 is an empty one.
    for (int column : {598, 599})
        for (int row = 10; row <= 12; ++row) march.tiles[row * march.width + column] = 0;
    EXPECT_FALSE(march.solid(597, 11)) << "the tunnel leads to the stone";
    EXPECT_FALSE(march.solid(597, 12));
    // The rows reach from the stone down to 14, the last one. Rows 10 to 12 were just cleared, so
    // rows 13 and 14 must be open already in the shipped map for the drop to reach the map below.
    for (int column : {598, 599})
        for (int row = 10; row < 15; ++row)
            EXPECT_FALSE(march.solid(column, row)) << "the way down at " << column << ", " << row;

    CompiledMap below = readCompiled(kGame / "map" / "Earth_03.map");
    ASSERT_GE(below.width, 600) << "the hero keeps his column when he drops";
    // Both columns of the shaft must stay free from the top row down to 12, so the falling hero
    // meets nothing before the floor in row 13.
    for (int column : {598, 599})
        for (int row = 0; row < 13; ++row)
            EXPECT_FALSE(below.solid(column, row)) << "Earth_03 " << column << ", " << row;
    EXPECT_TRUE(below.solid(598, 13)) << "Earth_03 gives the falling hero a floor";
}

// The short ways through the abyss: a door in Earth_01's upper hall leads into
// a room east of Earth_02's stone, shut off from the hole until the switch
// has cleared the stone; a door at the foot of Earth_03's shaft leads into
// Earth_04. Each door's script lands the hero on the door back.
TEST(ShippedMaps, TheAbyssShortWaysAreDoorPairsAndTheFirstWaitsForTheSwitch) {
    const int doorTop = 79;
    struct Pair {
        const char* from;
        int column, row;
        const char* to;
    };
    for (const Pair& p : {Pair{"Earth_01", 13, 8, "Earth_02"}, Pair{"Earth_03", 587, 11, "Earth_04"}}) {
        SCOPED_TRACE(p.from);
        CompiledMap here = readCompiled(kGame / "map" / (std::string(p.from) + ".map"));
        CompiledMap there = readCompiled(kGame / "map" / (std::string(p.to) + ".map"));
        // The door is looked up at the cell that also goes into the script's name, which ties the
        // tile in the map to its script.
        EXPECT_EQ(here.tile(p.column, p.row), doorTop);
        char script[64];
        std::snprintf(script, sizeof script, "[MOVE] %s-%03d-%02d.txt", p.from, p.column, p.row);
        MoveTarget into = readMove(kGame / "text" / script);
        EXPECT_EQ(into.map, p.to);
        expectStandingRoom(there, into);
        EXPECT_EQ(there.tile(into.column, into.row), doorTop) << "the hero arrives at the door back";
        // `into` serves twice: it is the landing cell in the second map and the name of that map's
        // own script, so the way back is looked up from where the hero really arrives.
        std::snprintf(script, sizeof script, "[MOVE] %s-%03d-%02d.txt", p.to, into.column, into.row);
        MoveTarget back = readMove(kGame / "text" / script);
        EXPECT_EQ(back.map, p.from);
        EXPECT_EQ(back.column, p.column);
        EXPECT_EQ(back.row, p.row);
    }

    // The room behind the stone: walled in while the stone (columns 598-599)
    // stands, beside the hole under it once the switch has cleared it.
    CompiledMap march = readCompiled(kGame / "map" / "Earth_02.map");
    MoveTarget room = readMove(kGame / "text" / "[MOVE] Earth_01-013-08.txt");
    // The loop below starts at column 600. With a landing at 599 or less it would run zero times
    // and prove nothing, hence the ASSERT.
    ASSERT_GT(room.column, 599);
    // Every column from the stone's edge to the landing cell needs a roof in row 9, a floor in row
    // 13 and three free rows between, so the hero can walk to the stone but not leave before it is
    // gone.
    for (int column = 600; column <= room.column; ++column) {
        EXPECT_TRUE(march.solid(column, 9)) << "the room's roof at " << column;
        EXPECT_TRUE(march.solid(column, 13)) << "the room's floor at " << column;
        for (int row = 10; row <= 12; ++row) EXPECT_FALSE(march.solid(column, row)) << column << ", " << row;
    }
    for (int column : {598, 599})
        for (int row = 13; row < 15; ++row)
            EXPECT_FALSE(march.solid(column, row)) << "the hole at " << column;
}

TEST(WorldPictures, SheetsAndBackgroundsHaveTheirSizes) {
    struct Kind {
        const char* prefix;
        std::pair<int, int> size;
        int found = 0;
    };
    Kind kinds[] = {{"map_chip_", {512, 512}}, {"map_bg_", {640, 480}}, {"map_box_", {128, 32}}};
    for (const auto& entry : fs::directory_iterator(kGame / "data")) {
        std::string name = entry.path().filename().string();
        for (Kind& k : kinds)
            if (name.rfind(k.prefix, 0) == 0) {
                EXPECT_EQ(pngSize(entry.path()), k.size) << name;
                ++k.found;
            }
    }
    // The sizes are tested only for files that were found, so the counts keep a missing set of
    // pictures from passing unnoticed.
    EXPECT_GE(kinds[0].found, 8) << "a chip sheet per area";
    EXPECT_GE(kinds[1].found, 8) << "a background per area";
    EXPECT_GE(kinds[2].found, 1);
    // This name does not begin with map_bg_, so the loop above passes it by and its size is
    // checked separately.
    EXPECT_EQ(pngSize(kGame / "data" / "map_shop_bg01.png"), std::make_pair(640, 480));
}

// ---- validator -------------------------------------------------------------------

// A copy of the shipped world in which one test breaks one thing.
class Validator : public ScratchDir {
protected:
    fs::path game;
    void SetUp() override {
        // The base class has to run first, since the paths below are built on its `dir`.
        ScratchDir::SetUp();
        game = dir / "game";
        fs::create_directories(game);
        // Maps and scripts are real copies because the tests overwrite and delete them. Pictures
        // and sound are only linked, so a test must not write there: the write would go through to
        // the shipped files.
        fs::copy(kGame / "map", game / "map", fs::copy_options::recursive);
        fs::copy(kGame / "text", game / "text", fs::copy_options::recursive);
        for (const char* shared : {"data", "sound"})
            if (fs::exists(kGame / shared)) fs::create_directory_symlink(kGame / shared, game / shared);
    }
    // The map and script rules alone; the reachability search has suites of its own.
    RunResult check() { return run(quoted(kTools / "mapcheck") + " --no-reach " + quoted(game)); }
};

TEST_F(Validator, ShippedWorldHasNoMapOrScriptFaults) {
    // Unlike check(), this run leaves the reachability search on and passes the list of known
    // findings. The verdict comes from the output lines below, not from the exit status.
    RunResult r = run(quoted(kTools / "mapcheck") + " --known " +
                      quoted(fs::path(PORUKANE_SOURCE_DIR) / "content" / "maps" / "known-findings.list") +
                      " " + quoted(game));
    // Pictures and music come from the other content parts; everything else must hold.
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("mapcheck: note: ", 0) == 0 || line.rfind("mapcheck: known: ", 0) == 0 ||
            line.rfind("mapcheck: world: ", 0) == 0)
            continue;
        if (line.find("names missing") != std::string::npos ||
            line.find("fallback music") != std::string::npos || line.find("problem(s)") != std::string::npos)
            continue;
        // Each line that no filter accepted becomes a failure of its own, so one run shows all
        // findings and not just the first.
        ADD_FAILURE() << line;
    }
}

TEST_F(Validator, FindsAMoveToAMissingMap) {
    // Overwriting one script in the copy leaves the rest of the world as shipped, so the message
    // searched for below can be traced to this change.
    writeAll(game / "text" / "[MOVE] Home_01-034-11.txt", "Slime_09\r\n4\r\n11\r\n");
    RunResult r = check();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("[MOVE] Home_01-034-11.txt: destination map Slime_09 does not exist"),
              std::string::npos)
        << r.output;
}

TEST_F(Validator, FindsAMoveIntoAWall) {
    writeAll(game / "text" / "[MOVE] Home_01-034-11.txt", "Slime_01\r\n4\r\n12\r\n"); // one row too low
    RunResult r = check();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("[MOVE] Home_01-034-11.txt: lands badly on Slime_01"), std::string::npos)
        << r.output;
}

TEST_F(Validator, FindsACollidingFlagRow) {
    RunResult c =
        run(quoted(kTools / "mapc") + " " + quoted(game / "map") + " " + quoted(kFixtures / "Home_04.txt"));
    // If the compiler failed, the copy would still hold the old map and the check below would be
    // testing the wrong world, so the test stops here.
    ASSERT_EQ(c.status, 0) << c.output;
    RunResult r = check();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("flag row 4 also used by"), std::string::npos) << r.output;
}

TEST_F(Validator, FindsAMissingMessageScript) {
    fs::remove(game / "text" / "[MSG] Practice_01-010-06.txt");
    RunResult r = check();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("message icon without text/[MSG] Practice_01-010-06.txt"), std::string::npos)
        << r.output;
}

TEST_F(Validator, FindsAMissingShopScriptAndBossSpeech) {
    // Two files are removed before a single run, which also shows that the validator goes on after
    // its first finding.
    fs::remove(game / "text" / "[SHOP] Home_01-009-11.txt");
    fs::remove(game / "text" / "[BOSS] 00.txt");
    RunResult r = check();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("shop icon without text/[SHOP] Home_01-009-11.txt"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("boss speech text/[BOSS] 00.txt missing"), std::string::npos) << r.output;
}

TEST_F(Validator, FindsAMissingLowerMapUnderTheSurfaceOpening) {
    fs::remove(game / "map" / "Home_02.map");
    RunResult r = check();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("Home_02 missing"), std::string::npos) << r.output;
}

// Rebuilds a shipped map from its source with `edit` applied to the grid rows.
RunResult recompile(const fs::path& scratch, const fs::path& gameMaps, const std::string& name,
                    void (*edit)(std::vector<std::string>& grid)) {
    const fs::path sources = fs::path(PORUKANE_SOURCE_DIR) / "content" / "maps";
    fs::create_directories(scratch / "src");
    // Overwriting is allowed so that a test may rebuild more than one map in the same scratch
    // directory.
    fs::copy_file(sources / "common.inc", scratch / "src" / "common.inc",
                  fs::copy_options::overwrite_existing);
    std::istringstream in(readAll(sources / (name + ".txt")));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    size_t gridAt = 0;
    while (gridAt < lines.size() && lines[gridAt] != "grid") ++gridAt;
    // The 15 map rows are the lines right after the one reading "grid", so the source must contain
    // that line with 15 lines behind it. `grid` is a copy, which lets `edit` index it as
    // grid[row][column].
    std::vector<std::string> grid(lines.begin() + gridAt + 1, lines.begin() + gridAt + 16);
    // `edit` is a plain function pointer, so a lambda passed here can't capture anything. It must
    // leave the number of rows as it is, because the rows are copied back over the same lines.
    edit(grid);
    std::copy(grid.begin(), grid.end(), lines.begin() + gridAt + 1);
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    writeAll(scratch / "src" / (name + ".txt"), text);
    // The compiler writes into the game copy's map folder, replacing the map of that name. Callers
    // assert its status before they run the validator.
    return run(quoted(kTools / "mapc") + " " + quoted(gameMaps) + " " +
               quoted(scratch / "src" / (name + ".txt")));
}

TEST_F(Validator, FindsADemoWallTheHeroCannotJump) {
    RunResult c = recompile(dir, game / "map", "Demo1_01", [](std::vector<std::string>& grid) {
        // Searches column 100 downwards from row 2 for the first ground character, so the wall
        // rests on the ground at whatever height it lies. With the ground in row 13 the wall fills
        // rows 10 to 12.
        int top = 2;
        while (std::string("=[]_#").find(grid[top][100]) == std::string::npos) ++top;
        for (int row = top - 3; row < top; ++row) grid[row][100] = 'B'; // three tiles: above a full jump
    });
    ASSERT_EQ(c.status, 0) << c.output;
    RunResult r = check();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("Demo1_01.map: the demo hero is stuck"), std::string::npos) << r.output;
}

TEST_F(Validator, FindsADemoPit) {
    RunResult c = recompile(dir, game / "map", "Demo3_01", [](std::vector<std::string>& grid) {
        // Two columns, 60 and 61, are emptied from row 2 to the bottom row, so no floor is left at
        // any height. Replacing two characters by two keeps every row at its length.
        for (int row = 2; row < 15; ++row) grid[row].replace(60, 2, "..");
    });
    ASSERT_EQ(c.status, 0) << c.output;
    RunResult r = check();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("Demo3_01.map: the demo hero falls out of the map"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("no Demo3_02 below"), std::string::npos) << r.output;
}

TEST_F(Validator, FindsASurfaceWithoutStandingRoomAtTheReturnSpot) {
    RunResult c =
        recompile(dir, game / "map", "Home_01", [](std::vector<std::string>& grid) { grid[12][16] = 'B'; });
    ASSERT_EQ(c.status, 0) << c.output;
    RunResult r = check();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("no standing room at the return spot"), std::string::npos) << r.output;
}

TEST_F(Validator, ReportsATruncatedMapWithoutCrashing) {
    std::string bytes = readAll(game / "map" / "Slime_02.map");
    // Half the bytes remain, so the file ends before all its blocks have been read. The exact
    // status 1 and the message below show that the validator reported the damage and carried on to
    // the scripts.
    writeAll(game / "map" / "Slime_02.map", bytes.substr(0, bytes.size() / 2));
    RunResult r = check();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("map/Slime_02.map:"), std::string::npos) << r.output;
    // The maps that moved to it now lead nowhere.
    EXPECT_NE(r.output.find("destination map Slime_02 does not exist"), std::string::npos) << r.output;
}

TEST_F(Validator, FindsAPageWiderThanTheMessageWindow) {
    writeAll(game / "text" / "[MSG] Home_01-018-11.txt", std::string(60, 'a') + "\r\n");
    RunResult r = check();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("[MSG] Home_01-018-11.txt: line 1 is wider than the message window"),
              std::string::npos)
        << r.output;
}

TEST_F(Validator, FindsAPageTallerThanTheMessageWindow) {
    // Six lines start at y 160, on the window's top frame.
    std::string page;
    // Six lines are one more than the window takes, while each line is a single letter, so the
    // width rule can't be what fires.
    for (int line = 0; line < 6; ++line) page += "a\r\n";
    writeAll(game / "text" / "[BOSS] 00.txt", page);
    RunResult r = check();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("[BOSS] 00.txt: more than five lines"), std::string::npos) << r.output;
}

TEST(MapRenderer, DrawsTheWholeMapToPng) {
    // The process number in the path keeps test processes running at the same time from sharing,
    // and deleting, one output folder.
    fs::path out = fs::temp_directory_path() / ("porukane_world_render_" + std::to_string(getpid()));
    RunResult r =
        run(quoted(kTools / "maprender") + " " + quoted(kGame) + " " + quoted(out) + " Slime_04 Demo4_01");
    EXPECT_EQ(r.status, 0) << r.output;
    // A cell is drawn 32 pixels wide, so a map of 52 columns gives 1664 pixels; the height is 15 *
    // 32 = 480 for every map.
    EXPECT_EQ(pngSize(out / "Slime_04.png"), std::make_pair(52 * 32, 480));
    EXPECT_EQ(pngSize(out / "Demo4_01.png"), std::make_pair(200 * 32, 480));
    fs::remove_all(out);
}

// ---- scripts ---------------------------------------------------------------------

std::string fromShiftJis(const std::string& sjis, bool& ok) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    // iconv takes a pointer to non-const input and moves it along, so it works on a copy.
    std::string in = sjis;
    // Three bytes of UTF-8 per input byte is the most CP932 can need, reached by its one-byte
    // katakana, so the conversion can't stop for want of room.
    std::vector<char> out(in.size() * 3 + 16);
    char* ip = in.data();
    size_t il = in.size();
    char* op = out.data();
    size_t ol = out.size();
    // iconv returns -1 for a byte sequence that is not valid in the source encoding. The text
    // converted up to that point is still returned, so the caller has to look at `ok`.
    ok = iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1);
    iconv_close(cd);
    // iconv counts `ol` down as it writes, so the buffer size minus what is left is the length of
    // the result.
    return std::string(out.data(), out.size() - ol);
}

TEST(Scripts, AreShiftJisWithCrLfAndMatchTheirSources) {
    int count = 0;
    // The loop runs over the sources and looks up the shipped script for each, so a source that
    // was never converted is caught by the ASSERT on the file.
    for (const auto& entry : fs::directory_iterator(fs::path(PORUKANE_SOURCE_DIR) / "content" / "text")) {
        if (!entry.is_regular_file()) continue; // en/: the translations
        std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        fs::path shipped = kGame / "text" / name;
        ASSERT_TRUE(fs::exists(shipped));
        std::string bytes = readAll(shipped);
        ASSERT_GE(bytes.size(), 2u);
        EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
        std::string unix;
        size_t lineStart = 0;
        for (size_t i = 0; i < bytes.size(); ++i) {
            // Scanning single bytes works in Shift-JIS, because the second byte of a two-byte
            // character is never a CR or LF.
            if (bytes[i] == '\n') {
                // The next line reads the byte before the LF, which does not exist at index 0.
                ASSERT_GT(i, 0u);
                ASSERT_EQ(bytes[i - 1], '\r') << "bare LF";
                // The length leaves out the CR: a line from 0 with its LF at 256 has 255 bytes and
                // passes. The CR check above must come first, since a bare LF at the start of a
                // line would make this unsigned difference wrap around.
                EXPECT_LE(i - 1 - lineStart, 255u) << "line over 255 bytes";
                lineStart = i + 1;
            }
            if (bytes[i] != '\r') unix += bytes[i];
        }
        bool ok = false;
        std::string utf8 = fromShiftJis(unix, ok);
        EXPECT_TRUE(ok) << "not Shift-JIS";
        std::string source = readAll(entry.path());
        // The shipped script always ends in a line end but a source may lack its last one, so it
        // is added before the comparison.
        if (!source.empty() && source.back() != '\n') source += '\n';
        EXPECT_EQ(utf8, source);
        ++count;
    }
    EXPECT_GT(count, 20);
}

TEST(Scripts, ConverterRefusesALineTheGameWouldCut) {
    fs::path dir = fs::temp_directory_path() / ("porukane_world_text_" + std::to_string(getpid()));
    fs::create_directories(dir / "in");
    std::string longLine;
    // 128 characters of two bytes each give 256, one byte over the limit of 255, so the test sits
    // right at the border.
    for (int i = 0; i < 128; ++i) longLine += "\xe3\x81\x82"; // "あ" in UTF-8: 256 bytes in Shift-JIS
    writeAll(dir / "in" / "[MSG] Test_01-001-01.txt", longLine + "\n");
    RunResult r = run(quoted(kTools / "textconv") + " " + quoted(dir / "in") + " " + quoted(dir / "out"));
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("256 bytes"), std::string::npos) << r.output;
    fs::remove_all(dir);
}

TEST(Scripts, TranslationsAreAsciiShopsKeepTheirStockAndGapsAreNamed) {
    fs::path dir = fs::temp_directory_path() / ("porukane_world_translation_" + std::to_string(getpid()));
    fs::create_directories(dir / "ja");
    fs::create_directories(dir / "en");
    writeAll(dir / "ja" / "[MSG] Test_01-001-01.txt", "\xe3\x81\x82\n");
    writeAll(dir / "ja" / "[MSG] Test_01-002-01.txt", "\xe3\x81\x82\n");
    writeAll(dir / "ja" / "[MOVE] Test_01-003-01.txt", "Test_02\n3\n11\n");
    // The shop source holds a greeting followed by pictures and stock. The English file below
    // gives only the greeting, and the expected output further down shows the remaining lines
    // taken over from this one.
    writeAll(dir / "ja" / "[SHOP] Test_01-004-01.txt",
             "\xe3\x81\x82\nbg.png\nkeeper.png\n--- offer 1\n22\n30\n-1\n");
    writeAll(dir / "en" / "[MSG] Test_01-001-01.txt", "Hello.\n");
    writeAll(dir / "en" / "[SHOP] Test_01-004-01.txt", "Welcome!\n");
    // The command is wrapped because it runs again for each refused text, over the same folders.
    auto convert = [&] {
        return run(quoted(kTools / "textconv") + " " + quoted(dir / "en") + " " + quoted(dir / "out") +
                   " --translation-of " + quoted(dir / "ja"));
    };
    RunResult r = convert();
    EXPECT_EQ(r.status, 0) << r.output;
    // the page without a translation is named; a move script needs none
    EXPECT_NE(r.output.find("warning: [MSG] Test_01-002-01.txt has no translation"), std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("[MOVE]"), std::string::npos) << r.output;
    EXPECT_EQ(readAll(dir / "out" / "[MSG] Test_01-001-01.txt"), "Hello.\r\n");
    EXPECT_EQ(readAll(dir / "out" / "[SHOP] Test_01-004-01.txt"),
              "Welcome!\r\nbg.png\r\nkeeper.png\r\n--- offer 1\r\n22\r\n30\r\n-1\r\n");

    struct Refused {
        const char* name;
        const char* text;
        const char* said;
    };
    const Refused refused[] = {
        {"[MSG] Test_01-001-01.txt", "\xe2\x80\x9cHello\xe2\x80\x9d\n", "plain ASCII"}, // curly quotes
        {"[SHOP] Test_01-004-01.txt", "Welcome!\n22\n", "its greeting, one line"},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.name);
        // The good text is saved here and written back at the end of the round, so each round has
        // just one bad file and its message can't come from the previous one.
        std::string kept = readAll(dir / "en" / c.name);
        writeAll(dir / "en" / c.name, c.text);
        r = convert();
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
        writeAll(dir / "en" / c.name, kept);
    }
    fs::remove_all(dir);
}

// ---- boss 1 --------------------------------------------------------------------

// The shipped world with a debug start, played by the real game in headless mode.
class ShippedWorldPlay : public ScratchDir {
protected:
    fs::path game;
    void SetUp() override {
        ScratchDir::SetUp();
        // GTEST_SKIP returns from SetUp and the test body is not run, so a build without the
        // headless game counts as skipped, not failed.
        if (!fs::exists(kHeadless)) GTEST_SKIP() << "porukane-headless is not built";
        game = dir / "game";
        // The save folder is a real one inside the scratch directory, while the content folders
        // are links, so saved games never land in the shipped world.
        fs::create_directories(game / "save");
        for (const char* shared : {"data", "sound", "map", "text"})
            fs::create_directory_symlink(kGame / shared, game / shared);
    }
    // Returns the trace lines (without the header) split into fields.
    std::vector<std::vector<std::string>> play(const std::string& input, int frames) {
        writeAll(dir / "input.txt", input);
        RunResult r =
            run(quoted(kHeadless) + " --dir " + quoted(game) + " --frames " + std::to_string(frames) +
                " --input " + quoted(dir / "input.txt") + " --trace " + quoted(dir / "trace.tsv"));
        EXPECT_EQ(r.status, 0) << r.output;
        std::vector<std::vector<std::string>> lines;
        std::istringstream in(readAll(dir / "trace.tsv"));
        std::string line;
        // Drops the header line. From here on, index 0 of the result is the first traced line.
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::vector<std::string> fields;
            std::istringstream cells(line);
            for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
            lines.push_back(fields);
        }
        return lines;
    }
    static inline const fs::path kHeadless =
        fs::path(PORUKANE_BINARY_DIR) / "tools" / "headless" / "porukane-headless";
};

// A well-armed hero who only stands, hops and shoots beats the wisp lord on
// Stone_16; his fall opens the sealed wall (columns 27-28, rows 5-9), and the
// hero walks up the steps into the shrine behind it.
TEST_F(ShippedWorldPlay, TheWispLordFallsAndHisWallOpensTheShrine) {
    writeAll(game / "debug.ini", "[DebugUse]\r\ndebug.iniを使用するか=1\r\n"
                                 "[MapData]\r\nマップファイル=Stone_16\r\nX座標=6\r\nY座標=11\r\n"
                                 "[PlayerData]\r\nライフポイント=999\r\nマジックポイント=300\r\n"
                                 "ディフェンスLV=1\r\nスピードLV=1\r\nジャンプLV=1\r\n"
                                 "マジック自然回復LV=3\r\nノーマルショットLV=3\r\n");
    const int fightEnd = 7560, walkStart = 7750, walkEnd = 8400;
    std::string input;
    // An input line is "first-last keys", in frames. Pressing for one frame in every four lets go
    // of the key between shots. The aim changes every 240 frames: f / 240 is 0 at frame 150, so up
    // is held, and 1 from frame 240, so it is not.
    for (int f = 150; f < fightEnd; f += 4) // fire, aiming up and level by turns
        input += std::to_string(f) + "-" + std::to_string(f) + ((f / 240) % 2 == 0 ? " x s\n" : " x\n");
    // A hop every 150 frames, each with the key held for 13 frames: 300 to 312, then 450 to 462
    // and so on.
    for (int f = 300; f < fightEnd; f += 150)
        input += std::to_string(f) + "-" + std::to_string(f + 12) + " z\n";
    input += "7620-7621 x\n7680-7681 x\n"; // close the boss's speech
    input += std::to_string(walkStart) + "-" + std::to_string(walkEnd) + " right\n";
    // The hero jumps every 40 frames while "right" stays held, so he gets up the steps without the
    // test knowing where each one is.
    for (int f = walkStart + 10; f < walkEnd; f += 40)
        input += std::to_string(f) + "-" + std::to_string(f + 14) + " z\n";
    // The run lasts 50 frames beyond the end of the walk, which gives the hero time to land and
    // come to rest before his position is read.
    auto lines = play(input, 8450);
    ASSERT_GT(lines.size(), 8000u);
    // Indices of the trace columns used below; they have to follow the order in which the headless
    // game writes its fields.
    enum { map = 2, x = 3, y = 4, enemies = 12 };
    int bossGone = -1;
    // Stops at the first matching line and stores its number counted from 1. The first 200 lines
    // are passed over, so an enemy count of 0 early in the run is not taken for a victory.
    for (size_t i = 0; i < lines.size() && bossGone < 0; ++i)
        if (lines[i][1] == "1" && i > 200 && lines[i][enemies] == "0") bossGone = static_cast<int>(i) + 1;
    // Needed beside the next check, because the -1 of a boss that never fell would pass the upper
    // limit.
    EXPECT_GT(bossGone, 0) << "the wisp lord is never beaten";
    // The limit is frame 7304, 256 frames before the shooting stops at 7560.
    EXPECT_LT(bossGone, fightEnd - 256) << "the finale must end before the hero stops shooting";
    const auto& last = lines.back();
    EXPECT_EQ(last[map], "Stone_16");
    // The wall fills columns 27 and 28, so x must have reached column 29, pixel 928.
    EXPECT_GE(std::stoi(last[x]), 29 * 32) << "the hero never got past the fallen wall";
    // Pixel 256 is row 8, the top of the hero. His body takes rows 8 and 9, which puts his feet on
    // the floor in row 10.
    EXPECT_EQ(last[y], "256") << "the hero stands on the shrine floor (row 10)";
}

} // namespace
