/*
 * Brings the game up, runs one scene frame per pass and shuts the kit down. runGame ties the three
 * stages together and skips the last two when startGame fails. A pass waits, reads input, draws
 * the current scene, plays a due transition and flips. Scenes steer the loop through the shared
 * game state: scene selects the frame function, pendingTransition asks for a transition and
 * quitRequested ends the loop.
 */
#include "frame/startup.h"

#include "enemies/enemies.h"
#include "frame/assets.h"
#include "frame/config.h"
#include "frame/files.h"
#include "frame/game_folders.h"
#include "frame/game_state.h"
#include "frame/input.h"
#include "frame/sound.h"
#include "frame/transition.h"
#include "items/shop.h"
#include "kit/kit.h"
#include "persist/debug_settings.h"
#include "persist/save_slots.h"
#include "player/player_state.h"
#include "screens/ending.h"
#include "screens/field_menu.h"
#include "screens/home.h"
#include "screens/title.h"
#include "world/area.h"
#include "world/field.h"
#include "world/map_entry.h"
#include "world/tile_map.h"

GameState game;

namespace {

constexpr const char* windowTitle = "ぽるかね！ 体験版";
constexpr const char* fontFace = "ＭＳ ゴシック";
constexpr int fontSize = 18;
constexpr int logoHoldMs = 400;
constexpr const char* needleTrapImage = "\\data\\enemy_ニードルトラップ.png";
constexpr int needleTrapRow = 9;

void prepareKit() {
    kit::setWindowTitle(windowTitle);
    // A value of 0 or more for this run overrides the configured mode; a negative one leaves the
    // choice to config.
    int windowMode = windowModeThisRun >= 0 ? windowModeThisRun : config.windowMode;
    kit::setWindowMode(windowMode == 1);
    kit::setNoAccelerator(config.noAccelerator == 1);
}

void fadeInLogo() {
    // A transition leads from screenShot to transitionShot. Here the logo is the target and the
    // cleared screen, captured below, the start.
    assets.transitionShot = kit::loadImage(gamePath("\\data\\circle_logo.png").text());
    kit::clearScreen();
    assets.screenShot = kit::makeImage(kit::screenWidth, kit::screenHeight);
    assets.spareShot = kit::makeImage(kit::screenWidth, kit::screenHeight);
    captureWholeScreen(assets.screenShot);
    runTransition(transitionFade);
}

void fadeOutLogo() {
    captureWholeScreen(assets.screenShot);
    kit::clearScreen();
    captureWholeScreen(assets.transitionShot);
    runTransition(transitionFade);
    // Stored as kind + 1 because 0 means that nothing is pending; runMainLoopPass takes the 1 off
    // again.
    game.pendingTransition = transitionEnter + 1;
    game.transitionHold = 0;
    // The main loop captures only the target picture, so the starting picture for the pending
    // transition has to be taken now.
    captureWholeScreen(assets.screenShot);
}

// Places the hero given in tiles by the debug settings and enters the map.
void startFromDebugSettings() {
    // Turns tile numbers into map units, so it may run only once per reading of the settings.
    // fineX and fineY are copied afterwards to match the scaled position.
    player.x *= tileSize;
    player.y *= tileSize;
    player.fineX = player.x;
    player.fineY = player.y;
    player.life = player.shownLife = player.maxLife;
    player.magic = player.maxMagic;
    enterMap();
}

} // namespace

int startGame(const char* baseFolder) {
    game.baseFolder.assign(baseFolder != nullptr ? baseFolder : kit::currentDirectory().c_str());
    // Has to precede the \save paths below, because gamePath sends them to the base folder while
    // saveRoot is empty.
    game.saveRoot = chooseSaveRoot(game.baseFolder);
    kit::setScreenshotFolder(gamePath("\\save\\screenshots").text());
    kit::setControllerMappingFile(gamePath("\\save\\gamecontrollerdb.txt").text());
    // The config is read before prepareKit, which uses it, and the window settings are made before
    // the kit starts.
    readConfig();
    prepareKit();
    if (kit::start() != 0) return -1;
    // Without a Japanese font nothing can be shown; the kit has said which
    // package to install.
    if (kit::setFont(fontFace, fontSize, true) != 0) {
        // From here on the kit is running, so a failed start has to shut it down itself: runGame
        // does not call shutDownGame after an error.
        kit::shutdown();
        return -1;
    }
    // Without this the first frame deadline would be counted from clock 0.
    game.lastFrameTime = kit::clockMs();
    fadeInLogo();
    loadAssets();
    setSoundVolume(config.bgmVolume, 1);
    enemyFrames[needleTrapRow][0] = kit::loadImage(gamePath(needleTrapImage).text());
    initNeedleTraps();
    resetWorld();
    game.scene = sceneTitle;
    currentSlot = 0;
    // The settings are read only if the file exists; a result other than 1 leads to the title as
    // usual.
    bool debugStart = fileExists(gamePath("\\debug.ini")) && readDebugSettings() == 1;
    if (debugStart) startFromDebugSettings();
    kit::waitMs(logoHoldMs);
    fadeOutLogo();
    if (!debugStart) setUpTitle();
    return 0;
}

void runSceneFrame() {
    switch (game.scene) {
    case sceneTitle:
        titleFrame();
        break;
    case sceneField:
        fieldFrame();
        break;
    case sceneFieldMenu:
        fieldMenuFrame();
        break;
    case sceneShop:
        shopFrame();
        break;
    case sceneHome:
        homeFrame();
        break;
    case scenePracticeEntry:
        practiceEntryFrame();
        break;
    case sceneEnding:
        endingFrame();
        break;
    default:
        break; // no scene: the loop still clears, fades and flips
    }
}

void runMainLoopPass() {
    waitNextFrame();
    readInput();
    kit::clearScreen();
    runSceneFrame();
    // A held transition stays pending; the hold is cleared below, so it plays in the next pass
    // unless held again.
    if (game.pendingTransition > 0 && game.transitionHold == 0) {
        captureWholeScreen(assets.transitionShot);
        runTransition(game.pendingTransition - 1);
        game.pendingTransition = 0;
    }
    game.transitionHold = 0;
    kit::flip();
}

void runMainLoop() {
    // Catches a window closed during start-up before any frame is run.
    if (checkQuit() == 1) return;
    while (game.quitRequested == 0) {
        runMainLoopPass();
        if (checkQuit() == 1) break;
    }
}

int shutDownGame() {
    kit::deleteAllImages();
    kit::shutdown();
    return 0;
}

int runGame(const char* baseFolder) {
    if (startGame(baseFolder) != 0) return -1;
    runMainLoop();
    return shutDownGame();
}

void waitNextFrame() {
    // The clock is 64-bit, so the deadline never wraps; the kit sleeps most
    // of the wait and spins only the last stretch.
    kit::waitFrame(game.lastFrameTime + frameMs);
    // Takes the real time, not the deadline, so lost time is not caught up: after a release at
    // 1000 the deadline is 1016, but if the wait ends at 1030 the next one is 1046.
    game.lastFrameTime = kit::clockMs();
}

// Escape on the title sets quitRequested but still returns 0; callers that look only at the result
// notice just the closed window.
int checkQuit() {
    if (kit::escapeDown()) {
        if (game.scene != sceneTitle)
            setUpTitle();
        else
            game.quitRequested = 1;
    }
    if (kit::processMessages() == -1) {
        game.quitRequested = 1;
        return 1;
    }
    return 0;
}
