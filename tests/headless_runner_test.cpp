// porukane-headless run as a process: determinism, outputs and the exit
// status of a bad command line.
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace {

const std::string runnerBinary = PORUKANE_BINARY_DIR "/tools/headless/porukane-headless";
const std::string gameFolder = PORUKANE_GAME_DIR;

// Runs the runner with arguments; returns its exit status.
int runRunner(const std::string& arguments, const std::string& stdoutFile = "/dev/null") {
    std::string command = "'" + runnerBinary + "' " + arguments + " > '" + stdoutFile + "' 2>/dev/null";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int countLines(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

TEST(HeadlessRunnerTest, SameInputAndSeedGiveIdenticalPictures) {
    TempFolder out;
    for (const char* run : {"a", "b"}) {
        std::string args = "--dir '" + gameFolder + "' --frames 120 --seed 5 --shot 20:'" +
                           out.native(std::string(run) + "_20.png") + "' --shot 110:'" +
                           out.native(std::string(run) + "_110.png") + "'";
        ASSERT_EQ(runRunner(args), 0);
    }
    for (const char* frame : {"_20.png", "_110.png"}) {
        std::string a = readWholeFile(out.path() / (std::string("a") + frame));
        std::string b = readWholeFile(out.path() / (std::string("b") + frame));
        ASSERT_FALSE(a.empty()) << frame;
        EXPECT_TRUE(a == b) << frame;
    }
    // With the logo shipped, mid-fade and the title are different pictures.
    if (std::filesystem::exists(gameFolder + "/data/circle_logo.png")) {
        EXPECT_FALSE(readWholeFile(out.path() / "a_20.png") == readWholeFile(out.path() / "a_110.png"));
    }
}

TEST(HeadlessRunnerTest, TraceHasOneLinePerFrameAndStateIsJson) {
    TempFolder out;
    std::string trace = out.native("trace.tsv");
    std::string state = out.native("state.json");
    ASSERT_EQ(runRunner("--dir '" + gameFolder + "' --frames 90 --trace '" + trace + "' --state", state), 0);
    std::string table = readWholeFile(trace);
    EXPECT_EQ(
        table.rfind("frame\tscene\tmap\tx\ty\tvx\tvy\tairborne\tlife\tmagic\tcoins\tkeys\tenemies\tsounds\n",
                    0),
        0u);
    EXPECT_EQ(countLines(table), 1 + 90);
    std::string json = readWholeFile(state);
    EXPECT_NE(json.find("\"frame\": 90"), std::string::npos) << json;
    EXPECT_NE(json.find("\"quit\": false"), std::string::npos) << json;
    EXPECT_NE(json.find("\"player\": {"), std::string::npos) << json;
    EXPECT_NE(json.find("\"currentSlot\": 0"), std::string::npos) << json;
}

// Escape held once the title is up ends the game at the end of that frame.
TEST(HeadlessRunnerTest, EscapeOnTheTitleEndsTheGame) {
    TempFolder out;
    writeWholeFile(out.path() / "input.txt", "# quit from the title\n100-400 esc\n");
    std::string state = out.native("state.json");
    ASSERT_EQ(
        runRunner("--dir '" + gameFolder + "' --frames 400 --input '" + out.native("input.txt") + "' --state",
                  state),
        0);
    std::string json = readWholeFile(state);
    EXPECT_NE(json.find("\"quit\": true"), std::string::npos) << json;
    EXPECT_NE(json.find("\"scene\": 0"), std::string::npos) << json;
}

TEST(HeadlessRunnerTest, BadCommandLineGivesStatusTwo) {
    TempFolder out;
    writeWholeFile(out.path() / "bad.txt", "5 jump\n");
    const std::string dir = "--dir '" + gameFolder + "'";
    for (std::string args : {std::string(""), dir + " --frames abc", dir + " --frames", dir + " --bogus",
                             dir + " --shot 12", dir + " --seed -1", "--dir '" + out.native("missing") + "'",
                             dir + " --input '" + out.native("bad.txt") + "'",
                             dir + " --input '" + out.native("none.txt") + "'"}) {
        EXPECT_EQ(runRunner(args), 2) << args;
    }
}

} // namespace
