/*
 * Shows the message windows and the text in them. openMessageWindow keeps the screen behind the
 * window in assets.spareShot, grows the window over it and leaves the full window in the back
 * buffer. The caller adds its text, copies the result into assets.screenShot and redraws that copy
 * while it waits. closeMessageWindow shrinks the window over the same spareShot and then empties
 * it, so it has to follow an opening of the same style. The yes/no functions keep their cursor in
 * popupCursor, and askYesNo reads the answer from its height.
 */
#include "ui/message_window.h"

#include "frame/assets.h"
#include "frame/files.h"
#include "frame/game_state.h"
#include "frame/input.h"
#include "frame/language.h"
#include "frame/loop.h"
#include "frame/sound.h"
#include "frame/transition.h"
#include "hero/player_state.h"
#include "kit/screen.h"
#include "kit/text.h"
#include "ui/menu_dialogs.h"
#include "ui/screen_state.h"

namespace {

constexpr kit::Color black = kit::rgb(0, 0, 0);

// Colour numbers passed to drawShadowText index this table, so entries must keep their places.
constexpr kit::Color textColours[] = {
    kit::rgb(255, 255, 255), kit::rgb(0, 0, 255),    kit::rgb(255, 0, 0),   kit::rgb(255, 0, 255),
    kit::rgb(0, 0, 254),     kit::rgb(0, 255, 255),  kit::rgb(255, 255, 0), kit::rgb(128, 128, 128),
    kit::rgb(255, 160, 64),  kit::rgb(80, 224, 255),
};
constexpr int textColourCount = sizeof(textColours) / sizeof(textColours[0]);

// Indexed by window style. The sizes also cut the sheet into its frames, so they must fit the
// picture files.
constexpr WindowLook windowLookTable[] = {
    {"st_msg_window01.png", 544, 160},
    {"st_msg_window02.png", 480, 104},
    {"st_msg_window03.png", 480, 104},
};
constexpr int windowStyleCount = sizeof(windowLookTable) / sizeof(windowLookTable[0]);

constexpr int borderFrame = 0;
constexpr int backingFrame = 1;
constexpr int backingAlpha = 216;
constexpr int animationSteps = 16;
// A width of 544 gives steps of 17, and sixteen of them take 272 off each side, exactly half. A
// height of 104 gives 3, so 104 - 96 = 8 pixels remain at the smallest size.
constexpr int insetDivisions = 32; // the inset step is a 32nd of the size

// Page layout: line tops centred on y 230, 28 pixels apart, centred on x 320.
constexpr int pageCentreX = 320;
constexpr int pageFirstLineBase = 244;
constexpr int pageHalfLineGap = 14;
constexpr int pageLineGap = 28;

// A style outside the table gets the page window instead of reading past the end.
const WindowLook& windowLook(int style) {
    return windowLookTable[style >= 0 && style < windowStyleCount ? style : windowStylePage];
}

int* windowImages() {
    return popup.popupWindowImage;
}

// Draws the window into the rectangle inset by k steps from its full size.
void drawWindowInset(const WindowLook& look, int k) {
    int left = (kit::screenWidth - look.width) / 2;
    int top = (kit::screenHeight - look.height) / 2;
    int bx = look.width / insetDivisions;
    int by = look.height / insetDivisions;
    int x1 = left + k * bx, y1 = top + k * by;
    int x2 = left + look.width - k * bx, y2 = top + look.height - k * by;
    kit::setBlend(kit::Blend::Alpha, backingAlpha);
    kit::drawImageStretched(x1, y1, x2, y2, windowImages()[backingFrame], true);
    kit::setBlend(kit::Blend::None, 0);
    kit::drawImageStretched(x1, y1, x2, y2, windowImages()[borderFrame], true);
}

void showAnimationStep(const WindowLook& look, int inset) {
    kit::clearScreen();
    // Each step repaints the saved background, or the larger window of the step before would still
    // show around a shrinking one.
    kit::drawImage(0, 0, assets.spareShot, false);
    drawWindowInset(look, inset);
    kit::flip();
    waitNextFrame();
    readInput();
}

void releaseWindowImages() {
    for (int i = 0; i < popupWindowFrames; ++i) {
        kit::deleteImage(windowImages()[i]);
        windowImages()[i] = -1;
    }
}

constexpr int answerTextX = 152;
constexpr int yesTextY = 230;
constexpr int noTextY = 254;
constexpr int answerCursorStep = 3;
constexpr int answerGlideFrames = 8;

// Stricter than modalAborted: a page waits for a button only while the scene is sceneField, and a
// change to any other scene ends it.
bool pageAborted() {
    return game.quitRequested != 0 || game.scene != sceneField;
}

} // namespace

