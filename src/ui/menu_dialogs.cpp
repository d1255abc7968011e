/*
 * Gives the menu screens two kinds of building block. askYesNo and showNotice are modal: they run
 * their own frame loop over a frozen picture in assets.screenShot and return once the player
 * answers or the loop is aborted. The pop-up functions do one frame's work per call, so the caller
 * has to keep calling the one that fits popup.popupPhase. Message windows and pop-ups keep their
 * pictures in the same popup.popupWindowImage, so opening one lets go of the other's.
 */
#include "ui/menu_dialogs.h"

#include "frame/assets.h"
#include "frame/files.h"
#include "frame/game_state.h"
#include "frame/input.h"
#include "frame/loop.h"
#include "frame/sound.h"
#include "frame/transition.h"
#include "kit/screen.h"
#include "kit/text.h"
#include "ui/message_window.h"
#include "ui/screen_state.h"

namespace {

constexpr int questionTextX = 96;
constexpr int questionTextY = 206;
constexpr int lastMoveFrame = 7;
constexpr int noticeTextY = 230;
constexpr int screenCentreX = 320;
constexpr int popupShadeOpacity = 216;
constexpr int popupLastFrame = 15;
constexpr int popupGlideFrames = 7; // a wrap glides (target - y) / 7 per frame
constexpr int menuGlideFrames = 8;
// A move to the next row of the settings' spacing steps as those lists do.
constexpr int popupSpacingForStep = 22, popupStepForSpacing = 3;

// One pass of a modal loop: the frame's pacing and input, then the frozen
// picture. Returns false when the loop must end without acting.
bool beginModalFrame() {
    // The abort test comes right after checkQuit and before the wait, so an aborted loop ends
    // without pacing or drawing another frame.
    checkQuit();
    if (modalAborted()) return false;
    waitNextFrame();
    readInput();
    kit::clearScreen();
    kit::drawImage(0, 0, assets.screenShot, false);
    return true;
}

void startPopupCursorMove(int target, int step, int index) {
    popupCursor.target = target;
    popupCursor.step = step;
    popupCursor.index = index;
    popupCursor.moving = 1;
    popupCursor.moveFrame = 0;
    playEffect(assets.seSelect);
}

} // namespace

void drawPictureOnce(const TextBuffer& path, int x, int y, int opacity) {
    int image = kit::loadImage(path.text());
    if (opacity < fullOpacity) kit::setBlend(kit::Blend::Alpha, opacity);
    kit::drawImage(x, y, image, true);
    kit::setBlend(kit::Blend::None, 0);
    kit::deleteImage(image);
}

void recreateWorkImage(int& handle) {
    // The handle itself changes, so a copy of its old value must not be used after this call.
    kit::deleteImage(handle);
    handle = kit::makeImage(kit::screenWidth, kit::screenHeight);
}

void fadeToPicture(int kind, void (*drawTarget)()) {
    captureWholeScreen(assets.screenShot);
    kit::clearScreen();
    // With a null drawTarget the fade ends on the cleared screen.
    if (drawTarget != nullptr) drawTarget();
    captureWholeScreen(assets.transitionShot);
    runTransition(kind);
    captureWholeScreen(assets.screenShot);
}

void requestEnterTransition() {
    game.pendingTransition = transitionEnter + 1;
    game.transitionHold = 1;
}

bool modalAborted() {
    return game.quitRequested != 0 || game.scene == sceneTitle;
}

