// Tiled interchange: every map survives the trip through a TMX file byte for
// byte, a map as Tiled saves it compiles, and a TMX the game cannot take is
// refused with its file and line. The tools run as processes, as a level
// designer runs them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The tools come from the build tree, the maps and fixtures from the source tree, so the content
// tools must be built before these tests run.
const fs::path kTools = fs::path(PORUKANE_BINARY_DIR) / "tools" / "content" / "world";
const fs::path kSources = fs::path(PORUKANE_SOURCE_DIR) / "content" / "maps";
const fs::path kFixtures = fs::path(PORUKANE_SOURCE_DIR) / "tests" / "fixtures" / "world";

// The status is the exit code, or -1 when the command could not be started or did not exit
// normally. No test expects -1, so such a run can't pass for a success or a refusal.
struct RunResult {
    int status;
    std::string output; // stdout and stderr together
};

// The command goes through a shell, so callers wrap paths in quoted(). The redirection is appended
// at the end, which lets one pipe carry error messages along with normal output.
RunResult run(const std::string& command) {
    RunResult r{-1, ""};
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) r.output += buffer;
    // The pipe is read to its end before it is closed. Closing it earlier could break the tool off
    // in the middle of its output and change the status it leaves.
    int raw = pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

// Single quotes keep spaces and other special characters away from the shell. The path itself must
// contain no single quote, because that would end the quoting early.
std::string quoted(const fs::path& p) {
    std::string text = "'";
    text += p.string();
    text += '\'';
    return text;
}

// A file that can't be opened gives an empty string and no error. Tests that compare two files
// therefore first check that one of them is not empty.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Binary mode keeps line breaks as given, which matters for the line numbers checked later. The
// stream closes on return, so a tool started afterwards sees the whole text.
void writeAll(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// Creates the output directory and compiles one source, either .txt or .tmx. The tests then look
// for the result there under the source's stem, so Slime_09.tmx becomes Slime_09.map.
RunResult mapc(const fs::path& outDir, const fs::path& source) {
    fs::create_directories(outDir);
    return run(quoted(kTools / "mapc") + " " + quoted(outDir) + " " + quoted(source));
}

class TiledMaps : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // The process id and the test name together keep tests that run in parallel out of each
        // other's directories. A leftover directory with the same name is removed before use.
        dir = fs::temp_directory_path() / ("porukane_tiled_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // GoogleTest runs this after a failed assertion too, so the scratch files don't outlive the
    // test.
    void TearDown() override { fs::remove_all(dir); }
};

// Each source takes two routes to a .map: straight through mapc, and through map2tmx and then
// mapc. The two results must have the same bytes. Exporting the compiled map must then give the
// same TMX as exporting the source.
TEST_F(TiledMaps, EveryShippedMapComesBackFromTiledByteForByte) {
    std::vector<fs::path> sources{kFixtures / "Roundtrip_01.txt"};
    for (const auto& entry : fs::directory_iterator(kSources))
        if (entry.path().extension() == ".txt" && entry.path().filename() != "README.txt")
            sources.push_back(entry.path());
    // Thirteen is the fixture plus at least twelve shipped maps. Without this check an empty maps
    // directory would leave almost nothing to compare and still pass.
    ASSERT_GE(sources.size(), 13u);
    for (const fs::path& source : sources) {
        std::string name = source.stem().string();
        SCOPED_TRACE(name);
        // Both routes produce the same file name, so they write to separate directories. The
        // assertion ends the whole test at the first map that fails, since the steps after it need
        // this file.
        ASSERT_EQ(mapc(dir / "direct", source).status, 0);
        fs::create_directories(dir / "tmx");
        fs::path tmx = dir / "tmx" / (name + ".tmx");
        RunResult exported = run(quoted(kTools / "map2tmx") + " " + quoted(source) + " " + quoted(tmx));
        ASSERT_EQ(exported.status, 0) << exported.output;
        RunResult compiled = mapc(dir / "tiled", tmx);
        ASSERT_EQ(compiled.status, 0) << compiled.output;
        std::string direct = readAll(dir / "direct" / (name + ".map"));
        // Two missing files would both read as empty and compare equal, so one side must be shown
        // to have content.
        ASSERT_FALSE(direct.empty());
        // Comparing inside EXPECT_TRUE keeps the binary contents out of the failure message.
        EXPECT_TRUE(direct == readAll(dir / "tiled" / (name + ".map")));
        // A compiled map exports to the same TMX as its source.
        fs::path again = dir / "tmx" / (name + "_again.tmx");
        ASSERT_EQ(run(quoted(kTools / "map2tmx") + " " + quoted(dir / "direct" / (name + ".map")) + " " +
                      quoted(again))
                      .status,
                  0);
        EXPECT_EQ(readAll(tmx), readAll(again));
    }
}

// A map as Tiled itself saves it: "class" instead of "type", a tile object,
// two object layers, the tileset in a .tsx file of its own, line breaks
// wherever Tiled puts them.
const char* const kTiledTileset = R"(<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" tiledversion="1.10.2" name="slime" tilewidth="32" tileheight="32" tilecount="256" columns="16">
 <image source="map_chip_slime.png" width="512" height="512"/>
 <tile id="33"><properties><property name="attr" type="int" value="13"/></properties></tile>
 <tile id="4"><properties><property name="attr" type="int" value="1"/></properties></tile>
</tileset>
)";

