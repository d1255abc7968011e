// A FIFO (or anything else that is not a regular file) where the game reads
// one: the game treats it as missing and runs on, never waiting for a
// writer. Each case runs the real headless runner under a time limit, so a
// game that waits fails the case instead of hanging the suite.
#include "support/map_fixture.h"
#include "support/temp_folder.h"
#include "support/tool_process.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path runnerBinary = fs::path(PORUKANE_BINARY_DIR) / "tools" / "headless" / "porukane-headless";
// Far more than a run of a few hundred frames takes; `timeout` ends with
// this status when the game was still waiting.
constexpr int secondsAllowed = 60;
constexpr int timedOut = 124;

// A debug start on a floor map whose column 6, row 12 holds a message icon:
// the hero starts on it (its point is one column to its right) and holds up.
constexpr const char* debugStart = "[DebugUse]\r\ndebug.iniを使用するか=1\r\n"
                                   "[MapData]\r\nマップファイル=Fix_01\r\nX座標=5\r\nY座標=12\r\n"
                                   "[PlayerData]\r\nライフポイント=10\r\n";
constexpr const char* holdUpAtTheIcon = "100-110 up\n";

struct SpecialFileCase {
    const char* name;
    const char* fifo;    // where the FIFO stands, in the game folder
    bool withDebugStart; // start on the icon map and hold up there
    bool runsOn;         // the frames run out normally (status 0)
};

void PrintTo(const SpecialFileCase& which, std::ostream* out) {
    *out << which.name;
}

class SpecialFileInPlace : public ::testing::TestWithParam<SpecialFileCase> {};

TEST_P(SpecialFileInPlace, CountsAsMissingAndNeverWaits) {
    const SpecialFileCase& which = GetParam();
    fs::path game = fixture::makeGameFolder();
    fixture::MapLayout layout = fixture::floorMap(30);
    layout.rows.assign(15, "");
    layout.rows[12] = "      i";
    layout.rows[13] = std::string(30, '#');
    layout.rows[14] = std::string(30, '#');
    layout.legend = {{'#', fixture::floorTile}, {'i', 5}};
    layout.attributes = {{fixture::floorTile, fixture::solidAttribute}, {5, 1}};
    fixture::writeMap(game.string(), "Fix_01", layout);
    TempFolder outputs;
    if (which.withDebugStart) writeWholeFile(game / "debug.ini", debugStart);
    writeWholeFile(outputs.path() / "keys", holdUpAtTheIcon);
    fs::remove(game / which.fifo);
    ASSERT_EQ(mkfifo((game / which.fifo).c_str(), 0644), 0) << which.fifo;

    ToolRun run =
        runTool("timeout " + std::to_string(secondsAllowed) + " " + quoted(runnerBinary) + " --dir " +
                quoted(game) + " --frames 200 --input " + quoted(outputs.path() / "keys") + " --state");
    std::error_code ignored;
    fs::remove_all(game, ignored);
    ASSERT_NE(run.status, timedOut) << which.fifo << ": the game waited on it";
    if (which.runsOn) {
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("\"frame\": 200,"), std::string::npos) << run.output;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SpecialFileInPlace,
    ::testing::Values(SpecialFileCase{"SaveSlot", "save/SaveData01.sav", false, true},
                      SpecialFileCase{"Settings", "save/config.ini", false, true},
                      SpecialFileCase{"ControllerMappings", "save/gamecontrollerdb.txt", false, true},
                      SpecialFileCase{"DebugSettings", "debug.ini", false, true},
                      SpecialFileCase{"Map", "map/Fix_01.map", true, true},
                      SpecialFileCase{"MessageScript", "text/[MSG] Fix_01-006-12.txt", true, true},
                      SpecialFileCase{"TitleMusic", "sound/BGM_Title.mp3", false, true},
                      // A picture the start-up loads: whatever the game makes of
                      // a missing one, it must not wait for this one.
                      SpecialFileCase{"Picture", "data/st_star.png", false, false}),
    [](const ::testing::TestParamInfo<SpecialFileCase>& info) { return std::string(info.param.name); });

} // namespace
