#include "persist/save_slots.h"

#include "field/reset_world.h"
#include "frame/files.h"
#include "hero/player_state.h"
#include "items/item_catalogue.h"
#include "kit/system.h"
#include "world/world_flags.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

int currentSlot = 0;

namespace {

// How a word counts in the checksum: flag words add 1 when they are 1, the
// first row of opened boxes and the player's numbers add their value.
enum class SumRule { Value, FlagIsOne };

// Word positions where the checksum rule changes, in file order.
constexpr int boxRowZeroWords = 10;
constexpr int flagBlockEnd = boxRowZeroWords + (mapFlagRows - 1) * boxFlagsPerRow +
                             (mapFlagRows - 1) * switchFlagsPerRow + shopStockFlagCount + bossCount;
constexpr int playerNumberWords = 7 + shotKindCount + 2;
constexpr int ownedItemStart = flagBlockEnd + playerNumberWords;
static_assert(ownedItemStart + ownedItemCount == saveDataWordCount, "the record layout is fixed");

SumRule ruleOfWord(int index) {
    if (index < boxRowZeroWords) return SumRule::Value;
    if (index < flagBlockEnd) return SumRule::FlagIsOne;
    if (index < ownedItemStart) return SumRule::Value;
    return SumRule::FlagIsOne;
}

// Visits every saved live variable in file order.
template <class Visit> void visitSavedFields(Visit&& visit) {
    for (int& flag : worldFlags.itemBoxOpened[0]) visit(flag);
    for (int row = 1; row < mapFlagRows; ++row)
        for (int& flag : worldFlags.itemBoxOpened[row]) visit(flag);
    for (int row = 1; row < mapFlagRows; ++row)
        for (int& flag : worldFlags.mapSwitchUsed[row]) visit(flag);
    for (int& flag : worldFlags.shopItemBought) visit(flag);
    for (int& flag : worldFlags.bossDefeated) visit(flag);
    visit(player.maxLife);
    visit(player.maxMagic);
    visit(player.magicRecoveryLevel);
    visit(player.defenceLevel);
    visit(player.speedLevel);
    visit(player.jumpLevel);
    visit(player.shieldLevel);
    for (int& level : player.shotLevel) visit(level);
    visit(player.coins);
    visit(player.keys);
    for (int& owned : player.ownedItem) visit(owned);
}

void putWord(uint8_t* at, int32_t word) {
    uint32_t bits = static_cast<uint32_t>(word);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(bits >> (8 * i));
}

int32_t getWord(const uint8_t* at) {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(at[i]) << (8 * i);
    return static_cast<int32_t>(bits);
}

void decodeWords(const uint8_t (&bytes)[saveFileBytes], int32_t (&words)[saveWordCount]) {
    for (int i = 0; i < saveWordCount; ++i) words[i] = getWord(bytes + 4 * i);
}

void applySavedWords(const int32_t (&words)[saveWordCount]) {
    int index = 0;
    visitSavedFields([&](int& field) { field = words[index++]; });
    player.life = player.shownLife = player.maxLife;
    player.magic = player.maxMagic;
}

// Reads at most a whole record; returns the bytes read, or -1 when the file
// cannot be opened.
int readRecordBytes(const TextBuffer& path, uint8_t (&bytes)[saveFileBytes]) {
    // A folder in the slot's place is no file to read.
    if (!fileExists(path)) return -1;
    int file = kit::fileOpen(path.text());
    if (file == 0) return -1;
    size_t total = 0;
    while (total < sizeof bytes) {
        size_t got = kit::fileRead(file, bytes + total, sizeof bytes - total);
        if (got == 0) break;
        total += got;
    }
    kit::fileClose(file);
    return static_cast<int>(total);
}

std::vector<uint8_t> readWholeFile(const TextBuffer& path) {
    std::vector<uint8_t> bytes;
    int file = kit::fileOpen(path.text());
    if (file == 0) return bytes;
    uint8_t chunk[4096];
    while (size_t got = kit::fileRead(file, chunk, sizeof chunk))
        bytes.insert(bytes.end(), chunk, chunk + got);
    kit::fileClose(file);
    return bytes;
}

// What a slot's file holds.
enum class SlotContents { Missing, Damaged, Record };

SlotContents readSlotWords(int slot, int32_t (&words)[saveWordCount]) {
    // Parsed whole into scratch space first, so that a short or damaged file
    // never leaves half its words in the live state.
    static uint8_t bytes[saveFileBytes];
    int got = readRecordBytes(saveSlotPath(slot), bytes);
    if (got < 0) return SlotContents::Missing;
    if (got != saveFileBytes) return SlotContents::Damaged;
    decodeWords(bytes, words);
    if (static_cast<uint32_t>(words[saveDataWordCount]) != saveChecksum(words)) return SlotContents::Damaged;
    return SlotContents::Record;
}

// A damaged slot reads as empty, so the next save would replace it unseen:
// its bytes are kept beside it (the latest damaged one) for the player.
void keepDamagedSlot(int slot) {
    static int32_t words[saveWordCount];
    if (readSlotWords(slot, words) != SlotContents::Damaged) return;
    TextBuffer path = saveSlotPath(slot);
    TextBuffer kept = path + ".bad";
    std::vector<uint8_t> bytes = readWholeFile(path);
    bool saved = kit::writeFileAtomic(kept.text(), bytes.data(), bytes.size());
    std::fprintf(stderr,
                 saved ? "porukane: the damaged save %s is kept as %s\n"
                       : "porukane: the damaged save %s could not be kept as %s\n",
                 kit::utf8FromSjis(path.text()).c_str(), kit::utf8FromSjis(kept.text()).c_str());
}

} // namespace