std::string tiledMap(const std::string& layerData, const std::string& objects) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.10" tiledversion="1.10.2" orientation="orthogonal" renderorder="right-down" width="20" height="15" tilewidth="32" tileheight="32" infinite="0" nextlayerid="4" nextobjectid="9">
 <properties>
  <property name="background" value="map_bg_slime.png"/>
  <property name="chips" value="map_chip_slime.png"/>
  <property name="format" type="int" value="1"/>
  <property name="music" value="BGM_Slime.mp3"/>
  <property name="spawn" value="1 0 1 0 0 1"/>
 </properties>
 <tileset firstgid="11" source="slime.tsx"/>
 <layer id="1" name="Tile Layer 1" width="20" height="15">
  <data encoding="csv">)" +
           layerData + R"(</data>
 </layer>
 <objectgroup id="2" name="enemies">
)" + objects +
           R"( </objectgroup>
 <objectgroup id="3" name="things">
  <object id="5" class="box" x="160" y="384" width="32" height="32">
   <properties><property name="item" type="int" value="22"/></properties>
  </object>
  <object id="6" class="switch" x="290" y="382">
   <properties><property name="number" type="int" value="2"/></properties>
  </object>
  <object id="7" type="platform" x="320" y="224" width="64" height="16">
   <properties><property name="kind" type="int" value="3"/></properties>
  </object>
 </objectgroup>
</map>
)";
}

std::string tiledRowsWithFirstGid11() {
    // Tile 33 (earth, gid 44) along the bottom, a message icon (tile 4, gid 15) in the middle.
    std::string csv = "\n";
    for (int row = 0; row < 15; ++row) {
        for (int column = 0; column < 20; ++column) {
            // A gid is the tile number plus the tileset's first gid, so 33 + 11 = 44 and 4 + 11 =
            // 15. Zero stands for an empty cell.
            csv += std::to_string(row == 14 ? 44 : row == 12 && column == 3 ? 15 : 0);
            // Commas follow row ends too, except after the very last value, so 300 values are
            // joined by 299 commas.
            if (row < 14 || column < 19) csv += ",";
        }
        csv += "\n";
    }
    return csv;
}

// The first enemy is a plain object placed by its top left corner: 96 / 32 = 3 and 384 / 32 = 12.
// The second has a gid, and Tiled places such tile objects by their bottom left corner, so its row
// is (448 - 32) / 32 = 13. These match the lines "enemy 3 12 2" and "enemy 7 13 9" of the text
// twin.
const char* const kTiledEnemies = R"(  <object id="1" class="enemy" x="96" y="384" width="64" height="64">
   <properties><property name="slot" type="int" value="2"/></properties>
  </object>
  <object id="2" class="enemy" gid="12" x="224" y="448" width="32" height="32">
   <properties><property name="slot" type="int" value="9"/></properties>
  </object>
)";

