// The player's options page of the configuration pop-up.
#include "screens/options_page.h"

#include "frame/assets.h"
#include "frame/config.h"
#include "frame/language.h"
#include "frame/options.h"
#include "frame/sound.h"
#include "frame/text_buffer.h"
#include "screens/config_screen.h"
#include "ui/message_window.h"

#include <iterator>

namespace {

constexpr int labelX = 152, valueX = 344;
constexpr int firstTextY = 108, rowSpacing = 22;
constexpr int firstCursorY = 112;
constexpr int saveLine = 11; // the line of "設定保存" on both pages
constexpr int noteLine = 9;
constexpr int headingValueX = 392;
constexpr const char* saveNote = "両方のページの設定を保存して閉じる";

TextBuffer effectsVolumeValue() {
    return TextBuffer().fromInt(effectsVolume());
}

TextBuffer damageValue() {
    if (options.damage == damageHalf) return TextBuffer("50%");
    if (options.damage == damageNone) return TextBuffer(localized("なし"));
    return TextBuffer("100%");
}

TextBuffer speedValue() {
    return TextBuffer().fromInt(options.speed) + "%";
}

TextBuffer retryValue() {
    return TextBuffer(localized(options.retryFromEntrance == 1 ? "オン" : "オフ"));
}

// Each language is named in its own words, so a player who cannot read the
// other one still finds their own.
TextBuffer languageValue() {
    return TextBuffer(options.language == Language::english ? "English" : "日本語");
}

void changeLanguage(int) {
    options.language = options.language == Language::english ? Language::japanese : Language::english;
    // The player's choice rules from now on, over a --lang of this run; the
    // page itself is drawn in the new language from the next frame.
    languageThisRun = -1;
    applyLanguage(options.language);
}

void changeEffectsVolume(int direction) {
    int volume = effectsVolume();
    options.effectsVolume = direction > 0 ? raisedVolume(volume) : loweredVolume(volume);
    // The menu sounds take it at once, so the player hears the new level.
    setSoundVolume(config.bgmVolume, 0);
}

// The next (or previous) of an option's values, wrapping.
int cycled(int value, const int (&values)[3], int direction) {
    int count = static_cast<int>(std::size(values));
    for (int i = 0; i < count; ++i)
        if (values[i] == value) return values[(i + direction + count) % count];
    return values[0];
}

void changeDamage(int direction) {
    options.damage = cycled(options.damage, {damageFull, damageHalf, damageNone}, direction);
}

void changeSpeed(int direction) {
    options.speed = cycled(options.speed, {speedFull, speedEighty, speedSixty}, direction);
}

void changeRetry(int) {
    options.retryFromEntrance = options.retryFromEntrance == 1 ? 0 : 1;
}

struct OptionRow {
    const char* label;
    TextBuffer (*value)(); // nullptr: a heading, the cursor passes over it
    void (*change)(int direction);
    const char* note; // shown while the cursor stands on the row
};

const OptionRow optionRows[] = {
    {"効果音ボリューム", effectsVolumeValue, changeEffectsVolume, "決定で上げる・キャンセルで下げる"},
    {"言語", languageValue, changeLanguage, "日本語 / English"},
    {"アシスト (オンの間は画面に表示)", nullptr, nullptr, ""},
    {"受けるダメージ", damageValue, changeDamage, "敵やトゲから受けるダメージ"},
    {"ゲーム速度", speedValue, changeSpeed, "ゲーム全体の速さ"},
    {"倒れたら入口から", retryValue, changeRetry, "マップに入った時のライフと魔力で"},
};
constexpr int optionRowCount = static_cast<int>(std::size(optionRows));

bool selectable(int row) {
    return row == optionRowCount || optionRows[row].value != nullptr;
}

int lineOf(int row) {
    return row == optionRowCount ? saveLine : row + 1;
}

} // namespace

int optionsPageRowCount() {
    return optionRowCount + 1;
}

int optionsPageSaveRow() {
    return optionRowCount;
}

int optionsPageCursorY(int row) {
    return firstCursorY + rowSpacing * lineOf(row);
}

void drawOptionsPage(int cursorRow) {
    drawShadowText(labelX, firstTextY, localized("オプション"), colourYellow);
    drawShadowText(headingValueX, firstTextY, localized("← 基本設定"), colourGrey);
    for (int row = 0; row < optionRowCount; ++row) {
        const OptionRow& option = optionRows[row];
        int y = firstTextY + rowSpacing * lineOf(row);
        if (option.value == nullptr) {
            drawShadowText(labelX, y, localized(option.label), colourLightBlue);
            continue;
        }
        drawShadowText(labelX, y, localized(option.label), colourWhite);
        drawShadowText(valueX, y, option.value(), colourWhite);
    }
    drawShadowText(labelX, firstTextY + rowSpacing * saveLine, localized("設定保存"), colourWhite);
    const char* note = cursorRow == optionRowCount                    ? saveNote
                       : cursorRow >= 0 && cursorRow < optionRowCount ? optionRows[cursorRow].note
                                                                      : "";
    drawShadowText(labelX, firstTextY + rowSpacing * noteLine, localized(note), colourGrey);
}

void changeOptionRow(int row, int direction) {
    if (row < 0 || row >= optionRowCount || optionRows[row].change == nullptr) return;
    playEffect(assets.seOk);
    optionRows[row].change(direction);
    options.stored = true;
}

int nextOptionsPageRow(int row, int direction) {
    int count = optionsPageRowCount();
    do row = (row + direction + count) % count;
    while (!selectable(row));
    return row;
}
