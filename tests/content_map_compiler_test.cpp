// The map compiler as the build runs it: every field in file order, its
// refusals with file and line, and long maps written in chunks.
#include "support/tool_process.h"
#include "support/world_tools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace world_tools;

namespace {

// ---- compiler --------------------------------------------------------------

class MapCompiler : public ScratchDir {};

// The reads below are sequential, so the order of the statements is the file layout being tested:
// one field missing, added or moved in the output shifts the values read after it.
TEST_F(MapCompiler, WritesEveryFieldInFileOrder) {
    RunResult r =
        run(quoted(kTools / "mapc") + " " + quoted(dir) + " " + quoted(kFixtures / "Roundtrip_01.txt"));
    ASSERT_EQ(r.status, 0) << r.output;
    MapReader in{readAll(dir / "Roundtrip_01.map")};

    EXPECT_EQ(in.next(), 1);
    EXPECT_EQ(in.text(), "chips.png");
    EXPECT_EQ(in.text(), "bg.png");
    EXPECT_EQ(in.text(), "tune.mp3");
    EXPECT_EQ(in.text(), ""); // "-" means the start-up box sheet
    // The width comes from the file and sizes the tile read. ASSERT ends the test on a wrong
    // value, because a tile count based on it would leave the later reads at the wrong place.
    const int width = in.next();
    ASSERT_EQ(width, 20);
    // A map is 15 rows high, so width 20 gives 300 tiles.
    std::vector<int> tiles(15 * width);
    for (int& t : tiles) t = in.next();
    // Row-major lookup: tile(3, 11) is index 11 * 20 + 3 = 223.
    auto tile = [&](int column, int row) { return tiles[row * width + column]; };
    EXPECT_EQ(tile(0, 0), 36);
    EXPECT_EQ(tile(19, 0), 36);
    EXPECT_EQ(tile(18, 0), 255) << "rows are stored row by row, left to right";
    EXPECT_EQ(tile(3, 11), 4);
    EXPECT_EQ(tile(10, 13), 44);
    EXPECT_EQ(tile(9, 13), 33);
    EXPECT_EQ(tile(5, 5), 0);
    // The table has one entry for each tile value 0..255 and no count in front of it.
    std::vector<int> attr(256);
    for (int& a : attr) a = in.next();
    EXPECT_EQ(attr[0], 0);
    EXPECT_EQ(attr[4], 1);
    EXPECT_EQ(attr[33], 13);
    EXPECT_EQ(attr[36], 13);
    EXPECT_EQ(attr[37], 0);
    EXPECT_EQ(attr[44], 12);
    EXPECT_EQ(attr[255], 10);

    ASSERT_EQ(in.next(), 2); // enemies
    // The braces matter: values in a braced list are evaluated left to right, so the three reads
    // happen in file order, which ordinary function arguments would not guarantee. The round
    // brackets around them keep the commas from splitting the macro's arguments.
    EXPECT_EQ(std::vector<int>({in.next(), in.next(), in.next()}), std::vector<int>({5, 11, 0}));
    EXPECT_EQ(std::vector<int>({in.next(), in.next(), in.next()}), std::vector<int>({9, 11, 13}));
    // These six values sit between the enemies and the boxes without a count, so the reader has to
    // know their number.
    std::vector<int> spawn(6);
    for (int& s : spawn) s = in.next();
    EXPECT_EQ(spawn, std::vector<int>({1, 0, 1, 0, 0, 1}));
    ASSERT_EQ(in.next(), 2); // boxes
    EXPECT_EQ(std::vector<int>({in.next(), in.next(), in.next()}), std::vector<int>({7, 12, 22}));
    EXPECT_EQ(std::vector<int>({in.next(), in.next(), in.next()}), std::vector<int>({12, 12, 31}));
    // Twelve values are read with no count before them, unlike enemies, boxes and platforms. The
    // zeros therefore have to be written too, or the platform count would be read from the wrong
    // place.
    std::vector<int> switches(12);
    for (int& s : switches) s = in.next();
    EXPECT_EQ(switches, std::vector<int>({1, 3, 12, 0, 0, 0, 2, 15, 12, 0, 0, 0}));
    ASSERT_EQ(in.next(), 2); // platforms
    EXPECT_EQ(std::vector<int>({in.next(), in.next(), in.next()}), std::vector<int>({10, 6, 1}));
    EXPECT_EQ(std::vector<int>({in.next(), in.next(), in.next()}), std::vector<int>({14, 4, 7}));
    // Comparing the reader's position with the file size catches extra bytes at the end, which the
    // field checks above would miss.
    EXPECT_EQ(in.at, in.bytes.size()) << "nothing follows the platforms";
}

// Turns the round-trip fixture into a source that breaks one limit.
struct BrokenSource {
    // Becomes part of the test name, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char* name;
    // A plain function pointer, so a case's lambda cannot capture anything. It gets its own copy
    // of the source to edit and return.
    std::string (*make)(std::string source);
    // Searched for anywhere in the compiler's output, so a fragment of the message is enough.
    const char* message;
};

// Changes only the first match. Without a match the text comes back as it was, which the ASSERT_NE
// in WithFileAndLine turns into a failure.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
    size_t at = s.find(from);
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

// The source must already end in a newline, or the first added line would join its last one. The
// lines come on top of what the source holds: the fixture's 2 boxes plus 9 make 11.
std::string withLines(std::string s, const std::string& line, int count) {
    for (int i = 0; i < count; ++i) s += line + "\n";
    return s;
}

// The inside of a row is filled with copies of its second character, so details such as platforms
// drawn in the grid are lost. Width 19 gives the first character, 17 copies and the last
// character. Rows need at least two characters and width must be at least 2, since width - 2 is
// used as a string length.
std::string gridWith(std::string s, int width) {
    // every grid row resized to `width` columns, walls kept at both ends
    std::istringstream in(s);
    std::string line, out;
    bool inGrid = false;
    while (std::getline(in, line)) {
        // "end" is tested before the resize and "grid" after it, so neither marker line is itself
        // stretched.
        if (line == "end") inGrid = false;
        if (inGrid) line = line.front() + std::string(width - 2, line[1]) + line.back();
        if (line == "grid") inGrid = true;
        out += line + "\n";
    }
    return out;
}

// The counting cases go one past the limit, starting from the fixture's two of each: 2 + 9 = 11
// boxes, 2 + 63 = 65 platforms, 2 + 255 = 257 enemies. Changing the number of objects in the
// fixture means changing these counts, and those in AcceptsTheLimitsThemselves.
const BrokenSource kBroken[] = {
    {"TooNarrow", [](std::string s) { return gridWith(s, 19); }, "outside 20..998"},
    {"TooWide", [](std::string s) { return gridWith(s, 999); }, "outside 20..998"},
    {"RaggedGrid", [](std::string s) { return replaced(s, "#..M...............#", "#..M..............#"); },
     "ragged grid"},
    {"UnknownCharacter", [](std::string s) { return replaced(s, "#..M....", "#..M..?."); },
     "unknown legend character '?'"},
    {"TileOver255", [](std::string s) { return replaced(s, "legend o 255", "legend o 256"); },
     "outside 0..255"},
    {"RosterSlotOver13", [](std::string s) { return replaced(s, "enemy 9 11 13", "enemy 9 11 14"); },
     "roster slot 14 outside 0..13"},
    {"ElevenBoxes", [](std::string s) { return withLines(s, "box 4 12 0", 9); }, "more than 10 item boxes"},
    {"Over64Platforms", [](std::string s) { return withLines(s, "platform 4 6 0", 63); },
     "more than 64 platforms"},
    {"Over256Enemies", [](std::string s) { return withLines(s, "enemy 4 11 0", 255); },
     "more than 256 enemies"},
    {"TextOver255",
     [](std::string s) { return replaced(s, "music tune.mp3", "music " + std::string(256, 'a')); },
     "longer than 255"},
};

// ScratchDir already brings in the googletest fixture base, so only the parameter interface is
// added; TestWithParam would bring in a second one.
class MapCompilerRefuses : public ScratchDir, public ::testing::WithParamInterface<BrokenSource> {};

TEST_P(MapCompilerRefuses, WithFileAndLine) {
    const BrokenSource& c = GetParam();
    std::string source = c.make(readAll(kFixtures / "Roundtrip_01.txt"));
    ASSERT_NE(source, readAll(kFixtures / "Roundtrip_01.txt")) << "the case did not change the source";
    fs::path file = dir / "Broken_01.txt";
    writeAll(file, source);
    RunResult r = run(quoted(kTools / "mapc") + " " + quoted(dir) + " " + quoted(file));
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    // Only the file name and the colon after it are checked here; ChunkedSourceRefused compares
    // exact line numbers.
    EXPECT_NE(r.output.find("Broken_01.txt:"), std::string::npos) << "names the file: " << r.output;
    EXPECT_FALSE(fs::exists(dir / "Broken_01.map")) << "no file written for a refused map";
}

// The name generator labels each case with its own name in place of an index.
INSTANTIATE_TEST_SUITE_P(Limits, MapCompilerRefuses, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.name); });

