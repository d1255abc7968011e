/*
 * Runs the title scene one frame at a time: the scrolling picture, the main menu, the start menu
 * of a save slot, and the hand-over to the field or the opening. currentSlot picks the sub-screen
 * that titleFrame runs, while menuCursor.index remembers the chosen slot as long as the pop-up is
 * open. The pop-up goes through popup.popupPhase from opening to active to closing, and its
 * closing turns the chosen row into titleScreen.startChoice. titleFrame tests that value last, so
 * a game starts in the same frame the window disappears. setUpTitle has to run first, because it
 * loads the pictures and resets cursors and phases.
 */
#include "screens/title.h"

#include "enemies/enemies.h"
#include "field/map_entry.h"
#include "field/reset_world.h"
#include "frame/assets.h"
#include "frame/files.h"
#include "frame/game_state.h"
#include "frame/input.h"
#include "frame/language.h"
#include "frame/sound.h"
#include "frame/transition.h"
#include "hero/player_state.h"
#include "kit/screen.h"
#include "kit/system.h"
#include "persist/save_slots.h"
#include "screens/config_screen.h"
#include "ui/menu_dialogs.h"
#include "ui/message_window.h"
#include "ui/screen_state.h"
#include "world/area.h"
#include "world/tile_map.h"

#include <cstdio>

