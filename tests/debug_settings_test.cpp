// The debug start-up settings of debug.ini: the switch, the map and position,
// every player value, and values held in reach.
#include "frame/game_state.h"
#include "hero/player_state.h"
#include "items/item_catalogue.h"
#include "persist/debug_settings.h"
#include "persist/save_slots.h"
#include "player/demo_play.h"
#include "support/bmp_writer.h"
#include "support/field_harness.h"
#include "support/wav_writer.h"
#include "support/world_fixture.h"
#include "world/area.h"

#include <gtest/gtest.h>

#include <climits>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using namespace world_fixture;

namespace {

// ---- debug settings ----------------------------------------------------------------

class DebugSettingsTest : public WorldTest {
protected:
    // Binary mode keeps the \r\n line ends exactly as the tests spell them, and truncation lets a
    // test write the file again in a loop without text left over from the pass before.
    void writeDebugFile(const std::string& lines) {
        std::ofstream out(fs::path(harness::gameFolder()) / "debug.ini", std::ios::binary | std::ios::trunc);
        out << lines;
    }
    // The settings are read from a fixed name in the game folder, so a file left behind would
    // switch on a debug start in a later test. fs::remove does not throw when the file is already
    // gone.
    void TearDown() override { fs::remove(fs::path(harness::gameFolder()) / "debug.ini"); }
};

TEST_F(DebugSettingsTest, SwitchOffOrMissingChangesNothing) {
    for (const char* text :
         {"[DebugUse]\r\ndebug.iniを使用するか=0\r\n[MapData]\r\nマップファイル=Main_01\r\n",
          "[MapData]\r\nマップファイル=Main_01\r\n", ""}) {
        writeDebugFile(text);
        // Scene and map are set afresh for every text, so a value changed by one pass cannot make
        // the next pass look right or wrong.
        game.scene = sceneTitle;
        area.mapName.assign("Before_01");
        EXPECT_EQ(readDebugSettings(), 0);
        EXPECT_EQ(game.scene, sceneTitle);
        EXPECT_EQ(mapName(), "Before_01");
    }
}

TEST_F(DebugSettingsTest, ReadsMapPositionAndEveryPlayerValue) {
    writeDebugFile("[DebugUse]\r\ndebug.iniを使用するか=1\r\nDEMOプレイするか=1\r\n"
                   "[MapData]\r\nマップファイル=Slime_01\r\nX座標=10\r\nY座標=7\r\n"
                   "[PlayerData]\r\nライフポイント=200\r\nマジックポイント=150\r\nディフェンスLV=2\r\n"
                   "スピードLV=3\r\nジャンプLV=4\r\nシールドLV=5\r\nマジック自然回復LV=6\r\n"
                   "ノーマルショットLV=7\r\nワイドショットLV=8\r\nレーザーショットLV=9\r\n"
                   "ブレイクショットLV=10\r\nマジカルショットLV=11\r\n所持コイン数=1234\r\n所持鍵数=12\r\n");
    EXPECT_EQ(readDebugSettings(), 1);
    EXPECT_EQ(mapName(), "Slime_01");
    EXPECT_EQ(player.x, 10);
    EXPECT_EQ(player.y, 7);
    EXPECT_EQ(demoPlay, 1);
    EXPECT_EQ(player.maxLife, 200);
    EXPECT_EQ(player.maxMagic, 150);
    EXPECT_EQ(player.defenceLevel, 2);
    EXPECT_EQ(player.speedLevel, 3);
    EXPECT_EQ(player.jumpLevel, 4);
    EXPECT_EQ(player.shieldLevel, 5);
    EXPECT_EQ(player.magicRecoveryLevel, 6);
    // The five shot keys fill shotLevel in the order they stand in the file: normal shot at index
    // 0 with 7, up to magical shot at index 4 with 11.
    for (int kind = 0; kind < 5; ++kind) EXPECT_EQ(player.shotLevel[kind], 7 + kind);
    EXPECT_EQ(player.coins, 1234);
    EXPECT_EQ(player.keys, 12);
    EXPECT_EQ(currentSlot, -1);
    EXPECT_EQ(game.scene, sceneField);
}

// The two switches are read differently: 5 still turns the settings on, but a demo value of 2
// leaves demoPlay at 0. Keys that are absent give 0, not a default or the value held before.
TEST_F(DebugSettingsTest, MissingKeysGiveZeroAndDemoNeedsExactlyOne) {
    writeDebugFile("[DebugUse]\r\ndebug.iniを使用するか=5\r\nDEMOプレイするか=2\r\n"
                   "[MapData]\r\nマップファイル=Main_01\r\n");
    EXPECT_EQ(readDebugSettings(), 1);
    EXPECT_EQ(demoPlay, 0);
    EXPECT_EQ(player.x, 0);
    EXPECT_EQ(player.maxLife, 0);
    EXPECT_EQ(player.keys, 0);
    EXPECT_EQ(player.shotLevel[0], 0);
}

// Every value is taken as the number conversion gives it, however far from
// what play could reach: arithmetic with it saturates instead.
TEST_F(DebugSettingsTest, HugePlayerValuesAreKeptAsRead) {
    // 99999999999 does not fit an int and ends at INT_MAX, while -5, 101 and both int limits come
    // through unchanged.
    writeDebugFile("[DebugUse]\r\ndebug.iniを使用するか=1\r\n[MapData]\r\nマップファイル=Main_01\r\n"
                   "[PlayerData]\r\nライフポイント=2147483647\r\nマジックポイント=-5\r\n"
                   "ディフェンスLV=-2147483648\r\nスピードLV=99999999999\r\nマジカルショットLV=2147483647\r\n"
                   "ジャンプLV=5000\r\n所持コイン数=2147483647\r\n所持鍵数=101\r\n");
    EXPECT_EQ(readDebugSettings(), 1);
    EXPECT_EQ(player.maxLife, INT_MAX);
    EXPECT_EQ(player.maxMagic, -5);
    EXPECT_EQ(player.defenceLevel, INT_MIN);
    EXPECT_EQ(player.speedLevel, INT_MAX);
    EXPECT_EQ(player.shotLevel[4], INT_MAX);
    EXPECT_EQ(player.jumpLevel, 5000);
    EXPECT_EQ(player.coins, INT_MAX);
    EXPECT_EQ(player.keys, 101);
}

TEST_F(DebugSettingsTest, HugeTilePositionsAreHeld) {
    // Unlike the player values, positions are bounded on both sides. X is too large even for int
    // and ends at debugTileLimit; Y is INT_MIN and ends at the negative limit. A tile becomes
    // pixels by a factor of 32 (tile 10 starts at 320), which would overflow for numbers of this
    // size.
    writeDebugFile("[DebugUse]\r\ndebug.iniを使用するか=1\r\n"
                   "[MapData]\r\nマップファイル=Main_01\r\nX座標=99999999999\r\nY座標=-2147483648\r\n");
    EXPECT_EQ(readDebugSettings(), 1);
    EXPECT_EQ(player.x, debugTileLimit);
    EXPECT_EQ(player.y, -debugTileLimit);
}
} // namespace
