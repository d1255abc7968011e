// Fuzz target: reading a map file.
#include "fuzz_game.h"
#include "world/map_file.h"

#include <cstdint>

namespace {
// One object serves every input, so readMapFile is handed whatever the input before it left in
// here.
MapFileData data;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    startFuzzGame();
    TextBuffer path = TextBuffer(fuzzFolder()) + "\\map\\Fuzz_01.map";
    writeFuzzFile(path, bytes, size);
    readMapFile(path.text(), data);
    return 0;
}
