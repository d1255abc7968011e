// Save slots: the record's layout and order, the checksum rules, and what a
// missing, short, damaged or unwritable file does to the live state.
#include "field/reset_world.h"
#include "frame/game_state.h"
#include "game/startup.h"
#include "hero/player_state.h"
#include "items/item_catalogue.h"
#include "kit/system.h"
#include "persist/save_slots.h"
#include "support/temp_folder.h"
#include "world/world_flags.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Byte offsets of the record.
constexpr int boxRowOneOffset = 40;
// Box rows 0 to 1000 of ten words each fill bytes 0 to 40039, so the switches start here with row
// 1; their row 0 has no place in the record.
constexpr int switchRowOneOffset = 40040;
// 1000 switch rows of four words take 16000 bytes: 40040 + 16000 = 56040.
constexpr int shopOffset = 56040;
constexpr int bossOffset = 56440;
// Seven words start here: maxLife, maxMagic, magicRecoveryLevel, defenceLevel, speedLevel,
// jumpLevel and shieldLevel, in that order.
constexpr int maxLifeOffset = 56568;
constexpr int shotLevelOffset = 56596;
constexpr int coinsOffset = 56616;
constexpr int keysOffset = 56620;
constexpr int ownedItemOffset = 56624;
// The checksum is the last word, so a whole record is 56668 + 4 = 56672 bytes.
constexpr int checksumOffset = 56668;

// Builds the word from single bytes, lowest first, so the result doesn't depend on the host's byte
// order. The inner cast to uint8_t matters where char is signed: without it a byte such as 0xFE
// would sign-extend and set the upper bits too.
int32_t wordAt(const std::string& bytes, int offset) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + i])) << (8 * i);
    return static_cast<int32_t>(value);
}

// Changes the word in the buffer only. The checksum stays as it was, which the tests use to make a
// record disagree with its own sum.
void setWordAt(std::string& bytes, int offset, int32_t word) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(static_cast<uint32_t>(word) >> (8 * i));
}

// A game well under way: every saved field differs from the new game.
void playSomeGame() {
    // The player and the world flags are globals that outlive a test, so this clears what an
    // earlier one left before the values go in.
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
    // Odd indices are owned: 1, 3, 5, 7 and 9, which gives the five owned items in the checksum
    // sum further down.
    for (int i = 0; i < ownedItemCount; ++i) player.ownedItem[i] = i % 2;
    // The flags sit at the edges of their tables: row 0, the first cell of row 1 and the last cell
    // of row 1000. A row or column off by one in the layout would move them.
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

// Gives each test its own save folder and points the game at it. It doesn't reset the live state,
// so a test calls playSomeGame or resetWorld before relying on it.
class SaveSlotTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder.path() / "save");
        game.baseFolder.assign(folder.native().c_str());
    }
    fs::path slotFile(const std::string& name) const { return folder.path() / "save" / name; }
    // Saves the live state and returns the raw bytes of the file; it doesn't read the slot back
    // into the game. The check is an EXPECT because gtest's ASSERT macros only work in functions
    // returning void.
    std::string writeAndLoad(int slot) {
        EXPECT_EQ(writeSaveSlot(slot), 1);
        return readWholeFile(slotFile("SaveData0" + std::to_string(slot) + ".sav"));
    }

    TempFolder folder;
};

TEST_F(SaveSlotTest, FreshSaveIsExactlyOneRecordAndReadsBackFieldForField) {
    playSomeGame();
    // Copies are taken before resetWorld wipes the globals, or the comparison would be against the
    // reset values.
    PlayerState saved = player;
    WorldFlags savedFlags = worldFlags;
    std::string bytes = writeAndLoad(1);
    ASSERT_EQ(bytes.size(), 56672u);

    resetWorld();
    ASSERT_EQ(readSaveSlot(1), 1);
    // Compares the whole struct, including switch row 0, which the record doesn't hold; that row
    // matches because playSomeGame never sets it. The player is compared by field instead, since
    // reading refills life and magic.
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
    // As a 32-bit word -2 is 0xFFFFFFFE, so the lowest byte FE must come first in the file.
    player.coins = -2; // shows the byte order and the sign
    std::string bytes = writeAndLoad(2);
    EXPECT_EQ(wordAt(bytes, 3 * 4), 1);                                // box row 0, index 3
    EXPECT_EQ(wordAt(bytes, boxRowOneOffset), 1);                      // row 1, index 0
    // (999 * 10 + 9) * 4 + 40 = 40036, the last box word, directly before the switches at 40040.
    EXPECT_EQ(wordAt(bytes, boxRowOneOffset + (999 * 10 + 9) * 4), 1); // row 1000, index 9
    EXPECT_EQ(wordAt(bytes, switchRowOneOffset), 1);
    // (999 * 4 + 3) * 4 + 40040 = 56036, the last switch word, directly before the shop at 56040.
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
    // The sum is 1 + 6 + 352 + 15 + 5 + 5 = 384. The leading 1 is box row 0, index 3, and the -2
    // coins enter as a signed value.
    EXPECT_EQ(wordAt(bytes, checksumOffset), expected);
}