// The other side of the refusals above: the largest allowed counts and width must compile
// together. Only the exit status is checked, not the map's content.
TEST_F(MapCompiler, AcceptsTheLimitsThemselves) {
    std::string source = readAll(kFixtures / "Roundtrip_01.txt");
    source = withLines(source, "box 4 12 0", 8);      // 10 boxes
    source = withLines(source, "platform 4 6 0", 62); // 64 platforms
    source = withLines(source, "enemy 4 11 0", 254);  // 256 enemies
    fs::path file = dir / "Full_01.txt";
    // Widening last is fine, because gridWith copies the object lines after "end" unchanged.
    writeAll(file, gridWith(source, 998));
    RunResult r = run(quoted(kTools / "mapc") + " " + quoted(dir) + " " + quoted(file));
    EXPECT_EQ(r.status, 0) << r.output;
}

// ---- long maps written in chunks ------------------------------------------------

TEST_F(MapCompiler, BuildsASixHundredColumnMapFromChunks) {
    RunResult r = run(quoted(kTools / "mapc") + " " + quoted(dir) + " " + quoted(kFixtures / "Long_01.txt"));
    ASSERT_EQ(r.status, 0) << r.output;
    CompiledMap map = readCompiled(dir / "Long_01.map");
    ASSERT_EQ(map.width, 600);
    EXPECT_EQ(map.tile(1, 11), 8) << "entrance chunk at column 0";
    EXPECT_EQ(map.tile(14, 10), 33) << "first hill";
    // The hills repeat every 20 columns, so the thirteenth shows the first one's tile at 14 + 12 *
    // 20 = 254.
    EXPECT_EQ(map.tile(254, 10), 33) << "thirteenth hill, repeated side by side";
    EXPECT_EQ(map.tile(271, 13), 44) << "spike pit";
    EXPECT_EQ(map.tile(424, 1), 38);
    EXPECT_EQ(map.tile(464, 1), 38) << "the tower placed a third time";
    EXPECT_EQ(map.tile(435, 5), 0) << "columns no chunk covers take the fill";
    EXPECT_EQ(map.tile(300, 10), 38) << "cell override over a placed chunk";
    EXPECT_EQ(map.tile(503, 6), 33) << "rectangle override, corners included";
    EXPECT_EQ(map.tile(504, 6), 0);
    EXPECT_EQ(map.tile(330, 0), 36) << "the ceiling rectangle spans the whole map";
    EXPECT_EQ(map.tile(598, 11), 8) << "exit chunk";
    // Objects listed in a chunk move with each placement: the first and last enemy differ in
    // column, 16 and 566, but share row 7 and the last value 0. ASSERT protects the index 24
    // below.
    ASSERT_EQ(map.enemies.size(), 25u) << "one enemy per placed hill";
    EXPECT_EQ(map.enemies[0], std::vector<int>({16, 7, 0}));
    EXPECT_EQ(map.enemies[24], std::vector<int>({566, 7, 0}));
    ASSERT_EQ(map.platforms.size(), 25u);
    // Thirteen hills stand before the pit and take indexes 0..12, so index 13 is the next one.
    EXPECT_EQ(map.platforms[13], std::vector<int>({294, 6, 1})) << "first hill after the pit";
    EXPECT_EQ(map.boxes, std::vector<std::vector<int>>({{12, 12, 22}}));
}

