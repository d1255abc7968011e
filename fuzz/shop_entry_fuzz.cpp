// Fuzz target: entering a shop by its file, its picture and first frame.
#include "events/scripts.h"
#include "frame/game_state.h"
#include "frame/scene_links.h"
#include "fuzz_game.h"
#include "hero/player_state.h"
#include "screens/shop.h"
#include "world/area.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    startFuzzGame();
    area.mapName.assign("Fuzz_01");
    player.x = player.fineX = 0;
    player.y = player.fineY = 0;
    writeFuzzFile(TextBuffer(fuzzFolder()) + heroCellScriptName(shopScriptPrefix), bytes, size);
    enterShop();
    if (game.scene == sceneShop) shopFrame();
    game.scene = sceneField;
    return 0;
}