// The same map in the text format.
const char* const kSameMapAsText = R"(format 1
chips map_chip_slime.png
background map_bg_slime.png
music BGM_Slime.mp3
itembox -
legend . 0
legend = 33
legend M 4
attr 33 = 13
attr 4 = 1
grid
....................
....................
....................
....................
....................
....................
....................
....................
....................
....................
....................
....................
...M................
....................
====================
end
enemy 3 12 2
enemy 7 13 9
spawn 1 0 1 0 0 1
box 5 12 22
switch 2 1 9 12
platform 10 7 3
)";

TEST_F(TiledMaps, AMapSavedByTiledCompilesLikeItsTextTwin) {
    // The map names slime.tsx by a relative path, so the tileset is written next to it.
    writeAll(dir / "slime.tsx", kTiledTileset);
    writeAll(dir / "Slime_09.tmx", tiledMap(tiledRowsWithFirstGid11(), kTiledEnemies));
    writeAll(dir / "Twin_09.txt", kSameMapAsText);
    RunResult fromTiled = mapc(dir / "out", dir / "Slime_09.tmx");
    ASSERT_EQ(fromTiled.status, 0) << fromTiled.output;
    ASSERT_EQ(mapc(dir / "out", dir / "Twin_09.txt").status, 0);
    std::string tiled = readAll(dir / "out" / "Slime_09.map");
    ASSERT_FALSE(tiled.empty());
    EXPECT_TRUE(tiled == readAll(dir / "out" / "Twin_09.map"));
}

// One damaged map and the complaint it must cause. The label also names the .tmx file, so labels
// must be unique and fit for a file name. A line of 0 means the message names the file without a
// line number.
struct BrokenTmx {
    const char* what;
    std::string layerData;
    std::string objects;
    int line;
    const char* message;
};

// Swaps the first value and keeps the rest: everything from the first comma on is reused, so the
// layer still holds 300 values and just one of them is wrong.
std::string withFirstRowValue(const std::string& value) {
    std::string csv = tiledRowsWithFirstGid11();
    return "\n" + value + csv.substr(csv.find(','));
}

std::vector<BrokenTmx> brokenMaps() {
    const std::string good = tiledRowsWithFirstGid11();
    return {
        {"FlippedTile", withFirstRowValue("2147483692"), kTiledEnemies, 13, "flipped or rotated"},
        {"TileBeyondTheSheet", withFirstRowValue("300"), kTiledEnemies, 13, "outside the chip sheet"},
        {"TileBelowTheTileset", withFirstRowValue("5"), kTiledEnemies, 13, "outside the chip sheet"},
        {"NotANumber", withFirstRowValue("x"), kTiledEnemies, 13, "is no tile"},
        {"ShortLayer", good.substr(0, good.rfind(',')), kTiledEnemies, 12, "holds 299 tiles"},
        {"UnknownObject", good,
         "  <object id=\"1\" class=\"monster\" x=\"0\" y=\"0\">\n"
         "   <properties><property name=\"slot\" type=\"int\" value=\"2\"/></properties></object>\n",
         31, "unknown object 'monster'"},
        {"EnemyWithoutSlot", good, "  <object id=\"1\" class=\"enemy\" x=\"0\" y=\"0\"/>\n", 31,
         "enemy needs the int property slot"},
        {"RosterSlotTooHigh", good,
         "  <object id=\"1\" class=\"enemy\" x=\"0\" y=\"0\">\n"
         "   <properties><property name=\"slot\" type=\"int\" value=\"14\"/></properties></object>\n",
         0, "roster slot 14 outside 0..13"},
    };
}

