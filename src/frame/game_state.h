// The frame state shared by every scene.
#pragma once

#include "frame/text_buffer.h"

#include <cstdint>

enum GameScene {
    sceneTitle = 0,
    sceneField = 1,
    sceneFieldMenu = 2,
    sceneShop = 3,
    sceneHome = 4,
    scenePracticeEntry = 5,
    sceneEnding = 6,
};

struct GameState {
    int scene = sceneTitle;
    int quitRequested = 0;     // 1 = leave the main loop after this pass
    int pendingTransition = 0; // k + 1 = play transition kind k at the end of the next frame
    int transitionHold = 0;    // 1 = not at the end of this frame; cleared every frame
    int64_t lastFrameTime = 0; // clock when the previous frame was released
    TextBuffer baseFolder;     // the game's folder; every path begins with it
    TextBuffer saveRoot;       // the folder whose \save\ holds saves and settings; empty = baseFolder
};
extern GameState game;

// One frame every 16 ms.
constexpr int frameMs = 16;
