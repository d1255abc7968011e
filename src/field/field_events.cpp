/*
 * Runs the field's blocking events: each plays to its end inside one call, drawing and waiting for
 * frames itself. They share the work images: screenShot holds the picture a fade starts from,
 * transitionShot the one it ends on, so both are captured before runTransition. A Yes to the
 * return question goes on into runMove, which serves scripted moves too.
 */
#include "field/field_events.h"

#include "enemies/enemies.h"
#include "events/scripts.h"
#include "field/map_entry.h"
#include "frame/assets.h"
#include "frame/game_state.h"
#include "frame/input.h"
#include "frame/language.h"
#include "frame/loop.h"
#include "frame/sound.h"
#include "frame/transition.h"
#include "hero/field_event.h"
#include "hero/player_state.h"
#include "kit/screen.h"
#include "player/status.h"
#include "ui/menu_dialogs.h"
#include "ui/message_window.h"
#include "ui/screen_state.h"
#include "world/area.h"
#include "world/tile_map.h"

namespace {

constexpr kit::Color white = kit::rgb(255, 255, 255);
// A scripted move to this name shifts the hero within the loaded map without entering it again, so
// enemies, boxes and shots stay as they are.
constexpr const char* stayOnThisMap = "-";

constexpr const char* returnQuestion = "ここから地上に戻れます。地上に戻りますか？";
constexpr int questionX = 96;
constexpr int questionY = 206;

void fillScreenWhite() {
    kit::drawBox(0, 0, kit::screenWidth, kit::screenHeight, white, true);
}

bool fieldLeft() {
    return game.quitRequested != 0 || game.scene != sceneField;
}

void drawReturnQuestion() {
    drawShadowText(questionX, questionY, localized(returnQuestion), colourYellow);
    drawYesNoAnswers();
}

enum ReturnAnswer { returnAborted, returnCancelled, returnDecided };

// A decision is only noted in the pass that reads it and acted on in the next, so the frame is
// still flipped. Leaving the field wins over both answers, and a nonzero result from checkQuit
// holds the loop for another pass.
ReturnAnswer askReturnQuestion() {
    bool decided = false;
    for (;;) {
        int closed = checkQuit();
        if (fieldLeft()) return returnAborted;
        if (closed == 0 && (decided || input.cancel == 1)) break;
        waitNextFrame();
        readInput();
        kit::clearScreen();
        // The shot already holds the window and its text, so only the cursor is drawn anew.
        kit::drawImage(0, 0, assets.screenShot, false);
        kit::drawImage(answerCursorX, popupCursor.y, assets.cursorImage1, true);
        stepYesNoCursor();
        if (input.decide == 1) decided = true;
        kit::flip();
    }
    return decided ? returnDecided : returnCancelled;
}

// The white fade that leads back to the surface.
void fadeToSurface() {
    captureWholeScreen(assets.screenShot);
    kit::clearScreen();
    fillScreenWhite();
    // Drawn over the white, so the status stays visible at the end of the fade.
    drawStatus();
    captureWholeScreen(assets.transitionShot);
    runTransition(transitionEnter);
}

// Enters the destination map; false when it cannot be entered (the hero
// then stays where it is).
bool enterDestination(const TextBuffer& destination) {
    if (compare(destination, stayOnThisMap) == 0) return true;
    area.mapName.assign(destination);
    stepMapVertically(1);
    // A failed entry puts mapName back to the map still loaded.
    return compare(area.mapName, destination) == 0;
}

// Must follow the map entry, which puts the hero at a map edge. With 32-pixel tiles, column 15 and
// row 11 give x = 480 - 16 = 464 and y = 352.
void placeHeroAtCell(int column, int row) {
    player.x = tileToPixel(column) - tileSize / 2;
    player.y = tileToPixel(row);
    player.fineX = player.x;
    player.fineY = player.y;
    player.airborne = 0;
    player.vx = 0;
}

} // namespace

void recoveryFlash() {
    enemyGauge.gaugeTimer = 0;
    playEffect(assets.seRecovery);
    captureWholeScreen(assets.screenShot);
    captureWholeScreen(assets.spareShot);
    kit::clearScreen();
    fillScreenWhite();
    captureWholeScreen(assets.transitionShot);
    runTransition(transitionRecovery);

    player.life = player.maxLife;
    player.magic = player.maxMagic;

    // The second fade runs the other way, from white back to the field kept in spareShot.
    kit::drawImage(0, 0, assets.spareShot, false);
    captureWholeScreen(assets.transitionShot);
    fillScreenWhite();
    captureWholeScreen(assets.screenShot);
    runTransition(transitionRecovery);
    recreateWorkImage(assets.spareShot);
    fieldEvent = fieldEventNone;
}

// The event is cleared first, so no way out leaves it pending.
void promptReturnToSurface() {
    fieldEvent = fieldEventNone;
    latchHeroButtons();
    openMessageWindow(windowStyleQuestion);
    drawReturnQuestion();
    captureWholeScreen(assets.screenShot);
    readInput();

    ReturnAnswer answer = askReturnQuestion();
    if (answer == returnAborted) return;
    closeMessageWindow(windowStyleQuestion);
    recreateWorkImage(assets.screenShot);
    // Deciding with the cursor below the Yes limit means No and ends like a cancel.
    if (answer == returnCancelled || popupCursor.y > answerYesLimit) return;
    runMove(moveReturnToSurface);
}

void runMove(int mode) {
    playEffect(assets.seWarp);
    fieldEvent = fieldEventNone;
    enemyGauge.gaugeTimer = 0;

    MoveScript destination;
    if (mode == moveReturnToSurface) {
        fadeToSurface();
        destination.mapName.assign(surfaceMapName);
        destination.column = surfaceColumn;
        destination.row = surfaceRow;
    } else if (!readMoveScript(destination)) {
        return;
    }

    // On failure the hero keeps the old position and no enter transition is requested.
    if (!enterDestination(destination.mapName)) return;
    placeHeroAtCell(destination.column, destination.row);
    captureWholeScreen(assets.screenShot);
    requestEnterTransition();
}
