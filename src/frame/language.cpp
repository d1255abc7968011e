// The current language, its setting in config.ini and the lookups of texts
// and files by it.
#include "frame/language.h"

#include "frame/files.h"
#include "kit/system.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>

// Any negative value leaves the configured language in force; 1 means English and any other value
// from 0 up means Japanese.
int languageThisRun = -1;

namespace {

Language chosenLanguage = Language::japanese;

constexpr const char* languageKey = "Language";
constexpr int settingSize = 64;

// Folders whose files have language variants, and the variants' subfolder.
constexpr std::string_view localizedFolders[] = {"\\data\\", "\\text\\"};
constexpr std::string_view englishSubfolder = "en\\";

// Built on the first call and shared afterwards. The keys are views into the texts of
// englishTexts(), so those must stay in place while the table is used. emplace keeps the first
// entry when a Japanese text occurs twice.
const std::unordered_map<std::string_view, const char*>& englishByJapanese() {
    static const std::unordered_map<std::string_view, const char*> table = [] {
        std::unordered_map<std::string_view, const char*> map;
        for (const TranslatedText& text : englishTexts()) map.emplace(text.japanese, text.english);
        return map;
    }();
    return table;
}

} // namespace

Language currentLanguage() {
    return chosenLanguage;
}

void setLanguage(Language language) {
    chosenLanguage = language;
}

// Letter case is ignored for ASCII, so "EN" and "Ja" are accepted. On false, language is left
// untouched, which readLanguageKey passes on to its own caller.
bool languageFromCode(std::string_view code, Language& language) {
    std::string lower;
    for (char c : code) lower += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    if (lower == "ja") {
        language = Language::japanese;
        return true;
    }
    if (lower == "en") {
        language = Language::english;
        return true;
    }
    return false;
}

const char* languageCode(Language language) {
    return language == Language::english ? "en" : "ja";
}

bool readLanguageKey(const char* path, Language& language) {
    char value[settingSize] = {};
    kit::profileReadString(optionsSection, languageKey, "", value, settingSize, path);
    // A missing key reads as the empty default and counts as not set, without a message; only an
    // unknown code is reported.
    if (value[0] == '\0') return false;
    if (languageFromCode(value, language)) return true;
    std::fprintf(stderr, "porukane: config.ini [Options] Language=%s is not ja or en; it stays as it was\n",
                 kit::utf8FromSjis(value).c_str());
    return false;
}

bool writeLanguageKey(const char* path, Language language) {
    return kit::profileWriteString(optionsSection, languageKey, languageCode(language), path);
}

void applyLanguage(Language configured) {
    if (languageThisRun >= 0)
        setLanguage(languageThisRun == 1 ? Language::english : Language::japanese);
    else
        setLanguage(configured);
}

// Without a translation the argument's own pointer comes back, so the result may live no longer
// than the argument. Null is returned before the lookup because a string_view cannot be made from
// it.
const char* localized(const char* japanese) {
    if (chosenLanguage == Language::japanese || japanese == nullptr) return japanese;
    auto found = englishByJapanese().find(japanese);
    return found != englishByJapanese().end() ? found->second : japanese;
}

// Only the first "%s" is replaced, and word goes in untranslated. With the pattern "Got %s!" and
// the word "Key", slot is 4 and the result is "Got Key!". A pattern without "%s" is returned
// alone, dropping word.
TextBuffer localizedPhrase(const char* japanesePattern, const TextBuffer& word) {
    std::string_view pattern = localized(japanesePattern);
    size_t slot = pattern.find("%s");
    if (slot == std::string_view::npos) return TextBuffer(std::string(pattern).c_str());
    std::string text(pattern.substr(0, slot));
    text += word.text();
    text += pattern.substr(slot + 2);
    return TextBuffer(text.c_str());
}

// In English "\data\a.bmp" is tried as "\data\en\a.bmp" first, and the plain path is the fallback
// whether or not that file exists.
TextBuffer localizedFilePath(const TextBuffer& baseFolder, const char* relative) {
    if (chosenLanguage == Language::japanese || relative == nullptr) return concat(baseFolder, relative);
    std::string_view path = relative;
    for (std::string_view folder : localizedFolders) {
        if (path.substr(0, folder.size()) != folder) continue;
        std::string variant =
            std::string(folder) + std::string(englishSubfolder) + std::string(path.substr(folder.size()));
        // Joined with concat because gamePath itself calls this function and would recurse.
        TextBuffer full = concat(baseFolder, variant.c_str());
        if (fileExists(full)) return full;
    }
    return concat(baseFolder, relative);
}
