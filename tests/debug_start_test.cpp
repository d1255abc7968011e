// The debug start through the real headless runner: a debug.ini that names a
// map starts there with its values; switched off or with a missing map the
// game still runs.
#include "support/map_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using fixture::floorMap;

namespace {

// ---- the debug start, through the real runner ---------------------------------------------

class DebugStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        runner = fs::path(PORUKANE_BINARY_DIR) / "tools" / "headless" / "porukane-headless";
        if (!fs::exists(runner)) GTEST_SKIP() << "porukane-headless is not built";
        folder = fixture::makeGameFolder();
        fixture::writeMap(folder, "Fix_01", floorMap(30));
    }
    void TearDown() override {
        std::error_code ignored;
        if (!folder.empty()) fs::remove_all(folder, ignored);
    }
    void writeDebugFile(const std::string& lines) {
        std::ofstream out(fs::path(folder) / "debug.ini", std::ios::binary);
        out << lines;
    }
    // Runs the game; returns the trace lines (without the header) split into fields.
    std::vector<std::vector<std::string>> run(int frames) {
        std::string trace = (fs::path(folder) / "trace.tsv").string();
        std::string command = "'" + runner.string() + "' --dir '" + folder + "' --frames " +
                              std::to_string(frames) + " --trace '" + trace + "' > /dev/null 2> '" + folder +
                              "/stderr.txt'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        std::vector<std::vector<std::string>> lines;
        std::ifstream in(trace);
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::vector<std::string> fields;
            size_t start = 0;
            for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
                fields.push_back(line.substr(start, tab - start));
            fields.push_back(line.substr(start));
            lines.push_back(fields);
        }
        return lines;
    }
    // Runs a start that cannot enter its map: the game never shows the field
    // and says on stderr what it lacks.
    void expectTitleNaming(const std::vector<std::string>& named);
    fs::path runner;
    std::string folder;
};

// Trace columns.
enum {
    traceScene = 1,
    traceMap = 2,
    traceX = 3,
    traceY = 4,
    traceLife = 8,
    traceMagic = 9,
    traceCoins = 10,
    traceKeys = 11
};

