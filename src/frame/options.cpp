// The player's options and their [Options] section of config.ini.
#include "frame/options.h"

#include "frame/config.h"
#include "frame/text_buffer.h"
#include "kit/system.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

PlayerOptions options;

namespace {

constexpr const char* effectsVolumeKey = "EffectsVolume";
constexpr const char* damageKey = "Damage";
constexpr const char* speedKey = "Speed";
constexpr const char* retryKey = "RetryFromEntrance";
constexpr int profileTextSize = 256;
constexpr int minVolume = 0, maxVolume = 100;

// The key's value as a whole decimal number (blanks around it allowed);
// false when the key is missing or holds anything else.
bool readNumber(const char* key, const char* path, int& number) {
    char value[profileTextSize] = {};
    kit::profileReadString(optionsSection, key, "", value, profileTextSize, path);
    char* end = nullptr;
    long read = std::strtol(value, &end, 10);
    // A missing key arrives as the empty default, so strtol consumes nothing and end stays at
    // value.
    if (end == value) return false;
    while (*end == ' ' || *end == '\t') ++end;
    // The range bounds the number before the cast to int. An EffectsVolume of 150 passes and is
    // clamped to 100 later, while 5000 counts as unreadable and leaves the default.
    if (*end != '\0' || read < -1000 || read > 1000) return false;
    number = static_cast<int>(read);
    // Set before the caller judges the value: Speed=70 is refused by readChoice and the speed
    // stays 100, yet the section counts as present and writeOptions will write 100 over it.
    options.stored = true;
    return true;
}

// Only one of the option's own values replaces the default.
void readChoice(const char* key, const char* path, std::initializer_list<int> allowed, int& option) {
    int number = 0;
    if (readNumber(key, path, number) && std::find(allowed.begin(), allowed.end(), number) != allowed.end())
        option = number;
}

void writeNumber(const char* key, int number, const char* path) {
    TextBuffer text;
    text.fromInt(number);
    kit::profileWriteString(optionsSection, key, text.text(), path);
}

} // namespace

int effectsVolume() {
    return options.effectsVolume < 0 ? config.bgmVolume : options.effectsVolume;
}

bool anyAssistOn() {
    return options.damage != damageFull || options.speed != speedFull || options.retryFromEntrance != 0;
}

void resetOptions() {
    options = PlayerOptions{};
}

void readOptions(const char* path) {
    // Keys the file lacks must end at their defaults, and stored must not survive from an earlier
    // read.
    resetOptions();
    int volume = 0;
    // A negative number in the file becomes 0, which is silence, not the -1 that follows the
    // music.
    if (readNumber(effectsVolumeKey, path, volume))
        options.effectsVolume = std::clamp(volume, minVolume, maxVolume);
    readChoice(damageKey, path, {damageFull, damageHalf, damageNone}, options.damage);
    readChoice(speedKey, path, {speedFull, speedEighty, speedSixty}, options.speed);
    readChoice(retryKey, path, {0, 1}, options.retryFromEntrance);
    // The language bypasses readNumber, so it has to mark the section as stored itself.
    if (readLanguageKey(path, options.language)) options.stored = true;
}

void writeOptions(const char* path) {
    if (!options.stored) return;
    // The -1 is never written, because readOptions would clamp it to 0 and mute the effects.
    if (options.effectsVolume >= 0) writeNumber(effectsVolumeKey, options.effectsVolume, path);
    writeNumber(damageKey, options.damage, path);
    writeNumber(speedKey, options.speed, path);
    writeNumber(retryKey, options.retryFromEntrance, path);
    writeLanguageKey(path, options.language);
}