namespace {

// Entry i is loaded into titleScreen.titleImage[i], so the order here must match the index names
// drawTitlePicture uses.
constexpr const char* titleImageFiles[titleImageCount] = {
    "\\data\\bg_sky.png",
    "\\data\\bg_title01.png",
    "\\data\\bg_title03.png",
    "\\data\\st_title_window01.png",
    "\\data\\st_title_window02.png",
};
constexpr const char* openingPicture = "\\data\\bg_opening.png";
constexpr const char* startMenuWindowFile = "\\data\\st_msg_window03.png";

constexpr int slotCount = 3;
constexpr int shadeOpacity = 216;
// The sky counter runs to twice the screen width because drawTitlePicture halves it, which moves
// the sky one pixel every second frame.
constexpr int skyScrollLimit = 1280;
constexpr int frontScrollLimit = 640;
constexpr int logoX = 72, logoY = 24;
constexpr int menuWindowX = 176, menuWindowY = 280;
constexpr int menuTextX = 224;
constexpr int menuTextTop = 304, menuTextSpacing = 28;

// Main menu: five entries 28 pixels apart.
constexpr int mainCursorX = 168;
constexpr int mainFirstY = 308, mainLastY = 420, mainSpacing = 28;
constexpr int mainLastIndex = 4;
// Seven steps of 4 cover the 28 pixels between rows. The eighth frame sets the target itself, so
// its extra step is never drawn.
constexpr int mainStep = 4;
constexpr int glideFrames = 7; // a wrap glides (target - y) / 7 per frame
constexpr int lastMoveFrame = 7;

// Start menu pop-up: 480x104, from the centre line.
constexpr PopupWindowShape startWindow = {startMenuWindowFile, 80, 188, 480, 104, 15, 3};
constexpr int startTextX = 152;
constexpr int startTextY[3] = {206, 230, 254};
constexpr int startCursorX = 96;
constexpr int startFirstY = 210;
constexpr int startLastIndex = 2;
constexpr PopupList startList = {startFirstY, 258, 24, 3, startLastIndex};

constexpr const char* homeMap = "Home_01";
constexpr int continueX = 480, continueY = 352;

// Draws the layer shifted left by offset and fills the gap on the right with its first columns. At
// offset 100, column 100 stands at x 0 and columns 0 to 99 follow from x 540. At 640 the second
// piece covers the whole screen, the same picture as offset 0, so resetting the counter shows no
// jump.
void drawScrolledLayer(int image, int offset, bool transparent) {
    if (offset == 0) {
        kit::drawImage(0, 0, image, transparent);
        return;
    }
    kit::drawImagePart(0, 0, offset, 0, kit::screenWidth, kit::screenHeight, image, transparent);
    kit::drawImagePart(kit::screenWidth - offset, 0, 0, 0, offset, kit::screenHeight, image, transparent);
}

void drawTitlePicture() {
    drawScrolledLayer(titleScreen.titleImage[titleSky], titleScreen.titleSkyScroll / 2, false);
    drawScrolledLayer(titleScreen.titleImage[titleForeground], titleScreen.titleFrontScroll, true);
    kit::drawImage(logoX, logoY, titleScreen.titleImage[titleLogo], true);
    kit::setBlend(kit::Blend::Alpha, shadeOpacity);
    kit::drawImage(menuWindowX, menuWindowY, titleScreen.titleImage[titleWindowShade], true);
    // The blend goes back to None so that the window frame and the labels are drawn solid over the
    // shade.
    kit::setBlend(kit::Blend::None, 0);
    kit::drawImage(menuWindowX, menuWindowY, titleScreen.titleImage[titleWindow], true);
    for (int slot = 0; slot < slotCount; ++slot)
        drawShadowText(menuTextX, menuTextTop + menuTextSpacing * slot, menuTexts.menuLabel[slot],
                       colourWhite);
    drawShadowText(menuTextX, menuTextTop + menuTextSpacing * 3, localized("設定"), colourWhite);
    drawShadowText(menuTextX, menuTextTop + menuTextSpacing * 4, localized("ゲーム終了"), colourWhite);
}

void advanceScrolls() {
    if (++titleScreen.titleFrontScroll > frontScrollLimit) titleScreen.titleFrontScroll = 0;
    if (++titleScreen.titleSkyScroll > skyScrollLimit) titleScreen.titleSkyScroll = 0;
}

void deleteTitleImages() {
    for (int& image : titleScreen.titleImage) {
        kit::deleteImage(image);
        image = 0;
    }
}

void startMainMenuMove(int targetY, int stepY, int index) {
    menuCursor.targetY = targetY;
    menuCursor.stepY = stepY;
    menuCursor.index = index;
    menuCursor.moving = 1;
    menuCursor.moveFrame = 0;
    playEffect(assets.seSelect);
}

void mainMenuFrame() {
    kit::drawImage(mainCursorX, menuCursor.y, assets.cursorImage1, true);
    // Decide and the pad are ignored while the cursor glides, because index already names the new
    // row before the cursor gets there.
    if (menuCursor.moving == 1) {
        menuCursor.y += menuCursor.stepY;
        if (++menuCursor.moveFrame > lastMoveFrame) {
            menuCursor.y = menuCursor.targetY;
            menuCursor.moving = 0;
        }
        return;
    }
    if (input.decide == 1) {
        // Entries 0 to 2 become slots 1 to 3 and lead to the start menu, 3 becomes titleConfig,
        // and 4 becomes titleQuit, for which titleFrame runs no sub-screen. Phase and frame are
        // reset because openPopupWindow loads its pictures only at frame 0.
        currentSlot = menuCursor.index + 1;
        titleScreen.startChoice = 0;
        popup.popupPhase = popupOpening;
        popup.popupFrame = 0;
        if (menuCursor.index == mainLastIndex) game.quitRequested = 1;
        return;
    }
    if (padBits & padUp) {
        // Up on the first row wraps to the last, gliding (420 - 308) / 7 = 16 pixels a frame.
        if (menuCursor.index > 0)
            startMainMenuMove(menuCursor.y - mainSpacing, -mainStep, menuCursor.index - 1);
        else
            startMainMenuMove(mainLastY, (mainLastY - menuCursor.y) / glideFrames, mainLastIndex);
    } else if (padBits & padDown) {
        if (menuCursor.index < mainLastIndex)
            startMainMenuMove(menuCursor.y + mainSpacing, mainStep, menuCursor.index + 1);
        else
            startMainMenuMove(mainFirstY, (mainFirstY - menuCursor.y) / glideFrames, 0);
    }
}

// A button set to both decide and cancel does both, so it closes the menu
// as キャンセル.
void answerStartMenuInput() {
    if (input.decide == 1) popupCursor.decided = 1;
    if (input.cancel == 1) {
        popupCursor.decided = 1;
        popupCursor.index = startLastIndex;
    }
    if (popupCursor.decided == 0) movePopupCursorByPad(startList);
}

void runStartMenu() {
    drawPopupWindowInset(startWindow, 0);
    drawShadowText(startTextX, startTextY[0], localized("続きから始める"), colourWhite);
    drawShadowText(startTextX, startTextY[1], localized("最初から始める"), colourWhite);
    drawShadowText(startTextX, startTextY[2], localized("キャンセル"), colourWhite);
    kit::drawImage(startCursorX, popupCursor.y, assets.cursorImage1, true);
    // Input counts only when no glide was under way this frame, so decide takes the row the cursor
    // has reached.
    if (!glidePopupCursor()) answerStartMenuInput();
    if (popupCursor.decided == 1) {
        popup.popupPhase = popupClosing;
        playEffect(assets.seOk);
        playEffect(assets.seWindowClose);
    }
}

void closeStartMenu() {
    if (!closePopupWindow(startWindow)) return;
    // Row 0 gives choice 1, row 1 gives choice 2, and the cancel row gives 0, which leaves the
    // player on the main menu.
    titleScreen.startChoice = popupCursor.index == startLastIndex ? 0 : popupCursor.index + 1;
    currentSlot = titleMainMenu;
}

// False when the home map cannot be entered: the hero would otherwise fall
// through an empty screen for ever.
bool continueAtHome() {
    area.mapName.assign(homeMap);
    player.x = continueX;
    player.y = continueY;
    player.fineX = continueX;
    player.fineY = continueY;
    // The magic and life read from the slot are replaced by their maximums, so a continued game
    // starts with full values.
    player.magic = player.maxMagic;
    player.life = player.shownLife = player.maxLife;
    return enterMap();
}

void startChosenGame() {
    // closeStartMenu has already put currentSlot back to titleMainMenu, so the slot is worked out
    // from the main menu's cursor again.
    int slot = menuCursor.index + 1;
    deletePopupWindowImages();
    deleteTitleImages();
    fadeToPicture(transitionEnter, nullptr);
    requestEnterTransition();
    game.scene = sceneField;
    int choice = titleScreen.startChoice;
    resetWorld();
    currentSlot = slot;
    // The slot is read again because the labels read every slot in turn, each replacing the live
    // progress. Choice 1 on a slot that cannot be read takes the same path as a new game.
    if (choice == 1 && readSaveSlot(currentSlot) == 1) {
        if (!continueAtHome()) {
            leaveForTitle(homeMap);
            // leaveForTitle has gone through setUpTitle, which already reset the pop-up,
            // startChoice and the scene, so the rest is skipped.
            return;
        }
    } else {
        // The title's pictures are deleted by now, and the sky's handle is reused to hold the
        // opening picture.
        titleScreen.titleImage[titleSky] = kit::loadImage(gamePath(openingPicture).text());
        game.scene = scenePracticeEntry;
    }
    popup.popupPhase = popupOpening;
    popup.popupFrame = 0;
    titleScreen.startChoice = 0;
    // Nothing of a previous game may act in the new one.
    removeAllEnemies();
    latchHeroButtons();
}

} // namespace