TEST_F(TiledMaps, RefusesWhatTheGameCannotTakeWithFileAndLine) {
    // The tileset must be present and valid, or each case would fail over it and not over its own
    // fault.
    writeAll(dir / "slime.tsx", kTiledTileset);
    for (const BrokenTmx& broken : brokenMaps()) {
        SCOPED_TRACE(broken.what);
        fs::path tmx = dir / (std::string(broken.what) + ".tmx");
        writeAll(tmx, tiledMap(broken.layerData, broken.objects));
        RunResult r = mapc(dir / "out", tmx);
        EXPECT_EQ(r.status, 1);
        std::string where = tmx.string() + ":" + (broken.line ? std::to_string(broken.line) + ":" : "");
        EXPECT_NE(r.output.find(where), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(broken.message), std::string::npos) << r.output;
        // A refused map must not leave a compiled file behind that could be taken for a good one.
        EXPECT_FALSE(fs::exists(dir / "out" / (std::string(broken.what) + ".map")));
    }
}

TEST_F(TiledMaps, RefusesMapsOfTheWrongShape) {
    std::string good = tiledMap(tiledRowsWithFirstGid11(), kTiledEnemies);
    // Returns a changed copy and leaves the good map alone. Just the first match is replaced, and
    // the searched text must occur, since replace throws when find comes back with npos. The
    // height is searched together with "tilewidth" so that it matches the map element and not the
    // layer.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    writeAll(dir / "slime.tsx", kTiledTileset);
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    // Messages that begin with a colon also pin the line, as they follow the file name in the
    // output. The file other.tsx is never written, and the cut-off text ends before its root
    // element is closed.
    const Case cases[] = {
        {"Tall", replaced("height=\"15\" tilewidth", "height=\"16\" tilewidth"),
         ":2: the map must be 15 tiles high"},
        {"Base64", replaced("encoding=\"csv\"", "encoding=\"base64\""),
         ":12: the tile layer must be stored as CSV"},
        {"NoTileset", replaced(" <tileset firstgid=\"11\" source=\"slime.tsx\"/>\n", ""),
         "exactly one tileset"},
        {"MissingTsx", replaced("slime.tsx", "other.tsx"), "other.tsx: cannot open"},
        {"FiveSpawnFlags", replaced("1 0 1 0 0 1", "1 0 1 0 0"), ":8: spawn needs four or six flags"},
        {"CutOff", good.substr(0, good.size() / 2), "not readable XML"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path tmx = dir / (std::string(c.name) + ".tmx");
        writeAll(tmx, c.text);
        RunResult r = mapc(dir / "out", tmx);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
}

TEST_F(TiledMaps, ExportPointsTheTilesetAtTheChipSheet) {
    // The data directory stays empty: the export has to work out the picture's path without the
    // picture being there. From work, the way to it is ../game/data.
    fs::create_directories(dir / "game" / "data");
    fs::create_directories(dir / "work");
    RunResult r = run(quoted(kTools / "map2tmx") + " --data " + quoted(dir / "game" / "data") + " " +
                      quoted(kSources / "Slime_01.txt") + " " + quoted(dir / "work" / "Slime_01.tmx"));
    ASSERT_EQ(r.status, 0) << r.output;
    std::string tmx = readAll(dir / "work" / "Slime_01.tmx");
    EXPECT_NE(tmx.find("<image source=\"../game/data/map_chip_slime.png\""), std::string::npos) << tmx;
    EXPECT_NE(tmx.find("<data encoding=\"csv\">"), std::string::npos);
    // A source that can't be read ends with status 1, while a wrong number of arguments ends with
    // 2, so a caller can tell the two apart.
    EXPECT_EQ(
        run(quoted(kTools / "map2tmx") + " " + quoted(dir / "missing.txt") + " " + quoted(dir / "x.tmx"))
            .status,
        1);
    EXPECT_EQ(run(quoted(kTools / "map2tmx") + " only-one-argument").status, 2);
}

} // namespace