TEST_F(SaveSlotTest, ReadingFillsLifeAndMagicWhateverTheyWere) {
    playSomeGame();
    writeSaveSlot(1);
    // Puts life and magic far from their maxima after the save, so the full values below can only
    // come from the read: 176 and 160 are the saved maxima.
    player.life = player.shownLife = 1;
    player.magic = 0;
    ASSERT_EQ(readSaveSlot(1), 1);
    EXPECT_EQ(player.life, 176);
    EXPECT_EQ(player.shownLife, 176);
    EXPECT_EQ(player.magic, 160.0);
}

// One edit of one word: the record is valid with the value from, then the word becomes to while
// the checksum stays. checksumHolds tells whether the old sum should still match.
struct FlagEdit {
    const char* what;
    int offset;
    int32_t from;
    int32_t to;
    bool checksumHolds;
};

// Lets gtest name a failing case by its text instead of dumping the struct's bytes.
std::ostream& operator<<(std::ostream& out, const FlagEdit& edit) {
    return out << edit.what;
}

class ChecksumRuleTest : public SaveSlotTest, public ::testing::WithParamInterface<FlagEdit> {};

// Works in two stages. First it builds a record that holds the starting value and a matching
// checksum, and proves that it loads. Then it changes only the word, so the second read shows
// whether the checksum notices that change.
TEST_P(ChecksumRuleTest, EditedWord) {
    const FlagEdit& edit = GetParam();
    resetWorld();
    std::string bytes = writeAndLoad(1);
    // Put the word's starting value in through the live state's own save.
    setWordAt(bytes, edit.offset, edit.from);
    resetWorld();
    int32_t sum = wordAt(bytes, checksumOffset);
    // Corrects the sum for the starting value by the record's own rule: flag words outside box row
    // 0 add 1 only when they equal 1, while row 0 adds its value. A starting value of 0 adds
    // nothing. This relies on the edited words being 0 in a new game.
    if (edit.from == 1 || edit.offset < boxRowOneOffset) sum += edit.from;
    setWordAt(bytes, checksumOffset, sum);
    writeWholeFile(slotFile("SaveData01.sav"), bytes);
    ASSERT_EQ(readSaveSlot(1), 1) << "the starting file must be valid";

    setWordAt(bytes, edit.offset, edit.to);
    writeWholeFile(slotFile("SaveData01.sav"), bytes);
    // For example, box row 500 going from 0 to 2 passes, because 2 isn't counted as a set flag and
    // the sum stays put. The same edit in row 0 raises the sum by 2 and is refused.
    EXPECT_EQ(readSaveSlot(1), edit.checksumHolds ? 1 : 0);
}

// The offsets decode as row and index: 4990 * 4 past row 1 is row 500, index 0; 9999 * 4 is row
// 1000, index 9; 8 past the switches is row 1, index 2; and byte 36 is row 0, index 9.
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
    // The new game's maxLife is 128, so 5 + 128 becomes 4 + 129 and the stored checksum still fits
    // without being rewritten.
    setWordAt(bytes, maxLifeOffset, wordAt(bytes, maxLifeOffset) + 1);
    writeWholeFile(slotFile("SaveData01.sav"), bytes);
    ASSERT_EQ(readSaveSlot(1), 1);
    EXPECT_EQ(worldFlags.itemBoxOpened[0][0], 4);
    EXPECT_EQ(player.maxLife, 129);
}

