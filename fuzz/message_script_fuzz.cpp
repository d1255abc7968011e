// Fuzz target: reading a message script or a boss speech (the first byte
// chooses which).
#include "events/scripts.h"
#include "fuzz_game.h"
#include "world/area.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    startFuzzGame();
    if (size == 0) return 0;
    bool boss = bytes[0] & 1;
    int bossNumber = bytes[0] >> 1;
    area.mapName.assign("Fuzz_01");
    TextBuffer name = boss ? scriptFileName(bossScriptPrefix, nullptr, 0, 0, bossNumber)
                           : heroCellScriptName(messageScriptPrefix);
    writeFuzzFile(TextBuffer(fuzzFolder()) + name, bytes + 1, size - 1);
    MessageScript script;
    readMessageScript(boss ? scriptBoss : scriptMessage, bossNumber, script);
    return 0;
}