// The round-trip fixture cut into two chunks, placed where they stood.
std::string inTwoChunks(const std::string& source) {
    std::istringstream in(source);
    std::string line, head, left = "chunk left\n", right = "chunk right\n", tail;
    bool inGrid = false, afterGrid = false;
    // Lines before the grid go to head and those after it to tail. The object lines stay outside
    // the chunks and so keep their map coordinates. The "grid" and "end" lines are dropped, since
    // each chunk gets its own "end" below.
    while (std::getline(in, line)) {
        if (line == "grid") {
            inGrid = true;
        } else if (inGrid && line == "end") {
            inGrid = false;
            afterGrid = true;
        } else if (inGrid) {
            // Columns 0..9 go left and 10..19 right. A row shorter than 10 characters would make
            // substr(10) throw.
            left += line.substr(0, 10) + "\n";
            right += line.substr(10) + "\n";
        } else {
            (afterGrid ? tail : head) += line + "\n";
        }
    }
    // The "width" line stands in for the width the grid gave. The place lines follow both chunks
    // because a chunk must be defined above its use, and right is placed before left to show that
    // the order across the map is free.
    return head + "width 20\n" + left + "end\n" + right + "end\nplace right 10\nplace left 0\n" + tail;
}

TEST_F(MapCompiler, ChunksGiveTheSameFileAsThePlainGrid) {
    std::string chunked = inTwoChunks(readAll(kFixtures / "Roundtrip_01.txt"));
    ASSERT_NE(chunked.find("place left 0"), std::string::npos);
    writeAll(dir / "Roundtrip_01.txt", chunked);
    fs::create_directories(dir / "out");
    // Both sources share a file name and so would produce the same map name; separate output
    // folders keep one from overwriting the other. With && the second compile runs only if the
    // first succeeds, so one status covers both.
    RunResult r = run(quoted(kTools / "mapc") + " " + quoted(dir / "out") + " " +
                      quoted(kFixtures / "Roundtrip_01.txt") + " && " + quoted(kTools / "mapc") + " " +
                      quoted(dir) + " " + quoted(dir / "Roundtrip_01.txt"));
    ASSERT_EQ(r.status, 0) << r.output;
    // Comparing whole files covers the header, attributes and object lists as well as the tiles.
    EXPECT_EQ(readAll(dir / "Roundtrip_01.map"), readAll(dir / "out" / "Roundtrip_01.map"));
}

