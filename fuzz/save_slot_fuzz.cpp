// Fuzz target: reading a save slot. The first byte chooses whether the
// record is cut or padded to a slot's size and whether its checksum is made
// to hold, so the fuzzer reaches the values behind the checksum.
#include "fuzz_game.h"
#include "persist/save_slots.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {
constexpr uint8_t wholeRecord = 1;
constexpr uint8_t checksumHolds = 2;
uint8_t reencoded[saveFileBytes];
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    startFuzzGame();
    if (size == 0) return 0;
    uint8_t mode = bytes[0];
    std::vector<uint8_t> record(bytes + 1, bytes + size);
    if (mode & wholeRecord) record.resize(saveFileBytes);
    if ((mode & checksumHolds) && record.size() == saveFileBytes) {
        int32_t words[saveWordCount];
        std::memcpy(words, record.data(), sizeof words);
        uint32_t sum = saveChecksum(words);
        std::memcpy(record.data() + saveDataWordCount * 4, &sum, 4);
    }
    writeFuzzFile(saveSlotPath(1), record.data(), record.size());
    if (readSaveSlot(1) == 1) encodeSaveRecord(reencoded);
    return 0;
}