int askYesNo(const TextBuffer& question) {
    openMessageWindow(windowStyleQuestion);
    drawShadowText(questionTextX, questionTextY, question, colourYellow);
    drawYesNoAnswers();
    // The question and answers are frozen without the cursor, which each pass draws afresh on top.
    // Otherwise a moving cursor would leave its old image behind.
    captureWholeScreen(assets.screenShot);

    bool decided = false;
    for (;;) {
        // An abort skips the closing animation. The window's pictures stay loaded until the next
        // openMessageWindow or deletePopupWindowImages.
        if (!beginModalFrame()) return answerAborted;
        kit::drawImage(answerCursorX, popupCursor.y, assets.cursorImage1, true);
        stepYesNoCursor();
        kit::flip();
        // Decide is tested before cancel, so a frame with both presses counts as an answer.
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
    // Decide also works in the middle of a glide, so the answer comes from which side of
    // answerYesLimit the cursor is on, not from an exact row.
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

void glideMenuCursor() {
    if (menuCursor.moving == 0) return;
    if (menuCursor.moveFrame == 0) playEffect(assets.seSelect);
    // Calls one to eight add a step and the ninth sets the target, so steps that do not divide the
    // distance evenly still end on the row.
    if (++menuCursor.moveFrame > menuGlideFrames) {
        menuCursor.x = menuCursor.targetX;
        menuCursor.y = menuCursor.targetY;
        menuCursor.moving = 0;
        menuCursor.moveFrame = 0;
    } else {
        menuCursor.x += menuCursor.stepX;
        menuCursor.y += menuCursor.stepY;
    }
}

void deletePopupWindowImages() {
    for (int& image : popup.popupWindowImage) {
        kit::deleteImage(image);
        // Clearing the handle keeps a repeated call from passing the old image to deleteImage
        // again.
        image = 0;
    }
}

void drawPopupWindowInset(const PopupWindowShape& shape, int k) {
    // For the start menu (15 by 3 a step) at k = 15, the sides stand at 80 + 225 = 305 and 560 -
    // 225 = 335, the top and bottom at 233 and 247, a small box around the screen's centre.
    int x1 = shape.x + shape.insetX * k, y1 = shape.y + shape.insetY * k;
    int x2 = shape.x + shape.w - shape.insetX * k, y2 = shape.y + shape.h - shape.insetY * k;
    kit::setBlend(kit::Blend::Alpha, popupShadeOpacity);
    kit::drawImageStretched(x1, y1, x2, y2, popup.popupWindowImage[1], true);
    kit::setBlend(kit::Blend::None, 0);
    kit::drawImageStretched(x1, y1, x2, y2, popup.popupWindowImage[0], true);
}

void openPopupWindow(const PopupWindowShape& shape, int cursorY) {
    // popupFrame must be 0 on the first call, since the pictures are loaded only then. Sixteen
    // calls draw the insets 15 down to 0.
    if (popup.popupFrame == 0) {
        deletePopupWindowImages();
        kit::loadSheet(gamePath(shape.file).text(), popupWindowFrames, 1, popupWindowFrames, shape.w, shape.h,
                       popup.popupWindowImage);
        playEffect(assets.seOk);
        playEffect(assets.seWindowOpen);
    }
    drawPopupWindowInset(shape, popupLastFrame - popup.popupFrame);
    if (++popup.popupFrame > popupLastFrame) {
        popup.popupPhase = popupActive;
        popup.popupFrame = 0;
        // A new cursor drops the previous window's decision, which would otherwise close this
        // window at once.
        popupCursor = PopupCursor{};
        popupCursor.y = cursorY;
    }
}

bool closePopupWindow(const PopupWindowShape& shape) {
    drawPopupWindowInset(shape, popup.popupFrame);
    // Counts up from the 0 that openPopupWindow left, drawing insets 0 to 15. The sixteenth call
    // frees the pictures and sets the phase back for the next opening.
    if (++popup.popupFrame <= popupLastFrame) return false;
    popup.popupPhase = popupOpening;
    popup.popupFrame = 0;
    deletePopupWindowImages();
    return true;
}

bool glidePopupCursor() {
    if (popupCursor.moving != 1) return false;
    popupCursor.y += popupCursor.step;
    if (++popupCursor.moveFrame > lastMoveFrame) {
        popupCursor.y = popupCursor.target;
        popupCursor.moving = 0;
    }
    // Also true on the call that reaches the target, so the caller takes input from the next frame
    // on.
    return true;
}

void glidePopupCursorTo(int targetY, int index) {
    int distance = targetY - popupCursor.y;
    // The division truncates: 100 pixels give a step of 14, which makes 98 after seven frames, and
    // the eighth sets the target exactly.
    int step = distance == popupSpacingForStep    ? popupStepForSpacing
               : distance == -popupSpacingForStep ? -popupStepForSpacing
                                                  : distance / popupGlideFrames;
    startPopupCursorMove(targetY, step, index);
}

// Targets of one row are measured from the cursor's present height, so it must be at rest; callers
// test glidePopupCursor first. Up wins when both directions are held. In the start menu, up from
// 210 wraps to 258 at 48 / 7 = 6 pixels a frame.
void movePopupCursorByPad(const PopupList& list) {
    int index = popupCursor.index;
    if (padBits & padUp) {
        if (index > 0)
            startPopupCursorMove(popupCursor.y - list.spacing, -list.step, index - 1);
        else
            startPopupCursorMove(list.lastY, (list.lastY - popupCursor.y) / popupGlideFrames, list.lastIndex);
    } else if (padBits & padDown) {
        if (index < list.lastIndex)
            startPopupCursorMove(popupCursor.y + list.spacing, list.step, index + 1);
        else
            startPopupCursorMove(list.firstY, (list.firstY - popupCursor.y) / popupGlideFrames, 0);
    }
}
