/*
 * Runs the configuration pop-up one frame per configFrame call, led by popup.popupPhase through
 * opening, active and closing. While active it shows one of two pages, which share the single
 * popupCursor; pages remembers which one is up and where the cursor stood on the settings. Changes
 * go straight into the live settings as they are made, and the save row of either page writes them
 * out and starts the closing. Cancel does not leave the window: it lowers the volume or steps an
 * option back.
 */
#include "screens/config_screen.h"

#include "frame/assets.h"
#include "frame/config.h"
#include "frame/files.h"
#include "frame/input.h"
#include "frame/language.h"
#include "frame/sound.h"
#include "kit/screen.h"
#include "kit/system.h"
#include "persist/save_slots.h"
#include "screens/options_page.h"
#include "screens/title.h"
#include "ui/menu_dialogs.h"
#include "ui/message_window.h"
#include "ui/screen_state.h"

namespace {

constexpr const char* configWindowFile = "\\data\\st_config_window.png";
constexpr PopupWindowShape configWindow = {configWindowFile, 80, 92, 480, 296, 15, 9};

constexpr int labelX = 152, valueX = 344;
constexpr int firstTextY = 108, rowSpacing = 22;
// The cursor sits 4 pixels below the top of its row's text. The last position is 112 + 11 * 22 =
// 354, so it must change along with the row count or the spacing.
constexpr int cursorX = 96, firstCursorY = 112, lastCursorY = 354;
constexpr int cursorStep = 3;
constexpr PopupList configList = {firstCursorY, lastCursorY, rowSpacing, cursorStep, configRowSave};

constexpr int maxVolume = 100;
constexpr int bigVolumeStep = 5;

// The page shown, and where the cursor stood on the first page when the
// second was turned to.
enum ConfigPage { settingsPage = 0, optionsPage = 1 };
// Set afresh on the first opening frame, so nothing carries over from the last visit.
struct ConfigPages {
    int page = settingsPage;
    int settingsIndex = 0, settingsY = firstCursorY;
    Language languageAtOpening = Language::japanese;
};
ConfigPages pages;

// Indexed by button action, in the same order as config.buttonFor.
constexpr const char* buttonRowLabels[buttonActionCount] = {
    "決定",     "キャンセル",     "ジャンプ",       "ショット",     "ショットチェンジ",
    "シールド", "上方向ホールド", "下方向ホールド", "メニュー表示",
};

TextBuffer numberText(int n) {
    TextBuffer text;
    text.fromInt(n);
    return text;
}

void drawRows() {
    drawShadowText(labelX, firstTextY,
                   localized(config.windowMode == 1 ? "ウィンドウモード (再起動後適用)"
                                                    : "フルスクリーンモード (再起動後適用)"),
                   colourWhite);
    // y runs on from row to row: volume at 130, the nine buttons at 152 to 328, the save row at
    // 350. The order must match ConfigRow, because the cursor's index alone picks the row that
    // acts.
    int y = firstTextY + rowSpacing;
    drawShadowText(labelX, y, localized("BGMボリューム"), colourWhite);
    drawShadowText(valueX, y, numberText(config.bgmVolume), colourWhite);
    for (int action = 0; action < buttonActionCount; ++action) {
        y += rowSpacing;
        drawShadowText(labelX, y, localized(buttonRowLabels[action]), colourWhite);
        // Buttons count from 0 inside and from 1 on screen.
        drawShadowText(valueX, y, localizedPhrase("%sボタン", numberText(config.buttonFor[action] + 1)),
                       colourWhite);
    }
    drawShadowText(labelX, y + rowSpacing, localized("設定保存"), colourWhite);
}

void changeVolume(int volume) {
    // Sounds even when the volume is already at its end and does not change.
    playEffect(assets.seOk);
    config.bgmVolume = volume;
    setSoundVolume(config.bgmVolume, 0);
}

// The highest held button becomes the function's button.
void assignHeldButton(int action) {
    int chosen = config.buttonFor[action];
    // Reads held buttons, not fresh presses. With nothing held, or with the function's own button
    // held, chosen stays as it was and the function returns, so holding a button sounds once and
    // not in each frame.
    for (int button = 0; button < padButtonCount; ++button)
        if (padBits & buttonBit(button)) chosen = button;
    if (chosen == config.buttonFor[action]) return;
    config.buttonFor[action] = chosen;
    playEffect(assets.seOk);
}

void saveAndClose() {
    setSoundVolume(config.bgmVolume, 1);
    // From the next frame on configFrame runs closeWindow instead of the pages.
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
        // One button on both decide and cancel raises, then lowers.
        if (input.decide == 1) changeVolume(raisedVolume(config.bgmVolume));
        if (input.cancel == 1) changeVolume(loweredVolume(config.bgmVolume));
    } else if (row < configRowSave) {
        // Rows 2..10 become actions 0..8, so row 5 sets action 3. Decide and cancel have no
        // meaning of their own here, since they may be the very buttons being assigned.
        assignHeldButton(row - configRowFirstButton);
    } else if (input.decide == 1) {
        saveAndClose();
    }
}