TextBuffer buildSlotLabel(int slot) {
    TextBuffer label(localized("データ"));
    TextBuffer number;
    label.append(number.fromInt(slot)).append(" [");
    // player.maxLife belongs to the slot just read. A maximum of 50 in slot 2 gives "データ2
    // [LIFE:50]".
    if (readSaveSlot(slot) == 1)
        label.append("LIFE:").append(number.fromInt(player.maxLife)).append("]");
    else
        label.append("NO DATA]");
    return label;
}

void refreshTitleTexts() {
    // Deleting comes first because the loads below overwrite the handles, after which the old
    // images could not be freed.
    deleteTitleImages();
    for (int i = 0; i < titleImageCount; ++i)
        titleScreen.titleImage[i] = kit::loadImage(gamePath(titleImageFiles[i]).text());
    for (int slot = 1; slot <= slotCount; ++slot) menuTexts.menuLabel[slot - 1] = buildSlotLabel(slot);
}

void setUpTitle() {
    recreateWorkImage(assets.screenShot);
    recreateWorkImage(assets.transitionShot);
    recreateWorkImage(assets.spareShot);
    deletePopupWindowImages();
    recreateWorkImage(assets.menuBackground);
    refreshTitleTexts();

    menuCursor.y = mainFirstY;
    menuCursor.index = 0;
    menuCursor.moving = 0;
    menuCursor.moveFrame = 0;
    popupCursor.decided = 0;

    fadeToPicture(transitionFade, nullptr);
    // Stores the kind plus one, as requestEnterTransition does, but with transitionHold at 0
    // instead of 1.
    game.pendingTransition = transitionFade + 1;
    game.transitionHold = 0;

    titleScreen.titleFrontScroll = 0;
    titleScreen.titleSkyScroll = 0;
    popup.popupPhase = popupOpening;
    popup.popupFrame = 0;
    currentSlot = titleMainMenu;
    titleScreen.startChoice = 0;
    game.scene = sceneTitle;
    playMusic(musicNamed, "BGM_Title.mp3");
}

void leaveForTitle(const char* sjisMapName) {
    std::fprintf(stderr, "porukane: the map %s could not be entered; back to the title\n",
                 kit::utf8FromSjis(sjisMapName).c_str());
    setUpTitle();
}

void titleFrame() {
    drawTitlePicture();
    advanceScrolls();
    if (currentSlot == titleMainMenu)
        mainMenuFrame();
    else if (currentSlot >= 1 && currentSlot <= slotCount)
        startMenuFrame();
    else if (currentSlot == titleConfig)
        configFrame();
    if (titleScreen.startChoice >= 1) startChosenGame();
}

void startMenuFrame() {
    switch (popup.popupPhase) {
    case popupOpening:
        openPopupWindow(startWindow, startFirstY);
        break;
    case popupActive:
        runStartMenu();
        break;
    default:
        closeStartMenu();
        break;
    }
}
