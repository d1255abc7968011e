// porukane-headless run as a process: determinism, outputs and the exit
// status of a bad command line.
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The path is built by joining adjacent string literals, so PORUKANE_BINARY_DIR must expand to a
// string literal. The build has to supply it, as nothing in this file does.
const std::string runnerBinary = PORUKANE_BINARY_DIR "/tools/headless/porukane-headless";
const std::string gameFolder = PORUKANE_GAME_DIR;

// Runs the runner with arguments; returns its exit status.
int runRunner(const std::string& arguments, const std::string& stdoutFile = "/dev/null",
              const std::string& stderrFile = "/dev/null") {
    // The shell parses this line. The binary and both output files are in single quotes, so spaces
    // in them are harmless but a single quote in a path would end the word early. The arguments go
    // in as they are, so callers can pass several words and must quote their own paths.
    std::string command =
        "'" + runnerBinary + "' " + arguments + " > '" + stdoutFile + "' 2>'" + stderrFile + "'";
    int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code, so comparing it directly with 2 would
    // fail. Whatever did not exit normally becomes -1, a value none of the tests expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int countLines(const std::string& text) {
    int lines = 0;
    // The comparison adds 0 or 1. Only newlines count, so a last line without one is left out.
    for (char c : text) lines += c == '\n';
    return lines;
}

