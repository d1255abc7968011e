// The language setting: how --lang and config.ini's [Options] Language
// choose it, the texts looked up by it, and the pictures and scripts taken
// from their English variants, driven in-process on the headless kit.
#include "field/reset_world.h"
#include "frame/command_line.h"
#include "frame/files.h"
#include "frame/game_state.h"
#include "frame/language.h"
#include "hero/player_state.h"
#include "items/item_catalogue.h"
#include "kit/headless.h"
#include "kit/system.h"
#include "persist/save_slots.h"
#include "screens/title.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Starts the kit once for the whole test program and shuts it down after the last test. Headless
// mode has to be chosen before kit::start().
class HeadlessKit : public ::testing::Environment {
public:
    void SetUp() override {
        kit::headless::enable(3);
        ASSERT_EQ(kit::start(), 0);
    }
    void TearDown() override { kit::shutdown(); }
};
// Registered while globals are initialised, so before the tests run. GoogleTest takes ownership of
// the object, which must therefore not be deleted here.
const auto* const headlessKit = ::testing::AddGlobalTestEnvironment(new HeadlessKit);

// A game folder of its own, Japanese and without a --lang, for each test.
class LanguageTest : public ::testing::Test {
protected:
    // The save folder is made first, since writeConfig() opens a file in it and a stream does not
    // create folders. The run's override is set to -1, meaning none.
    void SetUp() override {
        fs::create_directories(folder.path() / "save");
        game.baseFolder.assign(folder.native().c_str());
        game.saveRoot.assign("");
        languageThisRun = -1;
        setLanguage(Language::japanese);
    }
    // The override and the current language are globals that outlive the test, so both are put
    // back for whatever runs next.
    void TearDown() override {
        languageThisRun = -1;
        setLanguage(Language::japanese);
    }
    // Binary mode keeps the \r\n of the test texts as written. A config from an earlier case is
    // replaced, not extended.
    void writeConfig(const std::string& text) {
        std::ofstream(folder.path() / "save" / "config.ini", std::ios::binary) << text;
    }
    // Creates the missing parent folders, then a one-byte file: the path lookup is tested by
    // whether a file exists, not by what it contains.
    void touch(const std::string& relative) {
        fs::path path = folder.path() / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "x";
    }
    std::string configPath() { return folder.native("save/config.ini"); }
    // Read in binary so that the \r\n between section and key can be matched exactly.
    std::string readConfig() {
        std::ifstream in(folder.path() / "save" / "config.ini", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    TempFolder folder;
};

TEST_F(LanguageTest, ConfigLanguageKeyChoosesAndOtherValuesLeaveItAsItWas) {
    struct Case {
        const char* config;
        // The return value tells whether a usable key was found. It is what separates Language=ja
        // from the rows without a valid value, as all of them end with Japanese.
        bool read;
        Language expected;
    };
    const Case cases[] = {
        {"[Config]\r\nBGMボリューム=80\r\n", false, Language::japanese},
        {"[Options]\r\nLanguage=en\r\n", true, Language::english},
        {"[Options]\r\nLanguage=EN\r\n", true, Language::english},
        {"[options]\r\nlanguage = en\r\n", true, Language::english},
        {"[Options]\r\nLanguage=ja\r\n", true, Language::japanese},
        {"[Options]\r\nLanguage=fr\r\n", false, Language::japanese},
        {"[Options]\r\nLanguage=\r\n", false, Language::japanese},
        {"[Config]\r\nLanguage=en\r\n", false, Language::japanese}, // only the options section counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        writeConfig(c.config);
        // Preset by the caller: when the key is absent, empty, unknown or in another section,
        // readLanguageKey() must leave this value alone.
        Language language = Language::japanese;
        EXPECT_EQ(readLanguageKey(configPath().c_str(), language), c.read);
        EXPECT_EQ(language, c.expected);
    }
}

TEST_F(LanguageTest, LangForOneRunWinsOverTheSetting) {
    applyLanguage(Language::english);
    EXPECT_EQ(currentLanguage(), Language::english);
    // 0 forces Japanese and 1 forces English, whatever setting is passed to applyLanguage(); with
    // -1, as in the first check, the setting itself decides.
    languageThisRun = 0;
    applyLanguage(Language::english);
    EXPECT_EQ(currentLanguage(), Language::japanese);
    languageThisRun = 1;
    applyLanguage(Language::japanese);
    EXPECT_EQ(currentLanguage(), Language::english);
}

TEST_F(LanguageTest, WritingTheLanguageKeepsTheOtherSettings) {
    // The file starts without an [Options] section, so writing the key has to add the section as
    // well as keep the volume line.
    writeConfig("[Config]\r\nBGMボリューム=35\r\n");
    ASSERT_TRUE(writeLanguageKey(configPath().c_str(), Language::english));
    std::string text = readConfig();
    EXPECT_NE(text.find("BGMボリューム=35"), std::string::npos) << text;
    EXPECT_NE(text.find("[Options]\r\nLanguage=en"), std::string::npos) << text;
    Language language = Language::japanese;
    // Reading the key back shows that the writer and the reader agree on the form of the file.
    ASSERT_TRUE(readLanguageKey(configPath().c_str(), language));
    EXPECT_EQ(language, Language::english);
}

TEST_F(LanguageTest, JapaneseTextsAreTheVerySamePointersAndEnglishComesFromTheTable) {
    const char* save = "セーブ完了しました。";
    // EXPECT_EQ on two char pointers compares addresses, not text: in Japanese the argument itself
    // must come back, and a null pointer is passed through as null.
    EXPECT_EQ(localized(save), save);
    EXPECT_EQ(localized(nullptr), nullptr);
    setLanguage(Language::english);
    EXPECT_STREQ(localized(save), "Game saved.");
    // a copy of the text finds the same entry: the lookup is by content
    std::string copy = save;
    EXPECT_STREQ(localized(copy.c_str()), "Game saved.");
    const char* unknown = "まだ訳のない文";
    // A text without a translation comes back as the same pointer even in English, so the player
    // sees the Japanese and not an empty line.
    EXPECT_EQ(localized(unknown), unknown);
}

TEST_F(LanguageTest, PhrasesPutTheWordWhereTheLanguageWantsIt) {
    TextBuffer potion("ライフポーション");
    // The whole phrase including %s is the lookup key, so a translation can place the word freely:
    // in Japanese it leads the sentence, in English it follows "Buy the".
    EXPECT_STREQ(localizedPhrase("%sを購入しますか？", potion).text(), "ライフポーションを購入しますか？");
    setLanguage(Language::english);
    EXPECT_STREQ(localizedPhrase("%sを購入しますか？", TextBuffer("Life Potion")).text(),
                 "Buy the Life Potion?");
    EXPECT_STREQ(localizedPhrase("%sボタン", TextBuffer("10")).text(), "Button 10");
    EXPECT_STREQ(localizedPhrase("現在位置：%s", TextBuffer("Surface")).text(), "Location: Surface");
}

TEST_F(LanguageTest, PicturesAndScriptsComeFromTheirEnglishVariantWhenThereIsOne) {
    touch("data/bg_opening.png");
    touch("data/en/bg_opening.png");
    touch("data/circle_logo.png");
    touch("text/[MSG] Home_01-018-11.txt");
    touch("text/en/[MSG] Home_01-018-11.txt");
    touch("text/[MOVE] Home_01-028-11.txt");
    touch("save/SaveData01.sav");
    // A save gets a file under en too, to show that saves are never redirected, even when such a
    // variant exists.
    touch("save/en/SaveData01.sav");
    // The rows cover a path with a variant, one without, one where neither file exists, and a
    // save. Without a variant, the English result must be the plain path.
    struct Case {
        const char* relative;
        const char* japanese; // what gamePath gives, after the folder
        const char* english;
    };
    const Case cases[] = {
        {"\\data\\bg_opening.png", "\\data\\bg_opening.png", "\\data\\en\\bg_opening.png"},
        {"\\data\\circle_logo.png", "\\data\\circle_logo.png", "\\data\\circle_logo.png"},
        {"\\text\\[MSG] Home_01-018-11.txt", "\\text\\[MSG] Home_01-018-11.txt",
         "\\text\\en\\[MSG] Home_01-018-11.txt"},
        {"\\text\\[MOVE] Home_01-028-11.txt", "\\text\\[MOVE] Home_01-028-11.txt",
         "\\text\\[MOVE] Home_01-028-11.txt"},
        {"\\text\\[MSG] Nowhere-001-01.txt", "\\text\\[MSG] Nowhere-001-01.txt",
         "\\text\\[MSG] Nowhere-001-01.txt"},
        {"\\save\\SaveData01.sav", "\\save\\SaveData01.sav", "\\save\\SaveData01.sav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative);
        // The language is switched before each call, as gamePath() looks for the variant of the
        // language current at that moment.
        setLanguage(Language::japanese);
        EXPECT_EQ(std::string(gamePath(c.relative).text()), folder.native() + c.japanese);
        setLanguage(Language::english);
        EXPECT_EQ(std::string(gamePath(c.relative).text()), folder.native() + c.english);
    }
    // a folder and a name are looked up as one path
    EXPECT_EQ(std::string(gamePath("\\data\\", TextBuffer("bg_opening.png")).text()),
              folder.native() + "\\data\\en\\bg_opening.png");
}

TEST_F(LanguageTest, ASaveMadeInOneLanguageContinuesInTheOther) {
    // The save holds no language: the file written in English is the very
    // file Japanese writes, and either reads back what the other saved.
    resetWorld();
    // Values chosen to differ from one another, so a field stored or read in the wrong place would
    // show.
    player.maxLife = 176;
    player.coins = 321;
    player.keys = 9;
    player.ownedItem[ownedReturnCrystal] = 1;
    setLanguage(Language::english);
    ASSERT_EQ(writeSaveSlot(1), 1);
    std::ifstream englishFile(folder.path() / "save" / "SaveData01.sav", std::ios::binary);
    std::string english(std::istreambuf_iterator<char>(englishFile), {});
    setLanguage(Language::japanese);
    // Nothing in the world changes between the two writes except the language, so the files must
    // agree byte for byte.
    ASSERT_EQ(writeSaveSlot(2), 1);
    std::ifstream japaneseFile(folder.path() / "save" / "SaveData02.sav", std::ios::binary);
    std::string japanese(std::istreambuf_iterator<char>(japaneseFile), {});
    EXPECT_EQ(english, japanese);

    // Resetting first means the values checked below have to come from the slot and not from what
    // the test set above.
    resetWorld();
    ASSERT_EQ(readSaveSlot(1), 1); // made in English, continued in Japanese
    EXPECT_EQ(player.maxLife, 176);
    EXPECT_EQ(player.coins, 321);
    EXPECT_EQ(player.keys, 9);
    EXPECT_EQ(player.ownedItem[ownedReturnCrystal], 1);
    EXPECT_STREQ(buildSlotLabel(2).text(), "データ2 [LIFE:176]");
    // No readSaveSlot() follows this reset, yet the coins are expected to be 321 again: building
    // the label of slot 2 also brings that save's values into player.
    setLanguage(Language::english);
    resetWorld();
    EXPECT_STREQ(buildSlotLabel(2).text(), "File 2 [LIFE:176]"); // made in Japanese, continued in English
    EXPECT_EQ(player.coins, 321);
}

TEST(LanguageCommandLine, LangTakesEnOrJaAndTheHelpSaysSo) {
    struct Case {
        std::vector<const char*> args;
        bool accepted;
        // The text as typed, not a parsed language: EN is accepted and kept in capitals, and
        // leaving the option out gives an empty string.
        const char* language;
    };
    const Case cases[] = {
        {{"--lang", "en"}, true, "en"},
        {{"--lang", "ja"}, true, "ja"},
        {{"--lang=en"}, true, "en"},
        {{"--lang", "EN"}, true, "EN"},
        {{}, true, ""},
        {{"--lang", "fr"}, false, ""},
        {{"--lang"}, false, ""},
        {{"--lang="}, false, ""},
    };
    for (const Case& c : cases) {
        // The first argument is the program's own name, as in main(), so the options under test
        // start at index 1.
        std::vector<const char*> argv{"porukane"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(argv.size() > 1 ? argv[1] : "(none)");
        CommandLine options;
        std::string error;
        ASSERT_EQ(parseCommandLine(static_cast<int>(argv.size()), argv.data(), options, error), c.accepted)
            << error;
        // A rejected line must come with a message. This covers an unknown language, --lang with
        // nothing after it, and --lang= with an empty value.
        if (c.accepted)
            EXPECT_EQ(options.language, c.language);
        else
            EXPECT_FALSE(error.empty());
    }
    EXPECT_NE(usageText("/x").find("--lang en|ja"), std::string::npos);
}

} // namespace
