// Recorded routes: every tests/routes/<name>.keys is played through
// porukane-headless in a fresh game folder (no saves, no settings) and must
// meet each checkpoint of tests/routes/<name>.check.
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string runnerBinary = PORUKANE_BINARY_DIR "/tools/headless/porukane-headless";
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

} // namespace
