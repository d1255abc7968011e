// Fuzz target: a map move by a script: reading it, entering the map it
// names (one of the real maps, or none) and placing the hero. Moves start
// from wherever the last one ended.
#include "events/scripts.h"
#include "field/field_events.h"
#include "field/map_entry.h"
#include "frame/game_state.h"
#include "frame/scene_links.h"
#include "fuzz_game.h"
#include "hero/player_state.h"
#include "world/area.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    startFuzzGame();
    // Any map will do: the script is written for the map the hero is on.
    static bool entered = false;
    if (!entered) {
        area.mapName.assign("Home_01");
        entered = enterMap();
    }
    game.scene = sceneField;
    player.x = player.fineX = 0;
    player.y = player.fineY = 0;
    writeFuzzFile(TextBuffer(fuzzFolder()) + heroCellScriptName(moveScriptPrefix), bytes, size);
    runMove(moveScript);
    return 0;
}
