// Recorded routes: every tests/routes/<name>.keys is played through
// porukane-headless in a fresh game folder (no saves, no settings) and must
// meet each checkpoint of tests/routes/<name>.check; and the route bot's
// itineraries, which make the keys files again.
#include "support/golden_picture.h"
#include "support/temp_folder.h"

#include "kit/headless.h"
#include "kit/system.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string runnerBinary = PORUKANE_BINARY_DIR "/tools/headless/porukane-headless";
const std::string botBinary = PORUKANE_BINARY_DIR "/tools/routebot/routebot";
const fs::path routeFolder = fs::path(PORUKANE_SOURCE_DIR) / "tests" / "routes";
const fs::path builtGame = PORUKANE_GAME_DIR;

std::vector<std::string> routeNames() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(routeFolder, ec))
        if (entry.path().extension() == ".keys") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The last frame a checkpoint names: the route runs that long.
int lastCheckpointFrame(const std::string& checkpoints) {
    std::istringstream lines(checkpoints);
    std::string line;
    int last = 0;
    while (std::getline(lines, line)) {
        std::istringstream words(line.substr(0, line.find('#')));
        int frame = 0;
        if (words >> frame) last = std::max(last, frame);
    }
    return last;
}

// The built game's files, read-only, beside an empty save folder.
void makeFreshGame(const fs::path& folder) {
    for (const char* shared : {"data", "sound", "map", "text"})
        fs::create_directory_symlink(builtGame / shared, folder / shared);
    fs::create_directories(folder / "save");
}

class RouteReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(RouteReplay, MeetsEveryCheckpoint) {
    fs::path keys = routeFolder / (GetParam() + ".keys");
    fs::path check = routeFolder / (GetParam() + ".check");
    ASSERT_TRUE(fs::exists(check)) << "a route needs its checkpoints: " << check;
    int frames = lastCheckpointFrame(readWholeFile(check));
    ASSERT_GT(frames, 0) << check;
    TempFolder game;
    makeFreshGame(game.path());
    std::string report = game.native("report.txt");
    std::string command = "'" + runnerBinary + "' --dir '" + game.native() + "' --frames " +
                          std::to_string(frames) + " --input '" + keys.string() + "' --check '" +
                          check.string() + "' > /dev/null 2> '" + report + "'";
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readWholeFile(report);
}

INSTANTIATE_TEST_SUITE_P(Routes, RouteReplay, ::testing::ValuesIn(routeNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// The same routes in another language: <route>.<lang>.check replays
// <route>.keys with --lang <lang>; what the hero does never depends on the
// language, so every checkpoint of <route>.check must hold as well as the
// translation's own. <route>.<lang>.shots names frames whose pictures must
// match tests/golden/routes/<lang>/<name>.png ("FRAME NAME" a line, #
// comments). A translation with no checkpoints of its own (full-game.en)
// still replays the whole route in its language.
struct TranslatedRoute {
    std::string route;
    std::string language;
};

std::vector<TranslatedRoute> translatedRoutes() {
    std::vector<TranslatedRoute> routes;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(routeFolder, ec)) {
        fs::path stem = entry.path().stem(); // slime-dungeon.en
        if (entry.path().extension() != ".check" || stem.extension().empty()) continue;
        routes.push_back({stem.stem().string(), stem.extension().string().substr(1)});
    }
    std::sort(routes.begin(), routes.end(),
              [](const auto& a, const auto& b) { return a.route + a.language < b.route + b.language; });
    return routes;
}

struct RouteShot {
    int frame;
    std::string name;
};

std::vector<RouteShot> routeShots(const fs::path& file) {
    std::vector<RouteShot> shots;
    std::istringstream lines(readWholeFile(file));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line.substr(0, line.find('#')));
        RouteShot shot;
        if (words >> shot.frame >> shot.name) shots.push_back(shot);
    }
    return shots;
}

class TranslatedRouteReplay : public ::testing::TestWithParam<TranslatedRoute> {
protected:
    static void SetUpTestSuite() {
        kit::headless::enable(0);
        ASSERT_EQ(kit::start(), 0);
    }
    static void TearDownTestSuite() { kit::shutdown(); }
};

