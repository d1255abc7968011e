// The pacing and quit checks every loop of the game runs.
#include "frame/loop.h"

#include "frame/game_state.h"
#include "frame/options.h"
#include "frame/scene_links.h"
#include "kit/input.h"
#include "kit/system.h"

namespace {

// A slower game speed stretches each frame: at 60 % a frame lasts 26.67 ms
// on average (26, 27, 27, ...), the remainder carried from frame to frame.
int carriedRemainder = 0;
int carriedForSpeed = speedFull;

int nextFrameLength() {
    if (options.speed == speedFull || options.speed <= 0) return frameMs;
    if (carriedForSpeed != options.speed) carriedRemainder = 0;
    carriedForSpeed = options.speed;
    int stretched = frameMs * speedFull + carriedRemainder;
    carriedRemainder = stretched % options.speed;
    return stretched / options.speed;
}

} // namespace

void waitNextFrame() {
    // The clock is 64-bit, so the deadline never wraps; the kit sleeps most
    // of the wait and spins only the last stretch.
    kit::waitFrame(game.lastFrameTime + nextFrameLength());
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
