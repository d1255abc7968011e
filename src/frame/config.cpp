#include "frame/config.h"

#include "frame/files.h"
#include "frame/input.h"
#include "frame/options.h"
#include "kit/input.h"
#include "kit/system.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

GameConfig config{};
int windowModeThisRun = -1;

namespace {

constexpr const char* configFile = "\\save\\config.ini";
constexpr const char* configSection = "Config";
// Optional: SDL key names for the four directions and ten buttons.
constexpr const char* keyboardSection = "Keyboard";
constexpr int profileTextSize = 256;
constexpr int minVolume = 0, maxVolume = 100;

// Without a file: a window, silence and the built-in buttons.
constexpr GameConfig builtInConfig = {1, 0, {0, 1, 0, 1, 2, 3, 4, 5, 6}, 0};

// Keys in the order they are read and written, with the value a missing
// key reads as. The screen-mode key is inverted: "1" means full screen.
constexpr const char* screenModeKey = "スクリーンモード";
constexpr const char* volumeKey = "BGMボリューム";
constexpr const char* noAcceleratorKey = "3Dアクセラレータを使用しない";

struct ButtonKey {
    const char* key;
    const char* missingValue;
};
constexpr ButtonKey buttonKeys[buttonActionCount] = {
    {"決定", "1"},           {"キャンセル", "2"},       {"ジャンプ", "2"},
    {"ショット", "3"},       {"ショットチェンジ", "0"}, {"シールド", "1"},
    {"上方向ホールド", "4"}, {"下方向ホールド", "6"},   {"メニュー表示", "8"},
};

int readKey(const char* key, const char* missingValue, const TextBuffer& path) {
    char value[profileTextSize] = {};
    kit::profileReadString(configSection, key, missingValue, value, profileTextSize, path.text());
    return TextBuffer(value).toInt();
}

// A volume out of 0..100 is taken at the nearer end.
int readVolume(const TextBuffer& path) {
    return std::clamp(readKey(volumeKey, "80", path), minVolume, maxVolume);
}

// A button the pad does not have would leave its function unusable (decide
// and cancel lock every menu), so it reads as the key's own default.
int readButton(const ButtonKey& button, const TextBuffer& path) {
    int value = readKey(button.key, button.missingValue, path);
    if (value >= 0 && value < padButtonCount) return value;
    return TextBuffer(button.missingValue).toInt();
}

void writeKey(const char* key, int value, const TextBuffer& path) {
    TextBuffer text;
    text.fromInt(value);
    kit::profileWriteString(configSection, key, text.text(), path.text());
}

// Reports what it could not use on stderr; a bad entry keeps its usual keys.
void readKeyboardMap(const TextBuffer& path) {
    std::array<std::string, kit::keyboardInputCount> keys;
    for (int input = 0; input < kit::keyboardInputCount; ++input) {
        char value[profileTextSize] = {};
        kit::profileReadString(keyboardSection, kit::keyboardInputNames[input], "", value, profileTextSize,
                               path.text());
        keys[input] = value;
    }
    for (const std::string& report : kit::setKeyboardMap(keys))
        std::fprintf(stderr, "porukane: config.ini [Keyboard] %s\n",
                     kit::utf8FromSjis(report.c_str()).c_str());
}

} // namespace

void readConfig() {
    config = builtInConfig;
    resetOptions();
    kit::useDefaultKeyboardMap();
    TextBuffer path = gamePath(configFile);
    if (!fileExists(path)) return;
    readKeyboardMap(path);
    readOptions(path.text());
    config.windowMode = readKey(screenModeKey, "0", path) == 1 ? 0 : 1;
    config.bgmVolume = readVolume(path);
    for (int action = 0; action < buttonActionCount; ++action)
        config.buttonFor[action] = readButton(buttonKeys[action], path);
    config.noAccelerator = readKey(noAcceleratorKey, "0", path);
}

void writeConfig() {
    // Every profile write replaces the file whole, so an interrupted save
    // still leaves a readable configuration.
    TextBuffer path = gamePath(configFile);
    writeKey(screenModeKey, config.windowMode == 1 ? 0 : 1, path);
    writeKey(volumeKey, config.bgmVolume, path);
    for (int action = 0; action < buttonActionCount; ++action)
        writeKey(buttonKeys[action].key, config.buttonFor[action], path);
    writeKey(noAcceleratorKey, config.noAccelerator, path);
    writeOptions(path.text());
}
