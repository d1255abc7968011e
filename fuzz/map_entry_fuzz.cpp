// Fuzz target: entering a map the reader took, and its first field frames.
#include "field/field.h"
#include "field/map_entry.h"
#include "frame/game_state.h"
#include "frame/scene_links.h"
#include "fuzz_game.h"
#include "hero/player_state.h"
#include "world/area.h"
#include "world/map_file.h"

#include <cstdint>

namespace {
constexpr int fieldFrames = 2;
MapFileData data;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    startFuzzGame();
    TextBuffer path = TextBuffer(fuzzFolder()) + "\\map\\Fuzz_01.map";
    writeFuzzFile(path, bytes, size);
    // Only what the reader takes reaches the map entry.
    if (!readMapFile(path.text(), data)) return -1;
    area.mapName.assign("Fuzz_01");
    if (!enterMap()) return 0;
    game.scene = sceneField;
    player.x = player.fineX = 64;
    player.y = player.fineY = 64;
    for (int frame = 0; frame < fieldFrames; ++frame) fieldFrame();
    return 0;
}