// The cursor stands still on a page turned to.
void placeCursor(int index, int y) {
    popupCursor.index = index;
    // Target and position are set together so that no glide from the other page is left over.
    popupCursor.y = popupCursor.target = y;
    popupCursor.moving = 0;
    popupCursor.moveFrame = 0;
}

void turnToOptions() {
    pages.page = optionsPage;
    // Must be saved before placeCursor overwrites the shared cursor.
    pages.settingsIndex = popupCursor.index;
    pages.settingsY = popupCursor.y;
    placeCursor(0, optionsPageCursorY(0));
    playEffect(assets.seSelect);
}

void turnToSettings() {
    pages.page = settingsPage;
    placeCursor(pages.settingsIndex, pages.settingsY);
    playEffect(assets.seSelect);
}

void runSettingsPage() {
    drawRows();
    kit::drawImage(cursorX, popupCursor.y, assets.cursorImage1, true);
    // While the cursor glides the frame ends here, so input acts only on a row where the cursor
    // has come to rest.
    if (glidePopupCursor()) return;
    // Turning the page skips the row's action in this frame. Holding right on does no harm, as the
    // options page turns only on left.
    if (padBits & padRight) {
        turnToOptions();
        return;
    }
    actOnRow(popupCursor.index);
    movePopupCursorByPad(configList);
}

void moveOptionsCursorByPad() {
    // Up wins when both directions are held.
    int direction = (padBits & padUp) ? -1 : (padBits & padDown) ? 1 : 0;
    if (direction == 0) return;
    int row = nextOptionsPageRow(popupCursor.index, direction);
    glidePopupCursorTo(optionsPageCursorY(row), row);
}

void runOptionsPage() {
    drawOptionsPage(popupCursor.index);
    kit::drawImage(cursorX, popupCursor.y, assets.cursorImage1, true);
    if (glidePopupCursor()) return;
    if (padBits & padLeft) {
        turnToSettings();
        return;
    }
    int row = popupCursor.index;
    // The save row is singled out first, so changeOptionRow is never called for it.
    if (row == optionsPageSaveRow()) {
        if (input.decide == 1) saveAndClose();
    } else if (input.decide == 1) {
        changeOptionRow(row, 1);
    } else if (input.cancel == 1) {
        changeOptionRow(row, -1);
    }
    moveOptionsCursorByPad();
}

void runWindow() {
    drawPopupWindowInset(configWindow, 0);
    if (pages.page == optionsPage)
        runOptionsPage();
    else
        runSettingsPage();
}

void closeWindow() {
    // Called again each frame until the window reports that it has closed; only then does the
    // title menu take over.
    if (!closePopupWindow(configWindow)) return;
    titleScreen.startChoice = 0;
    currentSlot = titleMainMenu;
    // The title behind the window speaks the new language from here on.
    if (currentLanguage() != pages.languageAtOpening) refreshTitleTexts();
}

} // namespace

int raisedVolume(int volume) {
    // Up and down use different limits so that both pass through the same values: 4, 5, 10 ... 90,
    // 95, 96. Raising 95 gives 96 and lowering 96 gives 95; raising 5 gives 10 and lowering 10
    // gives 5.
    int step = volume >= 95 || volume <= 4 ? 1 : bigVolumeStep;
    return volume + step > maxVolume ? maxVolume : volume + step;
}

int loweredVolume(int volume) {
    int step = volume >= 96 || volume <= 5 ? 1 : bigVolumeStep;
    // Lowering 0 stays at 0.
    return volume - step < 0 ? 0 : volume - step;
}

void configFrame() {
    switch (popup.popupPhase) {
    case popupOpening:
        // Notes the language before anything can be changed, for closeWindow to compare with.
        if (popup.popupFrame == 0) pages = ConfigPages{settingsPage, 0, firstCursorY, currentLanguage()};
        openPopupWindow(configWindow, firstCursorY);
        break;
    case popupActive:
        runWindow();
        break;
    default:
        closeWindow();
        break;
    }
}