// The record is accepted and every word kept as read, however far from what
// play could reach, so the next save writes the same record again.
TEST_F(SaveSlotTest, ChecksumWrapsInThirtyTwoBitsAndHugeValuesAreKeptAsRead) {
    resetWorld();
    // These extremes push the true total past 32 bits: three INT_MAX and two INT_MIN leave INT_MAX
    // - 2, and 5000 - 7 goes on top. Writer and reader must wrap in the same way for the record to
    // load.
    player.maxLife = INT_MAX;
    player.maxMagic = INT_MIN;
    player.jumpLevel = INT_MAX;
    player.speedLevel = 5000;
    player.shotLevel[2] = -7;
    player.coins = INT_MAX;
    player.keys = INT_MIN;
    writeSaveSlot(3);
    std::string written = readWholeFile(slotFile("SaveData03.sav"));
    resetWorld();
    ASSERT_EQ(readSaveSlot(3), 1);
    EXPECT_EQ(player.maxLife, INT_MAX);
    // Life is filled from maxLife without a cap, even at the largest int.
    EXPECT_EQ(player.life, INT_MAX);
    EXPECT_EQ(player.maxMagic, INT_MIN);
    EXPECT_EQ(player.jumpLevel, INT_MAX);
    EXPECT_EQ(player.speedLevel, 5000);
    EXPECT_EQ(player.shotLevel[2], -7);
    EXPECT_EQ(player.coins, INT_MAX);
    EXPECT_EQ(player.keys, INT_MIN);
    // Saving what was just read must give the same bytes, which would show a clamped or altered
    // word even in a field not checked above.
    writeSaveSlot(3);
    EXPECT_EQ(readWholeFile(slotFile("SaveData03.sav")), written);

    // Values just past what play keeps (coins 9999, keys 101, life and magic
    // 99999, levels 999) come back unchanged too.
    resetWorld();
    player.coins = 10000;
    player.keys = 102;
    player.maxLife = 100000;
    player.maxMagic = 100000;
    player.defenceLevel = 1000;
    writeSaveSlot(2);
    resetWorld();
    ASSERT_EQ(readSaveSlot(2), 1);
    EXPECT_EQ(player.coins, 10000);
    EXPECT_EQ(player.keys, 102);
    EXPECT_EQ(player.maxLife, 100000);
    EXPECT_EQ(player.maxMagic, 100000);
    EXPECT_EQ(player.defenceLevel, 1000);
}

TEST_F(SaveSlotTest, DamagedFileLeavesTheNewGameState) {
    playSomeGame();
    std::string bytes = writeAndLoad(1);
    // One off in the checksum is enough to make the record damaged; the fields themselves are
    // untouched.
    setWordAt(bytes, checksumOffset, wordAt(bytes, checksumOffset) + 1);
    writeWholeFile(slotFile("SaveData01.sav"), bytes);
    // Puts non-default values back in the live state, so the checks below can tell a reset to the
    // new game (maxLife 128, coins 0, keys 5) from a state that was merely left alone.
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
    // The 56668 bytes kept hold all the fields and lack only the checksum word, so a reader that
    // filled the game as it went would already have changed it. The live values set here must give
    // way to the new game's.
    playSomeGame();
    EXPECT_EQ(readSaveSlot(1), 0);
    EXPECT_EQ(worldFlags.itemBoxOpened[0][3], 0);
    EXPECT_EQ(player.maxLife, 128);
    // An empty file exists but holds no record. Only the return value is checked, since the state
    // is already the new game's from the read before.
    writeWholeFile(slotFile("SaveData01.sav"), "");
    EXPECT_EQ(readSaveSlot(1), 0);
}

TEST_F(SaveSlotTest, BytesAfterTheChecksumAreIgnored) {
    playSomeGame();
    std::string bytes = writeAndLoad(1);
    // The length may exceed one record: the first 56672 bytes decide, and the rest neither fails
    // the read nor enters the sum.
    writeWholeFile(slotFile("SaveData01.sav"), bytes + "trailing garbage");
    resetWorld();
    EXPECT_EQ(readSaveSlot(1), 1);
    EXPECT_EQ(player.coins, 1234);
}