std::span<const WindowLook> windowLooks() {
    return windowLookTable;
}

void drawShadowText(int x, int y, const TextBuffer& text, int colour) {
    drawShadowText(x, y, text.text(), colour);
}

void drawShadowText(int x, int y, const char* text, int colour) {
    kit::Color colourValue = textColours[colour >= 0 && colour < textColourCount ? colour : colourWhite];
    // The shadow, one pixel right and down, has to be drawn first or it would cover the text.
    kit::drawText(x + 1, y + 1, text, black, black);
    kit::drawText(x, y, text, colourValue, black);
}

void openMessageWindow(int style) {
    const WindowLook& look = windowLook(style);
    // A window still held from an interrupted page is let go first.
    releaseWindowImages();
    kit::loadSheet(gamePath("\\data\\", TextBuffer(look.file)).text(), popupWindowFrames, 1,
                   popupWindowFrames, look.width, look.height, windowImages());
    captureWholeScreen(assets.spareShot);
    playEffect(assets.seWindowOpen);
    // The loop shows insets 16 down to 1. The full window is then drawn without a flip, so that it
    // first appears together with the caller's text.
    for (int k = 0; k < animationSteps; ++k) showAnimationStep(look, animationSteps - k);
    kit::drawImage(0, 0, assets.spareShot, false);
    drawWindowInset(look, 0);
}

void closeMessageWindow(int style) {
    const WindowLook& look = windowLook(style);
    playEffect(assets.seWindowClose);
    for (int k = 0; k < animationSteps; ++k) showAnimationStep(look, k);
    recreateWorkImage(assets.spareShot);
    // The pictures go last because the animation above still draws them.
    releaseWindowImages();
}

int messagePageLineY(int index, int count) {
    // One line stands at 244 - 14 = 230; three lines stand at 202, 230 and 258.
    return pageFirstLineBase - pageHalfLineGap * count + pageLineGap * index;
}

void showMessagePage(const TextBuffer* lines, int count) {
    if (count < 0) count = 0;
    if (count > messagePageLines) count = messagePageLines;
    openMessageWindow(windowStylePage);
    for (int i = 0; i < count; ++i) {
        // An empty line draws nothing but keeps its row, so it can serve as a gap.
        if (lines[i].empty()) continue;
        int x = pageCentreX - kit::textWidth(lines[i].text()) / 2;
        drawShadowText(x, messagePageLineY(i, count), lines[i], colourWhite);
    }
    captureWholeScreen(assets.screenShot);
    readInput();
    for (;;) {
        int closed = checkQuit();
        if (pageAborted()) return;
        // Buttons do not close the page in a pass where checkQuit returned something other than 0.
        if (closed == 0 && (input.decide == 1 || input.cancel == 1)) break;
        waitNextFrame();
        readInput();
        kit::clearScreen();
        kit::drawImage(0, 0, assets.screenShot, false);
        kit::flip();
    }
    closeMessageWindow(windowStylePage);
    recreateWorkImage(assets.screenShot);
    latchHeroButtons();
}

void drawYesNoAnswers() {
    drawShadowText(answerTextX, yesTextY, localized("はい"), colourWhite);
    drawShadowText(answerTextX, noTextY, localized("いいえ"), colourWhite);
    // Only height and glide are reset; popupCursor.index plays no part in a yes/no question.
    popupCursor.y = answerNoY;
    popupCursor.moving = 0;
    popupCursor.moveFrame = 0;
}

void stepYesNoCursor() {
    PopupCursor& cursor = popupCursor;
    // With two rows, up and down do the same: the cursor leaves the row it is on. The first step
    // is taken in the frame of the press.
    if (cursor.moving == 0 && (padBits & (padUp | padDown)) != 0) {
        cursor.step = cursor.y == answerNoY ? -answerCursorStep : answerCursorStep;
        cursor.moving = 1;
        cursor.moveFrame = 0;
        playEffect(assets.seSelect);
    }
    if (cursor.moving == 0) return;
    cursor.y += cursor.step;
    cursor.moveFrame += 1;
    // Eight steps of 3 make 24, the distance between the text rows at 230 and 254, so no snap to a
    // target is needed.
    if (cursor.moveFrame >= answerGlideFrames) cursor.moving = 0;
}
