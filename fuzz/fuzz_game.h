// What the fuzz targets share: a scratch game folder over the built game's
// data, the game started once in headless mode, and writing an input to a
// game path.
#pragma once

#include "frame/text_buffer.h"

#include <cstddef>
#include <cstdint>

// Makes the scratch folder (map/ text/ save/ of its own, data/ and sound/
// of the built game) and starts the game headless in it once; later calls
// do nothing. The built game is PORUKANE_GAME_DIR or the one given at build
// time. The folder is removed when the process ends.
void startFuzzGame();
// Starts only the kit, headless, with the game's font (text drawing).
void startFuzzKit();
// The scratch folder as the game names it (Shift-JIS, no trailing slash).
const char* fuzzFolder();
// Writes bytes to a Shift-JIS game path as they are (no temporary file).
void writeFuzzFile(const TextBuffer& sjisPath, const uint8_t* data, size_t size);
