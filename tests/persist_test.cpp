// Save slots: the record's layout and order, the checksum rules, and what a
// missing, short, damaged or unwritable file does to the live state.
#include "field/reset_world.h"
#include "frame/game_state.h"
#include "game/startup.h"
#include "hero/player_state.h"
#include "items/item_catalogue.h"
#include "persist/save_slots.h"
#include "support/temp_folder.h"
#include "world/world_flags.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Byte offsets of the record.
constexpr int boxRowOneOffset = 40;
constexpr int switchRowOneOffset = 40040;
constexpr int shopOffset = 56040;
constexpr int bossOffset = 56440;
constexpr int maxLifeOffset = 56568;
constexpr int shotLevelOffset = 56596;
constexpr int coinsOffset = 56616;
constexpr int keysOffset = 56620;
constexpr int ownedItemOffset = 56624;
constexpr int checksumOffset = 56668;

int32_t wordAt(const std::string& bytes, int offset) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + i])) << (8 * i);
    return static_cast<int32_t>(value);
}

void setWordAt(std::string& bytes, int offset, int32_t word) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(static_cast<uint32_t>(word) >> (8 * i));
}

// A game well under way: every saved field differs from the new game.
void playSomeGame() {
    resetWorld();
    player.maxLife = 176;
    player.maxMagic = 160;
    player.magicRecoveryLevel = 2;
    player.defenceLevel = 3;
    player.speedLevel = 4;
    player.jumpLevel = 5;
    player.shieldLevel = 2;
    for (int kind = 0; kind < shotKindCount; ++kind) player.shotLevel[kind] = kind + 1;
    player.coins = 1234;
    player.keys = 7;
    for (int i = 0; i < ownedItemCount; ++i) player.ownedItem[i] = i % 2;
    worldFlags.itemBoxOpened[0][3] = 1;
    worldFlags.itemBoxOpened[1][0] = 1;
    worldFlags.itemBoxOpened[1000][9] = 1;
    worldFlags.mapSwitchUsed[1][0] = 1;
    worldFlags.mapSwitchUsed[1000][3] = 1;
    worldFlags.shopItemBought[99] = 1;
    worldFlags.bossDefeated[31] = 1;
    // Not saved: the state of the moment.
    player.life = 3;
    player.shownLife = 4;
    player.magic = 1.5;
}

class SaveSlotTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder.path() / "save");
        game.baseFolder.assign(folder.native().c_str());
    }
    fs::path slotFile(const std::string& name) const { return folder.path() / "save" / name; }
    std::string writeAndLoad(int slot) {
        EXPECT_EQ(writeSaveSlot(slot), 1);
        return readWholeFile(slotFile("SaveData0" + std::to_string(slot) + ".sav"));
    }

    TempFolder folder;
};

TEST_F(SaveSlotTest, FreshSaveIsExactlyOneRecordAndReadsBackFieldForField) {
    playSomeGame();
    PlayerState saved = player;
    WorldFlags savedFlags = worldFlags;
    std::string bytes = writeAndLoad(1);
    ASSERT_EQ(bytes.size(), 56672u);

    resetWorld();
    ASSERT_EQ(readSaveSlot(1), 1);
    EXPECT_EQ(std::memcmp(&worldFlags, &savedFlags, sizeof worldFlags), 0);
    EXPECT_EQ(player.maxLife, saved.maxLife);
    EXPECT_EQ(player.maxMagic, saved.maxMagic);
    EXPECT_EQ(player.magicRecoveryLevel, saved.magicRecoveryLevel);
    EXPECT_EQ(player.defenceLevel, saved.defenceLevel);
    EXPECT_EQ(player.speedLevel, saved.speedLevel);
    EXPECT_EQ(player.jumpLevel, saved.jumpLevel);
    EXPECT_EQ(player.shieldLevel, saved.shieldLevel);
    for (int kind = 0; kind < shotKindCount; ++kind) EXPECT_EQ(player.shotLevel[kind], saved.shotLevel[kind]);
    EXPECT_EQ(player.coins, saved.coins);
    EXPECT_EQ(player.keys, saved.keys);
    for (int i = 0; i < ownedItemCount; ++i) EXPECT_EQ(player.ownedItem[i], saved.ownedItem[i]) << i;
}