// A chunked source that breaks one rule, and the exact line the refusal names.
struct BrokenChunks {
    const char* name;
    std::string lines; // appended after line 20 of kChunkBase
    // Counted from 1 over the whole source, so the first appended line is 21.
    int line;
    // Must follow the line number directly in the output, so it starts at the message's first
    // word.
    const char* message;
};

std::string chunkRows(int rows, const std::string& row) {
    std::string out;
    for (int i = 0; i < rows; ++i) out += row + "\n";
    return out;
}

// Lines 1-3 legend and width, 4-20 a chunk "a" five columns wide.
const std::string kChunkBase =
    "legend . 0\nlegend # 36\nwidth 20\nchunk a\n" + chunkRows(15, "#...#") + "end\n";

const BrokenChunks kBrokenChunks[] = {
    {"PastTheLastColumn", "place a 16\n", 21,
     "chunk \"a\" at column 16 ends at column 20, past the map's last column 19"},
    {"UnknownChunk", "place b 0\n", 21, "no chunk named \"b\" above this line"},
    {"UncoveredColumns", "repeat a 0 3\n", 3, "column 15 row 0 is covered by no chunk"},
    {"CellBelowTheMap", "repeat a 0 4\ncell 3 15 #\n", 22, "cell outside the map's rows 0..14"},
    {"CellPastTheMap", "repeat a 0 4\ncell 20 3 #\n", 22, "column 20 past the map's last column 19"},
    {"UnknownOverrideCharacter", "repeat a 0 4\nrect 1 1 2 2 ?\n", 22, "unknown legend character '?'"},
    {"RectCornersSwapped", "repeat a 0 4\nrect 5 5 2 2 #\n", 22,
     "rect corners must be top-left then bottom-right"},
    {"RaggedChunk", "chunk c\n" + chunkRows(6, "..") + "...\n" + chunkRows(8, "..") + "end\n", 28,
     "ragged chunk \"c\": row 6 has 3 columns, row 0 has 2"},
    {"ShortChunk", "chunk c\n" + chunkRows(14, "..") + "end\n", 21, "chunk \"c\" has 14 rows, needs 15"},
    {"UnknownChunkCharacter", "chunk c\n" + chunkRows(3, "...") + ".?.\n" + chunkRows(11, "...") + "end\n",
     25, "unknown legend character '?' at column 1 of chunk \"c\""},
    {"SameChunkTwice", "chunk a\n", 21, "second chunk named \"a\""},
    {"SwitchInsideAChunk", "chunk c\n" + chunkRows(15, "..") + "switch 0 1 1 1\nend\n", 37,
     "a chunk holds only rows and enemy, box or platform lines"},
    {"GridAfterWidth", "grid\n" + chunkRows(15, std::string(20, '.')) + "end\n", 21,
     "a grid and a \"width\" line"},
    {"RepeatWithoutCount", "repeat a 0\n", 21, "repeat needs a chunk name, a column and a count"},
};