TEST_P(TranslatedRouteReplay, MeetsEveryCheckpointAndShowsItsPictures) {
    const TranslatedRoute& route = GetParam();
    fs::path keys = routeFolder / (route.route + ".keys");
    fs::path check = routeFolder / (route.route + "." + route.language + ".check");
    ASSERT_TRUE(fs::exists(keys)) << "a translated route replays the keys of its route: " << keys;
    std::string checkpoints = readWholeFile(routeFolder / (route.route + ".check")) + readWholeFile(check);
    int frames = lastCheckpointFrame(checkpoints);
    ASSERT_GT(frames, 0) << check;
    std::vector<RouteShot> shots = routeShots(routeFolder / (route.route + "." + route.language + ".shots"));
    TempFolder game;
    makeFreshGame(game.path());
    std::ofstream(game.path() / "route.check") << checkpoints;
    std::string report = game.native("report.txt");
    std::string command = "'" + runnerBinary + "' --dir '" + game.native() + "' --lang " + route.language +
                          " --frames " + std::to_string(frames) + " --input '" + keys.string() +
                          "' --check '" + game.native("route.check") + "'";
    for (const RouteShot& shot : shots)
        command += " --shot " + std::to_string(shot.frame) + ":'" + game.native(shot.name + ".png") + "'";
    command += " > /dev/null 2> '" + report + "'";
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readWholeFile(report);
    for (const RouteShot& shot : shots) {
        SCOPED_TRACE("frame " + std::to_string(shot.frame) + " " + shot.name);
        EXPECT_EQ(golden::comparePictureFile("routes/" + route.language + "/" + shot.name,
                                             game.native(shot.name + ".png")),
                  "");
    }
}

