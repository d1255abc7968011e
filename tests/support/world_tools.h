// The world tools' suites: where the built tools and the fixtures are, the
// tools run as processes, a scratch folder per test, and binary maps read
// back as the game reads them.
#pragma once

#include "support/tool_process.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace world_tools {

namespace fs = std::filesystem;

inline const fs::path kTools = fs::path(PORUKANE_BINARY_DIR) / "tools" / "content" / "world";
inline const fs::path kFixtures = fs::path(PORUKANE_SOURCE_DIR) / "tests" / "fixtures" / "world";
inline const fs::path kGame = PORUKANE_GAME_DIR;

using RunResult = ToolRun;

inline RunResult run(const std::string& command) {
    return runTool(command);
}

inline std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeAll(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// A fresh folder under the system's temporary directory, removed afterwards.
class ScratchDir : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = fs::temp_directory_path() / ("porukane_world_" + std::to_string(getpid()) + "_" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

// Reads a binary map the way the game does: little-endian int32s and texts of
// length, bytes and a zero.
struct MapReader {
    std::string bytes;
    size_t at = 0;
    int32_t next() {
        EXPECT_LE(at + 4, bytes.size()) << "read past the end";
        if (at + 4 > bytes.size()) return 0;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
        at += 4;
        return static_cast<int32_t>(v);
    }
    std::string text() {
        int32_t length = next();
        std::string t = bytes.substr(at, static_cast<size_t>(length));
        EXPECT_EQ(bytes[at + length], '\0') << "text without its zero byte";
        at += length + 1;
        return t;
    }
};

// Tiles and objects of a compiled map, read back the way the game reads them.
struct CompiledMap {
    int width = 0;
    std::vector<int> tiles, attributes;
    std::vector<std::vector<int>> enemies, boxes, switches, platforms;
    int tile(int column, int row) const { return tiles[row * width + column]; }
    int attribute(int column, int row) const { return attributes[tile(column, row)]; }
    bool solid(int column, int row) const { return attribute(column, row) > 10; }
};

inline std::vector<std::vector<int>> readPlacements(MapReader& in) {
    std::vector<std::vector<int>> list(in.next());
    for (auto& p : list) p = {in.next(), in.next(), in.next()};
    return list;
}

inline CompiledMap readCompiled(const fs::path& file) {
    MapReader in{readAll(file)};
    CompiledMap map;
    in.next();
    for (int i = 0; i < 4; ++i) in.text();
    map.width = in.next();
    map.tiles.resize(15 * map.width);
    for (int& t : map.tiles) t = in.next();
    map.attributes.resize(256);
    for (int& a : map.attributes) a = in.next();
    map.enemies = readPlacements(in);
    for (int i = 0; i < 6; ++i) in.next();
    map.boxes = readPlacements(in);
    map.switches.resize(4);
    for (auto& s : map.switches) s = {in.next(), in.next(), in.next()};
    map.platforms = readPlacements(in);
    return map;
}

} // namespace world_tools
