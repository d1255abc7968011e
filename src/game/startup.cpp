#include "game/startup.h"

#include "enemies/enemies.h"
#include "field/field.h"
#include "field/map_entry.h"
#include "field/reset_world.h"
#include "field/retry.h"
#include "frame/assets.h"
#include "frame/config.h"
#include "frame/files.h"
#include "frame/game_folders.h"
#include "frame/game_state.h"
#include "frame/input.h"
#include "frame/language.h"
#include "frame/loop.h"
#include "frame/options.h"
#include "frame/scene_links.h"
#include "frame/sound.h"
#include "frame/transition.h"
#include "hero/field_event.h"
#include "hero/player_state.h"
#include "kit/headless.h"
#include "kit/input.h"
#include "kit/screen.h"
#include "kit/system.h"
#include "kit/text.h"
#include "persist/debug_settings.h"
#include "persist/save_slots.h"
#include "player/demo_play.h"
#include "screens/ending.h"
#include "screens/field_menu.h"
#include "screens/home.h"
#include "screens/shop.h"
#include "screens/title.h"
#include "world/area.h"
#include "world/tile_map.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* windowTitle = "ぽるかね！ 体験版";
// The desktop entry's StartupWMClass names the same class.
constexpr const char* windowClass = "porukane";
constexpr const char* heroSheet = "\\data\\pat_player.png";
constexpr int heroFrameSize = 64;
constexpr const char* fontFace = "ＭＳ ゴシック";
constexpr int fontSize = 18;
constexpr int logoHoldMs = 400;
constexpr const char* needleTrapImage = "\\data\\enemy_ニードルトラップ.png";
constexpr int needleTrapRow = 9;

void prepareKit() {
    kit::setWindowTitle(localized(windowTitle));
    kit::setWindowClass(windowClass);
    // The hero's first standing frame, as on the desktop icons.
    kit::setWindowIcon(gamePath(heroSheet).text(), heroFrameSize);
    int windowMode = windowModeThisRun >= 0 ? windowModeThisRun : config.windowMode;
    kit::setWindowMode(windowMode == 1);
    kit::setNoAccelerator(config.noAccelerator == 1);
}

void fadeInLogo() {
    assets.transitionShot = kit::loadImage(gamePath("\\data\\circle_logo.png").text());
    // Without the logo the fade shows black, and the image every later
    // transition arrives at must still exist.
    if (assets.transitionShot <= 0)
        assets.transitionShot = kit::makeImage(kit::screenWidth, kit::screenHeight);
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
    game.pendingTransition = transitionEnter + 1;
    game.transitionHold = 0;
    captureWholeScreen(assets.screenShot);
}

// Places the hero given in tiles by the debug settings and enters the map;
// false when the map cannot be entered.
bool startFromDebugSettings() {
    player.x *= tileSize;
    player.y *= tileSize;
    player.fineX = player.x;
    player.fineY = player.y;
    player.life = player.shownLife = player.maxLife;
    player.magic = player.maxMagic;
    TextBuffer mapName = area.mapName;
    if (enterMap()) return true;
    std::fprintf(stderr, "porukane: the debug start map %s could not be entered; back to the title\n",
                 kit::utf8FromSjis(mapName.text()).c_str());
    // The title takes over with a new game's state and no demo play.
    resetWorld();
    demoPlay = 0;
    game.scene = sceneTitle;
    currentSlot = 0;
    return false;
}

// What a second copy of the game shows in its message box. The box draws
// with the X server's own fonts, which may lack Japanese: the same in
// English follows.
constexpr const char* alreadyRunningText = "ぽるかね！ 体験版 はもう起動しています。\n"
                                           "同じセーブデータを使えるのは一度に一つだけです。\n\n"
                                           "The game is already running with these saves.";

// The files the game writes into its save folder through a temporary file.
bool isOwnSaveFolderFile(const std::string& name) {
    return name == settingsFileName || isSlotFileName(name);
}