// googletest finds this by argument lookup, so it must stay in the namespace of BrokenChunks.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const BrokenChunks& c, std::ostream* out) {
    *out << c.name;
}

class ChunkedSourceRefused : public ScratchDir, public ::testing::WithParamInterface<BrokenChunks> {};

TEST_P(ChunkedSourceRefused, AtTheLineThatBreaksTheRule) {
    const BrokenChunks& c = GetParam();
    fs::path file = dir / "Broken_01.txt";
    writeAll(file, kChunkBase + c.lines);
    RunResult r = run(quoted(kTools / "mapc") + " " + quoted(dir) + " " + quoted(file));
    EXPECT_NE(r.status, 0);
    // File, line and message are joined into one string, so a correct message reported at another
    // line still fails.
    std::string expected = "Broken_01.txt:" + std::to_string(c.line) + ": " + c.message;
    EXPECT_NE(r.output.find(expected), std::string::npos) << "wanted: " << expected << "\ngot: " << r.output;
    EXPECT_FALSE(fs::exists(dir / "Broken_01.map"));
}

INSTANTIATE_TEST_SUITE_P(Rules, ChunkedSourceRefused, ::testing::ValuesIn(kBrokenChunks),
                         [](const auto& info) { return std::string(info.param.name); });

// The included file supplies both the legend and the chunk, while the main file only sets the
// width and places the copies.
TEST_F(MapCompiler, ChunksMayComeFromAnIncludedFile) {
    writeAll(dir / "pieces.inc", "legend . 0\nlegend # 36\nchunk a\n" + chunkRows(15, "#...#") + "end\n");
    writeAll(dir / "Shared_01.txt", "include pieces.inc\nwidth 20\nrepeat a 0 4\n");
    RunResult r = run(quoted(kTools / "mapc") + " " + quoted(dir) + " " + quoted(dir / "Shared_01.txt"));
    ASSERT_EQ(r.status, 0) << r.output;
    CompiledMap map = readCompiled(dir / "Shared_01.map");
    // Four copies of five columns fill the 20. Column 15 starts the fourth copy with its wall, 36,
    // and column 16 is the empty tile after it.
    EXPECT_EQ(map.tile(15, 7), 36);
    EXPECT_EQ(map.tile(16, 7), 0);
}

} // namespace
