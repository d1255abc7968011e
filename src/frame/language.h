// The language the player reads: Japanese (the game's own texts) or
// English. Texts in code and the files under \data\ and \text\ are chosen
// by it; every text stays Shift-JIS bytes (English is plain ASCII).
#pragma once

#include "frame/text_buffer.h"

#include <span>
#include <string_view>

enum class Language { japanese = 0, english = 1 };

Language currentLanguage();
void setLanguage(Language language);

// "ja" or "en" (any case); false for anything else.
bool languageFromCode(std::string_view code, Language& language);
const char* languageCode(Language language);

// The language the command line chose for this run (--lang), never written
// to the settings; -1 = as configured.
extern int languageThisRun;

// The section of config.ini that holds the player's options, the language
// among them (beside the rules' own [Config]).
inline constexpr const char* optionsSection = "Options";

// Reads the Language key of the [Options] section of the settings file
// (path: Shift-JIS) into language; false when the key is missing or holds
// neither ja nor en (the latter is reported on stderr), language unchanged.
bool readLanguageKey(const char* path, Language& language);
// Writes language as the Language key of the [Options] section.
bool writeLanguageKey(const char* path, Language language);
// Makes the configured language the current one, unless --lang chose one
// for this run.
void applyLanguage(Language configured);

// The text a player reads, in the current language: in Japanese the text
// itself (the same pointer), in English its English form, or the text itself
// when it has none.
const char* localized(const char* japanese);

// A sentence around one word, e.g. "%sを購入しますか？" with an item name:
// the pattern of the current language with its "%s" replaced by word.
TextBuffer localizedPhrase(const char* japanesePattern, const TextBuffer& word);

// Where a file of the game is read from: in English, "\data\X" and "\text\X"
// become "\data\en\X" and "\text\en\X" when the game folder holds such a
// file; otherwise (and always in Japanese) relative itself.
TextBuffer localizedFilePath(const TextBuffer& baseFolder, const char* relative);

// One text of the English table: the Japanese text it stands for, its
// English form and how many pixels wide the place it is drawn in is (the
// content check measures every entry against it).
struct TranslatedText {
    const char* japanese;
    const char* english;
    int room;
};
std::span<const TranslatedText> englishTexts();
