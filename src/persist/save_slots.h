// Save slots: the lasting progress of a game in \save\SaveData0<slot>.sav.
#pragma once

#include "frame/text_buffer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The slot of the running game (1..3), -1 for a debug start; on the title,
// the open sub-screen (0 main menu, 1..3 start menu, 4 configuration, 5 quit).
extern int currentSlot;

// A slot file: 14,167 data words and the checksum, little-endian 32-bit.
constexpr int saveDataWordCount = 14167;
constexpr int saveWordCount = saveDataWordCount + 1;
constexpr int saveFileBytes = saveWordCount * 4;

// baseFolder + "\save\SaveData0" + slot + ".sav".
TextBuffer saveSlotPath(int slot);
// True for the name (no folder) of a slot's file, or of the copy a damaged
// one is kept as: SaveData0<slot>.sav, SaveData0<slot>.sav.bad.
bool isSlotFileName(const std::string& name);

// Writes the live progress to the slot's file, replacing it whole. Returns 1
// when the file was written; 0 when it could not be, and the old file (if
// any) is then kept unchanged.
int writeSaveSlot(int slot);

// Returns 1 when the slot's file exists and holds a whole record whose
// checksum holds: the live progress is then the saved one, with life and
// magic full. A missing file returns 0 and changes nothing; a short or
// damaged one returns 0 after putting the world into its new-game state.
int readSaveSlot(int slot);

// The owned-item flags set in the slot's file (their indices), read whole and
// checked but not applied: the live game is left as it is. Returns false when
// the slot holds no sound record (missing, short or damaged).
bool readSavedOwnedItems(int slot, std::vector<int>& owned);

// The record of the live state, checksum included, as the file holds it.
void encodeSaveRecord(uint8_t (&bytes)[saveFileBytes]);
// The checksum of the data words of a record as the file holds them.
uint32_t saveChecksum(const int32_t (&words)[saveWordCount]);
