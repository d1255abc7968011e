// The route bot's walk on small maps written for each case: the bot starts
// on a map of its own through debug.ini and plays an itinerary; what it
// prints must replay in the runner to the same end.
#include "support/map_fixture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string botBinary = PORUKANE_BINARY_DIR "/tools/routebot/routebot";
const std::string runnerBinary = PORUKANE_BINARY_DIR "/tools/headless/porukane-headless";

// Solid ground ('#'), one-way floor ('-'), platform stoppers ('|') and spikes ('x').
constexpr int oneWayTile = 2, stopperTile = 3, spikeTile = 4;

fixture::MapLayout mapOf(const std::vector<std::string>& rows) {
    fixture::MapLayout layout = fixture::floorMap(static_cast<int>(rows.front().size()));
    layout.rows = rows;
    layout.rows.resize(15);
    layout.legend.insert({{'-', oneWayTile}, {'|', stopperTile}, {'x', spikeTile}});
    layout.attributes.insert({{oneWayTile, 10}, {stopperTile, 7}, {spikeTile, 12}});
    return layout;
}

class BotWalk : public ::testing::Test {
protected:
    std::string folder;

    void SetUp() override {
        if (!fs::exists(botBinary)) GTEST_SKIP() << "routebot is not built";
        folder = fixture::makeGameFolder();
    }
    void TearDown() override {
        std::error_code ignored;
        if (!folder.empty()) fs::remove_all(folder, ignored);
    }
    // The hero starts on `map` standing with his feet on row `floorRow`, his
    // left edge at `column` (the debug start's tile position).
    // `player` adds lines of his values ("KEY=VALUE\r\n" each).
    void startOn(const std::string& map, int column, int floorRow, const std::string& player = "") {
        std::ofstream(fs::path(folder) / "debug.ini", std::ios::binary)
            << "[DebugUse]\r\ndebug.iniを使用するか=1\r\n[MapData]\r\nマップファイル=" << map
            << "\r\nX座標=" << column << "\r\nY座標=" << floorRow - 2
            << "\r\n[PlayerData]\r\nライフポイント=100\r\nマジックポイント=100\r\n"
            << player;
    }
    // Plays the itinerary; returns the bot's exit status, what it printed and said.
    int play(const std::string& plan, std::string& keys, std::string& said) {
        fs::path dir(folder);
        std::ofstream(dir / "route.plan") << plan;
        std::string command = "'" + botBinary + "' --dir '" + folder + "' --plan '" +
                              (dir / "route.plan").string() + "' > '" + (dir / "out.keys").string() +
                              "' 2> '" + (dir / "said.txt").string() + "'";
        int status = std::system(command.c_str());
        keys = readWholeFile(dir / "out.keys");
        said = readWholeFile(dir / "said.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Replays the bot's input in the runner with the checkpoints given; true when all hold.
    bool replays(const std::string& keys, int frames, const std::string& checkpoints, std::string& report) {
        fs::path dir(folder);
        std::ofstream(dir / "replay.keys") << keys;
        std::ofstream(dir / "replay.check") << checkpoints;
        std::string command = "'" + runnerBinary + "' --dir '" + folder + "' --frames " +
                              std::to_string(frames) + " --input '" + (dir / "replay.keys").string() +
                              "' --check '" + (dir / "replay.check").string() + "' > /dev/null 2> '" +
                              (dir / "report.txt").string() + "'";
        int status = std::system(command.c_str());
        report = readWholeFile(dir / "report.txt");
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    // Plays the itinerary to its end, then replays the input it printed in
    // the runner, where `condition` must hold at the frame the bot finished:
    // the bot's choices replay the same. Leaves the keys and what the bot
    // said for the test's own checks.
    void playThenReplay(const std::string& plan, const std::string& condition, std::string& keys,
                        std::string& said) {
        ASSERT_EQ(play(plan, keys, said), 0) << said;
        int done = doneFrame(said);
        ASSERT_GT(done, 0) << said;
        std::string report;
        EXPECT_TRUE(replays(keys, done, std::to_string(done) + " end " + condition + "\n", report))
            << report << keys;
    }
    // Plays the itinerary as the playtest does, with `options`; returns the
    // rows it wrote (one an entry) and what it printed (the table).
    std::vector<std::string> playtestRows(const std::string& plan, const std::string& options,
                                          std::string& table) {
        fs::path dir(folder);
        std::ofstream(dir / "route.plan") << plan;
        std::string command = "'" + botBinary + "' --dir '" + folder + "' --plan '" +
                              (dir / "route.plan").string() + "' --playtest 1 --rows '" +
                              (dir / "rows.tsv").string() + "' " + options + " > '" +
                              (dir / "table.md").string() + "' 2> /dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        table = readWholeFile(dir / "table.md");
        std::vector<std::string> rows;
        std::istringstream lines(readWholeFile(dir / "rows.tsv"));
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("plan\t", 0) != 0) rows.push_back(line);
        return rows;
    }
    // The frame where the bot said the itinerary was done; 0 when it never was.
    static int doneFrame(const std::string& said) {
        const std::string done = "the itinerary is done at frame ";
        size_t at = said.find(done);
        return at == std::string::npos ? 0 : std::atoi(said.c_str() + at + done.size());
    }
};

// Ways out through the bottom edge: a pit in the floor and a trapdoor of
// one-way floor (down and jump), each over a map stacked below. The bot
// plans the way out and leaves through it into the map below.
TEST_F(BotWalk, LeavesThroughTheBottomEdgeIntoTheMapBelow) {
    struct Case {
        const char* name;
        const char* floor;
    };
    const Case cases[] = {
        {"a pit", "##############...###########"},
        {"a trapdoor", "##############---###########"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> upper(15, "#..........................#");
        upper[14] = c.floor;
        fixture::writeMap(folder, "Fix_01", mapOf(upper));
        std::vector<std::string> lower(15, "#..........................#");
        lower[14] = std::string(28, '#');
        fixture::writeMap(folder, "Fix_02", mapOf(lower));
        startOn("Fix_01", 4, 14);
        std::string keys, said;
        ASSERT_NO_FATAL_FAILURE(
            playThenReplay("hold 40\nedge bottom Fix_02\nhold 60\n", "map=Fix_02 alive", keys, said));
    }
}

// A pit of spikes too wide to jump, crossed only on platforms: a ferry
// shuttling between stoppers, and stones that blink in turn. The bot waits
// for them, rides and steps off on the far side without a hit.
TEST_F(BotWalk, CrossesASpikePitOnPlatformsWithoutAHit) {
    struct Case {
        const char* name;
        std::vector<fixture::MapObject> platforms; // column, row, kind
    };
    const Case cases[] = {
        {"a ferry", {{12, 12, 1}}},
        {"blinking stones", {{11, 12, 4}, {13, 12, 5}, {15, 12, 6}, {17, 12, 7}, {19, 12, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> rows(15, "#" + std::string(29, '.') + "#");
        rows[12] = "#........|...........|........#";
        rows[13] = "##########...........##########";
        rows[14] = "##########xxxxxxxxxxx##########";
        fixture::MapLayout layout = mapOf(rows);
        layout.platforms = c.platforms;
        fixture::writeMap(folder, "Fix_01", layout);
        startOn("Fix_01", 3, 13);
        std::string keys, said;
        ASSERT_NO_FATAL_FAILURE(
            playThenReplay("hold 40\nwalk 25,13\n", "map=Fix_01 x=768..800 life=100", keys, said));
    }
}

// A switch is used from wherever it can be touched: walked into on the
// floor, or hanging over a blinking stone in a spike pit, where only
// standing on the stone (or jumping through it) reaches it. The step ends
// once the switch is used, on the way or at the end of the walk.
TEST_F(BotWalk, UsesASwitchOnTheFloorOrOverABlinkingStone) {
    struct Case {
        const char* name;
        int column, row;
    };
    const Case cases[] = {
        {"on the floor beyond the pit", 25, 12},
        {"over a blinking stone", 15, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> rows(15, "#" + std::string(29, '.') + "#");
        rows[13] = "##########...........##########";
        rows[14] = "##########xxxxxxxxxxx##########";
        fixture::MapLayout layout = mapOf(rows);
        layout.platforms = {{11, 12, 4}, {13, 12, 5}, {15, 12, 6}, {17, 12, 7}, {19, 12, 4}};
        layout.switches[0] = {1, c.column, c.row};
        fixture::writeMap(folder, "Fix_01", layout);
        startOn("Fix_01", 3, 13);
        std::string keys, said;
        ASSERT_NO_FATAL_FAILURE(
            playThenReplay("hold 40\nswitch " + std::to_string(c.column) + "," + std::to_string(c.row) + "\n",
                           "map=Fix_01 alive", keys, said));
    }
}

// A fight stays on its map. A spiked trap no shot can hurt sits walled in
// beside the hero, and a pit beside him leads to an empty map below: leaving
// would take all the enemies' life off the score at once, but a try that
// changes the map counts as lost, so the clearing ends where it began.
TEST_F(BotWalk, AFightNeverLeavesItsMap) {
    constexpr int needleTrap = 9; // the roster slot of the first needle trap
    std::vector<std::string> upper(15, "#..........................#");
    upper[4] = "#.....................###..#";
    upper[5] = "#.....................#.#..#";
    upper[6] = "#.....................###..#";
    upper[14] = "######...###################";
    fixture::MapLayout layout = mapOf(upper);
    layout.enemies = {{23, 5, needleTrap}};
    fixture::writeMap(folder, "Fix_01", layout);
    std::vector<std::string> lower(15, "#..........................#");
    lower[14] = std::string(28, '#');
    fixture::writeMap(folder, "Fix_02", mapOf(lower));
    startOn("Fix_01", 2, 14);
    std::string keys, said;
    ASSERT_NO_FATAL_FAILURE(playThenReplay("hold 40\nclear 150\n", "map=Fix_01 alive", keys, said));
    EXPECT_NE(said.find("enemies' life 999"), std::string::npos)
        << "the hero is not beside the walled-in trap: " << said;
}

// The shield. A skeleton on the floor below the hero's step (it cannot climb
// it) fires up at him while he clears the step; with a shield that stops its
// shots the bot raises it (the A button) as each shot comes and keeps all his
// life, without one it never presses the button in vain.
TEST_F(BotWalk, RaisesTheShieldAgainstShotsItStops) {
    struct Case {
        const char* name;
        int shieldLevel;
        bool raised;
    };
    const Case cases[] = {
        {"shield level 1", 1, true},
        {"no shield", 0, false},
    };
    constexpr int skeleton = 0; // the stone corridor's first roster slot
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> rows(15, "#..................#");
        rows[13] = "#########..........#";
        rows[14] = std::string(20, '#');
        fixture::MapLayout layout = mapOf(rows);
        layout.enemies = {{15, 12, skeleton}};
        fixture::writeMap(folder, "Stone_03", layout);
        startOn("Stone_03", 3, 13, "シールドLV=" + std::to_string(c.shieldLevel) + "\r\n");
        std::string keys, said;
        ASSERT_NO_FATAL_FAILURE(playThenReplay("hold 40\nclear 400\n", "map=Stone_03 life=100", keys, said));
        EXPECT_EQ(keys.find(" a") != std::string::npos, c.raised) << keys;
    }
}

// Firing on the spot: `fire N` presses the shot button anew every few
// frames (a held button fires once), `fire N up` aims each shot up. A slime
// (it stands still and never fires) waits on a step: a low one meets the
// level shot; on a high one only the rising shot reaches it, and the level
// shot meets the step's wall instead.
TEST_F(BotWalk, FiresOnTheSpotLevelOrUp) {
    struct Case {
        const char* name;
        const char* step;
        const char* wall; // rows 11..13, columns 0..19
        int slimeColumn, slimeRow;
        bool beaten;
    };
    const Case cases[] = {
        {"level at a low step", "fire 80", "........##..........", 8, 11, true},
        {"up at a high step", "fire 80 up", "......##............", 6, 9, true},
        {"level at a high step", "fire 80", "......##............", 6, 9, false},
    };
    constexpr int slime = 0; // the slime dungeon's first roster slot
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> rows(15, "#..................#");
        bool high = c.slimeRow < 11;
        for (int row = high ? 11 : 13; row <= 13; ++row) rows[static_cast<size_t>(row)] = c.wall;
        rows[14] = std::string(20, '#');
        fixture::MapLayout layout = mapOf(rows);
        layout.enemies = {{c.slimeColumn, c.slimeRow, slime}};
        fixture::writeMap(folder, "Slime_02", layout);
        startOn("Slime_02", 3, 14);
        std::string keys, said;
        ASSERT_NO_FATAL_FAILURE(
            playThenReplay("hold 40\n" + std::string(c.step) + "\n", "map=Slime_02 life=100", keys, said));
        EXPECT_EQ(said.find("enemies' life 0)") != std::string::npos, c.beaten) << said;
        EXPECT_EQ(keys.find(" up x") != std::string::npos,
                  std::string(c.step).find("up") != std::string::npos)
            << keys;
    }
}

// Clearing the way, the hero spends magic only on shots at an enemy in the
// line of his shot: a spiked trap walled in at his height ahead draws his
// fire, the same trap walled in high above him none.
TEST_F(BotWalk, ClearingFiresOnlyAtEnemiesInLine) {
    struct Case {
        const char* name;
        int row; // the trap's row; walls close it in on every side
        bool fired;
    };
    const Case cases[] = {
        {"at his height", 12, true},
        {"high above him", 5, false},
    };
    constexpr int needleTrap = 9;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> rows(15, "#..................#");
        rows[c.row - 1] = "#..........###.....#";
        rows[c.row] = "#..........#.#.....#";
        rows[c.row + 1] = "#..........###.....#";
        rows[14] = std::string(20, '#');
        fixture::MapLayout layout = mapOf(rows);
        layout.enemies = {{12, c.row, needleTrap}};
        fixture::writeMap(folder, "Fix_01", layout);
        startOn("Fix_01", 6, 14);
        std::string keys, said;
        ASSERT_EQ(play("hold 40\nclear 100\n", keys, said), 0) << said;
        ASSERT_GT(doneFrame(said), 0) << said;
        EXPECT_EQ(keys.find(" x") != std::string::npos, c.fired) << keys;
    }
}

// The playtest's hands: a jump over a strip of spikes in the floor, safe
// when the bot's input reaches the game at once, lands him on them when it
// arrives late: the walk to the edge stops too late, and the jump comes after
// he has stepped on. Each case is one entry, of the map the plan starts on.
TEST_F(BotWalk, PlaytestHandsThatComeLateTurnASafeJumpIntoAHit) {
    struct Case {
        const char* name;
        const char* options;
        bool hit;
    };
    const Case cases[] = {
        {"at once", "--reaction 0 --jitter 0", false},
        {"late", "--reaction 24 --jitter 0", true},
    };
    std::vector<std::string> rows(15, "#..........................#");
    rows[14] = "############xx##############";
    fixture::writeMap(folder, "Fix_01", mapOf(rows));
    constexpr size_t mapField = 1, outcomeField = 4, hitsField = 9;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOn("Fix_01", 4, 14);
        std::string table;
        std::vector<std::string> entries = playtestRows("hold 40\nwalk 22,14\n", c.options, table);
        ASSERT_EQ(entries.size(), 1u) << table;
        std::vector<std::string> fields;
        std::istringstream cells(entries[0]);
        for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
        ASSERT_GT(fields.size(), hitsField) << entries[0];
        EXPECT_EQ(fields[mapField], "Fix_01");
        EXPECT_EQ(std::atoi(fields[hitsField].c_str()) > 0, c.hit) << entries[0];
        if (!c.hit) {
            EXPECT_EQ(fields[outcomeField], "through") << entries[0];
        }
    }
}

// The playtest's tables from rows written before: a line a map and a line an
// area (the maps of one name), each in the order first entered, and one for
// all. Life lost is the damage per entry in max lives, the lowest life the
// least of any entry, hits a minute of play (a frame is 16 ms: 1875 frames
// are half a minute).
TEST_F(BotWalk, PlaytestTableSumsTheEntriesOfEachMapAndArea) {
    fs::path rows = fs::path(folder) / "rows.tsv";
    std::ofstream(rows) << "plan\tmap\tframe\tseed\toutcome\tlife\tmax\tlost\tlowest\thits\tframes\treason\n"
                           "p\tB_01\t10\t1\tdeath\t100\t100\t100\t0\t4\t1875\tthe hero was lost\n"
                           "p\tA_01\t20\t1\tthrough\t80\t200\t20\t60\t1\t3750\ton to B_01\n"
                           "p\tB_01\t10\t2\tthrough\t100\t100\t50\t50\t2\t1875\ton to B_02\n"
                           "p\tA_01\t20\t2\tstuck\t80\t200\t0\t80\t0\t3750\tframe limit reached\n"
                           "p\tB_02\t30\t2\tthrough\t100\t100\t0\t100\t0\t1875\ton to C_01\n";
    std::string command = "'" + botBinary + "' --table '" + rows.string() + "' > '" + folder + "/table.md'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(readWholeFile(fs::path(folder) / "table.md"),
              "| map | entries | deaths | stuck | life lost | lowest life | hits per minute | time |\n"
              "|---|---|---|---|---|---|---|---|\n"
              "| B_01 | 2 | 1 | 0 | 75 % | 0 % | 6.0 | 30.0 s |\n"
              "| A_01 | 2 | 0 | 1 | 5 % | 30 % | 0.5 | 60.0 s |\n"
              "| B_02 | 1 | 0 | 0 | 0 % | 100 % | 0.0 | 30.0 s |\n"
              "| all | 5 | 1 | 1 | 32 % | 0 % | 2.0 | 42.0 s |\n"
              "\n"
              "| area | entries | deaths | stuck | life lost | lowest life | hits per minute | time |\n"
              "|---|---|---|---|---|---|---|---|\n"
              "| B | 3 | 1 | 0 | 50 % | 0 % | 4.0 | 30.0 s |\n"
              "| A | 2 | 0 | 1 | 5 % | 30 % | 0.5 | 60.0 s |\n"
              "| all | 5 | 1 | 1 | 32 % | 0 % | 2.0 | 42.0 s |\n");
}

} // namespace