INSTANTIATE_TEST_SUITE_P(Routes, TranslatedRouteReplay, ::testing::ValuesIn(translatedRoutes()),
                         [](const ::testing::TestParamInfo<TranslatedRoute>& info) {
                             std::string name = info.param.route + "_" + info.param.language;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// Runs the route bot on an itinerary in a fresh game (started by a debug.ini
// when one is given); returns its exit status, with what it printed and what
// it said.
int runItinerary(const std::string& plan, std::string& printed, std::string& said,
                 const std::string& startKeys = "", const std::string& debugIni = "") {
    TempFolder game;
    makeFreshGame(game.path());
    std::ofstream(game.path() / "route.plan") << plan;
    if (!startKeys.empty()) std::ofstream(game.path() / "start.keys") << startKeys;
    if (!debugIni.empty()) std::ofstream(game.path() / "debug.ini", std::ios::binary) << debugIni;
    std::string command = "'" + botBinary + "' --dir '" + game.native() + "' --plan '" +
                          game.native("route.plan") + "' > '" + game.native("out.keys") + "' 2> '" +
                          game.native("said.txt") + "'";
    int status = std::system(command.c_str());
    printed = readWholeFile(game.path() / "out.keys");
    said = readWholeFile(game.path() / "said.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RouteItinerary, PrintsTheWholeKeysFileWithEachStepAboveItsInput) {
    // The recorded start is kept up to its frame (comments too, the line that
    // runs past it cut there); each step's line heads the input it chose.
    std::string startKeys = "# Title\n150 z\n# Practice_01\n190-260 right\n300 x\n";
    std::string plan = "start start.keys 200\nhold 9\nhold 1 z # the answer\nhold 5 down x\nhold 2 q\n";
    std::string printed, said;
    ASSERT_EQ(runItinerary(plan, printed, said, startKeys), 0) << said;
    EXPECT_EQ(printed,
              "# Title\n150 z\n# Practice_01\n190-200 right\n"
              "# hold 9\n# hold 1 z\n210 z\n# hold 5 down x\n211-215 down x\n# hold 2 q\n216-217 q\n");
    EXPECT_NE(said.find("the itinerary is done"), std::string::npos) << said;
}

TEST(RouteItinerary, RefusesAMistakeNamingItsLine) {
    struct Case {
        const char* plan;
        const char* said;
    };
    const Case cases[] = {
        {"jump 3,4\n", "line 1: unknown step 'jump'"},
        {"hold 10\n\nwalk 5\n", "line 3: 'walk' needs COLUMN,ROW"},
        {"hold 5\nstart a.keys 10\n", "line 2: 'start' comes first"},
        {"fight 40\n", "line 1: 'fight' needs a boss number"},
        {"hold 3 jump\n", "line 1: unknown key"},
        {"door 3,11\n", "line 1: 'door' takes 2 values"},
        {"edge left Main_01\n", "line 1: 'edge' needs top or bottom"},
        {"box 3,99\n", "line 1: 'box' needs the cell"},
        {"# only a comment\n", "the itinerary has no steps"},
        {"start missing.keys 10\nhold 1\n", "cannot read"},
        {"shot fire\n", "line 1: 'shot' needs normal, wide, laser, break or magical"},
        {"hold 2\nbuy 9,11\n", "line 2: 'buy' takes 2 values"},
        {"buy 9,11 32\n", "line 1: 'buy' needs the shop's COLUMN,ROW and an item number"},
        {"buy 9 22\n", "line 1: 'buy' needs the shop's COLUMN,ROW"},
        {"hold 2\nclear soon\n", "line 2: 'clear' needs a number of frames"},
    };
    for (const Case& c : cases) {
        std::string printed, said;
        EXPECT_EQ(runItinerary(c.plan, printed, said), 2) << c.plan;
        EXPECT_NE(said.find(c.said), std::string::npos) << c.plan << said;
        EXPECT_EQ(printed, "") << c.plan;
    }
}

// A debug start: the hero on MAP with his feet on cell (column, row), and the
// player lines given, as debug.ini says them.
std::string debugStart(const std::string& map, int column, int row, const std::string& playerLines) {
    return "[DebugUse]\r\ndebug.iniを使用するか=1\r\n[MapData]\r\nマップファイル=" + map +
           "\r\nX座標=" + std::to_string(column) + "\r\nY座標=" + std::to_string(row) +
           "\r\n[PlayerData]\r\n" + playerLines;
}

TEST(RouteItinerary, PlansAMapWhoseShaftLeadsOutThroughTheTop) {
    // On the second shelf of the shaft under Main_01 a jump leaves the map
    // upwards; the plan goes on with this map's floors all the same, down the
    // shelves and along the gallery.
    const std::string shaft = debugStart("Main_02", 50, 2,
                                         "ライフポイント=128\r\nマジックポイント=128\r\n"
                                         "ノーマルショットLV=1\r\nジャンプLV=1\r\nスピードLV=1\r\n");
    std::string printed, said;
    ASSERT_EQ(runItinerary("hold 90\nwalk 40,8\n", printed, said, "", shaft), 0) << said;
    EXPECT_NE(said.find("the itinerary is done"), std::string::npos) << said;
}

// Replays keys the bot printed in a fresh game started by the debug.ini, up
// to 100 frames after their last input; true when the checkpoint's
// conditions hold then. The runner's report in `report`.
bool replayMeets(const std::string& printed, const std::string& debugIni, const std::string& conditions,
                 std::string& report) {
    TempFolder game;
    makeFreshGame(game.path());
    std::ofstream(game.path() / "debug.ini", std::ios::binary) << debugIni;
    std::ofstream(game.path() / "route.keys") << printed;
    int last = 0;
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#') last = std::atoi(line.c_str());
    std::ofstream(game.path() / "route.check") << last + 100 << " after " << conditions << "\n";
    std::string command = "'" + runnerBinary + "' --dir '" + game.native() + "' --input '" +
                          game.native("route.keys") + "' --check '" + game.native("route.check") +
                          "' --frames " + std::to_string(last + 100) + " > '" + game.native("said.txt") +
                          "' 2>&1";
    int status = std::system(command.c_str());
    report = readWholeFile(game.path() / "said.txt");
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(RouteItinerary, ClosesTheWindowOfABoxTheHeroWalksInto) {
    // On the floor of the tutorial's second room, left of its key box (16, 12):
    // walking past it opens it; the bot closes the window and walks on.
    const std::string beforeTheBox =
        debugStart("Practice_02", 10, 11,
                   "ライフポイント=128\r\nマジックポイント=128\r\n"
                   "ノーマルショットLV=1\r\nジャンプLV=1\r\nスピードLV=1\r\n所持鍵数=5\r\n");
    std::string printed, said, report;
    ASSERT_EQ(runItinerary("hold 90\nwalk 18,13\n", printed, said, "", beforeTheBox), 0) << said;
    EXPECT_NE(said.find("the itinerary is done"), std::string::npos) << said;
    EXPECT_TRUE(replayMeets(printed, beforeTheBox, "scene=1 map=Practice_02 keys=7 x=530..580", report))
        << report;
}

// The hero on the surface, right of the shop (icon at column 9, row 11) and
// clear of the return point (12, 11),
// with 100 coins, 5 keys and the break shot; the field starts after the
// logo and its fade, by frame 90.
const std::string surfaceStart = debugStart("Home_01", 13, 11,
                                            "ライフポイント=128\r\nマジックポイント=128\r\n"
                                            "ノーマルショットLV=1\r\nブレイクショットLV=1\r\n"
                                            "所持コイン数=100\r\n所持鍵数=5\r\n");

TEST(RouteItinerary, ChoosesAShotKindTheHeroOwnsAndStopsAtOneHeDoesNot) {
    std::string printed, said;
    // Up with the shot change button chooses the break shot.
    ASSERT_EQ(runItinerary("hold 90\nshot break\nshot normal\nshot break\n", printed, said, "", surfaceStart),
              0)
        << said;
    EXPECT_NE(said.find("the itinerary is done"), std::string::npos) << said;
    EXPECT_NE(printed.find("# shot break\n91 up c\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("# shot normal\n94 c\n"), std::string::npos) << printed;
    // The laser is not his: the bot stops there and says why.
    ASSERT_EQ(runItinerary("hold 90\nshot laser\nhold 5\n", printed, said, "", surfaceStart), 0) << said;
    EXPECT_NE(said.find("the laser shot was not chosen (level 0)"), std::string::npos) << said;
    EXPECT_EQ(printed.find("# hold 5"), std::string::npos) << printed;
}

TEST(RouteItinerary, BuysFromTheShopAndLeavesIt) {
    // Three keys for 30 coins (the first offer), then a potion (the second):
    // each buy walks to the icon, steps down to its offer and answers yes.
    std::string printed, said;
    ASSERT_EQ(runItinerary("hold 90\nbuy 9,11 22\nbuy 9,11 20\nhold 10\n", printed, said, "", surfaceStart),
              0)
        << said;
    EXPECT_NE(said.find("bought item 22 for 30 coins, 70 left"), std::string::npos) << said;
    EXPECT_NE(said.find("bought item 20 for 50 coins, 20 left"), std::string::npos) << said;
    EXPECT_NE(said.find("the itinerary is done"), std::string::npos) << said;

    // The keys it printed buy the same in the runner: back in the field with
    // 8 keys, 20 coins and the potion.
    std::string report;
    EXPECT_TRUE(replayMeets(printed, surfaceStart, "scene=1 map=Home_01 coins=20 keys=8 items=0", report))
        << report;

    // What the shop does not sell, sells for more than he has or refuses to
    // sell stops the bot.
    struct Case {
        const char* plan;
        const char* said;
    };
    const Case refusals[] = {
        {"hold 90\nbuy 9,11 16\n", "the shop does not sell item 16"},
        {"hold 90\nbuy 9,11 8\n", "item 8 costs 120 coins, the hero has 100"},
        // The shop refuses a second potion: the coins stay, and the bot says so.
        {"hold 90\nbuy 9,11 20\nbuy 9,11 20\n", "item 20 was not bought"},
    };
    for (const Case& c : refusals) {
        EXPECT_EQ(runItinerary(c.plan, printed, said, "", surfaceStart), 0) << c.plan;
        EXPECT_NE(said.find(c.said), std::string::npos) << c.plan << said;
        EXPECT_EQ(said.find("the itinerary is done"), std::string::npos) << c.plan << said;
    }
}

// The enemies' life the bot reported when it stopped.
int enemiesLifeSaid(const std::string& said) {
    const std::string told = "enemies' life ";
    size_t at = said.rfind(told);
    return at == std::string::npos ? -1 : std::atoi(said.c_str() + at + told.size());
}

TEST(RouteItinerary, ClearsTheSkeletonsAboutHimBeforeGoingOn) {
    // On the floor of Stone_08, where a blue skeleton and a red one walk:
    // fighting them for a while leaves them less life than waiting as long,
    // and the hero standing.
    const std::string floorStart = debugStart("Stone_08", 35, 11,
                                              "ライフポイント=144\r\nマジックポイント=128\r\n"
                                              "ノーマルショットLV=1\r\n");
    std::string printed, said, waited;
    ASSERT_EQ(runItinerary("hold 90\nhold 500\n", printed, waited, "", floorStart), 0) << waited;
    ASSERT_EQ(runItinerary("hold 90\nclear 500\n", printed, said, "", floorStart), 0) << said;
    EXPECT_NE(said.find("the itinerary is done at frame 591"), std::string::npos) << said;
    EXPECT_LT(enemiesLifeSaid(said), enemiesLifeSaid(waited)) << said << waited;
    std::string report;
    EXPECT_TRUE(replayMeets(printed, floorStart, "scene=1 map=Stone_08 alive", report)) << report;
}

} // namespace
