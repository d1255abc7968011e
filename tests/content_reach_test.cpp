// The validator's reachability search and world solver, run on small worlds
// written for each case: where the hero can get to, where he gets stuck, and
// whether the four treasures and so the ending can be reached.
#include "support/temp_folder.h"
#include "support/tool_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kTools = fs::path(PORUKANE_BINARY_DIR) / "tools" / "content" / "world";
const fs::path kGame = PORUKANE_GAME_DIR;

void writeAll(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// A game folder holding only the maps a case writes (pictures and sounds
// linked from the built game).
class SmallWorld : public ::testing::Test {
protected:
    TempFolder folder;
    fs::path game = folder.path() / "game";
    fs::path sources = folder.path() / "sources";

    void SetUp() override {
        fs::create_directories(game / "map");
        fs::create_directories(game / "text");
        fs::create_directories(sources);
        for (const char* shared : {"data", "sound"})
            fs::create_directory_symlink(kGame / shared, game / shared);
        writeAll(sources / "common.inc", "legend . 0\nlegend # 36\nlegend - 41\nlegend R 7\n"
                                         "attr 36 = 13\nattr 41 = 10\nattr 7 = 4\n");
    }
    // A 20-column map: the rows given from the top, the rest empty; walls at both ends.
    void writeMap(const std::string& name, std::vector<std::string> rows, const std::string& objects) {
        rows.resize(15, std::string(20, '.'));
        std::string text = "include common.inc\ngrid\n";
        for (std::string row : rows) {
            row.front() = row.back() = '#';
            text += row + "\n";
        }
        writeAll(sources / (name + ".txt"), text + "end\n" + objects);
        ToolRun r = runTool(quoted(kTools / "mapc") + " " + quoted(game / "map") + " " +
                            quoted(sources / (name + ".txt")));
        ASSERT_EQ(r.status, 0) << r.output;
    }
    ToolRun check(const std::string& options = "") {
        return runTool(quoted(kTools / "mapcheck") + " " + options + " " + quoted(game));
    }
};

// The new game puts the hero on Practice_01 at pixel (128, 192): feet on row 8.
const std::vector<std::string> kFloorAtRow8 = {
    "####################", "####################", "#..................#",
    "#..................#", "#..................#", "#..................#",
    "#..................#", "#..................#", "####################",
};

TEST_F(SmallWorld, SolverOpensTheFourTreasuresAndCountsTheKeysLeft) {
    writeMap("Practice_01", kFloorAtRow8, "box 6 7 24\nbox 8 7 23\nbox 10 7 26\nbox 12 7 25\n");
    ToolRun r = check();
    EXPECT_NE(r.output.find("the ending is reached; treasures in the order 24, 23, 26, 25; keys to spare: 1"),
              std::string::npos)
        << r.output;
}

TEST_F(SmallWorld, SolverGainsJumpLevelsBeforeTheHighLedge) {
    // Treasures on a ledge three rows above the floor; jump-ups and keys below.
    std::vector<std::string> rows = kFloorAtRow8;
    rows[5] = "#...........########";
    writeMap("Practice_01", rows,
             "box 14 4 23\nbox 15 4 24\nbox 16 4 25\nbox 17 4 26\n"
             "box 3 7 13\nbox 4 7 13\nbox 5 7 13\nbox 6 7 22\n");
    ToolRun r = check("--route");
    EXPECT_NE(r.output.find("the ending is reached"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("keys to spare: 0"), std::string::npos) << r.output;
    // The map report says the ledge needs more jump than a new game has.
    EXPECT_NE(r.output.find(
                  "item box (14, 4) (item 23) is out of reach of a new-game hero; reachable with jump level"),
              std::string::npos)
        << r.output;
}

// The door a boss leaves behind (Temple_10's at (9, 3), written when the
// cat-bat falls) is a map move only after the fight: the solver walks through
// it once the boss is beaten, and the search finds what lies behind it opened
// by the boss, not out of reach.
TEST_F(SmallWorld, ADoorTheBossLeavesLeadsOnAfterTheFight) {
    writeAll(sources / "common.inc", "legend . 0\nlegend # 36\nlegend - 41\nlegend R 7\nlegend > 8\n"
                                     "attr 36 = 13\nattr 41 = 10\nattr 7 = 4\nattr 8 = 5\nattr 79 = 5\n");
    std::vector<std::string> start = kFloorAtRow8;
    start[6] = "#.........>........#";
    writeMap("Practice_01", start, "box 4 7 24\nbox 6 7 25\nbox 8 7 26\n");
    writeAll(game / "text" / "[MOVE] Practice_01-010-06.txt", "Temple_10\r\n3\r\n3\r\n");
    std::vector<std::string> hall(15, std::string(20, '#'));
    for (int row = 2; row <= 4; ++row) hall[row] = "#..................#";
    writeMap("Temple_10", hall, "enemy 14 1 6\n");
    writeAll(game / "text" / "[MOVE] Temple_10-009-03.txt", "Temple_11\r\n4\r\n6\r\n");
    writeMap("Temple_11", kFloorAtRow8, "box 10 7 23\n");
    ToolRun r = check("--route");
    EXPECT_NE(r.output.find("boss 3 beaten on Temple_10"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("the ending is reached"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("map/Temple_11.map: item box (10, 7) (item 23) is reached only after a switch or "
                            "boss has opened the way"),
              std::string::npos)
        << r.output;
}

TEST_F(SmallWorld, SolverNamesWhatIsMissing) {
    std::vector<std::string> rows = kFloorAtRow8;
    rows[3] = "#.........##########"; // a ledge far above the floor: out of any jump
    writeMap("Practice_01", rows, "box 6 7 24\nbox 8 7 22\nbox 14 2 26\n");
    ToolRun r = check();
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("world: the ending cannot be reached: treasure 23 is in no item box"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find(
                  "treasure 26 in box (14, 2) on Practice_01: the hero never gets there with jump level 1"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("item box (14, 2) (item 26) cannot be reached from any arrival"),
              std::string::npos)
        << r.output;
}

// The great hall's town: switch 3 builds the shop at (385, 3), switch 2 the
// gate door at (392, 3). The solver buys the jump-ups the ledge needs there
// and goes through the gate, neither of which exists before the switches.
TEST_F(SmallWorld, SolverUsesTheShopAndDoorThatSwitchesBuild) {
    writeAll(sources / "common.inc", "legend . 0\nlegend # 36\nlegend > 79\n"
                                     "attr 36 = 13\nattr 79 = 5\nattr 106 = 2\n");
    std::vector<std::string> rows = kFloorAtRow8;
    rows[6] = "#...........>......#";
    writeMap("Practice_01", rows, "box 6 7 23\nbox 8 7 24\n");
    // Floor at row 5 from end to end; a pillar three tiles high carries a treasure.
    writeAll(sources / "Main_05.txt", "include common.inc\nwidth 400\nfill .\n"
                                      "rect 0 5 399 14 #\nrect 0 0 0 4 #\nrect 399 0 399 4 #\n"
                                      "rect 395 2 397 4 #\n"
                                      "switch 2 1 20 4\nswitch 3 1 30 4\nbox 40 4 6\nbox 396 1 25\n");
    ToolRun compiled =
        runTool(quoted(kTools / "mapc") + " " + quoted(game / "map") + " " + quoted(sources / "Main_05.txt"));
    ASSERT_EQ(compiled.status, 0) << compiled.output;
    writeMap("Main_06", kFloorAtRow8, "box 10 7 26\n");
    writeAll(game / "text" / "[MOVE] Practice_01-012-06.txt", "Main_05\r\n5\r\n3\r\n");
    writeAll(game / "text" / "[MOVE] Main_05-392-03.txt", "Main_06\r\n3\r\n6\r\n");
    std::string shop = "welcome\r\nbg.png\r\nkeeper.png\r\n";
    for (const char* offer : {"13\r\n100\r\n13", "13\r\n100\r\n14", "20\r\n50\r\n-1", "20\r\n50\r\n-1"})
        shop += std::string("--- offer\r\n") + offer + "\r\n";
    writeAll(game / "text" / "[SHOP] Main_05-385-03.txt", shop);

    ToolRun r = check("--route");
    EXPECT_NE(r.output.find("route: bought item 13 on Main_05"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("route: box (10, 7) on Main_06: item 26"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("the ending is reached"), std::string::npos) << r.output;
}

TEST_F(SmallWorld, APitWithoutAWayOutIsReported) {
    // Feet on row 8; a pit three rows deep at columns 10-11. A return point
    // at (3, 6) is the way out everywhere but in the pit.
    std::vector<std::string> rows = kFloorAtRow8;
    rows.resize(15, std::string(20, '.'));
    rows[6] = "#..R...............#";
    rows[8] = "##########..########";
    rows[9] = "##########..########";
    rows[10] = "##########..########";
    rows[11] = "####################";
    writeMap("Practice_01", rows, "");
    ToolRun r = check();
    EXPECT_NE(r.output.find("map/Practice_01.map: the hero can get stuck, first at head cell (10, 9)"),
              std::string::npos)
        << r.output;
}

TEST_F(SmallWorld, KnownFindingsPassAndMendedOnesMustGo) {
    writeMap("Practice_01", kFloorAtRow8, "");
    ToolRun first = check();
    ASSERT_NE(first.output.find("world: the ending cannot be reached: treasure 23 is in no item box"),
              std::string::npos);
    // Everything the first run found, listed as known: nothing fails any more ...
    std::string known;
    for (size_t at = 0; (at = first.output.find("mapcheck: ", at)) != std::string::npos;) {
        size_t end = first.output.find('\n', at);
        std::string line = first.output.substr(at + 10, end - at - 10);
        at = end;
        if (line.rfind("note: ", 0) != 0 && line.find("problem(s)") == std::string::npos)
            known += line + "\n";
    }
    writeAll(folder.path() / "known.txt", known);
    ToolRun listed = check("--known " + quoted(folder.path() / "known.txt"));
    EXPECT_EQ(listed.status, 0) << listed.output;
    // ... and a listed finding that is gone fails until its line is taken out.
    writeAll(folder.path() / "known.txt", known + "map/Practice_01.map: something mended long ago\n");
    ToolRun stale = check("--known " + quoted(folder.path() / "known.txt"));
    EXPECT_NE(stale.status, 0);
    EXPECT_NE(stale.output.find(
                  "no longer found, take the line out: map/Practice_01.map: something mended long ago"),
              std::string::npos)
        << stale.output;
}

TEST_F(SmallWorld, ADoorABossOpensLeadsIntoTheRoomBehindIt) {
    // Boss 3 writes a door at (9, 3)-(9, 4) of Temple_10; its script leads
    // into Temple_11, whose box no other way reaches.
    std::vector<std::string> hall(15, std::string(20, '#'));
    for (int row = 2; row <= 4; ++row) hall[row] = "#..................#";
    writeMap("Temple_10", hall, "attr 79 = 5\n");
    std::vector<std::string> hoard(15, std::string(20, '#'));
    for (int row = 2; row <= 12; ++row) hoard[row] = "#..................#";
    writeMap("Temple_11", hoard, "box 10 12 25\n");
    writeAll(game / "text" / "[MOVE] Temple_10-009-03.txt", "Temple_11\r\n3\r\n11\r\n");
    ToolRun r = check();
    EXPECT_EQ(r.output.find("Temple_11.map: item box (10, 12) (item 25) cannot be reached"),
              std::string::npos)
        << r.output;
}

TEST_F(SmallWorld, ASwitchHoleOverNothingIsReported) {
    // Stone_06's switch 0 opens a hole in the floor at columns 4-5; no Stone_07 lies below.
    std::vector<std::string> rows = kFloorAtRow8;
    rows.resize(15, std::string(20, '#'));
    writeMap("Stone_06", rows, "switch 0 1 12 7\n");
    ToolRun r = check("--no-reach");
    EXPECT_NE(r.output.find(
                  "map/Stone_06.map: after switch 0: the floor opens at (4, 14) onto nothing: no map below"),
              std::string::npos)
        << r.output;
}

TEST_F(SmallWorld, APortalABeatenBossRaisesLeadsOnToItsTreasures) {
    // Practice_01's door leads to Fantasy_10; beating the witch there raises
    // the portal at (17, 8), the only way into Fantasy_11 and its treasures.
    writeAll(sources / "common.inc", "legend . 0\nlegend # 36\nlegend > 8\nlegend P 46\nlegend p 62\n"
                                     "attr 36 = 13\nattr 8 = 5\nattr 46 = 5\n");
    std::vector<std::string> door = kFloorAtRow8;
    door[6] = "#....>.............#";
    writeMap("Practice_01", door, "");
    std::vector<std::string> room(15, std::string(20, '.'));
    room[0] = room[1] = room[10] = std::string(20, '#');
    writeMap("Fantasy_10", room, "enemy 9 5 6\n");
    writeMap("Fantasy_11", kFloorAtRow8, "box 6 7 23\nbox 8 7 24\nbox 10 7 25\nbox 12 7 26\n");
    writeAll(game / "text" / "[MOVE] Practice_01-005-06.txt", "Fantasy_10\r\n3\r\n8\r\n");
    writeAll(game / "text" / "[MOVE] Fantasy_10-017-08.txt", "Fantasy_11\r\n3\r\n6\r\n");
    ToolRun r = check();
    EXPECT_NE(r.output.find("the ending is reached"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("(item 25) cannot be reached"), std::string::npos) << r.output;
    EXPECT_NE(
        r.output.find("map/Fantasy_11.map: item box (10, 7) (item 25) is reached only after a switch or "
                      "boss has opened the way"),
        std::string::npos)
        << r.output;
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(SmallWorld, AtlasStacksAnAreasMapsAndListsTheirLinks) {
    std::vector<std::string> open = kFloorAtRow8;
    open[8] = "#####....###########"; // a way down into Practice_02
    writeMap("Practice_01", open, "");
    writeMap("Practice_02", kFloorAtRow8, "");
    fs::path out = folder.path() / "atlas";
    ToolRun r = runTool(quoted(kTools / "maprender") + " --atlas " + quoted(game) + " " + quoted(out));
    ASSERT_EQ(r.status, 0) << r.output;
    std::string png = readAll(out / "atlas_Practice.png");
    ASSERT_GE(png.size(), 24u);
    auto be = [&](size_t at) {
        return static_cast<unsigned char>(png[at]) << 24 | static_cast<unsigned char>(png[at + 1]) << 16 |
               static_cast<unsigned char>(png[at + 2]) << 8 | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(be(16), 20u * 32 / 4) << "a quarter of the widest map";
    EXPECT_EQ(be(20), 2u * 480 / 4) << "the two maps one above the other";
    EXPECT_NE(readAll(out / "world-links.txt")
                  .find("Practice_01 (20 columns)\n  down through the bottom: Practice_02"),
              std::string::npos);
}

} // namespace
