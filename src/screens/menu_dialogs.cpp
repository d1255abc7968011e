/*
 * Provides the fade between scenes, the transition request and two modal dialogs that run their
 * own frame loop inside the caller's frame. A dialog draws its window once, freezes the screen in
 * screenShot and redraws that copy in each pass through beginModalFrame. Fades and dialogs
 * overwrite screenShot, so a caller cannot keep a picture there across a call.
 */
#include "screens/menu_dialogs.h"

#include "events/message_window.h"
#include "frame/assets.h"
#include "frame/game_state.h"
#include "frame/input.h"
#include "frame/sound.h"
#include "frame/startup.h"
#include "frame/transition.h"
#include "kit/screen.h"
#include "kit/text.h"
#include "screens/screen_state.h"

namespace {

constexpr int questionTextX = 96;
constexpr int questionTextY = 206;
constexpr int answerTextX = 152;
constexpr int yesTextY = 230;
constexpr int noTextY = 254;
constexpr int cursorX = 96;
constexpr int cursorStep = 3;
constexpr int lastMoveFrame = 7;
constexpr int noticeTextY = 230;
constexpr int screenCentreX = 320;

// One pass of a modal loop: the frame's pacing and input, then the frozen
// picture. Returns false when the loop must end without acting.
bool beginModalFrame() {
    // The abort test follows checkQuit directly, so a quit or Escape noticed there ends the loop
    // before another frame is waited for.
    checkQuit();
    if (modalAborted()) return false;
    waitNextFrame();
    readInput();
    kit::clearScreen();
    kit::drawImage(0, 0, assets.screenShot, false);
    return true;
}

void stepAnswerCursor() {
    if (popupCursor.moving == 0 && (padBits & (padUp | padDown)) != 0) {
        // With two answers, up and down do the same. Eight passes of 3 pixels make 24, the
        // distance between the answer lines at 230 and 254, and the last pass sets the exact
        // target.
        popupCursor.step = popupCursor.y == answerNoY ? -cursorStep : cursorStep;
        popupCursor.target = popupCursor.y == answerNoY ? answerYesY : answerNoY;
        popupCursor.moveFrame = 0;
        popupCursor.moving = 1;
        playEffect(assets.seSelect);
    }
    if (popupCursor.moving == 1) {
        popupCursor.y += popupCursor.step;
        popupCursor.moveFrame += 1;
        if (popupCursor.moveFrame > lastMoveFrame) {
            popupCursor.y = popupCursor.target;
            popupCursor.moving = 0;
        }
    }
}

} // namespace

void recreateWorkImage(int& handle) {
    kit::deleteImage(handle);
    handle = kit::makeImage(kit::screenWidth, kit::screenHeight);
}

void fadeToPicture(int kind, void (*drawTarget)()) {
    captureWholeScreen(assets.screenShot);
    kit::clearScreen();
    if (drawTarget != nullptr) drawTarget();
    captureWholeScreen(assets.transitionShot);
    runTransition(kind);
    captureWholeScreen(assets.screenShot);
}

void requestEnterTransition() {
    // A request is stored as its kind plus one.
    game.pendingTransition = transitionEnter + 1;
    game.transitionHold = 1;
}

bool modalAborted() {
    // A dialog opened while the scene is already the title would therefore end in its first pass.
    return game.quitRequested != 0 || game.scene == sceneTitle;
}

int askYesNo(const TextBuffer& question) {
    openMessageWindow(windowStyleQuestion);
    drawShadowText(questionTextX, questionTextY, question, colourYellow);
    drawShadowText(answerTextX, yesTextY, "はい", colourWhite);
    drawShadowText(answerTextX, noTextY, "いいえ", colourWhite);
    captureWholeScreen(assets.screenShot);
    popupCursor.y = answerNoY;
    popupCursor.moveFrame = 0;
    popupCursor.moving = 0;

    bool decided = false;
    for (;;) {
        // An abort skips the clean-up below: the window is not closed and screenShot keeps the
        // dialog picture.
        if (!beginModalFrame()) return answerAborted;
        kit::drawImage(cursorX, popupCursor.y, assets.cursorImage1, true);
        stepAnswerCursor();
        kit::flip();
        if (input.decide == 1) {
            playEffect(assets.seOk);
            decided = true;
            break;
        }
        if (input.cancel == 1) break;
    }
    closeMessageWindow(windowStyleQuestion);
    recreateWorkImage(assets.screenShot);
    if (!decided) return answerCancelled;
    // Decide is accepted during a glide too, so the cursor's present height picks the answer, not
    // its target.
    return popupCursor.y < answerYesLimit ? answerYes : answerNo;
}

int showNotice(const TextBuffer& text) {
    openMessageWindow(windowStyleNotice);
    // A text 200 pixels wide starts at 320 - 100 = 220.
    drawShadowText(screenCentreX - kit::textWidth(text.text()) / 2, noticeTextY, text, colourWhite);
    captureWholeScreen(assets.screenShot);
    int closedBy = noticeByDecide;
    for (;;) {
        if (!beginModalFrame()) return noticeAborted;
        kit::flip();
        if (input.decide == 1) break;
        if (input.cancel == 1) {
            closedBy = noticeByCancel;
            break;
        }
    }
    recreateWorkImage(assets.screenShot);
    closeMessageWindow(windowStyleNotice);
    return closedBy;
}