TEST_F(SaveSlotTest, WordsLieInFileOrderAsLittleEndian) {
    playSomeGame();
    player.coins = -2; // shows the byte order and the sign
    std::string bytes = writeAndLoad(2);
    EXPECT_EQ(wordAt(bytes, 3 * 4), 1);                                // box row 0, index 3
    EXPECT_EQ(wordAt(bytes, boxRowOneOffset), 1);                      // row 1, index 0
    EXPECT_EQ(wordAt(bytes, boxRowOneOffset + (999 * 10 + 9) * 4), 1); // row 1000, index 9
    EXPECT_EQ(wordAt(bytes, switchRowOneOffset), 1);
    EXPECT_EQ(wordAt(bytes, switchRowOneOffset + (999 * 4 + 3) * 4), 1);
    EXPECT_EQ(wordAt(bytes, shopOffset + 99 * 4), 1);
    EXPECT_EQ(wordAt(bytes, bossOffset + 31 * 4), 1);
    const int numbers[] = {176, 160, 2, 3, 4, 5, 2};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(wordAt(bytes, maxLifeOffset + 4 * i), numbers[i]) << i;
    for (int kind = 0; kind < shotKindCount; ++kind)
        EXPECT_EQ(wordAt(bytes, shotLevelOffset + 4 * kind), kind + 1);
    EXPECT_EQ(bytes.substr(coinsOffset, 4), std::string("\xFE\xFF\xFF\xFF", 4));
    EXPECT_EQ(wordAt(bytes, keysOffset), 7);
    EXPECT_EQ(wordAt(bytes, ownedItemOffset + 4 * 9), 1);
    // Flags count 1 each (6 set in the blocks, 5 owned items), the numbers
    // and row 0 by value.
    int32_t expected = 1 + 6 + (176 + 160 + 2 + 3 + 4 + 5 + 2) + (1 + 2 + 3 + 4 + 5) + (-2 + 7) + 5;
    EXPECT_EQ(wordAt(bytes, checksumOffset), expected);
}

TEST_F(SaveSlotTest, ReadingFillsLifeAndMagicWhateverTheyWere) {
    playSomeGame();
    writeSaveSlot(1);
    player.life = player.shownLife = 1;
    player.magic = 0;
    ASSERT_EQ(readSaveSlot(1), 1);
    EXPECT_EQ(player.life, 176);
    EXPECT_EQ(player.shownLife, 176);
    EXPECT_EQ(player.magic, 160.0);
}

struct FlagEdit {
    const char* what;
    int offset;
    int32_t from;
    int32_t to;
    bool checksumHolds;
};

std::ostream& operator<<(std::ostream& out, const FlagEdit& edit) {
    return out << edit.what;
}

class ChecksumRuleTest : public SaveSlotTest, public ::testing::WithParamInterface<FlagEdit> {};