TEST(HeadlessRunnerTest, SameInputAndSeedGiveIdenticalPictures) {
    TempFolder out;
    for (const char* run : {"a", "b"}) {
        // Each --shot takes a frame number and a path joined by a colon. The two runs differ only
        // in the file names, a_20.png against b_20.png, so a difference in the pictures must come
        // from the run itself.
        std::string args = "--dir '" + gameFolder + "' --frames 120 --seed 5 --shot 20:'" +
                           out.native(std::string(run) + "_20.png") + "' --shot 110:'" +
                           out.native(std::string(run) + "_110.png") + "'";
        ASSERT_EQ(runRunner(args), 0);
    }
    for (const char* frame : {"_20.png", "_110.png"}) {
        std::string a = readWholeFile(out.path() / (std::string("a") + frame));
        std::string b = readWholeFile(out.path() / (std::string("b") + frame));
        // Two empty strings would compare equal, so this has to be checked before the pictures are
        // compared.
        ASSERT_FALSE(a.empty()) << frame;
        // With EXPECT_TRUE a mismatch prints just the frame name; EXPECT_EQ would print both PNG
        // files byte by byte.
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
    // The JSON of --state arrives on standard output, so the state path is handed over as the file
    // to redirect to, not as an argument. The tests below do the same.
    ASSERT_EQ(runRunner("--dir '" + gameFolder + "' --frames 90 --trace '" + trace + "' --state", state), 0);
    std::string table = readWholeFile(trace);
    // Searching backwards from position 0 can match only at 0, so this is a test that the table
    // starts with the header. A header found further down gives npos.
    EXPECT_EQ(
        table.rfind(
            "frame\tscene\tmap\tx\ty\tvx\tvy\tairborne\tlife\tmagic\tcoins\tkeys\tenemies\tsounds\tmusic\n",
            0),
        0u);
    // One header line plus one for each of the 90 frames. The last line must end in a newline too,
    // or the count would be 90.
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
    // The range holds Escape from frame 100 to 400, and the line starting with # is a comment. The
    // run may take 400 frames, so `quit` in the state is what shows that the game ended itself.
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

// A checkpoint's `quit` holds only in the frame the game ends itself in.
TEST(HeadlessRunnerTest, QuitCheckpointHoldsInTheFrameTheGameEnds) {
    TempFolder out;
    writeWholeFile(out.path() / "input.txt", "300 esc\n");
    // Frame 299 is checked as an ordinary title frame, and frame 300, the only one with Escape
    // down, must be the one with `quit`. It is also the last frame allowed by --frames.
    writeWholeFile(out.path() / "route.check", "299 before scene=0\n300 gone scene=0 quit\n");
    std::string errors = out.native("errors.txt");
    // The checkpoint report is written to standard error, so that stream is kept and standard
    // output is dropped.
    EXPECT_EQ(runRunner("--dir '" + gameFolder + "' --frames 300 --input '" + out.native("input.txt") +
                            "' --check '" + out.native("route.check") + "'",
                        "/dev/null", errors),
              0);
    std::string report = readWholeFile(errors);
    EXPECT_NE(report.find("checkpoint before (frame 299): ok"), std::string::npos) << report;
    EXPECT_NE(report.find("checkpoint gone (frame 300): ok"), std::string::npos) << report;
}

// The last column of a trace line.
std::string lastColumn(const std::string& table, int lineIndex) {
    std::istringstream lines(table);
    std::string line;
    for (int i = 0; i <= lineIndex && std::getline(lines, line); ++i) {
    }
    return line.substr(line.rfind('\t') + 1);
}

// The logo plays no music; the title plays its own from the frame it is up.
TEST(HeadlessRunnerTest, TraceAndStateNameTheMusicPlaying) {
    TempFolder out;
    std::string trace = out.native("trace.tsv");
    std::string state = out.native("state.json");
    ASSERT_EQ(runRunner("--dir '" + gameFolder + "' --frames 300 --trace '" + trace + "' --state", state), 0);
    std::string table = readWholeFile(trace);
    EXPECT_EQ(lastColumn(table, 1), "-");
    EXPECT_EQ(lastColumn(table, 300), "BGM_Title.mp3");
    std::string json = readWholeFile(state);
    EXPECT_NE(json.find("\"music\": \"BGM_Title.mp3\""), std::string::npos) << json;
    // This is the record of a new hero: the first shot at level 1, the other four not learnt, no
    // items. The search is for exact text, so the order and spacing of the JSON count as well.
    EXPECT_NE(json.find("\"shotLevels\": [1, 0, 0, 0, 0], \"items\": []"), std::string::npos) << json;
    EXPECT_NE(json.find("\"bossesDefeated\": []"), std::string::npos) << json;
}

// Route checkpoints: all holding gives status 0, a mismatch or a checkpoint
// the run never reaches gives status 3 and names what differs.
TEST(HeadlessRunnerTest, CheckpointsPassOrNameWhatDiffers) {
    TempFolder out;
    struct Case {
        const char* checkpoints;
        int status;
        std::vector<std::string> messages;
    };
    // Ranges may be open at either end: `..0` accepts 0 coins, `6..` rejects 5 keys. A `-` stands
    // for none. The first case lists frame 300 before 250, so checkpoints need not be in frame
    // order. In the last one frame 400 lies beyond the 300 frames run, which fails although the
    // checkpoint at 299 holds.
    const Case cases[] = {
        {"# the title is up\n300 title scene=0 map=- music=BGM_Title.mp3 keys=5 coins=..0 life=100..200\n"
         "250 title-earlier items=- bosses=- shots=1,0,0,0,0\n",
         0,
         {"checkpoint title (frame 300): ok", "checkpoint title-earlier (frame 250): ok"}},
        {"300 title scene=1 music=BGM_Slime.mp3 alive\n",
         3,
         {"checkpoint title (frame 300): FAILED", "scene is 0, expected 1",
          "music is BGM_Title.mp3, expected BGM_Slime.mp3"}},
        {"300 title keys=6..\n", 3, {"keys is 5, expected 6.."}},
        {"300 title quit\n", 3, {"quit is 0, expected 1 (the game ended)"}},
        {"299 fine scene=0\n400 later scene=0\n", 3, {"checkpoint later (frame 400): FAILED", "not reached"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.checkpoints);
        writeWholeFile(out.path() / "route.check", c.checkpoints);
        std::string errors = out.native("errors.txt");
        EXPECT_EQ(
            runRunner("--dir '" + gameFolder + "' --frames 300 --check '" + out.native("route.check") + "'",
                      "/dev/null", errors),
            c.status);
        std::string report = readWholeFile(errors);
        for (const std::string& message : c.messages)
            EXPECT_NE(report.find(message), std::string::npos) << report;
    }
}

TEST(HeadlessRunnerTest, BadCheckpointFileGivesStatusTwoWithItsLine) {
    TempFolder out;
    const std::pair<const char*, const char*> cases[] = {
        {"300 title\n", "line 1: checkpoint 'title' expects nothing"},
        {"# fine\n300 title scene=0\nabc x scene=0\n", "line 3: bad frame 'abc'"},
        {"300 scene=0\n", "line 1: a frame is followed by a checkpoint name"},
        {"300 a scene=0\n301 a scene=0\n", "line 2: the name 'a' is used twice"},
        {"300 a colour=red\n", "line 1: unknown key 'colour'"},
        {"300 a x=5..2\n", "line 1: bad value '5..2' for x"},
        {"300 a items=1,,2\n", "line 1: bad value '1,,2' for items"},
        {"300 a lifeless\n", "line 1: expected key=value, 'alive' or 'quit', not 'lifeless'"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        writeWholeFile(out.path() / "bad.check", text);
        std::string errors = out.native("errors.txt");
        EXPECT_EQ(runRunner("--dir '" + gameFolder + "' --check '" + out.native("bad.check") + "'",
                            "/dev/null", errors),
                  2);
        std::string report = readWholeFile(errors);
        EXPECT_NE(report.find(message), std::string::npos) << report;
    }
}

TEST(HeadlessRunnerTest, BadCommandLineGivesStatusTwo) {
    TempFolder out;
    writeWholeFile(out.path() / "bad.txt", "5 jump\n");
    const std::string dir = "--dir '" + gameFolder + "'";
    // The first element is spelled as std::string so that the whole list has one element type. In
    // order: no folder, a bad number, a missing value, an unknown option, a shot without a path, a
    // negative seed, a missing folder, an unknown key in the input file, and missing input and
    // checkpoint files.
    for (std::string args :
         {std::string(""), dir + " --frames abc", dir + " --frames", dir + " --bogus", dir + " --shot 12",
          dir + " --seed -1", "--dir '" + out.native("missing") + "'",
          dir + " --input '" + out.native("bad.txt") + "'", dir + " --input '" + out.native("none.txt") + "'",
          dir + " --check '" + out.native("none.check") + "'"}) {
        EXPECT_EQ(runRunner(args), 2) << args;
    }
}

} // namespace
