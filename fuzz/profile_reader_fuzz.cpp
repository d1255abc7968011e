// Fuzz target: config.ini and debug.ini through the profile reader (the
// first byte chooses the file).
#include "frame/config.h"
#include "frame/files.h"
#include "fuzz_game.h"
#include "persist/debug_settings.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    startFuzzGame();
    if (size == 0) return 0;
    bool debug = bytes[0] & 1;
    TextBuffer path = gamePath(debug ? "\\debug.ini" : "\\save\\config.ini");
    writeFuzzFile(path, bytes + 1, size - 1);
    if (debug)
        readDebugSettings();
    else
        readConfig();
    return 0;
}
