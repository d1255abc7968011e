// The real game in a real window on a virtual X display (xvfb-run), started
// as a player starts it: from another folder, recording the keyboard,
// replaying a recording, and taking screenshots with F12. Skipped where
// xvfb-run or xdotool is missing (Debian packages xvfb, xdotool).
#include "support/temp_folder.h"
#include "support/window_capture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using window_capture::installed;
using window_capture::loadPicture;
using window_capture::Picture;
using window_capture::statusOf;
using window_capture::xvfbRun;

namespace fs = std::filesystem;

const std::string gameFolder = PORUKANE_GAME_DIR;
const std::string runnerBinary = PORUKANE_BINARY_DIR "/tools/headless/porukane-headless";
// A frame the title is long on screen by, and the frame Escape ends it.
constexpr int quitFrame = 600;
constexpr int titleFrame = 590;
constexpr int longestRunSeconds = 120;

// Runs a shell script on its own virtual display.
int onDisplay(const std::string& script) {
    std::string quoted;
    for (char c : script) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return statusOf("cd / && timeout " + std::to_string(longestRunSeconds) + " " + xvfbRun() +
                    " -s '-screen 0 1280x1024x24' sh -c '" + quoted + "'");
}

class RealWindow : public ::testing::Test {
protected:
    TempFolder temp;
    fs::path game = temp.path() / "game";

    void SetUp() override {
        if (!installed("xvfb-run") || !installed("xdotool"))
            GTEST_SKIP() << "xvfb-run or xdotool is missing (Debian packages xvfb, xdotool): no window tests";
        // A copy as a player might unpack it: the program beside its data.
        fs::create_directories(game);
        fs::copy_file(fs::path(gameFolder) / "porukane", game / "porukane");
        for (const char* name : {"data", "sound", "map", "text"})
            fs::create_directory_symlink(fs::path(gameFolder) / name, game / name);
    }
    std::string program() const { return "'" + (game / "porukane").string() + "' --window"; }
    std::string file(const std::string& name) const { return "'" + temp.native(name) + "'"; }
};

TEST_F(RealWindow, StartedFromElsewhereItShowsTheTitleAndF12TakesScreenshots) {
    writeWholeFile(temp.path() / "quit.keys", std::to_string(quitFrame) + " esc\n");
    // F12 every so often while the game runs; the last shots show the title.
    int status =
        onDisplay(program() + " --replay " + file("quit.keys") + " 2> " + file("err") +
                  " & game=$!\n"
                  "while kill -0 $game 2>/dev/null; do sleep 0.5; xdotool key F12 2>/dev/null; done\n"
                  "wait $game");
    ASSERT_EQ(status, 0) << readWholeFile(temp.path() / "err");

    std::string err = readWholeFile(temp.path() / "err");
    std::regex shotLine("porukane: screenshot (\\S+)\n");
    std::vector<std::string> named;
    for (auto it = std::sregex_iterator(err.begin(), err.end(), shotLine); it != std::sregex_iterator(); ++it)
        named.push_back((*it)[1]);
    ASSERT_GE(named.size(), 2u) << err;
    fs::path shots = game / "save" / "screenshots";
    for (size_t i = 0; i < named.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "porukane-%04d.png", static_cast<int>(i + 1));
        EXPECT_EQ(named[i], (shots / name).string());
        EXPECT_TRUE(fs::is_regular_file(named[i]));
    }

    // The last shot is the title, as the headless game draws it.
    std::string headlessShot = temp.native("title.png");
    ASSERT_EQ(statusOf("'" + runnerBinary + "' --dir '" + game.string() + "' --frames " +
                       std::to_string(titleFrame) + " --shot " + std::to_string(titleFrame) + ":" +
                       headlessShot + " > /dev/null 2>&1"),
              0);
    Picture window = loadPicture(named.back());
    Picture title = loadPicture(headlessShot);
    ASSERT_EQ(window.width, 640);
    ASSERT_EQ(window.height, 480);
    ASSERT_EQ(title.pixels.size(), window.pixels.size());
    size_t same = 0;
    for (size_t i = 0; i < title.pixels.size(); ++i) same += title.pixels[i] == window.pixels[i];
    EXPECT_GT(same, title.pixels.size() * 9 / 10) << "the window's last screenshot is not the title";
}