TEST_F(SaveSlotTest, MissingFileChangesNothing) {
    playSomeGame();
    // Returns 0 just as a damaged file does, but here the game in progress stays. The return value
    // alone doesn't tell a caller whether the live state was reset.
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
    // The slot number is put in as plain decimal after the 0, so -1 gives a minus sign inside the
    // file name.
    EXPECT_TRUE(fs::is_regular_file(slotFile("SaveData0-1.sav")));
    resetWorld();
    EXPECT_EQ(readSaveSlot(-1), 1);
    EXPECT_EQ(player.maxLife, 176);
}

TEST_F(SaveSlotTest, MissingSaveFolderIsCreated) {
    // Undoes what SetUp made, so the save itself has to create the folder.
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
    // Counts whatever else is in the save folder, so both a forgotten temporary and a
    // SaveData01.sav.bad would show up.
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
        // On the second pass this overwrites the good record saved by the first, so the slot is
        // damaged again and the existing .bad file has to be replaced by the later damage.
        writeWholeFile(slotFile("SaveData02.sav"), damaged);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(writeSaveSlot(2), 1);
        // Fetching the text also ends the capture, which gtest needs before the next CaptureStderr
        // can start.
        std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("SaveData02.sav.bad"), std::string::npos) << said;
        EXPECT_EQ(readWholeFile(slotFile("SaveData02.sav.bad")), damaged);
        EXPECT_EQ(fs::file_size(slotFile("SaveData02.sav")), 56672u);
    }
    // A sound slot, or none at all, is simply replaced.
    fs::remove(slotFile("SaveData02.sav.bad"));
    ::testing::internal::CaptureStderr();
    // Slot 2 now holds a sound record and slot 3 has no file; both must be saved without a message
    // and without a .bad copy.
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
    // Makes the live state differ from the saved one, so a write that got through would change the
    // bytes compared at the end.
    player.coins = 1;
    EXPECT_EQ(writeSaveSlot(2), 0);
    fs::remove(saveFolder);
    fs::rename(folder.path() / "kept", saveFolder);
    EXPECT_EQ(readWholeFile(slotFile("SaveData02.sav")), old);
}

// ---- full disks and saves cut short ------------------------------------------

// Fails the failAt-th step (counting from 1) of every file write that
// follows, until destroyed; remembers which step it failed.
class FailingDisk {
public:
    // The hook keeps a pointer to this object, so the object must stay in place while the hook is
    // installed. Steps go on being counted after the failure, but only the one equal to failAt is
    // refused, so later steps run normally.
    explicit FailingDisk(int failAt) {
        kit::setWriteStepHook([this, failAt](kit::WriteStep step) {
            if (++steps != failAt) return true;
            failedStep = step;
            failed = true;
            return false;
        });
    }
    // An empty function removes the hook; left installed, it would write to a destroyed object on
    // the next file write.
    ~FailingDisk() { kit::setWriteStepHook({}); }
    int steps = 0;
    bool failed = false;
    // Means something only while failed is true; until then it holds just the zero value.
    kit::WriteStep failedStep{};
};

std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives names in no set order, so they are sorted to let callers compare
    // whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

// Encodes the live state as it is now, without touching the disk, to say what a successful save
// should contain. The static buffer is reused on each call, but the returned string is its own
// copy.
std::string recordBytes() {
    static uint8_t bytes[saveFileBytes];
    encodeSaveRecord(bytes);
    return std::string(reinterpret_cast<const char*>(bytes), saveFileBytes);
}

TEST_F(SaveSlotTest, AFailureAtAnyStepOfTheWriteKeepsTheOldSlotAndNoTemporary) {
    playSomeGame();
    std::string old = writeAndLoad(1);
    player.coins = 99;
    std::string fresh = recordBytes();
    int failures = 0;
    // The loop has no fixed end because the number of steps isn't assumed. With failAt at 1 the
    // first step fails, then the second, and so on, until failAt is past the last step.
    for (int failAt = 1;; ++failAt) {
        FailingDisk disk(failAt);
        int saved = writeSaveSlot(1);
        // No step failed, so this last save ran to the end. It leaves the new record in the slot,
        // which the check after the loop relies on.
        if (!disk.failed) break;
        ++failures;
        EXPECT_EQ(filesIn(folder.path() / "save"), std::vector<std::string>{"SaveData01.sav"}) << failAt;
        if (disk.failedStep == kit::WriteStep::syncFolder) {
            // Only the folder's flush failed: the new record is in place.
            EXPECT_EQ(saved, 1);
            EXPECT_EQ(readWholeFile(slotFile("SaveData01.sav")), fresh);
            // The new record did land in this case, so the old one is put back for the next pass
            // to start from.
            writeWholeFile(slotFile("SaveData01.sav"), old);
        } else {
            EXPECT_EQ(saved, 0) << failAt;
            EXPECT_EQ(readWholeFile(slotFile("SaveData01.sav")), old) << failAt;
        }
    }
    EXPECT_GE(failures, 7); // every step of the one file written
    EXPECT_EQ(readWholeFile(slotFile("SaveData01.sav")), fresh);
}

