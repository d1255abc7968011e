// The configuration pop-up's options page: turning to it and back, changing
// each option, and the [Options] section it saves and reads back.
#include "frame/assets.h"
#include "frame/config.h"
#include "frame/game_state.h"
#include "frame/language.h"
#include "frame/options.h"
#include "frame/sound.h"
#include "kit/sound.h"
#include "kit/system.h"
#include "screens/config_screen.h"
#include "screens/options_page.h"
#include "support/screen_fixture.h"
#include "support/temp_folder.h"
#include "ui/screen_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace screen_fixture;

namespace {

namespace fs = std::filesystem;

// Rows of the options page, in order.
constexpr int effectsRow = 0, languageRow = 1, damageRow = 3, speedRow = 4, retryRow = 5;

class OptionsPageTest : public ScreenTest {
protected:
    // Options and language are global and would carry over into the next test. A languageThisRun
    // of -1 means that no language is forced for this run.
    void TearDown() override {
        resetOptions();
        languageThisRun = -1;
        setLanguage(Language::japanese);
        ScreenTest::TearDown();
    }
    // One held frame turns the page, and the two idle ones release the button so that the next
    // press is new.
    void turnRight() {
        hold(padRight);
        idle(2);
        runQueued();
    }
    void turnLeft() {
        hold(padLeft);
        idle(2);
        runQueued();
    }
    // Each row is a press of its own, followed by idle frames for the cursor's glide. Holding the
    // button over several rows would test something else.
    void moveDown(int rows) {
        for (int i = 0; i < rows; ++i) {
            hold(padDown);
            idle(8);
        }
        runQueued();
    }
    void pressAndRun(int bits) {
        press(bits);
        runQueued();
    }
    // Waits for the pop-up to finish closing after decide.
    void decideAndClose() {
        press(decide());
        idle(windowFrames);
        runQueued();
    }
    // Down to the options page's "設定保存", and decide.
    void saveFromOptionsPage() {
        // Walks until the save row is reached, so it works from any row. The row count limits the
        // walk to one round if the row is never found.
        for (int i = 0; i < optionsPageRowCount() && popupCursor.index != optionsPageSaveRow(); ++i)
            moveDown(1);
        decideAndClose();
    }
    // From the settings page's first row up to its "設定保存", and decide.
    void saveFromSettingsPage() {
        // Up from the first row wraps to the last, which is the save row. The cursor has to be on
        // the first row when this is called.
        hold(padUp);
        idle(8);
        decideAndClose();
    }
};

TEST_F(OptionsPageTest, RightTurnsToTheOptionsAndLeftBackToTheSameRow) {
    openConfig();
    moveDown(2); // on "決定"
    // A copy from before the page turns. Right and left could also be taken as changes to a
    // setting, so volume and button are compared with it afterwards.
    GameConfig before = config;
    turnRight();
    EXPECT_EQ(popupCursor.index, effectsRow);
    EXPECT_EQ(popupCursor.y, optionsPageCursorY(effectsRow));
    turnLeft();
    EXPECT_EQ(popupCursor.index, 2);
    // Rows are 22 pixels apart from y 112, so the row with index 2 lies at 156.
    EXPECT_EQ(popupCursor.y, 112 + 2 * 22);
    EXPECT_EQ(config.buttonFor[actionDecide], before.buttonFor[actionDecide]);
    EXPECT_EQ(config.bgmVolume, before.bgmVolume);
    // Held, right turns once; the options page ignores it.
    hold(padRight, 20);
    runQueued();
    EXPECT_EQ(popupCursor.index, effectsRow);
    EXPECT_EQ(popupCursor.y, optionsPageCursorY(effectsRow));
}

TEST_F(OptionsPageTest, CursorPassesOverTheAssistHeadingAndWraps) {
    openConfig();
    turnRight();
    std::vector<int> rows;
    // Row 2 is the heading and is never stopped at, which leaves six stops. Seven moves from the
    // effects row therefore go once round and one step further, to the language row.
    for (int i = 0; i < optionsPageRowCount(); ++i) {
        moveDown(1);
        rows.push_back(popupCursor.index);
    }
    EXPECT_EQ(rows, (std::vector<int>{languageRow, damageRow, speedRow, retryRow, optionsPageSaveRow(),
                                      effectsRow, languageRow}));
    EXPECT_EQ(popupCursor.y, optionsPageCursorY(languageRow));
}

// One option of the page. The pointer to member lets the same test read whichever field the row
// changes.
struct ChoiceCase {
    const char* name;
    int row;
    int PlayerOptions::*option;
    std::vector<int> byDecide; // the values after each decide
    // Starts from the value the decides ended on, not from the default.
    std::vector<int> byCancel; // then after each cancel
};

class OptionChoices : public OptionsPageTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(OptionChoices, DecideStepsForwardAndCancelBack) {
    const ChoiceCase& c = GetParam();
    openConfig();
    turnRight();
    // The page opens on row 0 and the heading is skipped, so a row below it is one move fewer than
    // its index: damage, row 3, takes two moves (0, 1, 3).
    moveDown(c.row - 1); // past the language row and the heading
    ASSERT_EQ(popupCursor.index, c.row);
    // Damage starts at 100, and decide leads to 50, 0 and round to 100 again.
    for (int wanted : c.byDecide) {
        pressAndRun(decide());
        EXPECT_EQ(options.*c.option, wanted);
    }
    // Cancel goes the other way through the same circle: from 100 back to 0, then 50.
    for (int wanted : c.byCancel) {
        pressAndRun(cancel());
        EXPECT_EQ(options.*c.option, wanted);
    }
    EXPECT_EQ(popup.popupPhase, popupActive) << "cancel never closes the pop-up";
}

// The names become part of the test names, where GoogleTest takes no spaces, so they are single
// words.
INSTANTIATE_TEST_SUITE_P(
    Rows, OptionChoices,
    ::testing::Values(ChoiceCase{"Damage", damageRow, &PlayerOptions::damage, {50, 0, 100}, {0, 50}},
                      ChoiceCase{"Speed", speedRow, &PlayerOptions::speed, {80, 60, 100}, {60, 80}},
                      ChoiceCase{"Retry", retryRow, &PlayerOptions::retryFromEntrance, {1, 0}, {1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// The effects volume starts at the music's and steps as the music's does;
// once set, the effects play at it and the music keeps its own.
TEST_F(OptionsPageTest, EffectsVolumeStepsApartFromTheMusic) {
    // 93 is chosen near the top, where the steps change. The sound volume is set along with it, so
    // that the sounds agree with the configuration from the start.
    config.bgmVolume = 93;
    setSoundVolume(config.bgmVolume, 1);
    openConfig();
    turnRight();
    // No effects volume has been chosen yet, so the music's is given.
    EXPECT_EQ(effectsVolume(), 93);
    std::vector<int> seen;
    for (int i = 0; i < 2; ++i) {
        pressAndRun(decide());
        seen.push_back(effectsVolume());
    }
    for (int i = 0; i < 3; ++i) {
        pressAndRun(cancel());
        seen.push_back(effectsVolume());
    }
    // Decide goes from 93 to 98 and then only to 99; three cancels come down one at a time to 96.
    EXPECT_EQ(seen, (std::vector<int>{98, 99, 98, 97, 96}));
    EXPECT_EQ(config.bgmVolume, 93);
    EXPECT_EQ(kit::soundVolume(assets.seOk), kitVolume(96)) << "the menu sounds take it at once";
    saveFromOptionsPage();
    EXPECT_EQ(currentSlot, 0);
    // The shot and bomb sounds are compared only after saving, the menu sound already before it.
    // The music must still play at its own 93.
    EXPECT_EQ(kit::soundVolume(assets.seShot[0]), kitVolume(96));
    EXPECT_EQ(kit::soundVolume(assets.seBomb), kitVolume(96));
    EXPECT_EQ(kit::soundVolume(assets.bgmSound), kitVolume(93));
}

TEST_F(OptionsPageTest, SavedOptionsReadBackAndLeaveTheTwelveKeys) {
    openConfig();
    turnRight();
    // Two moves lead from the effects row over the language row to damage. From there each option
    // is one move further.
    moveDown(2);           // past the language row
    pressAndRun(decide()); // damage 50
    moveDown(1);
    // Cancel steps backwards from the default of 100 and so arrives at 60 at once.
    pressAndRun(cancel()); // speed 60
    moveDown(1);
    pressAndRun(decide()); // retry on
    saveFromOptionsPage();
    ASSERT_EQ(currentSlot, 0);
    std::string file = readWholeFile(savePath("config.ini"));
    // The line ends are part of the text searched for, so a value such as 500 would not pass as
    // 50.
    for (const char* line :
         {"[Options]\r\n", "Damage=50\r\n", "Speed=60\r\n", "RetryFromEntrance=1\r\n", "Language=ja\r\n"})
        EXPECT_NE(file.find(line), std::string::npos) << line << " in\n" << file;
    // As the effects row was not touched, no number is written. Writing one would tie the effects
    // to today's music volume after the next start.
    EXPECT_EQ(file.find("EffectsVolume"), std::string::npos) << "the effects still follow the music";
    for (const char* key : {"スクリーンモード=0", "BGMボリューム=0", "決定=0", "キャンセル=1", "ジャンプ=0",
                            "ショット=1", "ショットチェンジ=2", "シールド=3", "上方向ホールド=4",
                            "下方向ホールド=5", "メニュー表示=6", "3Dアクセラレータを使用しない=0"})
        EXPECT_NE(file.find(key), std::string::npos) << kit::utf8FromSjis(key);
    // The options are reset first, so the values checked below can only come from the file.
    resetOptions();
    readConfig();
    EXPECT_EQ(options.damage, damageHalf);
    EXPECT_EQ(options.speed, speedSixty);
    EXPECT_EQ(options.retryFromEntrance, 1);
    // -1 stands for following the music, and it is what a file without the key gives.
    EXPECT_EQ(options.effectsVolume, -1);
}

TEST_F(OptionsPageTest, UntouchedPageSavesNoOptions) {
    openConfig();
    turnRight();
    turnLeft();
    // Turning back has put the cursor on the first row, where this helper needs it.
    saveFromSettingsPage();
    ASSERT_EQ(currentSlot, 0);
    std::string file = readWholeFile(savePath("config.ini"));
    EXPECT_NE(file.find("[Config]"), std::string::npos);
    // The section is left out as long as no option was changed; merely looking at the page adds
    // nothing to the file.
    EXPECT_EQ(file.find("[Options]"), std::string::npos);
}

TEST_F(OptionsPageTest, GoldenOptionsPage) {
    // The options are set directly, so the page opens with both values already changed and no rows
    // have to be worked through.
    options.damage = damageHalf;
    options.retryFromEntrance = 1;
    openConfig();
    turnRight();
    // Four moves from the effects row stop at rows 1, 3, 4 and 5.
    moveDown(4); // the note of the retry row
    EXPECT_EQ(screen_driver::compareWithGolden("config_options"), "");
}

TEST_F(OptionsPageTest, TheLanguageRowSwitchesAtOnceAndIsSavedForTheNextStart) {
    openConfig();
    turnRight();
    moveDown(1);
    ASSERT_EQ(popupCursor.index, languageRow);
    pressAndRun(decide());
    EXPECT_EQ(options.language, Language::english);
    EXPECT_EQ(currentLanguage(), Language::english);
    // The frame that takes the decide may still show the old texts, so one more is run before the
    // picture is compared.
    idle(1);
    runQueued();
    // the page is English from the next frame on
    EXPECT_EQ(screen_driver::compareWithGolden("config_options_en"), "");
    saveFromOptionsPage();
    ASSERT_EQ(currentSlot, 0);
    idle(2);
    runQueued();
    // the title behind it too: its logo, slot labels and entries
    EXPECT_EQ(screen_driver::compareWithGolden("title_en"), "");
    EXPECT_NE(readWholeFile(savePath("config.ini")).find("Language=en\r\n"), std::string::npos);
    // Acts out the next start: the language is turned back by hand, and reading the file and
    // applying its option must bring English again.
    setLanguage(Language::japanese);
    readConfig();
    applyLanguage(options.language);
    EXPECT_EQ(currentLanguage(), Language::english);
}

TEST_F(OptionsPageTest, ChoosingOnThePageOverridesTheLanguageOfTheRun) {
    // The run is forced to English while the saved setting is Japanese, so what is shown and what
    // is set differ when the page opens.
    languageThisRun = 1; // --lang en
    applyLanguage(Language::japanese);
    openConfig();
    turnRight();
    moveDown(1);
    pressAndRun(decide()); // the setting was Japanese: now English, as shown
    EXPECT_EQ(options.language, Language::english);
    pressAndRun(cancel()); // and back to Japanese, which now holds
    EXPECT_EQ(options.language, Language::japanese);
    // The forced language would still give English here. Japanese shows that a choice on the page
    // ends its hold.
    EXPECT_EQ(currentLanguage(), Language::japanese);
}

// ---- the [Options] section as read ---------------------------------------------

struct SectionCase {
    const char* name;
    // A std::string because one case has a zero byte in the middle, where a C string would end.
    std::string section;
    // The values expected after reading. An effects volume of -1 means that the effects follow the
    // music.
    int effectsVolume, damage, speed, retry;
};

// GoogleTest finds this by the argument's type and prints the case's name in place of its bytes.
void PrintTo(const SectionCase& c, std::ostream* out) {
    *out << c.name;
}

// Reads files without any screen, so it stands on its own and points the game at a temporary
// folder for each case.
class OptionsSection : public ::testing::TestWithParam<SectionCase> {
protected:
    TempFolder folder;
    void SetUp() override {
        harness::start();
        // The save folder has to exist before a test can write its configuration file there.
        fs::create_directories(folder.path() / "save");
        previousBase = game.baseFolder;
        previousRoot = game.saveRoot;
        game.baseFolder.assign(folder.native().c_str());
        game.saveRoot.assign("");
    }
    void TearDown() override {
        game.baseFolder = previousBase;
        game.saveRoot = previousRoot;
        // Reads the usual configuration again once the paths are back, so that values from the
        // test's file do not reach later tests.
        readConfig();
    }
    TextBuffer previousBase, previousRoot;
};

TEST_P(OptionsSection, ReadsEachKeyOrKeepsItsDefault) {
    const SectionCase& c = GetParam();
    // The music volume stands in front of the section under test. Finding 70 shows that a broken
    // section does not spoil what was read before it.
    writeWholeFile(folder.path() / "save" / "config.ini", "[Config]\r\nBGMボリューム=70\r\n" + c.section);
    readConfig();
    EXPECT_EQ(config.bgmVolume, 70);
    EXPECT_EQ(options.effectsVolume, c.effectsVolume);
    // With no valid volume of their own the effects answer with the music's 70.
    EXPECT_EQ(effectsVolume(), c.effectsVolume < 0 ? 70 : c.effectsVolume);
    EXPECT_EQ(options.damage, c.damage);
    EXPECT_EQ(options.speed, c.speed);
    EXPECT_EQ(options.retryFromEntrance, c.retry);
}

// A number outside the volume's range is brought to its nearest end: 150 becomes 100, and -5
// becomes 0 and not the -1 for following. Text that is not wholly a number, such as 40x or 50%,
// keeps the default, though spaces around 60 do no harm. Damage, speed and retry accept only their
// own steps, so 75 for damage falls back to 100. A value cut off before its line end still counts.
INSTANTIATE_TEST_SUITE_P(
    Files, OptionsSection,
    ::testing::Values(
        SectionCase{"NoSection", "", -1, 100, 100, 0},
        SectionCase{"AllSet",
                    "[Options]\r\nEffectsVolume=35\r\nDamage=0\r\nSpeed=80\r\nRetryFromEntrance=1\r\n", 35, 0,
                    80, 1},
        SectionCase{"EmptySection", "[Options]\r\n", -1, 100, 100, 0},
        SectionCase{"OtherValues",
                    "[Options]\r\nEffectsVolume=abc\r\nDamage=75\r\nSpeed=0\r\nRetryFromEntrance=2\r\n", -1,
                    100, 100, 0},
        SectionCase{"TrailingLetters", "[Options]\r\nEffectsVolume=40x\r\nDamage=50%\r\nSpeed= 60 \r\n", -1,
                    100, 60, 0},
        SectionCase{"VolumeAboveTheTop", "[Options]\r\nEffectsVolume=150\r\n", 100, 100, 100, 0},
        SectionCase{"VolumeBelowZero", "[Options]\r\nEffectsVolume=-5\r\n", 0, 100, 100, 0},
        SectionCase{"CutAfterAValue", "[Options]\r\nDamage=0", -1, 0, 100, 0},
        SectionCase{"CutInTheSectionName", "[Opti", -1, 100, 100, 0},
        SectionCase{"BinaryJunk", std::string("[Options]\r\nSpeed=\xff\xfe\0\x01", 20) + "\r\nDamage=50\r\n",
                    -1, 50, 100, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a file the options are the defaults, whatever was set before.
TEST(OptionsWithoutFile, AreTheDefaults) {
    harness::start();
    TempFolder folder;
    // Both paths are kept by value, since there is no fixture here to put them back.
    TextBuffer previousBase = game.baseFolder, previousRoot = game.saveRoot;
    game.baseFolder.assign(folder.native().c_str());
    game.saveRoot.assign("");
    // Two options are moved off their defaults first; otherwise a read that left them alone would
    // pass too.
    options.damage = damageNone;
    options.effectsVolume = 10;
    readConfig();
    // The paths are restored before the checks, and the last read then loads the usual
    // configuration for the tests that follow.
    game.baseFolder = previousBase;
    game.saveRoot = previousRoot;
    EXPECT_EQ(options.damage, damageFull);
    EXPECT_EQ(options.effectsVolume, -1);
    EXPECT_FALSE(anyAssistOn());
    readConfig();
}

} // namespace
