#include "screens/config_screen.h"

#include "events/message_window.h"
#include "frame/assets.h"
#include "frame/config.h"
#include "frame/files.h"
#include "frame/input.h"
#include "frame/sound.h"
#include "kit/screen.h"
#include "kit/system.h"
#include "persist/save_slots.h"
#include "screens/screen_state.h"
#include "screens/title.h"

namespace {

constexpr const char* configWindowFile = "\\data\\st_config_window.png";
constexpr int windowW = 480, windowH = 296;
constexpr int windowX = 80, windowY = 92;
constexpr int insetX = 15, insetY = 9;
constexpr int shadeOpacity = 216;
constexpr int lastPopupFrame = 15;

constexpr int labelX = 152, valueX = 344;
constexpr int firstTextY = 108, rowSpacing = 22;
constexpr int cursorX = 96, firstCursorY = 112, lastCursorY = 354;
constexpr int lastRow = configRowSave;
constexpr int cursorStep = 3;
constexpr int glideFrames = 7;
constexpr int lastMoveFrame = 7;

constexpr int maxVolume = 100;
constexpr int bigVolumeStep = 5;

constexpr const char* buttonRowLabels[buttonActionCount] = {
    "決定",     "キャンセル",     "ジャンプ",       "ショット",     "ショットチェンジ",
    "シールド", "上方向ホールド", "下方向ホールド", "メニュー表示",
};

void drawWindowInset(int k) {
    int x1 = windowX + insetX * k, y1 = windowY + insetY * k;
    int x2 = windowX + windowW - insetX * k, y2 = windowY + windowH - insetY * k;
    kit::setBlend(kit::Blend::Alpha, shadeOpacity);
    kit::drawImageStretched(x1, y1, x2, y2, popup.popupWindowImage[1], true);
    kit::setBlend(kit::Blend::None, 0);
    kit::drawImageStretched(x1, y1, x2, y2, popup.popupWindowImage[0], true);
}

void deleteWindowImages() {
    for (int& image : popup.popupWindowImage) {
        kit::deleteImage(image);
        image = 0;
    }
}

void openWindow() {
    if (popup.popupFrame == 0) {
        deleteWindowImages();
        kit::loadSheet(gamePath(configWindowFile).text(), popupWindowFrames, 1, popupWindowFrames, windowW,
                       windowH, popup.popupWindowImage);
        playEffect(assets.seOk);
        playEffect(assets.seWindowOpen);
    }
    drawWindowInset(lastPopupFrame - popup.popupFrame);
    if (++popup.popupFrame > lastPopupFrame) {
        popup.popupPhase = popupActive;
        popup.popupFrame = 0;
        popupCursor = PopupCursor{};
        popupCursor.y = firstCursorY;
    }
}

TextBuffer numberText(int n) {
    TextBuffer text;
    text.fromInt(n);
    return text;
}

void drawRows() {
    drawShadowText(labelX, firstTextY,
                   config.windowMode == 1 ? "ウィンドウモード (再起動後適用)"
                                          : "フルスクリーンモード (再起動後適用)",
                   colourWhite);
    int y = firstTextY + rowSpacing;
    drawShadowText(labelX, y, "BGMボリューム", colourWhite);
    drawShadowText(valueX, y, numberText(config.bgmVolume), colourWhite);
    for (int action = 0; action < buttonActionCount; ++action) {
        y += rowSpacing;
        drawShadowText(labelX, y, buttonRowLabels[action], colourWhite);
        drawShadowText(valueX, y, numberText(config.buttonFor[action] + 1) + "ボタン", colourWhite);
    }
    drawShadowText(labelX, y + rowSpacing, "設定保存", colourWhite);
}

void changeVolume(int volume) {
    playEffect(assets.seOk);
    config.bgmVolume = volume;
    setSoundVolume(config.bgmVolume, 0);
}

// The highest held button becomes the function's button.
void assignHeldButton(int action) {
    int chosen = config.buttonFor[action];
    for (int button = 0; button < padButtonCount; ++button)
        if (padBits & buttonBit(button)) chosen = button;
    if (chosen == config.buttonFor[action]) return;
    config.buttonFor[action] = chosen;
    playEffect(assets.seOk);
}

void saveAndClose() {
    setSoundVolume(config.bgmVolume, 1);
    popup.popupPhase = popupClosing;
    playEffect(assets.seOk);
    // A fresh game folder may lack the save folder; the settings still keep.
    kit::makeDirectory(gamePath("\\save").text());
    writeConfig();
    playEffect(assets.seWindowClose);
}

void actOnRow(int row) {
    if (row == configRowScreenMode) {
        if (input.decide != 1) return;
        playEffect(assets.seOk);
        config.windowMode = config.windowMode == 1 ? 0 : 1;
    } else if (row == configRowVolume) {
        if (input.decide == 1)
            changeVolume(raisedVolume(config.bgmVolume));
        else if (input.cancel == 1)
            changeVolume(loweredVolume(config.bgmVolume));
    } else if (row < configRowSave) {
        assignHeldButton(row - configRowFirstButton);
    } else if (input.decide == 1) {
        saveAndClose();
    }
}

void startMove(int target, int step, int row) {
    popupCursor.target = target;
    popupCursor.step = step;
    popupCursor.index = row;
    popupCursor.moving = 1;
    popupCursor.moveFrame = 0;
    playEffect(assets.seSelect);
}

void moveByDirections() {
    int row = popupCursor.index;
    if (padBits & padUp) {
        if (row == 0)
            startMove(lastCursorY, (lastCursorY - popupCursor.y) / glideFrames, lastRow);
        else
            startMove(popupCursor.y - rowSpacing, -cursorStep, row - 1);
    } else if (padBits & padDown) {
        if (row == lastRow)
            startMove(firstCursorY, (firstCursorY - popupCursor.y) / glideFrames, 0);
        else
            startMove(popupCursor.y + rowSpacing, cursorStep, row + 1);
    }
}

void runWindow() {
    drawWindowInset(0);
    drawRows();
    kit::drawImage(cursorX, popupCursor.y, assets.cursorImage1, true);
    if (popupCursor.moving == 1) {
        popupCursor.y += popupCursor.step;
        if (++popupCursor.moveFrame > lastMoveFrame) {
            popupCursor.y = popupCursor.target;
            popupCursor.moving = 0;
        }
        return;
    }
    actOnRow(popupCursor.index);
    moveByDirections();
}

void closeWindow() {
    drawWindowInset(popup.popupFrame);
    if (++popup.popupFrame > lastPopupFrame) {
        popup.popupPhase = popupOpening;
        popup.popupFrame = 0;
        titleScreen.startChoice = 0;
        currentSlot = titleMainMenu;
        deleteWindowImages();
    }
}

} // namespace

int raisedVolume(int volume) {
    int step = volume >= 95 || volume <= 4 ? 1 : bigVolumeStep;
    return volume + step > maxVolume ? maxVolume : volume + step;
}

int loweredVolume(int volume) {
    int step = volume >= 96 || volume <= 5 ? 1 : bigVolumeStep;
    return volume - step < 0 ? 0 : volume - step;
}

void configFrame() {
    switch (popup.popupPhase) {
    case popupOpening:
        openWindow();
        break;
    case popupActive:
        runWindow();
        break;
    default:
        closeWindow();
        break;
    }
}