// The process ends (power cut, crash) before each step of the write: the
// slot holds the old record or the new one, whole.
TEST_F(SaveSlotTest, ASaveCutShortAtAnyStepLeavesTheOldOrTheNewRecord) {
    playSomeGame();
    std::string old = writeAndLoad(3);
    player.keys = 2;
    std::string fresh = recordBytes();
    bool sawOld = false, sawNew = false;
    for (int endAt = 1;; ++endAt) {
        // The child gets its own copy of the game state and the hook, so ending it at a step
        // leaves the parent free to inspect the folder.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int steps = 0;
            kit::setWriteStepHook([&](kit::WriteStep) {
                // _Exit ends the process without destructors or exit handlers, as a crash would. A
                // normal unwinding could clean up the temporary file or remove the test's folder.
                if (++steps == endAt) std::_Exit(0);
                return true;
            });
            writeSaveSlot(3);
            std::_Exit(1); // every step ran
        }
        int status = 0;
        // The folder may only be read once the child is gone, or the result would depend on
        // timing.
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        std::string now = readWholeFile(slotFile("SaveData03.sav"));
        EXPECT_TRUE(now == old || now == fresh) << endAt << ": " << now.size() << " bytes";
        sawOld = sawOld || now == old;
        sawNew = sawNew || now == fresh;
        // A child stopped midway may leave its temporary behind. It is cleared and the old record
        // restored, so each pass starts from the same folder.
        for (const std::string& name : filesIn(folder.path() / "save"))
            if (name != "SaveData03.sav") fs::remove(folder.path() / "save" / name);
        writeWholeFile(slotFile("SaveData03.sav"), old);
        // Exit code 1 means the child got through the whole write without reaching endAt, so there
        // is no later step to stop at.
        if (WEXITSTATUS(status) == 1) break;
    }
    // Both outcomes must occur: seeing only the old record would mean that no save ever landed,
    // and only the new one that no early stop was really tested.
    EXPECT_TRUE(sawOld);
    EXPECT_TRUE(sawNew);
}

// A save killed before its rename leaves its temporary in the save folder;
// the next save of that slot clears it away, and another slot's stays.
TEST_F(SaveSlotTest, TheNextSaveOfASlotRemovesTheTemporaryAKilledSaveLeft) {
    playSomeGame();
    writeAndLoad(2);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        kit::setWriteStepHook([](kit::WriteStep step) {
            // Stops with the temporary written but the slot's file not yet replaced. If that step
            // never came, the child would exit with 1 and the status check below would fail.
            if (step == kit::WriteStep::replace) std::_Exit(0);
            return true;
        });
        writeSaveSlot(2);
        std::_Exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    std::vector<std::string> after = filesIn(folder.path() / "save");
    ASSERT_EQ(after.size(), 2u);
    // Picks whichever of the two names isn't the slot itself; the next line then checks that it
    // starts with the slot's name and .tmp-.
    std::string left = after[0] == "SaveData02.sav" ? after[1] : after[0];
    ASSERT_EQ(left.rfind("SaveData02.sav.tmp-", 0), 0u) << left;
    // Has the same form of name but belongs to slot 1, so a cleanup that matched temporaries too
    // broadly would delete it.
    writeWholeFile(slotFile("SaveData01.sav.tmp-Ab12Cd"), "another slot's");

    player.coins = 77;
    EXPECT_EQ(writeSaveSlot(2), 1);
    EXPECT_EQ(filesIn(folder.path() / "save"),
              (std::vector<std::string>{"SaveData01.sav.tmp-Ab12Cd", "SaveData02.sav"}));
    EXPECT_EQ(readWholeFile(slotFile("SaveData02.sav")), recordBytes());
}

} // namespace