TextBuffer saveSlotPath(int slot) {
    TextBuffer number;
    number.fromInt(slot);
    return gamePath("\\save\\SaveData0") + number + ".sav";
}

bool isSlotFileName(const std::string& name) {
    constexpr std::string_view prefix = "SaveData0", suffix = ".sav", keptSuffix = ".sav.bad";
    std::string_view text = name;
    if (!text.starts_with(prefix)) return false;
    text.remove_prefix(prefix.size());
    if (text.ends_with(keptSuffix))
        text.remove_suffix(keptSuffix.size());
    else if (text.ends_with(suffix))
        text.remove_suffix(suffix.size());
    else
        return false;
    if (text.starts_with('-')) text.remove_prefix(1);
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool readSavedOwnedItems(int slot, std::vector<int>& owned) {
    static int32_t words[saveWordCount];
    owned.clear();
    if (readSlotWords(slot, words) != SlotContents::Record) return false;
    for (int i = 0; i < ownedItemCount; ++i)
        if (words[ownedItemStart + i] != 0) owned.push_back(i);
    return true;
}

uint32_t saveChecksum(const int32_t (&words)[saveWordCount]) {
    uint32_t sum = 0;
    for (int i = 0; i < saveDataWordCount; ++i) {
        if (ruleOfWord(i) == SumRule::Value)
            sum += static_cast<uint32_t>(words[i]);
        else if (words[i] == 1)
            sum += 1;
    }
    return sum;
}

void encodeSaveRecord(uint8_t (&bytes)[saveFileBytes]) {
    static int32_t words[saveWordCount];
    int index = 0;
    visitSavedFields([&](int& field) { words[index++] = field; });
    words[saveDataWordCount] = static_cast<int32_t>(saveChecksum(words));
    for (int i = 0; i < saveWordCount; ++i) putWord(bytes + 4 * i, words[i]);
}

int writeSaveSlot(int slot) {
    static uint8_t bytes[saveFileBytes];
    keepDamagedSlot(slot);
    encodeSaveRecord(bytes);
    // A fresh game folder may lack the save folder; make it rather than lose
    // the save.
    kit::makeDirectory(gamePath("\\save").text());
    return kit::writeFileAtomic(saveSlotPath(slot).text(), bytes, sizeof bytes) ? 1 : 0;
}

int readSaveSlot(int slot) {
    static int32_t words[saveWordCount];
    SlotContents contents = readSlotWords(slot, words);
    if (contents == SlotContents::Missing) return 0;
    if (contents == SlotContents::Record) {
        applySavedWords(words);
        return 1;
    }
    resetWorld();
    return 0;
}
