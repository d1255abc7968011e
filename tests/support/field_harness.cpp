/*
 * Lets tests run the game's main loop headless inside a temporary folder. A test calls start
 * first: that brings up the kit and the assets once, and later calls only reset the world. The
 * test can then write and enter a map, run frames with scripted pad bits and look at the shown
 * picture. The folder path and the started flag are shared by the whole test program.
 */
#include "support/field_harness.h"

#include "enemies/enemies.h"
#include "field/map_entry.h"
#include "field/reset_world.h"
#include "frame/assets.h"
#include "frame/config.h"
#include "frame/files.h"
#include "frame/game_state.h"
#include "frame/sound.h"
#include "game/startup.h"
#include "hero/player_state.h"
#include "kit/headless.h"
#include "kit/kit.h"
#include "world/area.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace harness {

namespace {

constexpr const char* fontFace = "ＭＳ ゴシック";
constexpr int fontSize = 18;
constexpr int needleTrapRow = 9;

// Removes the temporary game folder when the test program ends.
struct Folder {
    std::string path;
    ~Folder() {
        std::error_code ignored;
        // A destructor must not throw, so the error_code overload is used and a failed removal
        // passes silently. The path is empty when start was never called.
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};
Folder folder;
bool started = false;
// The kit stops before the program ends, as the game's own shut-down does,
// so that a leak check at exit sees what the game left behind. Registered
// after the kit started, so it runs before the kit's own state is torn down.
void stopKit() {
    kit::deleteAllImages();
    kit::shutdown();
}

void startKit(uint32_t seed) {
    folder.path = fixture::makeGameFolder();
    // The directory changes first because the base folder is read back from it.
    if (chdir(folder.path.c_str()) != 0) return;
    game.baseFolder.assign(kit::currentDirectory().c_str());
    readConfig();
    kit::headless::enable(seed);
    kit::setWindowTitle("porukane test");
    if (kit::start() != 0) return;
    kit::setFont(fontFace, fontSize, true);
    game.lastFrameTime = kit::clockMs();
    assets.transitionShot = kit::makeImage(kit::screenWidth, kit::screenHeight);
    assets.screenShot = kit::makeImage(kit::screenWidth, kit::screenHeight);
    assets.spareShot = kit::makeImage(kit::screenWidth, kit::screenHeight);
    loadAssets();
    setSoundVolume(config.bgmVolume, 1);
    enemyFrames[needleTrapRow][0] = kit::loadImage(gamePath("\\data\\enemy_ニードルトラップ.png").text());
    initNeedleTraps();
    connectSceneLinks();
    // Set last, so after an early return above the next start() tries again.
    started = true;
    // Registered after folder was constructed, so the kit stops before the folder is removed.
    std::atexit(stopKit);
}

} // namespace

const std::string& start(uint32_t seed) {
    // The seed counts only while the kit has not started; later ones are ignored.
    if (!started) startKit(seed);
    resetWorld();
    game.scene = sceneField;
    game.pendingTransition = 0;
    game.transitionHold = 0;
    return folder.path;
}

const std::string& gameFolder() {
    return folder.path;
}

void writeMap(const std::string& name, const fixture::MapLayout& layout) {
    fixture::writeMap(folder.path, name, layout);
}

void placeHero(int x, int y) {
    player.x = x;
    player.y = y;
    player.fineX = x;
    player.fineY = y;
}

bool enterMap(const std::string& name, int x, int y) {
    area.mapName.assign(name.c_str());
    // The :: picks the game's own function. The hero is placed afterwards, even when entering
    // failed, so the caller must check the result.
    bool entered = ::enterMap();
    placeHero(x, y);
    game.scene = sceneField;
    return entered;
}

void runFrames(int count, int padBits) {
    for (int i = 0; i < count; ++i) {
        kit::headless::setInput(padBits, false);
        runMainLoopPass();
    }
}

void runFrames(const std::vector<int>& padBitsPerFrame) {
    for (int bits : padBitsPerFrame) runFrames(1, bits);
}

const uint32_t* shownPicture() {
    return kit::headless::shownPicture();
}

uint32_t shownPixel(int x, int y) {
    // Rows lie one after another: with a width of 640, (2, 1) is entry 642. Nothing checks the
    // range.
    return shownPicture()[y * kit::screenWidth + x];
}

bool saveShownPicture(const std::string& path) {
    return kit::headless::saveShownPicture(path);
}

} // namespace harness
