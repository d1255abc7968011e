// Fuzz target: a map move by a script: reading it, entering the map it
// names (one of the real maps, or none) and placing the hero.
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
    static bool onHome = false;
    if (!onHome) {
        area.mapName.assign("Home_01");
        onHome = enterMap();
    }
    game.scene = sceneField;
    player.x = player.fineX = 0;
    player.y = player.fineY = 0;
    writeFuzzFile(TextBuffer(fuzzFolder()) + heroCellScriptName(moveScriptPrefix), bytes, size);
    runMove(moveScript);
    // Back to the map the script is written for.
    if (compare(area.mapName, "Home_01") != 0) onHome = false;
    return 0;
}
