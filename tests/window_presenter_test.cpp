// Every way the window can be shown (GPU renderer, the window's own surface,
// SDL's software renderer) scales the title by whole multiples, letterboxes
// a window of another shape and follows Alt+Enter to full screen; at its
// own size the window surface shows every frame as drawn. Runs the
// real game on a virtual X display; skipped where xvfb-run, xdotool or
// ImageMagick's import is missing.
#include "support/temp_folder.h"
#include "support/window_capture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

using window_capture::installed;
using window_capture::loadPicture;
using window_capture::Picture;
using window_capture::statusOf;
using window_capture::xvfbRun;

const std::string gameFolder = PORUKANE_GAME_DIR;
constexpr int longestRunSeconds = 120;
constexpr int displayW = 1280, displayH = 1024;

// Share of the 2x2 blocks from (left, top) whose four pixels are one colour:
// whole-multiple scaling with sharp pixels.
double sharpBlocks(const Picture& shown, int left, int top, int width, int height) {
    size_t sharp = 0, blocks = 0;
    for (int y = top; y + 1 < top + height; y += 2)
        for (int x = left; x + 1 < left + width; x += 2, ++blocks) {
            uint32_t c = shown.at(x, y);
            sharp += shown.at(x + 1, y) == c && shown.at(x, y + 1) == c && shown.at(x + 1, y + 1) == c;
        }
    return blocks ? static_cast<double>(sharp) / blocks : 0.0;
}

bool blackBetween(const Picture& shown, int x1, int y1, int x2, int y2) {
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x)
            if (shown.at(x, y) != 0) return false;
    return true;
}

// The full screen of the display: the picture twice its size, sharp, between
// black bars of 32 rows.
void expectDoubledBetweenBars(const Picture& shown) {
    ASSERT_EQ(shown.width, displayW);
    ASSERT_EQ(shown.height, displayH);
    EXPECT_TRUE(blackBetween(shown, 0, 0, displayW, 32)) << "top bar";
    EXPECT_TRUE(blackBetween(shown, 0, displayH - 32, displayW, displayH)) << "bottom bar";
    EXPECT_GT(sharpBlocks(shown, 0, 32, 1280, 960), 0.99) << "not scaled by two with sharp pixels";
}

template <typename Base> class WindowFixture : public Base {
protected:
    TempFolder temp;
    void SetUp() override {
        if (!installed("xvfb-run") || !installed("xdotool") || !installed("import"))
            GTEST_SKIP() << "xvfb-run, xdotool or import is missing (Debian packages xvfb, xdotool, "
                            "imagemagick): no presenter tests";
        // A game folder of its own: each copy of the game holds its save
        // folder, and these tests run side by side.
        std::filesystem::path own = temp.path() / "game";
        std::filesystem::create_directories(own / "save");
        for (const char* name : {"data", "sound", "map", "text"})
            std::filesystem::create_directory_symlink(std::filesystem::path(gameFolder) / name, own / name);
        std::error_code noSettings;
        std::filesystem::copy_file(std::filesystem::path(gameFolder) / "save" / "config.ini",
                                   own / "save" / "config.ini", noSettings);
    }
    // The game in a window, on the test's own game folder.
    std::string game() const { return "'" + gameFolder + "/porukane' --data '" + file("game") + "'"; }
    std::string file(const std::string& name) const { return temp.native(name); }
    // Runs the shell script on a virtual display of its own, in the temp
    // folder, which is also its home (no player's settings leak in).
    void runOnVirtualDisplay(const std::string& script) const {
        std::string quoted;
        for (char c : script) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        statusOf("cd '" + temp.path().string() + "' && HOME='" + temp.path().string() + "' timeout " +
                 std::to_string(longestRunSeconds) + " " + xvfbRun() + " -s '-screen 0 " +
                 std::to_string(displayW) + "x" + std::to_string(displayH) + "x24' sh -c '" + quoted + "'");
    }
};
class WindowPresenter : public WindowFixture<::testing::TestWithParam<const char*>> {};
class WindowAtOwnSize : public WindowFixture<::testing::Test> {};

