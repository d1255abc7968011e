// The pacing and quit checks every loop of the game runs.
#include "frame/loop.h"

#include "frame/game_state.h"
#include "frame/scene_links.h"
#include "kit/input.h"
#include "kit/system.h"

void waitNextFrame() {
    // The clock is 64-bit, so the deadline never wraps; the kit sleeps most
    // of the wait and spins only the last stretch.
    kit::waitFrame(game.lastFrameTime + frameMs);
    game.lastFrameTime = kit::clockMs();
}

int checkQuit() {
    if (kit::escapeDown()) {
        if (game.scene != sceneTitle)
            showTitle();
        else
            game.quitRequested = 1;
    }
    if (kit::processMessages() == -1) {
        game.quitRequested = 1;
        return 1;
    }
    return 0;
}