// Two copies of the game on one save folder would each save over the
// other's slots: the save folder stays locked for the life of the game. The
// headless runner's copies (tests, the route bot) share it among
// themselves, never with a game in a window. A save cut short left its
// temporary behind: removed while no other copy holds the folder, so that
// none of theirs goes. False (said on stderr, and in a box when the game
// has a window) when another copy holds it.
bool holdSaveFolder() {
    TextBuffer saves = gamePath("\\save");
    kit::makeDirectory(saves.text());
    kit::FolderLock lock = kit::lockFolder(saves.text(), kit::headless::enabled(), [&saves] {
        kit::removeLeftTemporariesIn(saves.text(), isOwnSaveFolderFile);
    });
    if (lock != kit::FolderLock::heldElsewhere) return true;
    std::fprintf(
        stderr,
        "porukane: the game is already running with the saves in %s: only one copy may use them at a "
        "time\n",
        shownPath(saves).c_str());
    kit::showErrorBox(windowTitle, alreadyRunningText);
    return false;
}

// The field frame, then the scene it may hand over to: the field menu on its
// button, the shop or the home by the event of an icon.
void runFieldScene() {
    fieldFrame();
    if (input.menu == 1 && game.transitionHold == 0 && player.gameOver == 0) openFieldMenu();
    if (fieldEventDue()) {
        if (fieldEvent == fieldEventShop)
            enterShop();
        else if (fieldEvent == fieldEventHome)
            enterHome();
        else
            runFieldEvent();
    }
    drawDemoCaption();
}

} // namespace

void connectSceneLinks() {
    sceneLinks.showTitle = setUpTitle;
    sceneLinks.enterMap = enterMap;
    sceneLinks.stepMapVertically = stepMapVertically;
    sceneLinks.retryFromEntrance = retryFromEntrance;
}

int startGame(const char* baseFolder) {
    connectSceneLinks();
    game.baseFolder.assign(baseFolder != nullptr ? baseFolder : kit::currentDirectory().c_str());
    game.saveRoot = chooseSaveRoot(game.baseFolder);
    seedNewSaveFolder(game.baseFolder, game.saveRoot);
    game.saveRoot = saveRootInUse(game.baseFolder, game.saveRoot);
    std::fputs(saveRootNote(game.baseFolder, game.saveRoot).c_str(), stderr);
    if (!holdSaveFolder()) return -1;
    kit::setScreenshotFolder(gamePath("\\save\\screenshots").text());
    kit::setControllerMappingFile(gamePath("\\save\\gamecontrollerdb.txt").text());
    readConfig();
    applyLanguage(options.language);
    prepareKit();
    if (kit::start() != 0) return -1;
    // Without a Japanese font nothing can be shown; the kit has said which
    // package to install.
    if (kit::setFont(fontFace, fontSize, true) != 0) {
        kit::shutdown();
        return -1;
    }
    decodeMapPicturesAhead();
    game.lastFrameTime = kit::clockMs();
    // A picture or sound that cannot be read has been named on stderr; the
    // game runs on without it.
    fadeInLogo();
    loadAssets();
    setSoundVolume(config.bgmVolume, 1);
    enemyFrames[needleTrapRow][0] = kit::loadImage(gamePath(needleTrapImage).text());
    initNeedleTraps();
    resetWorld();
    game.scene = sceneTitle;
    currentSlot = 0;
    bool debugStart = fileExists(gamePath("\\debug.ini")) && readDebugSettings() == 1;
    if (debugStart) debugStart = startFromDebugSettings();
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
        runFieldScene();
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
    if (game.pendingTransition > 0 && game.transitionHold == 0) {
        captureWholeScreen(assets.transitionShot);
        runTransition(game.pendingTransition - 1);
        game.pendingTransition = 0;
    }
    game.transitionHold = 0;
    kit::flip();
}

void runMainLoop() {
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
