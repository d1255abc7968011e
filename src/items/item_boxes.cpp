/*
 * Finds the closed box at the hero and plays its opening as one blocking sequence inside the field
 * frame. The sequence shows the lid animation, grants the item while drawing its window, waits for
 * a button, then spends the key and records the box as opened. A treasure also brings a fanfare,
 * and the last of the four hands the game over to the ending scene. The steps pass their picture
 * along in assets.screenShot, which each captures or redraws, so their order matters.
 */
#include "items/item_boxes.h"

#include "frame/assets.h"
#include "frame/config.h"
#include "frame/files.h"
#include "frame/game_state.h"
#include "frame/input.h"
#include "frame/loop.h"
#include "frame/sound.h"
#include "frame/transition.h"
#include "hero/camera.h"
#include "hero/player_state.h"
#include "items/item_catalogue.h"
#include "kit/screen.h"
#include "kit/sound.h"
#include "kit/system.h"
#include "ui/menu_dialogs.h"
#include "ui/message_window.h"
#include "ui/screen_state.h"
#include "world/area.h"
#include "world/tile_map.h"
#include "world/world_flags.h"

#include <algorithm>

namespace {

// The column the hero reaches: just ahead when moving, its centre when still.
constexpr int reachAheadRight = 48;
constexpr int reachAheadLeft = 16;
constexpr int reachStill = 32;
// The three rows the hero's body covers.
constexpr int bodyRowOffsets[] = {8, 32, 56};

constexpr int closedBoxPicture = 0;
constexpr int openBoxPicture = 3;
constexpr int afterFirstSoundMs = 100;
constexpr int openingPictureMs = 64;

constexpr int iconX = 96;
constexpr int iconY = 224;
constexpr int textX = 136;
constexpr int captionY = 206;
constexpr int messageY = 230;
constexpr int thirdLineY = 254;

// The fanfare interrupts the area music only when the music is loud enough
// to be worth interrupting.
constexpr int fanfareVolumeThreshold = 60;
constexpr int musicVoices = 3;
constexpr const char* fanfareFile = "\\sound\\BGM_StoneGet.mp3";
constexpr const char* endingMusicFile = "\\sound\\BGM_Ending.mp3";
constexpr const char* firstEndingPicture = "\\data\\bg_ending_01.png";

// Gives the number of icons only while itemIcon is a plain array of int; it bounds the item index
// before the icon is drawn.
constexpr int itemIconCount = sizeof(AssetTable::itemIcon) / sizeof(int);

struct ScreenPoint {
    int x, y;
};

// Uses the same view as the scrolling map. On a wide map with the hero at x 400, the view is
// column 3 with shift 16, so a box in column 15 lands at (15 - 3) * 32 - 16 = 368.
ScreenPoint boxOnScreen(const ItemBox& box) {
    FieldView view = fieldViewFor(player.x);
    return ScreenPoint{(box.column - view.viewColumn) * tileSize - view.viewShift, box.row * tileSize};
}

// The saved background goes down first, so the transparent parts of a lid picture do not show the
// picture before it.
void showBoxPicture(ScreenPoint at, int picture) {
    kit::drawImage(0, 0, assets.screenShot, false);
    kit::drawImage(at.x, at.y, assets.itemBoxChip[picture], true);
    kit::flip();
}

void playOpening(ScreenPoint at) {
    captureWholeScreen(assets.screenShot);
    showBoxPicture(at, closedBoxPicture);
    // This sound plays to its end before the lid moves; the second one runs on under the pictures.
    kit::playSound(assets.seBoxOpen1, kit::Play::Wait);
    kit::waitMs(afterFirstSoundMs);
    playEffect(assets.seBoxOpen2);
    for (int picture = closedBoxPicture + 1; picture <= openBoxPicture; ++picture) {
        showBoxPicture(at, picture);
        waitNextFrame();
        kit::waitMs(openingPictureMs);
    }
}

void showItemWindow(ScreenPoint at, int item) {
    recreateWorkImage(assets.screenShot);
    kit::drawImage(at.x, at.y, assets.itemBoxChip[openBoxPicture], true);
    openMessageWindow(windowStyleNotice);
    if (item >= 0 && item < itemIconCount) kit::drawImage(iconX, iconY, assets.itemIcon[item], true);
    // Must come before the texts are drawn, because it fills itemWindowText. It also applies the
    // item's effect, so the hero already has the item while the window is open.
    grantItem(item);
    drawShadowText(textX, captionY, itemWindowText.caption, colourOrange);
    drawShadowText(textX, messageY, itemWindowText.message, colourWhite);
    drawShadowText(textX, thirdLineY, itemWindowText.thirdLine, colourWhite);
    // Keeps the finished window as the picture that waitForPlayer redraws on each pass.
    captureWholeScreen(assets.screenShot);
}

void releaseMusic() {
    kit::stopSound(assets.bgmSound);
    kit::deleteSound(assets.bgmSound);
}

// Overwrites the bgmSound handle, so the old music must be released before the call. Streaming is
// switched on for this one load and decoding restored for the sounds loaded later.
void loadLoopingMusic(const TextBuffer& path) {
    kit::setSoundLoadMode(kit::SoundLoad::Streamed);
    assets.bgmSound = kit::loadSound(path.text(), musicVoices);
    kit::setSoundLoadMode(kit::SoundLoad::Decoded);
    kit::setSoundVolume(assets.bgmSound, kitVolume(config.bgmVolume));
    kit::playSound(assets.bgmSound, kit::Play::Loop);
}

bool isTreasure(int item) {
    return item >= itemFireRuby && item <= itemEarthDiamond;
}

// The fanfare of a recovered treasure. Returns true when it was the last of
// the four, so the ending follows.
bool celebrateTreasure() {
    bool loud = config.bgmVolume > fanfareVolumeThreshold;
    if (loud) {
        releaseMusic();
        kit::playSoundFile(gamePath(fanfareFile).text(), kit::Play::Wait);
    }
    // The granted treasure is already counted here. After the last one the area music is not
    // reloaded, since startEnding loads its own.
    if (allTreasuresOwned()) return true;
    if (loud) loadLoopingMusic(gamePath("\\sound\\", areaMusic));
    return false;
}

enum WindowClose { closedByPlayer, abandoned };

WindowClose waitForPlayer() {
    for (;;) {
        int closed = checkQuit();
        if (modalAborted()) return abandoned;
        // A button counts only on a pass where checkQuit reported 0.
        if (closed == 0 && (input.decide == 1 || input.cancel == 1)) return closedByPlayer;
        waitNextFrame();
        readInput();
        kit::clearScreen();
        kit::drawImage(0, 0, assets.screenShot, false);
        kit::flip();
    }
}

void markOpened(int index) {
    ItemBox& box = itemBoxes[index];
    player.keys -= 1;
    box.closed = 0;
    // The row is checked before it is used as an index; without a valid row the opening is not
    // recorded in worldFlags.
    if (mapFlagRowValid()) worldFlags.itemBoxOpened[mapFlagRow()][index] = 1;
    // grantItem stops sums only at the range of int, so the game's own limits are applied here,
    // after the key has been paid.
    player.coins = std::min(player.coins, coinLimit);
    player.keys = std::min(player.keys, keyLimit);
}

void startEnding() {
    captureWholeScreen(assets.screenShot);
    kit::clearScreen();
    captureWholeScreen(assets.transitionShot);
    runTransition(transitionFade);
    releaseMusic();
    loadLoopingMusic(gamePath(endingMusicFile));
    // runTransition left black in the back buffer but new, empty work images, so the black is
    // captured again as the start of the next fade.
    captureWholeScreen(assets.screenShot);
    // Stored as kind + 1 because 0 means no transition pending. The hold makes the main loop skip
    // it in this pass, so the fade runs after the ending has drawn its first frame.
    game.pendingTransition = transitionFade + 1;
    game.transitionHold = 1;
    // A reference to the title's sky slot: the old image is deleted and the ending's first picture
    // takes its place.
    int& picture = titleScreen.titleImage[titleSky];
    kit::deleteImage(picture);
    picture = kit::loadImage(gamePath(firstEndingPicture).text());
    game.scene = sceneEnding;
    titleScreen.titleFrontScroll = 0;
    titleScreen.titleSkyScroll = 0;
    titleScreen.startChoice = 0;
    popup.popupPhase = 0;
    popup.popupFrame = 0;
}

} // namespace