TEST_P(WindowPresenter, ScalesLetterboxesAndGoesFullScreen) {
    // The game sits on the title; the window is grown to twice the picture,
    // then made 800x500, then full screen by Alt+Enter.
    std::string script = "PORUKANE_PRESENTER=" + std::string(GetParam()) + " " + game() + " --window 2> '" +
                         file("err") +
                         "' & game=$!\n"
                         "sleep 8\n"
                         "w=$(xdotool search --sync --onlyvisible --pid $game | head -1)\n"
                         "xdotool windowmove $w 0 0 windowsize $w 1280 960; sleep 2\n"
                         "import -window $w '" +
                         file("double.png") +
                         "'\n"
                         "xdotool windowsize $w 800 500; sleep 2\n"
                         "import -window $w '" +
                         file("letterbox.png") +
                         "'\n"
                         "xdotool key --window $w alt+Return; sleep 2\n"
                         "import -window root '" +
                         file("full.png") +
                         "'\n"
                         "xdotool getwindowgeometry --shell $w > '" +
                         file("full.txt") +
                         "'\n"
                         "xdotool key --window $w alt+Return; sleep 2\n"
                         "xdotool getwindowgeometry --shell $w > '" +
                         file("back.txt") +
                         "'\n"
                         "kill $game; wait $game\n";
    runOnVirtualDisplay(script);

    Picture doubled = loadPicture(file("double.png"));
    ASSERT_EQ(doubled.width, 1280) << readWholeFile(temp.path() / "err");
    ASSERT_EQ(doubled.height, 960);
    EXPECT_GT(sharpBlocks(doubled, 0, 0, 1280, 960), 0.99) << "not scaled by two with sharp pixels";
    EXPECT_FALSE(blackBetween(doubled, 0, 0, 1280, 100)) << "no title at the top";

    // 800x500: the largest picture of the same shape, 666x500, centred.
    Picture boxed = loadPicture(file("letterbox.png"));
    ASSERT_EQ(boxed.width, 800);
    ASSERT_EQ(boxed.height, 500);
    EXPECT_TRUE(blackBetween(boxed, 0, 0, 67, 500)) << "left bar";
    EXPECT_TRUE(blackBetween(boxed, 733, 0, 800, 500)) << "right bar";
    EXPECT_FALSE(blackBetween(boxed, 300, 200, 500, 300)) << "no picture in the middle";

    // Full screen 1280x1024 (the window itself covers the display, with no
    // window manager to ask): twice the size, bars of 32 rows above and
    // below; a second Alt+Enter gives the window back its size.
    std::string fullSize = readWholeFile(temp.path() / "full.txt");
    EXPECT_NE(fullSize.find("WIDTH=" + std::to_string(displayW) + "\n"), std::string::npos) << fullSize;
    EXPECT_NE(fullSize.find("HEIGHT=" + std::to_string(displayH) + "\n"), std::string::npos) << fullSize;
    std::string backSize = readWholeFile(temp.path() / "back.txt");
    EXPECT_NE(backSize.find("WIDTH=800\n"), std::string::npos) << backSize;
    EXPECT_NE(backSize.find("HEIGHT=500\n"), std::string::npos) << backSize;
    Picture full = loadPicture(file("full.png"));
    ASSERT_NO_FATAL_FAILURE(expectDoubledBetweenBars(full));
    EXPECT_FALSE(blackBetween(full, 0, 32, displayW, 132)) << "no title below the top bar";
}

// Each way of showing the window gives it the hero's icon and the class the
// desktop entry names, so a dock shows the icon and finds the entry.
TEST_P(WindowPresenter, CarriesTheGamesIconAndTheEntrysClass) {
    if (!installed("xprop")) GTEST_SKIP() << "xprop is missing (Debian package x11-utils)";
    std::string script = "PORUKANE_PRESENTER=" + std::string(GetParam()) + " " + game() + " --window 2> '" +
                         file("err") +
                         "' & game=$!\n"
                         "sleep 6\n"
                         "w=$(xdotool search --sync --onlyvisible --pid $game | head -1)\n"
                         "xprop -id $w WM_CLASS _NET_WM_ICON > '" +
                         file("props.txt") +
                         "'\n"
                         "kill $game; wait $game\n";
    runOnVirtualDisplay(script);
    std::string props = readWholeFile(temp.path() / "props.txt");
    EXPECT_NE(props.find("_NET_WM_ICON(CARDINAL) = \tIcon (64 x 64):"), std::string::npos)
        << props.substr(0, 200) << readWholeFile(temp.path() / "err");
    std::string entry =
        readWholeFile(std::string(PORUKANE_SOURCE_DIR) + "/packaging/org.porukane.porukane.desktop");
    std::smatch wmClass;
    ASSERT_TRUE(std::regex_search(entry, wmClass, std::regex("\nStartupWMClass=([^\n]+)\n"))) << entry;
    EXPECT_NE(props.find("WM_CLASS(STRING) = \"" + wmClass[1].str() + "\", \"" + wmClass[1].str() + "\""),
              std::string::npos)
        << props.substr(0, 200);
}

INSTANTIATE_TEST_SUITE_P(EveryWay, WindowPresenter, ::testing::Values("renderer", "surface", "software"));

// --fullscreen covers the whole display from the start, on a bare X server
// (which honours no full-screen request) as under a window manager; Alt+Enter
// gives the usual window, and again full screen.
class FullScreenStart : public WindowFixture<::testing::TestWithParam<bool>> {};