TEST_P(ChecksumRuleTest, EditedWord) {
    const FlagEdit& edit = GetParam();
    resetWorld();
    std::string bytes = writeAndLoad(1);
    // Put the word's starting value in through the live state's own save.
    setWordAt(bytes, edit.offset, edit.from);
    resetWorld();
    int32_t sum = wordAt(bytes, checksumOffset);
    if (edit.from == 1 || edit.offset < boxRowOneOffset) sum += edit.from;
    setWordAt(bytes, checksumOffset, sum);
    writeWholeFile(slotFile("SaveData01.sav"), bytes);
    ASSERT_EQ(readSaveSlot(1), 1) << "the starting file must be valid";

    setWordAt(bytes, edit.offset, edit.to);
    writeWholeFile(slotFile("SaveData01.sav"), bytes);
    EXPECT_EQ(readSaveSlot(1), edit.checksumHolds ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    FlagWords, ChecksumRuleTest,
    ::testing::Values(FlagEdit{"box row 1 from 1 to 0", boxRowOneOffset, 1, 0, false},
                      FlagEdit{"box row 1000 from 0 to 1", boxRowOneOffset + 9999 * 4, 0, 1, false},
                      FlagEdit{"box row 500 from 0 to 2", boxRowOneOffset + 4990 * 4, 0, 2, true},
                      FlagEdit{"switch from 1 to 0", switchRowOneOffset + 8, 1, 0, false},
                      FlagEdit{"switch from 0 to 2", switchRowOneOffset + 8, 0, 2, true},
                      FlagEdit{"shop offer from 0 to 1", shopOffset, 0, 1, false},
                      FlagEdit{"boss from 1 to 0", bossOffset + 4, 1, 0, false},
                      FlagEdit{"owned item from 0 to 2", ownedItemOffset, 0, 2, true},
                      FlagEdit{"box row 0 from 0 to 2", 0, 0, 2, false},
                      FlagEdit{"box row 0 from 1 to 0", 36, 1, 0, false}));

TEST_F(SaveSlotTest, RowZeroWordsCountByValue) {
    resetWorld();
    worldFlags.itemBoxOpened[0][0] = 5;
    std::string bytes = writeAndLoad(1);
    // Moving 1 from a row-0 word to maxLife keeps the sum: by value, both.
    setWordAt(bytes, 0, 4);
    setWordAt(bytes, maxLifeOffset, wordAt(bytes, maxLifeOffset) + 1);
    writeWholeFile(slotFile("SaveData01.sav"), bytes);
    ASSERT_EQ(readSaveSlot(1), 1);
    EXPECT_EQ(worldFlags.itemBoxOpened[0][0], 4);
    EXPECT_EQ(player.maxLife, 129);
}

// The record is accepted, and what no play could reach is held where play
// stops, so the next gain cannot run past the limits of int.
TEST_F(SaveSlotTest, ChecksumWrapsInThirtyTwoBitsAndHugeValuesAreHeldInReach) {
    resetWorld();
    player.maxLife = INT_MAX;
    player.maxMagic = INT_MIN;
    player.jumpLevel = INT_MAX;
    player.shotLevel[2] = -7;
    player.coins = INT_MAX;
    player.keys = INT_MIN;
    writeSaveSlot(3);
    resetWorld();
    ASSERT_EQ(readSaveSlot(3), 1);
    EXPECT_EQ(player.maxLife, statLimit);
    EXPECT_EQ(player.life, statLimit);
    EXPECT_EQ(player.maxMagic, 0);
    EXPECT_EQ(player.jumpLevel, levelLimit);
    EXPECT_EQ(player.shotLevel[2], 0);
    EXPECT_EQ(player.coins, coinLimit);
    EXPECT_EQ(player.keys, 0);
}

TEST_F(SaveSlotTest, DamagedFileLeavesTheNewGameState) {
    playSomeGame();
    std::string bytes = writeAndLoad(1);
    setWordAt(bytes, checksumOffset, wordAt(bytes, checksumOffset) + 1);
    writeWholeFile(slotFile("SaveData01.sav"), bytes);
    playSomeGame();
    EXPECT_EQ(readSaveSlot(1), 0);
    EXPECT_EQ(player.maxLife, 128);
    EXPECT_EQ(player.coins, 0);
    EXPECT_EQ(player.keys, 5);
    EXPECT_EQ(worldFlags.bossDefeated[31], 0);
    EXPECT_EQ(worldFlags.itemBoxOpened[0][3], 0);
}

TEST_F(SaveSlotTest, ShortFileIsTreatedAsDamagedAndNothingIsHalfRead) {
    playSomeGame();
    std::string bytes = writeAndLoad(1);
    // The first half is a perfectly good start of the record.
    writeWholeFile(slotFile("SaveData01.sav"), bytes.substr(0, 56668));
    playSomeGame();
    EXPECT_EQ(readSaveSlot(1), 0);
    EXPECT_EQ(worldFlags.itemBoxOpened[0][3], 0);
    EXPECT_EQ(player.maxLife, 128);
    writeWholeFile(slotFile("SaveData01.sav"), "");
    EXPECT_EQ(readSaveSlot(1), 0);
}

TEST_F(SaveSlotTest, BytesAfterTheChecksumAreIgnored) {
    playSomeGame();
    std::string bytes = writeAndLoad(1);
    writeWholeFile(slotFile("SaveData01.sav"), bytes + "trailing garbage");
    resetWorld();
    EXPECT_EQ(readSaveSlot(1), 1);
    EXPECT_EQ(player.coins, 1234);
}

TEST_F(SaveSlotTest, MissingFileChangesNothing) {
    playSomeGame();
    EXPECT_EQ(readSaveSlot(2), 0);
    EXPECT_EQ(player.coins, 1234);
    EXPECT_EQ(player.life, 3);
    EXPECT_EQ(worldFlags.bossDefeated[31], 1);
}

TEST_F(SaveSlotTest, FolderInTheSlotsPlaceCountsAsMissing) {
    fs::create_directories(slotFile("SaveData01.sav"));
    playSomeGame();
    EXPECT_EQ(readSaveSlot(1), 0);
    EXPECT_EQ(player.coins, 1234);
}

TEST_F(SaveSlotTest, DebugStartSavesUnderSlotMinusOne) {
    playSomeGame();
    EXPECT_EQ(writeSaveSlot(-1), 1);
    EXPECT_TRUE(fs::is_regular_file(slotFile("SaveData0-1.sav")));
    resetWorld();
    EXPECT_EQ(readSaveSlot(-1), 1);
    EXPECT_EQ(player.maxLife, 176);
}

TEST_F(SaveSlotTest, MissingSaveFolderIsCreated) {
    fs::remove_all(folder.path() / "save");
    playSomeGame();
    EXPECT_EQ(writeSaveSlot(1), 1);
    EXPECT_EQ(fs::file_size(slotFile("SaveData01.sav")), 56672u);
}

TEST_F(SaveSlotTest, FailedWriteIsReportedAndLeavesNothingBehind) {
    playSomeGame();
    // The slot's name is taken by a folder: the record cannot replace it.
    fs::create_directories(slotFile("SaveData01.sav") / "inside");
    EXPECT_EQ(writeSaveSlot(1), 0);
    EXPECT_TRUE(fs::is_directory(slotFile("SaveData01.sav") / "inside"));
    int leftovers = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.path() / "save"))
        if (entry.path().filename() != "SaveData01.sav") ++leftovers;
    EXPECT_EQ(leftovers, 0);
}