int itemBoxAtHero() {
    int reach = player.vx > 0 ? reachAheadRight : player.vx < 0 ? reachAheadLeft : reachStill;
    // At x 100 the hero reaches column 148 / 32 = 4 moving right, 116 / 32 = 3 moving left and 132
    // / 32 = 4 standing still.
    int column = (player.x + reach) / tileSize;
    for (int i = 0; i < itemBoxCapacity; ++i) {
        const ItemBox& box = itemBoxes[i];
        if (box.closed != 1 || box.column != column) continue;
        // At y 100 the offsets give 108, 132 and 156, which are rows 3, 4 and 4. They lie less
        // than a tile apart, so no row between them is missed.
        bool atBody = std::any_of(std::begin(bodyRowOffsets), std::end(bodyRowOffsets),
                                  [&](int dy) { return box.row == (player.y + dy) / tileSize; });
        if (!atBody) continue;
        // The first matching box decides, even when a wall hides it.
        return tileAttributeAtCell(box.column, box.row) >= firstSolidAttribute ? -1 : i;
    }
    return -1;
}

void openItemBox() {
    if (itemBoxCount <= 0 || player.keys <= 0) return;
    int index = itemBoxAtHero();
    if (index < 0) return;
    const ItemBox& box = itemBoxes[index];
    ScreenPoint at = boxOnScreen(box);

    playOpening(at);
    showItemWindow(at, box.item);
    // The fanfare runs only for a treasure, with the item window already on screen.
    bool ending = isTreasure(box.item) && celebrateTreasure();
    if (waitForPlayer() == abandoned) {
        latchHeroButtons();
        return;
    }
    recreateWorkImage(assets.screenShot);
    closeMessageWindow(windowStyleNotice);
    markOpened(index);
    if (ending) startEnding();
    // The button that closed the window may still be held; the latch keeps it from acting in the
    // field.
    latchHeroButtons();
}