TEST_F(RealWindow, KeyboardIsRecordedAndTheRecordingReplays) {
    // Held long enough for the game to see them in several frames.
    int status = onDisplay(program() + " --record " + file("played.keys") + " 2> " + file("err") +
                           " & game=$!\n"
                           "sleep 6\n"
                           "xdotool keydown Down; sleep 0.4; xdotool keyup Down; sleep 0.3\n"
                           "xdotool keydown x; sleep 0.4; xdotool keyup x; sleep 0.3\n"
                           "while kill -0 $game 2>/dev/null; do\n"
                           "  xdotool keydown Escape; sleep 0.4; xdotool keyup Escape; sleep 0.4\n"
                           "done\n"
                           "wait $game");
    ASSERT_EQ(status, 0) << readWholeFile(temp.path() / "err");
    std::string played = readWholeFile(temp.path() / "played.keys");
    EXPECT_TRUE(std::regex_search(played, std::regex("\n\\d+-\\d+ down\n"))) << played;
    EXPECT_TRUE(std::regex_search(played, std::regex("\n\\d+-\\d+ x\n"))) << played;
    EXPECT_TRUE(std::regex_search(played, std::regex("\n\\d+(-\\d+)? esc\n$"))) << played;

    // Replayed in the window, the recording ends the game by itself, and
    // the headless game agrees.
    EXPECT_EQ(onDisplay(program() + " --replay " + file("played.keys") + " 2> /dev/null"), 0);
    TempFolder outputs;
    ASSERT_EQ(statusOf("'" + runnerBinary + "' --dir '" + game.string() + "' --input " + file("played.keys") +
                       " --state > '" + outputs.native("state.json") + "' 2>/dev/null"),
              0);
    EXPECT_NE(readWholeFile(outputs.path() / "state.json").find("\"quit\": true"), std::string::npos);
}

TEST_F(RealWindow, ReplayDrivesTheGameInTheWindow) {
    // Title → 設定 → up wraps to 設定保存 → decide writes the settings; then
    // Escape ends the game from the title.
    writeWholeFile(temp.path() / "settings.keys",
                   "150 down\n170 down\n190 down\n220 z\n260 up\n290 z\n400 esc\n");
    ASSERT_EQ(onDisplay(program() + " --replay " + file("settings.keys") + " 2> /dev/null"), 0);
    EXPECT_TRUE(fs::is_regular_file(game / "save" / "config.ini"));
}

TEST_F(RealWindow, TheOptionsPageTurnsAndSavesInTheWindow) {
    // Title → 設定 → right to the options → down past the language row to
    // the damage row → decide (50 %) → down to 設定保存 → decide; then Escape.
    writeWholeFile(temp.path() / "options.keys", "150 down\n170 down\n190 down\n220 z\n250 right\n270 down\n"
                                                 "290 down\n310 z\n330 down\n350 down\n370 down\n390 z\n"
                                                 "460 esc\n");
    ASSERT_EQ(onDisplay(program() + " --replay " + file("options.keys") + " 2> /dev/null"), 0);
    std::string settings = readWholeFile(game / "save" / "config.ini");
    EXPECT_NE(settings.find("[Options]\r\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("Damage=50\r\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("Speed=100\r\n"), std::string::npos) << settings;
}

TEST_F(RealWindow, TheDisplayGoingAwayEndsTheGameWithAStatusNotAnAbort) {
    // The X server ends under the running game (a session logged out): the
    // game ends with a status of its own, not killed by a signal. (xvfb-run's
    // own status says only that its server went.)
    if (!installed("pkill")) GTEST_SKIP() << "pkill is missing";
    onDisplay(program() + " 2> " + file("said.txt") +
              " & game=$!; sleep 4; pkill -f \"Xvfb $DISPLAY \"; wait $game; echo $? > " +
              file("status.txt"));
    ASSERT_TRUE(fs::exists(temp.path() / "status.txt"));
    int status = std::atoi(readWholeFile(temp.path() / "status.txt").c_str());
    std::string said = readWholeFile(temp.path() / "said.txt");
    EXPECT_GT(status, 0) << said;
    EXPECT_LT(status, 128) << "ended by a signal: " << said;
}

} // namespace