TEST_P(FullScreenStart, CoversTheDisplayAndAltEnterTogglesIt) {
    bool windowManager = GetParam();
    if (windowManager && !installed("openbox"))
        GTEST_SKIP() << "openbox is missing: no window manager to test with";
    std::string geometry =
        "xdotool getwindowgeometry --shell $w | grep -E 'WIDTH|HEIGHT|^X|^Y' | tr '\\n' ' '";
    std::string script = std::string(windowManager ? "openbox > /dev/null 2>&1 & wm=$!; sleep 1\n" : "") +
                         game() + " --fullscreen 2> '" + file("err") +
                         "' & game=$!\n"
                         "sleep 7\n"
                         "w=$(xdotool search --sync --onlyvisible --pid $game | head -1)\n"
                         "import -window root '" +
                         file("full.png") + "'\n" + geometry + " > '" + file("full.txt") +
                         "'\n"
                         "xdotool key --window $w alt+Return; sleep 2\n" +
                         geometry + " > '" + file("window.txt") +
                         "'\n"
                         "xdotool key --window $w alt+Return; sleep 2\n" +
                         geometry + " > '" + file("again.txt") +
                         "'\n"
                         "kill $game; wait $game\n" +
                         (windowManager ? "kill $wm\n" : "");
    runOnVirtualDisplay(script);
    std::string whole = "WIDTH=" + std::to_string(displayW) + " HEIGHT=" + std::to_string(displayH);
    std::string full = readWholeFile(temp.path() / "full.txt");
    EXPECT_NE(full.find("X=0 Y=0 " + whole), std::string::npos) << full << readWholeFile(temp.path() / "err");
    EXPECT_NE(readWholeFile(temp.path() / "window.txt").find("WIDTH=640 HEIGHT=480"), std::string::npos)
        << readWholeFile(temp.path() / "window.txt");
    EXPECT_NE(readWholeFile(temp.path() / "again.txt").find(whole), std::string::npos)
        << readWholeFile(temp.path() / "again.txt");
    // The title twice its size between bars of 32 rows, not a corner of it.
    Picture shown = loadPicture(file("full.png"));
    ASSERT_NO_FATAL_FAILURE(expectDoubledBetweenBars(shown));
    EXPECT_FALSE(blackBetween(shown, 0, 32, 200, 132)) << "the title's top left corner is missing";
    EXPECT_FALSE(blackBetween(shown, displayW - 200, displayH - 132, displayW, displayH - 32))
        << "the title's bottom right corner is missing";
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutWindowManager, FullScreenStart, ::testing::Bool(),
                         [](const auto& info) {
                             return std::string(info.param ? "WindowManager" : "BareServer");
                         });

// At its own size the window surface is sent only the rows that changed
// since the frame before: the window still shows every frame as drawn. The
// title scrolls its sky, so two looks a second apart differ, and the rows
// that hold still in headless pictures of the title over several seconds
// are shown exactly so in the window.
TEST_F(WindowAtOwnSize, TheSurfaceShowsEveryFrameAsDrawn) {
    std::string script = "PORUKANE_PRESENTER=surface " + game() + " --window 2> '" + file("err") +
                         "' & game=$!\n"
                         "sleep 8\n"
                         "w=$(xdotool search --sync --onlyvisible --pid $game | head -1)\n"
                         "import -window $w '" +
                         file("first.png") +
                         "'\n"
                         "sleep 1\n"
                         "import -window $w '" +
                         file("second.png") +
                         "'\n"
                         "kill $game; wait $game\n";
    runOnVirtualDisplay(script);
    const int frames[] = {300, 380, 460, 540, 620};
    std::string shots;
    for (int frame : frames)
        shots += " --shot " + std::to_string(frame) + ":'" + file(std::to_string(frame) + ".png") + "'";
    std::string headless = std::string(PORUKANE_BINARY_DIR) + "/tools/headless/porukane-headless";
    ASSERT_EQ(statusOf("'" + headless + "' --dir '" + file("game") + "' --frames 630" + shots +
                       " > /dev/null 2>&1"),
              0);

    Picture first = loadPicture(file("first.png")), second = loadPicture(file("second.png"));
    ASSERT_EQ(first.width, 640) << readWholeFile(temp.path() / "err");
    ASSERT_EQ(first.height, 480);
    ASSERT_EQ(second.pixels.size(), first.pixels.size());
    EXPECT_NE(first.pixels, second.pixels) << "the scrolling sky never reached the window";
    std::vector<Picture> drawn;
    for (int frame : frames) {
        drawn.push_back(loadPicture(file(std::to_string(frame) + ".png")));
        ASSERT_EQ(drawn.back().pixels.size(), first.pixels.size()) << frame;
    }
    int stillRows = 0;
    for (int y = 0; y < first.height; ++y) {
        auto row = [y](const Picture& p) {
            return std::vector<uint32_t>(p.pixels.begin() + y * p.width,
                                         p.pixels.begin() + (y + 1) * p.width);
        };
        bool still = true;
        for (const Picture& other : drawn) still = still && row(other) == row(drawn[0]);
        if (!still) continue;
        ++stillRows;
        EXPECT_EQ(row(first), row(drawn[0])) << "row " << y << " of the first look";
        EXPECT_EQ(row(second), row(drawn[0])) << "row " << y << " of the second look";
    }
    EXPECT_GE(stillRows, 48) << "too little of the title holds still to compare";
}

} // namespace
