/*
 * Runs two picture scenes as frame functions that share one image slot of the title screen. The
 * practice scene waits for decide, then enters the tutorial map. The ending draws the current
 * page, counts the frame and asks pageIsOver. A page that is over leads to turnPage, or after the
 * last one to finishEnding, which writes the save slot and sets up the title.
 */
#include "screens/ending.h"

#include "field/map_entry.h"
#include "frame/files.h"
#include "frame/game_state.h"
#include "frame/input.h"
#include "frame/transition.h"
#include "hero/player_state.h"
#include "kit/screen.h"
#include "persist/save_slots.h"
#include "screens/title.h"
#include "ui/menu_dialogs.h"
#include "ui/screen_state.h"
#include "world/area.h"

namespace {

constexpr const char* tutorialMap = "Practice_01";
constexpr int newGameX = 128, newGameY = 192;

constexpr const char* endingPictures[endingPageCount] = {
    "\\data\\bg_ending_01.png", "\\data\\bg_ending_02.png", "\\data\\bg_ending_03.png",
    "\\data\\bg_ending_04.png", "\\data\\bg_ending_05.png", "\\data\\bg_ending_06.png",
    "\\data\\bg_ending_07.png",
};
constexpr int lastPage = endingPageCount - 1;

// The ending keeps its counters in two of the title's integers.
int& endingCounter() {
    return titleScreen.titleFrontScroll;
}
int& endingPage() {
    return titleScreen.titleSkyScroll;
}

void deletePicture() {
    kit::deleteImage(titleScreen.titleImage[titleSky]);
    // The slot must not keep the freed handle: the frame functions draw whatever it holds.
    titleScreen.titleImage[titleSky] = 0;
}

bool pageIsOver() {
    int page = endingPage();
    // The delay has to be exceeded, so with 40 the first and last pages take decide from frame 41
    // on; the pages between turn on frame 301 without a press.
    if (page == 0 || page >= lastPage) return endingCounter() > endingDecideDelay && input.decide == 1;
    return endingCounter() > endingPageFrames;
}

void turnPage() {
    deletePicture();
    int next = endingPage() + 1;
    titleScreen.titleImage[titleSky] = kit::loadImage(gamePath(endingPictures[next]).text());
    endingCounter() = 0;
    endingPage() = next;
    // The old page, still on screen, fades to black; the new one fades in
    // at the end of the next frame.
    fadeToPicture(transitionFade, nullptr);
    game.pendingTransition = transitionFade + 1;
    game.transitionHold = 1;
    latchHeroButtons();
}

void finishEnding() {
    deletePicture();
    writeSaveSlot(currentSlot);
    endingCounter() = 0;
    // Both integers belong to the title, so they are cleared before setUpTitle.
    endingPage() = 0;
    popup.popupPhase = 0;
    popup.popupFrame = 0;
    titleScreen.startChoice = 0;
    setUpTitle();
}

} // namespace

void practiceEntryFrame() {
    kit::drawImage(0, 0, titleScreen.titleImage[titleSky], false);
    if (input.decide != 1) return;
    deletePicture();
    fadeToPicture(transitionEnter, nullptr);
    requestEnterTransition();
    game.scene = sceneField;
    area.mapName.assign(tutorialMap);
    player.magic = player.maxMagic;
    player.x = newGameX;
    player.y = newGameY;
    player.fineX = newGameX;
    player.fineY = newGameY;
    player.life = player.shownLife = player.maxLife;
    // If the map cannot be entered, leaveForTitle takes over and the buttons are not latched.
    if (!enterMap()) {
        leaveForTitle(tutorialMap);
        return;
    }
    latchHeroButtons();
}

void endingFrame() {
    kit::drawImage(0, 0, titleScreen.titleImage[titleSky], false);
    endingCounter() += 1;
    if (!pageIsOver()) return;
    if (endingPage() < lastPage)
        turnPage();
    else
        finishEnding();
}