void DebugStartTest::expectTitleNaming(const std::vector<std::string>& named) {
    auto lines = run(120);
    std::ifstream said(fs::path(folder) / "stderr.txt");
    std::string text((std::istreambuf_iterator<char>(said)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(lines.empty()) << text;
    for (const auto& fields : lines) ASSERT_NE(fields[traceScene], "1") << text;
    for (const std::string& name : named) EXPECT_NE(text.find(name), std::string::npos) << text;
}

TEST_F(DebugStartTest, StartsInTheChosenMapAtTheChosenTile) {
    writeDebugFile(
        "[DebugUse]\r\ndebug.iniを使用するか=1\r\n"
        "[MapData]\r\nマップファイル=Fix_01\r\nX座標=10\r\nY座標=7\r\n"
        "[PlayerData]\r\nライフポイント=50\r\nマジックポイント=60\r\n所持コイン数=9\r\n所持鍵数=3\r\n");
    auto lines = run(120);
    // From the debug start on every frame is a field frame: no title.
    auto first = std::find_if(lines.begin(), lines.end(), [](const auto& f) { return f[traceScene] == "1"; });
    ASSERT_NE(first, lines.end());
    for (auto line = first; line != lines.end(); ++line) ASSERT_EQ((*line)[traceScene], "1");
    EXPECT_EQ((*first)[traceMap], "Fix_01");
    EXPECT_EQ((*first)[traceX], "320");
    EXPECT_EQ((*first)[traceY], "224");
    EXPECT_EQ((*first)[traceLife], "50");
    EXPECT_EQ((*first)[traceMagic], "60.00");
    EXPECT_EQ((*first)[traceCoins], "9");
    EXPECT_EQ((*first)[traceKeys], "3");
}

TEST_F(DebugStartTest, SwitchedOffFileStartsAtTheTitle) {
    writeDebugFile("[DebugUse]\r\ndebug.iniを使用するか=0\r\n[MapData]\r\nマップファイル=Fix_01\r\n");
    auto lines = run(100);
    ASSERT_FALSE(lines.empty());
    for (const auto& fields : lines) EXPECT_NE(fields[traceScene], "1");
}

// Not a hero falling through an empty screen for ever: the title, and a
// word on stderr naming the map.
TEST_F(DebugStartTest, AMissingMapSaysSoAndGoesToTheTitle) {
    writeDebugFile("[DebugUse]\r\ndebug.iniを使用するか=1\r\n[MapData]\r\nマップファイル=Nothing_01\r\n"
                   "[PlayerData]\r\nライフポイント=10\r\n");
    expectTitleNaming({"Nothing_01"});
}

// The file is there, but the name leads out of map/ and back in: refused.
TEST_F(DebugStartTest, AMapNameWithAFolderIsRefused) {
    writeDebugFile("[DebugUse]\r\ndebug.iniを使用するか=1\r\n[MapData]\r\nマップファイル=../map/Fix_01\r\n"
                   "[PlayerData]\r\nライフポイント=10\r\n");
    expectTitleNaming({"../map/Fix_01", "refused"});
}

// The map is there but names a picture the game folder lacks: the game
// starts in it all the same, and the picture is named once.
TEST_F(DebugStartTest, AMapWhosePictureIsMissingStartsWithoutIt) {
    fixture::MapLayout layout = floorMap(30);
    layout.backgroundFile = "gone_back.png";
    fixture::writeMap(folder, "Fix_02", layout);
    writeDebugFile("[DebugUse]\r\ndebug.iniを使用するか=1\r\n[MapData]\r\nマップファイル=Fix_02\r\n"
                   "[PlayerData]\r\nライフポイント=10\r\n");
    auto lines = run(120);
    std::ifstream said(fs::path(folder) / "stderr.txt");
    std::string text((std::istreambuf_iterator<char>(said)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(lines.empty()) << text;
    EXPECT_EQ(lines.back()[traceScene], "1") << text;
    EXPECT_EQ(lines.back()[traceMap], "Fix_02") << text;
    size_t named = text.find("data/gone_back.png");
    ASSERT_NE(named, std::string::npos) << text;
    EXPECT_EQ(text.find("data/gone_back.png", named + 1), std::string::npos) << text;
}
// A hero whose every value lies at a limit of int plays on: walking, jumping,
// shooting every kind, the shield, enemies, spikes, a box and the field
// menu, with no number wrapping round (the sanitizer build checks that too).
TEST_F(DebugStartTest, ValuesAtTheLimitsOfIntPlay) {
    fixture::MapLayout layout = floorMap(40);
    layout.rows[13] = "..........^^^^";
    layout.legend['^'] = 21;
    layout.attributes[21] = 12; // spikes
    layout.enemies = {{6, 12, 0}, {12, 12, 1}, {20, 12, 2}};
    layout.boxes = {{4, 12, 5}};
    layout.spawnSlots = {1, 1, 1, 1, 1, 1};
    fixture::writeMap(folder, "Main_01", layout);
    std::ofstream keys(fs::path(folder) / "play.keys");
    keys << "10-200 right x\n30 z\n60 c\n90 c\n100-140 a\n120 c\n150 c\n170 z\n200-380 left x\n"
            "250 q\n290 x\n300 c\n";
    keys.close();
    for (const char* value : {"2147483647", "-2147483648", "5000"}) {
        std::string v = value;
        writeDebugFile("[DebugUse]\r\ndebug.iniを使用するか=1\r\n[MapData]\r\nマップファイル=Main_01\r\n"
                       "X座標=2\r\nY座標=11\r\n[PlayerData]\r\n" +
                       [&] {
                           std::string lines;
                           for (const char* key :
                                {"ライフポイント", "マジックポイント", "ディフェンスLV", "スピードLV",
                                 "ジャンプLV", "シールドLV", "マジック自然回復LV", "ノーマルショットLV",
                                 "ワイドショットLV", "レーザーショットLV", "ブレイクショットLV",
                                 "マジカルショットLV", "所持コイン数", "所持鍵数"})
                               lines += std::string(key) + "=" + v + "\r\n";
                           return lines;
                       }());
        std::string command = "'" + runner.string() + "' --dir '" + folder + "' --frames 400 --input '" +
                              folder + "/play.keys' > /dev/null 2> '" + folder + "/stderr.txt'";
        EXPECT_EQ(std::system(command.c_str()), 0) << value;
    }
}

} // namespace