// A damaged slot reads as "NO DATA"; saving over it first keeps its bytes
// as SaveData0N.sav.bad (the latest damaged one) and says so.
TEST_F(SaveSlotTest, SavingOverADamagedSlotKeepsItBesideTheNewOne) {
    playSomeGame();
    for (const std::string& damaged :
         {std::string("short and broken"), std::string("a second, later damage")}) {
        writeWholeFile(slotFile("SaveData02.sav"), damaged);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(writeSaveSlot(2), 1);
        std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("SaveData02.sav.bad"), std::string::npos) << said;
        EXPECT_EQ(readWholeFile(slotFile("SaveData02.sav.bad")), damaged);
        EXPECT_EQ(fs::file_size(slotFile("SaveData02.sav")), 56672u);
    }
    // A sound slot, or none at all, is simply replaced.
    fs::remove(slotFile("SaveData02.sav.bad"));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(writeSaveSlot(2), 1);
    EXPECT_EQ(writeSaveSlot(3), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(fs::exists(slotFile("SaveData02.sav.bad")));
    EXPECT_FALSE(fs::exists(slotFile("SaveData03.sav.bad")));
}

TEST_F(SaveSlotTest, FailedWriteKeepsTheOldSlot) {
    playSomeGame();
    std::string old = writeAndLoad(2);
    // The save folder becomes unusable as a folder: its path is now a file's.
    fs::path saveFolder = folder.path() / "save";
    fs::rename(saveFolder, folder.path() / "kept");
    writeWholeFile(saveFolder, "not a folder");
    player.coins = 1;
    EXPECT_EQ(writeSaveSlot(2), 0);
    fs::remove(saveFolder);
    fs::rename(folder.path() / "kept", saveFolder);
    EXPECT_EQ(readWholeFile(slotFile("SaveData02.sav")), old);
}

} // namespace
